#include "tools/textcheck/Wording.h"

#include "reading/Cp932.h"
#include "reading/ReadingFiles.h"
#include "tools/textcheck/Spellings.h"
#include "tools/textcheck/TextCheck.h"

#include <QHash>

namespace
{

using Fault = TextFinding::Fault;

bool IsKanji(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) ||
           (u >= 0xF900 && u <= 0xFAFF) || u == u'々';
}

// Full-width spaces count as blank, as QChar::isSpace has them.
bool IsBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

// The printed column each character of text starts on, from 0, and the line's width last: a
// character of one byte in code page 932 takes one, of two bytes two (and one it cannot write,
// found by another rule, two).
QList<qsizetype> ColumnsOf(const QString& text)
{
    QList<qsizetype> columns{0};
    for (const QChar c : text)
        columns.append(columns.back() + EncodeCp932(QString(c)).value_or("  ").size());
    return columns;
}

bool StandsAt(const QString& text, qsizetype at, const QString& form, const Spelling& spelling)
{
    const QChar before = at > 0 ? text[at - 1] : QChar();
    const qsizetype end = at + form.size();
    const QChar after = end < text.size() ? text[end] : QChar();
    if (form.size() == 1 && IsKanji(form[0]) && (IsKanji(before) || IsKanji(after)))
        return false;
    if (!spelling.onlyAfter.isEmpty() && !spelling.onlyAfter.contains(before))
        return false;
    if (!before.isNull() && spelling.notAfter.contains(before))
        return false;
    return after.isNull() || !spelling.notBefore.contains(after);
}

// A stem looked for is named by the word of the README it belongs to: つきあ as つきあい.
QString Named(const Spelling& spelling, const QString& found)
{
    for (const QString& form : spelling.notUsed) {
        if (form.startsWith(found))
            return form;
    }
    return found;
}

void CheckSpellings(const QString& fileName, const QStringList& lines, QList<TextFinding>& out)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& text = lines[i];
        const QList<qsizetype> columnOf = ColumnsOf(text);
        for (const Spelling& spelling : Spellings()) {
            for (const QString& form :
                 spelling.found.isEmpty() ? spelling.notUsed : spelling.found) {
                QList<qsizetype> columns;
                for (qsizetype at = text.indexOf(form); at >= 0; at = text.indexOf(form, at + 1)) {
                    if (StandsAt(text, at, form, spelling))
                        columns.append(columnOf[at]);
                }
                if (!columns.isEmpty())
                    out.append({fileName, int(i + 1), Fault::Spelling,
                                QStringLiteral("「%1」は「%2」の表記にそろえてください（%3）")
                                    .arg(Named(spelling, form), spelling.use, Columns(columns))});
            }
        }
    }
}

// A file's text without its line ends, so that a phrase broken over two lines reads as one;
// each character keeps its line and column.
struct Running {
    QString text;
    QList<std::pair<int, qsizetype>> places; // line from 1, column from 0

    explicit Running(const QStringList& lines)
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QList<qsizetype> columns = ColumnsOf(lines[i]);
            text += lines[i];
            for (qsizetype c = 0; c < lines[i].size(); ++c)
                places.append({int(i + 1), columns[c]});
        }
    }
};

const QString Stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString Branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
const QStringList Seasons = {QStringLiteral("季節"), QStringLiteral("春"), QStringLiteral("夏"),
                             QStringLiteral("秋"), QStringLiteral("冬")};
const QStringList Animals = {
    QStringLiteral("ねずみ"), QStringLiteral("鼠"),       QStringLiteral("牛"),
    QStringLiteral("虎"),     QStringLiteral("兎"),       QStringLiteral("うさぎ"),
    QStringLiteral("竜"),     QStringLiteral("龍"),       QStringLiteral("蛇"),
    QStringLiteral("馬"),     QStringLiteral("羊"),       QStringLiteral("猿"),
    QStringLiteral("鶏"),     QStringLiteral("にわとり"), QStringLiteral("犬"),
    QStringLiteral("猪"),     QStringLiteral("いのしし")};

// A branch of the twelve, or its animal, names a year unless the day follows it (寅の日).
QString YearAnimalIn(const QString& phrase)
{
    const auto dayFollows = [&phrase](qsizetype end) {
        return phrase.mid(end).startsWith(u'日') || phrase.mid(end).startsWith(u"の日");
    };
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        if (!Branches.contains(phrase[i]))
            continue;
        const bool alone = (i == 0 || !IsKanji(phrase[i - 1]) || Stems.contains(phrase[i - 1])) &&
                           (i + 1 == phrase.size() || !IsKanji(phrase[i + 1]));
        if (alone && !dayFollows(i + 1))
            return phrase[i];
    }
    for (const QString& animal : Animals) {
        const qsizetype at = phrase.indexOf(animal);
        if (at >= 0 && !dayFollows(at + animal.size()))
            return animal;
    }
    return {};
}

