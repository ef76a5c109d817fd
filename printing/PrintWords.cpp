/*
 * Turns what a print run reports, as stages, printer conditions, results and failures, into the
 * Japanese sentences shown to the user. CUPS keywords are stripped of their severity and looked up
 * in fixed tables. ReasonInWords lets an unknown keyword through as it stands, while the lines on
 * a printer's condition leave it out. A failure's text is a heading and a reason, unless Untold
 * finds that the outcome is simply not known, in which case its text stands alone. PrintEndText
 * hands failed jobs to PrintFailureText and words the held ones itself. Nothing is kept between
 * calls but constant tables and sentences.
 */
#include "printing/PrintWords.h"

#include <QHash>
#include <QStringList>

namespace
{

// Keywords without their severity: a printer says media-empty-error, -warning or -report as it
// judges the state, and the person at it has the same thing to do. Each keeps the job from
// printing until someone sees to it.
const QHash<QString, QString>& ActionWords()
{
    // Built at the first call and handed out by reference from then on. A keyword added here does
    // more than gain words: NeedsAttention reads this table, so the progress box will also say
    // that printing is not moving. Two keywords may share one sentence, as media-empty and
    // media-needed do, since WordsOf drops repeats.
    static const QHash<QString, QString> words{
        {QStringLiteral("media-empty"), QStringLiteral("用紙がありません")},
        {QStringLiteral("media-needed"), QStringLiteral("用紙がありません")},
        {QStringLiteral("media-jam"), QStringLiteral("紙が詰まっています")},
        {QStringLiteral("toner-empty"), QStringLiteral("トナーがありません")},
        {QStringLiteral("marker-supply-empty"), QStringLiteral("インクまたはトナーがありません")},
        {QStringLiteral("door-open"), QStringLiteral("ふたが開いています")},
        {QStringLiteral("cover-open"), QStringLiteral("カバーが開いています")},
        {QStringLiteral("input-tray-missing"), QStringLiteral("用紙トレイがありません")},
        {QStringLiteral("output-area-full"), QStringLiteral("排紙トレイがいっぱいです")},
        {QStringLiteral("offline"), QStringLiteral("オフラインです")},
        {QStringLiteral("connecting-to-device"), QStringLiteral("プリンターに接続できません")},
        {QStringLiteral("timed-out"), QStringLiteral("プリンターが応答しません")},
        {QStringLiteral("shutdown"), QStringLiteral("プリンターの電源が切れています")},
    };
    return words;
}

// Supplies running out: worth knowing, while the printer prints on.
const QHash<QString, QString>& NoticeWords()
{
    static const QHash<QString, QString> words{
        {QStringLiteral("media-low"), QStringLiteral("用紙が少なくなっています")},
        {QStringLiteral("toner-low"), QStringLiteral("トナーが少なくなっています")},
        {QStringLiteral("marker-supply-low"),
         QStringLiteral("インクまたはトナーが少なくなっています")},
    };
    return words;
}

// A job's ending reasons, which say who ended it.
const QHash<QString, QString>& EndingWords()
{
    static const QHash<QString, QString> words{
        {QStringLiteral("job-canceled-by-user"), QStringLiteral("利用者が取り消しました")},
        {QStringLiteral("job-canceled-by-operator"), QStringLiteral("管理者が取り消しました")},
        {QStringLiteral("job-canceled-at-device"), QStringLiteral("プリンターで取り消されました")},
        {QStringLiteral("canceled-at-device"), QStringLiteral("プリンターで取り消されました")},
        {QStringLiteral("aborted-by-system"), QStringLiteral("印刷のシステムが中断しました")},
        {QStringLiteral("job-aborted-by-system"), QStringLiteral("印刷のシステムが中断しました")},
    };
    return words;
}

// What CUPS says of its own work, or of a job's progress, rather than of the printer.
bool OnlyProgress(const QString& reason)
{
    // Matched whole, against the reason as it came, severity and all. The cups- prefix below
    // covers a whole family of keywords, so those need no entry here.
    static const QStringList progress{
        QStringLiteral("none"),         QStringLiteral("processing-to-stop-point"),
        QStringLiteral("job-printing"), QStringLiteral("job-incoming"),
        QStringLiteral("job-queued"),   QStringLiteral("job-completed-successfully"),
        QStringLiteral("paused"),
    };
    return progress.contains(reason) || reason.startsWith(QLatin1String("cups-"));
}

// Takes off one ending at most: media-empty-error (17 characters) loses 6 and becomes media-empty.
// A reason with none of the three endings comes back unchanged, so the tables must hold their
// keywords bare.
QString WithoutSeverity(const QString& reason)
{
    for (QLatin1StringView severity : {QLatin1StringView("-error"), QLatin1StringView("-warning"),
                                       QLatin1StringView("-report")}) {
        if (reason.endsWith(severity))
            return reason.chopped(severity.size());
    }
    return reason;
}

} // namespace

