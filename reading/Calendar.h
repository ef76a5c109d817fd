#pragma once

#include <cstdint>

// The birth dates the program offers: the years 1926..1998 of the year list. In that range
// every fourth year is a leap year, with no century rule to apply.
constexpr int FirstYear = 1926;
constexpr int YearCount = 73;

constexpr int YearOfIndex(int yearIndex)
{
    return FirstYear + yearIndex;
}

constexpr bool IsLeapYear(int year)
{
    return year % 4 == 0;
}

// Length of a month, monthIndex 0 being January: the length the day list must have.
constexpr std::int16_t DaysInMonth(int yearIndex, int monthIndex)
{
    switch (monthIndex) {
    case 1:
        return IsLeapYear(YearOfIndex(yearIndex)) ? 29 : 28;
    case 3:
    case 5:
    case 8:
    case 10:
        return 30;
    default:
        return 31;
    }
}

// Days of the year before the first of a month, monthIndex 0 being January: 0 .. 335.
constexpr int DaysBeforeMonth(int yearIndex, int monthIndex)
{
    int days = 0;
    for (int month = 0; month < monthIndex; ++month)
        days += DaysInMonth(yearIndex, month);
    return days;
}
