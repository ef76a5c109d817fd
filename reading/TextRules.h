#pragma once

#include "reading/Printout.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <optional>

// The rules a reading text must meet to be shown and printed. The program reads every text by
// them and refuses a text that breaks one, whole; the checker of the texts reports each break
// in the same words.

// The result list counts its rows in a 16-bit number: a reading holds at most 32,767 lines,
// five of them the list head, the rest from its five files.
constexpr int MaxReadingLines = std::numeric_limits<std::int16_t>::max();
constexpr int MaxFileLinesOfAReading = MaxReadingLines - 5;

// The most bytes a reading file can need: a reading's most lines, each as wide as a line may be
// and ended by CR LF. A larger file is refused by its size, without reading it.
constexpr qint64 MaxTextBytes = qint64(MaxFileLinesOfAReading) * (MaxLineColumns + 2);

struct TextFault {
    enum class Kind : std::uint8_t {
        TooLarge,             // more than MaxTextBytes
        TooManyLines,         // more than MaxFileLinesOfAReading
        Bom,                  // a byte order mark at the start
        SavedAsUtf8,          // bytes beyond ASCII that are UTF-8 throughout
        NotCp932,             // a byte that starts no character of code page 932
        ControlCharacter,     // NUL, the other C0 controls but tab and the line ends, DEL
        Tab,                  // shown as nothing or a box, and printed as another
        UserDefinedCharacter, // lead bytes 0xF0 to 0xF9: no font has them
        TooWide,              // more than MaxLineColumns
    };
    Kind kind = Kind::NotCp932;
    int line = 0;  // counted from 1, as SplitLines counts them; 0 for the file as a whole
    QString words; // what is wrong, in Japanese, with the columns where that helps

    friend bool operator==(const TextFault&, const TextFault&) = default;
};

// A file of size bytes, larger than MaxTextBytes; a negative size when the system does not
// tell it and the file was found larger while read.
TextFault TooLargeFault(qint64 size);
// Line number of a reading whose lines before it already fill MaxFileLinesOfAReading.
TextFault TooManyLinesFault(int number);
// A byte order mark at the start of bytes, and how many bytes it takes.
std::optional<TextFault> ByteOrderMarkFault(QByteArrayView bytes, qsizetype& length);
// Text saved as UTF-8, named at the line of its first byte beyond ASCII. The scan stops at the
// first sequence UTF-8 does not allow, which code page 932 Japanese has in its first characters.
std::optional<TextFault> Utf8Fault(QByteArrayView bytes);

// A character of decoded text that breaks a rule wherever it stands: U+FFFD for a byte the code
// page does not know, a control character or tab, a user-defined character. CR and LF, which
// end lines, are never inside one.
constexpr bool IsRefusedCharacter(char16_t unit)
{
    return (unit < 0x20 && unit != u'\n' && unit != u'\r') || unit == 0x7F ||
           (unit >= 0xE000 && unit <= 0xF8FF) || unit == 0xFFFD;
}

// The width of a line in columns, as the printout needs room for it: two for a full-width
// character, one for a half-width katakana, and two for a letter, digit or sign of ASCII, which
// the printout's proportional face draws up to nearly as wide as a full-width one (W, @).
int TextColumns(QStringView text);

// Every fault of one line, in the order of the rules: bytes the line's bytes without their line
// end, text their decoding (DecodeCp932), number the line's number.
QList<TextFault> LineFaults(QByteArrayView bytes, QStringView text, int number);

// The bytes in upper-case hexadecimal, separated by separator if there is one: "FA 5B".
QString HexOf(QByteArrayView bytes, char separator = 0);
// "3 桁目", "3, 9 桁目", "3, 9, 12 桁目ほか 2 か所" for offsets from 0 into a line's bytes:
// enough to find them without flooding the line.
QString ColumnsText(const QList<qsizetype>& offsets);
