/*
 * Checks which queue and which paper size a default destination reports, with paper settings taken
 * from several places at once. Each data row names a queue, the settings to put in place and the
 * paper expected; the test applies the settings, makes the queue the default, opens a connection
 * and builds the destination from it. The rows set one source of paper against another, so
 * together they fix the order of precedence.
 */
#include "printing/cups/DefaultDestination.h"
#include "printing/cups/SchedulerConnection.h"
#include "tests/support/PaperSettings.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QPageSize>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTest>

// The default destination as lp takes it, asked of the tests' private scheduler: the queue,
// and the paper a printout is laid out for there.
class TestDefaultDestination : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void paperIsTheOneLpPrintsOn_data();
    void paperIsTheOneLpPrintsOn();
    void cleanup();

private:
    QTemporaryDir papersize;
};

void TestDefaultDestination::initTestCase()
{
    // These tests are meant for the private scheduler only, never for a machine's printers.
    VERIFY_PRIVATE_SCHEDULER();
    // Either variable names a default destination to libcups and would override the one a row sets
    // up.
    QVERIFY(!qEnvironmentVariableIsSet("PRINTER") && !qEnvironmentVariableIsSet("LPDEST"));
    QVERIFY(papersize.isValid());
}

void TestDefaultDestination::cleanup()
{
    // Qt Test runs this after each data row, so one row's settings do not reach the next.
    ForgetPaperSettings();
}

void TestDefaultDestination::paperIsTheOneLpPrintsOn_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<PaperSettings>("settings");
    QTest::addColumn<QSizeF>("paper"); // points
    // Whole points, 72 to the inch: A4 is 595.3 x 841.9 before rounding, Letter 8.5 x 11 inches
    // gives 612 x 792.
    const QSizeF a4(595, 842);
    const QSizeF letter(612, 792);
    QTest::newRow("Debian's cups-pdf: A4 by its driver, not libcups' Letter")
        << "cups-pdf" << PaperSettings{} << a4;
    QTest::newRow("generic driver: the queue's default A4") << "a4" << PaperSettings{} << a4;
    QTest::newRow("generic driver: the queue's default Letter")
        << "letter" << PaperSettings{} << letter;
    QTest::newRow("the user's lpoptions media over the queue's default")
        << "a4" << PaperSettings{"Dest a4 media=Letter\n", {}} << letter;
    QTest::newRow("the user's lpoptions media by its PWG name, on cups-pdf")
        << "cups-pdf" << PaperSettings{"Dest cups-pdf media=na_letter_8.5x11in\n", {}} << letter;
    // The queue's default is Letter, so A4 shows that the size was picked out of the
    // comma-separated list.
    QTest::newRow("the user's lpoptions media with a tray beside the size")
        << "letter" << PaperSettings{"Dest letter media=A4,Tray1\n", {}} << a4;
    QTest::newRow("the user's lpoptions PageSize, a driver's name")
        << "letter" << PaperSettings{"Dest letter PageSize=Legal\n", {}} << QSizeF(612, 1008);
    QTest::newRow("the user's paper over the system's")
        << "raw" << PaperSettings{"Dest raw media=A4\n", "letter\n"} << a4;
    QTest::newRow("the queue's A4 over the system's papersize")
        << "cups-pdf" << PaperSettings{{}, "letter\n"} << a4;
    QTest::newRow("no paper from the queue: the system's papersize")
        << "raw" << PaperSettings{{}, "letter\n"} << letter;
    // File and variable disagree on purpose: a5 would give 420 x 595.
    QTest::newRow("no paper from the queue: PAPERSIZE over the papersize file")
        << "raw" << PaperSettings{{}, "a5\n", "letter"} << letter;
    // A5 differs from the A4 fallback, so giving up at the comment line would fail here.
    QTest::newRow("the system's papersize after a comment")
        << "raw" << PaperSettings{{}, "# the system's paper\na5\n"} << QSizeF(420, 595);
    QTest::newRow("no paper anywhere: A4") << "raw" << PaperSettings{} << a4;
}

void TestDefaultDestination::paperIsTheOneLpPrintsOn()
{
    QFETCH(QString, queue);
    QFETCH(PaperSettings, settings);
    QFETCH(QSizeF, paper);
    // Settings and default queue are in place before the destination is built, as the expected
    // paper depends on both.
    QVERIFY(UsePaperSettings(settings, papersize.path()));
    const DefaultQueue defaultQueue(queue);

    SchedulerConnection scheduler([] { return false; }, [] {});
    QVERIFY(scheduler.open());
    const DefaultDestination destination(scheduler);
    QVERIFY(!destination.failure());
    QCOMPARE(destination.name(), queue);
    // sizePoints() gives whole points, hence the rounding of the expected size.
    QCOMPARE(destination.page().pageSize().sizePoints(), paper.toSize());
}

QTEST_GUILESS_MAIN(TestDefaultDestination)
#include "tst_defaultdestination.moc"
