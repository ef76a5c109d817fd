/*
 * Turns a PrintFailure into the Japanese message shown to the user. PrintFailureText picks the
 * frame and Reason the sentence for the kind of failure, filling in the printer, the scheduler's
 * name, what CUPS said and what became of a job already sent. The functions keep no state between
 * calls: the text depends on the failure, the words ReasonInWords finds, and the caller's number
 * function, which writes out a count.
 */
#include "printing/PrintFailure.h"

#include "printing/PrinterWords.h"

#include <QHash>
#include <QStringList>

namespace
{

// Each in words, once; none for what a person need not read.
QStringList InWords(const QStringList& told)
{
    // Duplicates are dropped after translation, so two different keywords with the same words are
    // told once. The order of the first appearances is kept.
    QStringList said;
    for (const QString& part : told) {
        const QString words = ReasonInWords(part);
        if (!words.isEmpty() && !said.contains(words))
            said.append(words);
    }
    return said;
}

// What CUPS said of the failure, in brackets: its own detail, else its reasons in words; nothing
// when it said nothing a person need read.
QString InBrackets(const PrintFailure& failure)
{
    // The reasons are used only when the detail yields no words. Two reasons with words A and B
    // give （A、B）; an empty result lets the sentence close up as if it had no brackets.
    QStringList said = InWords({failure.detail});
    if (said.isEmpty())
        said = InWords(failure.reasons);
    if (said.isEmpty())
        return QString();
    return QStringLiteral("（%1）").arg(said.join(QStringLiteral("、")));
}

const QString KeptWarning =
    QStringLiteral("送った印刷は取り消せませんでした。後で印刷されることがあります。");
// Also used to finish the sentence for a stopped printer, after a clause ending in "ので、", so it
// has to read well both alone and there.
const QString TakenBack = QStringLiteral("送った印刷は取り消しました。");

// The scheduler as the user knows it: this computer's printing system, or the shop's server by
// its address.
QString Scheduler(const PrintFailure& failure)
{
    // An empty server means this computer's own scheduler; Reason uses the same test for remote.
    return failure.server.isEmpty() ? QStringLiteral("印刷のシステム（CUPS）")
                                    : QStringLiteral("印刷のサーバー「%1」").arg(failure.server);
}

// Gives the sentence for one kind of failure. Where a sentence has several gaps, arg() gets the
// values in one call, which fills them in a single pass: a printer whose name contains "%2" is
// then not mistaken for a gap.
QString Reason(const PrintFailure& failure, QString (*number)(int))
{
    using Kind = PrintFailure::Kind;
    using SentJob = PrintFailure::SentJob;
    const QString& printer = failure.printer;
    const QString said = InBrackets(failure);
    const QString scheduler = Scheduler(failure);
    const bool kept = failure.sent == SentJob::Kept;
    const bool remote = !failure.server.isEmpty();
    // What became of a document already sent, where it was sent.
    const QString sentFate = failure.sent == SentJob::None
                                 ? QString()
                                 : QLatin1Char('\n') + (kept ? KeptWarning : TakenBack);
    // For the kinds that Work reports only after trying to take the job back, so sent is TakenBack
    // or Kept. Unlike sentFate it has no empty form for None.
    const QString fate = QLatin1Char('\n') + (kept ? KeptWarning : TakenBack);
    // There is no default case; a kind that breaks out of the switch ends in the empty string
    // below.
    switch (failure.kind) {
    case Kind::DocumentNotStarted:
        return QStringLiteral("印刷を始められません。");
    case Kind::PageNotStarted:
        return QStringLiteral("新しいページを始められません。");
    case Kind::DocumentNotEnded:
        return QStringLiteral("印刷を終えられません。");
    case Kind::DocumentAlreadyFinished:
        return QStringLiteral("この印刷はもう終わっています。");
    case Kind::NoPrintModule:
        return QStringLiteral(
                   "印刷に使う部品を読み込めません（%1）。インストールし直してください。")
            .arg(failure.detail);
    case Kind::NoScheduler:
        return (remote ? QStringLiteral("%1に接続できません。そのコンピューターと CUPS "
                                        "が動いているか、ネットワークを確かめてください。")
                             .arg(scheduler)
                       : QStringLiteral("印刷のシステム（CUPS）に接続できません。"
                                        "CUPS が動いているか確かめてください。")) +
               sentFate;
    // The detail holds the seconds waited as a decimal number: "30" is read as 30 and written out
    // by number() inside the brackets. Without a detail the brackets are left out.
    case Kind::SchedulerTimedOut:
        return QStringLiteral("%1が応答しません%2。")
                   .arg(scheduler, failure.detail.isEmpty()
                                       ? QString()
                                       : QStringLiteral("（%1秒待ちました）")
                                             .arg(number(failure.detail.toInt()))) +
               sentFate;
    // Work reports this with the job Kept, as it cannot ask a lost scheduler to cancel it, so the
    // warning that it may print later follows.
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
    // The printer is named only if it is known, since a login can be asked for before any printer
    // was found.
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
    // No fate is added here: the sentence itself says that the job is gone and has to be printed
    // again.
    case Kind::JobLost:
        return QStringLiteral("%1が印刷の途中で起動し直したので、"
                              "送った印刷はなくなりました。もう一度印刷してください。")
            .arg(scheduler);
    case Kind::JobVanished:
        return QStringLiteral(
                   "送った印刷が、どう終わったかを知らせないまま%1"
                   "から消えました。印刷されたかどうか、プリンター「%2」で確かめてください。")
            .arg(scheduler, printer);
    case Kind::PrinterDeleted:
        return QStringLiteral("プリンター「%1」が印刷の途中で削除されました。").arg(printer);
    case Kind::SchedulerSilent:
        return QStringLiteral("%1が応答しません。").arg(scheduler) + sentFate;
    // With a detail, a local failure shows that detail alone as the whole sentence, while a remote
    // one wraps it so that the server is named. Without a detail both get the general sentence.
    case Kind::SchedulerError:
        return (failure.detail.isEmpty() ? QStringLiteral("%1がエラーを返しました。").arg(scheduler)
                : remote ? QStringLiteral("%1がエラーを返しました（%2）。")
                               .arg(scheduler, failure.detail)
                         : failure.detail) +
               sentFate;
    // DefaultDestination reports this with neither name nor detail, which gives the short
    // sentence. With a name the message says that this printer was not found, and a detail adds
    // which setting named it.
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
        // None is a printer found stopped before anything was sent, as DefaultDestination reports
        // it. Kept has its own wording instead of KeptWarning, because the job will print once the
        // printer is resumed.
        switch (failure.sent) {
        case SentJob::None:
            return QStringLiteral("プリンター「%1」が停止しています。").arg(printer);
        case SentJob::TakenBack:
            return QStringLiteral("プリンター「%1」が停止しているので、").arg(printer) + TakenBack;
        case SentJob::Kept:
            return QStringLiteral("プリンター「%1」が停止しています。").arg(printer) +
                   QStringLiteral("送った印刷は、プリンターが再開されると印刷されます。");
        }
        break;
    // The detail goes in as CUPS worded it, without the filter of InBrackets, so the brackets
    // appear even when it is empty.
    case Kind::JobRefused:
        return QStringLiteral("プリンター「%1」が印刷を受け付けませんでした（%2）。")
                   .arg(printer, failure.detail) +
               sentFate;
    // The job has already ended when this or the next kind is reported, so there is nothing to say
    // about taking it back.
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
    // The user cancelled but the job could not be called back, so the warning is the whole reason.
    case Kind::NotTakenBack:
        return KeptWarning;
    // PrintFailureText answers this kind before it calls Reason.
    case Kind::MaybeNotPrinted:
        break;
    }
    return QString();
}

} // namespace

// Puts the headline that printing failed above the reason. MaybeNotPrinted returns early without
// that headline, because the job was reported as completed and the paper may well have come out.
QString PrintFailureText(const PrintFailure& failure, QString (*number)(int))
{
    // The printer said it printed: whether it did, only the paper tells.
    if (failure.kind == PrintFailure::Kind::MaybeNotPrinted)
        return QStringLiteral("プリンター「%1」は印刷を終えたと知らせましたが、"
                              "途中で再起動したようで、印刷されていないことがあります。\n"
                              "用紙が出ていなければ、もう一度印刷してください。")
            .arg(failure.printer);
    return QStringLiteral("印刷できませんでした。\n") + Reason(failure, number);
}
