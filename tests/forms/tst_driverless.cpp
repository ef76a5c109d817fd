#include "forms/Form2.h"
#include "forms/Module1.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/forms/ToldWords.h"
#include "tests/support/DriverlessPrinters.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PdfFile.h"
#include "tests/support/PrintQueue.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>

#include <functional>

using namespace std::chrono_literals;

namespace
{

const QString Printing = QStringLiteral("状態：印刷中");

// The progress box's state line, and when the test saw each one, from the press of print.
struct SeenRun {
    QStringList shown;
    QList<qint64> shownAt; // milliseconds
    QStringList told;      // the message boxes after it, each answered with OK

    // When the box first showed a state for which matches holds; -1 if it never did.
    qint64 firstShown(const std::function<bool(const QString&)>& matches) const
    {
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (matches(shown.at(i)))
                return shownAt.at(i);
        }
        return -1;
    }
};

const QString NotGoingOn = QStringLiteral("状態：印刷が進んでいません");
const QString NoPaper = QStringLiteral("プリンターの状態：用紙がありません");

// The state line, and under it what the box says of the printer, when it says anything.
QString StateShown(QWidget& progress)
{
    QString shown = progress.findChild<QLabel*>(QStringLiteral("state"))->text();
    const auto* printer = progress.findChild<QLabel*>(QStringLiteral("printerState"));
    if (printer && printer->isVisible() && !printer->text().isEmpty())
        shown += QLatin1Char('\n') + printer->text();
    return shown;
}

// Whether a state shown tells of trouble in these words, and not of a job that prints.
bool Tells(const QString& shown, const QString& trouble)
{
    const QStringList lines = shown.split(QLatin1Char('\n'));
    return lines.first() == NotGoingOn && lines.mid(1).join(QLatin1Char('\n')).contains(trouble);
}

QPushButton* CancelButton(QWidget& progress)
{
    return progress.findChild<QPushButton*>(QStringLiteral("cancel"));
}

} // namespace

// Printing on the printers people have today: driverless (IPP Everywhere) printers behind the
// queues Debian makes for them, each a real IPP printer of CUPS's own, switched off and on and
// out of paper as a person finds them. Each run goes through the real windows.
class TestDriverless : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printsOnTheQueueDebianMakes_data();
    void printsOnTheQueueDebianMakes();
    void troubleAtThePrinterIsToldWithin10Seconds_data();
    void troubleAtThePrinterIsToldWithin10Seconds();
    void aPrinterRestartedDuringTheJobIsNotTakenForDone();

private:
    TestFolder folder;
    ReadingDriver driver;

    // Presses print and watches the run every 20 ms; look is called at each look while the box
    // is up, with the milliseconds since the press, to act as a person does.
    SeenRun print(const std::function<void(QWidget& progress, qint64 elapsed)>& look = {},
                  std::chrono::milliseconds limit = 60s);
};

void TestDriverless::initTestCase()
{
    const QString why = DriverlessPrinters::unavailable();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    cupsSetServer(qgetenv("CUPS_SERVER").constData());
    SetUpApplication(*qApp);
}

void TestDriverless::init()
{
    Module1::readingState = {};
    QVERIFY(folder.renew());
    QVERIFY(
        driver.showReading(folder.path(), [](const QString& name) { return QStringList{name}; }));
}

void TestDriverless::cleanup()
{
    driver.close();
    folder.remove();
    for (const QString& queue : QStringList{"a4", "letter", "login", "restart"})
        PrintQueue(queue).cancelAll();
}

SeenRun TestDriverless::print(const std::function<void(QWidget&, qint64)>& look,
                              std::chrono::milliseconds limit)
{
    SeenRun seen;
    QElapsedTimer clock;
    const QDeadlineTimer deadline(limit);
    bool gaveUp = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget* modal = ProgressBoxAnswering(seen.told);
        if (!modal)
            return;
        const QString state = StateShown(*modal);
        if (seen.shown.value(seen.shown.size() - 1) != state) {
            seen.shown.append(state);
            seen.shownAt.append(clock.elapsed());
        }
        if (deadline.hasExpired() && !gaveUp) {
            gaveUp = true;
            seen.told.append(QStringLiteral("(the box was still up: 中止 pressed)"));
            QTest::mouseClick(CancelButton(*modal), Qt::LeftButton);
            return;
        }
        if (look)
            look(*modal, clock.elapsed());
    });
    watch.start(20);
    clock.start();
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    if (!driver.waitForPrintRun(int(limit.count()) + 60000))
        seen.told.append(QStringLiteral("the print run did not end"));
    watch.stop();
    return seen;
}

void TestDriverless::printsOnTheQueueDebianMakes_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QSizeF>("paper"); // points; empty when nothing is to come out yet
    QTest::addColumn<QString>("told");
    QTest::newRow("an A4 printer") << "a4" << QSizeF(595.28, 841.89) << Done;
    QTest::newRow("a Letter printer") << "letter" << QSizeF(612, 792) << Done;
    // Held in the printing system's hands until the user logs in there: the next person comes.
    QTest::newRow("a printer that asks for a login")
        << "login" << QSizeF()
        << QStringLiteral("印刷はプリンター「login」で保留されています。\n"
                          "印刷するには、プリンターの認証（ユーザー名とパスワード）が必要です。");
}

