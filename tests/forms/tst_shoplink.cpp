#include "forms/ReadingPrintout.h"
#include "printing/PrintFailure.h"
#include "printing/PrintWords.h"
#include "printing/SchedulerBound.h"
#include "reading/ReadingTexts.h"
#include "tests/forms/CounterProgram.h"
#include "tests/forms/ToldWords.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SchedulerProxy.h"
#include "tests/support/Shop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cups/cups.h>

using namespace std::chrono_literals;

namespace
{

// What the program at a counter says of failure, to the server it was told to use.
QString Said(PrintFailure failure, const QString& server)
{
    failure.server = server;
    return ReadingPrintFailureText(failure);
}

// Whether the box shows the job at the printer: sent, with a number to follow.
bool AtThePrinter(const QString& shown)
{
    return shown.startsWith(QStringLiteral("状態：待機中")) ||
           shown.startsWith(QStringLiteral("状態：印刷中"));
}

} // namespace

// The link between a counter and the shop's print server, and what the server asks of the
// counter: a slow or stalled link, a login, encryption, a default printer the counter's own
// settings name. The clerk reads what happened, naming the server, and the shop's printer
// prints what lp would print through the same link, once.
class TestShopLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aSlowLinkPrintsOnce_data();
    void aSlowLinkPrintsOnce();
    void aStalledLinkIsToldTruly();
    void aLoginIsToldNeverAsked();
    void aJobHeldForALoginSaysWhere();
    void encryptionTheServerCannotGiveIsToldAsSuch();
    void theQueueTheSettingsNameIsTheOneMissing_data();
    void theQueueTheSettingsNameIsTheOneMissing();
    void aConnectionFailureNamesTheServer_data();
    void aConnectionFailureNamesTheServer();

private:
    std::optional<QTemporaryDir> home; // the counter's, for its client.conf and lpoptions
    std::optional<SchedulerProxy> proxy;

    // lp at the counter, as its clerk would type it: its exit code and what it said.
    std::pair<int, QString> lp(const QString& server, const QStringList& wrapper = {});
    void writeSetting(const QString& file, const QString& text);
};

void TestShopLink::initTestCase()
{
    const QString why = Shop::unavailable();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
}

void TestShopLink::init()
{
    home.emplace(QDir(Shop::home()).filePath(QStringLiteral("counter-XXXXXX")));
    QVERIFY(home->isValid());
    proxy.emplace(Shop::serverAddress());
    QVERIFY2(proxy->listening(), qPrintable(proxy->error()));
}

void TestShopLink::cleanup()
{
    proxy.reset();
    home.reset();
}

void TestShopLink::writeSetting(const QString& file, const QString& text)
{
    QVERIFY(QDir(home->path()).mkpath(QStringLiteral(".cups")));
    WriteBytes(QDir(home->path()).filePath(QStringLiteral(".cups/") + file), text.toUtf8());
}

std::pair<int, QString> TestShopLink::lp(const QString& server, const QStringList& wrapper)
{
    const QString page = home->filePath(QStringLiteral("page.pdf"));
    WriteBytes(page, OneEmptyPage());
    QProcess lp;
    lp.setProcessEnvironment(CounterProgram::environment(server, home->path()));
    lp.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command{QStringLiteral("lp"), page};
    if (wrapper.isEmpty())
        lp.start(command.first(), command.mid(1));
    else
        lp.start(wrapper.first(), wrapper.mid(1) + command);
    lp.closeWriteChannel();
    if (!lp.waitForFinished(120000)) {
        lp.kill();
        lp.waitForFinished();
        return {-1, QString::fromLocal8Bit(lp.readAll())};
    }
    return {lp.exitCode(), QString::fromLocal8Bit(lp.readAll())};
}

// Every piece of every answer late, and every piece of the document: lp prints through such a
// link, and so does the program, once, telling the clerk it has.
void TestShopLink::aSlowLinkPrintsOnce_data()
{
    QTest::addColumn<int>("fastest"); // milliseconds a piece is late, at least
    QTest::addColumn<int>("slowest"); // and at most
    QTest::addColumn<int>("speed");   // bytes a second; none: as fast as they come
    QTest::addColumn<int>("piece");   // bytes
    QTest::newRow("every piece of 2 KB 0.3 to 0.6 s late, 4 KB a second")
        << 300 << 600 << 4096 << 2048;
    // The document takes longer to leave the counter than any one wait, and the answer to it
    // comes only after it.
    QTest::newRow("every piece of 1 KB 0.3 to 0.6 s late, 1 KB a second")
        << 300 << 600 << 1024 << 1024;
}

