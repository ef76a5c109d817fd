// Arbitrary bytes as a reading file. Beyond not crashing or hanging, the decoder and the line
// reader must hand out every line the bytes hold, whatever bad bytes come after it.
#include "Cp932.h"
#include "LineReader.h"
#include "ReadingFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Not assert(): it must hold in any build type, and libFuzzer keeps the input of an abort.
void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_linereader: %s\n", what);
    std::abort();
}

QStringList Lines(QStringView text)
{
    QStringList lines;
    SplitLines(text, [&lines](const QString& line) { lines.append(line); });
    return lines;
}

// The lines, each followed by the line end it had, give back the text exactly. A CR just
// before a LF belongs to the line end, and a line end at the very end adds no empty line.
void RequireJoinsBack(QStringView text, const QStringList& lines)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        Require(!line.contains(u'\n'), "a line holds a LF");
        Require(text.sliced(at).startsWith(line), "a line differs from the text at its place");
        at += line.size();
        const QStringView rest = text.sliced(at);
        if (rest.startsWith(u"\r\n")) {
            at += 2;
        } else if (rest.startsWith(u'\n')) {
            Require(!line.endsWith(u'\r'), "the CR of a CR LF was left in the line");
            at += 1;
        } else {
            Require(rest.isEmpty() && i == lines.size() - 1, "a line stops before its line end");
            Require(!line.isEmpty(), "an empty line was made up after the last line end");
        }
    }
    Require(at == text.size(), "text after the last line was dropped");
}

// No byte of a code page 932 character is 0x0A, so the bytes between two LF decode on their
// own: a bad byte can spoil nothing beyond its own line.
QString DecodeLineByLine(QByteArrayView bytes)
{
    QString text;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        text += DecodeCp932(bytes.sliced(start, (end < 0 ? bytes.size() : end) - start));
        if (end < 0)
            return text;
        text += u'\n';
        start = end + 1;
    }
}

void RequirePrefixKeepsItsLines(QByteArrayView bytes, qsizetype lineFeed, const QStringList& lines)
{
    const QByteArrayView prefix = bytes.first(lineFeed + 1);
    const QStringList before = Lines(DecodeCp932(prefix));
    Require(before == lines.first(prefix.count('\n')),
            "the lines before a LF differ when the bytes end just after it");
}

std::unique_ptr<QTemporaryDir> folder;

void RequireFileGivesLines(QByteArrayView bytes, const QStringList& lines)
{
    const QString path = folder->filePath(QStringLiteral("11.txt"));
    {
        QFile file(path);
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the file");
        Require(file.write(bytes.data(), bytes.size()) == bytes.size(), "cannot write the file");
    }
    const ReadingFiles files{path, path, path, path, path};
    QStringList read{QStringLiteral("kept on error only")};
    Require(!ReadReading(files, read).has_value(), "a readable file was refused");
    Require(read == lines + lines + lines + lines + lines,
            "the file's lines differ from its decoded bytes' lines");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = std::make_unique<QTemporaryDir>();
    Require(folder->isValid(), "no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QString text = DecodeCp932(bytes);
    Require(text.size() <= bytes.size(), "more characters than bytes");
    Require(text.count(u'\n') == bytes.count('\n'), "a LF was lost or made up");
    Require(DecodeLineByLine(bytes) == text, "one line's bytes decode differently on their own");

    const QStringList lines = Lines(text);
    RequireJoinsBack(text, lines);
    if (const qsizetype first = bytes.indexOf('\n'); first >= 0) {
        RequirePrefixKeepsItsLines(bytes, first, lines);
        RequirePrefixKeepsItsLines(bytes, bytes.lastIndexOf('\n'), lines);
    }
    RequireFileGivesLines(bytes, lines);

    // Without a bad byte the text goes back into the code page and decodes to itself (the
    // bytes may differ: some characters have two codes).
    if (!text.contains(QChar::ReplacementCharacter)) {
        const auto encoded = EncodeCp932(text);
        Require(encoded.has_value(), "decoded text does not encode again");
        Require(DecodeCp932(*encoded) == text, "decoded text changes through encoding again");
    }
    return 0;
}
