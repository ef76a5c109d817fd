#include "tools/textcheck/TextCheck.h"

#include "reading/Calendar.h"
#include "reading/Cp932.h"
#include "reading/Printout.h"
#include "reading/RawLine.h"
#include "reading/ReadingFiles.h"
#include "reading/ReadingTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace
{

using Fault = TextFinding::Fault;

struct Heading {
    QString label;   // between 【 and 】
    QString subject; // the star or the stem-branch the file is about
    QString kind;    // what the subject is called in a message
};

QString StemBranch(int cycle)
{
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    const int index = (cycle + 59) % 60; // [0, 59]; the sixtieth day, cycle 0, is the last
    return QString(stems[index % 10]) + branches[index % 12];
}

std::optional<Heading> ExpectedHeading(const QString& fileName)
{
    static const std::array<QString, 9> stars = {
        QStringLiteral("一白水星"), QStringLiteral("二黒土星"), QStringLiteral("三碧木星"),
        QStringLiteral("四緑木星"), QStringLiteral("五黄土星"), QStringLiteral("六白金星"),
        QStringLiteral("七赤金星"), QStringLiteral("八白土星"), QStringLiteral("九紫火星")};
    for (int star = 1; star <= 9; ++star) {
        if (fileName == NatalStarFileName(star))
            return Heading{QStringLiteral("本命星"), stars[star - 1], QStringLiteral("星")};
        if (fileName == MonthStarFileName(star))
            return Heading{QStringLiteral("月命星"), stars[star - 1], QStringLiteral("星")};
    }
    for (int cycle = 0; cycle < 60; ++cycle) {
        if (fileName == DayFileName(cycle))
            return Heading{QStringLiteral("生まれ日の干支"), StemBranch(cycle),
                           QStringLiteral("干支")};
    }
    return std::nullopt;
}

bool IsKana(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x309F) || (u >= 0x30A0 && u <= 0x30FF);
}

bool IsBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != QChar(0x3000))
            return false;
    }
    return true;
}

QString Hex(QByteArrayView bytes)
{
    return bytes.toByteArray().toHex(' ').toUpper();
}

QString ByteName(char byte)
{
    return QStringLiteral("0x") + Hex(QByteArrayView(&byte, 1));
}

// "3 桁目", "3, 9 桁目", "3, 9, 12 桁目ほか 2 か所": enough to find them without flooding the line.
QString Columns(const QList<qsizetype>& offsets)
{
    constexpr qsizetype shown = 3;
    QStringList numbers;
    for (qsizetype i = 0; i < offsets.size() && i < shown; ++i)
        numbers.append(QString::number(offsets[i] + 1));
    QString text = numbers.join(QStringLiteral(", ")) + QStringLiteral(" 桁目");
    if (offsets.size() > shown)
        text += QStringLiteral("ほか %1 か所").arg(offsets.size() - shown);
    return text;
}

class Findings
{
public:
    explicit Findings(const QString& fileName) : file(fileName) {}
    void add(int line, Fault fault, const QString& message)
    {
        list.append({file, line, fault, message});
    }
    QList<TextFinding> sorted()
    {
        std::stable_sort(list.begin(), list.end(), [](const TextFinding& a, const TextFinding& b) {
            return a.line < b.line;
        });
        return list;
    }

private:
    QString file;
    QList<TextFinding> list;
};

// Lines as the program reads them, with the line end each had.
using Line = RawLine;

void CheckBytes(const Line& line, int number, Findings& findings)
{
    QList<qsizetype> tabs;
    QList<qsizetype> loneCrs;
    for (qsizetype i = 0; i < line.bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line.bytes[i]);
        if (byte == '\t')
            tabs.append(i);
        else if (byte == '\r')
            loneCrs.append(i);
        else if (byte < 0x20 || byte == 0x7f)
            findings.add(number, Fault::ControlCharacter,
                         QStringLiteral("制御文字 %1 があります（%2 桁目）")
                             .arg(ByteName(char(byte)))
                             .arg(i + 1));
    }
    if (!tabs.isEmpty())
        findings.add(
            number, Fault::Tab,
            QStringLiteral("タブ文字があります（%1）。空白にしてください").arg(Columns(tabs)));
    if (!loneCrs.isEmpty())
        findings.add(number, Fault::LoneCr,
                     QStringLiteral("CR だけの改行があります（%1）。CR LF にしてください")
                         .arg(Columns(loneCrs)));
}

