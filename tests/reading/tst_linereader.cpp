/*
 * Tests the way from a file's bytes to lines of text: the code page 932 decoder and encoder, the
 * splitting into RawLine with the kind of line end kept, and ReadLines and ReadLinesOfFiles, which
 * hand on lines or give a ReadError. Files are written into a folder renewed before each test, and
 * the lines, or the kind and line number of the fault, are compared. Two tests also bound the
 * memory used, read from Linux's /proc, to show that a text too large is refused early and that
 * too many lines are not first gathered in a list.
 */
#include "reading/Cp932.h"
#include "reading/LineReader.h"
#include "reading/RawLine.h"
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <functional>
#include <optional>

namespace
{

QString EndName(RawLine::End end)
{
    switch (end) {
    case RawLine::End::CrLf:
        return QStringLiteral("CR LF");
    case RawLine::End::Lf:
        return QStringLiteral("LF");
    case RawLine::End::Cr:
        return QStringLiteral("CR");
    case RawLine::End::None:
        break;
    }
    return QStringLiteral("none");
}

// Memory this process holds at the most, in bytes, since the last call; each call sets the peak
// back to what it holds then, so that two calls measure what came between them.
qint64 PeakResidentBytesSinceLastCall()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    qint64 peak = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // VmHWM is the peak resident size in kB: "VmHWM:    1234 kB" loses its six-character
        // label, is trimmed, and its first word, 1234, times 1024 gives the bytes.
        if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    // Writing 5 to clear_refs sets VmHWM back to the present resident size. The write may stay
    // buffered until the QFile is closed on return, which is soon enough because the peak was read
    // above.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    return peak;
}

// How much more memory than at its start this process held at the most while work ran.
qint64 PeakGrowthOf(const std::function<void()>& work)
{
    // The first call only clears older peaks and its result is dropped; the second then gives a
    // peak close to what is held now and clears again, so the last call sees the work alone. With
    // 30 MB at the start and a peak of 45 MB the growth is 15 MB.
    PeakResidentBytesSinceLastCall();
    const qint64 start = PeakResidentBytesSinceLastCall();
    work();
    return PeakResidentBytesSinceLastCall() - start;
}

QString KindName(TextFault::Kind kind)
{
    using Kind = TextFault::Kind;
    static const QMap<Kind, QString> names = {
        {Kind::TooLarge, "TooLarge"}, {Kind::TooManyLines, "TooManyLines"},
        {Kind::Bom, "Bom"},           {Kind::SavedAsUtf8, "SavedAsUtf8"},
        {Kind::NotCp932, "NotCp932"}, {Kind::ControlCharacter, "ControlCharacter"},
        {Kind::Tab, "Tab"},           {Kind::UserDefinedCharacter, "UserDefinedCharacter"},
        {Kind::TooWide, "TooWide"},
    };
    // A kind lacking from the map gives an empty name, which fails the comparison: rows that
    // expect no fault return before it is reached.
    return names.value(kind);
}

// Ends the whole test program on text outside the code page, since that would be a mistake in the
// test's own data.
QByteArray Cp932(const QString& text)
{
    const auto bytes = EncodeCp932(text);
    if (!bytes)
        qFatal("not in code page 932: %s", qPrintable(text));
    return *bytes;
}

QStringList ReadFile(const QString& path)
{
    QStringList lines;
    if (ReadLines(path, [&lines](QStringView line) { lines.append(line.toString()); }))
        qFatal("cannot read %s", qPrintable(path));
    return lines;
}

} // namespace

class TestLineReader : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each row of a data table too, so rows that reuse a
    // name such as 35.txt do not see each other's file.
    void init();
    void cleanup() { folder.remove(); }
    void decodes_data();
    void decodes();
    void doublyCodedCharactersRoundTrip();
    void encodeRefusesWhatTheCodePageLacks();
    void splitsLines_data();
    void splitsLines();
    void readsAFile();
    void reportsWhatCannotBeRead();
    void linesOfFilesAreAllOrNothing();
    void refusesATextThatBreaksARule_data();
    void refusesATextThatBreaksARule();
    void aReadingHoldsWhatTheListCounts();
    void savedAsUtf8IsUtf8AsTheStandardHasIt_data();
    void savedAsUtf8IsUtf8AsTheStandardHasIt();
    void sizeIsLookedAtBeforeReading_data();
    void sizeIsLookedAtBeforeReading();
    void linesAreCountedAsTheyAreSplit();

private:
    TestFolder folder;
    QString write(const QString& name, const QByteArray& bytes);
};

