#include "forms/Form2.h"
#include "forms/Module1.h"
#include "forms/ReadingPrintout.h"
#include "printing/PrintFailure.h"
#include "startup/Application.h"
#include "tests/forms/PrintWatch.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/forms/ToldWords.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"
#include "tests/support/SchedulerProxy.h"
#include "tests/support/WindowControls.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>

#include <functional>

using namespace std::chrono_literals;

namespace
{

// The queues of the tests' own backend, each doing one thing with every job (private-cupsd.sh).
const QStringList TestQueues = {
    "hang",          "two-seconds",      "paper-out",     "paper-jam",     "paper-out-a-moment",
    "low-supplies",  "printer-cancels",  "printer-stops", "printer-fails", "printer-aborts",
    "paper-warning", "printer-restarts", "unreachable",   "busy-low-toner"};

const QString Cancelling = QStringLiteral("状態：取り消しています");

} // namespace

// Every state a print job can be in at a real scheduler, made by the scheduler itself: the
// tests' own backend, the scheduler's own commands, and a proxy before it that answers late.
// Each run goes through the real windows, watched and answered as a user does.
class TestPrintStates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printerEndsTheJob_data();
    void printerEndsTheJob();
    void passingTroubleIsWaitedOut_data();
    void passingTroubleIsWaitedOut();
    void cancelAsTheAnswerComesLate_data();
    void cancelAsTheAnswerComesLate();
    void cancelAfterAJobWithoutHistoryPrinted();
    void schedulerAnswersLate_data();
    void schedulerAnswersLate();
    void printsWithoutATemporaryFile_data();
    void printsWithoutATemporaryFile();
    void printerConditionIsShownAsItLasts_data();
    void printerConditionIsShownAsItLasts();
    void printerConditionIsShownWhileTheJobWaits();
    void theJobsEndIsToldAsItWas_data();
    void theJobsEndIsToldAsItWas();
    void schedulerGoesAway_data();
    void schedulerGoesAway();

private:
    TestFolder folder;
    ReadingDriver driver;
    QTemporaryDir proxyFolder;
    std::optional<SchedulerProxy> proxy;
    std::optional<SchedulerProxy> loopbackProxy; // where a connection can be taken late
    // The scheduler was crashed or started again with other settings by the test.
    bool schedulerChanged = false;

    // Starts the scheduler again on what it holds, with options for private-cupsd.sh.
    void restartScheduler(const QStringList& options);

    // Presses print and watches the run, every 20 ms while it lets events through; look is
    // called at each look while the progress box is up, to act as a user does. A box still up
    // after limit is ended with 中止.
    SeenRun print(const std::function<void(QWidget& progress, SeenRun& seen)>& look,
                  std::chrono::milliseconds limit = 30s);
    // The entry window after a finished print: cleared for the next person.
    void verifyReset();
    // The windows after a failed or cancelled print: everything as it was, to print again.
    void verifyKept();
};

void TestPrintStates::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    // This thread's libcups keeps to the private scheduler, whatever other threads are given.
    cupsSetServer(qgetenv("CUPS_SERVER").constData());
    QVERIFY(proxyFolder.isValid());
    proxy.emplace(proxyFolder.filePath(QStringLiteral("sock")),
                  qEnvironmentVariable("CUPS_SERVER"));
    QVERIFY2(proxy->listening(), qPrintable(proxy->error()));
    loopbackProxy.emplace(qEnvironmentVariable("CUPS_SERVER"));
    QVERIFY2(loopbackProxy->listening(), qPrintable(loopbackProxy->error()));
    SetUpApplication(*qApp);
}

void TestPrintStates::init()
{
    Module1::readingState = {};
    QVERIFY(folder.renew());
    QVERIFY(
        driver.showReading(folder.path(), [](const QString& name) { return QStringList{name}; }));
}

