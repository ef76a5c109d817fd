/*
 * Checks that a LinePrinter with no queue to print to gives the missing-printer text at its first
 * line and again from the calls after it.
 */
#include "LinePrinter.h"

#include <QPrinterInfo>
#include <QTest>

// On a scheduler with no queue at all Qt has no printer to fall back on.
class TestLinePrinterNoQueue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reportsTheMissingPrinter();
};

void TestLinePrinterNoQueue::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("CUPS_SERVER") && qEnvironmentVariableIsSet("CUPS_SERVERROOT"),
             "run through ctest, which starts the private scheduler");
    QCOMPARE(QPrinterInfo::availablePrinterNames(), QStringList());
}

void TestLinePrinterNoQueue::reportsTheMissingPrinter()
{
    LinePrinter printer(61);
    const std::optional<QString> error = printer.printLine(QStringLiteral("1 行目"));
    QVERIFY(error);
    QCOMPARE(*error, QStringLiteral("印刷できませんでした。\n既定のプリンターがありません。"));
    // A page break must not clear the error: the next line and finish both have to give the first
    // text again.
    printer.newPage();
    QCOMPARE(printer.printLine(QStringLiteral("2 行目")), error);
    QCOMPARE(printer.finish(), error);
}

QTEST_MAIN(TestLinePrinterNoQueue)
#include "tst_lineprinternoqueue.moc"
