#include "reading/LineReader.h"

#include "reading/Cp932.h"
#include "reading/RawLine.h"
#include "reading/WholeFile.h"

#include <QFileInfo>

std::optional<ReadError> ReadLines(const QString& path, const LineReceiver& receive)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ReadError{ReadError::Kind::Missing, path, {}};
    if (!info.isFile())
        return ReadError{ReadError::Kind::NotAFile, path, {}};

    QByteArray bytes;
    if (std::optional<QString> reason = ReadWholeFile(path, bytes))
        return ReadError{ReadError::Kind::Unreadable, path, *reason};
    // One decoding for the whole file, which is much faster than one a line. It leaves every
    // CR and LF where the bytes had it, neither ever being part of a character, so each line of
    // the split is found in the text between the same line feeds.
    const QString text = DecodeCp932(bytes);
    qsizetype at = 0;
    for (const RawLine& line : SplitLines(bytes)) {
        const qsizetype lineFeed = text.indexOf(u'\n', at);
        const qsizetype next = lineFeed < 0 ? text.size() : lineFeed;
        const qsizetype end = line.end == RawLine::End::CrLf ? next - 1 : next;
        receive(text.sliced(at, end - at));
        at = next + 1;
    }
    return std::nullopt;
}

std::optional<ReadError> ReadLinesOfFiles(const ReadingFiles& files, QStringList& lines)
{
    QStringList read;
    for (const QString& path : files) {
        if (auto error = ReadLines(path, [&read](const QString& line) { read.append(line); }))
            return error;
    }
    lines = std::move(read);
    return std::nullopt;
}
