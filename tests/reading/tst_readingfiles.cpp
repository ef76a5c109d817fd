/*
 * Checks how star and cycle numbers become the file names of a reading. A name is a leading digit
 * for the kind of text, 1, 2 or 3, followed by the adjusted star, the month star or the day's
 * cycle. The dates go through ComputeReadingNumbers first, so these tests also depend on its
 * results.
 */
#include "reading/ReadingFiles.h"

#include <QTest>

#include <set>

class TestReadingFiles : public QObject
{
    Q_OBJECT
private slots:
    void dayFileNames_data();
    void dayFileNames();
    void filesOfTheInitialSelection();
    void januaryOfStarNineReadsStarOne();
    void eightyDistinctNames();
};

void TestReadingFiles::dayFileNames_data()
{
    QTest::addColumn<int>("cycle");
    QTest::addColumn<QString>("name");
    QTest::newRow("sixtieth day has its own upper-case name") << 0 << "30.TXT";
    QTest::newRow("first day, two-character stem") << 1 << "31.txt";
    QTest::newRow("last one-digit cycle") << 9 << "39.txt";
    QTest::newRow("first two-digit cycle") << 10 << "310.txt";
    QTest::newRow("fifty-ninth day") << 59 << "359.txt";
}

void TestReadingFiles::dayFileNames()
{
    QFETCH(int, cycle);
    QFETCH(QString, name);
    QCOMPARE(DayFileName(cycle), name);
}

void TestReadingFiles::filesOfTheInitialSelection()
{
    // 1979-01-01: adjusted star 4, month star 6, cycle 5.
    const ReadingFiles files =
        BuildReadingFiles(QStringLiteral("/opt/kyusei"), ComputeReadingNumbers(53, 0, 0));
    const ReadingFiles expected = {"/opt/kyusei/opening1.txt", "/opt/kyusei/opening2.txt",
                                   "/opt/kyusei/14.txt", "/opt/kyusei/26.txt",
                                   "/opt/kyusei/35.txt"};
    QCOMPARE(files, expected);
}

void TestReadingFiles::januaryOfStarNineReadsStarOne()
{
    // Index 2 is 1928, a year of star 9. January still counts to 1927, whose star is 1, so the
    // number wraps round and the third file is 11.txt.
    const ReadingFiles files =
        BuildReadingFiles(QStringLiteral("."), ComputeReadingNumbers(2, 0, 14));
    QCOMPARE(files[2], QStringLiteral("./11.txt"));
}

void TestReadingFiles::eightyDistinctNames()
{
    const auto names = AllReadingFileNames();
    // The set drops duplicates, so 80 is reached only without a clash: 2 openings, 9 adjusted
    // stars, 9 month stars and 60 cycles.
    const std::set<QString> distinct(names.begin(), names.end());
    QCOMPARE(distinct.size(), 80u);
    QVERIFY(distinct.count(QStringLiteral("opening1.txt")));
    QVERIFY(distinct.count(QStringLiteral("19.txt")));
    QVERIFY(distinct.count(QStringLiteral("29.txt")));
}

QTEST_APPLESS_MAIN(TestReadingFiles)
#include "tst_readingfiles.moc"
