#pragma once

#include "reading/ReadingFiles.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

// The result list counts its rows in a 16-bit number: a reading holds at most 32,767 lines,
// five of them the list head, the rest from its five files.
constexpr int MaxReadingLines = std::numeric_limits<std::int16_t>::max();
constexpr int MaxFileLinesOfAReading = MaxReadingLines - 5;

// Why a reading file gave no lines; the caller tells the user, naming the file.
struct ReadError {
    // Changed: the file no longer holds the lines it held when the reading was shown.
    enum class Kind { Missing, NotAFile, Unreadable, NotCp932, TooManyLines, Changed };
    Kind kind = Kind::Missing;
    QString path;
    QString detail; // the system's reason, in the program's words, when there is one
    int line = 0;   // the first in another encoding, counted from 1
};

using LineReceiver = std::function<void(const QString& line)>;

// Reads a code page 932 reading file and hands its lines to receive, in order, each without its
// line end (see SplitLines). A file with a byte that is no character of the code page (saved in
// another encoding, most likely) gives no line at all. The file is closed again before the
// first line is handed on, so only one file is ever open.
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
