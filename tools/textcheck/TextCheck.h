#pragma once

#include "reading/Printout.h"
#include "tools/textcheck/TextFinding.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// A reading, print head and five files, must fit two pages of the printout.
constexpr int MaxReadingPages = 2;

// Every fault of one reading file, line by line. The name decides which heading the first line
// must carry; files outside the set (the openings among them) need none.
QList<TextFinding> CheckReadingText(const QString& fileName, QByteArrayView bytes);

// Every fault of the complete set of reading files in folder, file by file in reading order;
// once every file could be read, then those of the readings of all birth dates the program
// offers: the longest one if it runs past MaxReadingPages, and each line a printed page ends on
// inside a paragraph or on a heading.
QList<TextFinding> CheckReadingFolder(const QString& folder);

// "file:line: message", or "file: message" for the file as a whole.
QString FormatFinding(const TextFinding& finding);
