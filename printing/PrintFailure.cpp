#include "printing/PrintFailure.h"

#include "printing/PrinterWords.h"

#include <QHash>
#include <QStringList>

namespace
{

// Each in words, once; none for what a person need not read.
QStringList InWords(const QStringList& told)
{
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
    QStringList said = InWords({failure.detail});
    if (said.isEmpty())
        said = InWords(failure.reasons);
    if (said.isEmpty())
        return QString();
    return QStringLiteral("（%1）").arg(said.join(QStringLiteral("、")));
}

const QString KeptWarning =
    QStringLiteral("送った印刷は取り消せませんでした。後で印刷されることがあります。");
const QString TakenBack = QStringLiteral("送った印刷は取り消しました。");

QString Reason(const PrintFailure& failure, QString (*number)(int))
{
    using Kind = PrintFailure::Kind;
    using SentJob = PrintFailure::SentJob;
    const QString& printer = failure.printer;
    const QString said = InBrackets(failure);
    const bool kept = failure.sent == SentJob::Kept;
    // A document left at the printer is always said; one taken back only where the printer
    // itself is the trouble.
    const QString keptOnly = kept ? QLatin1Char('\n') + KeptWarning : QString();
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
    case Kind::NoPrintModule:
        return QStringLiteral(
                   "印刷に使う部品を読み込めません（%1）。インストールし直してください。")
            .arg(failure.detail);
    case Kind::NoScheduler:
        return QStringLiteral("印刷のシステム（CUPS）に接続できません。"
                              "CUPS が動いているか確かめてください。") +
               keptOnly;
    case Kind::SchedulerTimedOut:
        return QStringLiteral("印刷のシステム（CUPS）が応答しません%1。")
                   .arg(failure.detail.isEmpty() ? QString()
                                                 : QStringLiteral("（%1秒待ちました）")
                                                       .arg(number(failure.detail.toInt()))) +
               keptOnly;
    case Kind::SchedulerLost:
        return QStringLiteral("印刷のシステム（CUPS）との接続が切れたまま、戻りません。"
                              "CUPS が止まったようです。") +
               keptOnly;
    case Kind::JobLost:
        return QStringLiteral("印刷のシステム（CUPS）が印刷の途中で起動し直したので、"
                              "送った印刷はなくなりました。もう一度印刷してください。");
    case Kind::JobNotFollowed:
        return QStringLiteral("印刷のシステム（CUPS）が、送った印刷がどれかを答えないので、"
                              "印刷を見届けられません%1。")
                   .arg(said) +
               fate;
    case Kind::PrinterDeleted:
        return QStringLiteral("プリンター「%1」が印刷の途中で削除されました。").arg(printer);
    case Kind::SchedulerSilent:
        return QStringLiteral("印刷のシステム（CUPS）が応答しません。") + keptOnly;
    case Kind::SchedulerError:
        return (failure.detail.isEmpty()
                    ? QStringLiteral("印刷のシステム（CUPS）がエラーを返しました。")
                    : failure.detail) +
               keptOnly;
    case Kind::NoDefaultPrinter:
        return printer.isEmpty()
                   ? QStringLiteral("既定のプリンターがありません。")
                   : QStringLiteral("既定のプリンター「%1」が見つかりません。").arg(printer);
    case Kind::PrinterNotAccepting:
        return QStringLiteral("プリンター「%1」は印刷を受け付けていません。").arg(printer);
    case Kind::PrinterStopped:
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
    case Kind::JobRefused:
        return QStringLiteral("プリンター「%1」が印刷を受け付けませんでした（%2）。")
            .arg(printer, failure.detail);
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
    case Kind::JobVanished:
    case Kind::MaybeNotPrinted:
    case Kind::NotConfirmed:
        break;
    }
    return QString();
}

const QString LookAtThePaper = QStringLiteral("用紙が出ていなければ、もう一度印刷してください。");

// What the printer or the scheduler left untold, in words that claim neither that the page
// came out nor that it did not; nothing for a failure.
QString Untold(const PrintFailure& failure)
{
    using Kind = PrintFailure::Kind;
    const QString& printer = failure.printer;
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

} // namespace

QString PrintFailureText(const PrintFailure& failure, QString (*number)(int))
{
    const QString untold = Untold(failure);
    if (!untold.isEmpty())
        return untold;
    return QStringLiteral("印刷できませんでした。\n") + Reason(failure, number);
}
