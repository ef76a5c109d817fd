#include "printing/PrintFailure.h"

#include "printing/SchedulerBound.h"

#include <QHash>
#include <QStringList>

namespace
{

// Where CUPS gives a printer's or a job's reasons and no message, the reasons a user can act on,
// in words; any other is shown as CUPS named it.
QString InWords(const QString& reason)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("media-empty"), QStringLiteral("用紙がありません")},
        {QStringLiteral("media-needed"), QStringLiteral("用紙を補給してください")},
        {QStringLiteral("media-jam"), QStringLiteral("紙が詰まっています")},
        {QStringLiteral("toner-empty"), QStringLiteral("トナーがありません")},
        {QStringLiteral("marker-supply-empty"), QStringLiteral("インクまたはトナーがありません")},
        {QStringLiteral("door-open"), QStringLiteral("ふたが開いています")},
        {QStringLiteral("cover-open"), QStringLiteral("カバーが開いています")},
        {QStringLiteral("input-tray-missing"), QStringLiteral("用紙トレイがありません")},
        {QStringLiteral("output-area-full"), QStringLiteral("排紙トレイがいっぱいです")},
        {QStringLiteral("offline"), QStringLiteral("プリンターがオフラインです")},
        {QStringLiteral("job-canceled-by-user"), QStringLiteral("利用者が取り消しました")},
        {QStringLiteral("job-canceled-by-operator"), QStringLiteral("管理者が取り消しました")},
        {QStringLiteral("job-canceled-at-device"), QStringLiteral("プリンターで取り消されました")},
        {QStringLiteral("canceled-at-device"), QStringLiteral("プリンターで取り消されました")},
        {QStringLiteral("aborted-by-system"), QStringLiteral("印刷のシステムが中断しました")},
        {QStringLiteral("processing-to-stop-point"), QStringLiteral("止めているところです")},
    };
    QString keyword = reason;
    for (QLatin1StringView severity : {QLatin1StringView("-error"), QLatin1StringView("-warning"),
                                       QLatin1StringView("-report")}) {
        if (keyword.endsWith(severity)) {
            keyword.chop(severity.size());
            break;
        }
    }
    return words.value(keyword, reason);
}

// CUPS's words in brackets, or nothing when it said none.
QString Said(const QString& detail)
{
    if (detail.isEmpty())
        return QString();
    QStringList said;
    for (const QString& part : detail.split(QStringLiteral(", ")))
        said.append(InWords(part));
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
    const QString said = Said(failure.detail);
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
        return QStringLiteral("印刷のシステム（CUPS）に接続できません（%1）。")
                   .arg(failure.detail) +
               keptOnly;
    case Kind::SchedulerTimedOut:
        return QStringLiteral("印刷のシステム（CUPS）が応答しません（%1秒待ちました）。")
                   .arg(number(SchedulerAnswerSeconds)) +
               keptOnly;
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
    }
    return QString();
}

} // namespace

QString PrintFailureText(const PrintFailure& failure, QString (*number)(int))
{
    return QStringLiteral("印刷できませんでした。\n") + Reason(failure, number);
}