void TestPrintStates::restartScheduler(const QStringList& options)
{
    schedulerChanged = true;
    TellPrivateScheduler({QStringLiteral("stop")});
    QVERIFY(TellPrivateScheduler(QStringList{QStringLiteral("relaunch")} + options));
}

void TestPrintStates::cleanup()
{
    if (schedulerChanged) {
        schedulerChanged = false;
        restartScheduler({"--history", "yes", "--saves-after", "30"});
        schedulerChanged = false;
    }
    proxy->release();
    proxy->setDelay(0ms);
    loopbackProxy->release();
    driver.close();
    folder.remove();
    // Nothing a test left at a printer holds up the next.
    for (const QString& name : TestQueues) {
        const PrintQueue queue(name);
        queue.cancelAll();
        queue.resume();
        queue.accept();
    }
}

SeenRun TestPrintStates::print(const std::function<void(QWidget&, SeenRun&)>& look,
                               std::chrono::milliseconds limit)
{
    return WatchPrintRun(driver, look, limit);
}

void TestPrintStates::verifyReset()
{
    VerifyReset(driver);
}

void TestPrintStates::verifyKept()
{
    VerifyKept(driver);
}

void TestPrintStates::printerEndsTheJob_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("cancelFromOutside"); // by the cancel command, once the job prints
    // What the user reads, in the words in brackets too.
    QTest::addColumn<PrintFailure>("failure");
    QTest::addColumn<int>("jobEnds"); // the job's last state at the scheduler
    using Kind = PrintFailure::Kind;
    const auto takenBack = PrintFailure::SentJob::TakenBack;
    QTest::newRow("cancelled by another program")
        << "hang" << true << PrintFailure{Kind::JobCancelled, "hang", "利用者が取り消しました"}
        << int(IPP_JSTATE_CANCELED);
    QTest::newRow("the printer cancels it")
        << "printer-cancels" << false
        << PrintFailure{Kind::JobCancelled, "printer-cancels", "プリンターで取り消されました"}
        << int(IPP_JSTATE_CANCELED);
    QTest::newRow("the printer aborts it")
        << "printer-aborts" << false
        << PrintFailure{Kind::JobAborted, "printer-aborts", "印刷のシステムが中断しました"}
        << int(IPP_JSTATE_ABORTED);
    QTest::newRow("the printer stops its queue")
        << "printer-stops" << false
        << PrintFailure{Kind::PrinterStopped, "printer-stops", {}, takenBack}
        << int(IPP_JSTATE_CANCELED);
    QTest::newRow("the printer fails, and its queue stops")
        << "printer-fails" << false
        << PrintFailure{Kind::PrinterStopped, "printer-fails", {}, takenBack}
        << int(IPP_JSTATE_CANCELED);
    QTest::newRow("out of paper, and stays so")
        << "paper-out" << false
        << PrintFailure{Kind::PrinterError, "paper-out", "用紙がありません", takenBack}
        << int(IPP_JSTATE_CANCELED);
    QTest::newRow("a paper jam that stays")
        << "paper-jam" << false
        << PrintFailure{Kind::PrinterError, "paper-jam", "紙が詰まっています", takenBack}
        << int(IPP_JSTATE_CANCELED);
}

void TestPrintStates::printerEndsTheJob()
{
    QFETCH(QString, queue);
    QFETCH(bool, cancelFromOutside);
    QFETCH(PrintFailure, failure);
    QFETCH(int, jobEnds);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue chosen(queue);

    bool cancelled = false;
    const SeenRun seen = print([&](QWidget&, SeenRun&) {
        const QList<int> jobs = target.jobsAfter(before);
        if (!cancelFromOutside || cancelled || jobs.isEmpty() ||
            target.jobState(jobs.first()) != IPP_JSTATE_PROCESSING)
            return;
        cancelled = true;
        QCOMPARE(QProcess::execute(QStringLiteral("cancel"),
                                   {QStringLiteral("%1-%2").arg(queue).arg(jobs.first())}),
                 0);
    });

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.told.size(), 1);
    QVERIFY2(Told(failure).match(seen.told.first()).hasMatch(), qPrintable(seen.told.first()));
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(target.waitUntilDone(jobs.first()), std::optional<int>(jobEnds));
    verifyKept();
}

