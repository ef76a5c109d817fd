// Arbitrary bytes as a reading file. Beyond not crashing or hanging, the line split that the
// reader and the text checker share must cut the bytes where their line ends are, the decoder
// and the reader must hand out every line the bytes hold, and the reader must refuse a text at
// the first line that breaks a rule of a text, and only then.
#include "reading/Cp932.h"
#include "reading/LineReader.h"
#include "reading/RawLine.h"
#include "reading/ReadingFiles.h"
#include "reading/TextRules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace
{

// Not assert(): it must hold in any build type, and libFuzzer keeps the input of an abort.
void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_linereader: %s\n", what);
    std::abort();
}

// The split of the bytes, as the text checker sees it: each line's bytes followed by the line
// end reported for it give back the bytes exactly, so every line end is named as it was.
void RequireSplitJoinsBack(QByteArrayView bytes, const QList<RawLine>& lines)
{
    QByteArray joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const RawLine& line = lines[i];
        Require(line.bytes.data() == bytes.data() + joined.size(), "a line is not at its place");
        Require(!line.bytes.contains('\n') && !line.bytes.contains('\r'),
                "a line holds a line end");
        joined += line.bytes;
        switch (line.end) {
        case RawLine::End::CrLf:
            joined += "\r\n";
            break;
        case RawLine::End::Lf:
            joined += '\n';
            break;
        case RawLine::End::Cr:
            joined += '\r';
            Require(!bytes.sliced(joined.size()).startsWith('\n'), "a CR LF was split in two");
            break;
        case RawLine::End::None:
            Require(i == lines.size() - 1, "a line without a line end before the last");
            Require(!line.bytes.isEmpty(), "an empty line was made up after the last line end");
            break;
        }
    }
    Require(joined == bytes, "the lines and their line ends differ from the bytes");
}

// The lines, each followed by the line end it had, give back the text exactly. A CR just
// before a LF belongs to the same line end, and a line end at the very end adds no empty line.
void RequireJoinsBack(QStringView text, const QStringList& lines)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        Require(!line.contains(u'\n') && !line.contains(u'\r'), "a line holds a line end");
        Require(text.sliced(at).startsWith(line), "a line differs from the text at its place");
        at += line.size();
        const QStringView rest = text.sliced(at);
        if (rest.startsWith(u"\r\n")) {
            at += 2;
        } else if (rest.startsWith(u'\n') || rest.startsWith(u'\r')) {
            at += 1;
        } else {
            Require(rest.isEmpty() && i == lines.size() - 1, "a line stops before its line end");
            Require(!line.isEmpty(), "an empty line was made up after the last line end");
        }
    }
    Require(at == text.size(), "text after the last line was dropped");
}

// No byte of a code page 932 character is CR or LF, so the bytes between two line ends decode
// on their own: a bad byte can spoil nothing beyond its own line.
QString DecodeLineByLine(QByteArrayView bytes)
{
    QString text;
    qsizetype start = 0;
    for (;;) {
        const auto end = std::find_if(bytes.begin() + start, bytes.end(), IsLineEnd<char>);
        text += DecodeCp932(bytes.sliced(start, (end - bytes.begin()) - start));
        if (end == bytes.end())
            return text;
        text += QChar(*end);
        start = end - bytes.begin() + 1;
    }
}

// Line ends in bytes that ends with one, a CR LF counted once.
qsizetype LineEnds(QByteArrayView bytes)
{
    qsizetype ends = bytes.count('\n');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ends += bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
    return ends;
}

void RequirePrefixKeepsItsLines(QByteArrayView bytes, qsizetype lineFeed,
                                const QList<RawLine>& lines)
{
    const QByteArrayView prefix = bytes.first(lineFeed + 1);
    Require(SplitLines(prefix) == lines.first(LineEnds(prefix)),
            "the lines before a LF differ when the bytes end just after it");
}

