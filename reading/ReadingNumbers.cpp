#include "ReadingNumbers.h"

#include "Calendar.h"

#include <array>
#include <limits>

static_assert(std::numeric_limits<std::int16_t>::max() >= (72 - 18) * 365 + 18 * 366 + 1 + 365 + 26,
              "the running day number must fit 16 bits");

namespace {

// Days before each month of a common year; from March on a leap year has one more.
constexpr std::array<std::int16_t, 12> DaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                          181, 212, 243, 273, 304, 334};

// Star numbers run 1..9; a remainder of 0 stands for 9.
constexpr std::int16_t NineForZero(int value) { return static_cast<std::int16_t>(value == 0 ? 9 : value); }

} // namespace

// The indices are never negative, so C++'s truncating division and remainder are the
// floor division these rules are written with.
ReadingNumbers ComputeReadingNumbers(std::int16_t yearIndex, std::int16_t monthIndex,
                                     std::int16_t dayIndex)
{
    ReadingNumbers n;
    n.star = NineForZero((74 - yearIndex) % 9);                                   // [1, 9]
    n.adjustedStar = monthIndex == 0 ? (n.star == 9 ? 1 : n.star + 1) : n.star;   // [1, 9]
    n.monthStar = NineForZero((12 * ((73 - yearIndex) % 9) + 18 - monthIndex) % 9); // [1, 9]

    const int year = YearOfIndex(yearIndex);
    n.leapCount = static_cast<std::int16_t>((year - 1924) / 4); // [0, 18]
    n.leapYear = IsLeapYear(year) ? 1 : 0;
    n.dayOfYear = static_cast<std::int16_t>(DaysBeforeMonth[monthIndex] +
                                            (monthIndex >= 2 ? n.leapYear : 0) + dayIndex); // [0, 365]

    // Day 1 is 1 January 1926, a 庚寅 day: the 27th of the cycle, hence the 26.
    const int earlierLeaps = n.leapCount - n.leapYear;                            // [0, 18]
    const int dayNumber = (yearIndex - earlierLeaps) * 365 + earlierLeaps * 366 + 1 + n.dayOfYear;
    n.cycle = static_cast<std::int16_t>((dayNumber + 26) % 60);                  // [0, 59]
    return n;
}