void TestPrintStates::passingTroubleIsWaitedOut_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("trouble"); // a reason of the printer's, or its being stopped
    QTest::newRow("out of paper for a moment") << "paper-out-a-moment"
                                               << "media-empty-error";
    QTest::newRow("the queue stopped for a moment, by its administrator") << "two-seconds"
                                                                          << "stopped";
    QTest::newRow("low paper and toner reported all along") << "low-supplies"
                                                            << "toner-low-warning";
}

void TestPrintStates::passingTroubleIsWaitedOut()
{
    QFETCH(QString, queue);
    QFETCH(QString, trouble);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue chosen(queue);

    bool troubleSeen = false;
    QElapsedTimer stopped;
    const SeenRun seen = print([&](QWidget&, SeenRun&) {
        const bool inTrouble = trouble == "stopped" ? target.printerState() == IPP_PSTATE_STOPPED
                                                    : target.reasons().contains(trouble);
        troubleSeen = troubleSeen || inTrouble;
        if (trouble != "stopped")
            return;
        const QList<int> jobs = target.jobsAfter(before);
        if (!stopped.isValid() && !jobs.isEmpty() &&
            target.jobState(jobs.first()) == IPP_JSTATE_PROCESSING) {
            QVERIFY(target.stop());
            stopped.start();
        } else if (stopped.isValid() && inTrouble && stopped.elapsed() > 800) {
            QVERIFY(target.resume());
        }
    });

    QVERIFY2(troubleSeen, qPrintable(target.reasons().join(QLatin1Char(' '))));
    QCOMPARE(seen.told, QStringList{Done});
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(target.jobState(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));
    verifyReset();
}

void TestPrintStates::cancelAsTheAnswerComesLate_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("completedFirst"); // 中止 pressed once the job completed
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<int>("jobEnds");
    QTest::newRow("中止 just after the job completed")
        << "two-seconds" << true << QStringList{Done} << int(IPP_JSTATE_COMPLETED);
    QTest::newRow("中止 while the job prints")
        << "hang" << false << QStringList{} << int(IPP_JSTATE_CANCELED);
}

// The scheduler's answer on the job is held back while 中止 is pressed, so it comes after the
// press, as a report of the job's state on its way when the user pressed does.
void TestPrintStates::cancelAsTheAnswerComesLate()
{
    QFETCH(QString, queue);
    QFETCH(bool, completedFirst);
    QFETCH(QStringList, told);
    QFETCH(int, jobEnds);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue chosen(queue);
    const ThroughProxy late(*proxy);

    QElapsedTimer held;
    bool pressed = false;
    const SeenRun seen = print([&](QWidget& progress, SeenRun& run) {
        const QList<int> jobs = target.jobsAfter(before);
        if (pressed || jobs.isEmpty() || !ShowsTheJobSent(progress))
            return;
        const std::optional<int> state = target.jobState(jobs.first());
        if (!held.isValid()) {
            if (state == IPP_JSTATE_PROCESSING) {
                proxy->holdAnswers();
                held.start();
            }
            return;
        }
        if (completedFirst ? state != IPP_JSTATE_COMPLETED : held.elapsed() < 300)
            return;
        pressed = true;
        PressCancel(progress, run);
        // What the program hears from now on comes slowly, so a state it shows is seen.
        proxy->setDelay(1s);
        proxy->release();
    });

    QVERIFY2(pressed, qPrintable(seen.shown.join(QLatin1Char(' '))));
    // Once pressed, the box only says it is taking the job back, and 中止 stays off.
    const QStringList afterPress = seen.shown.mid(seen.shown.indexOf(CancelPressed) + 1);
    QCOMPARE(afterPress, QStringList{Cancelling});
    QCOMPARE(seen.told, told);
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(target.waitUntilDone(jobs.first()), std::optional<int>(jobEnds));
    if (jobEnds == IPP_JSTATE_COMPLETED)
        verifyReset();
    else
        verifyKept();
}

