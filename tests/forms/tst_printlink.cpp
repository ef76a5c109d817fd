#include "forms/Form2.h"
#include "forms/Module1.h"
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
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cups/cups.h>

using namespace std::chrono_literals;

namespace
{

} // namespace

// The link between the program and the scheduler: slow, jittery, stalled, silent. Through a
// proxy that makes it so, the program prints what lp prints through the same link, once, and
// says what happened: it waits as long as the scheduler is heard, gives up on one that is
// silent for the bound, and takes back only what it must.
class TestPrintLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aSlowLinkPrintsOnce_data();
    void aSlowLinkPrintsOnce();
    void silenceAfterTheDocumentTakesTheJobBack_data();
    void silenceAfterTheDocumentTakesTheJobBack();
    void theDocumentRefusedIsTold_data();
    void theDocumentRefusedIsTold();
    void cancelAfterTheJobHadEnded_data();
    void cancelAfterTheJobHadEnded();
    void cancelWhileThePrinterIsLookedFor();
    void cancelWhileTheJobIsMade_data();
    void cancelWhileTheJobIsMade();

private:
    TestFolder folder;
    ReadingDriver driver;
    QTemporaryDir proxyFolder;
    std::optional<SchedulerProxy> proxy;
    bool schedulerChanged = false;

    // Starts the scheduler again on what it holds, with options for private-cupsd.sh.
    void restartScheduler(const QStringList& options);
};

void TestPrintLink::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    // This thread's libcups keeps to the private scheduler, whatever other threads are given.
    cupsSetServer(qgetenv("CUPS_SERVER").constData());
    QVERIFY(proxyFolder.isValid());
    proxy.emplace(proxyFolder.filePath(QStringLiteral("sock")),
                  qEnvironmentVariable("CUPS_SERVER"));
    QVERIFY2(proxy->listening(), qPrintable(proxy->error()));
    SetUpApplication(*qApp);
}

void TestPrintLink::restartScheduler(const QStringList& options)
{
    schedulerChanged = true;
    QVERIFY(RelaunchPrivateScheduler(options));
}

void TestPrintLink::init()
{
    Module1::readingState = {};
    QVERIFY(folder.renew());
    QVERIFY(driver.showReading(folder.path()));
}

void TestPrintLink::cleanup()
{
    if (schedulerChanged) {
        restartScheduler({"--max-request-size", "0"});
        schedulerChanged = false;
    }
    proxy->release();
    proxy->setDelay(0ms);
    proxy->setPace(0ms, 0ms);
    driver.close();
    folder.remove();
    // Nothing a test left at a printer holds up the next.
    for (const char* name : {"hang", "a4", "printer-cancels", "printer-aborts"})
        PrintQueue(QString::fromLatin1(name)).cancelAll();
}

void TestPrintLink::aSlowLinkPrintsOnce_data()
{
    QTest::addColumn<int>("fastest"); // milliseconds a piece of 2 KB is late, at least
    QTest::addColumn<int>("slowest"); // and at most
    QTest::addColumn<int>("speed");   // bytes a second; none: as fast as they come
    QTest::newRow("every piece 0.3 to 0.6 s late, 4 KB a second") << 300 << 600 << 4096;
    // An answer of several pieces takes longer than any one wait.
    QTest::newRow("every piece 0.6 to 1.2 s late, 2 KB a second") << 600 << 1200 << 2048;
}

// What lp prints through a link that is slow, the program prints too, once, and says so.
void TestPrintLink::aSlowLinkPrintsOnce()
{
    QFETCH(int, fastest);
    QFETCH(int, slowest);
    QFETCH(int, speed);
    const PrintQueue a4(QStringLiteral("a4"));
    const DefaultQueue chosen(QStringLiteral("a4"));
    proxy->setPace(std::chrono::milliseconds(fastest), std::chrono::milliseconds(slowest), speed);

    // lp first, through the same link.
    const int beforeLp = a4.lastJob();
    const QString page = folder.filePath(QStringLiteral("page.pdf"));
    WriteBytes(page, OneEmptyPage());
    QProcess lp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), proxy->socketPath());
    lp.setProcessEnvironment(environment);
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), QStringLiteral("a4"), page});
    QVERIFY(lp.waitForFinished(120000));
    QCOMPARE(lp.exitCode(), 0);
    const QList<int> lpJobs = a4.jobsAfter(beforeLp);
    QCOMPARE(lpJobs.size(), 1);
    QCOMPARE(a4.waitUntilDone(lpJobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));

    const int before = a4.lastJob();
    const ThroughProxy slow(*proxy);
    const SeenRun seen = WatchPrintRun(driver, {}, 240s);

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QVERIFY2(seen.told == QStringList{Done}, qPrintable(seen.told.join(QLatin1Char('|'))));
    const QList<int> jobs = a4.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(a4.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));
    VerifyReset(driver);
}