// Walks the characters back onto the bytes they came from, to name where a bad byte sits and
// which character the code page would write differently.
void CheckEncoding(QByteArrayView bytes, const QString& text, int number, Findings& findings)
{
    if (!text.contains(QChar::ReplacementCharacter) && EncodeCp932(text) == bytes.toByteArray())
        return;

    QList<qsizetype> badOffsets;
    QStringList badBytes;
    QStringList notRoundTripping;
    qsizetype offset = 0;
    for (const QChar c : text) {
        if (offset >= bytes.size())
            break;
        if (c == QChar::ReplacementCharacter) {
            badOffsets.append(offset);
            if (badBytes.size() < 3)
                badBytes.append(ByteName(bytes[offset]));
            ++offset;
            continue;
        }
        const auto written = EncodeCp932(QString(c));
        if (written && bytes.sliced(offset).startsWith(*written)) {
            offset += written->size();
            continue;
        }
        const qsizetype size = DecodeCp932(bytes.sliced(offset, 1)) == QString(c) ? 1 : 2;
        const QString source = Hex(bytes.sliced(offset, qMin(size, bytes.size() - offset)));
        notRoundTripping.append(
            written ? QStringLiteral("文字「%1」が %2 で書かれています（%3 桁目）。"
                                     "コードページ 932 の正しい書き方は %4 です")
                          .arg(QString(c), source, QString::number(offset + 1), Hex(*written))
                    : QStringLiteral("文字「%1」（%2、%3 桁目）はコードページ 932 で書き戻せません")
                          .arg(QString(c), source, QString::number(offset + 1)));
        offset += size;
    }
    if (!badOffsets.isEmpty())
        findings.add(number, Fault::NotCp932,
                     QStringLiteral("コードページ 932 で読めないバイトがあります: %1（%2）")
                         .arg(badBytes.join(QStringLiteral(", ")), Columns(badOffsets)));
    for (const QString& message : notRoundTripping)
        findings.add(number, Fault::NoRoundTrip, message);
}

void CheckHeading(const QString& line, const Heading& expected, Findings& findings)
{
    const auto fault = [&findings](const QString& message) {
        findings.add(1, Fault::Heading, message);
    };
    const QString label = QStringLiteral("【%1】").arg(expected.label);
    if (!line.startsWith(u'【')) {
        fault(QStringLiteral("1 行目に見出し「%1%2（読みがな）」がありません")
                  .arg(label, expected.subject));
        return;
    }
    if (!line.startsWith(label)) {
        const qsizetype close = line.indexOf(u'】');
        fault(QStringLiteral("見出しは「%1」で始めてください（「%2」になっています）")
                  .arg(label, close < 0 ? line : line.left(close + 1)));
        return;
    }
    const QString rest = line.mid(label.size());
    const qsizetype open = rest.indexOf(u'（');
    const QString subject = open < 0 ? rest : rest.left(open);
    if (subject != expected.subject)
        fault(QStringLiteral("見出しの%1が違います。「%2」のはずが「%3」になっています")
                  .arg(expected.kind, expected.subject, subject));
    if (open < 0) {
        fault(QStringLiteral("見出しに全角かっこ「（」「）」で囲んだ読みがながありません"));
        return;
    }
    const qsizetype close = rest.indexOf(u'）', open);
    if (close < 0) {
        fault(QStringLiteral("見出しの読みがなを全角の「）」で閉じてください"));
        return;
    }
    const QString reading = rest.mid(open + 1, close - open - 1);
    if (reading.isEmpty())
        fault(QStringLiteral("見出しの読みがなが空です"));
    for (const QChar c : reading) {
        if (!IsKana(c)) {
            fault(QStringLiteral("見出しの読みがなに、かな以外の文字「%1」があります").arg(c));
            break;
        }
    }
    if (close + 1 < rest.size())
        fault(QStringLiteral("見出しの「）」の後に余計な文字「%1」があります")
                  .arg(rest.mid(close + 1)));
}