void TestDriverless::printsOnTheQueueDebianMakes()
{
    QFETCH(QString, queue);
    QFETCH(QSizeF, paper);
    QFETCH(QString, told);
    const DefaultQueue chosen(queue);

    const SeenRun seen = print();

    QCOMPARE(seen.told, QStringList{told});
    QVERIFY(!driver.form2()->isVisible());
    QCOMPARE(driver.text1()->text(), QString());
    const QStringList received = DriverlessPrinters::received(queue);
    if (paper.isEmpty()) {
        QCOMPARE(received, QStringList());
        return;
    }
    // The printer itself has the page, on its paper, with the customer's name on it.
    QCOMPARE(received.size(), 1);
    const PdfFile document(received.first());
    QCOMPARE(document.pageCount(), 1);
    const QSizeF size = document.pageSize(1);
    QVERIFY2(qAbs(size.width() - paper.width()) < 1 && qAbs(size.height() - paper.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QVERIFY2(document.pageLines(1).join(QLatin1Char('\n')).contains(QStringLiteral("テスト様")),
             qPrintable(document.pageLines(1).join(QLatin1Char('|'))));
}

void TestDriverless::troubleAtThePrinterIsToldWithin10Seconds_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("switchedOff"); // else no paper; either from the start
    QTest::addColumn<QString>("trouble");
    QTest::newRow("the printer switched off") << "letter" << true << Unreachable;
    QTest::newRow("the printer's tray empty") << "a4" << false << NoPaper;
}

// The box says within 10 s what is wrong at the printer and what to do, as the scheduler hears
// it from the printer's backend, and never that the job is printing while it is not. 中止
// stays; paper back, the job prints on.
void TestDriverless::troubleAtThePrinterIsToldWithin10Seconds()
{
    QFETCH(QString, queue);
    QFETCH(bool, switchedOff);
    QFETCH(QString, trouble);
    const DefaultQueue chosen(queue);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const qsizetype received = DriverlessPrinters::received(queue).size();
    QVERIFY(switchedOff ? DriverlessPrinters::switchOff(queue)
                        : DriverlessPrinters::loadPaper(queue, 0));
    const auto restore = qScopeGuard([&] {
        switchedOff ? DriverlessPrinters::switchOn(queue)
                    : DriverlessPrinters::loadPaper(queue, 250);
    });

    const qint64 troubleFrom = 0; // since the press: the trouble was there before
    qint64 toldAt = -1;
    bool cancelPressed = false;
    const SeenRun seen = print(
        [&](QWidget& progress, qint64 elapsed) {
            if (toldAt >= 0 || !Tells(StateShown(progress), trouble))
                return;
            toldAt = elapsed;
            QVERIFY(CancelButton(progress)->isEnabled());
            if (switchedOff) {
                cancelPressed = true;
                QTest::mouseClick(CancelButton(progress), Qt::LeftButton);
            } else {
                QVERIFY(DriverlessPrinters::loadPaper(queue, 250));
            }
        },
        25s);

    QVERIFY2(toldAt >= 0, qPrintable(seen.shown.join(QLatin1Char('|'))));
    QVERIFY2(toldAt - troubleFrom <= 10000, qPrintable(QString::number(toldAt - troubleFrom)));
    // Until then, the box never said the job was printing with the printer in trouble.
    for (qsizetype i = 0; i < seen.shown.size(); ++i) {
        if (seen.shownAt.at(i) > troubleFrom + 500 && seen.shownAt.at(i) < toldAt)
            QVERIFY2(!seen.shown.at(i).startsWith(Printing), qPrintable(seen.shown.at(i)));
    }
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    if (cancelPressed) {
        QCOMPARE(seen.told, QStringList());
        QCOMPARE(target.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_CANCELED));
        QVERIFY(driver.form2()->isVisible());
        QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
        return;
    }
    QCOMPARE(seen.told, QStringList{Done});
    QCOMPARE(DriverlessPrinters::received(queue).size(), received + 1);
    QVERIFY(!driver.form2()->isVisible());
}

// Switched off and on again while it prints, the printer has forgotten the job, and CUPS takes
// the job for done: the user reads that it may not have printed, and the reading stays.
void TestDriverless::aPrinterRestartedDuringTheJobIsNotTakenForDone()
{
    const QString queue = QStringLiteral("restart");
    const DefaultQueue chosen(queue);
    const PrintQueue target(queue);
    const int before = target.lastJob();

    bool restarted = false;
    const SeenRun seen = print([&](QWidget& progress, qint64) {
        const QList<int> jobs = target.jobsAfter(before);
        if (restarted || jobs.isEmpty() || !StateShown(progress).startsWith(Printing) ||
            target.jobState(jobs.first()) != IPP_JSTATE_PROCESSING)
            return;
        restarted = true;
        QVERIFY(DriverlessPrinters::switchOff(queue));
        QVERIFY(DriverlessPrinters::switchOn(queue));
    });

    QVERIFY2(restarted, qPrintable(seen.shown.join(QLatin1Char('|'))));
    QCOMPARE(DriverlessPrinters::received(queue), QStringList());
    QCOMPARE(seen.told,
             QStringList{QStringLiteral("プリンター「restart」は印刷を終えたと知らせましたが、"
                                        "途中で再起動したようで、印刷されていないことがあります。\n"
                                        "用紙が出ていなければ、もう一度印刷してください。")});
    QVERIFY(driver.form2()->isVisible());
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
    QVERIFY(driver.printButton()->isEnabled());
}

QTEST_MAIN(TestDriverless)
#include "tst_driverless.moc"