void TestPrintLink::silenceAfterTheDocumentTakesTheJobBack_data()
{
    QTest::addColumn<bool>("answerToTheDocument"); // silent from then on, else once it prints
    QTest::addColumn<bool>("bothWays"); // nothing reaches the scheduler either, the take-back too
    QTest::addColumn<bool>("refused");  // heard again, the scheduler has no job left to take back
    QTest::newRow("silent once the job prints, heard again past the bound")
        << false << false << false;
    QTest::newRow("the answer to the document held past the bound") << true << false << false;
    // Only a take-back that reached the scheduler ends the job before the user reads of it.
    QTest::newRow("the link dead both ways once the job prints, back past the bound")
        << false << true << false;
    // The job printed meanwhile: what is asked after the refusal does not start the silence's
    // seconds again.
    QTest::newRow("the answer to the document held past the bound, the job printed meanwhile")
        << true << false << true;
}

// A scheduler silent for the bound is given up on, and the job it had is taken back as soon as
// it answers again, so that nothing prints later unasked; the user reads that, and the seconds
// really waited, the take-back's among them.
void TestPrintLink::silenceAfterTheDocumentTakesTheJobBack()
{
    QFETCH(bool, answerToTheDocument);
    QFETCH(bool, bothWays);
    QFETCH(bool, refused);
    const QString queue = refused ? QStringLiteral("two-seconds") : QStringLiteral("hang");
    const PrintQueue hang(queue);
    const int before = hang.lastJob();
    const DefaultQueue chosen(queue);
    const ThroughProxy late(*proxy);
    // Well past the bound of one exchange, within that of the take-back after it.
    const auto heardAgain = 7s;
    // A document is larger than any question the program asks.
    if (answerToTheDocument)
        proxy->holdAnswersOnceSent(4096);

    QElapsedTimer silent;
    qsizetype askedWhenSilent = 0;
    const SeenRun seen = WatchPrintRun(
        driver,
        [&](QWidget& progress, SeenRun&) {
            if (!silent.isValid() && !answerToTheDocument &&
                StateShown(progress) == QStringLiteral("状態：印刷中")) {
                if (bothWays)
                    proxy->hold();
                else
                    proxy->holdAnswers();
                silent.start();
            }
            if (!silent.isValid() && answerToTheDocument && proxy->holdingAnswers()) {
                silent.start();
                askedWhenSilent = proxy->requests();
            }
            // The document's answer is owed a whole bound after the last of it left, which the
            // program knows only to within a bound: heard again once it asks for the take-back.
            const bool takingBack = answerToTheDocument
                                        ? proxy->requests() > askedWhenSilent
                                        : silent.elapsed() >= heardAgain.count() * 1000;
            if (silent.isValid() && takingBack)
                proxy->release();
        },
        60s);
    const qint64 waited = silent.elapsed();

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.told.size(), 1);
    const PrintFailure takenBack{PrintFailure::Kind::SchedulerTimedOut,
                                 {},
                                 AnyDetail,
                                 refused ? PrintFailure::SentJob::Kept
                                         : PrintFailure::SentJob::TakenBack};
    QVERIFY2(Told(takenBack).match(seen.told.first()).hasMatch(), qPrintable(seen.told.first()));
    // The seconds said are those from the silence to the words, to a second.
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("（([０-９]+)秒待ちました）")).match(seen.told.first());
    qint64 seconds = 0;
    for (const QChar digit : said.captured(1))
        seconds = seconds * 10 + (digit.unicode() - 0xFF10);
    QVERIFY2(std::abs(seconds * 1000 - waited) <= 1000,
             qPrintable(QStringLiteral("%1 s said, %2 ms waited").arg(seconds).arg(waited)));
    const QList<int> jobs = hang.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    // Taken back by the time the user read so, not by anything after.
    QCOMPARE(hang.jobState(jobs.first()),
             std::optional<int>(refused ? IPP_JSTATE_COMPLETED : IPP_JSTATE_CANCELED));
    VerifyKept(driver);
}

