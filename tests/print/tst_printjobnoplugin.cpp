#include "printing/PrintJob.h"
#include "reading/ReadingTexts.h"
#include "tests/support/PrintSystemPlugin.h"

#include <QFileInfo>
#include <QTest>

// A program installed without its print system plugin: the print fails with words that say so,
// and never hangs or crashes.
class TestPrintJobNoPlugin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void saysThePluginIsMissing();
};

void TestPrintJobNoPlugin::initTestCase()
{
    QVERIFY(!QFileInfo::exists(PrintSystemPluginPath()));
}

void TestPrintJobNoPlugin::saysThePluginIsMissing()
{
    // Twice: the plugin is looked for once, and the second job hears the same answer.
    for (int print = 0; print < 2; ++print) {
        PrintJob job;
        job.start();
        QTRY_VERIFY_WITH_TIMEOUT(job.result() != PrintJob::Result::Running, 10000);
        QCOMPARE(job.result(), PrintJob::Result::Failed);
        QVERIFY(job.failure());
        QCOMPARE(job.failure()->kind, PrintFailure::Kind::NoPrintModule);
        // The file looked for, by its whole name.
        QCOMPARE(job.failure()->detail, PrintSystemPluginPath() + QStringLiteral(" がありません"));
        QVERIFY(PrintFailureText(*job.failure(), FullWidthNumber)
                    .startsWith(QStringLiteral(
                        "印刷できませんでした。\n印刷に使う部品を読み込めません（")));
        QVERIFY(job.printerName().isEmpty());
    }
}

QTEST_MAIN(TestPrintJobNoPlugin)
#include "tst_printjobnoplugin.moc"
