#include "benchmarks/PrintingBenchmark.h"

#include "benchmarks/ResultTable.h"
#include "benchmarks/Timing.h"
#include "forms/ReadingPrintout.h"
#include "harness/SchedulerEnvironment.h"
#include "printing/PrintFailure.h"
#include "printing/PrintJob.h"
#include "reading/Calendar.h"
#include "reading/ReadingFiles.h"
#include "reading/ReadingNumbers.h"
#include "reading/ReadingTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cups/cups.h>

#include <chrono>
#include <optional>

namespace
{

// A CUPS scheduler of the benchmark's own (the print tests' script), whose default queue
// writes PDF files; this process prints on it and on nothing else.
class PrivateScheduler
{
public:
    PrivateScheduler() : folder(QStringLiteral("/tmp/kyusei-bench-XXXXXX"))
    {
        if (!folder.isValid()) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        // The queues' filters run as user lp when the benchmark runs as root.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::ExeOther);
        if (!script(QStringLiteral("start")))
            return;
        // Before the first call into libcups, which reads them once.
        UseSchedulerIn(folder.path());
        running = true;
    }
    ~PrivateScheduler()
    {
        if (running)
            script(QStringLiteral("stop"));
    }
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    bool running = false;
    QString error;

private:
    bool script(const QString& action)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("bash"),
                      {QStringLiteral(KYUSEI_PRIVATE_CUPSD), action, folder.path()});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            error = QStringLiteral("private-cupsd.sh %1: %2")
                        .arg(action, QString::fromLocal8Bit(process.readAll()).trimmed());
            return false;
        }
        return true;
    }

    QTemporaryDir folder;
};

// A printout of the given number of full pages: the printed reading of the shipped texts, as
// the print button makes it, over again.
std::optional<QStringList> Printout(int pages, QString& error)
{
    const int yearIndex = 1979 - FirstYear;
    const ProfileTexts profile(QStringLiteral("テスト"), Sex::Male, yearIndex, 0, 0);
    const ReadingFiles files =
        BuildReadingFiles(QStringLiteral(KYUSEI_TEXTS), ComputeReadingNumbers(yearIndex, 0, 0));
    QStringList reading;
    if (const auto failure = PrintedLines(profile, files, reading)) {
        error = ReadErrorText(*failure);
        return std::nullopt;
    }
    const qsizetype wanted = qsizetype(pages) * ReadingPage.linesPerPage;
    QStringList lines;
    while (lines.size() < wanted)
        lines += reading;
    return lines.mid(0, wanted);
}

