#include "tests/support/PrintAsTheProgram.h"

#include "reading/Printout.h"

#include <QTemporaryFile>
#include <QTest>

std::optional<PrintFailure> DrawAsTheProgramDoes(LinePrinter& printer, const QStringList& lines)
{
    int onPage = 0;
    for (const QString& line : lines) {
        if (auto error = printer.printLine(line))
            return error;
        if (++onPage == LinesPerPage) {
            printer.newPage();
            onPage = 0;
        }
    }
    return printer.finish();
}

PrintOutcome PrintAsTheProgramDoes(const QStringList& lines,
                                   const std::function<void()>& beforeSending)
{
    PrintJob job;
    job.start();
    const auto ended = [&job] { return job.result() != PrintJob::Result::Running; };
    // Ended checks itself, within the job's own bound; these limits only keep a hang from
    // stopping the test run.
    if (!QTest::qWaitFor([&] { return ended() || !job.printerName().isEmpty(); }, 20000))
        return {PrintJob::Result::Running, {}, QStringLiteral("no printer found")};
    if (!ended()) {
        LinePrinter printer(LinesPerPage, job.page(), QStringLiteral("九星占い"));
        if (const auto error = DrawAsTheProgramDoes(printer, lines))
            return {PrintJob::Result::Failed, *error, {}};
        if (beforeSending)
            beforeSending();
        job.send(printer.takeDocument(), printer.title());
        if (!QTest::qWaitFor(ended, 60000))
            return {PrintJob::Result::Running, {}, QStringLiteral("the job did not end")};
    }
    return {job.result(), job.failure(), {}};
}
