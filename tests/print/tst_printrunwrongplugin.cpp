#include "printing/PrintJob.h"
#include "printing/PrintWords.h"
#include "reading/Printout.h"
#include "reading/ReadingTexts.h"
#include "tests/support/PrintSystemPlugin.h"

#include <QFileInfo>
#include <QTest>

// A program beside a print system of another build, a plugin of another interface or a library
// that is no plugin: the print fails with words that name the file, and the file is never
// loaded.
class TestPrintRunWrongPlugin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusesThePlugin();
};

void TestPrintRunWrongPlugin::initTestCase()
{
    QVERIFY(QFileInfo::exists(PrintSystemPluginPath()));
}

void TestPrintRunWrongPlugin::refusesThePlugin()
{
    // Twice: the plugin is looked at once, and the second job hears the same answer.
    for (int print = 0; print < 2; ++print) {
        PrintJob job(QStringLiteral("九星占い"), LinePage{LinesPerPage, LongestLine});
        bool printerFound = false;
        std::optional<PrintEnd> end;
        connect(&job, &PrintJob::printerFound, this, [&] { printerFound = true; });
        connect(&job, &PrintJob::ended, this, [&end](const PrintEnd& told) { end = told; });
        job.start();
        QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 10000);
        QCOMPARE(end->result, PrintResult::Failed);
        QVERIFY(end->failure);
        QCOMPARE(PrintFailureText(*end->failure, FullWidthNumber),
                 QStringLiteral("印刷できませんでした。\n印刷に使う部品を読み込めません（%1 "
                                "%2）。インストールし直してください。")
                     .arg(PrintSystemPluginPath(), QString::fromUtf8(KYUSEI_PLUGIN_FAULT)));
        QVERIFY(!printerFound);
    }
}

QTEST_MAIN(TestPrintRunWrongPlugin)
#include "tst_printrunwrongplugin.moc"