void TestPrintLink::theDocumentRefusedIsTold_data()
{
    QTest::addColumn<int>("delay"); // milliseconds, for every answer
    QTest::newRow("at once") << 0;
    // Each answer heard gives the wait for the next its own bound: the document's exchange,
    // its late 100 Continue and then the refusal, lasts longer than one bound.
    QTest::newRow("slowly, each answer within the bound") << 4000;
}

// A scheduler that takes the job and then refuses its document, as one does a request larger
// than it takes: the refusal is told in its words, and no job is left at the printer.
void TestPrintLink::theDocumentRefusedIsTold()
{
    QFETCH(int, delay);
    // Larger than every question the program asks, smaller than any printout.
    restartScheduler({"--max-request-size", "4096"});
    const PrintQueue a4(QStringLiteral("a4"));
    const int before = a4.lastJob();
    const DefaultQueue chosen(QStringLiteral("a4"));
    const ThroughProxy late(*proxy);
    proxy->setDelay(std::chrono::milliseconds(delay));

    const SeenRun seen = WatchPrintRun(driver, {}, 120s);

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.told.size(), 1);
    const PrintFailure refused{PrintFailure::Kind::JobRefused, QStringLiteral("a4"), AnyDetail};
    QVERIFY2(Told(refused).match(seen.told.first()).hasMatch(), qPrintable(seen.told.first()));
    for (int job : a4.jobsAfter(before)) {
        const std::optional<int> state = a4.waitUntilDone(job);
        QVERIFY2(state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED,
                 qPrintable(QString::number(state.value_or(0))));
    }
    VerifyKept(driver);
}

void TestPrintLink::cancelAfterTheJobHadEnded_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("cancelFromOutside"); // by the cancel command, once it prints
    QTest::addColumn<int>("jobEnds");
    QTest::newRow("cancelled by another program") << "hang" << true << int(IPP_JSTATE_CANCELED);
    QTest::newRow("cancelled by the printer")
        << "printer-cancels" << false << int(IPP_JSTATE_CANCELED);
    QTest::newRow("aborted by the printer") << "printer-aborts" << false << int(IPP_JSTATE_ABORTED);
}

// 中止 pressed for a job that had already ended without printing, the news still on its way:
// it is gone as asked, and nothing is said of a job left at the printer.
void TestPrintLink::cancelAfterTheJobHadEnded()
{
    QFETCH(QString, queue);
    QFETCH(bool, cancelFromOutside);
    QFETCH(int, jobEnds);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue chosen(queue);
    const ThroughProxy late(*proxy);

    bool held = false;
    bool pressed = false;
    const SeenRun seen = WatchPrintRun(
        driver,
        [&](QWidget& progress, SeenRun& run) {
            const QList<int> jobs = target.jobsAfter(before);
            if (pressed || jobs.isEmpty() || !ShowsTheJobSent(progress))
                return;
            if (!held) {
                proxy->holdAnswers();
                held = true;
                // Straight to the scheduler, as another program on this computer does.
                if (cancelFromOutside)
                    QVERIFY2(cupsCancelJob(queue.toUtf8().constData(), jobs.first()),
                             cupsLastErrorString());
                return;
            }
            const std::optional<int> state = target.jobState(jobs.first());
            if (!state || *state < IPP_JSTATE_CANCELED)
                return;
            pressed = true;
            PressCancel(progress, run);
            proxy->release();
        },
        60s);

    QVERIFY2(pressed, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.shown.mid(seen.shown.indexOf(CancelPressed) + 1),
             QStringList{QStringLiteral("状態：取り消しています")});
    QCOMPARE(seen.told, QStringList{});
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(target.jobState(jobs.first()), std::optional<int>(jobEnds));
    VerifyKept(driver);
}