void TestLineReader::init()
{
    QVERIFY(folder.renew());
}

QString TestLineReader::write(const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    WriteBytes(path, bytes);
    return path;
}

void TestLineReader::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("wave dash is the full-width tilde") << QByteArray("\x81\x60") << "\uFF5E";
    QTest::newRow("backslash sign is the full-width reverse solidus")
        << QByteArray("\x81\x5f") << "\uFF3C";
    QTest::newRow("double vertical line is parallel to") << QByteArray("\x81\x61") << "\u2225";
    QTest::newRow("minus sign is the full-width hyphen-minus")
        << QByteArray("\x81\x7c") << "\uFF0D";
    QTest::newRow("NEC row 13 circled one") << QByteArray("\x87\x40") << "\u2460";
    QTest::newRow("0x5C stays the backslash, not the yen sign") << QByteArray("\x5c") << "\\";
    QTest::newRow("kana and kanji")
        << QByteArray("\x83\x65\x83\x58\x83\x67\x8b\xe3\x90\xaf") << "テスト九星";
    QTest::newRow("half-width katakana") << QByteArray("\xb1") << "\uFF71";
    // Bytes that start no character become visible, and decoding goes on after them.
    QTest::newRow("lead byte at the very end") << QByteArray("ab\x82") << "ab\uFFFD";
    // CR cannot be the second byte of a character, so the 82 alone becomes U+FFFD and the CR LF
    // after it still ends the line; swallowing the CR would change the line end.
    QTest::newRow("lead byte before a line end keeps the line end")
        << QByteArray("a\x82\r\nb") << "a\uFFFD\r\nb";
    // 85 opens no character, so it is replaced alone and 40 is read afresh as @.
    QTest::newRow("undefined lead byte") << QByteArray("\x85\x40z") << "\uFFFD@z";
    QTest::newRow("invalid trail byte") << QByteArray("\x81\x20x") << "\uFFFD x";
}

void TestLineReader::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeCp932(bytes), text);
}

void TestLineReader::doublyCodedCharactersRoundTrip()
{
    // ED40 (NEC-selected IBM extension) and FA5C (IBM extension) are the same character.
    const QString fromNec = DecodeCp932("\xed\x40");
    QCOMPARE(fromNec, DecodeCp932("\xfa\x5c"));
    // Two codes stand for one character and the encoder can give just one of them, so the test
    // asks that its bytes decode to the same character, not that they are ED 40.
    const auto bytes = EncodeCp932(fromNec);
    QVERIFY(bytes.has_value());
    QCOMPARE(DecodeCp932(*bytes), fromNec);
}

void TestLineReader::encodeRefusesWhatTheCodePageLacks()
{
    QCOMPARE(EncodeCp932(QStringLiteral("九星")), std::optional<QByteArray>("\x8b\xe3\x90\xaf"));
    QCOMPARE(EncodeCp932(QStringLiteral("😀")), std::nullopt);
    QCOMPARE(EncodeCp932(QStringLiteral("한")), std::nullopt);
}

void TestLineReader::splitsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("ends");
    QTest::newRow("empty file has no lines") << QByteArray() << QStringList{} << QStringList{};
    QTest::newRow("CR LF after every line")
        << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"} << QStringList{"CR LF", "CR LF"};
    QTest::newRow("last line without a line end")
        << QByteArray("a\r\nb") << QStringList{"a", "b"} << QStringList{"CR LF", "none"};
    QTest::newRow("empty lines count") << QByteArray("\r\n\r\nc\r\n") << QStringList{"", "", "c"}
                                       << QStringList{"CR LF", "CR LF", "CR LF"};
    QTest::newRow("bare LF from a Linux editor")
        << QByteArray("a\nb\n") << QStringList{"a", "b"} << QStringList{"LF", "LF"};
    QTest::newRow("bare LF after an empty first line")
        << QByteArray("\nb\n") << QStringList{"", "b"} << QStringList{"LF", "LF"};
    QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc") << QStringList{"a", "b", "c"}
                                     << QStringList{"CR LF", "LF", "none"};
    QTest::newRow("CR alone from an old Mac editor")
        << QByteArray("a\rb\rc") << QStringList{"a", "b", "c"} << QStringList{"CR", "CR", "none"};
    QTest::newRow("a CR alone ends a line among CR LF")
        << QByteArray("a\rb\r\n") << QStringList{"a", "b"} << QStringList{"CR", "CR LF"};
    // The first CR is followed by another CR, not LF, so it ends "a" by itself; the second pairs
    // with the LF and ends an empty line.
    QTest::newRow("CR before CR LF ends an empty line")
        << QByteArray("a\r\r\n") << QStringList{"a", ""} << QStringList{"CR", "CR LF"};
    QTest::newRow("LF then CR are two line ends")
        << QByteArray("a\n\rb") << QStringList{"a", "", "b"} << QStringList{"LF", "CR", "none"};
    QTest::newRow("a CR at the very end adds no empty line")
        << QByteArray("a\r") << QStringList{"a"} << QStringList{"CR"};
}

