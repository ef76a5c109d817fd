#include "reading/LineReader.h"

#include "reading/Cp932.h"
#include "reading/RawLine.h"
#include "reading/WholeFile.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace
{

// The first line, counted from 1, of text that is not in code page 932: a byte that starts no
// character of it, or, in a file that is UTF-8 throughout, the first byte beyond ASCII. Such a
// file decodes without a bad byte as often as not, into other characters; text in code page
// 932 is not UTF-8, as its punctuation and kana begin with bytes that UTF-8 never starts with.
std::optional<int> LineInAnotherEncoding(QByteArrayView bytes, const QString& decoded)
{
    if (const qsizetype bad = decoded.indexOf(QChar::ReplacementCharacter); bad >= 0)
        return int(QStringView(decoded).first(bad).count(u'\n')) + 1;
    const auto wide = std::find_if(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80;
    });
    if (wide == bytes.end())
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString asUtf8 = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return int(bytes.first(wide - bytes.begin()).count('\n')) + 1;
}

// The lines of the file, when there are no more than room of them.
std::optional<ReadError> ReadAtMost(const QString& path, qsizetype room,
                                    const LineReceiver& receive)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ReadError{ReadError::Kind::Missing, path, {}};
    if (!info.isFile())
        return ReadError{ReadError::Kind::NotAFile, path, {}};

    QByteArray bytes;
    if (std::optional<QString> reason = ReadWholeFile(path, bytes))
        return ReadError{ReadError::Kind::Unreadable, path, *reason};
    // Counted on the bytes, before a file far too long costs its decoding.
    const QList<RawLine> lines = SplitLines(bytes);
    if (lines.size() > room)
        return ReadError{ReadError::Kind::TooManyLines, path, {}};
    // One decoding for the whole file, which is much faster than one a line. It leaves every
    // CR and LF where the bytes had it, neither ever being part of a character, so each line of
    // the split is found in the text between the same line feeds.
    const QString text = DecodeCp932(bytes);
    if (const std::optional<int> line = LineInAnotherEncoding(bytes, text))
        return ReadError{ReadError::Kind::NotCp932, path, {}, *line};
    qsizetype at = 0;
    for (const RawLine& line : lines) {
        const qsizetype lineFeed = text.indexOf(u'\n', at);
        const qsizetype next = lineFeed < 0 ? text.size() : lineFeed;
        const qsizetype end = line.end == RawLine::End::CrLf ? next - 1 : next;
        receive(text.sliced(at, end - at));
        at = next + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<ReadError> ReadLines(const QString& path, const LineReceiver& receive)
{
    return ReadAtMost(path, std::numeric_limits<qsizetype>::max(), receive);
}

std::optional<ReadError> ReadEachFile(const ReadingFiles& files, ReadingLines& lines)
{
    ReadingLines read;
    qsizetype count = 0;
    for (std::size_t file = 0; file < files.size(); ++file) {
        QStringList& into = read[file];
        if (auto error = ReadAtMost(files[file], MaxFileLinesOfAReading - count,
                                    [&into](const QString& line) { into.append(line); }))
            return error;
        count += into.size();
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
