#include "forms/Application.h"
#include "forms/Form2.h"
#include "forms/Module1.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/DriverlessPrinters.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PdfFile.h"
#include "tests/support/PrintQueue.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>

#include <functional>

using namespace std::chrono_literals;

namespace
{

const QString Done = QStringLiteral("印刷が終了しました");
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

QString StateShown(QWidget& progress)
{
    return progress.findChild<QLabel*>(QStringLiteral("state"))->text();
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
    WriteReadingOf19790101(folder.path(), [](const QString& name) { return QStringList{name}; });
    driver.open(folder.path(), QStringLiteral("テスト"));
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
}

void TestDriverless::cleanup()
{
    driver.close();
    folder.remove();
    for (const QString& queue : QStringList{"a4", "letter", "login"})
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
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.told.append(box->text());
            Answer(*box, QMessageBox::Ok);
            return;
        }
        if (!modal || modal->objectName() != QStringLiteral("PrintProgress"))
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

QTEST_MAIN(TestDriverless)
#include "tst_driverless.moc"
