#include "printing/PrintJob.h"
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
    PrintJob job;
    job.start();
    QTRY_VERIFY_WITH_TIMEOUT(job.result() != PrintJob::Result::Running, 20000);
    QCOMPARE(job.result(), PrintJob::Result::Failed);
    QVERIFY(job.failure());
    QCOMPARE(PrintFailureText(*job.failure(), FullWidthNumber),
             PrintFailureText({PrintFailure::Kind::NoDefaultPrinter}, FullWidthNumber));
    QVERIFY(job.printerName().isEmpty());
    // Nothing later turns the failure into success.
    job.cancel();
    QCOMPARE(job.result(), PrintJob::Result::Failed);
}

QTEST_MAIN(TestPrintJobNoQueue)
#include "tst_printjobnoqueue.moc"
