/*
 * Builds byte strings that each break one rule, then runs the same bytes through the checker in
 * memory and through the program's reader from a file on disk. Both results are compared with one
 * expected line number and wording held in the data table, so a change of wording on either side
 * fails here until the table follows. A second test reads the real texts and expects no refusal.
 * The folder for the written files is renewed before every row and removed after it.
 */
#include "reading/Cp932.h"
#include "reading/LineReader.h"
#include "reading/ReadingTexts.h"
#include "tests/support/Fixtures.h"
#include "tools/textcheck/TextCheck.h"

#include <QTest>

namespace
{

using Fault = TextFinding::Fault;

QByteArray Cp932(const QString& text)
{
    // Text that can't be encoded aborts the whole run: a mistake in the table must not pass as a
    // tested fault.
    const auto bytes = EncodeCp932(text);
    if (!bytes)
        qFatal("not in code page 932: %s", qPrintable(text));
    return *bytes;
}

// The faults that the program refuses a text for; the checker's others are its own.
bool IsRuleOfTheProgram(Fault fault)
{
    // Findings outside this list are dropped before comparing. A new fault that the program
    // refuses has to be added here, or its row finds nothing.
    static const QList<Fault> rules = {
        Fault::TooLarge, Fault::TooManyLines,     Fault::Bom, Fault::SavedAsUtf8,
        Fault::NotCp932, Fault::ControlCharacter, Fault::Tab, Fault::UserDefinedCharacter,
        Fault::TooWide};
    return rules.contains(fault);
}

QString Described(int line, const QString& words)
{
    return QStringLiteral("%1: %2").arg(line).arg(words);
}

} // namespace

// One table for the rules of a text, held against both that apply them: every kind of bad text
// is refused by the program, which shows and prints none of it, and found by the checker, both
// naming the same line in the same words.
class TestTextRules : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(folder.renew()); }
    void cleanup() { folder.remove(); }
    void refusedByBothInTheSameWords_data();
    void refusedByBothInTheSameWords();
    void shippedTextsKeepTheRules();

private:
    TestFolder folder;
};

void TestTextRules::refusedByBothInTheSameWords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line"); // 0: the file as a whole
    QTest::addColumn<QString>("words");

    const QByteArray body = Cp932(QStringLiteral("穏やかな人です。\r\n"));
    const QString limit = QLocale(QLocale::Japanese).toString(MaxTextBytes);
    // These bytes are all line ends, yet the size is the one fault expected, reported for the file
    // as a whole.
    QTest::newRow("larger than a reading could need")
        << QByteArray(MaxTextBytes + 1, '\n') << 0
        << QStringLiteral("ファイルが大きすぎます（%1 バイトあります。%2 バイトまでです）")
               .arg(QLocale(QLocale::Japanese).toString(MaxTextBytes + 1), limit);
    // The line named is the first one past the limit. The limit is written out in the words, so
    // changing the constant means editing this row too.
    QTest::newRow("more lines than a reading holds")
        << QByteArray("x\r\n").repeated(MaxFileLinesOfAReading + 1) << MaxFileLinesOfAReading + 1
        << "行が多すぎます。鑑定の五つのファイルを合わせて 32,762 行までです";
    QTest::newRow("a byte order mark")
        << "\xEF\xBB\xBF" + body << 1
        << "先頭に UTF-8 の BOM（EF BB BF）があります。BOM なしで保存してください";
    QTest::newRow("saved as UTF-8, which the code page reads as other characters")
        << QByteArray("ok\r\n") + QStringLiteral("運勢\r\n").toUtf8() << 2
        << "UTF-8 で保存されています。コードページ 932（Shift_JIS）で保存し直してください";
    QTest::newRow("a byte that is no character")
        << body + "ab\x85\x40\r\n"
        << 2 << "コードページ 932 で読めないバイトがあります: 0x85（3 桁目）";
    // The length 5 is given because a plain C string would end at the NUL.
    QTest::newRow("NUL, shown as a box and printed as a blank")
        << body + QByteArray("a\0b\r\n", 5) << 2 << "制御文字 0x00 があります（2 桁目）";
    // Columns count width, not characters: the two-byte あ fills columns 1 and 2, which puts the
    // escape at 3.
    QTest::newRow("escape") << body + "\x82\xa0\x1b\r\n"
                            << 2 << "制御文字 0x1B があります（3 桁目）";
    QTest::newRow("DEL") << body + "\x7f\r\n" << 2 << "制御文字 0x7F があります（1 桁目）";
    QTest::newRow("tab") << body + "a\tb\r\n"
                         << 2 << "タブ文字があります（2 桁目）。空白にしてください";
    QTest::newRow("a user-defined character, shown and printed as a box")
        << body + "\x82\xa0\xF0\x40\r\n"
        << 2
        << "外字（利用者が作る文字）があります: 0xF040（3 桁目）。"
           "印刷では四角になるので、ほかの字にしてください";
    // 60 full-width stars at 2 columns each make 120.
    QTest::newRow("a line wider than the page, cut on paper")
        << body + Cp932(QString(60, u'星') + "\r\n") << 2 << "行の幅が 120 桁あります（76 桁まで）";
    // 39 is the smallest count that fails: 39 × 2 = 78, while 38 would give exactly the 76
    // allowed.
    QTest::newRow("39 W, the widest letter of the printout's face")
        << body + QByteArray(39, 'W') + "\r\n"
        << 2
        << "行の幅が 78 桁あります（76 桁まで）。半角の英数字は印刷で全角ほどの幅になることが"
           "あるので、2 桁と数えます";
    QTest::newRow("a fault counted at CR alone, as an old Mac editor ends lines")
        << QByteArray("a\rb\rc\x85\x40\r") << 3
        << "コードページ 932 で読めないバイトがあります: 0x85（2 桁目）";
}

