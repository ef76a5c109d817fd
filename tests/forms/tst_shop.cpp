#include "tests/forms/CounterProgram.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Shop.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace
{

const QString Done = QStringLiteral("印刷が終了しました");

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
