/*
 * Checks the reading-text checker at three levels: CheckReadingText() on the bytes of one file,
 * CheckReadingFolder() on a temporary folder, and the built program run as a process. The helpers
 * build the input: CleanText() gives a faultless file, WriteCleanSet() a faultless folder, and the
 * lengthened or laid-out sets replace chosen files in it. Findings become short strings through
 * Spots() or SpotsAndDates(), or the user's line through FormatFinding(), and are compared as
 * lists, so that an extra finding or another order fails too. Two more tests hold the table of
 * spellings against the README and against the checker.
 */
#include "reading/Cp932.h"
#include "reading/ReadingFiles.h"
#include "tests/support/FileModes.h"
#include "tests/support/Fixtures.h"
#include "tools/textcheck/Spellings.h"
#include "tools/textcheck/TextCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{

using Fault = TextFinding::Fault;

// The sixty stem-branches in cycle order, written out rather than computed, so that the
// checker's arithmetic is held against the traditional table.
const QStringList SixtyDays = QStringLiteral("甲子 乙丑 丙寅 丁卯 戊辰 己巳 庚午 辛未 壬申 癸酉 "
                                             "甲戌 乙亥 丙子 丁丑 戊寅 己卯 庚辰 辛巳 壬午 癸未 "
                                             "甲申 乙酉 丙戌 丁亥 戊子 己丑 庚寅 辛卯 壬辰 癸巳 "
                                             "甲午 乙未 丙申 丁酉 戊戌 己亥 庚子 辛丑 壬寅 癸卯 "
                                             "甲辰 乙巳 丙午 丁未 戊申 己酉 庚戌 辛亥 壬子 癸丑 "
                                             "甲寅 乙卯 丙辰 丁巳 戊午 己未 庚申 辛酉 壬戌 癸亥")
                                  .split(u' ');
// In the order of the star numbers 1 to 9, so that star n is Stars[n - 1]; HeadingOf() relies on
// it.
const QStringList Stars =
    QStringLiteral(
        "一白水星 二黒土星 三碧木星 四緑木星 五黄土星 六白金星 七赤金星 八白土星 九紫火星")
        .split(u' ');

// Stops the whole run when a character has no code in the page: such a text is a mistake in the
// test, and carrying on would give the checker other bytes than the row shows.
QByteArray Cp932(const QString& text)
{
    const auto bytes = EncodeCp932(text);
    if (!bytes)
        qFatal("not in code page 932: %s", qPrintable(text));
    return *bytes;
}

// The heading a file should open with, from the tables above; empty for the openings.
QString HeadingOf(const QString& fileName)
{
    // Compares with the names the program itself gives its files instead of taking the number out
    // of the name: 11.txt is natal star 1, 21.txt is month star 1.
    for (int star = 1; star <= 9; ++star) {
        if (fileName == NatalStarFileName(star))
            return QStringLiteral("【本命星】%1（よみ）").arg(Stars[star - 1]);
        if (fileName == MonthStarFileName(star))
            return QStringLiteral("【月命星】%1（よみ）").arg(Stars[star - 1]);
    }
    for (int day = 1; day <= 60; ++day) {
        // The sixtieth day has the number 0: day 60 asks for DayFileName(0), which is 30.TXT,
        // while its name is the last entry of the table, SixtyDays[59], 癸亥.
        if (fileName == DayFileName(day % 60))
            return QStringLiteral("【生まれ日の干支】%1（よみ）").arg(SixtyDays[day - 1]);
    }
    return {};
}

// Three lines for an opening, four with the title for the other files. The page arithmetic of the
// later tests builds on these counts. The reading in the title is just よみ for each file: the
// checker wants kana there but does not compare them with the star or the day.
QByteArray CleanText(const QString& fileName)
{
    const QString heading = HeadingOf(fileName);
    return Cp932((heading.isEmpty() ? QString() : heading + QStringLiteral("\r\n")) +
                 QStringLiteral("穏やかな人です。\r\n\r\n◆開運のヒント\r\n"));
}

// "line:fault" for each finding, so that a failing row shows what was found where.
QStringList Spots(const QList<TextFinding>& findings)
{
    // A fault without an entry here would get an empty name, as in "3:", and so match no expected
    // spot.
    static const QMap<Fault, QString> names = {
        {Fault::MissingFile, "MissingFile"},
        {Fault::Unreadable, "Unreadable"},
        {Fault::TooLarge, "TooLarge"},
        {Fault::TooManyLines, "TooManyLines"},
        {Fault::Empty, "Empty"},
        {Fault::SavedAsUtf8, "SavedAsUtf8"},
        {Fault::Bom, "Bom"},
        {Fault::NotCp932, "NotCp932"},
        {Fault::NoRoundTrip, "NoRoundTrip"},
        {Fault::UserDefinedCharacter, "UserDefinedCharacter"},
        {Fault::Tab, "Tab"},
        {Fault::ControlCharacter, "ControlCharacter"},
        {Fault::BareLf, "BareLf"},
        {Fault::LoneCr, "LoneCr"},
        {Fault::NoFinalLineEnd, "NoFinalLineEnd"},
        {Fault::TrailingEmptyLine, "TrailingEmptyLine"},
        {Fault::TooWide, "TooWide"},
        {Fault::Heading, "Heading"},
        {Fault::ReadingTooLong, "ReadingTooLong"},
        {Fault::PageEndInParagraph, "PageEndInParagraph"},
        {Fault::PageEndOnHeading, "PageEndOnHeading"},
        {Fault::Spelling, "Spelling"},
        {Fault::BirthSeasonOrYear, "BirthSeasonOrYear"},
        {Fault::SharedClosing, "SharedClosing"},
    };
    QStringList spots;
    for (const TextFinding& finding : findings)
        spots.append(QStringLiteral("%1:%2").arg(finding.line).arg(names.value(finding.fault)));
    return spots;
}

// Writes the full set, so that a test can replace or remove single files and know that a finding
// comes from its own change.
void WriteCleanSet(const QString& folder)
{
    for (const QString& name : AllReadingFileNames())
        WriteBytes(QDir(folder).filePath(name), CleanText(name));
}

// The clean set gives a reading of 24 printed lines: the head of 6, the openings of 3 and the
// other three files of 4 each; a page holds 61, two pages 122.
using ExtraLines = QMap<QString, int>;

// The extra lines are empty but for the last, so that no page of these readings ends inside a
// paragraph or on a heading.
void LengthenCleanSet(const QString& folder, const ExtraLines& extra)
{
    WriteCleanSet(folder);
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        QByteArray bytes = CleanText(it.key());
        // n extra lines are n - 1 empty ones and the line of text after them, so the value has to
        // be at least 1. With 98 for 30.TXT a reading on that day has 24 + 98 = 122 lines, just
        // two pages.
        for (int i = 1; i < it.value(); ++i)
            bytes += "\r\n";
        bytes += Cp932(QStringLiteral("穏やかな人です。\r\n"));
        WriteBytes(QDir(folder).filePath(it.key()), bytes);
    }
}