// The text checker reports the line ends as they were, and the reader hands on the same lines.
void TestLineReader::splitsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, ends);
    QStringList split;
    QStringList splitEnds;
    for (const RawLine& line : SplitLines(bytes)) {
        split.append(QString::fromLatin1(line.bytes));
        splitEnds.append(EndName(line.end));
    }
    QCOMPARE(split, lines);
    QCOMPARE(splitEnds, ends);
    QCOMPARE(ReadFile(write("11.txt", bytes)), lines);
}

void TestLineReader::readsAFile()
{
    const QString path =
        write("14.txt", "\x81\x9f\x92\xb7\x8f\x8a\r\n\r\n\x83\x65\x83\x58\x83\x67\r\n");
    QStringList lines;
    QCOMPARE(ReadLines(path, [&lines](QStringView line) { lines.append(line.toString()); }),
             std::nullopt);
    QCOMPARE(lines, (QStringList{"◆長所", "", "テスト"}));
}

void TestLineReader::reportsWhatCannotBeRead()
{
    // QFAIL returns from the lambda only, but it marks the test as failed, so a line handed on
    // before the error is noticed.
    const auto noLine = [](QStringView line) {
        QFAIL(qPrintable(QStringLiteral("unexpected line ") + line.toString()));
    };
    const auto missing = ReadLines(folder.filePath("nowhere.txt"), noLine);
    QVERIFY(missing.has_value());
    QCOMPARE(missing->kind, ReadError::Kind::Missing);
    QCOMPARE(missing->path, folder.filePath("nowhere.txt"));

    QVERIFY(QDir(folder.path()).mkdir("26.txt"));
    const auto directory = ReadLines(folder.filePath("26.txt"), noLine);
    QVERIFY(directory.has_value());
    QCOMPARE(directory->kind, ReadError::Kind::NotAFile);
}

void TestLineReader::linesOfFilesAreAllOrNothing()
{
    const QString first = write("opening1.txt", "one\r\ntwo\r\n");
    const QString second = write("opening2.txt", "");
    const QString third = write("11.txt", "three");
    const QString fourth = write("21.txt", "four\r\n");
    const QString fifth = write("31.txt", "\r\nfive\r\n");
    // Present before the call and gone after it: success replaces the list rather than adding to
    // it. The empty second file adds no line, while the empty line in the fifth does.
    QStringList lines{"kept"};
    const ReadingFiles good = {first, second, third, fourth, fifth};
    QCOMPARE(ReadLinesOfFiles(good, lines), std::nullopt);
    QCOMPARE(lines, (QStringList{"one", "two", "three", "four", "", "five"}));

    // The missing file is the last, so four good files come before the error; the list must still
    // hold the former result, not a part of the new one.
    const ReadingFiles broken = {first, second, third, fourth, folder.filePath("missing.txt")};
    const auto error = ReadLinesOfFiles(broken, lines);
    QVERIFY(error.has_value());
    QCOMPARE(error->path, folder.filePath("missing.txt"));
    QCOMPARE(lines, (QStringList{"one", "two", "three", "four", "", "five"}));
}

