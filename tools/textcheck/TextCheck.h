#pragma once

#include "reading/Printout.h"
#include "tools/textcheck/TextFinding.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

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

// The titles, the natal files' ◆ and the month files' ◇ section headings.
bool IsHeading(QStringView text);

// Where in a line, for a message: "3 桁目", "3, 9 桁目", "3, 9, 12 桁目ほか 2 か所", from the
// columns counted from 0, as the rules of reading/TextRules.h name them (ColumnsText).
QString Columns(const QList<qsizetype>& offsets);

// "file:line: message", or "file: message" for the file as a whole.
QString FormatFinding(const TextFinding& finding);
