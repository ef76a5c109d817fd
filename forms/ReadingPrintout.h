#pragma once

#include "printing/LinePage.h"
#include "printing/PrintFailure.h"
#include "printing/PrintWords.h"
#include "reading/Printout.h"
#include "reading/ReadingTexts.h"

// How the program prints a reading: the reading's page rule, handed to the printing as its
// caller's layout, and the reading's way of writing numbers in what the user is told.
constexpr LinePage ReadingPage{LinesPerPage, LongestLine};

inline QString ReadingPrintFailureText(const PrintFailure& failure)
{
    return PrintFailureText(failure, FullWidthNumber);
}

inline QString ReadingPrintEndText(const PrintEnd& end)
{
    return PrintEndText(end, FullWidthNumber);
}
