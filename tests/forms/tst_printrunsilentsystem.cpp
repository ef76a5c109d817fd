#include "forms/Form2.h"
#include "printing/PrintJob.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/forms/SilentPrintSystem.h"
#include "tests/support/WindowControls.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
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
    void theWindowTellsTheEndAsTheJobTellsIt_data();
    void theWindowTellsTheEndAsTheJobTellsIt();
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
    // From the document sent, the print system's last word, to the message.
    QElapsedTimer silent;
    qint64 waited = -1;
    QStringList told;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (!silent.isValid() && !driver.printButton()->isEnabled() &&
                QApplication::activeModalWidget() &&
                ProgressState(*QApplication::activeModalWidget())->text() ==
                    QStringLiteral("状態：待機中"))
                silent.start();
            return;
        }
        if (waited < 0)
            waited = silent.elapsed();
        if (!qApp->property(LateEndReported).toBool())
            return;
        told.append(box->text());
        Answer(*box, QMessageBox::Ok);
    });
    watch.start(20);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    QVERIFY(driver.waitForPrintRun(90000));
    watch.stop();

    // The seconds said are those waited, to a second.
    QVERIFY(silent.isValid());
    QCOMPARE(told.size(), 1);
    const QRegularExpressionMatch said =
        QRegularExpression(
            QStringLiteral("^印刷を見届けられませんでした。\n"
                           "印刷のシステム（CUPS）が応答しません（([０-９]+)秒待ちました）。\n"
                           "送った印刷は取り消せませんでした。"
                           "後で印刷されることがあります。$"))
            .match(told.first());
    QVERIFY2(said.hasMatch(), qPrintable(told.first()));
    qint64 seconds = 0;
    for (const QChar digit : said.captured(1))
        seconds = seconds * 10 + (digit.unicode() - 0xFF10);
    QVERIFY2(std::abs(seconds * 1000 - waited) <= 1000,
             qPrintable(QStringLiteral("%1 s said, %2 ms waited").arg(seconds).arg(waited)));
    QVERIFY(driver.form2()->isVisible());
    QVERIFY(!driver.form1()->isVisible());
    QCOMPARE(Items(driver.resultList()), shown);
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
}

void TestPrintRunSilentSystem::theWindowTellsTheEndAsTheJobTellsIt_data()
{
    QTest::addColumn<PrintEnd>("end");
    QTest::addColumn<QString>("told"); // none for a cancel
    QTest::addColumn<bool>("nextPerson");
    // None of these is what the silent print system knows: the window has them from the signal.
    QTest::newRow("held in this computer's queue, named with a percent sign")
        << PrintEnd{PrintResult::HeldInQueue, std::nullopt, "a%2b", 42}
        << QStringLiteral("印刷はこのコンピューターのプリンター「a%2b」の印刷待ちで保留されています"
                          "（ジョブ番号 42）。\n印刷するには、デスクトップの印刷待ちの画面でこの"
                          "ジョブを再開するか、端末で「lp -i 42 -H resume」と入力してください。")
        << true;
    QTest::newRow("printed") << PrintEnd{PrintResult::Completed, std::nullopt, "a4", 7}
                             << QStringLiteral("印刷が終了しました") << true;
    QTest::newRow("failed") << PrintEnd{PrintResult::Failed,
                                        PrintFailure{PrintFailure::Kind::PrinterStopped, "a%2b"},
                                        "a%2b", 0}
                            << QStringLiteral(
                                   "印刷できませんでした。\nプリンター「a%2b」が停止しています。")
                            << false;
    QTest::newRow("cancelled") << PrintEnd{PrintResult::Cancelled} << QString() << false;
}

// The window tells the end as the job's signal carries it, and asks the job for nothing.
void TestPrintRunSilentSystem::theWindowTellsTheEndAsTheJobTellsIt()
{
    QFETCH(PrintEnd, end);
    QFETCH(QString, told);
    QFETCH(bool, nextPerson);
    QTemporaryDir texts;
    ReadingDriver driver;
    QVERIFY(driver.showReading(texts.path()));
    SeenBox box;
    if (!told.isEmpty())
        AnswerNextBox(QMessageBox::Ok, &box);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    auto* job = driver.form2()->findChild<PrintJob*>();
    QVERIFY(job);
    emit job->ended(end);
    QVERIFY(driver.waitForPrintRun(10000));

    QCOMPARE(box.text, told);
    QCOMPARE(driver.form1()->isVisible(), nextPerson);
    QCOMPARE(driver.form2()->isVisible(), !nextPerson);
    QCOMPARE(driver.text1()->text(), nextPerson ? QString() : QStringLiteral("テスト"));
}

QTEST_MAIN(TestPrintRunSilentSystem)
#include "tst_printrunsilentsystem.moc"
