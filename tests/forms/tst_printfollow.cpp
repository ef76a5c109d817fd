#include "forms/ReadingPrintout.h"
#include "printing/PrintFailure.h"
#include "tests/forms/CounterProgram.h"
#include "tests/forms/ToldWords.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"
#include "tests/support/SchedulerProxy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace
{

const QString Printing = QStringLiteral("状態：印刷中［中止］");
// The longest a subscription of the program's is leased for: minutes, not CUPS's day.
constexpr int LeaseAtMost = 300;

// The scheduler's own folder (private-cupsd.sh), where its log and spool are.
QString SchedulerFolder()
{
    return QFileInfo(qEnvironmentVariable("CUPS_SERVERROOT")).path();
}

// The lines of one of the scheduler's logs (error_log, access_log) from line on.
QStringList LogLines(const QString& name, qsizetype from = 0)
{
    QFile log(QDir(SchedulerFolder()).filePath(QStringLiteral("log/") + name));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(from);
}

// Whether the scheduler's log says the job has ended so ("Job completed.", "canceled").
bool LogSays(int job, const QString& words)
{
    const QString of = QStringLiteral("[Job %1] ").arg(job);
    for (const QString& line : LogLines(QStringLiteral("error_log"))) {
        if (line.contains(of) && line.contains(words))
            return true;
    }
    return false;
}

bool Administer(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("/usr/sbin/lpadmin"), arguments) == 0;
}

QString GenericDriver()
{
    return QDir(SchedulerFolder()).filePath(QStringLiteral("generic.ppd"));
}

// A queue of the tests' own backend doing steps with every job (test-backend), new, or made
// again with a new driver, which clears what the backend of a job before left said.
bool MakeQueue(const QString& name, const QString& steps, const QStringList& options = {})
{
    return Administer(
        QStringList{"-p", name, "-E", "-v", "kyusei-test:/" + steps, "-P", GenericDriver()} +
        options);
}

// Prints a file on queue as another client does, without the program, held there where asked;
// its job number.
int PrintAsAnotherClient(const QString& queue, bool held = false)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("another.txt"));
    QFile text(file);
    if (!text.open(QIODevice::WriteOnly) || text.write("another\n") < 0)
        return 0;
    text.close();
    cups_option_t hold{const_cast<char*>("job-hold-until"), const_cast<char*>("indefinite")};
    return cupsPrintFile(queue.toUtf8().constData(), QFile::encodeName(file).constData(), "another",
                         held ? 1 : 0, &hold);
}

// A request of another client's on queue's printer.
ipp_t* AnotherClientsRequest(ipp_op_t operation, const QString& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 "another");
    return request;
}

// The number of the latest event a subscription on queue's printer holds, as a pull reads it;
// 0 for none.
int LatestEvent(const QString& queue, int subscription)
{
    ipp_t* request = AnotherClientsRequest(IPP_OP_GET_NOTIFICATIONS, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids",
                  subscription);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    int latest = 0;
    for (ipp_attribute_t* attribute =
             ippFindAttribute(response, "notify-sequence-number", IPP_TAG_INTEGER);
         attribute;
         attribute = ippFindNextAttribute(response, "notify-sequence-number", IPP_TAG_INTEGER))
        latest = std::max(latest, ippGetInteger(attribute, 0));
    ippDelete(response);
    return latest;
}

// The job's state as the scheduler answers now, whatever its log says; none for a job it does
// not know.
std::optional<int> StateAtTheScheduler(int job)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/jobs/%d", job);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const std::optional<int> said =
        state ? std::optional<int>(ippGetInteger(state, 0)) : std::nullopt;
    ippDelete(response);
    return said;
}

QString Said(const PrintFailure& failure)
{
    return ReadingPrintFailureText(failure);
}

} // namespace

