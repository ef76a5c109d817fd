/*
 * Clicks the print button of a shown reading while no print queue exists, then compares the
 * message box with the expected failure text and checks that the window and its input are still
 * there. Each data row runs this once, with PRINTER either unset or naming a queue that doesn't
 * exist.
 */
#include "forms/Form2.h"
#include "forms/ReadingPrintout.h"
#include "printing/PrintFailure.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/PrivateScheduler.h"

#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// A machine with no printer at all: the user is told, and nothing is lost.
class TestPrintRunNoQueue : public QObject
{
    Q_OBJECT
private slots:
    void printingWithoutAnyPrinterSaysSo_data();
    void printingWithoutAnyPrinterSaysSo();
};

void TestPrintRunNoQueue::printingWithoutAnyPrinterSaysSo_data()
{
    QTest::addColumn<QByteArray>("printer"); // the PRINTER variable
    QTest::addColumn<QString>("named");      // in the message
    QTest::newRow("none named") << QByteArray() << QString();
    QTest::newRow("a default that is gone") << QByteArray("Gone") << QStringLiteral("「Gone」");
}

void TestPrintRunNoQueue::printingWithoutAnyPrinterSaysSo()
{
    QFETCH(QByteArray, printer);
    QFETCH(QString, named);
    VERIFY_PRIVATE_SCHEDULER();
    // An inherited PRINTER would turn the unnamed row into a named one, so it is removed
    // explicitly.
    if (printer.isEmpty())
        qunsetenv("PRINTER");
    else
        qputenv("PRINTER", printer);
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    SetUpApplication(*qApp);

    QTemporaryDir folder;
    ReadingDriver driver;
    QVERIFY(driver.showReading(folder.path()));

    SeenBox failed;
    // Arranged before the click, so that an answer is already waiting when the box opens.
    AnswerNextBox(QMessageBox::Ok, &failed);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    QVERIFY(driver.waitForPrintRun());
    // The setting that names the queue is said with it.
    const QString setting = printer.isEmpty() ? QString() : QStringLiteral("PRINTER");
    QCOMPARE(failed.text, ReadingPrintFailureText({PrintFailure::Kind::NoDefaultPrinter,
                                                   QString::fromUtf8(printer), setting}));
    // The expected text above comes from the program's own function, so the name is also looked
    // for independently: PRINTER=Gone must show as 「Gone」.
    if (!named.isEmpty())
        QVERIFY2(failed.text.contains(named), qPrintable(failed.text));
    qunsetenv("PRINTER");
    QVERIFY(driver.form2()->isVisible());
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
}

QTEST_MAIN(TestPrintRunNoQueue)
#include "tst_printrunnoqueue.moc"