// A file's lines, one letter each after its title: t a line of text, - an empty line, s a line
// of full-width spaces, H a ◆ heading, h a ◇ heading; a number before a letter repeats it.
// "3t - H" is the title, three lines of text, an empty line and a heading.
using Layouts = QMap<QString, QString>;

QByteArray LaidOut(const QString& fileName, const QString& layout)
{
    const QString heading = HeadingOf(fileName);
    QString text = (heading.isEmpty() ? QStringLiteral("【この鑑定について】") : heading) +
                   QStringLiteral("\r\n");
    for (const QString& token : layout.split(u' ', Qt::SkipEmptyParts)) {
        // The count is what stands before the last character: "47t" gives 47, a bare "t" gives 1.
        const int count = token.size() > 1 ? token.chopped(1).toInt() : 1;
        QString line;
        // There is no case for -: line stays empty, as it would for a letter that is not listed.
        switch (token.back().unicode()) {
        case u't':
            line = QStringLiteral("穏やかな人です。");
            break;
        case u's':
            line = QStringLiteral("　　");
            break;
        case u'H':
            line = QStringLiteral("◆開運のヒント");
            break;
        case u'h':
            line = QStringLiteral("◇アドバイス");
            break;
        }
        for (int i = 0; i < count; ++i)
            text += line + QStringLiteral("\r\n");
    }
    return Cp932(text);
}

// Files that layouts does not name stay as CleanText() makes them, with 3 or 4 lines. The line
// numbers the page tests expect are counted with these.
void LayOutCleanSet(const QString& folder, const Layouts& layouts)
{
    WriteCleanSet(folder);
    for (auto it = layouts.begin(); it != layouts.end(); ++it)
        WriteBytes(QDir(folder).filePath(it.key()), LaidOut(it.key(), it.value()));
}

// "file:line:fault date" for each finding, the date being the birth date its message opens with.
QStringList SpotsAndDates(const QList<TextFinding>& findings)
{
    const QStringList spots = Spots(findings);
    QStringList described;
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const QString& message = findings[i].message;
        // The + 3 takes 生まれ itself along. For a message without it indexOf() gives -1, and its
        // first two characters then stand where the date would be.
        described.append(
            QStringLiteral("%1:%2 %3")
                .arg(findings[i].file, spots[i], message.left(message.indexOf(u"生まれ") + 3)));
    }
    return described;
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot of the same name with _data exists, it
// fills the table from that first and calls the test once for each row, so the two names have to
// match exactly. Nothing is shared between rows: a test that needs files makes a temporary folder
// of its own, which is removed when the test returns.
class TestTextCheck : public QObject
{
    Q_OBJECT
private slots:
    void findsEachFault_data();
    void findsEachFault();
    void messagesSayWhatIsWrong_data();
    void messagesSayWhatIsWrong();
    void everyHeadingNamesItsOwnFile();
    void cleanFolderPasses();
    void folderFaultsNameTheFile();
    void unreadableFileGivesTheReasonInJapanese_data();
    void unreadableFileGivesTheReasonInJapanese();
    void readingMustFitTwoPages_data();
    void readingMustFitTwoPages();
    void tooLongReadingIsExplained();
    void pageEndsBetweenParagraphs_data();
    void pageEndsBetweenParagraphs();
    void pageEndIsExplained_data();
    void pageEndIsExplained();
    void programExitStatus_data();
    void programExitStatus();
    void programChecksItsOwnFolderByDefault();
    void closingLinesAreEachTheirOwn_data();
    void closingLinesAreEachTheirOwn();
    void readmeListsTheCheckedSpellings();
    void everyListedFormIsFound_data();
    void everyListedFormIsFound();
};

