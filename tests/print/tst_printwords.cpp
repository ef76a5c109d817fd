/*
 * Holds the Japanese texts of printing against tables of expected sentences, with no printer,
 * scheduler or event loop. Three pairs of methods each have a data table and a test that runs once
 * per row: a printer's condition goes through ConditionLines and NeedsAttention, a printer's name
 * with a stage and a condition through ProgressWordsOf, and the end of a job through PrintEndText.
 * The expected words are spelled out here and not taken from the code under test, so a change to a
 * sentence has to be made in its rows as well.
 */
#include "printing/PrintWords.h"
#include "reading/ReadingTexts.h"

#include <QTest>

// The words a print job shows, written out whole: what the progress box says of the job and of
// the printer in each condition (and whether the printer keeps the job from printing until
// someone sees to it), and what the user is told of a job that ended held.
class TestPrintWords : public QObject
{
    Q_OBJECT
private slots:
    void saysWhatThePrinterNeeds_data();
    void saysWhatThePrinterNeeds();
    void saysWhereTheJobIs_data();
    void saysWhereTheJobIs();
    void saysWhereAHeldJobWaits_data();
    void saysWhereAHeldJobWaits();
};

void TestPrintWords::saysWhatThePrinterNeeds_data()
{
    // A condition is written as the list of CUPS reasons, the printer's message, and whether the
    // printer cannot be reached.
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
    // Both reasons come down to one sentence, told once; the next row gets the same words from
    // -error, so the ending after the reason's name does not change them.
    QTest::newRow("out of paper, as driverless printers warn of it")
        << PrinterCondition{{"media-empty-warning", "media-needed-warning"}, {}, false}
        << QStringList{"プリンターの状態：用紙がありません"} << true;
    QTest::newRow("out of paper, as an error")
        << PrinterCondition{{"media-empty-error"}, {}, false}
        << QStringList{"プリンターの状態：用紙がありません"} << true;
    // Several reasons share one line, joined by 、 in the order the list gives them, and -report
    // calls for attention here as much as -warning does.
    QTest::newRow("a jam and an open cover, reported")
        << PrinterCondition{{"media-jam-report", "cover-open-warning"}, {}, false}
        << QStringList{"プリンターの状態：紙が詰まっています、カバーが開いています"} << true;
    // Running low is told but does not call for attention, even with -warning: what counts is the
    // reason itself, not how grave its ending makes it.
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
    QTest::newRow("cannot be reached, said once though CUPS connects still")
        << PrinterCondition{{"connecting-to-device"}, {}, true} << QStringList{check} << true;
    // This reason has no sentence, and with an empty message nothing is shown and no attention is
    // asked for, though it ends in -warning.
    QTest::newRow("a reason without words of ours is left to the message")
        << PrinterCondition{{"fuser-over-temp-warning"}, {}, false} << QStringList{} << false;
}

void TestPrintWords::saysWhatThePrinterNeeds()
{
    QFETCH(PrinterCondition, condition);
    QFETCH(QStringList, lines);
    QFETCH(bool, needsAttention);
    QCOMPARE(ConditionLines(condition), lines);
    QCOMPARE(NeedsAttention(condition), needsAttention);
}

void TestPrintWords::saysWhereTheJobIs_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<PrintStage>("stage");
    QTest::addColumn<PrinterCondition>("condition");
    QTest::addColumn<QStringList>("lines"); // the printer's, the state's, then the printer's own
    const PrinterCondition empty{{"media-empty-error"}, {}, false};
    const QString noPaper = "プリンターの状態：用紙がありません";
    QTest::newRow("the printer looked for")
        << QString() << PrintStage::LookingForPrinter << PrinterCondition{}
        << QStringList{"プリンター：（確認中）", "状態：プリンターを確認しています"};
    QTest::newRow("found, the document drawn")
        << "a4" << PrintStage::LookingForPrinter << PrinterCondition{}
        << QStringList{"プリンター：a4", "状態：印刷の用意をしています"};
    // The condition says out of paper, yet no third line is expected: at Sending, as at Cancelling
    // and Reconnecting below, the printer's state is left out.
    QTest::newRow("sent: the printer's words wait for the job to be at it")
        << "a4" << PrintStage::Sending << empty
        << QStringList{"プリンター：a4", "状態：プリンターに送っています"};
    QTest::newRow("waiting behind another job, the printer out of paper")
        << "a4" << PrintStage::Waiting << empty
        << QStringList{"プリンター：a4", "状態：待機中", noPaper};
    QTest::newRow("printing") << "a4" << PrintStage::Printing << PrinterCondition{}
                              << QStringList{"プリンター：a4", "状態：印刷中"};
    // The same stage as in the row before with another condition: a printer that needs attention
    // turns 印刷中 into 印刷が進んでいません and adds its state as a third line.
    QTest::newRow("printing, but the printer needs someone")
        << "a4" << PrintStage::Printing << empty
        << QStringList{"プリンター：a4", "状態：印刷が進んでいません", noPaper};
    QTest::newRow("cancelling") << "a4/kyusei" << PrintStage::Cancelling << empty
                                << QStringList{"プリンター：a4/kyusei", "状態：取り消しています"};
    QTest::newRow("the scheduler gone a moment")
        << "a4" << PrintStage::Reconnecting << empty
        << QStringList{"プリンター：a4", "状態：印刷のシステム（CUPS）に接続し直しています"};
    // The name must come out as given: if it went in before another argument was placed, its %1
    // would be taken for a marker.
    QTest::newRow("a printer's name with a percent sign")
        << "a%1b" << PrintStage::Waiting << PrinterCondition{}
        << QStringList{"プリンター：a%1b", "状態：待機中"};
}

