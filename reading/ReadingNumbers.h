#pragma once

#include "reading/Calendar.h"

#include <cassert>
#include <cstdint>
#include <limits>

constexpr int Stars = 9;
constexpr int CycleDays = 60;

// A day's place in the sixty-day cycle, 1 (甲子) to 60 (癸亥), from its cycle number: the cycle
// counts by remainders of 60, so the sixtieth day is cycle 0.
constexpr int DayOfCycle(int cycle)
{
    return cycle == 0 ? CycleDays : cycle;
}

// The four numbers that choose a reading, with the leap-year values they come from.
struct ReadingNumbers {
    std::int16_t star = 0;         // [1, 9] natal star of the calendar year
    std::int16_t adjustedStar = 0; // [1, 9] star of the reading: January counts to the year before
    std::int16_t monthStar = 0;    // [1, 9]
    std::int16_t leapCount = 0;    // [0, 18] leap years 1926..birth year
    std::int16_t leapYear = 0;     // 0 or 1
    std::int16_t dayOfYear = 0;    // [0, 365] 1 January is 0
    std::int16_t cycle = 0;        // [0, 59] sixty-day cycle, see DayOfCycle

    friend bool operator==(const ReadingNumbers&, const ReadingNumbers&) = default;
};

// yearIndex 0..72 (1926 + index), monthIndex 0..11, dayIndex 0..30 (day - 1). Over these ranges
// every dividend below is positive, so C++'s truncating division and remainder are the floor
// division the rules are written with.
constexpr ReadingNumbers ComputeReadingNumbers(std::int16_t yearIndex, std::int16_t monthIndex,
                                               std::int16_t dayIndex) noexcept
{
    constexpr int MonthsInYear = 12;
    // The star falls by one a year and 2000 is a year of the ninth star, so the years from a
    // year to 2000 give its star: 74 - yearIndex.
    constexpr int NinthStarYear = 2000;
    // The month star falls by one a month, straight on through the years. Two rounds of the
    // stars keep the dividend positive up to December without moving the star.
    constexpr int TwoRoundsOfStars = 2 * Stars; // 18
    // Leap years from 1926 to a year: the fourth years since the last leap year before 1926.
    constexpr int LeapYearBeforeFirstYear = 1924;
    // Day 1 is 1 January 1926, a 庚寅 day: the 27th of the cycle.
    constexpr int CycleDaysBeforeFirstDay = 26;
    static_assert(YearCount * 366 + CycleDaysBeforeFirstDay <=
                      std::numeric_limits<std::int16_t>::max(),
                  "every value must fit 16 bits");

    // A remainder of the nine stars, 0 standing for the ninth.
    const auto starOf = [](int remainder) { return remainder == 0 ? Stars : remainder; };
    // The ranges noted on the lines below keep every value within 16 bits.
    const auto narrow = [](int value) {
        assert(value >= std::numeric_limits<std::int16_t>::min() &&
               value <= std::numeric_limits<std::int16_t>::max());
        return static_cast<std::int16_t>(value);
    };

    const int year = YearOfIndex(yearIndex);                        // [1926, 1998]
    const int yearsToNinthStarYear = NinthStarYear - year;          // [2, 74]
    const int star = starOf(yearsToNinthStarYear % Stars);          // [1, 9]
    const int januaryShift = monthIndex == 0 ? 1 : 0;               // [0, 1]
    const int adjustedStar = starOf((star + januaryShift) % Stars); // [1, 9]
    // (73 - yearIndex) mod 9: the star less one.
    const int starLessOne = (yearsToNinthStarYear - 1) % Stars; // [0, 8]
    const int monthsToNinthStar =
        MonthsInYear * starLessOne + TwoRoundsOfStars - monthIndex; // [7, 114]
    const int monthStar = starOf(monthsToNinthStar % Stars);        // [1, 9]

    const int leapCount = (year - LeapYearBeforeFirstYear) / 4;              // [0, 18]
    const int leapYear = IsLeapYear(year) ? 1 : 0;                           // [0, 1]
    const int dayOfYear = DaysBeforeMonth(yearIndex, monthIndex) + dayIndex; // [0, 365]

    const int earlierLeaps = leapCount - leapYear;                                // [0, 18]
    const int commonYears = yearIndex - earlierLeaps;                             // [0, 54]
    const int dayNumber = commonYears * 365 + earlierLeaps * 366 + 1 + dayOfYear; // [1, 26663]
    const int cycle = (dayNumber + CycleDaysBeforeFirstDay) % CycleDays;          // [0, 59]

    return {narrow(star),     narrow(adjustedStar), narrow(monthStar), narrow(leapCount),
            narrow(leapYear), narrow(dayOfYear),    narrow(cycle)};
}
