#include "forms/Form2.h"
#include "forms/Module1.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/forms/ToldWords.h"
#include "tests/support/FinishedJob.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// What prints is what was shown: a reading text changed between showing the reading and
// pressing print is not printed; the user reads which file changed and how to start again,
// and the reading stays on screen.
class TestPrintChanged : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textChangedAfterShowing_data();
    void textChangedAfterShowing();
    void startingAgainPrintsTheNewText();

private:
    TestFolder folder;
    ReadingDriver driver;
    QStringList shown; // the result list once the reading was shown

    // Presses print as a user does and answers every box with OK; what they said.
    QStringList pressPrint();
};

namespace
{

QStringList Own(const QString& name)
{
    return {QStringLiteral("「%1」の行").arg(name)};
}

} // namespace

void TestPrintChanged::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    SetUpApplication(*qApp);
}

void TestPrintChanged::init()
{
    Module1::readingState = {};
    QVERIFY(folder.renew());
    WriteReadingOf19790101(folder.path(), Own);
    driver.open(folder.path(), QStringLiteral("テスト"));
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
    shown = Items(driver.resultList());
}

void TestPrintChanged::cleanup()
{
    driver.close();
    folder.remove();
}

QStringList TestPrintChanged::pressPrint()
{
    QStringList told;
    const EveryBoxAnswerer answerer(QMessageBox::Ok,
                                    [&told](const SeenBox& box) { told.append(box.text); });
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    if (!driver.waitForPrintRun())
        told.append(QStringLiteral("the print run did not end"));
    return told;
}

void TestPrintChanged::textChangedAfterShowing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines"); // what the file holds when print is pressed
    QTest::addColumn<bool>("changed");
    QTest::newRow("opening1.txt rewritten")
        << "opening1.txt" << QStringList{"書き換えた行"} << true;
    QTest::newRow("opening2.txt with a line added")
        << "opening2.txt" << (Own("opening2.txt") << "足した行") << true;
    QTest::newRow("14.txt emptied") << "14.txt" << QStringList{} << true;
    QTest::newRow("26.txt with one character changed")
        << "26.txt" << QStringList{"「26.txt」の列"} << true;
    QTest::newRow("35.txt rewritten") << "35.txt" << QStringList{"書き換えた行"} << true;
    // Saved again as it was: the text is the one shown.
    QTest::newRow("35.txt written again with the same lines") << "35.txt" << Own("35.txt") << false;
}

void TestPrintChanged::textChangedAfterShowing()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    QFETCH(bool, changed);
    const PrintQueue a4(QStringLiteral("a4"));
    const int before = a4.lastJob();
    WriteReadingFile(QDir(folder.path()).filePath(file), lines);

    const QStringList told = pressPrint();

    if (!changed) {
        QCOMPARE(told, QStringList{Done});
        const PdfFile printed = FinishedJobPdf(a4, before);
        QVERIFY(printed.pageLines(1).join(QLatin1Char('\n')).contains(Own(file).first()));
        return;
    }
    const QString why =
        QStringLiteral("占いの文章ファイル「%1」が、結果を表示した後で書き換えられました。\n"
                       "画面の結果と違うため、印刷していません。\n"
                       "「やっぱり、間違えました・・・」で戻り、もう一度「判定開始」を押してくださ"
                       "い。\nファイルの場所：%2")
            .arg(file, QDir::toNativeSeparators(folder.path()));
    QCOMPARE(told, QStringList{why});
    QCOMPARE(a4.jobsAfter(before), QList<int>());
    // The reading stays as it was shown, to go back from.
    QVERIFY(driver.form2()->isVisible());
    QVERIFY(!driver.form1()->isVisible());
    QCOMPARE(Items(driver.resultList()), shown);
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
    QVERIFY(driver.printButton()->isEnabled());
    QVERIFY(driver.backButton()->isEnabled());
}

// As the message says: back, start again, and the new text is shown and printed.
void TestPrintChanged::startingAgainPrintsTheNewText()
{
    const PrintQueue a4(QStringLiteral("a4"));
    const int before = a4.lastJob();
    WriteReadingFile(QDir(folder.path()).filePath(QStringLiteral("35.txt")), {"書き換えた行"});
    QCOMPARE(pressPrint().size(), 1);

    QTest::mouseClick(driver.backButton(), Qt::LeftButton);
    QVERIFY(driver.form1()->isVisible());
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2()->isVisible());
    QVERIFY(Items(driver.resultList()).contains(QStringLiteral("書き換えた行")));
    QCOMPARE(pressPrint(), QStringList{Done});
    const PdfFile printed = FinishedJobPdf(a4, before);
    QVERIFY(printed.pageLines(1).join(QLatin1Char('\n')).contains(QStringLiteral("書き換えた行")));
}

QTEST_MAIN(TestPrintChanged)
#include "tst_printchanged.moc"
