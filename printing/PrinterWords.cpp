#include "printing/PrinterWords.h"

#include <QHash>

namespace
{

// Keywords without their severity: a printer says media-empty-error, -warning or -report as it
// judges the state, and the person at it has the same thing to do. Each keeps the job from
// printing until someone sees to it.
const QHash<QString, QString>& ActionWords()
{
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
    static const QStringList progress{
        QStringLiteral("none"),         QStringLiteral("processing-to-stop-point"),
        QStringLiteral("job-printing"), QStringLiteral("job-incoming"),
        QStringLiteral("job-queued"),   QStringLiteral("job-completed-successfully"),
        QStringLiteral("paused"),
    };
    return progress.contains(reason) || reason.startsWith(QLatin1String("cups-"));
}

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

QString ReasonInWords(const QString& reason)
{
    if (OnlyProgress(reason))
        return QString();
    const QString keyword = WithoutSeverity(reason);
    for (const QHash<QString, QString>* table : {&ActionWords(), &NoticeWords()}) {
        if (const auto words = table->constFind(keyword); words != table->cend())
            return *words;
    }
    return EndingWords().value(reason, reason);
}

namespace
{

// The reasons of the condition that have words in table, each said once.
QStringList WordsOf(const PrinterCondition& condition, const QHash<QString, QString>& table)
{
    QStringList said;
    for (const QString& reason : condition.reasons) {
        const QString words = table.value(WithoutSeverity(reason));
        if (!words.isEmpty() && !said.contains(words))
            said.append(words);
    }
    return said;
}

} // namespace

bool NeedsAttention(const PrinterCondition& condition)
{
    return condition.unreachable || !WordsOf(condition, ActionWords()).isEmpty();
}

QStringList ConditionLines(const PrinterCondition& condition)
{
    QStringList lines;
    if (condition.unreachable)
        lines.append(
            QStringLiteral("プリンターに接続できません。"
                           "プリンターの電源、ケーブル、ネットワークを確かめてください。"));
    QStringList words = WordsOf(condition, ActionWords()) + WordsOf(condition, NoticeWords());
    // Said in the line above, with what to check.
    if (condition.unreachable)
        words.removeAll(QStringLiteral("プリンターに接続できません"));
    if (!words.isEmpty())
        lines.append(QStringLiteral("プリンターの状態：%1").arg(words.join(QStringLiteral("、"))));
    const QString message = condition.message.trimmed();
    if (!message.isEmpty() && message != QStringLiteral("none"))
        lines.append(QStringLiteral("プリンターからの知らせ：%1").arg(message));
    return lines;
}