// A print job followed to its end as it was, at a real scheduler, whatever else goes on there:
// the subscriptions it rents and gives back, a restart that hands their numbers to another
// client, other jobs on its printer, a job purged as it ends, a printer that lost a job before,
// a printer offline, and what the scheduler keeps of the customer once told. Each print is the
// program of its own, this test run again as one, its windows used as the user uses them.
class TestPrintFollow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void noSubscriptionOutlivesItsJob_data();
    void noSubscriptionOutlivesItsJob();
    void theLeaseIsRenewedWhileTheJobLasts();
    void nothingOfTheCustomerStaysAtTheScheduler_data();
    void nothingOfTheCustomerStaysAtTheScheduler();
    void aPrinterThatLostAJobBeforeCannotConfirmThisOne_data();
    void aPrinterThatLostAJobBeforeCannotConfirmThisOne();
    void anotherJobsEndIsNotTakenForOurs();
    void theLastEventOfAJobPurgedAsItEndedIsPulled();
    void aRestartThatHandsOurSubscriptionToAnotherIsToldAsARestart_data();
    void aRestartThatHandsOurSubscriptionToAnotherIsToldAsARestart();
    void aPrinterReportedOfflineIsToldUnreachable();

private:
    QTemporaryDir home;
    QTemporaryDir proxyFolder;
    std::optional<SchedulerProxy> proxy;
    bool schedulerChanged = false;

    void restartScheduler(const QStringList& options);
    // Prints at the program, as the user does, on queue, through the proxy where asked.
    CounterRun print(const QString& queue, bool throughProxy,
                     const std::function<void(const QString& shown, qint64 at)>& shown = {},
                     std::chrono::milliseconds limit = 60s);
};

void TestPrintFollow::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    cupsSetServer(qgetenv("CUPS_SERVER").constData());
    QVERIFY(home.isValid());
    QVERIFY(proxyFolder.isValid());
    proxy.emplace(proxyFolder.filePath(QStringLiteral("sock")),
                  qEnvironmentVariable("CUPS_SERVER"));
    QVERIFY2(proxy->listening(), qPrintable(proxy->error()));
}

void TestPrintFollow::restartScheduler(const QStringList& options)
{
    schedulerChanged = true;
    TellPrivateScheduler({QStringLiteral("stop")});
    QVERIFY(TellPrivateScheduler(QStringList{QStringLiteral("relaunch")} + options));
}

void TestPrintFollow::cleanup()
{
    proxy->release();
    proxy->setDelay(0ms);
    if (schedulerChanged) {
        restartScheduler(
            {"--history", "yes", "--saves-after", "30", "--set", "AccessLogLevel actions"});
        schedulerChanged = false;
    }
    for (const char* name : {"hang", "two-seconds"}) {
        PrintQueue(QLatin1String(name)).cancelAll();
        PrintQueue(QLatin1String(name)).resume();
    }
}

CounterRun TestPrintFollow::print(const QString& queue, bool throughProxy,
                                  const std::function<void(const QString&, qint64)>& shown,
                                  std::chrono::milliseconds limit)
{
    QProcessEnvironment environment = CounterProgram::environment(
        throughProxy ? proxy->socketPath() : qEnvironmentVariable("CUPS_SERVER"), home.path(),
        queue);
    // The scheduler's own client files, as the test's are.
    environment.insert(QStringLiteral("CUPS_SERVERROOT"), qEnvironmentVariable("CUPS_SERVERROOT"));
    return CounterProgram::print(environment, {}, shown, limit);
}

void TestPrintFollow::noSubscriptionOutlivesItsJob_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("ending"); // printed, cancel, quit, silent, unanswered
    QTest::addColumn<QString>("told");
    QTest::newRow("printed") << "two-seconds"
                             << "printed" << Done;
    QTest::newRow("中止 while it prints") << "hang"
                                          << "cancel" << QString();
    QTest::newRow("the program quits while it prints") << "hang"
                                                       << "quit" << QString();
    QTest::newRow("the scheduler silent once the job is sent") << "hang"
                                                               << "silent" << QString();
    // It hears the program's last words, though it answers none of them.
    QTest::newRow("the scheduler answers nothing once the job is sent")
        << "hang"
        << "unanswered" << QString();
}