// The scheduler's work on the last job is not the next print's cost. Asked on libcups' own
// connection: this is the benchmark's check, not the program's.
bool WaitForIdleQueue()
{
    QElapsedTimer patience;
    patience.start();
    while (patience.elapsed() < 120000) {
        cups_job_t* jobs = nullptr;
        const int active =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active, jobs);
        if (active == 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

struct PrintTiming {
    double whole = 0;        // first line to the document finished
    QList<double> pageTimes; // each page's lines, first page without the document's start
    double submitted = 0;    // the button to the queue holding the job
    double completed = 0;    // the button to the printer having printed it
};

// Prints as the print button does, through the program's own print job: the job finds the
// default printer, the lines are drawn for its paper, and the job is followed to its end.
std::optional<PrintTiming> PrintOnce(const QStringList& lines, QString& error)
{
    if (!WaitForIdleQueue()) {
        error = QStringLiteral("the queue did not finish the previous job");
        return std::nullopt;
    }
    PrintTiming timing;
    const Clock::time_point pressed = Clock::now();
    PrintJob run(QStringLiteral("kyusei-bench"), ReadingPage);
    std::optional<Clock::time_point> submittedAt;
    std::optional<PrintEnd> end;
    QObject::connect(&run, &PrintJob::stageChanged, &run, [&](PrintStage stage) {
        if (stage == PrintStage::Waiting && !submittedAt)
            submittedAt = Clock::now();
    });
    QObject::connect(&run, &PrintJob::ended, &run, [&end](const PrintEnd& told) { end = told; });
    QObject::connect(&run, &PrintJob::printerFound, &run, [&] {
        const Clock::time_point started = Clock::now();
        Clock::time_point pageStarted = started;
        for (qsizetype line = 0; line < lines.size(); ++line) {
            run.printLine(lines.at(line));
            // The first line opens the document: its page is timed from after it. Where a page
            // ends is the printer's to decide; the lines are timed in runs of a page's worth.
            if (line == 0)
                pageStarted = Clock::now();
            if ((line + 1) % ReadingPage.linesPerPage == 0) {
                const Clock::time_point now = Clock::now();
                timing.pageTimes.append(Milliseconds(now - pageStarted));
                pageStarted = now;
            }
        }
        run.endDocument();
        timing.whole = Milliseconds(Clock::now() - started);
    });
    run.start();
    QElapsedTimer patience;
    patience.start();
    while (!end && patience.elapsed() < 240000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!end || end->result != PrintResult::Completed || !submittedAt) {
        error = end && end->failure ? ReadingPrintFailureText(*end->failure)
                                    : QStringLiteral("the job did not complete");
        return std::nullopt;
    }
    timing.completed = Milliseconds(Clock::now() - pressed);
    timing.submitted = Milliseconds(*submittedAt - pressed);
    return timing;
}

} // namespace

void BenchPrinting(ResultTable& table, int runs)
{
    const QString measure = QStringLiteral("printing: cost per page");
    PrivateScheduler scheduler;
    if (!scheduler.running)
        return table.addMissing(measure, scheduler.error);
    QString error;
    const auto shortPrint = Printout(2, error);
    const auto longPrint = Printout(20, error);
    if (!shortPrint || !longPrint)
        return table.addMissing(measure, error);

    QTextStream(stderr) << "printing: " << runs
                        << " prints of 2 and of 20 pages on a private queue\n";
    QList<double> shortTimes;
    QList<double> longTimes;
    QList<double> earlyPages;
    QList<double> latePages;
    QList<double> submitted;
    QList<double> completed;
    // One untimed print first: the first loads the printing plugin and the fonts.
    for (int run = -1; run < runs; ++run) {
        const auto two = PrintOnce(*shortPrint, error);
        const auto twenty = two ? PrintOnce(*longPrint, error) : std::nullopt;
        if (!two || !twenty)
            return table.addMissing(measure, error);
        if (run < 0)
            continue;
        shortTimes.append(two->whole / 2);
        longTimes.append(twenty->whole / 20);
        submitted.append(two->submitted);
        completed.append(two->completed);
        earlyPages += twenty->pageTimes.mid(1, 9); // pages 2 to 10
        latePages += twenty->pageTimes.mid(11, 9); // pages 12 to 20
    }
    WaitForIdleQueue();

    const double shortPage = Median(shortTimes);
    const double longPage = Median(longTimes);
    table.add(QStringLiteral("printing: per page of a 20-page reading, whole print"), Ms(longPage),
              Ms(shortPage) + QStringLiteral(" per page of 2 pages"), longPage / shortPage,
              ResultTable::Goal::AtMost, 1.3);
    const double early = Median(earlyPages);
    const double late = Median(latePages);
    table.add(QStringLiteral("printing: one page's lines, pages 12-20 of 20"), Ms(late),
              Ms(early) + QStringLiteral(" pages 2-10"), late / early, ResultTable::Goal::AtMost,
              1.3);
    // What the user waits for now: the printer having printed, not only the queue holding it.
    const double toSubmission = Median(submitted);
    const double toCompletion = Median(completed);
    table.add(QStringLiteral("printing: button to printed (job completed), 2 pages"),
              Ms(toCompletion), Ms(toSubmission) + QStringLiteral(" to the queue holding it"),
              toCompletion / toSubmission, ResultTable::Goal::None, 0);
}