// Also given free text, such as a failure's detail, by InWords: what is in no table comes back
// word for word, and empty text stays empty.
QString ReasonInWords(const QString& reason)
{
    // Must come before the lookups: a progress reason has no entry in the tables and would
    // otherwise be shown to the user as a bare keyword.
    if (OnlyProgress(reason))
        return QString();
    const QString keyword = WithoutSeverity(reason);
    // Pointers, so that the list does not copy the tables. constFind tells a missing keyword from
    // a found one without adding anything to the table.
    for (const QHash<QString, QString>* table : {&ActionWords(), &NoticeWords()}) {
        if (const auto words = table->constFind(keyword); words != table->cend())
            return *words;
    }
    // Looked up by the full reason, not the shortened keyword. The second argument is the
    // fallback, so an unknown reason keeps its severity when shown.
    return EndingWords().value(reason, reason);
}

namespace
{

// The reasons of the condition that have words in table, each said once.
QStringList WordsOf(const PrinterCondition& condition, const QHash<QString, QString>& table)
{
    // Keeps the order in which the printer gave its reasons. Two keywords with the same words
    // count once: media-empty-error and media-needed-report together give a single 用紙がありません.
    QStringList said;
    for (const QString& reason : condition.reasons) {
        // A keyword not in the table gives an empty string, which the next test skips. Unlike
        // ReasonInWords, this drops unknown reasons instead of showing them.
        const QString words = table.value(WithoutSeverity(reason));
        if (!words.isEmpty() && !said.contains(words))
            said.append(words);
    }
    return said;
}

} // namespace

// A reason missing from ActionWords, be it low toner or an unknown keyword, does not count.
// ProgressWordsOf relies on this to choose between 印刷中 and 印刷が進んでいません.
bool NeedsAttention(const PrinterCondition& condition)
{
    return condition.unreachable || !WordsOf(condition, ActionWords()).isEmpty();
}

// Gives up to three lines, in a fixed order: unreachable, the reasons joined into one line, the
// printer's message. Each is left out when it has nothing to say, so the list may be empty.
QStringList ConditionLines(const PrinterCondition& condition)
{
    QStringList lines;
    if (condition.unreachable)
        lines.append(
            QStringLiteral("プリンターに接続できません。"
                           "プリンターの電源、ケーブル、ネットワークを確かめてください。"));
    // What stops the printer comes before what is merely low, whatever order the printer used:
    // media-low, door-open reads ふたが開いています、用紙が少なくなっています. The text removed below must stay equal to
    // the one ActionWords gives for connecting-to-device, or the box says the same thing twice.
    QStringList words = WordsOf(condition, ActionWords()) + WordsOf(condition, NoticeWords());
    // Said in the line above, with what to check.
    if (condition.unreachable)
        words.removeAll(QStringLiteral("プリンターに接続できません"));
    // Tested after the removal above, which may have taken the only words there were.
    if (!words.isEmpty())
        lines.append(QStringLiteral("プリンターの状態：%1").arg(words.join(QStringLiteral("、"))));
    // Trimmed first, so that a message of blanks alone, or none with blanks around it, adds no
    // line.
    const QString message = condition.message.trimmed();
    if (!message.isEmpty() && message != QStringLiteral("none"))
        lines.append(QStringLiteral("プリンターからの知らせ：%1").arg(message));
    return lines;
}

