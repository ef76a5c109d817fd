/*
 * Checks the Japanese text shown for a print failure, character by character. Each data row pairs
 * a PrintFailure value with the full message expected, and the two test functions pass that value
 * to PrintFailureText and compare. The first table covers failures under one of two headings,
 * could not print or could not be followed to the end, the second covers jobs whose outcome is
 * unknown and which get neither heading. The rows vary the kind, the printer's name, the detail
 * text, the fate of the sent document, the reason keywords and the server, since each of these can
 * change the wording.
 */
#include "printing/PrintWords.h"
#include "reading/ReadingTexts.h"

#include <QTest>

using Kind = PrintFailure::Kind;
using SentJob = PrintFailure::SentJob;

// The words the user reads for each print failure, written out whole: the one place the tests
// hold them.
class TestPrintFailure : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its table by the _data suffix, so the two names have to change
    // together.
    void saysWhatWentWrong_data();
    void saysWhatWentWrong();
    void aCompletionThatMayNotHavePrintedIsNotCalledAFailure_data();
    void aCompletionThatMayNotHavePrintedIsNotCalledAFailure();
};

void TestPrintFailure::saysWhatWentWrong_data()
{
    // The braces in the rows fill the failure in order: kind, printer name, detail text, what
    // became of the sent document, reason keywords. Trailing parts left out keep their defaults,
    // and {} skips one in the middle. A swapped pair of strings would still compile, so mind the
    // order when adding a row.
    QTest::addColumn<PrintFailure>("failure");
    QTest::addColumn<QString>("text");
    // The slash is part of the name the user sees, and the messages quote it whole.
    const QString q = QStringLiteral("a4/kyusei");
    const auto row = [](const char* name, const PrintFailure& failure, const char* reason) {
        // The + binds tighter than <<, so heading and reason go into the text column as one
        // string.
        QTest::newRow(name) << failure
                            << QStringLiteral("印刷できませんでした。\n") +
                                   QString::fromUtf8(reason);
    };
    // A document left at a scheduler that stopped answering: not said not to have printed.
    const auto keptRow = [](const char* name, const PrintFailure& failure, const char* reason) {
        // Same shape as the other helper with a different heading. The row's author picks the
        // heading by picking the helper; nothing here derives it from the failure.
        QTest::newRow(name) << failure
                            << QStringLiteral("印刷を見届けられませんでした。\n") +
                                   QString::fromUtf8(reason);
    };
    row("document not started", {Kind::DocumentNotStarted}, "印刷を始められません。");
    row("page not started", {Kind::PageNotStarted}, "新しいページを始められません。");
    row("document not ended", {Kind::DocumentNotEnded}, "印刷を終えられません。");
    row("line after the end", {Kind::DocumentAlreadyFinished}, "この印刷はもう終わっています。");
    // The detail text goes into full-width brackets in the middle of the sentence, before the
    // advice to reinstall.
    row("printing module not loaded, with the loader's words",
        {Kind::NoPrintModule, {}, "Cannot load library kyusei-cups.so"},
        "印刷に使う部品を読み込めません（Cannot load library "
        "kyusei-cups.so）。インストールし直してください。");
    // libcups has closed its socket by the time it says it cannot connect: the system's words
    // then would be those of the close, not of the connection.
    row("no scheduler: what to check, and no words of the system's",
        {Kind::NoScheduler, {}, "Bad file descriptor"},
        "印刷のシステム（CUPS）に接続できません。CUPS が動いているか確かめてください。");
    // The detail is a count of seconds in ASCII digits; "12" comes out as １２ through the
    // FullWidthNumber given to PrintFailureText.
    row("exchange timed out, with the time it waited in full-width digits",
        {Kind::SchedulerTimedOut, {}, "12"},
        "印刷のシステム（CUPS）が応答しません（１２秒待ちました）。");
    // With the detail empty the whole bracket goes, not just the number in it.
    row("exchange timed out, the time unknown: no number", {Kind::SchedulerTimedOut},
        "印刷のシステム（CUPS）が応答しません。");
    // The fate of the document follows the reason on a line of its own.
    keptRow("exchange timed out, the document left at the printer",
            {Kind::SchedulerTimedOut, q, "5", SentJob::Kept},
            "印刷のシステム（CUPS）が応答しません（５秒待ちました）。\n"
            "送った印刷は取り消せませんでした。後で印刷されることがあります。");
    // Taken back on the program's own account: the user is told, so that no one waits for it.
    row("exchange timed out, the document taken back",
        {Kind::SchedulerTimedOut, q, "6", SentJob::TakenBack},
        "印刷のシステム（CUPS）が応答しません（６秒待ちました）。\n送った印刷は取り消しました。");
    keptRow("the scheduler went during the job and stayed away",
            {Kind::SchedulerLost, q, {}, SentJob::Kept},
            "印刷のシステム（CUPS）との接続が切れたまま、戻りません。CUPS が止まったようです。\n"
            "送った印刷は取り消せませんでした。後で印刷されることがあります。");
    // No fate is given for the document, so no sentence about taking it back follows; the reason
    // itself says that it is gone and to print again.
    row("the scheduler started again and lost the job", {Kind::JobLost, q},
        "印刷のシステム（CUPS）が印刷の途中で起動し直したので、送った印刷はなくなりました。"
        "もう一度印刷してください。");
    row("the scheduler did not say which job it made, which was taken back",
        {Kind::JobNotFollowed, q, {}, SentJob::TakenBack},
        "印刷のシステム（CUPS）が、送った印刷がどれかを答えないので、印刷を見届けられません。\n"
        "送った印刷は取り消しました。");
    // A document left behind does not by itself bring the other heading: this kind keeps "could
    // not print" even with SentJob::Kept, as do the printer error, the refused job and the failed
    // cancel below.
    row("the scheduler refused to say which job it made, which stays there",
        {Kind::JobNotFollowed, q, "Forbidden", SentJob::Kept},
        "印刷のシステム（CUPS）が、送った印刷がどれかを答えないので、印刷を見届けられません"
        "（Forbidden）。\n送った印刷は取り消せませんでした。後で印刷されることがあります。");
    row("the printer deleted during the job", {Kind::PrinterDeleted, q},
        "プリンター「a4/kyusei」が印刷の途中で削除されました。");
    // The words match those of an exchange that timed out, with and without the seconds, though
    // the kind is another.
    row("job's thread silent", {Kind::SchedulerSilent}, "印刷のシステム（CUPS）が応答しません。");
    row("job's thread silent, the seconds waited", {Kind::SchedulerSilent, {}, "37"},
        "印刷のシステム（CUPS）が応答しません（３７秒待ちました）。");
    // Without a server, the detail stands alone as the reason, with no sentence or brackets around
    // it. The same kind with a server, further down, wraps it in a sentence.
    row("scheduler error: CUPS's own words", {Kind::SchedulerError, {}, "Bad Request"},
        "Bad Request");
    keptRow("scheduler error, the document left at the printer",
            {Kind::SchedulerError, q, "Bad Request", SentJob::Kept},
            "Bad Request\n送った印刷は取り消せませんでした。後で印刷されることがあります。");
    row("no default printer", {Kind::NoDefaultPrinter}, "既定のプリンターがありません。");
    // The name turns "there is no default printer" into "the default printer was not found".
    row("a default printer that is gone", {Kind::NoDefaultPrinter, QStringLiteral("Gone")},
        "既定のプリンター「Gone」が見つかりません。");
    row("printer not accepting", {Kind::PrinterNotAccepting, q},
        "プリンター「a4/kyusei」は印刷を受け付けていません。");
    row("printer stopped before sending", {Kind::PrinterStopped, q},
        "プリンター「a4/kyusei」が停止しています。");
    // For a stopped printer the document's fate is worked into the sentence itself, with no second
    // line. The next row differs too: a document left there will print once the printer resumes,
    // which is more definite than the usual "may print later".
    row("printer stopped, the document taken back",
        {Kind::PrinterStopped, q, {}, SentJob::TakenBack},
        "プリンター「a4/kyusei」が停止しているので、送った印刷は取り消しました。");
    row("printer stopped, the document left at it", {Kind::PrinterStopped, q, {}, SentJob::Kept},
        "プリンター「a4/"
        "kyusei」が停止しています。送った印刷は、プリンターが再開されると印刷されます。");
    // The detail's own full stop stays inside the brackets, and the sentence's 。 still follows.
    row("job refused, with CUPS's words", {Kind::JobRefused, q, "Destination not accepting jobs."},
        "プリンター「a4/kyusei」が印刷を受け付けませんでした（Destination not accepting jobs.）。");
    // The keyword is translated: canceled-at-device is shown as プリンターで取り消されました.
    row("job cancelled at the printer, by its reason",
        {Kind::JobCancelled, q, {}, SentJob::None, {"canceled-at-device"}},
        "プリンター「a4/kyusei」で印刷が取り消されました（プリンターで取り消されました）。");
    // Same reason as the row before, but now a detail text is present, and it replaces the
    // translated keyword instead of joining it.
    row("CUPS's words over its reasons",
        {Kind::JobCancelled, q, "Canceled at the printer.", SentJob::None, {"canceled-at-device"}},
        "プリンター「a4/kyusei」で印刷が取り消されました（Canceled at the printer.）。");
    row("CUPS's words kept whole, commas and all",
        {Kind::JobAborted, q, "Filter failed, see the log"},
        "プリンター「a4/kyusei」で印刷が中断されました（Filter failed, see the log）。");
    // Two reasons go in and one phrase comes out: job-canceled-by-user has words,
    // processing-to-stop-point is dropped, and no separator is left behind.
    row("job cancelled, CUPS's reasons only",
        {Kind::JobCancelled,
         q,
         {},
         SentJob::None,
         {"job-canceled-by-user", "processing-to-stop-point"}},
        "プリンター「a4/kyusei」で印刷が取り消されました（利用者が取り消しました）。");
    // A job that has ended is no longer being stopped, whatever reason CUPS leaves on it.
    row("job aborted, CUPS's stale reason left out",
        {Kind::JobAborted, q, {}, SentJob::None, {"processing-to-stop-point"}},
        "プリンター「a4/kyusei」で印刷が中断されました。");
    // CUPS's own keywords say what the scheduler is doing, nothing a person can act on.
    row("job aborted, CUPS's own cups- reasons only: no keyword shown",
        {Kind::JobAborted,
         q,
         {},
         SentJob::None,
         {"cups-waiting-for-job-completed", "cups-ipp-conformance-failure-report"}},
        "プリンター「a4/kyusei」で印刷が中断されました。");
    // Reasons keep their order and are joined with 、. A keyword with no translation is shown as it
    // is, here next to the translated media-jam-error.
    row("a reason without words of its own, as CUPS named it",
        {Kind::PrinterError,
         q,
         {},
         SentJob::TakenBack,
         {"fuser-over-temp-error", "media-jam-error"}},
        "プリンター「a4/kyusei」がエラーを知らせています（fuser-over-temp-error、"
        "紙が詰まっています）。\n送った印刷は取り消しました。");
    row("job cancelled at the printer, CUPS silent", {Kind::JobCancelled, q},
        "プリンター「a4/kyusei」で印刷が取り消されました。");
    row("job aborted, with CUPS's words", {Kind::JobAborted, q, "Filter failed"},
        "プリンター「a4/kyusei」で印刷が中断されました（Filter failed）。");
    row("printer error, the document taken back",
        {Kind::PrinterError, q, {}, SentJob::TakenBack, {"media-empty-error"}},
        "プリンター「a4/"
        "kyusei」がエラーを知らせています（用紙がありません）。\n送った印刷は取り消しました。");
    // The exception to detail text winning over reasons: this message only reports progress, so it
    // is dropped and the reason media-empty-error is shown. Were it kept, the user would not learn
    // that the paper is out.
    row("printer error, with its queue's message only what CUPS's backend is doing",
        {Kind::PrinterError,
         q,
         "Waiting for job to complete.",
         SentJob::TakenBack,
         {"media-empty-error"}},
        "プリンター「a4/kyusei」がエラーを知らせています（用紙がありません）。\n"
        "送った印刷は取り消しました。");
    row("printer error, the document left at it",
        {Kind::PrinterError, q, {}, SentJob::Kept, {"media-empty-error"}},
        "プリンター「a4/kyusei」がエラーを知らせています（用紙がありません）。\n"
        "送った印刷は取り消せませんでした。後で印刷されることがあります。");
    // Here a similar waiting message is shown, since the job carries no reasons that could explain
    // the stop.
    row("job stopped, with CUPS's words, the document taken back",
        {Kind::JobStopped, q, "Waiting for printer", SentJob::TakenBack},
        "プリンター「a4/kyusei」で印刷が止まったままです（Waiting for "
        "printer）。\n送った印刷は取り消しました。");
    // The failure is itself that the document could not be taken back, so the sentence appears
    // once, not as a reason and again as the document's fate.
    row("the user's cancel did not reach the job", {Kind::NotTakenBack, q, {}, SentJob::Kept},
        "送った印刷は取り消せませんでした。後で印刷されることがあります。");

    // A shop's print server on another computer: the words say which one, so that the clerk
    // looks at the server, not at this computer's CUPS.
    const QString server = QStringLiteral("192.0.2.7:631");
    // Takes the failure by value, so it fills in the server on its own copy and returns that. The
    // rows can then keep the short brace form and add the server around it.
    const auto at = [&server](PrintFailure failure) {
        failure.server = server;
        return failure;
    };
    // The detail "Connection refused" does not appear in the text, just as the local row for this
    // kind leaves its detail out.
    row("the server refuses the connection", at({Kind::NoScheduler, {}, "Connection refused"}),
        "印刷のサーバー「192.0.2.7:631」に接続できません。"
        "そのコンピューターと CUPS が動いているか、ネットワークを確かめてください。");
    row("the server is silent, the document taken back",
        at({Kind::SchedulerTimedOut, q, "7", SentJob::TakenBack}),
        "印刷のサーバー「192.0.2.7:631」が応答しません（７秒待ちました）。\n"
        "送った印刷は取り消しました。");
    // The heading follows the same choice as without a server; the reason names the server and
    // says that its CUPS seems to have stopped, not this computer's.
    keptRow("the server went during the job", at({Kind::SchedulerLost, q, {}, SentJob::Kept}),
            "印刷のサーバー「192.0.2.7:631」との接続が切れたまま、戻りません。"
            "サーバーの CUPS が止まったようです。\n"
            "送った印刷は取り消せませんでした。後で印刷されることがあります。");
    row("the server's error, with its words", at({Kind::SchedulerError, {}, "Bad Request"}),
        "印刷のサーバー「192.0.2.7:631」がエラーを返しました（Bad Request）。");
    // For this kind the detail is the place that named the printer, not an error message. It
    // follows the name as （PRINTER の設定）, so the user knows which setting to correct.
    row("the server's default printer is gone, named by PRINTER",
        at({Kind::NoDefaultPrinter, "oldqueue", "PRINTER"}),
        "既定のプリンター「oldqueue」（PRINTER の設定）が印刷のサーバー「192.0.2.7:631」に"
        "見つかりません。");
    row("the server has no default printer", at({Kind::NoDefaultPrinter}),
        "印刷のサーバー「192.0.2.7:631」に既定のプリンターがありません。");
    // The source of the name is shown without a server too, here as a file path.
    row("a default of the user's lpoptions that is gone",
        {Kind::NoDefaultPrinter, "oldqueue", "~/.cups/lpoptions"},
        "既定のプリンター「oldqueue」（~/.cups/lpoptions の設定）が見つかりません。");
    // The detail sits between the failure and the advice, so the library's words stay next to what
    // they explain.
    row("no encrypted connection to the server",
        at({Kind::EncryptionFailed, {}, "Encryption is not supported."}),
        "印刷のサーバー「192.0.2.7:631」と暗号化（TLS）した接続ができません"
        "（Encryption is not supported.）。暗号化の設定（client.conf の Encryption）と"
        "サーバーの証明書を、お店の管理者に確かめてもらってください。");
    // The name is a plain queue name here, and the text says which printer asks for the login. In
    // the next row, with neither name nor server, the sentence speaks of this computer's CUPS and
    // mentions no printer.
    row("the server wants a login to print", at({Kind::LoginNeeded, "shop"}),
        "印刷のサーバー「192.0.2.7:631」は、プリンター「shop」で印刷するのにユーザー名と"
        "パスワードを求めています。このプログラムはパスワードを尋ねません。\n"
        "このコンピューターから印刷できるよう、お店の管理者に頼むか、デスクトップの印刷の設定で"
        "ユーザー名とパスワードを登録してください。");
    row("this computer's scheduler wants a login", {Kind::LoginNeeded},
        "印刷のシステム（CUPS）は、印刷するのにユーザー名とパスワードを求めています。"
        "このプログラムはパスワードを尋ねません。\n"
        "このコンピューターから印刷できるよう、お店の管理者に頼むか、デスクトップの印刷の設定で"
        "ユーザー名とパスワードを登録してください。");
    row("a document refused and left at the printer",
        {Kind::JobRefused, q, "Request Entity Too Large", SentJob::Kept},
        "プリンター「a4/kyusei」が印刷を受け付けませんでした（Request Entity Too Large）。\n"
        "送った印刷は取り消せませんでした。後で印刷されることがあります。");
}