// Each row has a file's name, its bytes and the spots expected in them. The name matters as much
// as the bytes, since it decides which title the checker asks for; the openings need none and
// serve for faults that have nothing to do with titles.
void TestTextCheck::findsEachFault_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("spots");

    const QByteArray natal = Cp932(QStringLiteral("【本命星】一白水星（いっぱくすいせい）\r\n"));
    const QByteArray body = Cp932(QStringLiteral("穏やかな人です。\r\n"));
    // 38 characters of two columns each make 76, the widest line allowed; one more column takes it
    // over.
    const QString wide38 = QString(38, QChar(u'星'));

    QTest::newRow("clean natal star file")
        << "11.txt" << natal + body + Cp932("\r\n◆長所\r\n") << QStringList{};
    QTest::newRow("opening needs no heading") << "opening1.txt" << body << QStringList{};
    QTest::newRow("clean sixtieth day")
        << "30.TXT" << Cp932("【生まれ日の干支】癸亥（みずのとい）\r\n") + body << QStringList{};
    QTest::newRow("title after one empty line")
        << "30.TXT" << Cp932("\r\n【生まれ日の干支】癸亥（みずのとい）\r\n") + body
        << QStringList{};
    QTest::newRow("empty lines inside are fine")
        << "opening2.txt" << body + "\r\n\r\n" + body << QStringList{};
    QTest::newRow("38 full-width characters fill 76 columns")
        << "opening1.txt" << Cp932(wide38 + "\r\n") << QStringList{};
    QTest::newRow("one more column is too wide")
        << "opening1.txt" << body + Cp932(wide38 + "a\r\n") << QStringList{"2:TooWide"};
    // Width is counted in columns, not in characters: a half-width katakana takes one, so 76 of
    // them fit where 38 full-width characters do.
    QTest::newRow("half-width katakana take one column")
        << "opening1.txt" << Cp932(QString(76, QChar(0xFF71)) + "\r\n") << QStringList{};
    QTest::newRow("77 half-width katakana are too wide")
        << "opening1.txt" << Cp932(QString(77, QChar(0xFF71)) + "\r\n") << QStringList{"1:TooWide"};

    QTest::newRow("empty file") << "opening1.txt" << QByteArray() << QStringList{"0:Empty"};
    QTest::newRow("UTF-8 byte order mark") << "11.txt"
                                           << "\xEF\xBB\xBF" + natal + body << QStringList{"1:Bom"};
    QTest::newRow("saved as UTF-8: one finding, at its first byte beyond ASCII")
        << "11.txt"
        << QStringLiteral("\r\n【本命星】一白水星（いっぱくすいせい）\r\n%1\r\n")
               .arg(QString(30, u'星'))
               .toUtf8()
        << QStringList{"2:SavedAsUtf8"};
    QTest::newRow("undefined lead byte") << "opening1.txt" << body + body + "ab\x85\x40\r\n"
                                         << QStringList{"3:NotCp932"};
    QTest::newRow("lead byte cut off by the line end")
        << "opening1.txt" << body + "ab\x82\r\n" + body << QStringList{"2:NotCp932"};
    // These bytes do decode, but to a character that the code page writes as FA 5C, so decoding
    // and encoding again would change the file. The next row does the same with ∵, whose proper
    // code is 81 E6.
    QTest::newRow("IBM extension written by its NEC-selected code")
        << "opening1.txt" << body + "\xED\x40\r\n"
        << QStringList{"2:NoRoundTrip"};
    QTest::newRow("because sign written by its IBM code") << "opening1.txt" << body + "\xFA\x5B\r\n"
                                                          << QStringList{"2:NoRoundTrip"};
    // The odd code stands first on the line, yet the byte that cannot be read is reported first:
    // these two come in the order of their faults, not of their columns.
    QTest::newRow("bad byte and odd code on one line are both found")
        << "opening1.txt" << body + "\xFA\x5B\x85\x40\r\n"
        << QStringList{"2:NotCp932", "2:NoRoundTrip"};
    QTest::newRow("tab") << "opening1.txt" << body + "a\tb\r\n" << QStringList{"2:Tab"};
    QTest::newRow("user-defined character") << "opening1.txt" << body + "a\xF5\x9F\r\n"
                                            << QStringList{"2:UserDefinedCharacter"};
    // User-defined characters have the lead bytes F0 to F9. FA 40 and FC 4B, the first and the
    // last of the IBM extensions, lie just above them and have to pass.
    QTest::newRow("the IBM extensions after them are characters of every font")
        << "opening1.txt" << body + "\xFA\x40\xFC\x4B\r\n"
        << QStringList{};
    // F0 is the second byte of a kanji here. The row would fail with a checker that looks at
    // single bytes instead of whole characters.
    QTest::newRow("a user-defined lead byte as a trail byte")
        << "opening1.txt" << body + "\x88\xF0\r\n"
        << QStringList{};
    // The length 5 is given because a C string would end at the NUL.
    QTest::newRow("NUL") << "opening1.txt" << body + QByteArray("a\0b\r\n", 5)
                         << QStringList{"2:ControlCharacter"};
    QTest::newRow("one bare LF") << "11.txt" << natal + body + "a\n" + body
                                 << QStringList{"3:BareLf"};
    QTest::newRow("LF throughout is one finding")
        << "opening1.txt" << QByteArray("a\nb\nc\n") << QStringList{"0:BareLf"};
    QTest::newRow("a CR alone ends a line") << "opening1.txt" << body + "a\rb\r\n"
                                            << QStringList{"2:LoneCr"};
    QTest::newRow("CR before CR LF ends an empty line")
        << "opening1.txt" << body + "a\r\r\n"
        << QStringList{"2:LoneCr", "3:TrailingEmptyLine"};
    QTest::newRow("CR throughout is one finding")
        << "opening1.txt" << QByteArray("a\rb\rc\r") << QStringList{"0:LoneCr"};
    QTest::newRow("no line end after the last line")
        << "11.txt" << natal + body + "end" << QStringList{"3:NoFinalLineEnd"};
    QTest::newRow("empty line at the very end") << "11.txt" << natal + body + "\r\n"
                                                << QStringList{"3:TrailingEmptyLine"};
    // A line with nothing but a full-width space counts as empty, and the run is reported once, at
    // its first line.
    QTest::newRow("run of blank lines at the end is one finding")
        << "opening1.txt" << body + "\r\n" + Cp932(QStringLiteral("　\r\n")) + "\r\n"
        << QStringList{"2:TrailingEmptyLine"};
    // The stars fill the 76 columns already, so the tab is reported as a tab and also makes the
    // line too wide.
    QTest::newRow("several faults on one line")
        << "opening1.txt" << body + Cp932(wide38 + "\t\r\n") << QStringList{"2:Tab", "2:TooWide"};

    QTest::newRow("heading missing") << "12.txt" << body << QStringList{"1:Heading"};
    QTest::newRow("heading missing after an empty line")
        << "12.txt"
        << "\r\n" + body << QStringList{"2:Heading"};
    QTest::newRow("title after two empty lines")
        << "11.txt"
        << "\r\n\r\n" + natal + body << QStringList{"2:Heading"};
    QTest::newRow("wrong star after an empty line")
        << "13.txt"
        << "\r\n" + natal + body << QStringList{"2:Heading"};
    // The star is the right one for 12.txt; it is the label that belongs to the month files.
    QTest::newRow("month label in a natal star file")
        << "12.txt" << Cp932(QStringLiteral("【月命星】二黒土星（じこくどせい）\r\n")) + body
        << QStringList{"1:Heading"};
    QTest::newRow("wrong star") << "13.txt"
                                << Cp932(QStringLiteral("【本命星】二黒土星（じこくどせい）\r\n")) +
                                       body
                                << QStringList{"1:Heading"};
    QTest::newRow("wrong stem-branch")
        << "311.txt" << Cp932(QStringLiteral("【生まれ日の干支】甲子（きのえね）\r\n")) + body
        << QStringList{"1:Heading"};
    // Half-width parentheses give two findings for the one title line; the broken readings in the
    // rows after this give one each.
    QTest::newRow("reading in half-width parentheses")
        << "21.txt" << Cp932(QStringLiteral("【月命星】一白水星(いっぱくすいせい)\r\n")) + body
        << QStringList{"1:Heading", "1:Heading"};
    QTest::newRow("reading not closed")
        << "21.txt" << Cp932(QStringLiteral("【月命星】一白水星（いっぱく\r\n")) + body
        << QStringList{"1:Heading"};
    QTest::newRow("reading in kanji")
        << "21.txt" << Cp932(QStringLiteral("【月命星】一白水星（一白）\r\n")) + body
        << QStringList{"1:Heading"};
    QTest::newRow("empty reading")
        << "21.txt" << Cp932(QStringLiteral("【月命星】一白水星（）\r\n")) + body
        << QStringList{"1:Heading"};
    QTest::newRow("text after the reading")
        << "21.txt"
        << Cp932(QStringLiteral("【月命星】一白水星（いっぱくすいせい）です\r\n")) + body
        << QStringList{"1:Heading"};
    // Turns a UTF-16 literal into one encoded line with its CR LF, for the rows on spellings and
    // on births.
    const auto line = [](const char16_t* text) {
        return Cp932(QString::fromUtf16(text) + QStringLiteral("\r\n"));
    };
    QTest::newRow("a spelling not used")
        << "11.txt" << natal + line(u"真面目で、面倒見のよい人です。") << QStringList{"2:Spelling"};
    QTest::newRow("a verb's other ending")
        << "opening2.txt" << line(u"誰とでもうちとけられます。") << QStringList{"1:Spelling"};
    QTest::newRow("two forms of one word, each found")
        << "opening2.txt" << line(u"道を切りひらく人、拓かれた道")
        << QStringList{"1:Spelling", "1:Spelling"};
    QTest::newRow("the forms to use")
        << "opening2.txt" << line(u"まじめで物おじせず、誰とでも打ち解け、道を切り開く。")
        << QStringList{};
    // 時 and 拓 are reported in other rows. Inside longer words they are right, so the checker has
    // to look at what stands around them.
    QTest::newRow("one kanji inside a longer word stays")
        << "opening2.txt" << line(u"時間と時期、灯火と行灯、開拓の道。") << QStringList{};
    // After た, 時 means "when" and is reported; after が or と, as in the next row, it means time
    // itself and stays.
    QTest::newRow("the とき of 「〜するとき」")
        << "opening2.txt" << line(u"迷った時は、休みます。") << QStringList{"1:Spelling"};
    QTest::newRow("時 of time itself")
        << "opening2.txt" << line(u"鶏が時を告げ、人と時の巡り。") << QStringList{};
    QTest::newRow("だれ inside another word")
        << "opening2.txt" << line(u"すだれ越しに、なだれ込む光。") << QStringList{};
    QTest::newRow("灯す is a verb") << "opening2.txt" << line(u"明かりを灯す。") << QStringList{};

    const QByteArray dayTitle = line(u"【生まれ日の干支】甲午（きのえうま）");
    QTest::newRow("a birth in a season")
        << "331.txt" << dayTitle + line(u"春の畑に芽が出る、にぎやかな季節の生まれです。")
        << QStringList{"2:BirthSeasonOrYear"};
    QTest::newRow("a season's birth over two lines, found where 生まれ stands")
        << "331.txt" << dayTitle + line(u"青々と葉を茂らせる、夏の大樹の") + line(u"生まれです。")
        << QStringList{"3:BirthSeasonOrYear"};
    QTest::newRow("a branch that reads as the year")
        << "331.txt" << dayTitle + line(u"自由を愛する寅の生まれらしく、")
        << QStringList{"2:BirthSeasonOrYear"};
    QTest::newRow("a year's animal") << "331.txt" << dayTitle + line(u"あなたは犬年生まれです。")
                                     << QStringList{"2:BirthSeasonOrYear"};
    QTest::newRow("the season one was born in")
        << "331.txt" << dayTitle + line(u"あなたが生まれた季節には")
        << QStringList{"2:BirthSeasonOrYear"};
    QTest::newRow("an お before 生まれ") << "331.txt" << dayTitle + line(u"冬にお生まれの方は")
                                         << QStringList{"2:BirthSeasonOrYear"};
    QTest::newRow("the year one was born in")
        << "331.txt" << dayTitle + line(u"あなたが生まれた年の十二支")
        << QStringList{"2:BirthSeasonOrYear"};
    // The same 寅 as in the row on the year, but with 日 after it: a text about the day may name its
    // branch.
    QTest::newRow("the day of a branch is the day")
        << "331.txt" << dayTitle + line(u"寅の日の生まれらしく、火が重なる日の生まれです。")
        << QStringList{};
    // A season and 生まれ both occur, but it is a shoot that is born here, not the reader.
    QTest::newRow("something else is born")
        << "331.txt" << dayTitle + line(u"春の野で新しい芽が生まれます。") << QStringList{};
}

