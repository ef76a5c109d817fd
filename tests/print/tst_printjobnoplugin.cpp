#include "printing/PrintJob.h"
#include "printing/PrintWords.h"
#include "reading/Printout.h"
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
        PrintJob job(QStringLiteral("九星占い"), LinePage{LinesPerPage, LongestLine});
        std::optional<PrintEnd> end;
        connect(&job, &PrintJob::ended, this, [&end](const PrintEnd& told) { end = told; });
        job.start();
        QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 10000);
        QCOMPARE(end->result, PrintResult::Failed);
        QVERIFY(end->failure);
        QCOMPARE(end->failure->kind, PrintFailure::Kind::PrintModuleMissing);
        // The file looked for, by its whole name.
        QCOMPARE(PrintFailureText(*end->failure, FullWidthNumber),
                 QStringLiteral("印刷できませんでした。\n印刷に使う部品を読み込めません（%1 "
                                "がありません）。インストールし直してください。")
                     .arg(PrintSystemPluginPath()));
        QVERIFY(end->printer.isEmpty());
    }
}

QTEST_MAIN(TestPrintJobNoPlugin)
#include "tst_printjobnoplugin.moc"