QString SeasonOfBirth(const QString& season)
{
    return season == QStringLiteral("季節") ? QStringLiteral("生まれた季節")
                                            : QStringLiteral("生まれた季節（%1）").arg(season);
}

// What a birth is tied to by the phrase before 生まれ and the words after it: "" when to
// nothing a day text may not say.
QString BirthTiedTo(QString before, const QString& after)
{
    for (const QString& season : Seasons) {
        if (after.startsWith(season) || after.startsWith(u'た' + season) ||
            after.startsWith(u'の' + season))
            return SeasonOfBirth(season);
    }
    if (after.startsWith(u'年') || after.startsWith(u"た年") || after.startsWith(u"の年"))
        return QStringLiteral("生まれた年");
    if (before.endsWith(u'お'))
        before.chop(1);
    const bool ofBirth = before.endsWith(u'の') || before.endsWith(u'に') ||
                         (!before.isEmpty() && IsKanji(before.back()));
    if (!ofBirth)
        return {}; // 心にゆとりが生まれます: something else is born
    if (before.endsWith(u'年') || before.endsWith(u"年の") || before.endsWith(u"年に"))
        return QStringLiteral("生まれた年");
    for (const QString& season : Seasons) {
        if (before.contains(season))
            return SeasonOfBirth(season);
    }
    if (const QString animal = YearAnimalIn(before); !animal.isEmpty())
        return QStringLiteral("生まれた年の十二支（%1）").arg(animal);
    return {};
}

// A day text is about the day: the reader takes 「夏の大樹の生まれ」 for a birth in summer and
// 「寅の生まれ」 for a birth in a year of the tiger.
void CheckBirthWording(const QString& fileName, const QStringList& lines, QList<TextFinding>& out)
{
    static const QString clauseEnds = QStringLiteral("、。「」（）");
    const Running running(lines);
    const QString& text = running.text;
    const QString birth = QStringLiteral("生まれ");
    for (qsizetype at = text.indexOf(birth); at >= 0; at = text.indexOf(birth, at + 1)) {
        qsizetype start = at;
        while (start > 0 && !clauseEnds.contains(text[start - 1]))
            --start;
        const QString tiedTo =
            BirthTiedTo(text.mid(start, at - start), text.mid(at + birth.size(), 3));
        if (tiedTo.isEmpty())
            continue;
        const auto [line, column] = running.places[at];
        out.append({fileName, line, Fault::BirthSeasonOrYear,
                    QStringLiteral("「%1」は%2を言っているように読めます（%3 桁目）。生まれ日の"
                                   "文では、日の干支のことを言ってください")
                        .arg(text.mid(start, at + birth.size() - start), tiedTo)
                        .arg(column + 1)});
    }
}

} // namespace

bool IsDayFile(const QString& fileName)
{
    for (int cycle = 0; cycle < CycleDays; ++cycle) {
        if (fileName == DayFileName(cycle))
            return true;
    }
    return false;
}

QList<TextFinding> CheckWording(const QString& fileName, const QStringList& lines)
{
    QList<TextFinding> findings;
    CheckSpellings(fileName, lines, findings);
    if (IsDayFile(fileName))
        CheckBirthWording(fileName, lines, findings);
    return findings;
}

QList<TextFinding> CheckSharedClosings(const QList<std::pair<QString, QStringList>>& dayTexts)
{
    struct Seen {
        QString file;
        int line = 0;
    };
    QHash<QString, Seen> first;
    QList<TextFinding> findings;
    for (const auto& [file, lines] : dayTexts) {
        qsizetype start = lines.size();
        while (start > 0 && !IsBlank(lines[start - 1]))
            --start;
        for (qsizetype i = start; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (IsHeading(line))
                continue; // the same in many files on purpose
            const auto seen = first.constFind(line);
            if (seen == first.cend()) {
                first.insert(line, {file, int(i + 1)});
                continue;
            }
            if (seen->file == file)
                continue; // a line said twice is a matter of the text itself
            findings.append({file, int(i + 1), Fault::SharedClosing,
                             QStringLiteral("結びの行が %1 の %2 行目と同じです。結びは鑑定文ごとに"
                                            "書き分けてください")
                                 .arg(seen->file)
                                 .arg(seen->line)});
        }
    }
    return findings;
}