void TestTextCheck::findsEachFault()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, spots);
    const QList<TextFinding> findings = CheckReadingText(fileName, bytes);
    // With the whole list compared, a row also claims that nothing else is wrong with its bytes.
    QCOMPARE(Spots(findings), spots);
    for (const TextFinding& finding : findings)
        QCOMPARE(finding.file, fileName);
}

void TestTextCheck::messagesSayWhatIsWrong_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");

    // 39 characters of two columns make 78, two over the limit.
    QTest::newRow("width is given") << "opening1.txt" << Cp932(QString(39, QChar(u'星')) + "\r\n")
                                    << "opening1.txt:1: 行の幅が 78 桁あります（76 桁まで）";
    QTest::newRow("bad byte and its column")
        << "opening1.txt" << QByteArray("ab\x85\x40\r\n")
        << "opening1.txt:1: コードページ 932 で読めないバイトがあります: 0x85（3 桁目）";
    QTest::newRow("code page writes it differently")
        << "opening1.txt" << QByteArray("a\xFA\x5B\r\n")
        << "opening1.txt:1: 文字「∵」が FA 5B で書かれています（2 桁目）。コードページ 932 "
           "の正しい書き方は 81 E6 です";
    // A tab counts as one column, so the four tabs, with a letter after each, stand at 1, 3, 5 and
    // 7. The message lists the first three and gives the rest as a number.
    QTest::newRow("tab columns")
        << "opening1.txt" << QByteArray("\ta\tb\tc\td\r\n")
        << "opening1.txt:1: タブ文字があります（1, 3, 5 桁目ほか 1 か所）。空白にしてください";
    QTest::newRow("expected star")
        << "13.txt" << Cp932(QStringLiteral("【本命星】二黒土星（じこくどせい）\r\n"))
        << "13.txt:1: 見出しの星が違います。「三碧木星」のはずが「二黒土星」になっています";
    QTest::newRow("expected stem-branch")
        << "30.TXT" << Cp932(QStringLiteral("【生まれ日の干支】甲子（きのえね）\r\n"))
        << "30.TXT:1: 見出しの干支が違います。「癸亥」のはずが「甲子」になっています";
    QTest::newRow("expected label")
        << "25.txt" << Cp932(QStringLiteral("【本命星】五黄土星（ごおうどせい）\r\n"))
        << "25.txt:1: 見出しは「【月命星】」で始めてください（「【本命星】」になっています）";
    QTest::newRow("missing heading shows the form")
        << "310.txt" << Cp932(QStringLiteral("癸酉の日\r\n"))
        << "310.txt:1: 1 行目に見出し「【生まれ日の干支】癸酉（読みがな）」がありません";
    QTest::newRow("missing heading after an empty line names the line")
        << "310.txt" << Cp932(QStringLiteral("\r\n癸酉の日\r\n"))
        << "310.txt:2: 2 行目に見出し「【生まれ日の干支】癸酉（読みがな）」がありません";
    QTest::newRow("a CR alone") << "opening1.txt" << QByteArray("a\rb\r\n")
                                << "opening1.txt:1: 改行が CR だけです。CR LF にしてください";
    QTest::newRow("trailing blank lines counted")
        << "opening1.txt" << QByteArray("a\r\n\r\n\r\n")
        << "opening1.txt:2: ファイルの終わりに空行が 2 行あります";
    // The あ takes columns 1 and 2, F0 40 begins at 3, the a stands at 5 and F9 FC begins at 6. The
    // literal is split before the a because that is a hexadecimal digit too and would be read as
    // part of the escape before it.
    QTest::newRow("user-defined characters, first and last of their rows")
        << "opening1.txt"
        << QByteArray("\x82\xa0\xF0\x40"
                      "a\xF9\xFC\r\n")
        << "opening1.txt:1: 外字（利用者が作る文字）があります: 0xF040, 0xF9FC（3, 6 桁目）。"
           "印刷では四角になるので、ほかの字にしてください";
    // Four full-width characters come before the first うちとけ, so it begins at 4 x 2 + 1 = 9. Its
    // own four characters and the 、 take ten columns, so the second begins at 19.
    QTest::newRow("a spelling named by the README's word, each column given")
        << "opening2.txt" << Cp932(QStringLiteral("誰とでもうちとけ、うちとけた人と\r\n"))
        << "opening2.txt:1: 「うちとける」は「打ち解ける」の表記にそろえてください（9, 19 桁目）";
    QTest::newRow("a birth in a season, told where 生まれ stands")
        << "331.txt"
        << Cp932(QStringLiteral("【生まれ日の干支】甲午（きのえうま）\r\n"
                                "青々と葉を茂らせる、夏の大樹の\r\n生まれです。\r\n"))
        << "331.txt:3: 「夏の大樹の生まれ」は生まれた季節（夏）を言っているように読めます"
           "（1 桁目）。生まれ日の文では、日の干支のことを言ってください";
    // Eight full-width characters come before 生まれ, hence column 8 x 2 + 1 = 17. 339.txt is the
    // 39th day, 壬寅, so even the branch of the day itself is reported when the sentence does not
    // say that it means the day.
    QTest::newRow("a branch that reads as the year")
        << "339.txt"
        << Cp932(QStringLiteral("【生まれ日の干支】壬寅（みずのえとら）\r\n"
                                "自由を愛する寅の生まれらしく、\r\n"))
        << "339.txt:2: 「自由を愛する寅の生まれ」は生まれた年の十二支（寅）を言っているように"
           "読めます（17 桁目）。生まれ日の文では、日の干支のことを言ってください";
}

