#include "forms/ReadingPrintout.h"
#include "printing/PrintFailure.h"
#include "tests/forms/CounterProgram.h"
#include "tests/forms/ToldWords.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/Shop.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cups/cups.h>

using namespace std::chrono_literals;

namespace
{

const QString Printing = QStringLiteral("状態：印刷中［中止］");
const QString Ppd = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

// The printer that the class's jobs go to, and what it does with each (see test-backend).
const QString Member = QStringLiteral("desk-1");
const QString MemberPrints = QStringLiteral("kyusei-test:/sleep=1");

// The subscriptions a scheduler holds, anyone's: their numbers.
QList<int> SubscriptionsAt(const QString& server, const QString& queue)
{
    const AskingScheduler asking(server);
    QList<int> found;
    for (const HeldSubscription& subscription : HeldSubscriptions(queue))
        found.append(subscription.id);
    return found;
}

} // namespace

// Printing in a shop: several counters print to one print server on another machine, reached
// over TCP or through a queue of the counter's own that forwards to it, onto the shop's
// printers. Each print is a counter's program of its own, this test run again as one, its
// windows used as the clerk uses them; what the clerk reads is held against what happened at
// the server and the printer.
class TestShop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printsAtTheShop_data();
    void printsAtTheShop();
    void theClassMembersConditionIsToldAsALocalPrintersIs_data();
    void theClassMembersConditionIsToldAsALocalPrintersIs();
    void aJobLostBeyondTheServerIsNotTakenForPrinted();
    void theServersPrinterTroubleIsToldAtTheCounter();
    void theServersPrinterNeedNotBeReachedFromTheCounter();
    void aServerWithoutRoomForSubscriptionsTellsTheEndTruly_data();
    void aServerWithoutRoomForSubscriptionsTellsTheEndTruly();
    void aJobTheServerWillNotNameIsTakenBack();

private:
    std::optional<QTemporaryDir> home; // the counter's, for its client.conf
};

void TestShop::initTestCase()
{
    const QString why = Shop::unavailable();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
}

void TestShop::init()
{
    home.emplace(QDir(Shop::home()).filePath(QStringLiteral("counter-XXXXXX")));
    QVERIFY(home->isValid());
}

void TestShop::cleanup()
{
    home.reset();
    Shop::keepPrinterBusy(false);
    // A new driver clears what the backend of a job before set.
    QVERIFY(
        Shop::administer(QStringLiteral("server"), {"-p", Member, "-v", MemberPrints, "-P", Ppd}));
    QVERIFY(Shop::administer(QStringLiteral("server"),
                             {"-p", "spare", "-v", "kyusei-test:/sleep=1", "-P", Ppd}));
    // The counter's queue keeps what it last heard of the server's printer.
    QVERIFY(Shop::administer(QStringLiteral("counter"), {"-p", "relay-spare", "-P", Ppd}));
}

void TestShop::printsAtTheShop_data()
{
    QTest::addColumn<QString>("server");     // CUPS_SERVER; none: client.conf names it
    QTest::addColumn<QString>("clientConf"); // the counter's ~/.cups/client.conf, if any
    QTest::addColumn<QString>("queue");      // PRINTER; none: the scheduler's default
    QTest::addColumn<bool>("onThePrinter");  // the shop's driverless printer prints it
    QTest::newRow("the print server over TCP")
        << Shop::serverAddress() << QString() << QString() << true;
    QTest::newRow("the print server named in client.conf")
        << QString() << QStringLiteral("ServerName %1\n").arg(Shop::serverAddress()) << QString()
        << true;
    QTest::newRow("the counter's queue that forwards to the print server")
        << Shop::socketOf(QStringLiteral("counter")) << QString() << QString() << true;
    QTest::newRow("a class of the print server's printers")
        << Shop::serverAddress() << QString() << QStringLiteral("desk") << false;
}

