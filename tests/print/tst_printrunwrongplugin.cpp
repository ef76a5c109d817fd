#include "printing/PrintRun.h"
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
    // Twice: the plugin is looked at once, and the second run hears the same answer.
    for (int print = 0; print < 2; ++print) {
        PrintRun run(QStringLiteral("九星占い"), LinePage{LinesPerPage, LongestLine});
        bool printerFound = false;
        connect(&run, &PrintRun::printerFound, this, [&] { printerFound = true; });
        run.start();
        QTRY_VERIFY_WITH_TIMEOUT(run.result() != PrintJob::Result::Running, 10000);
        QCOMPARE(run.result(), PrintJob::Result::Failed);
        QVERIFY(run.failure());
        QCOMPARE(
            PrintFailureText(*run.failure(), FullWidthNumber),
            QStringLiteral("印刷できませんでした。\n印刷に使う部品を読み込めません（%1 "
                           "はこのプログラムと版が合いません）。インストールし直してください。")
                .arg(PrintSystemPluginPath()));
        QVERIFY(!printerFound);
    }
}

QTEST_MAIN(TestPrintRunWrongPlugin)
#include "tst_printrunwrongplugin.moc"
