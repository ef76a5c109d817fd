#include "reading/LineReader.h"

#include "reading/Cp932.h"
#include "reading/RawLine.h"
#include "reading/WholeFile.h"

#include <QFileInfo>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace
{

// Where a line lies in the decoded text.
struct Span {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The bytes of line number, counted from 1, which the bytes have.
QByteArrayView LineBytes(QByteArrayView bytes, int number)
{
    return SplitLines(bytes, number).at(number - 1).bytes;
}

// The characters the split stops at: those that end a line, and those that break a rule
// wherever they stand. Everything else takes two columns, but half-width katakana, which take
// one: a line can be too wide only with more characters than LongestLine.
constexpr bool MayMatter(char16_t unit)
{
    return IsLineEnd(unit) || IsRefusedCharacter(unit);
}

// The first unit from at on that MayMatter, or size: eight units at a time, in vector
// registers, where the compiler has them.
qsizetype SkipToWhatMatters(const char16_t* units, qsizetype at, qsizetype size)
{
#if defined(__GNUC__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    using Units = std::uint16_t __attribute__((vector_size(16)));
    constexpr qsizetype Lanes = sizeof(Units) / sizeof(char16_t);
    constexpr int LanesAHalf = Lanes / 2;
    constexpr int BitsALane = 16;
    for (; at + Lanes <= size; at += Lanes) {
        Units block;
        std::memcpy(&block, units + at, sizeof block);
        // Line ends and the characters of IsRefusedCharacter: each lane all ones or none.
        const auto matters = (block < 0x20) | (block == 0x7F) |
                             (block - 0xE000 <= 0xF8FF - 0xE000) | (block == 0xFFFD);
        std::array<std::uint64_t, 2> halves;
        std::memcpy(halves.data(), &matters, sizeof halves);
        if (halves[0] != 0)
            return at + std::countr_zero(halves[0]) / BitsALane;
        if (halves[1] != 0)
            return at + LanesAHalf + std::countr_zero(halves[1]) / BitsALane;
    }
#endif
    while (at < size && !MayMatter(units[at]))
        ++at;
    return at;
}

// Splits the decoded text into at most room lines, by the rules of a text: the first fault, or
// nothing with lines filled. Each character is looked at once, in the one pass that finds the
// line ends; only a line with a character that breaks a rule, or with more characters than the
// widest line has full-width ones, is looked at again, by the rules themselves.
std::optional<TextFault> SplitText(QByteArrayView bytes, QStringView text, qsizetype room,
                                   QList<Span>& lines)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        bool refused = false;
        qsizetype at = start;
        for (; at < size; ++at) {
            at = SkipToWhatMatters(units, at, size);
            if (at == size || IsLineEnd(units[at]))
                break;
            refused = true;
        }
        const int number = int(lines.size()) + 1;
        if (lines.size() >= room)
            return TooManyLinesFault(number);
        const QStringView line = text.sliced(start, at - start);
        // Half-width katakana take half the room of a full-width character.
        if (refused || (line.size() > LongestLine && TextColumns(line) > MaxLineColumns)) {
            const QList<TextFault> faults = LineFaults(LineBytes(bytes, number), line, number);
            if (!faults.isEmpty())
                return faults.first();
        }
        lines.append({start, line.size()});
        if (at == size)
            break;
        qsizetype endLength = 0;
        LineEndAt(units, at, size, endLength);
        start = at + endLength;
    }
    return std::nullopt;
}

// The lines of the file, when there are no more than room of them.
std::optional<ReadError> ReadAtMost(const QString& path, qsizetype room,
                                    const LineReceiver& receive)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ReadError{ReadError::Kind::Missing, path, {}, {}};
    if (!info.isFile())
        return ReadError{ReadError::Kind::NotAFile, path, {}, {}};
    const auto refused = [&path](const TextFault& fault) {
        return ReadError{ReadError::Kind::BadText, path, {}, fault};
    };

    QByteArray bytes;
    if (const std::optional<FileReadFailure> failure = ReadWholeFile(path, MaxTextBytes, bytes)) {
        if (failure->kind == FileReadFailure::Kind::TooLarge)
            return refused(TooLargeFault(failure->size));
        return ReadError{ReadError::Kind::Unreadable, path, failure->reason, {}};
    }
    qsizetype bom = 0;
    if (const std::optional<TextFault> fault = ByteOrderMarkFault(bytes, bom))
        return refused(*fault);
    // Before decoding: a text in UTF-8 may decode without a bad byte, into other characters.
    if (const std::optional<TextFault> fault = Utf8Fault(bytes))
        return refused(*fault);
    // One decoding for the whole file, which is much faster than one a line. It leaves every
    // CR and LF where the bytes had it, neither ever being part of a character.
    const QString text = DecodeCp932(bytes);
    QList<Span> lines;
    if (const std::optional<TextFault> fault = SplitText(bytes, text, room, lines))
        return refused(*fault);
    for (const Span& line : lines)
        receive(QStringView(text).sliced(line.start, line.length));
    return std::nullopt;
}

} // namespace

std::optional<ReadError> ReadLines(const QString& path, const LineReceiver& receive)
{
    return ReadAtMost(path, MaxFileLinesOfAReading, receive);
}

std::optional<ReadError> ReadEachFile(const ReadingFiles& files, ReadingLines& lines)
{
    ReadingLines read;
    qsizetype count = 0;
    for (std::size_t file = 0; file < files.size(); ++file) {
        QStringList& into = read[file];
        if (auto error = ReadAtMost(files[file], MaxFileLinesOfAReading - count,
                                    [&into](QStringView line) { into.append(line.toString()); }))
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
