#include "tools/textcheck/TextCheck.h"

#include "reading/Calendar.h"
#include "reading/CalendarNames.h"
#include "reading/Cp932.h"
#include "reading/Printout.h"
#include "reading/RawLine.h"
#include "reading/ReadingFiles.h"
#include "reading/ReadingTexts.h"
#include "reading/TextRules.h"
#include "reading/WholeFile.h"
#include "tools/textcheck/Wording.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>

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

// Tries the name against each file name the program can build, by exact comparison. Stars count
// from 1 and cycle days from 0. A name that matches none gives no heading, and CheckLine then
// leaves out the heading check.
std::optional<Heading> ExpectedHeading(const QString& fileName)
{
    for (int star = 1; star <= Stars; ++star) {
        if (fileName == NatalStarFileName(star))
            return Heading{QStringLiteral("本命星"), StarName(star), QStringLiteral("星")};
        if (fileName == MonthStarFileName(star))
            return Heading{QStringLiteral("月命星"), StarName(star), QStringLiteral("星")};
    }
    for (int cycle = 0; cycle < CycleDays; ++cycle) {
        if (fileName == DayFileName(cycle))
            return Heading{QStringLiteral("生まれ日の干支"), StemBranchName(cycle),
                           QStringLiteral("干支")};
    }
    return std::nullopt;
}

bool IsKana(QChar c)
{
    // The two ranges are the Hiragana and Katakana blocks, so the long vowel mark ー (U+30FC)
    // passes. Half-width katakana, spaces and kanji do not.
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x309F) || (u >= 0x30A0 && u <= 0x30FF);
}

// An empty text counts as blank, and so does one made of ASCII or full-width spaces (U+3000). A
// tab does not.
bool IsBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != QChar(0x3000))
            return false;
    }
    return true;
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

// The checker's name for each fault of the rules the program reads a text by.
Fault FaultOf(TextFault::Kind kind)
{
    switch (kind) {
    case TextFault::Kind::TooLarge:
        return Fault::TooLarge;
    case TextFault::Kind::TooManyLines:
        return Fault::TooManyLines;
    case TextFault::Kind::Bom:
        return Fault::Bom;
    case TextFault::Kind::SavedAsUtf8:
        return Fault::SavedAsUtf8;
    case TextFault::Kind::NotCp932:
        break;
    case TextFault::Kind::ControlCharacter:
        return Fault::ControlCharacter;
    case TextFault::Kind::Tab:
        return Fault::Tab;
    case TextFault::Kind::UserDefinedCharacter:
        return Fault::UserDefinedCharacter;
    case TextFault::Kind::TooWide:
        return Fault::TooWide;
    }
    return Fault::NotCp932;
}

void AddFault(const TextFault& fault, Findings& findings)
{
    findings.add(fault.line, FaultOf(fault.kind), fault.words);
}

// A character that decodes well but that the code page writes with other bytes (the IBM
// extensions have two codes each): the line shows as it should, but an editor saving it again
// changes it. Walks the characters back onto the bytes they came from, to name where it sits.
void CheckEncoding(QByteArrayView bytes, const QString& text, int number, Findings& findings)
{
    if (EncodeCp932(text) == bytes.toByteArray())
        return;
    qsizetype offset = 0;
    for (const QChar c : text) {
        if (offset >= bytes.size())
            break;
        if (c == QChar::ReplacementCharacter) {
            ++offset;
            continue;
        }
        const auto written = EncodeCp932(QString(c));
        if (written && bytes.sliced(offset).startsWith(*written)) {
            offset += written->size();
            continue;
        }
        const qsizetype size = DecodeCp932(bytes.sliced(offset, 1)) == QString(c) ? 1 : 2;
        const QString source = HexOf(bytes.sliced(offset, qMin(size, bytes.size() - offset)), ' ');
        findings.add(number, Fault::NoRoundTrip,
                     written ? QStringLiteral("文字「%1」が %2 で書かれています（%3 桁目）。"
                                              "コードページ 932 の正しい書き方は %4 です")
                                   .arg(QString(c), source, QString::number(offset + 1),
                                        HexOf(*written, ' '))
                             : QStringLiteral("文字「%1」（%2、%3 桁目）はコードページ 932 "
                                              "で書き戻せません")
                                   .arg(QString(c), source, QString::number(offset + 1)));
        offset += size;
    }
}

