#pragma once

#include "reading/ReadingFiles.h"
#include "reading/TextRules.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// Why a reading file gave no lines; the caller tells the user, naming the file.
struct ReadError {
    // BadText: the text breaks a rule of reading/TextRules.h. Changed: the file no longer holds
    // the lines it held when the reading was shown.
    enum class Kind { Missing, NotAFile, Unreadable, BadText, Changed };
    Kind kind = Kind::Missing;
    QString path;
    QString detail;  // the system's reason, in the program's words, when there is one
    TextFault fault; // BadText: the first rule the text breaks, and where
};

// A line views the file's decoded text for the time of the call; a receiver that keeps it
// copies it.
using LineReceiver = std::function<void(QStringView line)>;

// Reads a code page 932 reading file and hands its lines to receive, in order, each without its
// line end (see SplitLines). A file that breaks a rule of reading/TextRules.h gives no line at
// all, nor does one of more lines than a reading holds: a file larger than any reading could
// need is refused by its size, unread, and the lines are counted as they are split. The file is
// closed again before the first line is handed on, so only one file is ever open.
std::optional<ReadError> ReadLines(const QString& path, const LineReceiver& receive);

// The lines of each of a reading's five files, in reading order.
using ReadingLines = std::array<QStringList, 5>;

// The lines of each of the five files, or the first error: a reading is shown and printed whole
// or not at all, and not at all when its files hold more lines together than
// MaxFileLinesOfAReading. lines is left as it was on error.
std::optional<ReadError> ReadEachFile(const ReadingFiles& files, ReadingLines& lines);
// The five files' lines one after the other.
QStringList AllLines(const ReadingLines& lines);
// The same, read and joined in one.
std::optional<ReadError> ReadLinesOfFiles(const ReadingFiles& files, QStringList& lines);