bool LooksLikeUtf8(QByteArrayView bytes)
{
    bool wide = false;
    for (const char byte : bytes)
        wide = wide || static_cast<unsigned char>(byte) >= 0x80;
    if (!wide || !DecodeCp932(bytes).contains(QChar::ReplacementCharacter))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

// The titles, the natal files' ◆ and the month files' ◇ section headings.
bool IsHeading(QStringView text)
{
    return text.startsWith(u'【') || text.startsWith(u'◆') || text.startsWith(u'◇');
}

// What it means for a page to end after a line: between paragraphs (after an empty line, a
// paragraph's last line or the file's last line) it is fine; a heading would stand alone at the
// foot of the page, away from what it heads.
enum class PageEnd : std::uint8_t { Fine, InParagraph, OnHeading };

QList<PageEnd> PageEnds(QByteArrayView bytes)
{
    QStringList texts;
    for (const Line& line : SplitLines(bytes))
        texts.append(DecodeCp932(line.bytes));
    QList<PageEnd> ends;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (IsHeading(texts[i]))
            ends.append(PageEnd::OnHeading);
        else if (IsBlank(texts[i]) || i + 1 == texts.size() || IsBlank(texts[i + 1]))
            ends.append(PageEnd::Fine);
        else
            ends.append(PageEnd::InParagraph);
    }
    return ends;
}