void TestLineReader::refusesATextThatBreaksARule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault"); // empty: read
    QTest::addColumn<int>("line");
    const QByteArray wide38 = Cp932(QString(38, u'星'));
    QTest::newRow("code page 932") << QByteArray("\x82\xa0\r\n\x83\x65\r\n") << "" << 0;
    QTest::newRow("ASCII, which is UTF-8 too") << QByteArray("abc\r\ndef") << "" << 0;
    QTest::newRow("a bad byte on the third line")
        << QByteArray("a\r\nb\nc\x85\x40\r\n") << "NotCp932" << 3;
    QTest::newRow("the third line after CR alone")
        << QByteArray("a\rb\rc\x85\x40\r") << "NotCp932" << 3;
    QTest::newRow("a lead byte cut by the line end") << QByteArray("a\x82\r\nb") << "NotCp932" << 1;
    QTest::newRow("UTF-8 with a bad byte for the code page")
        << QByteArray("ok\r\n") + QStringLiteral("今日の運勢は大吉です").toUtf8() << "SavedAsUtf8"
        << 2;
    // 運勢 is E9 81 8B E5 8B A2 in UTF-8, which code page 932 reads as three two-byte characters
    // with no bad byte, so looking for undecodable bytes alone would not find it.
    QTest::newRow("UTF-8 that the code page reads as other characters")
        << QByteArray("ok\r\nok\r\n") + QStringLiteral("運勢").toUtf8() << "SavedAsUtf8" << 3;
    // The literal is in two parts because a hex escape takes every hex digit that follows: BF
    // written straight before abc would be read as one number.
    QTest::newRow("a UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                           "abc\r\n")
                                             << "Bom" << 1;
    // The length is given because a QByteArray made from a pointer alone ends at the first NUL;
    // the seven bytes are x, CR, LF, NUL, CR, LF and y.
    QTest::newRow("a NUL on the second line")
        << QByteArray("x\r\n\0\r\ny", 7) << "ControlCharacter" << 2;
    QTest::newRow("a bell") << QByteArray("x\ay\r\n") << "ControlCharacter" << 1;
    QTest::newRow("a tab") << QByteArray("x\r\n\r\nx\ty\r\n") << "Tab" << 3;
    // F0 40 decodes to U+E000, in Unicode's private use area, so it has a decoding but no agreed
    // shape.
    QTest::newRow("a user-defined character")
        << QByteArray("x\r\n\x82\xa0\xF0\x40\r\n") << "UserDefinedCharacter" << 2;
    // The limit is one of width, not of bytes: 38 full-width characters are 76 bytes, 38 W are 38,
    // and 76 half-width katakana are 76, and each of these still fits while one character more
    // does not.
    QTest::newRow("38 full-width characters, the widest line") << wide38 + "\r\n"
                                                               << "" << 0;
    QTest::newRow("39 full-width characters")
        << "x\r\n" + wide38 + Cp932(QStringLiteral("星")) << "TooWide" << 2;
    QTest::newRow("38 W, which print nearly as wide") << QByteArray(38, 'W') << "" << 0;
    QTest::newRow("39 W") << QByteArray(39, 'W') << "TooWide" << 1;
    QTest::newRow("76 half-width katakana") << QByteArray(76, '\xB1') << "" << 0;
    QTest::newRow("77 half-width katakana") << QByteArray(77, '\xB1') << "TooWide" << 1;
    QTest::newRow("the first line's fault is told, not a later one's")
        << QByteArray("\x85\x40\r\n\0\r\n", 6) << "NotCp932" << 1;
}

void TestLineReader::refusesATextThatBreaksARule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    QFETCH(int, line);
    // Counts the lines handed on: a refused text must give none, even when its fault is on the
    // third line, so the whole text has to be checked before the first line goes out.
    int handed = 0;
    const auto error = ReadLines(write("35.txt", bytes), [&handed](QStringView) { ++handed; });
    if (fault.isEmpty()) {
        QCOMPARE(error, std::nullopt);
        QVERIFY(handed > 0);
        return;
    }
    QVERIFY(error.has_value());
    QCOMPARE(error->kind, ReadError::Kind::BadText);
    QCOMPARE(KindName(error->fault.kind), fault);
    QCOMPARE(error->fault.line, line);
    QCOMPARE(handed, 0);
}

// The five files together, not each on its own, against the list's 16-bit count.
void TestLineReader::aReadingHoldsWhatTheListCounts()
{
    const QByteArray quarter = QByteArray("x\r\n").repeated(MaxFileLinesOfAReading / 4);
    const QString empty = write("opening2.txt", "");
    const QString filled = write("11.txt", quarter);
    // The last file takes what integer division left over: were the limit 10, a quarter would be 2
    // lines and the rest 10 - 3 * 2 = 4, making exactly 10 with the empty file.
    const int rest = MaxFileLinesOfAReading - 3 * (MaxFileLinesOfAReading / 4);
    QStringList lines;
    QCOMPARE(ReadLinesOfFiles({filled, empty, filled, filled,
                               write("31.txt", QByteArray("x\r\n").repeated(rest))},
                              lines),
             std::nullopt);
    QCOMPARE(lines.size(), MaxFileLinesOfAReading);

    const QString oneMore = write("32.txt", QByteArray("x\r\n").repeated(rest + 1));
    const auto error = ReadLinesOfFiles({filled, empty, filled, filled, oneMore}, lines);
    QVERIFY(error.has_value());
    QCOMPARE(error->kind, ReadError::Kind::BadText);
    QCOMPARE(error->fault.kind, TextFault::Kind::TooManyLines);
    // The fault's line is counted within the file it names, not over the whole reading: rest + 1
    // is the first line of 32.txt past the limit.
    QCOMPARE(error->fault.line, rest + 1);
    QCOMPARE(error->path, oneMore);
    QCOMPARE(lines.size(), MaxFileLinesOfAReading);
}

