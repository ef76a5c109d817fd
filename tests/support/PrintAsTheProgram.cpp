/*
 * Prints lines through a PrintRun and waits in the event loop until it has a result.
 */
#include "tests/support/PrintAsTheProgram.h"

#include "printing/PrintRun.h"
#include "reading/Printout.h"

#include <QTest>

PrintOutcome PrintAsTheProgramDoes(const QStringList& lines,
                                   const std::function<void()>& beforeSending)
{
    PrintRun run(QStringLiteral("九星占い"), LinePage{LinesPerPage, LongestLine});
    // This is connected before the start so that the signal cannot be missed. The hook runs once
    // all lines are handed over but before the document is ended.
    QObject::connect(&run, &PrintRun::printerFound, &run, [&] {
        for (const QString& line : lines)
            run.printLine(line);
        if (beforeSending)
            beforeSending();
        run.endDocument();
    });
    run.start();
    const auto ended = [&run] { return run.result() != PrintJob::Result::Running; };
    // The run ends itself, within the job's own bound; these limits only keep a hang from
    // stopping the test run.
    if (!QTest::qWaitFor([&] { return ended() || !run.printerName().isEmpty(); }, 20000))
        return {PrintJob::Result::Running, {}, QStringLiteral("no printer found")};
    if (!QTest::qWaitFor(ended, 60000))
        return {PrintJob::Result::Running, {}, QStringLiteral("the job did not end")};
    return {run.result(), run.failure(), {}};
}