void TestTextRules::refusedByBothInTheSameWords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, words);
    const QString name = QStringLiteral("opening1.txt");

    QStringList found;
    for (const TextFinding& finding : CheckReadingText(name, bytes)) {
        if (IsRuleOfTheProgram(finding.fault))
            found.append(Described(finding.line, finding.message));
    }
    // Comparing whole lists also fails on a second finding, so each row must break just one rule
    // of the program.
    QCOMPARE(found, QStringList{Described(line, words)});

    const QString path = folder.filePath(name);
    WriteBytes(path, bytes);
    int shown = 0;
    const auto error = ReadLines(path, [&shown](QStringView) { ++shown; });
    // Even with a fault on a later line, the good lines before it must not reach the callback.
    QCOMPARE(shown, 0);
    // Must precede the lines below, which dereference the error; a failed check leaves the
    // function.
    QVERIFY(error.has_value());
    QCOMPARE(error->kind, ReadError::Kind::BadText);
    QCOMPARE(Described(error->fault.line, error->fault.words), Described(line, words));
    // What the user reads names the file and the line, then says what is wrong.
    const QString told = ReadErrorText(*error);
    const QString where = line > 0 ? QStringLiteral("占いの文章ファイル「%1」の %2 行目は、")
                                         .arg(name, QLocale(QLocale::Japanese).toString(line))
                                   : QStringLiteral("占いの文章ファイル「%1」は、").arg(name);
    QVERIFY2(told.startsWith(where + QStringLiteral("表示も印刷もできません。\n") + words + u'。'),
             qPrintable(told));
}

// What ships keeps the rules: the program reads every text whole.
void TestTextRules::shippedTextsKeepTheRules()
{
    for (const QString& name : AllReadingFileNames()) {
        QStringList lines;
        const auto error = ReadLines(QDir(QStringLiteral(SHIPPED_TEXTS)).filePath(name),
                                     [&lines](QStringView line) { lines.append(line.toString()); });
        // The error is read only when there is one; dereferencing an empty optional is undefined.
        QVERIFY2(!error, qPrintable(error ? ReadErrorText(*error) : QString()));
        // Guards against a text that reads without error but holds next to nothing.
        QVERIFY2(lines.size() > 1, qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
