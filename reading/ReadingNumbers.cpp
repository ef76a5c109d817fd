/*
 * Checks ComputeReadingNumbers against worked dates at compile time, so a change that alters one
 * of these results stops the build.
 */
#include "reading/ReadingNumbers.h"

// The known dates, checked each time the core is built. Fields in order: star, adjustedStar,
// monthStar, leapCount, leapYear, dayOfYear, cycle.
static_assert(ComputeReadingNumbers(0, 0, 0) == ReadingNumbers{2, 3, 3, 0, 0, 0, 27},
              "1926-01-01, the first selectable date");
static_assert(ComputeReadingNumbers(1, 1, 0) == ReadingNumbers{1, 1, 8, 0, 0, 31, 3},
              "1927-02-01, no shift in February");
// 72 years to 2000 leave remainder 0, so star 9; the January shift gives (9 + 1) % 9 = 1.
static_assert(ComputeReadingNumbers(2, 0, 14) == ReadingNumbers{9, 1, 6, 1, 1, 14, 51},
              "1928-01-15, star 9 in January wraps");
static_assert(ComputeReadingNumbers(53, 0, 0) == ReadingNumbers{3, 4, 6, 13, 0, 0, 5},
              "1979-01-01, the entry window's initial selection");
// 31 + 29 + 31 + 9 = 100, with February's leap day counted.
static_assert(ComputeReadingNumbers(54, 3, 9) == ReadingNumbers{2, 2, 9, 14, 1, 100, 50},
              "1980-04-10, April of a leap year");
static_assert(ComputeReadingNumbers(72, 11, 30) == ReadingNumbers{2, 2, 1, 18, 0, 364, 49},
              "1998-12-31, the last selectable date");
// Day number 34 plus 26 is 60, whose remainder is 0.
static_assert(ComputeReadingNumbers(0, 1, 2) == ReadingNumbers{2, 2, 2, 0, 0, 33, 0},
              "1926-02-03, the sixtieth day");
static_assert(ComputeReadingNumbers(0, 1, 12) == ReadingNumbers{2, 2, 2, 0, 0, 43, 10},
              "1926-02-13, cycle 10");