namespace
{

// Each in words, once; none for what a person need not read.
QStringList InWords(const QStringList& told)
{
    // Goes through ReasonInWords, so a reason without words of its own is kept as it stands, where
    // WordsOf would drop it.
    QStringList said;
    for (const QString& part : told) {
        const QString words = ReasonInWords(part);
        if (!words.isEmpty() && !said.contains(words))
            said.append(words);
    }
    return said;
}

// What CUPS said of the failure, in brackets: its own detail, else its reasons in words (for a
// printer's error the other way round); nothing when it said nothing a person need read.
QString InBrackets(const PrintFailure& failure)
{
    // A printer's message is often only what CUPS's backend is doing (Waiting for job to
    // complete.).
    const bool reasonsFirst = failure.kind == PrintFailure::Kind::PrinterError;
    // A source counts as silent when nothing in it is worth reading, not just when it is empty.
    // For a printer error with media-jam-error and the detail quoted above, the result is
    // （紙が詰まっています）; were its only reason none, the detail would be shown instead.
    QStringList said = InWords(reasonsFirst ? failure.reasons : QStringList{failure.detail});
    if (said.isEmpty())
        said = InWords(reasonsFirst ? QStringList{failure.detail} : failure.reasons);
    // Empty without the brackets, so that callers can put the result just before their full stop
    // and have it vanish: 中断されました。
    if (said.isEmpty())
        return QString();
    return QStringLiteral("（%1）").arg(said.join(QStringLiteral("、")));
}

// Why the plugin cannot be used, naming its file.
QString PrintModuleFault(const PrintFailure& failure)
{
    using Kind = PrintFailure::Kind;
    // For these kinds the detail holds the file's path. NoPrintModule has no sentence here and
    // reaches the default, which passes its detail on as it is.
    const QString& path = failure.detail;
    switch (failure.kind) {
    case Kind::PrintModuleMissing:
        return QStringLiteral("%1 がありません").arg(path);
    case Kind::PrintModuleIsAFolder:
        return QStringLiteral("%1 はファイルではなくフォルダーです").arg(path);
    case Kind::PrintModuleUnreadable:
        return QStringLiteral("%1 を読む権限がありません").arg(path);
    case Kind::PrintModuleEmpty:
        return QStringLiteral("%1 は空のファイルです").arg(path);
    case Kind::PrintModuleTruncated:
        return QStringLiteral("%1 は途中で切れています").arg(path);
    case Kind::PrintModuleNotAPlugin:
        return QStringLiteral("%1 はこのプログラムの部品ではありません").arg(path);
    case Kind::PrintModuleOfAnotherBuild:
        return QStringLiteral("%1 はこのプログラムと版が合いません").arg(path);
    default:
        return failure.detail;
    }
}

// Used both after a reason, on a line of its own, and as the whole reason of NotTakenBack, so it
// must make sense alone.
const QString KeptWarning =
    QStringLiteral("送った印刷は取り消せませんでした。後で印刷されることがあります。");
// Also closes the sentence on a stopped printer, after 停止しているので、, so it has to read well both
// alone and as the end of a clause.
const QString TakenBack = QStringLiteral("送った印刷は取り消しました。");

// The scheduler as the user knows it: this computer's printing system, or the shop's server by
// its address.
QString Scheduler(const PrintFailure& failure)
{
    // An empty server means the scheduler of this computer. Reason makes the same test for remote,
    // and the two must agree.
    return failure.server.isEmpty() ? QStringLiteral("印刷のシステム（CUPS）")
                                    : QStringLiteral("印刷のサーバー「%1」").arg(failure.server);
}

// The part below the heading that PrintFailureText puts first. number is called just for the
// seconds waited. A kind outside the list, possible since FromPrintWork casts a plain int, ends in
// an empty string.
QString Reason(const PrintFailure& failure, QString (*number)(int))
{
    using Kind = PrintFailure::Kind;
    using SentJob = PrintFailure::SentJob;
    const QString& printer = failure.printer;
    const QString said = InBrackets(failure);
    const QString scheduler = Scheduler(failure);
    const bool kept = failure.sent == SentJob::Kept;
    const bool remote = !failure.server.isEmpty();
    // What became of a document already sent, where one was.
    const QString sentFate = failure.sent == SentJob::None
                                 ? QString()
                                 : QLatin1Char('\n') + (kept ? KeptWarning : TakenBack);
    // Unlike sentFate, this has no silent case: whatever is not Kept reads as taken back, None
    // included. Use it just for kinds that arise once a document has been sent.
    const QString fate = QLatin1Char('\n') + (kept ? KeptWarning : TakenBack);
    switch (failure.kind) {
    case Kind::DocumentNotStarted:
        return QStringLiteral("印刷を始められません。");
    case Kind::PageNotStarted:
        return QStringLiteral("新しいページを始められません。");
    case Kind::DocumentNotEnded:
        return QStringLiteral("印刷を終えられません。");
    case Kind::DocumentAlreadyFinished:
        return QStringLiteral("この印刷はもう終わっています。");
    // One sentence for the seven faults of the file and for NoPrintModule, with the particular
    // fault in its brackets. What became of a sent document is not told here.
    case Kind::PrintModuleMissing:
    case Kind::PrintModuleIsAFolder:
    case Kind::PrintModuleUnreadable:
    case Kind::PrintModuleEmpty:
    case Kind::PrintModuleTruncated:
    case Kind::PrintModuleNotAPlugin:
    case Kind::PrintModuleOfAnotherBuild:
    case Kind::NoPrintModule:
        return QStringLiteral(
                   "印刷に使う部品を読み込めません（%1）。インストールし直してください。")
            .arg(PrintModuleFault(failure));
    // The brackets around the choice matter: + binds tighter than ?:, so without them sentFate
    // would be added to the local wording alone.
    case Kind::NoScheduler:
        return (remote ? QStringLiteral("%1に接続できません。そのコンピューターと CUPS "
                                        "が動いているか、ネットワークを確かめてください。")
                             .arg(scheduler)
                       : QStringLiteral("印刷のシステム（CUPS）に接続できません。"
                                        "CUPS が動いているか確かめてください。")) +
               sentFate;
    // The detail is the wait in seconds, as digits: 30 becomes （30秒待ちました）, written the caller's
    // way, and an empty detail leaves the brackets out. Both values go into one arg call, which
    // fills the places in a single pass, so a percent sign in the server's address is not taken
    // for a place to fill.
    case Kind::SchedulerTimedOut:
    case Kind::SchedulerSilent:
        return QStringLiteral("%1が応答しません%2。")
                   .arg(scheduler, failure.detail.isEmpty()
                                       ? QString()
                                       : QStringLiteral("（%1秒待ちました）")
                                             .arg(number(failure.detail.toInt()))) +
               sentFate;
    case Kind::SchedulerLost:
        return QStringLiteral("%1との接続が切れたまま、戻りません。%2")
                   .arg(scheduler, remote ? QStringLiteral("サーバーの CUPS が止まったようです。")
                                          : QStringLiteral("CUPS が止まったようです。")) +
               sentFate;
    case Kind::EncryptionFailed:
        return QStringLiteral("%1と暗号化（TLS）した接続ができません%2。"
                              "暗号化の設定（client.conf の Encryption）とサーバーの証明書を、"
                              "お店の管理者に確かめてもらってください。")
                   .arg(scheduler, said) +
               sentFate;
    // The clause naming the printer drops out when no printer is known yet, and the sentence still
    // reads whole.
    case Kind::LoginNeeded:
        return QStringLiteral("%1は、%2印刷するのにユーザー名とパスワードを求めています。"
                              "このプログラムはパスワードを尋ねません。\n"
                              "このコンピューターから印刷できるよう、お店の管理者に頼むか、"
                              "デスクトップの印刷の設定でユーザー名とパスワードを"
                              "登録してください。")
                   .arg(scheduler, printer.isEmpty()
                                       ? QString()
                                       : QStringLiteral("プリンター「%1」で").arg(printer)) +
               sentFate;
    // No sentFate here: the sentence itself says that the sent job is gone, and a line about its
    // being cancelled or kept would contradict it.
    case Kind::JobLost:
        return QStringLiteral("%1が印刷の途中で起動し直したので、"
                              "送った印刷はなくなりました。もう一度印刷してください。")
            .arg(scheduler);
    case Kind::JobNotFollowed:
        return QStringLiteral("%1が、送った印刷がどれかを答えないので、"
                              "印刷を見届けられません%2。")
                   .arg(scheduler, said) +
               fate;
    case Kind::PrinterDeleted:
        return QStringLiteral("プリンター「%1」が印刷の途中で削除されました。").arg(printer);
    // Three wordings: without a detail, a general sentence; from a server, the detail in brackets
    // after the server's name; from this computer, the detail alone.
    case Kind::SchedulerError:
        return (failure.detail.isEmpty() ? QStringLiteral("%1がエラーを返しました。").arg(scheduler)
                : remote ? QStringLiteral("%1がエラーを返しました（%2）。")
                               .arg(scheduler, failure.detail)
                         : failure.detail) +
               sentFate;
    // An empty printer means that no default is set; a name means that one is set but cannot be
    // found. The detail, when there is one, tells whose setting named it. The braces are needed
    // because named is initialised here, and later case labels may not jump past that.
    case Kind::NoDefaultPrinter: {
        if (printer.isEmpty())
            return remote ? QStringLiteral("%1に既定のプリンターがありません。").arg(scheduler)
                          : QStringLiteral("既定のプリンターがありません。");
        const QString named = failure.detail.isEmpty()
                                  ? QStringLiteral("既定のプリンター「%1」").arg(printer)
                                  : QStringLiteral("既定のプリンター「%1」（%2 の設定）")
                                        .arg(printer, failure.detail);
        return remote ? QStringLiteral("%1が%2に見つかりません。").arg(named, scheduler)
                      : QStringLiteral("%1が見つかりません。").arg(named);
    }
    case Kind::PrinterNotAccepting:
        return QStringLiteral("プリンター「%1」は印刷を受け付けていません。").arg(printer);
    case Kind::PrinterStopped:
        // Worded by fate here in place of sentFate, because a job kept at a stopped printer has a
        // known future: it prints once the printer is resumed, which KeptWarning would not say.
        switch (failure.sent) {
        case SentJob::None:
            return QStringLiteral("プリンター「%1」が停止しています。").arg(printer);
        case SentJob::TakenBack:
            return QStringLiteral("プリンター「%1」が停止しているので、").arg(printer) + TakenBack;
        case SentJob::Kept:
            return QStringLiteral("プリンター「%1」が停止しています。").arg(printer) +
                   QStringLiteral("送った印刷は、プリンターが再開されると印刷されます。");
        }
        // Reached just by a fate outside the three, and leads to the empty string at the end.
        break;
    case Kind::JobRefused:
        return QStringLiteral("プリンター「%1」が印刷を受け付けませんでした（%2）。")
                   .arg(printer, failure.detail) +
               sentFate;
    // Here and for JobAborted the job has already ended, so nothing is added about taking it back.
    case Kind::JobCancelled:
        return QStringLiteral("プリンター「%1」で印刷が取り消されました%2。").arg(printer, said);
    case Kind::JobAborted:
        return QStringLiteral("プリンター「%1」で印刷が中断されました%2。").arg(printer, said);
    case Kind::PrinterError:
        return QStringLiteral("プリンター「%1」がエラーを知らせています%2。").arg(printer, said) +
               fate;
    case Kind::JobStopped:
        return QStringLiteral("プリンター「%1」で印刷が止まったままです%2。").arg(printer, said) +
               fate;
    case Kind::NotTakenBack:
        return KeptWarning;
    // Worded by Untold, which PrintFailureText asks first, so these give no reason here. They are
    // listed so that the switch names them without a default, and a compiler can warn when a new
    // kind is left out.
    case Kind::JobVanished:
    case Kind::MaybeNotPrinted:
    case Kind::NotConfirmed:
        break;
    }
    return QString();
}

// Follows a line break in each text of Untold, so the advice is the same whichever way the outcome
// was lost.
const QString LookAtThePaper = QStringLiteral("用紙が出ていなければ、もう一度印刷してください。");

// What the printer or the scheduler left untold, in words that claim neither that the page
// came out nor that it did not; nothing for a failure.
QString Untold(const PrintFailure& failure)
{
    using Kind = PrintFailure::Kind;
    const QString& printer = failure.printer;
    // An empty result is the signal that this is an ordinary failure, so each kind handled here
    // must return some text.
    switch (failure.kind) {
    case Kind::JobVanished:
        return QStringLiteral("送った印刷が、どう終わったかを知らせないまま印刷のシステム（CUPS）"
                              "から消えました。印刷されたかどうか、プリンター「%1」で確かめてくだ"
                              "さい。\n")
                   .arg(printer) +
               LookAtThePaper;
    case Kind::MaybeNotPrinted:
        return QStringLiteral("プリンター「%1」は印刷を終えたと知らせましたが、"
                              "途中で再起動したようで、印刷されていないことがあります。\n")
                   .arg(printer) +
               LookAtThePaper;
    case Kind::NotConfirmed:
        // Here the detail is the name of the print server that took the job over. Without one, the
        // doubt comes from the printer still reporting an earlier loss, and the second text is
        // used.
        if (!failure.detail.isEmpty())
            return QStringLiteral("プリンター「%1」の印刷は印刷サーバー（%2）に渡されましたが、"
                                  "そこで印刷されたことを確かめられませんでした。\n")
                       .arg(printer, failure.detail) +
                   LookAtThePaper;
        return QStringLiteral("プリンター「%1」は印刷を終えたと知らせましたが、前に印刷をなく"
                              "したことがあると知らせたままなので、印刷されたかどうかを確かめ"
                              "られません。\n")
                   .arg(printer) +
               LookAtThePaper;
    default:
        return QString();
    }
}

// Whether the failure is of the scheduler, or of the link to it, rather than of the printer.
bool OfTheScheduler(PrintFailure::Kind kind)
{
    using Kind = PrintFailure::Kind;
    // Decides the heading alone, and just for a document left at the scheduler. A new kind about
    // the scheduler has to be added here, or it falls to the default and is told as a plain
    // failure to print.
    switch (kind) {
    case Kind::NoScheduler:
    case Kind::SchedulerTimedOut:
    case Kind::SchedulerSilent:
    case Kind::SchedulerError:
    case Kind::SchedulerLost:
    case Kind::EncryptionFailed:
    case Kind::LoginNeeded:
        return true;
    default:
        return false;
    }
}

} // namespace