void TestShopLink::aSlowLinkPrintsOnce()
{
    QFETCH(int, fastest);
    QFETCH(int, slowest);
    QFETCH(int, speed);
    QFETCH(int, piece);
    proxy->setPace(std::chrono::milliseconds(fastest), std::chrono::milliseconds(slowest), speed,
                   piece);
    const qsizetype before = Shop::received().size();
    const auto [lpExit, lpSaid] = lp(proxy->socketPath());
    QVERIFY2(lpExit == 0, qPrintable(lpSaid));
    QVERIFY(QTest::qWaitFor([&] { return Shop::received().size() == before + 1; }, 60000));

    const CounterRun run = CounterProgram::print(
        CounterProgram::environment(proxy->socketPath(), home->path()), {}, {}, 240s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    QVERIFY2(run.told == QStringList{Done}, qPrintable(run.story()));
    QVERIFY(run.reset);
    QCOMPARE(Shop::received().size(), before + 2);
    run.note(QStringLiteral("a slow link: %1").arg(QLatin1String(QTest::currentDataTag())),
             QStringLiteral("printed once, as lp's before it"));
}

// The link stops dead once the job is at the printer and comes back later: the page comes out
// once, and the clerk, told that the server did not answer and that the print could not be
// taken back, knows that it may.
void TestShopLink::aStalledLinkIsToldTruly()
{
    const qsizetype before = Shop::received().size();
    const auto stalled = 20s;
    QElapsedTimer stall;
    qint64 stallAt = 0;
    const CounterRun run = CounterProgram::print(
        CounterProgram::environment(proxy->socketPath(), home->path()), {},
        [&](const QString& shown, qint64 at) {
            if (!stall.isValid() && AtThePrinter(shown)) {
                proxy->hold();
                stall.start();
                stallAt = at;
            }
        },
        60s);
    // The link comes back only after the clerk was told.
    QVERIFY(stall.isValid());
    QTest::qWait(int(std::max<qint64>(0, stalled.count() * 1000 - stall.elapsed())));
    proxy->release();

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told.size(), 1);
    // The seconds said are those the clerk waited, the take-back's among them.
    const qint64 waited = run.toldAt.first() - stallAt;
    const qint64 seconds = (waited + 500) / 1000;
    const PrintFailure kept{PrintFailure::Kind::SchedulerTimedOut,
                            {},
                            QString::number(seconds),
                            PrintFailure::SentJob::Kept};
    const PrintFailure keptASecondLess{PrintFailure::Kind::SchedulerTimedOut,
                                       {},
                                       QString::number(seconds - 1),
                                       PrintFailure::SentJob::Kept};
    QVERIFY2(run.told.first() == Said(kept, proxy->socketPath()) ||
                 run.told.first() == Said(keptASecondLess, proxy->socketPath()),
             qPrintable(run.story()));
    QVERIFY(!run.reset);
    QVERIFY(QTest::qWaitFor([&] { return Shop::received().size() == before + 1; }, 60000));
    QTest::qWait(2000);
    QCOMPARE(Shop::received().size(), before + 1);
    run.note(
        QStringLiteral("the link stalls %1 s once the job is at the printer").arg(stalled.count()),
        QStringLiteral("the take-back could not reach the server; printed once"));
}

// A server that wants a login is told in the window, with what to do; nothing is asked on the
// terminal the program was started from, where lp asks, and no job is left behind.
void TestShopLink::aLoginIsToldNeverAsked()
{
    const QString typescript = home->filePath(QStringLiteral("typescript"));
    // The command and its arguments, on a terminal of its own, what it shows kept.
    const QStringList onATerminal{
        QStringLiteral("bash"), QStringLiteral("-c"),
        QStringLiteral("exec script -qfec \"$(printf '%q ' \"$@\")\" '%1'").arg(typescript),
        QStringLiteral("bash")};
    const auto terminal = [&typescript] {
        QFile file(typescript);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };
    // lp asks there: the server does ask.
    const auto [lpExit, lpSaid] = lp(Shop::loginServerAddress(), onATerminal);
    QVERIFY2(terminal().contains(QStringLiteral("Password")), qPrintable(terminal() + lpSaid));
    QFile::remove(typescript);
    const AskingScheduler login(Shop::loginServerAddress());
    const auto waiting = [] {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "shop", 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(count, jobs);
        return count;
    };
    const int before = waiting();

    const CounterRun run =
        CounterProgram::print(CounterProgram::environment(Shop::loginServerAddress(), home->path()),
                              onATerminal, {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story() + terminal()));
    QVERIFY2(!terminal().contains(QStringLiteral("Password")), qPrintable(terminal()));
    QCOMPARE(run.told.size(), 1);
    QCOMPARE(run.told.first(), Said({PrintFailure::Kind::LoginNeeded, QStringLiteral("shop")},
                                    Shop::loginServerAddress()));
    QVERIFY(!run.reset);
    // Nothing waits at the server.
    QCOMPARE(waiting(), before);
    run.note(QStringLiteral("a server that asks for a login, the program on a terminal"),
             QStringLiteral("nothing asked on the terminal; no job made"));
}