// Takes the title apart from left to right: label, subject, then the reading in full-width
// brackets. A missing part ends the check, since what follows could not be located, but a wrong
// subject does not, so one title can give several findings.
void CheckHeading(const QString& line, int number, const Heading& expected, Findings& findings)
{
    const auto fault = [&findings, number](const QString& message) {
        findings.add(number, Fault::Heading, message);
    };
    const QString label = QStringLiteral("【%1】").arg(expected.label);
    if (!line.startsWith(u'【')) {
        // The number is turned into a string so that one arg call fills in all three values.
        // Chained calls would also replace a %1 that came in with an earlier value.
        fault(QStringLiteral("%1 行目に見出し「%2%3（読みがな）」がありません")
                  .arg(QString::number(number), label, expected.subject));
        return;
    }
    if (!line.startsWith(label)) {
        const qsizetype close = line.indexOf(u'】');
        // Quotes the label found up to its closing bracket, or the whole line if the bracket is
        // missing.
        fault(QStringLiteral("見出しは「%1」で始めてください（「%2」になっています）")
                  .arg(label, close < 0 ? line : line.left(close + 1)));
        return;
    }
    const QString rest = line.mid(label.size());
    const qsizetype open = rest.indexOf(u'（');
    // Without an opening bracket, the whole rest is compared as the subject, and the missing
    // reading is reported after that.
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
    // Stops at the first character that is not kana, so a reading written in kanji gives one
    // finding and not one per character.
    for (const QChar c : reading) {
        if (!IsKana(c)) {
            fault(QStringLiteral("見出しの読みがなに、かな以外の文字「%1」があります").arg(c));
            break;
        }
    }
    // Even a trailing space counts as surplus text here.
    if (close + 1 < rest.size())
        fault(QStringLiteral("見出しの「）」の後に余計な文字「%1」があります")
                  .arg(rest.mid(close + 1)));
}

// What it means for a page to end after a line: between paragraphs (after an empty line, a
// paragraph's last line or the file's last line) it is fine; a heading would stand alone at the
// foot of the page, away from what it heads.
enum class PageEnd : std::uint8_t { Fine, InParagraph, OnHeading };

QStringList DecodedLines(const QList<Line>& lines)
{
    QStringList texts;
    for (const Line& line : lines)
        texts.append(DecodeCp932(line.bytes));
    return texts;
}