void TestTextCheck::messagesSayWhatIsWrong()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    const QList<TextFinding> findings = CheckReadingText(fileName, bytes);
    // Checked first, so that first() has something to return and the row's bytes hold no second
    // fault.
    QCOMPARE(findings.size(), 1);
    QCOMPARE(FormatFinding(findings.first()), line);
}

void TestTextCheck::everyHeadingNamesItsOwnFile()
{
    // Each file's heading passes there and fails in the file next to it.
    const auto names = AllReadingFileNames();
    // The first two names are the openings, which need no heading, so the walk starts at 2. After
    // the last file the neighbour is names[2] again, which keeps the index in range and off the
    // openings.
    for (qsizetype i = 2; i < qsizetype(names.size()); ++i) {
        const QString& name = names[i];
        QVERIFY2(CheckReadingText(name, CleanText(name)).isEmpty(), qPrintable(name));
        const QString& neighbour = names[i + 1 < qsizetype(names.size()) ? i + 1 : 2];
        QCOMPARE(Spots(CheckReadingText(neighbour, CleanText(name))), QStringList{"1:Heading"});
    }
}

// The clean set has to pass the checks across files too. Its sixty day files all end on the same ◆
// line, and that does not count as a shared closing.
void TestTextCheck::cleanFolderPasses()
{
    QTemporaryDir folder;
    WriteCleanSet(folder.path());
    const QList<TextFinding> findings = CheckReadingFolder(folder.path());
    QCOMPARE(findings.size(), 0);
}

void TestTextCheck::folderFaultsNameTheFile()
{
    QTemporaryDir folder;
    WriteCleanSet(folder.path());
    QDir dir(folder.path());
    // One change for each way a file can be wrong in a folder: a name in another case, two missing
    // files of which one has a folder in its place, and a fault inside a file. The first needs a
    // file system that tells upper from lower case.
    QVERIFY(dir.rename("30.TXT", "30.txt"));
    QVERIFY(QFile::remove(dir.filePath("opening2.txt")));
    QVERIFY(QFile::remove(dir.filePath("19.txt")));
    QVERIFY(dir.mkdir("19.txt"));
    WriteBytes(dir.filePath("27.txt"), CleanText("27.txt") + "\t\r\n");

    QStringList lines;
    for (const TextFinding& finding : CheckReadingFolder(folder.path()))
        lines.append(FormatFinding(finding));
    // The findings come in the order of the files in the set, openings first and the sixtieth day
    // after the stars, not in the order of the changes above.
    QCOMPARE(lines, (QStringList{
                        "opening2.txt: ファイルがありません",
                        "19.txt: ファイルではありません",
                        "27.txt:5: タブ文字があります（1 桁目）。空白にしてください",
                        "30.TXT: "
                        "ファイルがありません（「30.txt」はあります。名前は大文字・小文字まで「30."
                        "TXT」にしてください）",
                    }));
}

void TestTextCheck::unreadableFileGivesTheReasonInJapanese_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("line");
    // Whoever reads it: this process's own memory from address 0.
    QTest::newRow("a file whose reading fails")
        << "memory"
        << "12.txt: 読めません（装置の読み書きでエラーが起きました）";
    QTest::newRow("a file the user may not read") << "mode"
                                                  << "12.txt: 読めません（読む権限がありません）";
}

void TestTextCheck::unreadableFileGivesTheReasonInJapanese()
{
    QFETCH(QString, fault);
    QFETCH(QString, line);
    // The mode row needs a user whom a missing read permission stops; the superuser would read the
    // file all the same, and nothing would be found.
    if (fault == "mode")
        SKIP_UNLESS_FILE_MODES_HOLD();
    QTemporaryDir folder;
    WriteCleanSet(folder.path());
    const QString file = QDir(folder.path()).filePath("12.txt");
    if (fault == "memory") {
        // The link cannot be made while a file has its name. Opening through the link works, and
        // reading then fails because nothing is mapped at address 0, so an input error arises
        // without any broken device.
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), file));
    } else {
        // Leaves the owner the right to write but not to read.
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    }
    QStringList lines;
    for (const TextFinding& finding : CheckReadingFolder(folder.path()))
        lines.append(FormatFinding(finding));
    QCOMPARE(lines, QStringList{line});
}

// extra goes to LengthenCleanSet(). An empty file means that no finding is expected; otherwise it
// is the day file of the reading that is reported, whichever file was lengthened.
void TestTextCheck::readingMustFitTwoPages_data()
{
    QTest::addColumn<ExtraLines>("extra");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("birthDate");

    // Dates found with Python's datetime from 1926-01-01 being 庚寅 and the stars' tables.
    QTest::newRow("sixtieth day filling two pages exactly")
        << ExtraLines{{"30.TXT", 98}} << QString() << QString();
    QTest::newRow("sixtieth day one line over: its first date, 3 February 1926")
        << ExtraLines{{"30.TXT", 99}} << "30.TXT"
        << "１９２６年２月３日生まれ";
    // The star's year begins on 1 February, so January 1927 still reads the star of 1926. 1
    // February 1927 is the third day of the cycle, and the finding is therefore filed under 33.txt
    // although 11.txt is the long one.
    QTest::newRow("natal star one over: first read on 1 February 1927, not in January")
        << ExtraLines{{"11.txt", 99}} << "33.txt"
        << "１９２７年２月１日生まれ";
    // Alone they give 24 + 49 = 73 and 24 + 50 = 74 lines, together 24 + 99 = 123, one too many.
    // The lengths have to be added up date by date; no single file shows the fault.
    QTest::newRow("month star 1 and the sixtieth day each fit, together they do not")
        << ExtraLines{{"21.txt", 49}, {"30.TXT", 50}} << "30.TXT"
        << "１９２７年９月２６日生まれ";
    // Either file alone gives 24 + 99 = 123 lines, both together 24 + 198 = 222. The first date
    // that has both comes later than the first one over.
    QTest::newRow("the longest reading is named (star 1 meets day 59), not the first one over (2 "
                  "February 1926)")
        << ExtraLines{{"11.txt", 99}, {"359.txt", 99}} << "359.txt"
        << "１９２７年３月２９日生まれ";
}

