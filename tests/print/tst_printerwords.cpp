/*
 * Checks two functions side by side on one PrinterCondition: ConditionLines, which gives the lines
 * to show, and NeedsAttention, which gives a yes or no. The table feeds the test one condition at
 * a time, made of a list of reasons, a message and a flag that the printer cannot be reached. The
 * two answers are independent: a condition may have a line to show and still need nobody.
 */
#include "printing/PrinterWords.h"

#include <QTest>

// What the progress box says of a printer in each condition, written out whole, and whether
// the printer keeps the job from printing until someone sees to it.
class TestPrinterWords : public QObject
{
    Q_OBJECT
private slots:
    void saysWhatThePrinterNeeds_data();
    void saysWhatThePrinterNeeds();
};

void TestPrinterWords::saysWhatThePrinterNeeds_data()
{
    QTest::addColumn<PrinterCondition>("condition");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("needsAttention");
    const QString check =
        "プリンターに接続できません。プリンターの電源、ケーブル、ネットワークを確かめてください。";
    QTest::newRow("printing as it should: nothing")
        << PrinterCondition{{"cups-waiting-for-job-completed"}, {}, false} << QStringList{}
        << false;
    QTest::newRow("CUPS's none is no message")
        << PrinterCondition{{}, "none", false} << QStringList{} << false;
    QTest::newRow("the printer's own message, as CUPS gives it")
        << PrinterCondition{{}, "Printing.", false}
        << QStringList{"プリンターからの知らせ：Printing."} << false;
    // Two reasons about paper give one phrase, not the same lack told twice.
    QTest::newRow("out of paper, as driverless printers warn of it")
        << PrinterCondition{{"media-empty-warning", "media-needed-warning"}, {}, false}
        << QStringList{"プリンターの状態：用紙がありません"} << true;
    QTest::newRow("out of paper, as an error")
        << PrinterCondition{{"media-empty-error"}, {}, false}
        << QStringList{"プリンターの状態：用紙がありません"} << true;
    // The phrases keep the order of the reasons and are joined with 、 in one line. The ending
    // -report does not make a jam harmless, just as -warning below does not make low toner urgent.
    QTest::newRow("a jam and an open cover, reported")
        << PrinterCondition{{"media-jam-report", "cover-open-warning"}, {}, false}
        << QStringList{"プリンターの状態：紙が詰まっています、カバーが開いています"} << true;
    QTest::newRow("supplies running low: told, and it prints on")
        << PrinterCondition{{"media-low-report", "toner-low-warning"}, {}, false}
        << QStringList{"プリンターの状態：用紙が少なくなっています、トナーが少なくなっています"}
        << false;
    QTest::newRow("offline, as the ipp backend reports it")
        << PrinterCondition{{"offline-report"}, {}, false}
        << QStringList{"プリンターの状態：オフラインです"} << true;
    QTest::newRow("cannot be reached, with CUPS's message")
        << PrinterCondition{{}, "プリンターは現在存在しないか、使用できないようです。", true}
        << QStringList{check, "プリンターからの知らせ：プリンターは現在存在しないか、使用できないよ"
                              "うです。"}
        << true;
    // connecting-to-device adds no line of its own, as the flag already gives the line on checking
    // the connection.
    QTest::newRow("cannot be reached, said once though CUPS connects still")
        << PrinterCondition{{"connecting-to-device"}, {}, true} << QStringList{check} << true;
    QTest::newRow("a reason without words of ours is left to the message")
        << PrinterCondition{{"fuser-over-temp-warning"}, {}, false} << QStringList{} << false;
}

void TestPrinterWords::saysWhatThePrinterNeeds()
{
    QFETCH(PrinterCondition, condition);
    QFETCH(QStringList, lines);
    QFETCH(bool, needsAttention);
    QCOMPARE(ConditionLines(condition), lines);
    QCOMPARE(NeedsAttention(condition), needsAttention);
}

QTEST_APPLESS_MAIN(TestPrinterWords)
#include "tst_printerwords.moc"
