#include "forms/Form2.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/forms/SilentPrintSystem.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// A print system that takes the document and then says nothing, past the program's own watch,
// and reports an end of its own once the program has given up on it: the user is told once
// that the print may still come out, the late end changes nothing, and nothing is lost.
class TestPrintRunSilentSystem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void silentOnceTheDocumentWentThenEndedLate();
};

void TestPrintRunSilentSystem::initTestCase()
{
    SetUpApplication(*qApp);
}

void TestPrintRunSilentSystem::silentOnceTheDocumentWentThenEndedLate()
{
    QTemporaryDir texts;
    ReadingDriver driver;
    QVERIFY(driver.showReading(texts.path()));
    const QStringList shown = Items(driver.resultList());

    // Each box is answered once the late end has come, so that it comes while the first box is
    // still up and the window's print run not yet gone.
    QStringList told;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !qApp->property(LateEndReported).toBool())
            return;
        told.append(box->text());
        Answer(*box, QMessageBox::Ok);
    });
    watch.start(20);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    QVERIFY(driver.waitForPrintRun(60000));
    watch.stop();

    QCOMPARE(told, QStringList{QStringLiteral("印刷できませんでした。\n"
                                              "印刷のシステム（CUPS）が応答しません。\n"
                                              "送った印刷は取り消せませんでした。"
                                              "後で印刷されることがあります。")});
    QVERIFY(driver.form2()->isVisible());
    QVERIFY(!driver.form1()->isVisible());
    QCOMPARE(Items(driver.resultList()), shown);
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
}

QTEST_MAIN(TestPrintRunSilentSystem)
#include "tst_printrunsilentsystem.moc"