QString PrintFailureText(const PrintFailure& failure, QString (*number)(int))
{
    // Asked first, because both headings below claim more than is known in these cases. With
    // SchedulerLost, a Kept job gets 見届けられませんでした, while one TakenBack gets 印刷できませんでした.
    const QString untold = Untold(failure);
    if (!untold.isEmpty())
        return untold;
    // A document left at a scheduler that stopped answering may well print: nothing says it
    // did not.
    if (failure.sent == PrintFailure::SentJob::Kept && OfTheScheduler(failure.kind))
        return QStringLiteral("印刷を見届けられませんでした。\n") + Reason(failure, number);
    return QStringLiteral("印刷できませんでした。\n") + Reason(failure, number);
}

QString PrintEndText(const PrintEnd& end, QString (*number)(int))
{
    // Opens the texts for release at the printer and for authentication. HeldInQueue does not use
    // it, as its own sentence already names the printer and the queue.
    const QString held =
        QStringLiteral("印刷はプリンター「%1」で保留されています。\n").arg(end.printer);
    switch (end.result) {
    // In the printing system's hands: it prints once released.
    case PrintResult::HeldForRelease:
        return held + QStringLiteral("プリンターで印刷を開始してください。");
    // Where this computer keeps it: released here, by the job's number, written as lp takes it.
    case PrintResult::HeldInQueue:
        // The place %2 occurs twice and one arg call fills both: job 42 gives ジョブ番号 42 and lp -i
        // 42 -H resume. The number argument is passed over here, since the caller's way of writing
        // numbers might not suit a command.
        return QStringLiteral(
                   "印刷はこのコンピューターのプリンター「%1」の印刷待ちで保留されています"
                   "（ジョブ番号 %2）。\n"
                   "印刷するには、デスクトップの印刷待ちの画面でこのジョブを再開するか、"
                   "端末で「lp -i %2 -H resume」と入力してください。")
            .arg(end.printer, QString::number(end.jobNumber));
    // Released where it is held, by whoever may print there.
    case PrintResult::HeldForAuthentication:
        // With a server the login is asked for there, so it is named along with who can help;
        // without one, the authentication is the printer's own.
        if (!end.server.isEmpty())
            return held +
                   QStringLiteral("印刷するには、印刷のサーバー「%1」にユーザー名とパスワードで"
                                  "ログインして、この印刷を認証する必要があります。"
                                  "デスクトップの印刷待ちの画面で認証するか、"
                                  "お店の管理者に頼んでください。")
                       .arg(end.server);
        return held + QStringLiteral(
                          "印刷するには、プリンターの認証（ユーザー名とパスワード）が必要です。");
    case PrintResult::Failed:
        // The failure may be absent even when the result is Failed, and is tested before it is
        // read; the text is then empty.
        return end.failure ? PrintFailureText(*end.failure, number) : QString();
    case PrintResult::Running:
    case PrintResult::Completed:
    case PrintResult::Cancelled:
        break;
    }
    return QString();
}