// The line the reader must refuse the text at, found apart from it with the rules' own
// pieces: the byte order mark's, the first byte beyond ASCII of a text in UTF-8, else the first
// line with a character refused wherever it stands or wider than the page; 0 for none.
int FirstBadLine(QByteArrayView bytes, const QList<RawLine>& lines)
{
    qsizetype bom = 0;
    if (ByteOrderMarkFault(bytes, bom))
        return 1;
    if (const std::optional<TextFault> utf8 = Utf8Fault(bytes))
        return utf8->line;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = DecodeCp932(lines[i].bytes);
        if (std::any_of(text.begin(), text.end(),
                        [](QChar c) { return IsRefusedCharacter(c.unicode()); }) ||
            TextColumns(text) > MaxLineColumns)
            return int(i + 1);
    }
    return 0;
}

std::unique_ptr<QTemporaryDir> folder;

QString WriteFile(QByteArrayView bytes)
{
    const QString path = folder->filePath(QStringLiteral("11.txt"));
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the file");
    Require(file.write(bytes.data(), bytes.size()) == bytes.size(), "cannot write the file");
    return path;
}

// The lines of a reading of the file twice, among files without lines: the reader's lines of
// the file, once for each time; nothing when the reading was refused, at badLine.
std::optional<QStringList> LinesReadTwice(const QString& path, qsizetype linesPerFile, int badLine)
{
    const QString empty = folder->filePath(QStringLiteral("opening1.txt"));
    const ReadingFiles files{empty, path, empty, empty, path};
    QStringList read{QStringLiteral("kept on error only")};
    if (const std::optional<ReadError> error = ReadLinesOfFiles(files, read)) {
        Require(error->kind == ReadError::Kind::BadText, "a readable reading was refused");
        Require(read == QStringList{QStringLiteral("kept on error only")}, "lines kept on error");
        Require(error->fault.line == badLine, "a text refused at another line than its first bad");
        Require(!error->fault.words.isEmpty(), "a text refused without a word why");
        Require(error->path == path, "a text refused in the name of another");
        return std::nullopt;
    }
    Require(badLine == 0, "a text that breaks a rule was read");
    Require(read.size() == 2 * linesPerFile, "the reader and the split count different lines");
    const QStringList lines = read.first(linesPerFile);
    Require(read == lines + lines, "a file's lines differ between reads");
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = std::make_unique<QTemporaryDir>();
    Require(folder->isValid(), "no temporary folder");
    QFile empty(folder->filePath(QStringLiteral("opening1.txt")));
    Require(empty.open(QIODevice::WriteOnly), "cannot write the empty file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QString text = DecodeCp932(bytes);
    Require(text.size() <= bytes.size(), "more characters than bytes");
    Require(text.count(u'\n') == bytes.count('\n') && text.count(u'\r') == bytes.count('\r'),
            "a line end was lost or made up");
    Require(DecodeLineByLine(bytes) == text, "one line's bytes decode differently on their own");

    const QList<RawLine> split = SplitLines(bytes);
    RequireSplitJoinsBack(bytes, split);
    if (const qsizetype first = bytes.indexOf('\n'); first >= 0) {
        RequirePrefixKeepsItsLines(bytes, first, split);
        RequirePrefixKeepsItsLines(bytes, bytes.lastIndexOf('\n'), split);
    }

    // The reader's lines are the split's: as many, and joining back into the text of the whole
    // file, which decodes line by line as it does whole.
    // The rules' own UTF-8 scan against Qt's decoder, from the first byte beyond ASCII.
    const auto wide = std::find_if(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80;
    });
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString asUtf8 = utf8.decode(bytes.sliced(wide - bytes.begin()));
    Require(Utf8Fault(bytes).has_value() == (wide != bytes.end() && !utf8.hasError()),
            "the UTF-8 scan and Qt's decoder differ");

    const int badLine = FirstBadLine(bytes, split);
    if (const auto lines = LinesReadTwice(WriteFile(bytes), split.size(), badLine)) {
        Require(!text.contains(QChar::ReplacementCharacter), "a bad byte was read as a character");
        RequireJoinsBack(text, *lines);
    }

    // Without a bad byte the text goes back into the code page and decodes to itself (the
    // bytes may differ: some characters have two codes).
    if (!text.contains(QChar::ReplacementCharacter)) {
        const auto encoded = EncodeCp932(text);
        Require(encoded.has_value(), "decoded text does not encode again");
        Require(DecodeCp932(*encoded) == text, "decoded text changes through encoding again");
    }
    return 0;
}
