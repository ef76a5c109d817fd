#include "printing/PrintJob.h"
#include "printing/PrintWords.h"
#include "reading/Printout.h"
#include "reading/ReadingTexts.h"
#include "tests/support/PrivateScheduler.h"

#include <QPrinterInfo>
#include <QTest>

// On a scheduler with no queue at all Qt has no printer to fall back on.
class TestPrintJobNoQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reportsTheMissingPrinter();
};

void TestPrintJobNoQueue::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    QCOMPARE(QPrinterInfo::availablePrinterNames(), QStringList());
}

void TestPrintJobNoQueue::reportsTheMissingPrinter()
{
    PrintJob job(QStringLiteral("九星占い"), LinePage{LinesPerPage, LongestLine});
    QList<PrintEnd> ends;
    connect(&job, &PrintJob::ended, this, [&ends](const PrintEnd& end) { ends.append(end); });
    job.start();
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 20000);
    QCOMPARE(ends.first().result, PrintResult::Failed);
    QVERIFY(ends.first().failure);
    QCOMPARE(PrintFailureText(*ends.first().failure, FullWidthNumber),
             PrintFailureText({PrintFailure::Kind::NoDefaultPrinter}, FullWidthNumber));
    QVERIFY(ends.first().printer.isEmpty());
    // Nothing later turns the failure into success, nor ends the job again.
    job.cancel();
    QTest::qWait(200);
    QCOMPARE(ends.size(), 1);
}

QTEST_MAIN(TestPrintJobNoQueue)
#include "tst_printjobnoqueue.moc"