void TestTextCheck::readingMustFitTwoPages()
{
    QFETCH(ExtraLines, extra);
    QFETCH(QString, file);
    QFETCH(QString, birthDate);

    QTemporaryDir folder;
    LengthenCleanSet(folder.path(), extra);
    const QList<TextFinding> findings = CheckReadingFolder(folder.path());
    // Without a finding there is no file or message to look into, so the row ends here.
    if (file.isEmpty()) {
        QCOMPARE(Spots(findings), QStringList{});
        return;
    }
    QCOMPARE(Spots(findings), QStringList{"0:ReadingTooLong"});
    QCOMPARE(findings.first().file, file);
    QVERIFY2(findings.first().message.startsWith(birthDate), qPrintable(findings.first().message));
}

void TestTextCheck::tooLongReadingIsExplained()
{
    QTemporaryDir folder;
    // The 4 lines of the clean 11.txt and 99 more are the 103 in the message: 6 + 3 + 3 + 103 + 4
    // + 4 = 123. The date that is named is not among the others, so those are 2922 - 1 = 2921.
    LengthenCleanSet(folder.path(), {{"11.txt", 99}});
    const QList<TextFinding> findings = CheckReadingFolder(folder.path());
    QCOMPARE(findings.size(), 1);
    // Star 1 is read from 1 February of 1927, 1936 .. 1990 to the end of the next January:
    // six years of 365 days and two of 366.
    QCOMPARE(FormatFinding(findings.first()),
             "33.txt: １９２７年２月１日生まれの鑑定は 123 行あり、印刷で 2 ページ（122 行）に"
             "収まりません（見出し 6 行、opening1.txt 3 行、opening2.txt 3 行、11.txt 103 行、"
             "28.txt 4 行、33.txt 4 行）。収まらない生年月日はほかに 2921 日あります。"
             "どれかのファイルを短くしてください");

    // A reading cannot be measured while one of its files is missing; that is reported alone.
    QVERIFY(QFile::remove(QDir(folder.path()).filePath("opening1.txt")));
    QCOMPARE(Spots(CheckReadingFolder(folder.path())), QStringList{"0:MissingFile"});
}

// The findings are written as SpotsAndDates() gives them, with the first date on which a page ends
// at that line.
void TestTextCheck::pageEndsBetweenParagraphs_data()
{
    QTest::addColumn<Layouts>("layouts");
    QTest::addColumn<QStringList>("findings");

    // Page 1 ends on the 61st printed line: 6 head lines, then the files. With the clean openings
    // of 3 lines each, that is line 49 of the natal star file. Dates found with Python's datetime
    // from 1900-01-01 being 甲戌 and the stars' tables; star 1 is first read on 1 February 1927.
    QTest::newRow("on the empty line after a paragraph")
        << Layouts{{"11.txt", "47t - H t"}} << QStringList{};
    QTest::newRow("on a line of full-width spaces")
        << Layouts{{"11.txt", "47t s H t"}} << QStringList{};
    QTest::newRow("on a paragraph's last line")
        << Layouts{{"11.txt", "48t - H t"}} << QStringList{};
    // The file has just 49 lines: its end is the end of a paragraph, even with no empty line after
    // it.
    QTest::newRow("on the last line of a file, the next file's title on the next page")
        << Layouts{{"11.txt", "48t"}} << QStringList{};
    QTest::newRow("inside a paragraph")
        << Layouts{{"11.txt", "49t - H t"}}
        << QStringList{"11.txt:49:PageEndInParagraph １９２７年２月１日生まれ"};
    QTest::newRow("on a heading") << Layouts{{"11.txt", "46t - H t t"}}
                                  << QStringList{
                                         "11.txt:49:PageEndOnHeading １９２７年２月１日生まれ"};
    QTest::newRow("on a month file's kind of heading")
        << Layouts{{"11.txt", "46t - h t t"}}
        << QStringList{"11.txt:49:PageEndOnHeading １９２７年２月１日生まれ"};
    // The heading is the last of 49 lines. Page 2 begins with the next file's title, so nothing of
    // the heading's own text follows it, and it is reported like any other.
    QTest::newRow("on a heading that is the last line of its file")
        << Layouts{{"11.txt", "46t - H"}}
        << QStringList{"11.txt:49:PageEndOnHeading １９２７年２月１日生まれ"};
    // 6 + 3 + 51 lines before it: every natal star file's title ends page 1, each named with the
    // first date its star is read on.
    QTest::newRow("on the title of every natal star file")
        << Layouts{{"opening2.txt", "50t"}}
        << QStringList{"11.txt:1:PageEndOnHeading １９２７年２月１日生まれ",
                       "12.txt:1:PageEndOnHeading １９２６年２月１日生まれ",
                       "13.txt:1:PageEndOnHeading １９２６年１月１日生まれ",
                       "14.txt:1:PageEndOnHeading １９３３年２月１日生まれ",
                       "15.txt:1:PageEndOnHeading １９３２年２月１日生まれ",
                       "16.txt:1:PageEndOnHeading １９３１年２月１日生まれ",
                       "17.txt:1:PageEndOnHeading １９３０年２月１日生まれ",
                       "18.txt:1:PageEndOnHeading １９２９年２月１日生まれ",
                       "19.txt:1:PageEndOnHeading １９２８年２月１日生まれ"};
    // After a natal file of 4 lines page 1 ends on line 45 of the month file, an empty one; only
    // after 15.txt, of 10 lines, on line 39, inside a paragraph. Star 5 meets month star 5 first
    // in August 1932; 25.txt is read after 12.txt from August 1926.
    QTest::newRow("in the month file, after one natal star only")
        << Layouts{{"15.txt", "t - H 6t"}, {"25.txt", "43t - t"}}
        << QStringList{"25.txt:39:PageEndInParagraph １９３２年８月１日生まれ"};
    // 13.txt has 14 lines, 27.txt 24: page 1 ends on line 41, 31, 21 of 343.txt, all empty, or
    // on line 11, inside a paragraph, when both come before it. Star 3 meets month star 7 in the
    // Septembers of its years from 1934; the 43rd day of the cycle falls in them on 10 September
    // 1961, 23 September 1970 and 1 September 1997 only.
    QTest::newRow("in the day file, after one natal and one month star only")
        << Layouts{{"13.txt", "t - H 10t"},
                   {"27.txt", "t - H 20t"},
                   {"343.txt", "19t - 9t - 9t - t"}}
        << QStringList{"343.txt:11:PageEndInParagraph １９６１年９月１０日生まれ"};
    // A reading of 130 lines: page 1 ends on the empty line 41 of the sixtieth day's file,
    // page 2 inside a paragraph on its line 102.
    QTest::newRow("page 2 of a reading too long")
        << Layouts{{"30.TXT", "39t - 62t - 6t"}}
        << QStringList{"30.TXT:0:ReadingTooLong １９２６年２月３日生まれ",
                       "30.TXT:102:PageEndInParagraph １９２６年２月３日生まれ"};
}

