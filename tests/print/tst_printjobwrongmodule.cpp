#include "printing/PrintRun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

// A program beside a CUPS module of another build, whose interface number is not its own or
// that has none: the print fails with words that name the file, and the module is never
// called.
class TestPrintJobWrongModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusesTheModule();
};

namespace
{

QString ModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kyusei-cups.so");
}

} // namespace

void TestPrintJobWrongModule::initTestCase()
{
    QVERIFY(QFileInfo::exists(ModulePath()));
}

void TestPrintJobWrongModule::refusesTheModule()
{
    // Twice: the module is looked at once, and the second run hears the same answer.
    for (int print = 0; print < 2; ++print) {
        PrintRun run(QStringLiteral("九星占い"));
        bool printerFound = false;
        connect(&run, &PrintRun::printerFound, this, [&] { printerFound = true; });
        run.start();
        QTRY_VERIFY_WITH_TIMEOUT(run.result() != PrintJob::Result::Running, 10000);
        QCOMPARE(run.result(), PrintJob::Result::Failed);
        QVERIFY(run.failure());
        QCOMPARE(
            PrintFailureText(*run.failure()),
            QStringLiteral("印刷できませんでした。\n印刷に使う部品を読み込めません（%1 "
                           "はこのプログラムと版が合いません）。インストールし直してください。")
                .arg(ModulePath()));
        QVERIFY(!printerFound);
    }
}

QTEST_MAIN(TestPrintJobWrongModule)
#include "tst_printjobwrongmodule.moc"
