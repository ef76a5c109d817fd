/*
 * Tests the text built from a person's name, sex and birth date, and the lines a printout takes
 * from that text and five files. Most tests share the constant Test; the table-driven ones go
 * through one row at a time. The file tests write real files to a temporary folder, then remove or
 * rewrite one to see which error comes back and what becomes of the caller's list.
 */
#include "reading/ReadingTexts.h"
#include "tests/support/Fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// The indexes start at 0 for 1926, January and the 1st, so the year is 1926 + 53 = 1979.
const ProfileTexts Test(QStringLiteral("テスト"), Sex::Male, 53, 0, 0); // 1979-01-01

// The five files of a reading in folder, holding contents in reading order.
ReadingFiles WriteReadingFiles(const QTemporaryDir& folder,
                               const std::array<QByteArray, 5>& contents)
{
    ReadingFiles files;
    // The files are named 0.txt to 4.txt, so an index into contents is also the index of its path.
    // The folder deletes them when it is destroyed, so it must outlive their use.
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i] = folder.filePath(QString::number(i) + ".txt");
        WriteBytes(files[i], contents[i]);
    }
    return files;
}
} // namespace

// Qt Test runs the private slots in this order, and a slot ending in _data fills the table for the
// test it is named after.
class TestReadingTexts : public QObject
{
    Q_OBJECT
private slots:
    void profileTexts_data();
    void profileTexts();
    void confirmationText();
    void listHeadAndPrintHead();
    void longNameIsShownWhole();
    void printedLinesAreThePrintHeadAndTheFiles();
    void printedAsShownOnlyWhileTheFilesAreAsShown_data();
    void printedAsShownOnlyWhileTheFilesAreAsShown();
    void readErrorNamesFileAndFolder();
};

void TestReadingTexts::profileTexts_data()
{
    QTest::addColumn<Sex>("sex");
    QTest::addColumn<int>("yearIndex");
    QTest::addColumn<int>("monthIndex");
    QTest::addColumn<int>("dayIndex");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("first selectable date, 男性")
        << Sex::Male << 0 << 0 << 0 << QStringList{"男性", "１９２６年", "１月", "１日生まれ"};
    QTest::newRow("no leading zeros in two digits, 女性")
        << Sex::Female << 72 << 11 << 30
        << QStringList{"女性", "１９９８年", "１２月", "３１日生まれ"};
    QTest::newRow("tenth month, tenth day")
        << Sex::Female << 54 << 9 << 9
        << QStringList{"女性", "１９８０年", "１０月", "１０日生まれ"};
}

void TestReadingTexts::profileTexts()
{
    QFETCH(Sex, sex);
    QFETCH(int, yearIndex);
    QFETCH(int, monthIndex);
    QFETCH(int, dayIndex);
    QFETCH(QStringList, texts);
    const ProfileTexts made(QStringLiteral("名"), sex, yearIndex, monthIndex, dayIndex);
    // The inner parentheses keep the commas between the braces from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{made.sex, made.year, made.month, made.day}), texts);
}

void TestReadingTexts::confirmationText()
{
    QCOMPARE(ConfirmationText(Test), QString::fromUtf8("   名前   ：テスト\r\n"
                                                       "   性別   ：男性\r\n"
                                                       "生年月日：１９７９年１月１日生まれ\r\n"
                                                       "\r\n"
                                                       "間違いはありませんか？"));
}

void TestReadingTexts::listHeadAndPrintHead()
{
    const QStringList head = {"YOUE PROFILE", "", " お名前 ：テスト様", "  性別  ：男性",
                              "生年月日：１９７９年１月１日生まれ"};
    QCOMPARE(ListHead(Test), head);
    // The title goes in front, so a line at index 2 of the list head is at index 3 here.
    QCOMPARE(PrintHead(Test), QStringList{"九星気学占い"} + head);
    // The blanks are ASCII and the colon full-width, as the printout has always had them.
    QCOMPARE(ListHead(Test)[3].toUtf8(), QByteArray("  \xe6\x80\xa7\xe5\x88\xa5  \xef\xbc\x9a"
                                                    "\xe7\x94\xb7\xe6\x80\xa7"));
}