// The program rents its subscriptions for minutes, and gives them back on every way out:
// whatever its end, the scheduler lists none of them, or, where the scheduler heard nothing
// more, none leased for longer than minutes.
void TestPrintFollow::noSubscriptionOutlivesItsJob()
{
    QFETCH(QString, queue);
    QFETCH(QString, ending);
    QFETCH(QString, told);
    const bool deaf = ending == QStringLiteral("silent");
    const bool silent = deaf || ending == QStringLiteral("unanswered");
    // Only those made for this job are the program's.
    QList<int> before;
    for (const HeldSubscription& subscription : HeldSubscriptions(queue))
        before.append(subscription.id);
    const auto made = [&before, &queue] {
        QList<HeldSubscription> since = HeldSubscriptions(queue);
        since.removeIf([&before](const HeldSubscription& subscription) {
            return before.contains(subscription.id);
        });
        return since;
    };
    QList<HeldSubscription> whilePrinting;
    bool acted = false;
    const CounterRun run = print(queue, silent, [&](const QString& shown, qint64) {
        if (acted || !shown.startsWith(Printing))
            return;
        acted = true;
        whilePrinting = made();
        if (ending == QStringLiteral("cancel"))
            CounterProgram::pressCancel();
        else if (ending == QStringLiteral("quit"))
            CounterProgram::quit();
        else if (deaf)
            proxy->hold();
        else if (silent)
            proxy->holdAnswers();
    });
    proxy->release();

    QVERIFY2(acted, qPrintable(run.story()));
    QVERIFY2(run.ended, qPrintable(run.story()));
    if (silent) {
        QCOMPARE(run.told.size(), 1);
        QVERIFY2(run.told.first().contains(QStringLiteral("応答しません")),
                 qPrintable(run.told.first()));
    } else {
        QCOMPARE(run.told, told.isEmpty() ? QStringList() : QStringList{told});
    }
    // Rented for minutes while the job lasted.
    QVERIFY2(!whilePrinting.isEmpty(), "the program followed its job without a subscription");
    for (const HeldSubscription& subscription : std::as_const(whilePrinting)) {
        if (!subscription.job)
            QVERIFY2(subscription.leaseSeconds > 0 && subscription.leaseSeconds <= LeaseAtMost,
                     qPrintable(QString::number(subscription.leaseSeconds)));
    }
    if (!silent) {
        QCOMPARE(made().size(), 0);
        return;
    }
    // A cancel that is not waited for is done by the scheduler in its own time.
    if (!deaf) {
        QTRY_COMPARE_WITH_TIMEOUT(made().size(), 0, 5000);
        return;
    }
    const QList<HeldSubscription> left = made();
    for (const HeldSubscription& subscription : left)
        QVERIFY2(subscription.job ||
                     (subscription.leaseSeconds > 0 && subscription.leaseSeconds <= LeaseAtMost),
                 qPrintable(QString::number(subscription.leaseSeconds)));
}

// A job longer than the program's renewal: the scheduler is asked to renew the lease while it
// lasts, for minutes again.
void TestPrintFollow::theLeaseIsRenewedWhileTheJobLasts()
{
    const QString queue = QStringLiteral("forty-seconds");
    QVERIFY(MakeQueue(queue, QStringLiteral("sleep=40")));
    const auto renewals = [] {
        return LogLines(QStringLiteral("access_log"))
            .filter(QStringLiteral("Renew-Subscription successful-ok"))
            .size();
    };
    const qsizetype before = renewals();
    QList<int> earlier;
    for (const HeldSubscription& subscription : HeldSubscriptions(queue))
        earlier.append(subscription.id);
    // The leases of the program's subscriptions once the scheduler has renewed one.
    QList<int> leasesRenewed;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!leasesRenewed.isEmpty() || renewals() == before)
            return;
        for (const HeldSubscription& subscription : HeldSubscriptions(queue)) {
            if (!earlier.contains(subscription.id) && !subscription.job)
                leasesRenewed.append(subscription.leaseSeconds);
        }
    });
    watch.start(500);

    const CounterRun run = print(queue, false, {}, 90s);
    watch.stop();

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told, QStringList{Done});
    QVERIFY2(!leasesRenewed.isEmpty(), "the lease was not renewed while the job lasted");
    for (int lease : std::as_const(leasesRenewed))
        QVERIFY2(lease > 0 && lease <= LeaseAtMost, qPrintable(QString::number(lease)));
    QCOMPARE(HeldSubscriptions(queue).size(), 0);
}

