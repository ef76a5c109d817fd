#include "reading/CalendarNames.h"
#include "reading/Printout.h"
#include "reading/ReadingTexts.h"

#include <QTest>

// Page 1 holds the openings and the natal text up to its work section, so that page 2, read on
// its own, still says whose reading it is.
class TestShippedReadings : public QObject
{
    Q_OBJECT
private slots:
    void secondPageOpensOnTheNatalStar_data();
    void secondPageOpensOnTheNatalStar();
};

void TestShippedReadings::secondPageOpensOnTheNatalStar_data()
{
    QTest::addColumn<int>("star");
    for (int star = 1; star <= 9; ++star)
        QTest::newRow(qPrintable(StarName(star))) << star;
}

void TestShippedReadings::secondPageOpensOnTheNatalStar()
{
    QFETCH(int, star);
    ReadingNumbers numbers;
    numbers.adjustedStar = static_cast<std::int16_t>(star);
    numbers.monthStar = static_cast<std::int16_t>(star);
    numbers.cycle = 1;
    QStringList lines;
    QCOMPARE(PrintedLines(ProfileTexts(), BuildReadingFiles(QStringLiteral(SHIPPED_TEXTS), numbers),
                          lines),
             std::nullopt);
    QVERIFY(lines.size() > LinesPerPage);
    QCOMPARE(lines[LinesPerPage - 1], QString());
    QCOMPARE(lines[LinesPerPage], QStringLiteral("◆仕事（%1）").arg(StarName(star)));
}

QTEST_APPLESS_MAIN(TestShippedReadings)
#include "tst_shippedreadings.moc"
