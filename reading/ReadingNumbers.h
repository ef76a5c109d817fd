#pragma once

#include <cstdint>

// The four numbers that choose a reading, with the leap-year values they come from.
struct ReadingNumbers {
    std::int16_t star = 0;         // [1, 9] natal star of the calendar year
    std::int16_t adjustedStar = 0; // [1, 9] star of the reading: January counts to the year before
    std::int16_t monthStar = 0;    // [1, 9]
    std::int16_t leapCount = 0;    // [0, 18] leap years 1926..birth year
    std::int16_t leapYear = 0;     // 0 or 1
    std::int16_t dayOfYear = 0;    // [0, 365] 1 January is 0
    std::int16_t cycle = 0;        // [0, 59] sixty-day cycle, 1 is 甲子, 0 the sixtieth day 癸亥

    friend bool operator==(const ReadingNumbers&, const ReadingNumbers&) = default;
};

// yearIndex 0..72 (1926 + index), monthIndex 0..11, dayIndex 0..30 (day - 1).
ReadingNumbers ComputeReadingNumbers(std::int16_t yearIndex, std::int16_t monthIndex,
                                     std::int16_t dayIndex);