// A job the server holds until someone logs in for it: the clerk reads which server that is, and
// how, and the next person comes, as the job prints once released.
void TestShopLink::aJobHeldForALoginSaysWhere()
{
    const CounterRun run =
        CounterProgram::print(CounterProgram::environment(Shop::serverAddress(), home->path(),
                                                          QStringLiteral("asks-for-login")),
                              {}, {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    PrintEnd held{PrintResult::HeldForAuthentication, {}, QStringLiteral("asks-for-login")};
    held.server = Shop::serverAddress();
    QCOMPARE(run.told, QStringList{PrintEndText(held, FullWidthNumber)});
    QVERIFY(run.reset);
    run.note(QStringLiteral("a queue whose jobs the server holds for a login"),
             QStringLiteral("the job held at the server until someone logs in"));
}

// A counter set to speak to the server encrypted only, where the server cannot: told as
// encryption, naming the server, not as a server that is not there.
void TestShopLink::encryptionTheServerCannotGiveIsToldAsSuch()
{
    writeSetting(QStringLiteral("client.conf"),
                 QStringLiteral("ServerName %1\nEncryption Required\n").arg(Shop::serverAddress()));

    const CounterRun run =
        CounterProgram::print(CounterProgram::environment({}, home->path()), {}, {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told.size(), 1);
    QVERIFY2(run.told.first() ==
                 Said({PrintFailure::Kind::EncryptionFailed, {}, "Encryption is not supported."},
                      Shop::serverAddress()),
             qPrintable(run.story()));
    run.note(QStringLiteral("Encryption Required in client.conf, a server without it"),
             QStringLiteral("no job made"));
}

void TestShopLink::theQueueTheSettingsNameIsTheOneMissing_data()
{
    QTest::addColumn<QString>("variable"); // PRINTER or LPDEST set to oldqueue; none: lpoptions
    QTest::addColumn<QString>("setting");  // where the message says the name comes from
    QTest::newRow("the default of the user's lpoptions")
        << QString() << QStringLiteral("~/.cups/lpoptions");
    QTest::newRow("PRINTER") << QStringLiteral("PRINTER") << QStringLiteral("PRINTER");
    QTest::newRow("LPDEST over lpoptions") << QStringLiteral("LPDEST") << QStringLiteral("LPDEST");
}

// A default printer that the counter's own settings name and the server does not have is the
// one the clerk is told of, with where it is set, not the server's default.
void TestShopLink::theQueueTheSettingsNameIsTheOneMissing()
{
    QFETCH(QString, variable);
    QFETCH(QString, setting);
    writeSetting(QStringLiteral("lpoptions"), QStringLiteral("Default oldqueue\n"));
    QProcessEnvironment environment =
        CounterProgram::environment(Shop::serverAddress(), home->path());
    if (!variable.isEmpty())
        environment.insert(variable, QStringLiteral("oldqueue"));

    const CounterRun run = CounterProgram::print(environment, {}, {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told.size(), 1);
    QVERIFY2(run.told.first() ==
                 Said({PrintFailure::Kind::NoDefaultPrinter, QStringLiteral("oldqueue"), setting},
                      Shop::serverAddress()),
             qPrintable(run.story()));
    run.note(QStringLiteral("the default oldqueue, set in %1, not at the server").arg(setting),
             QStringLiteral("no job made"));
}

void TestShopLink::aConnectionFailureNamesTheServer_data()
{
    QTest::addColumn<bool>("silent"); // a connection is never taken, as by a busy server
    QTest::newRow("no server at the port") << false;
    QTest::newRow("a server too busy to take the connection") << true;
}

// Which server the counter could not reach is said, and how: not there, or not answering.
void TestShopLink::aConnectionFailureNamesTheServer()
{
    QFETCH(bool, silent);
    // A port of the shop's namespace where no one listens.
    const QString nowhere = QStringLiteral("127.0.0.1:8699");
    if (silent)
        proxy->holdConnections();
    const QString server = silent ? proxy->socketPath() : nowhere;

    const CounterRun run =
        CounterProgram::print(CounterProgram::environment(server, home->path()), {}, {}, 60s);

    QVERIFY2(run.ended, qPrintable(run.story()));
    QCOMPARE(run.told.size(), 1);
    const PrintFailure failure = silent ? PrintFailure{PrintFailure::Kind::SchedulerTimedOut,
                                                       {},
                                                       QString::number(SchedulerAnswerSeconds)}
                                        : PrintFailure{PrintFailure::Kind::NoScheduler};
    QVERIFY2(run.told.first() == Said(failure, server), qPrintable(run.story()));
    run.note(QLatin1String(QTest::currentDataTag()), QStringLiteral("no job made"));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (const std::optional<int> code = CounterProgram::runIfAsked(app.arguments()))
        return *code;
    TestShopLink test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shoplink.moc"