// On a scheduler that keeps no history, the job is gone as soon as it has printed: 中止 pressed
// then, with the news of the end still on its way, is told that it printed.
void TestPrintStates::cancelAfterAJobWithoutHistoryPrinted()
{
    restartScheduler({"--history", "no"});
    const DefaultQueue chosen(QStringLiteral("a4"));
    const ThroughProxy late(*proxy);
    // The scheduler's own record of jobs that completed, as it keeps no other.
    QFile log(QFileInfo(qEnvironmentVariable("CUPS_SERVERROOT")).path() +
              QStringLiteral("/log/error_log"));
    const auto completions = [&log] {
        log.open(QIODevice::ReadOnly);
        const qsizetype count = log.readAll().count("Job completed.");
        log.close();
        return count;
    };
    const qsizetype before = completions();

    QElapsedTimer held;
    const SeenRun seen = print([&](QWidget& progress, SeenRun& run) {
        if (run.shown.contains(CancelPressed) || !ShowsTheJobSent(progress))
            return;
        if (!held.isValid()) {
            proxy->holdAnswers();
            held.start();
        }
        // Pressed within the bound of the answer held back, once the job has printed.
        if (completions() == before && held.elapsed() < 4000)
            return;
        QVERIFY2(completions() > before, "not printed within four seconds");
        PressCancel(progress, run);
        proxy->release();
    });

    QVERIFY2(seen.shown.contains(CancelPressed), qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.told, QStringList{Done});
    verifyReset();
}

void TestPrintStates::schedulerAnswersLate_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("connectionLate"); // taken a few seconds after it was asked for
    QTest::addColumn<int>("delay");           // milliseconds, for every answer
    QTest::addColumn<bool>("silentOnceSent");
    QTest::addColumn<QList<PrintFailure>>("failures"); // any one of them; none: printed
    using Kind = PrintFailure::Kind;
    const auto kept = PrintFailure::SentJob::Kept;
    QTest::newRow("the connection taken late, within the bound: printed")
        << "a4" << true << 0 << false << QList<PrintFailure>{};
    QTest::newRow("3 s an answer, within the bound: printed")
        << "a4" << false << 3000 << false << QList<PrintFailure>{};
    QTest::newRow("7 s an answer, past the bound: not answering")
        << "a4" << false << 7000 << false
        << QList<PrintFailure>{{Kind::SchedulerTimedOut, {}, AnyDetail}, {Kind::SchedulerSilent}};
    QTest::newRow("silent once the document was sent: it may still print")
        << "hang" << false << 0 << true
        << QList<PrintFailure>{{Kind::SchedulerTimedOut, {}, AnyDetail, kept},
                               {Kind::SchedulerSilent, {}, {}, kept}};
}

void TestPrintStates::schedulerAnswersLate()
{
    QFETCH(QString, queue);
    QFETCH(bool, connectionLate);
    QFETCH(int, delay);
    QFETCH(bool, silentOnceSent);
    QFETCH(QList<PrintFailure>, failures);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue chosen(queue);
    const ThroughProxy late(connectionLate ? *loopbackProxy : *proxy);
    proxy->setDelay(std::chrono::milliseconds(delay));
    // The first try goes unanswered; the system tries again a second later, then two seconds
    // after that, when the connection is taken: well within the bound, far past a tenth of it.
    if (connectionLate) {
        loopbackProxy->holdConnections();
        QTimer::singleShot(1500ms, this, [this] { loopbackProxy->release(); });
    }

    const SeenRun seen = print(
        [&](QWidget& progress, SeenRun&) {
            if (silentOnceSent && ShowsTheJobSent(progress))
                proxy->hold();
        },
        120s);

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.told.size(), 1);
    const QList<int> jobs = target.jobsAfter(before);
    if (failures.isEmpty()) {
        QCOMPARE(seen.told.first(), Done);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(target.jobState(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));
        verifyReset();
        return;
    }
    QVERIFY2(ToldOneOf(seen.told.first(), failures), qPrintable(seen.told.first()));
    verifyKept();
    // A job the program could not take back is left to print, as the user was told.
    for (int job : jobs) {
        const std::optional<int> state = target.jobState(job);
        QVERIFY(state && *state < IPP_JSTATE_CANCELED);
    }
    QCOMPARE(jobs.size(), silentOnceSent ? 1 : 0);
}

