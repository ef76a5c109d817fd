#pragma once

#include "tools/textcheck/TextFinding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The rules on what a reading text says, beside those on its bytes and lines.

// The findings of one file's decoded lines, line 1 first: each word not spelled as Spellings()
// has it; in a day text, each birth tied to a season or to a year's animal.
QList<TextFinding> CheckWording(const QString& fileName, const QStringList& lines);

// The day texts' decoded lines, in reading order: each line of a closing (the last paragraph)
// that an earlier day text's closing has too, named at the later file.
QList<TextFinding> CheckSharedClosings(const QList<std::pair<QString, QStringList>>& dayTexts);

bool IsDayFile(const QString& fileName);