void TestPrintFollow::nothingOfTheCustomerStaysAtTheScheduler_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("printed") << "two-seconds" << false;
    QTest::newRow("中止 while it prints") << "hang" << true;
}

// The scheduler keeps the documents of ended jobs (PreserveJobFiles, a day on Debian): the
// program removes its job there once its end is told, as cancel -x does.
void TestPrintFollow::nothingOfTheCustomerStaysAtTheScheduler()
{
    QFETCH(QString, queue);
    QFETCH(bool, cancel);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    bool pressed = false;

    const CounterRun run = print(queue, false, [&](const QString& shown, qint64) {
        if (cancel && !pressed && shown.startsWith(Printing)) {
            pressed = true;
            CounterProgram::pressCancel();
        }
    });

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told, cancel ? QStringList() : QStringList{Done});
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    // Its document gone from the spool, and the job from what the scheduler lists.
    const QString spool =
        QDir(SchedulerFolder())
            .filePath(QStringLiteral("spool/d%1-001").arg(jobs.first(), 5, 10, QLatin1Char('0')));
    QVERIFY2(QTest::qWaitFor([&] { return !QFileInfo::exists(spool); }, 5000), qPrintable(spool));
    cups_job_t* held = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &held, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<int> listed;
    for (int i = 0; i < count; ++i)
        listed.append(held[i].id);
    cupsFreeJobs(count, held);
    QVERIFY(!listed.contains(jobs.first()));
}

void TestPrintFollow::aPrinterThatLostAJobBeforeCannotConfirmThisOne_data()
{
    QTest::addColumn<QString>("steps"); // what the printer does with this job (test-backend)
    QTest::newRow("it prints well") << "sleep=1";
    // As CUPS's ipp backend reports it, which adds the reason again: already there, nothing
    // changes.
    QTest::newRow("it loses this one too")
        << "set=cups-ipp-conformance-failure-report/set=cups-ipp-missing-job-history/exit=ok";
}

// A printer that lost a job once keeps the sign of it on its queue for good: whether it loses
// another or prints it, CUPS calls the job completed, and nothing of the job's own tells which.
// Told neither as printed nor as failed, the reading kept.
void TestPrintFollow::aPrinterThatLostAJobBeforeCannotConfirmThisOne()
{
    QFETCH(QString, steps);
    const QString queue = QStringLiteral("lost-a-job-before");
    QVERIFY(MakeQueue(queue,
                      "set=cups-ipp-conformance-failure-report/set=cups-ipp-missing-job-history/"
                      "exit=ok"));
    const PrintQueue target(queue);
    const int lost = PrintAsAnotherClient(queue);
    QCOMPARE(target.waitUntilDone(lost), std::optional<int>(IPP_JSTATE_COMPLETED));
    QVERIFY(target.reasons().contains(QStringLiteral("cups-ipp-missing-job-history")));
    QVERIFY(Administer({"-p", queue, "-v", "kyusei-test:/" + steps}));
    const int before = target.lastJob();

    const CounterRun run = print(queue, false);

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told, QStringList{Said({PrintFailure::Kind::NotConfirmed, queue})});
    QVERIFY(!run.reset);
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(target.jobState(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));
}