void TestPrintStates::printsWithoutATemporaryFile_data()
{
    QTest::addColumn<QString>("temporaryFolder"); // TMPDIR; "FILE/…" is under a regular file
    // Where even the superuser can make no file.
    QTest::newRow("TMPDIR names a folder under a regular file") << "FILE/tmp";
    QTest::newRow("TMPDIR names a folder no one can write in") << "/proc";
}

// The printout is drawn in memory and goes to the scheduler from there, so that no customer's
// reading is ever left in a file: a temporary folder where no file can be made costs nothing.
void TestPrintStates::printsWithoutATemporaryFile()
{
    QFETCH(QString, temporaryFolder);
    const QString regularFile = folder.filePath(QStringLiteral("a-file"));
    WriteBytes(regularFile, "");
    temporaryFolder.replace(QStringLiteral("FILE"), regularFile);
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
    const auto restore = qScopeGuard([&] {
        if (temporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporary);
    });
    const PrintQueue a4(QStringLiteral("a4"));
    const int before = a4.lastJob();

    const SeenRun seen = print({}, 20s);

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.told, QStringList{Done});
    const QList<int> jobs = a4.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(a4.jobState(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));
    verifyReset();
}

void TestPrintStates::printerConditionIsShownAsItLasts_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("said"); // a line of what the box says of the printer
    QTest::newRow("a network printer that cannot be reached")
        << "unreachable"
        << "プリンターに接続できません。プリンターの電源、ケーブル、ネットワークを確かめてください"
           "。";
    QTest::newRow("out of paper, as a driverless printer says it")
        << "paper-warning"
        << "プリンターの状態：用紙がありません";
}

// The printer's trouble is shown within seconds, as something other than printing, while the
// job waits for it; it never ends the run by itself, and 中止 stays.
void TestPrintStates::printerConditionIsShownAsItLasts()
{
    QFETCH(QString, queue);
    QFETCH(QString, said);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue chosen(queue);

    QElapsedTimer pressed;
    QElapsedTimer shown;
    std::optional<qint64> within;
    QString stateWhenShown;
    const SeenRun seen = print([&](QWidget& progress, SeenRun& run) {
        if (!pressed.isValid())
            pressed.start();
        const QStringList lines = PrinterStateShown(progress).split(QLatin1Char('\n'));
        if (!shown.isValid() && lines.contains(said)) {
            shown.start();
            within = pressed.elapsed();
            stateWhenShown = StateShown(progress);
        }
        // Shown long enough to see that it does not end the run; 中止 is still there to press.
        if (shown.isValid() && shown.elapsed() > 4000 && !run.shown.contains(CancelPressed)) {
            QVERIFY(ProgressCancel(progress)->isEnabled());
            PressCancel(progress, run);
        }
    });

    QVERIFY2(within, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QVERIFY2(*within < 10000, qPrintable(QString::number(*within)));
    QCOMPARE(stateWhenShown, QStringLiteral("状態：印刷が進んでいません"));
    QVERIFY(!seen.gaveUp);
    // Ended by 中止, and by nothing before it.
    QCOMPARE(seen.told, QStringList{});
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(target.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_CANCELED));
    verifyKept();
}