void TestPrintFailure::saysWhatWentWrong()
{
    QFETCH(PrintFailure, failure);
    QFETCH(QString, text);
    // Compares the whole text, so punctuation, line breaks and full-width digits count as much as
    // the words.
    QCOMPARE(PrintFailureText(failure, FullWidthNumber), text);
}

// Neither that the page came out nor that it did not: what to look at, and what to do.
void TestPrintFailure::aCompletionThatMayNotHavePrintedIsNotCalledAFailure_data()
{
    // No helper adds a heading here: each text is written out from its first character, and a
    // heading in front of it would fail the row.
    QTest::addColumn<PrintFailure>("failure");
    QTest::addColumn<QString>("text");
    const QString a4 = QStringLiteral("a4");
    QTest::newRow("the printer restarted during the job")
        << PrintFailure{Kind::MaybeNotPrinted, a4}
        << QStringLiteral("プリンター「a4」は印刷を終えたと知らせましたが、途中で再起動したようで、"
                          "印刷されていないことがあります。\n"
                          "用紙が出ていなければ、もう一度印刷してください。");
    // Same closing advice as the row before, but the doubt comes from an earlier loss the printer
    // still reports, not from a restart during this job.
    QTest::newRow("the printer said from before that it had lost a job")
        << PrintFailure{Kind::NotConfirmed, a4}
        << QStringLiteral("プリンター「a4」は印刷を終えたと知らせましたが、前に印刷をなくしたことが"
                          "あると知らせたままなので、印刷されたかどうかを確かめられません。\n"
                          "用紙が出ていなければ、もう一度印刷してください。");
    // The same kind as the row before, told apart by its detail: a server name there changes the
    // explanation to a job that was passed on. The name goes in the detail, not in the failure's
    // server member.
    QTest::newRow("the print server it was passed on to does not confirm it")
        << PrintFailure{Kind::NotConfirmed, QStringLiteral("relay"), QStringLiteral("server:631")}
        << QStringLiteral("プリンター「relay」の印刷は印刷サーバー（server:631）に渡されましたが、"
                          "そこで印刷されたことを確かめられませんでした。\n"
                          "用紙が出ていなければ、もう一度印刷してください。");
    // The text sends the user to the named printer to look, since the job left no word of how it
    // ended.
    QTest::newRow("the job gone without its end told")
        << PrintFailure{Kind::JobVanished, QStringLiteral("a4/kyusei")}
        << QStringLiteral("送った印刷が、どう終わったかを知らせないまま印刷のシステム（CUPS）から"
                          "消えました。印刷されたかどうか、プリンター「a4/kyusei」で確かめてくださ"
                          "い。\n用紙が出ていなければ、もう一度印刷してください。");
}

void TestPrintFailure::aCompletionThatMayNotHavePrintedIsNotCalledAFailure()
{
    QFETCH(PrintFailure, failure);
    QFETCH(QString, text);
    // Goes through the same function as the ordinary failures, so a caller needs no separate path
    // for doubtful endings.
    QCOMPARE(PrintFailureText(failure, FullWidthNumber), text);
}

// Creates no application object, so PrintFailureText has to work without one for these tests to
// run.
QTEST_APPLESS_MAIN(TestPrintFailure)
#include "tst_printfailure.moc"
