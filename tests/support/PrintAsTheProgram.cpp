/*
 * Runs one print job inside the test's event loop: the lines are drawn once the job reports a
 * printer, and the end it reports becomes the outcome. A wait that runs out gives Running and a
 * text in hang instead.
 */
#include "tests/support/PrintAsTheProgram.h"

#include "reading/Printout.h"

#include <QTest>

PrintOutcome PrintAsTheProgramDoes(const QStringList& lines,
                                   const std::function<void()>& beforeSending)
{
    PrintJob job(QStringLiteral("九星占い"), LinePage{LinesPerPage, LongestLine});
    bool printerFound = false;
    std::optional<PrintEnd> end;
    // Both signals are connected before start(), so that neither can be missed.
    QObject::connect(&job, &PrintJob::printerFound, &job, [&] {
        printerFound = true;
        for (const QString& line : lines)
            job.printLine(line);
        if (beforeSending)
            beforeSending();
        job.endDocument();
    });
    QObject::connect(&job, &PrintJob::ended, &job, [&end](const PrintEnd& told) { end = told; });
    job.start();
    // The job ends itself, within its own bound; these limits only keep a hang from stopping
    // the test run.
    if (!QTest::qWaitFor([&] { return end || printerFound; }, 20000))
        return {PrintResult::Running, {}, QStringLiteral("no printer found")};
    // A job that ended without finding a printer passes both waits at once.
    if (!QTest::qWaitFor([&end] { return end.has_value(); }, 60000))
        return {PrintResult::Running, {}, QStringLiteral("the job did not end")};
    return {end->result, end->failure, {}};
}