// A job waiting behind another is told what the printer says meanwhile, here that its toner runs
// low: whoever waits sees why the printer is slow to come to it.
void TestPrintStates::printerConditionIsShownWhileTheJobWaits()
{
    const QString queue = QStringLiteral("busy-low-toner");
    const QString said = QStringLiteral("プリンターの状態：トナーが少なくなっています");
    const PrintQueue target(queue);
    // Another program's job first, printing with the toner low.
    const QString another = folder.filePath(QStringLiteral("another.txt"));
    WriteBytes(another, "another\n");
    const int other = cupsPrintFile(queue.toUtf8().constData(),
                                    QFile::encodeName(another).constData(), "another", 0, nullptr);
    QVERIFY2(other > 0, cupsLastErrorString());
    QVERIFY(QTest::qWaitFor(
        [&] {
            return target.jobState(other) == IPP_JSTATE_PROCESSING &&
                   target.reasons().contains(QStringLiteral("toner-low-warning"));
        },
        20000));
    const DefaultQueue chosen(queue);

    // What the box said of the printer while it said 待機中, and the jobs' states then.
    QString printerShown;
    std::optional<int> ourJobThen;
    std::optional<int> otherJobThen;
    const SeenRun seen = print(
        [&](QWidget& progress, SeenRun& run) {
            if (run.shown.contains(CancelPressed) ||
                StateShown(progress) != QStringLiteral("状態：待機中"))
                return;
            const QList<int> ours = target.jobsAfter(other);
            if (ours.isEmpty())
                return;
            printerShown = PrinterStateShown(progress);
            if (!printerShown.split(QLatin1Char('\n')).contains(said))
                return;
            ourJobThen = target.jobState(ours.first());
            otherJobThen = target.jobState(other);
            PressCancel(progress, run);
        },
        20s);

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' ')) +
                                      QStringLiteral("; said of the printer: ") + printerShown));
    QCOMPARE(ourJobThen, std::optional<int>(IPP_JSTATE_PENDING));
    QCOMPARE(otherJobThen, std::optional<int>(IPP_JSTATE_PROCESSING));
    // Ended by 中止, and by nothing before it.
    QCOMPARE(seen.told, QStringList{});
    const QList<int> ours = target.jobsAfter(other);
    QCOMPARE(ours.size(), 1);
    QCOMPARE(target.waitUntilDone(ours.first()), std::optional<int>(IPP_JSTATE_CANCELED));
    verifyKept();
}

void TestPrintStates::theJobsEndIsToldAsItWas_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("scheduler"); // started again so first; none: as it is
    QTest::addColumn<bool>("deleteWhilePrinting");
    QTest::addColumn<PrintFailure>("failure"); // none (NoDefaultPrinter): printed
    using Kind = PrintFailure::Kind;
    const PrintFailure printed{Kind::NoDefaultPrinter};
    QTest::newRow("a scheduler that keeps no history of ended jobs: printed")
        << "two-seconds" << QStringList{"--history", "no"} << false << printed;
    QTest::newRow("the printer restarted during the job, which CUPS then calls completed")
        << "printer-restarts" << QStringList{} << false
        << PrintFailure{Kind::MaybeNotPrinted, "printer-restarts"};
    QTest::newRow("the printer deleted during the job")
        << "doomed" << QStringList{} << true << PrintFailure{Kind::PrinterDeleted, "doomed"};
    QTest::newRow("the printer aborts it: its end, not a stop under way")
        << "printer-aborts" << QStringList{} << false
        << PrintFailure{Kind::JobAborted, "printer-aborts", AnyDetail};
}