void TestReadingTexts::longNameIsShownWhole()
{
    // The wide blank in front and the ASCII blank at the end would show trimming; the emoji, two
    // UTF-16 units, would show a cut by length.
    const QString name = QStringLiteral("　寿限無寿限無五劫の擦り切れ😀 "); // 16 characters
    const ProfileTexts texts(name, Sex::Female, 0, 0, 0);
    QVERIFY(ConfirmationText(texts).startsWith(QStringLiteral("   名前   ：") + name + "\r\n"));
    QCOMPARE(ListHead(texts)[2], QStringLiteral(" お名前 ：") + name + u'様');
    QCOMPARE(PrintHead(texts)[3], ListHead(texts)[2]);
}

void TestReadingTexts::printedLinesAreThePrintHeadAndTheFiles()
{
    QTemporaryDir folder;
    // The empty second file adds no line, the third gives 九星 and a blank line from its two line
    // ends, and "two" counts though it has no line end.
    const ReadingFiles files =
        WriteReadingFiles(folder, {"one\r\n", "", "\x8b\xe3\x90\xaf\r\n\r\n", "two", "three\r\n"});
    const QStringList printed = PrintHead(Test) + QStringList{"one", "九星", "", "two", "three"};
    // The old entry shows that success replaces the list instead of adding to it.
    QStringList lines{"kept"};
    QCOMPARE(PrintedLines(Test, files, lines), std::nullopt);
    QCOMPARE(lines, printed);

    // A file gone since the reading was shown: nothing to print, and the error names it.
    QVERIFY(QFile::remove(files[3]));
    // The list still holds the first printout here, and the failed call must leave it so.
    const auto error = PrintedLines(Test, files, lines);
    QVERIFY(error.has_value());
    QCOMPARE(error->kind, ReadError::Kind::Missing);
    QCOMPARE(error->path, files[3]);
    QCOMPARE(lines, printed);
}

void TestReadingTexts::printedAsShownOnlyWhileTheFilesAreAsShown_data()
{
    QTest::addColumn<int>("file");       // the one written again after the reading was read
    QTest::addColumn<QByteArray>("now"); // what it holds then
    QTest::addColumn<bool>("changed");
    QTest::newRow("the first file, another line") << 0 << QByteArray("other\r\n") << true;
    QTest::newRow("the last file, a line more") << 4 << QByteArray("five\r\nmore\r\n") << true;
    QTest::newRow("a file emptied") << 2 << QByteArray() << true;
    // Other bytes, the same lines: what is printed is still what was shown.
    QTest::newRow("the same lines, the last line end left out") << 3 << QByteArray("four") << false;
}

void TestReadingTexts::printedAsShownOnlyWhileTheFilesAreAsShown()
{
    QFETCH(int, file);
    QFETCH(QByteArray, now);
    QFETCH(bool, changed);
    QTemporaryDir folder;
    const std::array<QByteArray, 5> contents = {"one\r\n", "two\r\n", "three\r\n", "four\r\n",
                                                "five\r\n"};
    const ReadingFiles files = WriteReadingFiles(folder, contents);
    ReadingLines shown;
    // The reading is taken before the file is rewritten; the other way round, shown would already
    // hold the new lines and no row could report a change.
    QCOMPARE(ReadEachFile(files, shown), std::nullopt);
    WriteBytes(files[file], now);

    QStringList lines{"kept"};
    const auto error = PrintedLinesAsShown(Test, files, shown, lines);
    if (!changed) {
        QCOMPARE(error, std::nullopt);
        QCOMPARE(lines, PrintHead(Test) + QStringList({"one", "two", "three", "four", "five"}));
        return;
    }
    QVERIFY(error.has_value());
    QCOMPARE(error->kind, ReadError::Kind::Changed);
    QCOMPARE(error->path, files[file]);
    // A refused printout leaves the caller's list untouched, unlike the success above.
    QCOMPARE(lines, QStringList{"kept"});
}

void TestReadingTexts::readErrorNamesFileAndFolder()
{
    const QString text =
        ReadErrorText({ReadError::Kind::Missing, QStringLiteral("/opt/kyusei/35.txt"), {}, {}});
    QVERIFY2(text.contains(QStringLiteral("「35.txt」")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("/opt/kyusei")), qPrintable(text));
}

QTEST_APPLESS_MAIN(TestReadingTexts)
#include "tst_readingtexts.moc"