void TestTextCheck::pageEndsBetweenParagraphs()
{
    QFETCH(Layouts, layouts);
    QFETCH(QStringList, findings);

    QTemporaryDir folder;
    LayOutCleanSet(folder.path(), layouts);
    QCOMPARE(SpotsAndDates(CheckReadingFolder(folder.path())), findings);
}

void TestTextCheck::pageEndIsExplained_data()
{
    QTest::addColumn<Layouts>("layouts");
    QTest::addColumn<QString>("line");

    // Star 1 is read on 2922 days (see tooLongReadingIsExplained); the other rows are the day
    // file row of pageEndsBetweenParagraphs with a heading on line 11 and its page 2 row (the
    // sixtieth day comes every 60 days, 444 times).
    QTest::newRow("inside a paragraph")
        << Layouts{{"11.txt", "49t - H t"}}
        << "11.txt:49: １９２７年２月１日生まれの鑑定では、印刷の 1 ページ目がこの行で終わり、"
           "段落の途中でページが変わります。この行でページが終わる生年月日はほかに 2921 日"
           "あります。この行より前の行を増やすか減らして、段落の終わりか空行でページが終わる"
           "ようにしてください";
    QTest::newRow("on a heading, on three dates")
        << Layouts{{"13.txt", "t - H 10t"},
                   {"27.txt", "t - H 20t"},
                   {"343.txt", "8t - H 9t - 9t - 9t - t"}}
        << "343.txt:11: １９６１年９月１０日生まれの鑑定では、印刷の 1 ページ目がこの見出しで"
           "終わり、見出しだけがページの下に残ります。この行でページが終わる生年月日はほかに "
           "2 日あります。この行より前の行を増やすか減らして、段落の終わりか空行でページが"
           "終わるようにしてください";
    // 444 dates read 30.TXT, so there are 443 besides the one named.
    QTest::newRow("page 2")
        << Layouts{{"30.TXT", "39t - 62t - 6t"}}
        << "30.TXT:102: １９２６年２月３日生まれの鑑定では、印刷の 2 ページ目がこの行で終わり、"
           "段落の途中でページが変わります。この行でページが終わる生年月日はほかに 443 日"
           "あります。この行より前の行を増やすか減らして、段落の終わりか空行でページが終わる"
           "ようにしてください";
}

void TestTextCheck::pageEndIsExplained()
{
    QFETCH(Layouts, layouts);
    QFETCH(QString, line);

    QTemporaryDir folder;
    LayOutCleanSet(folder.path(), layouts);
    QStringList pageEnds;
    for (const TextFinding& finding : CheckReadingFolder(folder.path())) {
        // The page 2 row has 130 lines and so brings a ReadingTooLong as well, which
        // readingMustFitTwoPages() and tooLongReadingIsExplained() deal with.
        if (finding.fault != Fault::ReadingTooLong)
            pageEnds.append(FormatFinding(finding));
    }
    QCOMPARE(pageEnds, QStringList{line});
}

// Status 0 means that nothing was found or that help was asked for, 1 that there are findings, 2
// that the arguments could not be used. An empty firstLine stands for no standard output at all
// and some message on standard error.
void TestTextCheck::programExitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("clean folder") << QStringList{"clean"} << 0
                                  << "clean の 80 ファイルに問題はありません";
    QTest::newRow("broken folder")
        << QStringList{"broken"} << 1
        << "11.txt:1: 1 行目に見出し「【本命星】一白水星（読みがな）」がありません";
    QTest::newRow("page ending inside a paragraph")
        << QStringList{"split"} << 1
        << "opening1.txt:55: １９２６年１月１日生まれの鑑定では、印刷の 1 ページ目がこの行で"
           "終わり、段落の途中でページが変わります。この行でページが終わる生年月日はほかに "
           "26662 日あります。この行より前の行を増やすか減らして、段落の終わりか空行でページが"
           "終わるようにしてください";
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << "使い方: kyusei-textcheck [-h | --help | --version | フォルダー]";
    QTest::newRow("two folders") << QStringList{"clean", "broken"} << 2 << "";
    QTest::newRow("no such folder") << QStringList{"nowhere"} << 2 << "";
    QTest::newRow("unknown option") << QStringList{"-x"} << 2 << "";
}

void TestTextCheck::programExitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, firstLine);

    QTemporaryDir folder;
    const QDir dir(folder.path());
    QVERIFY(dir.mkdir("clean") && dir.mkdir("broken") && dir.mkdir("split"));
    WriteCleanSet(dir.filePath("clean"));
    WriteCleanSet(dir.filePath("broken"));
    // One line without a title makes one finding, as the summary compared at the end requires.
    WriteBytes(dir.filePath("broken/11.txt"), "no heading\r\n");
    LayOutCleanSet(dir.filePath("split"), {{"opening1.txt", "55t"}});

    QProcess program;
    // The rows name their folders relative to this one, and the program's messages repeat the name
    // as it was given.
    program.setWorkingDirectory(folder.path());
    program.start(TEXTCHECK_PROGRAM, arguments);
    QVERIFY(program.waitForFinished());
    // The exit code means something after a normal end, so a crash has to be ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QStringList out =
        QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // A run writes to one of the two outputs and leaves the other empty: results and help go to
    // standard output, complaints about the arguments to standard error.
    if (firstLine.isEmpty()) {
        QCOMPARE(out, QStringList{});
        QVERIFY(!err.isEmpty());
    } else {
        QVERIFY(!out.isEmpty());
        QCOMPARE(out.first(), firstLine);
        QCOMPARE(err, QString());
    }
    // Both rows with status 1 have a single fault in a single file. A row with more would not
    // match this fixed sentence.
    if (status == 1)
        QCOMPARE(out.last(),
                 arguments.first() + " の 80 ファイルのうち 1 ファイルに 1 件の問題があります");
}

// The program is copied in beside the texts and started with no arguments and no working directory
// set, so it has to find them by its own location. Removing a file and then getting that very file
// named shows that this folder is the one it looks in.
void TestTextCheck::programChecksItsOwnFolderByDefault()
{
    QTemporaryDir folder;
    WriteCleanSet(folder.path());
    const QString copy = QDir(folder.path()).filePath("kyusei-textcheck");
    // QFile::copy() takes the permissions along, so the copy can be run.
    QVERIFY(QFile::copy(TEXTCHECK_PROGRAM, copy));

    QProcess program;
    program.start(copy, {});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);

    QVERIFY(QFile::remove(QDir(folder.path()).filePath("opening1.txt")));
    program.start(copy, {});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).section(u'\n', 0, 0),
             "opening1.txt: ファイルがありません");
}