// On a scheduler that answers each question a few seconds late, 中止 while the printer is still
// looked for ends the run at the next answer, quietly: nothing was sent, nothing is wrong.
void TestPrintLink::cancelWhileThePrinterIsLookedFor()
{
    // The scheduler's own default, a4: asked for too, one question more.
    const PrintQueue a4(QStringLiteral("a4"));
    const int before = a4.lastJob();
    const ThroughProxy late(*proxy);
    // Within the bound, each; together longer than the program's own watch on the job.
    proxy->setDelay(4s);

    // The questions asked of the scheduler so far, as the proxy saw them begin.
    qsizetype askedAtThePress = -1;

    const SeenRun seen = WatchPrintRun(
        driver,
        [&](QWidget& progress, SeenRun& run) {
            if (!run.shown.contains(CancelPressed) &&
                StateShown(progress) == QStringLiteral("状態：プリンターを確認しています")) {
                askedAtThePress = proxy->requests();
                PressCancel(progress, run);
            }
        },
        60s);

    QVERIFY2(seen.shown.contains(CancelPressed), qPrintable(seen.shown.join(QLatin1Char(' '))));
    QVERIFY(!seen.gaveUp);
    // Nothing is asked after the question on its way when 中止 was pressed, which may reach the
    // proxy only after the press.
    QVERIFY(askedAtThePress > 0);
    QVERIFY2(proxy->requests() - askedAtThePress <= 1,
             qPrintable(QStringLiteral("%1 questions after the press")
                            .arg(proxy->requests() - askedAtThePress)));
    QCOMPARE(seen.shown.mid(seen.shown.indexOf(CancelPressed) + 1),
             QStringList{QStringLiteral("状態：取り消しています")});
    QCOMPARE(seen.told, QStringList{});
    QCOMPARE(a4.jobsAfter(before), QList<int>{});
    VerifyKept(driver);
}

void TestPrintLink::cancelWhileTheJobIsMade_data()
{
    QTest::addColumn<QString>("pressedWhile"); // the box's state line when 中止 is pressed
    QTest::addColumn<bool>("jobMade");
    // The question then on its way is the one for the printer's events.
    QTest::newRow("as the printer's events are asked for: no job is made")
        << QStringLiteral("状態：印刷の用意をしています") << false;
    QTest::newRow("as the job is made: it is taken back before its document goes")
        << QStringLiteral("状態：プリンターに送っています") << true;
}

// On a scheduler that answers each question a few seconds late, 中止 pressed on the way to the
// printer is answered before the next question: the customer's reading never reaches the
// scheduler, and the run ends quietly.
void TestPrintLink::cancelWhileTheJobIsMade()
{
    QFETCH(QString, pressedWhile);
    QFETCH(bool, jobMade);
    const PrintQueue hang(QStringLiteral("hang"));
    const int before = hang.lastJob();
    const DefaultQueue chosen(QStringLiteral("hang"));
    const ThroughProxy late(*proxy);
    proxy->setDelay(4s);

    // The questions begun before the box said so: pressed once the next is on its way, each
    // answered only seconds later.
    qsizetype askedBefore = 0;
    const SeenRun seen = WatchPrintRun(
        driver,
        [&](QWidget& progress, SeenRun& run) {
            if (run.shown.contains(CancelPressed))
                return;
            if (StateShown(progress) != pressedWhile)
                askedBefore = proxy->requests();
            else if (proxy->requests() > askedBefore)
                PressCancel(progress, run);
        },
        90s);

    QVERIFY2(seen.shown.contains(CancelPressed), qPrintable(seen.shown.join(QLatin1Char(' '))));
    QVERIFY(!seen.gaveUp);
    QCOMPARE(seen.shown.mid(seen.shown.indexOf(CancelPressed) + 1),
             QStringList{QStringLiteral("状態：取り消しています")});
    QCOMPARE(seen.told, QStringList{});
    const QList<int> jobs = hang.jobsAfter(before);
    QCOMPARE(jobs.size(), jobMade ? 1 : 0);
    for (int job : jobs) {
        QCOMPARE(hang.waitUntilDone(job), std::optional<int>(IPP_JSTATE_CANCELED));
        // The scheduler's own record of every document it took.
        QFile log(QFileInfo(qEnvironmentVariable("CUPS_SERVERROOT")).path() +
                  QStringLiteral("/log/error_log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray documentTaken = QStringLiteral("[Job %1] File of type").arg(job).toUtf8();
        QVERIFY2(!log.readAll().contains(documentTaken), documentTaken.constData());
    }
    VerifyKept(driver);
}

QTEST_MAIN(TestPrintLink)
#include "tst_printlink.moc"