// On a scheduler that keeps no history, another job on the same printer is cancelled just after
// ours printed, before the program heard of either: the events of both come together, and ours
// is told as it ended.
void TestPrintFollow::anotherJobsEndIsNotTakenForOurs()
{
    restartScheduler({"--history", "no"});
    const QString queue = QStringLiteral("two-seconds");
    const PrintQueue target(queue);
    const int before = target.lastJob();
    int ours = 0;
    int other = 0;
    bool holding = false;
    bool done = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (done || !other)
            return;
        if (!holding) {
            holding = true;
            proxy->holdAnswers();
            return;
        }
        if (!LogSays(ours, QStringLiteral("Job completed.")))
            return;
        done = true;
        QVERIFY(cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), other, 0) ==
                IPP_STATUS_OK);
        QVERIFY(QTest::qWaitFor([&] { return LogSays(other, QStringLiteral("anceled")); }, 5000));
        proxy->release();
    });
    watch.start(20);

    const CounterRun run = print(queue, true, [&](const QString& shown, qint64) {
        if (other || !shown.startsWith(Printing))
            return;
        const QList<int> jobs = target.jobsAfter(before);
        QCOMPARE(jobs.size(), 1);
        ours = jobs.first();
        other = PrintAsAnotherClient(queue);
    });
    watch.stop();

    QVERIFY2(done, qPrintable(run.story()));
    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told, QStringList{Done});
    QVERIFY(run.reset);
}

// On a scheduler that keeps no history, the job ends and is purged between the program's pull
// of its events and its question on it: the scheduler knows no such job, and its last event,
// pulled after the answer, says how it ended.
void TestPrintFollow::theLastEventOfAJobPurgedAsItEndedIsPulled()
{
    // Every request in the access log, so that the test sees which answer it holds.
    restartScheduler({"--history", "no", "--set", "AccessLogLevel all"});
    const QString queue = QStringLiteral("three-seconds");
    QVERIFY(MakeQueue(queue, QStringLiteral("sleep=3")));
    const PrintQueue target(queue);
    const int before = target.lastJob();
    int ours = 0;
    bool holding = false;
    bool heldAtThePull = false;
    bool released = false;
    qsizetype logged = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!ours || released)
            return;
        if (!heldAtThePull) {
            // Held where the program waits for the answer to a pull of its events, before
            // the job has ended: else let go, and tried again.
            if (!holding) {
                logged = LogLines(QStringLiteral("access_log")).size();
                holding = true;
                proxy->holdAnswers();
                return;
            }
            const QStringList since = LogLines(QStringLiteral("access_log"), logged);
            if (since.isEmpty())
                return;
            if (since.last().contains(QStringLiteral("Get-Notifications")) &&
                !LogSays(ours, QStringLiteral("Job completed."))) {
                heldAtThePull = true;
            } else {
                holding = false;
                proxy->release();
            }
            return;
        }
        if (!LogSays(ours, QStringLiteral("Job completed.")))
            return;
        released = true;
        proxy->release();
    });
    watch.start(20);

    const CounterRun run = print(queue, true, [&](const QString& shown, qint64) {
        if (ours || !shown.startsWith(Printing))
            return;
        const QList<int> jobs = target.jobsAfter(before);
        QCOMPARE(jobs.size(), 1);
        ours = jobs.first();
    });
    watch.stop();

    QVERIFY2(released, qPrintable(run.story()));
    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told, QStringList{Done});
    QVERIFY(run.reset);
}

void TestPrintFollow::aRestartThatHandsOurSubscriptionToAnotherIsToldAsARestart_data()
{
    QTest::addColumn<bool>("anotherJob");
    QTest::newRow("nothing more happens there") << false;
    // Cancelled at the printer and removed at once: only its end, told under the number of the
    // program's subscription, speaks of "its" job.
    QTest::newRow("another client's job takes the job's number and is cancelled") << true;
}

