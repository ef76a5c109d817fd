#include "printing/PrintJob.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

// A program installed without its CUPS module, or with one that does not load: the print
// fails with words that say so, and never hangs or crashes.
class TestPrintJobNoModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void saysTheModuleIsMissing();
};

namespace
{

QString ModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kyusei-cups.so");
}

} // namespace

void TestPrintJobNoModule::initTestCase()
{
    QVERIFY(!QFileInfo::exists(ModulePath()));
}

void TestPrintJobNoModule::saysTheModuleIsMissing()
{
    // Twice: the module is looked for once, and the second job hears the same answer.
    for (int print = 0; print < 2; ++print) {
        PrintJob job;
        job.start();
        QTRY_VERIFY_WITH_TIMEOUT(job.result() != PrintJob::Result::Running, 10000);
        QCOMPARE(job.result(), PrintJob::Result::Failed);
        QVERIFY(job.failure());
        QCOMPARE(job.failure()->kind, PrintFailure::Kind::NoPrintModule);
        // The file looked for, by its whole name.
        QCOMPARE(job.failure()->detail, ModulePath() + QStringLiteral(" がありません"));
        QVERIFY(PrintFailureText(*job.failure())
                    .startsWith(QStringLiteral(
                        "印刷できませんでした。\n印刷に使う部品を読み込めません（")));
        QVERIFY(job.printerName().isEmpty());
    }
}

QTEST_MAIN(TestPrintJobNoModule)
#include "tst_printjobnomodule.moc"