void TestPrintStates::theJobsEndIsToldAsItWas()
{
    QFETCH(QString, queue);
    QFETCH(QStringList, scheduler);
    QFETCH(bool, deleteWhilePrinting);
    QFETCH(PrintFailure, failure);
    if (!scheduler.isEmpty())
        restartScheduler(scheduler);
    // Long enough to be deleted while it prints; not longer, as CUPS leaves the backend of a
    // deleted printer running.
    if (deleteWhilePrinting)
        QCOMPARE(QProcess::execute(QStringLiteral("lpadmin"),
                                   {"-p", queue, "-E", "-v", "kyusei-test:/sleep=30"}),
                 0);
    const PrintQueue target(queue);
    const DefaultQueue chosen(queue);

    bool deleted = false;
    const SeenRun seen = print([&](QWidget& progress, SeenRun&) {
        if (!deleteWhilePrinting || deleted ||
            StateShown(progress) != QStringLiteral("状態：印刷中"))
            return;
        deleted = true;
        QCOMPARE(QProcess::execute(QStringLiteral("lpadmin"), {"-x", queue}), 0);
    });

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.told.size(), 1);
    if (failure.kind == PrintFailure::Kind::NoDefaultPrinter) {
        QCOMPARE(seen.told.first(), Done);
        verifyReset();
        return;
    }
    QVERIFY2(Told(failure).match(seen.told.first()).hasMatch(), qPrintable(seen.told.first()));
    // A job that has ended is not being stopped.
    QVERIFY2(!seen.told.first().contains(QStringLiteral("止めているところです")),
             qPrintable(seen.told.first()));
    verifyKept();
}

void TestPrintStates::schedulerGoesAway_data()
{
    QTest::addColumn<bool>("startedAgain");
    QTest::addColumn<bool>("noneAtAll"); // no scheduler at the address from the start
    QTest::addColumn<PrintFailure>("failure");
    using Kind = PrintFailure::Kind;
    QTest::newRow("killed during the job, started again, another job taking its number")
        << true << false << PrintFailure{Kind::JobLost, "hang"};
    QTest::newRow("killed during the job, and not started again")
        << false << false
        << PrintFailure{Kind::SchedulerLost, "hang", {}, PrintFailure::SentJob::Kept};
    QTest::newRow("no scheduler at all") << false << true << PrintFailure{Kind::NoScheduler};
}

void TestPrintStates::schedulerGoesAway()
{
    QFETCH(bool, startedAgain);
    QFETCH(bool, noneAtAll);
    QFETCH(PrintFailure, failure);
    const QString queue = QStringLiteral("hang");
    // A scheduler that writes nothing down for an hour, as one that dies between two saves:
    // what it had of the job is lost with it.
    restartScheduler({"--saves-after", "3600"});
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue chosen(queue);
    const QByteArray server = qgetenv("CUPS_SERVER");
    const auto restore = qScopeGuard([&] { qputenv("CUPS_SERVER", server); });
    if (noneAtAll)
        qputenv("CUPS_SERVER",
                QFile::encodeName(folder.filePath(QStringLiteral("no-such-socket"))));

    const QString another = folder.filePath(QStringLiteral("another.txt"));
    WriteBytes(another, "another\n");
    int ours = 0;
    int other = 0;
    const SeenRun seen = print(
        [&](QWidget& progress, SeenRun&) {
            if (ours || StateShown(progress) != QStringLiteral("状態：印刷中"))
                return;
            const QList<int> jobs = target.jobsAfter(before);
            QCOMPARE(jobs.size(), 1);
            ours = jobs.first();
            QVERIFY(TellPrivateScheduler({QStringLiteral("crash")}));
            if (!startedAgain)
                return;
            QVERIFY(TellPrivateScheduler({QStringLiteral("relaunch")}));
            other = cupsPrintFile("two-seconds", QFile::encodeName(another).constData(), "another",
                                  0, nullptr);
        },
        60s);

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.told.size(), 1);
    QVERIFY2(Told(failure).match(seen.told.first()).hasMatch(), qPrintable(seen.told.first()));
    if (startedAgain)
        QCOMPARE(other, ours);
    verifyKept();
}

QTEST_MAIN(TestPrintStates)
#include "tst_printstates.moc"
