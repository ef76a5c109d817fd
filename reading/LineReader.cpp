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

std::optional<ReadError> ReadEachFile(const ReadingFiles& files, ReadingLines& lines)
{
    ReadingLines read;
    for (std::size_t file = 0; file < files.size(); ++file) {
        QStringList& into = read[file];
        if (auto error =
                ReadLines(files[file], [&into](const QString& line) { into.append(line); }))
            return error;
    }
    lines = std::move(read);
    return std::nullopt;
}

QStringList AllLines(const ReadingLines& lines)
{
    QStringList all;
    for (const QStringList& file : lines)
        all += file;
    return all;
}

std::optional<ReadError> ReadLinesOfFiles(const ReadingFiles& files, QStringList& lines)
{
    ReadingLines read;
    if (auto error = ReadEachFile(files, read))
        return error;
    lines = AllLines(read);
    return std::nullopt;
}