// Fills the box afresh from its arguments at each call, so the caller passes the current stage and
// condition together.
ProgressWords ProgressWordsOf(const QString& printer, PrintStage stage,
                              const PrinterCondition& condition)
{
    ProgressWords words;
    words.printer = QStringLiteral("プリンター：%1")
                        .arg(printer.isEmpty() ? QStringLiteral("（確認中）") : printer);
    QString state;
    switch (stage) {
    // The same stage has two wordings: the name is empty until the printer is found, and from then
    // on the wait is for preparations.
    case PrintStage::LookingForPrinter:
        state = printer.isEmpty() ? QStringLiteral("プリンターを確認しています")
                                  : QStringLiteral("印刷の用意をしています");
        break;
    case PrintStage::Sending:
        state = QStringLiteral("プリンターに送っています");
        break;
    case PrintStage::Waiting:
        state = QStringLiteral("待機中");
        break;
    // Both an unreachable printer and a reason from ActionWords change the wording here; low
    // supplies leave it at 印刷中, though ConditionLines still lists them.
    case PrintStage::Printing:
        // Not printing at all while the printer waits for someone to see to it.
        state = NeedsAttention(condition) ? QStringLiteral("印刷が進んでいません")
                                          : QStringLiteral("印刷中");
        break;
    case PrintStage::Cancelling:
        state = QStringLiteral("取り消しています");
        break;
    case PrintStage::Reconnecting:
        state = QStringLiteral("印刷のシステム（CUPS）に接続し直しています");
        break;
    }
    words.state = QStringLiteral("状態：%1").arg(state);
    // What the printer says matters only while the job is at it.
    if (stage == PrintStage::Printing || stage == PrintStage::Waiting)
        words.printerState = ConditionLines(condition);
    // In stages other than Printing and Waiting printerState is left an empty list, even if the
    // condition passed in has reasons.
    return words;
}