// The plain cases: the page comes out, and only then the clerk reads that it has.
void TestShop::printsAtTheShop()
{
    QFETCH(QString, server);
    QFETCH(QString, clientConf);
    QFETCH(QString, queue);
    QFETCH(bool, onThePrinter);
    if (!clientConf.isEmpty()) {
        QVERIFY(QDir(home->path()).mkpath(QStringLiteral(".cups")));
        WriteBytes(home->filePath(QStringLiteral(".cups/client.conf")), clientConf.toUtf8());
    }
    const qsizetype before = Shop::received().size();

    const CounterRun run = CounterProgram::print(
        CounterProgram::environment(server, home->path(), queue), {}, {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told, QStringList{Done});
    QVERIFY(run.reset);
    if (onThePrinter)
        QCOMPARE(Shop::received().size(), before + 1);
    run.note(QLatin1String(QTest::currentDataTag()),
             onThePrinter ? QStringLiteral("printed by the shop's printer")
                          : QStringLiteral("printed by the class's member"));
}

void TestShop::theClassMembersConditionIsToldAsALocalPrintersIs_data()
{
    QTest::addColumn<QString>("member");    // what the member that prints does (test-backend)
    QTest::addColumn<QString>("condition"); // a line of the box, while the job is at the member
    QTest::addColumn<PrintFailure>("told");
    using Kind = PrintFailure::Kind;
    const QString desk = QStringLiteral("desk");
    QTest::newRow("the member runs out of paper")
        << "kyusei-test:/set=media-empty-error/sleep=600"
        << QStringLiteral("プリンターの状態：用紙がありません")
        << PrintFailure{Kind::PrinterError,
                        desk,
                        {},
                        PrintFailure::SentJob::TakenBack,
                        {"media-empty-error"}};
    QTest::newRow("the member jams")
        << "kyusei-test:/set=media-jam-error/sleep=600"
        << QStringLiteral("プリンターの状態：紙が詰まっています")
        << PrintFailure{
               Kind::PrinterError, desk, {}, PrintFailure::SentJob::TakenBack, {"media-jam-error"}};
    // As CUPS's ipp backend does when the printer no longer knows the job.
    QTest::newRow("the member restarts and forgets the job")
        << "kyusei-test:/clear=cups-ipp-missing-job-history/sleep=1/"
           "set=cups-ipp-conformance-failure-report/set=cups-ipp-missing-job-history/exit=ok"
        << QString() << PrintFailure{Kind::MaybeNotPrinted, desk};
}

// The job goes to a class; the printer that prints it is one of its members, whose condition
// the class itself never shows. What the member says is shown and judged as a local printer's.
void TestShop::theClassMembersConditionIsToldAsALocalPrintersIs()
{
    QFETCH(QString, member);
    QFETCH(QString, condition);
    QFETCH(PrintFailure, told);
    QVERIFY(Shop::administer(QStringLiteral("server"), {"-p", Member, "-v", member}));
    // The job's own subscription, which the class's cannot replace: its events at the member.
    bool ownSubscription = false;
    const QString server = Shop::socketOf(QStringLiteral("server"));
    const QList<int> before = SubscriptionsAt(server, QStringLiteral("desk"));

    const CounterRun run = CounterProgram::print(
        CounterProgram::environment(Shop::serverAddress(), home->path(), QStringLiteral("desk")),
        {},
        [&](const QString& shown, qint64) {
            if (ownSubscription || !shown.startsWith(QStringLiteral("状態：印刷")))
                return;
            const AskingScheduler atTheServer(server);
            for (const HeldSubscription& subscription : HeldSubscriptions(QStringLiteral("desk")))
                ownSubscription = ownSubscription || subscription.job;
        },
        60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    if (!condition.isEmpty()) {
        const qint64 shown = run.firstShown(condition);
        QVERIFY2(shown >= 0 && shown < 10000, qPrintable(run.story()));
    }
    QCOMPARE(run.told, QStringList{ReadingPrintFailureText(told)});
    QVERIFY(!run.reset);
    QVERIFY2(ownSubscription, "no subscription of the job's own while it printed");
    // The class's given back, and the job's gone with the job.
    QTRY_COMPARE_WITH_TIMEOUT(SubscriptionsAt(server, QStringLiteral("desk")), before, 5000);
    run.note(QStringLiteral("class desk, member %1").arg(QLatin1String(QTest::currentDataTag())),
             QStringLiteral("job at the member %1").arg(Member));
}

// The counter's queue passes the job to the print server, whose printer is switched off and on
// while it prints and forgets it; the server then takes its job for completed, and the
// counter's job completes. Only the server's job says what became of it.
void TestShop::aJobLostBeyondTheServerIsNotTakenForPrinted()
{
    QVERIFY(Shop::keepPrinterBusy(true));
    const qsizetype before = Shop::received().size();
    bool restarted = false;
    const CounterRun run = CounterProgram::print(
        CounterProgram::environment(Shop::socketOf(QStringLiteral("counter")), home->path()), {},
        [&](const QString&, qint64) {
            if (restarted || Shop::received().size() == before)
                return;
            restarted = true;
            QVERIFY(Shop::switchPrinterOff());
            QVERIFY(Shop::switchPrinterOn());
            QVERIFY(Shop::keepPrinterBusy(false));
        },
        60s);
    // The server's queue keeps the sign of a lost job for good, until it is set up again.
    const auto remake = qScopeGuard([] {
        Shop::administer(
            QStringLiteral("server"),
            {"-p", "shop", "-E", "-v", "ipp://127.0.0.1:8640/ipp/print", "-m", "everywhere"});
    });

    QVERIFY2(restarted, qPrintable(run.story()));
    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(Shop::received(), QStringList());
    QCOMPARE(run.told, QStringList{ReadingPrintFailureText({PrintFailure::Kind::NotConfirmed,
                                                            QStringLiteral("relay"),
                                                            Shop::serverAddress()})});
    QVERIFY(!run.reset);
    run.note(
        QStringLiteral("counter's queue relay → server's shop, the printer off and on mid-job"),
        QStringLiteral("server job completed, its printer forgot it; nothing printed"));
}

// The counter's queue passes the job to the print server, whose printer runs out of paper:
// what the server says of its printer reaches the counter's queue, and the box says it as a
// local printer's; the job is taken back at the counter, and with it at the server.
void TestShop::theServersPrinterTroubleIsToldAtTheCounter()
{
    QVERIFY(
        Shop::administer(QStringLiteral("server"),
                         {"-p", "spare", "-v", "kyusei-test:/set=media-empty-error/sleep=600"}));
    const QString queue = QStringLiteral("relay-spare");
    const int before = [] {
        const AskingScheduler atTheServer(Shop::socketOf(QStringLiteral("server")));
        return PrintQueue(QStringLiteral("spare")).lastJob();
    }();

    const CounterRun run = CounterProgram::print(
        CounterProgram::environment(Shop::socketOf(QStringLiteral("counter")), home->path(), queue),
        {}, {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    const qint64 shown = run.firstShown(QStringLiteral("プリンターの状態：用紙がありません"));
    QVERIFY2(shown >= 0 && shown < 10000, qPrintable(run.story()));
    QCOMPARE(run.told, QStringList{ReadingPrintFailureText({PrintFailure::Kind::PrinterError,
                                                            queue,
                                                            {},
                                                            PrintFailure::SentJob::TakenBack,
                                                            {"media-empty-error"}})});
    // Nothing left to print at the server once the paper is back.
    const AskingScheduler atTheServer(Shop::socketOf(QStringLiteral("server")));
    const PrintQueue spare(QStringLiteral("spare"));
    const QList<int> atServer = spare.jobsAfter(before);
    QCOMPARE(atServer.size(), 1);
    QCOMPARE(spare.waitUntilDone(atServer.first()), std::optional<int>(IPP_JSTATE_CANCELED));
    QVERIFY(!run.reset);
    run.note(QStringLiteral("counter's queue relay-spare → server's spare, out of paper"),
             QStringLiteral("server's printer out of paper; the job taken back at both"));
}

// The counter reaches the print server by its socket, in a network of its own: the printer's
// address is the server's network's alone, and the program never needs it. Nothing says the
// printer cannot be reached while it prints.
void TestShop::theServersPrinterNeedNotBeReachedFromTheCounter()
{
    const qsizetype before = Shop::received().size();

    const CounterRun run = CounterProgram::print(
        CounterProgram::environment(Shop::socketOf(QStringLiteral("server")), home->path()),
        Shop::apart(), {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    QVERIFY2(run.shown.contains(Printing), qPrintable(run.story()));
    QCOMPARE(run.firstShown(Unreachable), -1);
    QCOMPARE(run.told, QStringList{Done});
    QVERIFY(run.reset);
    QCOMPARE(Shop::received().size(), before + 1);
    run.note(QStringLiteral("counter apart (no route to the printer), server by its socket"),
             QStringLiteral("printed by the shop's printer"));
}

void TestShop::aServerWithoutRoomForSubscriptionsTellsTheEndTruly_data()
{
    QTest::addColumn<bool>("history"); // the server keeps ended jobs
    QTest::addColumn<QString>("told");
    QTest::newRow("a server that keeps its jobs' history") << true << Done;
    // Neither an event nor the job itself says how it ended: told neither printed nor failed.
    QTest::newRow("a server that keeps no history")
        << false
        << ReadingPrintFailureText({PrintFailure::Kind::JobVanished, QStringLiteral("shop")});
}

// Every subscription the server takes is taken, by other counters' left behind: the program
// follows its job by asking on it, and leaves nothing more there.
void TestShop::aServerWithoutRoomForSubscriptionsTellsTheEndTruly()
{
    QFETCH(bool, history);
    QFETCH(QString, told);
    const QString full = QStringLiteral("full");
    if (!history) {
        QVERIFY(Shop::tellScheduler(full, {"stop"}));
        QVERIFY(Shop::tellScheduler(full, {"relaunch", "--history", "no"}));
    }
    const auto restore = qScopeGuard([&] {
        if (!history) {
            Shop::tellScheduler(full, {"stop"});
            Shop::tellScheduler(full, {"relaunch", "--history", "yes"});
        }
    });
    const QList<int> before = SubscriptionsAt(Shop::socketOf(full), QStringLiteral("shop"));
    QVERIFY2(!before.isEmpty(), "the server's subscriptions were not taken");

    const CounterRun run = CounterProgram::print(
        CounterProgram::environment(Shop::fullServerAddress(), home->path()), {}, {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told, QStringList{told});
    // A job that printed is not told as failed, whatever the scheduler forgot.
    QVERIFY2(!run.told.first().startsWith(QStringLiteral("印刷できませんでした")),
             qPrintable(run.told.first()));
    QCOMPARE(run.reset, history);
    QCOMPARE(SubscriptionsAt(Shop::socketOf(full), QStringLiteral("shop")), before);
    run.note(QStringLiteral("server with MaxSubscriptions taken, %1")
                 .arg(QLatin1String(QTest::currentDataTag())),
             QStringLiteral("printed by the test backend"));
}

// A server whose policy tells only its administrators a job's uuid: the clerk's program
// cannot tell its job's end from another's that might take its number, takes it back and says
// why.
void TestShop::aJobTheServerWillNotNameIsTakenBack()
{
    QProcessEnvironment environment = CounterProgram::environment(
        Shop::serverAddress(), home->path(), QStringLiteral("secretive"));
    environment.insert(QStringLiteral("CUPS_USER"), QStringLiteral("clerk"));

    const CounterRun run = CounterProgram::print(environment, {}, {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told, QStringList{ReadingPrintFailureText({PrintFailure::Kind::JobNotFollowed,
                                                            QStringLiteral("secretive"), QString(),
                                                            PrintFailure::SentJob::TakenBack})});
    QVERIFY(!run.reset);
    run.note(QStringLiteral("server whose policy hides a job's uuid from its owner"),
             QStringLiteral("job taken back before it printed"));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (const std::optional<int> code = CounterProgram::runIfAsked(app.arguments()))
        return *code;
    TestShop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shop.moc"
