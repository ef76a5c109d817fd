#include "reading/Calendar.h"
#include "reading/ReadingNumbers.h"

#include <QTest>

#include <chrono>

using namespace std::chrono;

namespace
{

// The natal star from the year alone: it falls by one each year, 1926 being 二黒 (2).
int StarOfYear(int year)
{
    const int star = (11 - year % 9) % 9;
    return star == 0 ? 9 : star;
}

// The sexagenary day from the Julian day number (甲子 = 1, the sixtieth day written as 0).
int CycleOfDay(sys_days day)
{
    constexpr long julianDayOfUnixEpoch = 2440588;
    const long julianDay = day.time_since_epoch().count() + julianDayOfUnixEpoch;
    return static_cast<int>((julianDay + 49) % 60 + 1) % 60;
}

// The month star by the star of the calendar year, one row for 1/4/7, 2/5/8 and 3/6/9.
constexpr int MonthStarTable[3][12] = {
    {9, 8, 7, 6, 5, 4, 3, 2, 1, 9, 8, 7},
    {3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2, 1},
    {6, 5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4},
};

} // namespace

class TestReadingNumbers : public QObject
{
    Q_OBJECT
private slots:
    // Named dates are checked where the numbers are made, by static_assert.
    void everyDateAgreesWithAnIndependentCalendar();
};

void TestReadingNumbers::everyDateAgreesWithAnIndependentCalendar()
{
    int leapYearsSoFar = 0;
    int checked = 0;
    for (int y = FirstYear; y < FirstYear + YearCount; ++y) {
        const year calendarYear{y};
        leapYearsSoFar += calendarYear.is_leap() ? 1 : 0;
        for (unsigned m = 1; m <= 12; ++m) {
            const auto last = year_month_day_last(calendarYear, month_day_last(month(m)));
            QCOMPARE(DaysInMonth(y - FirstYear, static_cast<int>(m) - 1),
                     static_cast<int>(unsigned(last.day())));
            for (unsigned d = 1; d <= unsigned(last.day()); ++d) {
                const sys_days date = year_month_day(calendarYear, month(m), day(d));
                const ReadingNumbers n = ComputeReadingNumbers(
                    std::int16_t(y - FirstYear), std::int16_t(m - 1), std::int16_t(d - 1));
                const QByteArray where = QByteArray::number(y) + '-' + QByteArray::number(m) + '-' +
                                         QByteArray::number(d);
                QVERIFY2(n.star == StarOfYear(y), where);
                QVERIFY2(n.adjustedStar == StarOfYear(m == 1 ? y - 1 : y), where);
                QVERIFY2(n.monthStar == MonthStarTable[(StarOfYear(y) - 1) % 3][m - 1], where);
                QVERIFY2(n.leapYear == (calendarYear.is_leap() ? 1 : 0), where);
                QVERIFY2(n.leapCount == leapYearsSoFar, where);
                QVERIFY2(n.dayOfYear == (date - sys_days(calendarYear / January / 1)).count(),
                         where);
                QVERIFY2(n.cycle == CycleOfDay(date), where);
                ++checked;
            }
        }
    }
    QCOMPARE(checked, (sys_days(1999y / January / 1) - sys_days(1926y / January / 1)).count());
}

QTEST_APPLESS_MAIN(TestReadingNumbers)
#include "tst_readingnumbers.moc"