QList<PageEnd> PageEnds(QByteArrayView bytes)
{
    const QStringList texts = DecodedLines(SplitLines(bytes, MaxFileLinesOfAReading));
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

// Reduces paths to bare file names, which are the keys used in KnownFiles.
QStringList FileNames(const ReadingFiles& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

// The three values are indexes from 0, as the loops of ForEachBirthDate produce them, not calendar
// numbers.
struct BirthDate {
    int yearIndex = 0, monthIndex = 0, dayIndex = 0;

    QString text() const
    {
        // Just the date is read from this profile; the empty name and the sex do not matter to the
        // callers.
        return ProfileTexts(QString(), Sex::Male, yearIndex, monthIndex, dayIndex).birthDate();
    }
};

// Every birth date the entry window's lists offer, in order.
template <typename Visit> void ForEachBirthDate(Visit visit)
{
    // Dates come in ascending order, and ReadingsTally relies on that: the first date it sees for
    // a finding is the earliest one.
    for (int year = 0; year < YearCount; ++year) {
        for (int month = 0; month < 12; ++month) {
            for (int day = 0; day < DaysInMonth(year, month); ++day)
                visit(BirthDate{year, month, day});
        }
    }
}

ReadingNumbers NumbersOf(const BirthDate& date)
{
    return ComputeReadingNumbers(static_cast<std::int16_t>(date.yearIndex),
                                 static_cast<std::int16_t>(date.monthIndex),
                                 static_cast<std::int16_t>(date.dayIndex));
}

// Where a page of some reading ends on a line it should not: the file's place among the
// reading files, then the line, so that the findings come in reading order.
using Spot = std::pair<int, int>;

struct BadPageEnd {
    PageEnd end = PageEnd::Fine;
    int page = 0;
};

// How the printout lays out one reading: its lines, the head's included, and where its pages
// end badly.
struct Layout {
    int lines = 0;
    QList<std::pair<Spot, BadPageEnd>> badPageEnds;
};

// What the checker knows of each reading file: its lines' page ends, and its place in
// reading order.
struct KnownFiles {
    QHash<QString, QList<PageEnd>> pageEnds;
    QHash<QString, int> order;
};

Layout LayOut(const QStringList& files, const KnownFiles& known, int headLines)
{
    Layout layout{headLines, {}};
    int nextPageEnd = LinesPerPage;
    for (const QString& file : files) {
        // An unknown name would give an empty list and move the later page ends, so the table must
        // hold each file of the reading.
        const QList<PageEnd> ends = known.pageEnds.value(file);
        const int first = layout.lines;
        layout.lines += int(ends.size());
        // nextPageEnd carries over from file to file. The loop leaves it past the lines counted so
        // far, so a short file may contain no page end and a long one several.
        for (; nextPageEnd <= layout.lines; nextPageEnd += LinesPerPage) {
            // With a head of 12 lines and 10 lines a page, the first page end lies before the
            // first file and has no line there to look up.
            if (nextPageEnd <= first)
                continue; // within the head, which no file holds
            const int line = nextPageEnd - first;
            // The loop condition keeps line at or below the number of lines in this file, so the
            // index stays in range.
            const PageEnd end = ends[line - 1];
            if (end != PageEnd::Fine)
                layout.badPageEnds.append(
                    {{known.order.value(file), line}, {end, nextPageEnd / LinesPerPage}});
        }
    }
    return layout;
}

// Many dates share their five files: each combination of the three stars' and the day's
// numbers is laid out once, in a table indexed by them.
class LayoutsByNumbers
{
public:
    // The folder, known files and head size are used only when a layout is missing, so one object
    // must be given the same ones on each call. The table keeps its size, so the returned
    // reference lasts as long as the object.
    const Layout& of(const ReadingNumbers& numbers, const QString& folder, const KnownFiles& known,
                     int headLines)
    {
        std::optional<Layout>& layout = layouts[index(numbers)];
        if (!layout)
            layout = LayOut(FileNames(BuildReadingFiles(folder, numbers)), known, headLines);
        return *layout;
    }

private:
    // Star numbers count from 1: a slot for 0 keeps the index plain.
    static constexpr int StarSlots = Stars + 1;
    static constexpr int Combinations = StarSlots * StarSlots * CycleDays;
    static int index(const ReadingNumbers& numbers)
    {
        // Dates with the same three numbers share a layout, so the index must tell apart whatever
        // makes BuildReadingFiles choose other files. If Stars were 9 and CycleDays 60, stars 2
        // and 3 with cycle 5 would give (2 * 10 + 3) * 60 + 5 = 1385, out of 6000 slots.
        return (numbers.adjustedStar * StarSlots + numbers.monthStar) * CycleDays + numbers.cycle;
    }
    std::vector<std::optional<Layout>> layouts = std::vector<std::optional<Layout>>(Combinations);
};

// What the walk over all birth dates found: the longest reading past MaxReadingPages (the
// earliest date among equals) and how many are too long; each bad page end with the first date
// it comes with and how many dates share it.
struct ReadingsTally {
    struct Longest {
        int lines = 0;
        BirthDate date;
    };
    struct PageEndSeen {
        BadPageEnd end;
        BirthDate first;
        int dates = 0;
    };
    std::optional<Longest> longest;
    int tooLong = 0;
    // The map sorts by Spot, file place first and then line, which gives the findings their
    // reading order.
    QMap<Spot, PageEndSeen> badPageEnds;

    // Expects the dates in ascending order, once each.
    void add(const BirthDate& date, const Layout& layout, int maxLines)
    {
        for (const auto& [spot, end] : layout.badPageEnds) {
            auto seen = badPageEnds.find(spot);
            // Starts at 0 because the line below counts this date too. The page number kept is the
            // first date's; another date may reach the same line on a different page.
            if (seen == badPageEnds.end())
                seen = badPageEnds.insert(spot, {end, date, 0});
            ++seen->dates;
        }
        if (layout.lines <= maxLines)
            return;
        ++tooLong;
        // Strictly greater, so a later date of equal length does not replace the earlier one. A
        // reading of exactly maxLines fits and does not get this far.
        if (!longest || layout.lines > longest->lines)
            longest = Longest{layout.lines, date};
    }
};

// Needs tally.longest to be set. The message lists the head and each file with its line count,
// which add up to the length of the reading.
TextFinding TooLongFinding(const ReadingsTally& tally, const QString& folder,
                           const KnownFiles& known, int headLines, int maxLines)
{
    const QStringList files = FileNames(BuildReadingFiles(folder, NumbersOf(tally.longest->date)));
    QStringList parts{QStringLiteral("見出し %1 行").arg(headLines)};
    for (const QString& file : files)
        parts.append(QStringLiteral("%1 %2 行").arg(file).arg(known.pageEnds.value(file).size()));
    QString message = QStringLiteral("%1の鑑定は %2 行あり、印刷で %3 ページ（%4 行）に収まりません"
                                     "（%5）。")
                          .arg(tally.longest->date.text())
                          .arg(tally.longest->lines)
                          .arg(MaxReadingPages)
                          .arg(maxLines)
                          .arg(parts.join(QStringLiteral("、")));
    // tooLong includes the date already named, hence one less for the others.
    if (tally.tooLong > 1)
        message +=
            QStringLiteral("収まらない生年月日はほかに %1 日あります。").arg(tally.tooLong - 1);
    message += QStringLiteral("どれかのファイルを短くしてください");
    return {files.last(), 0, Fault::ReadingTooLong, message};
}

TextFinding PageEndFinding(const Spot& spot, const ReadingsTally::PageEndSeen& seen)
{
    const QString date = seen.first.text();
    const bool heading = seen.end.end == PageEnd::OnHeading;
    QString message = heading ? QStringLiteral("%1の鑑定では、印刷の %2 ページ目がこの見出しで"
                                               "終わり、見出しだけがページの下に残ります。")
                                    .arg(date)
                                    .arg(seen.end.page)
                              : QStringLiteral("%1の鑑定では、印刷の %2 ページ目がこの行で終わり、"
                                               "段落の途中でページが変わります。")
                                    .arg(date)
                                    .arg(seen.end.page);
    if (seen.dates > 1)
        message += QStringLiteral("この行でページが終わる生年月日はほかに %1 日あります。")
                       .arg(seen.dates - 1);
    message += QStringLiteral("この行より前の行を増やすか減らして、段落の終わりか空行で"
                              "ページが終わるようにしてください");
    // spot.first is the index CheckReadings gave the file from this same list, so both must use
    // the same order.
    return {AllReadingFileNames()[spot.first], spot.second,
            heading ? Fault::PageEndOnHeading : Fault::PageEndInParagraph, message};
}

// Every birth date of the entry window's lists, each reading as the printout lays it out: the
// longest one past MaxReadingPages, then each line a page ends on where it should not, in
// reading order.
QList<TextFinding> CheckReadings(const QString& folder,
                                 const QHash<QString, QList<PageEnd>>& pageEnds)
{
    KnownFiles known{pageEnds, {}};
    const auto allNames = AllReadingFileNames();
    for (qsizetype i = 0; i < qsizetype(allNames.size()); ++i)
        known.order.insert(allNames[i], int(i));
    // The head is measured once, with a default profile, and that count serves for all dates. Its
    // number of lines must therefore not depend on who the reading is for.
    const int headLines = static_cast<int>(PrintHead(ProfileTexts()).size());
    const int maxLines = MaxReadingPages * LinesPerPage;

    LayoutsByNumbers layouts;
    ReadingsTally tally;
    ForEachBirthDate([&](const BirthDate& date) {
        tally.add(date, layouts.of(NumbersOf(date), folder, known, headLines), maxLines);
    });

    QList<TextFinding> findings;
    if (tally.longest)
        findings.append(TooLongFinding(tally, folder, known, headLines, maxLines));
    for (auto it = tally.badPageEnds.cbegin(); it != tally.badPageEnds.cend(); ++it)
        findings.append(PageEndFinding(it.key(), it.value()));
    return findings;
}

// A byte order mark is named once and left out of the other checks.
QByteArrayView SkipBom(QByteArrayView bytes, Findings& findings)
{
    qsizetype length = 0;
    if (const std::optional<TextFault> fault = ByteOrderMarkFault(bytes, length))
        AddFault(*fault, findings);
    return bytes.sliced(length);
}

// What holds for the whole file and decides how its lines are checked.
struct FileShape {
    // Once the whole file is UTF-8, every line would be reported as unreadable, too wide and
    // with a wrong heading; one finding says what to do instead.
    bool utf8 = false;
    // A file saved on Linux, or by an old Mac editor, would otherwise give one finding a line.
    std::optional<Line::End> sameEndThroughout;
    std::optional<Heading> heading;
    // One empty line may stand before the title, to set it apart from the file before it.
    int headingLine = 1;
};

FileShape CheckFileShape(const QString& fileName, QByteArrayView body, const QList<Line>& lines,
                         Findings& findings)
{
    FileShape shape;
    if (const std::optional<TextFault> fault = Utf8Fault(body)) {
        shape.utf8 = true;
        AddFault(*fault, findings);
    }
    const auto ending = [&lines](Line::End end) {
        return std::count_if(lines.begin(), lines.end(),
                             [end](const Line& line) { return line.end == end; });
    };
    const bool noCrLf = ending(Line::End::CrLf) == 0;
    if (noCrLf && ending(Line::End::Lf) > 1 && ending(Line::End::Cr) == 0) {
        shape.sameEndThroughout = Line::End::Lf;
        findings.add(0, Fault::BareLf,
                     QStringLiteral("改行がすべて LF だけです。CR LF にしてください"));
    } else if (noCrLf && ending(Line::End::Cr) > 1 && ending(Line::End::Lf) == 0) {
        shape.sameEndThroughout = Line::End::Cr;
        findings.add(0, Fault::LoneCr,
                     QStringLiteral("改行がすべて CR だけです。CR LF にしてください"));
    }
    shape.heading = ExpectedHeading(fileName);
    if (lines.size() > 1 && IsBlank(DecodeCp932(lines.first().bytes)))
        shape.headingLine = 2;
    return shape;
}

void CheckLineEnd(const Line& line, int number, const FileShape& shape, Findings& findings)
{
    if (line.end == shape.sameEndThroughout)
        return;
    if (line.end == Line::End::Lf)
        findings.add(number, Fault::BareLf,
                     QStringLiteral("改行が LF だけです。CR LF にしてください"));
    if (line.end == Line::End::Cr)
        findings.add(number, Fault::LoneCr,
                     QStringLiteral("改行が CR だけです。CR LF にしてください"));
    if (line.end == Line::End::None)
        findings.add(number, Fault::NoFinalLineEnd,
                     QStringLiteral("最後の行に改行（CR LF）がありません"));
}

void CheckLine(const Line& line, int number, const FileShape& shape, Findings& findings)
{
    if (!shape.utf8) {
        const QString text = DecodeCp932(line.bytes);
        // The rules the program reads by, then what only whoever edits the texts minds.
        for (const TextFault& fault : LineFaults(line.bytes, text, number))
            AddFault(fault, findings);
        CheckEncoding(line.bytes, text, number, findings);
        if (number == shape.headingLine && shape.heading)
            CheckHeading(text, number, *shape.heading, findings);
    }
    CheckLineEnd(line, number, shape, findings);
}

void CheckTrailingBlankLines(const QList<Line>& lines, Findings& findings)
{
    const auto lastText = std::find_if(lines.rbegin(), lines.rend(), [](const Line& line) {
        return !IsBlank(DecodeCp932(line.bytes));
    });
    // The reverse search stops at the last line with text, so its distance from the end is the
    // number of blank lines there. If no line has text, that is the number of lines in the file.
    const int trailingBlank = static_cast<int>(lastText - lines.rbegin());
    if (trailingBlank == 0)
        return;
    // Points at the first of the blank lines: with 10 lines of which the last 3 are blank, 10 - 3
    // + 1 = 8.
    findings.add(static_cast<int>(lines.size()) - trailingBlank + 1, Fault::TrailingEmptyLine,
                 trailingBlank == 1
                     ? QStringLiteral("ファイルの終わりに空行があります")
                     : QStringLiteral("ファイルの終わりに空行が %1 行あります").arg(trailingBlank));
}

} // namespace

// The titles, the natal files' ◆ and the month files' ◇ section headings.
bool IsHeading(QStringView text)
{
    return text.startsWith(u'【') || text.startsWith(u'◆') || text.startsWith(u'◇');
}

QString Columns(const QList<qsizetype>& offsets)
{
    return ColumnsText(offsets);
}

QList<TextFinding> CheckReadingText(const QString& fileName, QByteArrayView bytes)
{
    Findings findings(fileName);
    if (bytes.size() > MaxTextBytes) {
        AddFault(TooLargeFault(bytes.size()), findings);
        return findings.sorted();
    }
    const QByteArrayView body = SkipBom(bytes, findings);
    if (body.isEmpty()) {
        findings.add(0, Fault::Empty, QStringLiteral("ファイルが空です"));
        return findings.sorted();
    }
    QList<Line> lines = SplitLines(body, MaxFileLinesOfAReading);
    if (lines.size() > MaxFileLinesOfAReading) {
        AddFault(TooManyLinesFault(MaxFileLinesOfAReading + 1), findings);
        lines.resize(MaxFileLinesOfAReading);
    }
    const FileShape shape = CheckFileShape(fileName, body, lines, findings);
    for (qsizetype i = 0; i < lines.size(); ++i)
        CheckLine(lines[i], static_cast<int>(i + 1), shape, findings);
    CheckTrailingBlankLines(lines, findings);
    if (!shape.utf8) {
        for (const TextFinding& finding : CheckWording(fileName, DecodedLines(lines)))
            findings.add(finding.line, finding.fault, finding.message);
    }
    return findings.sorted();
}

QList<TextFinding> CheckReadingFolder(const QString& folder)
{
    const QDir dir(folder);
    const QStringList present = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QList<TextFinding> findings;
    QHash<QString, QList<PageEnd>> fileLines;
    QList<std::pair<QString, QStringList>> dayTexts;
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
        QByteArray bytes;
        if (const auto failure = ReadWholeFile(info.filePath(), MaxTextBytes, bytes)) {
            if (failure->kind == FileReadFailure::Kind::TooLarge)
                findings.append({name, 0, Fault::TooLarge, TooLargeFault(failure->size).words});
            else
                findings.append({name, 0, Fault::Unreadable,
                                 QStringLiteral("読めません（%1）").arg(failure->reason)});
            continue;
        }
        findings.append(CheckReadingText(name, bytes));
        fileLines.insert(name, PageEnds(bytes));
        if (IsDayFile(name))
            dayTexts.append({name, DecodedLines(SplitLines(bytes, MaxFileLinesOfAReading))});
    }
    findings.append(CheckSharedClosings(dayTexts));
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