// The scheduler dies during the job and starts again without it, and another client's
// subscriptions take the numbers of the program's: their events are not the program's, and
// the job is told lost.
void TestPrintFollow::aRestartThatHandsOurSubscriptionToAnotherIsToldAsARestart()
{
    QFETCH(bool, anotherJob);
    // It writes nothing down for an hour: what it had of the job and its subscriptions is lost.
    restartScheduler({"--saves-after", "3600"});
    const QString queue = QStringLiteral("hang");
    const PrintQueue target(queue);
    const int before = target.lastJob();
    QList<int> ours;
    QList<int> others;
    bool restarted = false;
    int othersJob = 0;
    int ourJob = 0;
    int heard = 0; // the latest event of the program's subscriptions before the restart
    const CounterRun run = print(queue, true, [&](const QString& shown, qint64) {
        if (restarted || !shown.startsWith(Printing))
            return;
        restarted = true;
        const QList<int> jobs = target.jobsAfter(before);
        QCOMPARE(jobs.size(), 1);
        ourJob = jobs.first();
        for (const HeldSubscription& subscription : HeldSubscriptions(queue)) {
            ours.append(subscription.id);
            heard = std::max(heard, LatestEvent(queue, subscription.id));
        }
        // The program's next question waits while the scheduler dies and comes back.
        proxy->hold();
        QVERIFY(TellPrivateScheduler({QStringLiteral("crash")}));
        QVERIFY(TellPrivateScheduler({QStringLiteral("relaunch")}));
        cupsSetServer(qgetenv("CUPS_SERVER").constData());
        // Another client's, until every number of the program's is taken.
        for (int taken = 0; taken < *std::max_element(ours.begin(), ours.end());) {
            ipp_t* request = AnotherClientsRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS, queue);
            ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method",
                         nullptr, "ippget");
            ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr,
                         "all");
            ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
            taken = ippGetInteger(
                ippFindAttribute(response, "notify-subscription-id", IPP_TAG_INTEGER), 0);
            ippDelete(response);
            if (!taken)
                break;
            others.append(taken);
        }
        if (anotherJob) {
            othersJob = PrintAsAnotherClient(queue);
            // More jobs held there, each an event, until the subscriptions under the program's
            // numbers have more than the program heard: the cancel's is among those it pulls.
            for (int held = 0; held <= heard + 2; ++held)
                QVERIFY(PrintAsAnotherClient(queue, true) > 0);
            // Cancelled at the printer, where its end is told to the printer's subscriptions,
            // then removed (cancel -x).
            QVERIFY(QTest::qWaitFor(
                [&] { return StateAtTheScheduler(othersJob) == IPP_JSTATE_PROCESSING; }, 2000));
            QVERIFY(cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), othersJob, 0) ==
                    IPP_STATUS_OK);
            QVERIFY(QTest::qWaitFor(
                [&] { return StateAtTheScheduler(othersJob) == IPP_JSTATE_CANCELED; }, 2000));
            QVERIFY(cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), othersJob, 1) ==
                    IPP_STATUS_OK);
            QVERIFY(!StateAtTheScheduler(othersJob));
        }
        proxy->release();
    });

    // The other client gives its subscriptions back.
    for (int other : std::as_const(others)) {
        ipp_t* request = AnotherClientsRequest(IPP_OP_CANCEL_SUBSCRIPTION, queue);
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", other);
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    }
    QVERIFY2(restarted && !ours.isEmpty(), qPrintable(run.story()));
    QVERIFY2(run.ended, qPrintable(run.story()));
    if (anotherJob)
        QCOMPARE(othersJob, ourJob);
    QCOMPARE(run.told, QStringList{Said({PrintFailure::Kind::JobLost, queue})});
    QVERIFY(!run.reset);
}

// A printer that says it is offline is told as one that cannot be reached, while the job waits
// for it; 中止 ends it.
void TestPrintFollow::aPrinterReportedOfflineIsToldUnreachable()
{
    const QString queue = QStringLiteral("offline");
    QVERIFY(MakeQueue(queue, QStringLiteral("set=offline-report/sleep=600")));
    bool pressed = false;

    const CounterRun run = print(queue, false, [&](const QString& shown, qint64) {
        if (!pressed && shown.split(QLatin1Char('\n')).contains(Unreachable)) {
            pressed = true;
            CounterProgram::pressCancel();
        }
    });

    QVERIFY2(pressed, qPrintable(run.story()));
    QVERIFY2(run.firstShown(Unreachable) < 10000, qPrintable(run.story()));
    QCOMPARE(run.told, QStringList());
    QVERIFY(!run.reset);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (const std::optional<int> code = CounterProgram::runIfAsked(app.arguments()))
        return *code;
    TestPrintFollow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printfollow.moc"