// Files that texts does not name keep the clean text, whose last line is a ◆ heading and takes no
// part in the comparison of closings.
void TestTextCheck::closingLinesAreEachTheirOwn_data()
{
    QTest::addColumn<QMap<QString, QString>>("texts");
    QTest::addColumn<QStringList>("lines");

    // Each file: its title, a paragraph, an empty line, then these lines from line 4 ("|" makes
    // an empty line).
    const QString shared = QStringLiteral("またお目にかかれる日を、楽しみにしております。");
    const QString own = QStringLiteral("あなたの道が晴れわたりますように。");
    QTest::newRow("three day texts end on one line: the later two name the first")
        << QMap<QString, QString>{{"310.txt", shared}, {"317.txt", shared}, {"359.txt", shared}}
        << QStringList{"317.txt:4: 結びの行が 310.txt の 4 行目と同じです。結びは鑑定文ごとに"
                       "書き分けてください",
                       "359.txt:4: 結びの行が 310.txt の 4 行目と同じです。結びは鑑定文ごとに"
                       "書き分けてください"};
    // The sixtieth day is read in the cycle's order, before the first.
    QTest::newRow("a line shared inside two closings that end each on its own")
        << QMap<QString, QString>{{"30.TXT", shared + "\n" + own},
                                  {"31.txt", QStringLiteral("どうぞお元気で。\n") + shared}}
        << QStringList{"31.txt:5: 結びの行が 30.TXT の 4 行目と同じです。結びは鑑定文ごとに"
                       "書き分けてください"};
    QTest::newRow("the same line before the closing paragraph")
        << QMap<QString, QString>{{"310.txt", shared + "|" + own},
                                  {"359.txt", shared + "|" + QStringLiteral("どうぞお元気で。")}}
        << QStringList{};
    QTest::newRow("a line said twice in one closing")
        << QMap<QString, QString>{{"310.txt", shared + "\n" + shared}} << QStringList{};
    // The day file comes last in a reading, so the end of a star file is no closing and may be the
    // same in several.
    QTest::newRow("natal texts end their part, not the reading")
        << QMap<QString, QString>{{"11.txt", shared}, {"12.txt", shared}} << QStringList{};
}

void TestTextCheck::closingLinesAreEachTheirOwn()
{
    using Texts = QMap<QString, QString>;
    // The macro would split QMap<QString, QString> at its comma, so the type needs a name without
    // one.
    QFETCH(Texts, texts);
    QFETCH(QStringList, lines);

    QTemporaryDir folder;
    WriteCleanSet(folder.path());
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        // The | becomes an empty line first and all the newlines become CR LF after that; the
        // other way round, those from the | would stay bare LFs. The value is copied because
        // replace() changes a string in place.
        QString text = HeadingOf(it.key()) + QStringLiteral("\n穏やかな人です。\n\n") +
                       QString(it.value()).replace(u'|', QStringLiteral("\n\n")) + u'\n';
        WriteBytes(QDir(folder.path()).filePath(it.key()),
                   Cp932(text.replace(u'\n', QStringLiteral("\r\n"))));
    }
    QStringList found;
    for (const TextFinding& finding : CheckReadingFolder(folder.path()))
        found.append(FormatFinding(finding));
    QCOMPARE(found, lines);
}

// The README's list of spellings, each as "form to use（forms not used）".
QStringList ReadmeSpellings()
{
    QFile readme(QStringLiteral(README_FILE));
    if (!readme.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", README_FILE);
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');
    QString item;
    // Takes the first list item that begins with "- 表記" and joins the lines indented by two spaces
    // after it, with nothing between them, as Japanese is written without spaces. The inner loop
    // moves i along, and the outer one ends once item is filled.
    for (qsizetype i = 0; i < lines.size() && item.isEmpty(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("- 表記")))
            continue;
        item = lines[i];
        while (i + 1 < lines.size() && lines[i + 1].startsWith(QStringLiteral("  ")))
            item += lines[++i].trimmed();
    }
    // The list begins right after the first "）：", which is two characters long.
    QString list = item.mid(item.indexOf(QStringLiteral("）：")) + 2);
    list.chop(1); // the closing 。
    QStringList entries;
    QString entry;
    // How deep c lies in （） and 「」. A 、 inside them belongs to the entry, and at depth 0 it parts
    // two entries: X（Y、Z）、V（W） gives two, not three.
    int depth = 0;
    for (const QChar c : list) {
        depth += (c == u'（' || c == u'「') ? 1 : (c == u'）' || c == u'」') ? -1 : 0;
        if (c == u'、' && depth == 0) {
            entries.append(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    // No 、 follows the last entry, so the loop has not added it.
    entries.append(entry);
    QStringList spellings;
    for (const QString& each : entries) {
        const qsizetype open = each.indexOf(u'（');
        // Takes what lies between the （ and the entry's last character, which has to be the ）. The
        // part from the first 。 on is then dropped: in X（Y・Z。W）, 8 characters long with open 1,
        // inside is the 5 characters Y・Z。W, and the result is X（Y・Z）.
        const QString inside = each.mid(open + 1, each.size() - open - 2);
        spellings.append(each.left(open) + u'（' + inside.section(u'。', 0, 0) + u'）');
    }
    return spellings;
}

// The order counts too: a spelling added to the table has to be added to the README at the same
// place, with its unused forms in the same order and joined by ・, and the other way round.
void TestTextCheck::readmeListsTheCheckedSpellings()
{
    QStringList table;
    for (const Spelling& spelling : Spellings())
        table.append(spelling.use + u'（' + spelling.notUsed.join(u'・') + u'）');
    QCOMPARE(ReadmeSpellings(), table);
}

// The rows come from the checker's own table, so a spelling added there is tested without a row
// being written for it.
void TestTextCheck::everyListedFormIsFound_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("use");
    QTest::addColumn<QString>("before");
    for (const Spelling& spelling : Spellings()) {
        // After a mark, or after what the form needs before it (る for 「〜るとき」).
        const QString before =
            spelling.onlyAfter.isEmpty() ? QStringLiteral("、") : spelling.onlyAfter.left(1);
        for (const QString& form : spelling.notUsed)
            QTest::newRow(qPrintable(form + QStringLiteral(" → ") + spelling.use))
                << form << spelling.use << before;
    }
}

void TestTextCheck::everyListedFormIsFound()
{
    QFETCH(QString, form);
    QFETCH(QString, use);
    QFETCH(QString, before);
    // Sets the word between before and 。 in an opening, which needs no title, so that the spelling
    // is what is left to find fault with.
    const auto findings = [&before](const QString& word) {
        return CheckReadingText("opening2.txt", Cp932(before + word + QStringLiteral("。\r\n")));
    };
    const QList<TextFinding> notUsed = findings(form);
    // Exactly one: a form that two entries of the table both matched would fail here.
    QCOMPARE(Spots(notUsed), QStringList{"1:Spelling"});
    QVERIFY2(notUsed.first().message.contains(QStringLiteral("「%1」の表記").arg(use)),
             qPrintable(notUsed.first().message));
    // The form to use has to pass in the very same place, or following the message would lead to
    // another finding.
    QCOMPARE(Spots(findings(use)), QStringList{});
}

// The tests need no window, so a core application without a display is enough. The moc output is
// included after it because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestTextCheck)
#include "tst_textcheck.moc"
