#pragma once

#include "reading/ReadingNumbers.h"

#include <QString>
#include <array>

// The five reading files of a reading, in reading order: the two openings, the natal star,
// the month star and the day of the sixty-day cycle.
using ReadingFiles = std::array<QString, 5>;

QString NatalStarFileName(int adjustedStar); // "11.txt" .. "19.txt"
QString MonthStarFileName(int monthStar);    // "21.txt" .. "29.txt"
QString DayFileName(int cycle);              // "31.txt" .. "359.txt", the sixtieth day "30.TXT"

// Every file name a complete set of readings holds, the openings first.
std::array<QString, 80> AllReadingFileNames();

ReadingFiles BuildReadingFiles(const QString& folder, const ReadingNumbers& numbers);

// Where the program and the text checker find the reading files: beside the executable, where
// the package installs them and the build lays them.
QString TextsFolder();