void TestPrintWords::saysWhereTheJobIs()
{
    QFETCH(QString, printer);
    QFETCH(PrintStage, stage);
    QFETCH(PrinterCondition, condition);
    QFETCH(QStringList, lines);
    const ProgressWords words = ProgressWordsOf(printer, stage, condition);
    // The two single texts and the list are joined into one list, so a missing, extra or misplaced
    // line of the printer's state fails the comparison too.
    QCOMPARE(QStringList({words.printer, words.state}) + words.printerState, lines);
}

void TestPrintWords::saysWhereAHeldJobWaits_data()
{
    QTest::addColumn<PrintEnd>("end");
    QTest::addColumn<QString>("text");
    QTest::newRow("held at the printer to be released")
        << PrintEnd{PrintResult::HeldForRelease, {}, "a4", 12}
        << "印刷はプリンター「a4」で保留されています。\nプリンターで印刷を開始してください。";
    // No server is given at the end of this PrintEnd, so the text speaks of the printer's own
    // credentials; the next row gives a server, and the text names it.
    QTest::newRow("held for the printer's credentials")
        << PrintEnd{PrintResult::HeldForAuthentication, {}, "a4", 12}
        << "印刷はプリンター「a4」で保留されています。\n印刷するには、プリンターの認証（ユーザー名"
           "と"
           "パスワード）が必要です。";
    // Held at the shop's print server: where to log in to release it.
    QTest::newRow("held at a print server for a login")
        << PrintEnd{PrintResult::HeldForAuthentication, {}, "shop", 12, "192.0.2.7:631"}
        << "印刷はプリンター「shop」で保留されています。\n印刷するには、印刷のサーバー「192.0.2.7:"
           "631」にユーザー名とパスワードでログインして、この印刷を認証する必要があります。デスクト"
           "ッ"
           "プの印刷待ちの画面で認証するか、お店の管理者に頼んでください。";
    // A pattern for the next row: one call of arg puts the name in for %1 and the job number in
    // for both %2, in the sentence and in the lp command.
    const QString inQueue =
        "印刷はこのコンピューターのプリンター「%1」の印刷待ちで保留されています（ジョブ番号 "
        "%2）。\n印刷するには、デスクトップの印刷待ちの画面でこのジョブを再開するか、端末で「lp "
        "-i %2 -H resume」と入力してください。";
    QTest::newRow("held in this computer's queue, released by the job's number as lp takes it")
        << PrintEnd{PrintResult::HeldInQueue, {}, "held", 7} << inQueue.arg("held", "7");
    // A name is the printer's, never read for the number after it.
    QTest::newRow("a queue whose name holds a percent sign and a digit")
        << PrintEnd{PrintResult::HeldInQueue, {}, "a%2b", 42}
        << QStringLiteral("印刷はこのコンピューターのプリンター「a%2b」の印刷待ちで保留されています"
                          "（ジョブ番号 42）。\n印刷するには、デスクトップの印刷待ちの画面でこの"
                          "ジョブを再開するか、端末で「lp -i 42 -H resume」と入力してください。");
    QTest::newRow("failed: the failure's words")
        << PrintEnd{PrintResult::Failed, PrintFailure{PrintFailure::Kind::PrinterStopped, "a%2b"}}
        << "印刷できませんでした。\nプリンター「a%2b」が停止しています。";
    QTest::newRow("printed: the window's own words") << PrintEnd{PrintResult::Completed} << "";
    QTest::newRow("cancelled: nothing") << PrintEnd{PrintResult::Cancelled} << "";
}

void TestPrintWords::saysWhereAHeldJobWaits()
{
    QFETCH(PrintEnd, end);
    QFETCH(QString, text);
    QCOMPARE(PrintEndText(end, FullWidthNumber), text);
}

QTEST_APPLESS_MAIN(TestPrintWords)
#include "tst_printwords.moc"