void TestLineReader::savedAsUtf8IsUtf8AsTheStandardHasIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("kanji") << QStringLiteral("ok\r\n運勢").toUtf8() << true;
    QTest::newRow("beyond the Basic Multilingual Plane") << QByteArray("\xF0\xA0\xAE\xB7") << true;
    QTest::newRow("the last code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("ASCII alone, which is code page 932 too") << QByteArray("abc\r\n") << false;
    // The bits of C0 80 give 0, which UTF-8 must write as the single byte 00; E0 80 AF in the next
    // row gives 2F in the same way, a slash that needs one byte.
    QTest::newRow("an overlong NUL") << QByteArray("a\xC0\x80") << false;
    QTest::newRow("an overlong slash of three bytes") << QByteArray("\xE0\x80\xAF") << false;
    // ED A0 80 would be U+D800, half of a surrogate pair, and F4 90 80 80 in the next row
    // U+110000, one past the last code point.
    QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("cut short at the end") << QByteArray("ok\xE9\x81") << false;
    QTest::newRow("code page 932 kana") << QByteArray("\x82\xA0\x82\xA2") << false;
}

// Bytes beyond ASCII that are UTF-8 throughout, and nothing else, are a text saved as UTF-8.
void TestLineReader::savedAsUtf8IsUtf8AsTheStandardHasIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QCOMPARE(Utf8Fault(bytes).has_value(), utf8);
}

void TestLineReader::sizeIsLookedAtBeforeReading_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("the largest a reading can need") << MaxTextBytes << true;
    QTest::newRow("a byte more") << MaxTextBytes + 1 << false;
    QTest::newRow("300 MB") << qint64(300'000'000) << false;
    // This is 2 to the 31st, one more than a signed 32-bit int holds, so a size kept in an int
    // would go wrong here.
    QTest::newRow("2 GB") << qint64(2'147'483'648) << false;
}

// Files of nothing but their size (sparse: no room taken on the disk), of line ends read as
// lines: refused by their size as soon as they are opened, before a byte is read.
void TestLineReader::sizeIsLookedAtBeforeReading()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    const QString path = write("35.txt", QByteArray());
    QVERIFY(QFile::resize(path, size));
    std::optional<ReadError> error;
    const qint64 growth = PeakGrowthOf([&] { error = ReadLines(path, [](QStringView) {}); });
    // At the limit itself the size passes and the content is looked at: the zero bytes that resize
    // filled in give a fault of another kind, which shows that the file was read.
    if (read) {
        // Of NUL, which a text may not hold.
        QVERIFY(error.has_value());
        QCOMPARE(error->fault.kind, TextFault::Kind::ControlCharacter);
        return;
    }
    QVERIFY(error.has_value());
    QCOMPARE(error->kind, ReadError::Kind::BadText);
    QCOMPARE(error->fault, TooLargeFault(size));
    QVERIFY2(error->fault.words.contains(QLocale(QLocale::Japanese).toString(size)),
             qPrintable(error->fault.words));
    // Reading the larger files would show plainly: 300 MB held even once would exceed these 4 MiB
    // many times over.
    QVERIFY2(growth < 4 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 bytes more at the peak").arg(growth)));
}

// A file within the size a reading can need, all line ends: refused at the line past the
// limit, with no list of its two and a half million lines made on the way.
void TestLineReader::linesAreCountedAsTheyAreSplit()
{
    const QString path = write("35.txt", QByteArray(MaxTextBytes, '\n'));
    std::optional<ReadError> error;
    const qint64 peak = PeakGrowthOf([&] { error = ReadLines(path, [](QStringView) {}); });
    QVERIFY(error.has_value());
    // The line told is the first one past the limit, not the number of line ends in the file,
    // which is far greater.
    QCOMPARE(error->fault, TooManyLinesFault(MaxFileLinesOfAReading + 1));
    // The bytes and their decoding, three times their size, and a little: a list of the lines
    // would take ten times as much.
    QVERIFY2(peak < 4 * MaxTextBytes,
             qPrintable(QStringLiteral("%1 bytes more at the peak").arg(peak)));
}

QTEST_APPLESS_MAIN(TestLineReader)
#include "tst_linereader.moc"