QStringList FileNames(const ReadingFiles& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

QString BirthDate(int year, int month, int day)
{
    return ProfileTexts(QString(), Sex::Male, year, month, day).birthDate();
}

// Every birth date of the entry window's lists, each reading as the printout lays it out: the
// longest one past MaxReadingPages is named, the earliest date among equals; then each line a
// page ends on where it should not, with the first date it does, in reading order.
QList<TextFinding> CheckReadings(const QString& folder,
                                 const QHash<QString, QList<PageEnd>>& fileLines)
{
    const int headLines = static_cast<int>(PrintHead(ProfileTexts()).size());
    const int maxLines = MaxReadingPages * LinesPerPage;
    struct Date {
        int year = 0, month = 0, day = 0;
    };
    // A line a page of some reading ends on where it should not; the map orders them by the
    // file's place among the reading files, then by line.
    using Spot = std::pair<int, int>;
    struct BadPageEnd {
        PageEnd end = PageEnd::Fine;
        int page = 0;
        Date first;
        int dates = 0;
    };
    QMap<Spot, BadPageEnd> badPageEnds;
    QHash<QString, int> fileOrder;
    const auto allNames = AllReadingFileNames();
    for (qsizetype i = 0; i < qsizetype(allNames.size()); ++i)
        fileOrder.insert(allNames[i], int(i));

    // Many dates share their five files; each combination is laid out once.
    struct Combination {
        int lines = -1;
        QList<std::pair<Spot, BadPageEnd>> badPageEnds;
    };
    std::vector<Combination> combinations(10 * 10 * 60);
    struct Reading {
        int lines = 0;
        Date date;
        ReadingNumbers numbers;
    };
    std::optional<Reading> longest;
    int tooLong = 0;
    for (int year = 0; year < YearCount; ++year) {
        for (int month = 0; month < 12; ++month) {
            for (int day = 0; day < DaysInMonth(year, month); ++day) {
                const ReadingNumbers numbers = ComputeReadingNumbers(
                    static_cast<std::int16_t>(year), static_cast<std::int16_t>(month),
                    static_cast<std::int16_t>(day));
                Combination& combination =
                    combinations[(numbers.adjustedStar * 10 + numbers.monthStar) * 60 +
                                 numbers.cycle];
                if (combination.lines < 0) {
                    combination.lines = headLines;
                    int nextPageEnd = LinesPerPage;
                    for (const QString& file : FileNames(BuildReadingFiles(folder, numbers))) {
                        const QList<PageEnd> ends = fileLines.value(file);
                        const int first = combination.lines;
                        combination.lines += int(ends.size());
                        for (; nextPageEnd <= combination.lines; nextPageEnd += LinesPerPage) {
                            if (nextPageEnd <= first)
                                continue; // within the head, which no file holds
                            const int line = nextPageEnd - first;
                            const PageEnd end = ends[line - 1];
                            if (end != PageEnd::Fine)
                                combination.badPageEnds.append(
                                    {{fileOrder.value(file), line},
                                     {end, nextPageEnd / LinesPerPage, {}, 0}});
                        }
                    }
                }
                for (const auto& [spot, pageEnd] : combination.badPageEnds) {
                    auto found = badPageEnds.find(spot);
                    if (found == badPageEnds.end()) {
                        found = badPageEnds.insert(spot, pageEnd);
                        found->first = {year, month, day};
                    }
                    ++found->dates;
                }
                if (combination.lines <= maxLines)
                    continue;
                ++tooLong;
                if (!longest || combination.lines > longest->lines)
                    longest = Reading{combination.lines, {year, month, day}, numbers};
            }
        }
    }

    QList<TextFinding> findings;
    if (longest) {
        const QStringList files = FileNames(BuildReadingFiles(folder, longest->numbers));
        QStringList parts{QStringLiteral("見出し %1 行").arg(headLines)};
        for (const QString& file : files)
            parts.append(QStringLiteral("%1 %2 行").arg(file).arg(fileLines.value(file).size()));
        QString message =
            QStringLiteral("%1の鑑定は %2 行あり、印刷で %3 ページ（%4 行）に収まりません"
                           "（%5）。")
                .arg(BirthDate(longest->date.year, longest->date.month, longest->date.day))
                .arg(longest->lines)
                .arg(MaxReadingPages)
                .arg(maxLines)
                .arg(parts.join(QStringLiteral("、")));
        if (tooLong > 1)
            message +=
                QStringLiteral("収まらない生年月日はほかに %1 日あります。").arg(tooLong - 1);
        message += QStringLiteral("どれかのファイルを短くしてください");
        findings.append({files.last(), 0, Fault::ReadingTooLong, message});
    }
    for (auto it = badPageEnds.cbegin(); it != badPageEnds.cend(); ++it) {
        const BadPageEnd& bad = it.value();
        const QString date = BirthDate(bad.first.year, bad.first.month, bad.first.day);
        const bool heading = bad.end == PageEnd::OnHeading;
        QString message =
            heading ? QStringLiteral("%1の鑑定では、印刷の %2 ページ目がこの見出しで終わり、"
                                     "見出しだけがページの下に残ります。")
                          .arg(date)
                          .arg(bad.page)
                    : QStringLiteral("%1の鑑定では、印刷の %2 ページ目がこの行で終わり、"
                                     "段落の途中でページが変わります。")
                          .arg(date)
                          .arg(bad.page);
        if (bad.dates > 1)
            message += QStringLiteral("この行でページが終わる生年月日はほかに %1 日あります。")
                           .arg(bad.dates - 1);
        message += QStringLiteral("この行より前の行を増やすか減らして、段落の終わりか空行で"
                                  "ページが終わるようにしてください");
        findings.append({allNames[it.key().first], it.key().second,
                         heading ? Fault::PageEndOnHeading : Fault::PageEndInParagraph, message});
    }
    return findings;
}

} // namespace

