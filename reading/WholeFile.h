#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Why a file's bytes were not read.
struct FileReadFailure {
    enum class Kind { System, TooLarge };
    Kind kind = Kind::System;
    QString reason;   // System: what the system said, in the program's own words
    qint64 size = -1; // TooLarge: the file's size, or -1 where the system does not tell it
};

// Reads the whole of a file of at most limit bytes into bytes, the file closed again on return.
// Its size is looked at first: a larger file is not read at all, and one that the system gives
// no size for (as /proc gives none) is read no further than one byte past the limit. On failure
// bytes are left as they were.
std::optional<FileReadFailure> ReadWholeFile(const QString& path, qint64 limit, QByteArray& bytes);

// Why the system refused a file, as the program tells it: an errno value in Japanese.
QString SystemReasonText(int errorNumber);