QList<TextFinding> CheckReadingText(const QString& fileName, QByteArrayView bytes)
{
    Findings findings(fileName);
    if (bytes.isEmpty()) {
        findings.add(0, Fault::Empty, QStringLiteral("ファイルが空です"));
        return findings.sorted();
    }

    QByteArrayView body = bytes;
    static const std::array<std::pair<QByteArrayView, const char*>, 3> boms = {
        std::pair{QByteArrayView("\xEF\xBB\xBF"), "UTF-8"},
        std::pair{QByteArrayView("\xFF\xFE"), "UTF-16"},
        std::pair{QByteArrayView("\xFE\xFF"), "UTF-16"}};
    for (const auto& [bom, encoding] : boms) {
        if (body.startsWith(bom)) {
            findings.add(
                1, Fault::Bom,
                QStringLiteral("先頭に %1 の BOM（%2）があります。BOM なしで保存してください")
                    .arg(QLatin1StringView(encoding), Hex(bom)));
            body = body.sliced(bom.size());
            break;
        }
    }

    // Once the whole file is UTF-8, every line would be reported as unreadable, too wide and with
    // a wrong heading; one finding says what to do instead.
    const bool utf8 = LooksLikeUtf8(body);
    if (utf8)
        findings.add(
            0, Fault::SavedAsUtf8,
            QStringLiteral(
                "UTF-8 で保存されています。コードページ 932（Shift_JIS）で保存し直してください"
                "（文字の検査は保存し直してから行います）"));

    if (body.isEmpty()) {
        findings.add(0, Fault::Empty, QStringLiteral("ファイルが空です"));
        return findings.sorted();
    }

    const QList<Line> lines = SplitLines(body);
    const auto ending = [&lines](Line::End end) {
        return std::count_if(lines.begin(), lines.end(),
                             [end](const Line& line) { return line.end == end; });
    };
    // A file saved on Linux would otherwise give one finding a line.
    const bool allBareLf = ending(Line::End::CrLf) == 0 && ending(Line::End::Lf) > 1;
    if (allBareLf)
        findings.add(0, Fault::BareLf,
                     QStringLiteral("改行がすべて LF だけです。CR LF にしてください"));

    const std::optional<Heading> heading = ExpectedHeading(fileName);
    int trailingBlank = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const int number = static_cast<int>(i + 1);
        CheckBytes(line, number, findings);
        if (line.end == Line::End::Lf && !allBareLf)
            findings.add(number, Fault::BareLf,
                         QStringLiteral("改行が LF だけです。CR LF にしてください"));
        if (line.end == Line::End::None)
            findings.add(number, Fault::NoFinalLineEnd,
                         QStringLiteral("最後の行に改行（CR LF）がありません"));

        const QString text = DecodeCp932(line.bytes);
        trailingBlank = IsBlank(text) ? trailingBlank + 1 : 0;
        if (utf8)
            continue;
        CheckEncoding(line.bytes, text, number, findings);
        if (line.bytes.size() > MaxLineWidth)
            findings.add(number, Fault::TooWide,
                         QStringLiteral("行の幅が %1 桁あります（%2 桁まで）")
                             .arg(line.bytes.size())
                             .arg(MaxLineWidth));
        if (i == 0 && heading)
            CheckHeading(text, *heading, findings);
    }
    if (trailingBlank > 0) {
        const int first = static_cast<int>(lines.size()) - trailingBlank + 1;
        findings.add(
            first, Fault::TrailingEmptyLine,
            trailingBlank == 1
                ? QStringLiteral("ファイルの終わりに空行があります")
                : QStringLiteral("ファイルの終わりに空行が %1 行あります").arg(trailingBlank));
    }
    return findings.sorted();
}

QList<TextFinding> CheckReadingFolder(const QString& folder)
{
    const QDir dir(folder);
    const QStringList present = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QList<TextFinding> findings;
    QHash<QString, QList<PageEnd>> fileLines;
    for (const QString& name : AllReadingFileNames()) {
        const QFileInfo info(dir.filePath(name));
        if (!info.exists()) {
            const auto similar =
                std::find_if(present.begin(), present.end(), [&name](const QString& entry) {
                    return entry.compare(name, Qt::CaseInsensitive) == 0;
                });
            findings.append(
                {name, 0, Fault::MissingFile,
                 similar == present.end()
                     ? QStringLiteral("ファイルがありません")
                     : QStringLiteral(
                           "ファイルがありません（「%1」はあります。名前は大文字・小文字まで「%"
                           "2」にしてください）")
                           .arg(*similar, name)});
            continue;
        }
        if (!info.isFile()) {
            findings.append({name, 0, Fault::Unreadable, QStringLiteral("ファイルではありません")});
            continue;
        }
        QFile file(info.filePath());
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            findings.append({name, 0, Fault::Unreadable,
                             QStringLiteral("読めません（%1）").arg(file.errorString())});
            continue;
        }
        findings.append(CheckReadingText(name, bytes));
        fileLines.insert(name, PageEnds(bytes));
    }
    if (fileLines.size() == qsizetype(AllReadingFileNames().size()))
        findings.append(CheckReadings(folder, fileLines));
    return findings;
}

QString FormatFinding(const TextFinding& finding)
{
    return finding.line > 0 ? QStringLiteral("%1:%2: %3")
                                  .arg(finding.file, QString::number(finding.line), finding.message)
                            : QStringLiteral("%1: %2").arg(finding.file, finding.message);
}
