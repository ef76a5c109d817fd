/*
 * Checks a reading file against the text rules and words each break in Japanese. Size, byte order
 * mark and UTF-8 are judged for the file as a whole, the last two from its raw bytes. A line is
 * judged from its bytes and its decoded text together, walked in step by the number of bytes each
 * character took. Positions are byte offsets from 0 inside and become columns from 1 only in the
 * messages. Nothing is kept between calls.
 */
#include "reading/TextRules.h"

#include "reading/RawLine.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace
{

using Kind = TextFault::Kind;

QString Number(qint64 number)
{
    return QLocale(QLocale::Japanese).toString(number);
}

// The block holds the half-width Japanese punctuation as well as the kana; code page 932 stores
// each of them in a single byte.
bool IsHalfWidthKatakana(char16_t unit)
{
    return unit >= 0xFF61 && unit <= 0xFF9F;
}

bool IsUserDefined(char16_t unit)
{
    // Where iconv puts code page 932's user-defined rows: the Private Use Area.
    return unit >= 0xE000 && unit <= 0xF8FF;
}

// Bytes a decoded character came from: ASCII and half-width katakana take one, as does each
// byte that decoded to U+FFFD; every other character of the code page two.
qsizetype BytesOf(char16_t unit)
{
    return unit < 0x80 || IsHalfWidthKatakana(unit) || unit == 0xFFFD ? 1 : 2;
}

// The line, counted from 1, that the byte at offset is on.
int LineOfOffset(QByteArrayView bytes, qsizetype offset)
{
    int line = 1;
    for (qsizetype at = 0; at < offset; ++at) {
        if (!IsLineEnd(bytes[at]))
            continue;
        qsizetype length = 0;
        LineEndAt(bytes.data(), at, bytes.size(), length);
        at += length - 1;
        if (at < offset)
            ++line;
    }
    return line;
}

// UTF-8 as the standard allows it: no overlong form, no surrogate, nothing past U+10FFFF.
bool IsUtf8(QByteArrayView bytes)
{
    // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and fail the
    // range tests.
    const auto* units = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        const unsigned lead = units[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int following = 0;
        // Only the second byte has a narrower range after some leads. 0xE0 and 0xF0 raise the low
        // end to shut out overlong forms, 0xED lowers the high end to shut out surrogates, and
        // 0xF4 lowers it to stop at U+10FFFF.
        unsigned low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // A continuation byte without a lead, the leads 0xC0 and 0xC1, which could only start
            // overlong forms, and those from 0xF5 up.
            return false;
        }
        // The sequence is cut off by the end: E3 81 as the last two bytes leaves 2, but the lead
        // asks for 2 more after itself.
        if (size - at <= following)
            return false;
        for (int i = 1; i <= following; ++i) {
            const unsigned next = units[at + i];
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
                return false;
        }
        at += following + 1;
    }
    return true;
}

} // namespace

TextFault TooLargeFault(qint64 size)
{
    const QString limit = QStringLiteral("%1 バイトまでです").arg(Number(MaxTextBytes));
    return {Kind::TooLarge, 0,
            size < 0 ? QStringLiteral("ファイルが大きすぎます（%1）").arg(limit)
                     : QStringLiteral("ファイルが大きすぎます（%1 バイトあります。%2）")
                           .arg(Number(size), limit)};
}

TextFault TooManyLinesFault(int number)
{
    return {Kind::TooManyLines, number,
            QStringLiteral("行が多すぎます。鑑定の五つのファイルを合わせて %1 行までです")
                .arg(Number(MaxFileLinesOfAReading))};
}

std::optional<TextFault> ByteOrderMarkFault(QByteArrayView bytes, qsizetype& length)
{
    static const std::array<std::pair<QByteArrayView, const char*>, 3> marks = {
        std::pair{QByteArrayView("\xEF\xBB\xBF"), "UTF-8"},
        std::pair{QByteArrayView("\xFF\xFE"), "UTF-16"},
        std::pair{QByteArrayView("\xFE\xFF"), "UTF-16"}};
    for (const auto& [mark, encoding] : marks) {
        if (bytes.startsWith(mark)) {
            length = mark.size();
            return TextFault{
                Kind::Bom, 1,
                QStringLiteral("先頭に %1 の BOM（%2）があります。BOM なしで保存してください")
                    .arg(QLatin1StringView(encoding), HexOf(mark, ' '))};
        }
    }
    // Set on this way out too, so length can be used as the number of bytes to skip whether or not
    // a mark was found.
    length = 0;
    return std::nullopt;
}

std::optional<TextFault> Utf8Fault(QByteArrayView bytes)
{
    const auto wide = std::find_if(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80;
    });
    const qsizetype first = wide - bytes.begin();
    // Pure ASCII is the same in both encodings and is no fault. The check starts at the first byte
    // beyond ASCII, since those before it are valid UTF-8 anyway.
    if (wide == bytes.end() || !IsUtf8(bytes.sliced(first)))
        return std::nullopt;
    return TextFault{
        Kind::SavedAsUtf8, LineOfOffset(bytes, first),
        QStringLiteral(
            "UTF-8 で保存されています。コードページ 932（Shift_JIS）で保存し直してください")};
}

int TextColumns(QStringView text)
{
    int columns = 0;
    for (const QChar c : text)
        columns += IsHalfWidthKatakana(c.unicode()) ? 1 : 2;
    return columns;
}

// Control characters get a fault each, added during the walk. Tabs, undecodable bytes and
// user-defined characters are gathered and give one fault per kind after it, so a line full of
// them stays one message.
QList<TextFault> LineFaults(QByteArrayView bytes, QStringView text, int number)
{
    QList<TextFault> faults;
    QList<qsizetype> tabs;
    QList<qsizetype> badBytes;
    QStringList badShown;
    QList<qsizetype> userDefined;
    QStringList userDefinedShown;
    bool ascii = false;
    qsizetype offset = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // Both ends are held within bytes, so that a text that decodes to more than the line's
        // bytes account for gives a short or empty slice, not one out of range.
        const qsizetype from = std::min(offset, bytes.size());
        const QByteArrayView source =
            bytes.sliced(from, std::min(BytesOf(unit), bytes.size() - from));
        // The order of these tests matters: IsRefusedCharacter is also true for U+FFFD and tab,
        // which would otherwise be reported as control characters.
        if (unit == 0xFFFD) {
            badBytes.append(offset);
            // Three samples are enough for the message, but every offset is kept, as ColumnsText
            // counts those it leaves out.
            if (badShown.size() < 3)
                badShown.append(QStringLiteral("0x") + HexOf(source));
        } else if (unit == u'\t') {
            tabs.append(offset);
        } else if (IsRefusedCharacter(unit) && !IsUserDefined(unit)) {
            faults.append({Kind::ControlCharacter, number,
                           QStringLiteral("制御文字 0x%1 があります（%2 桁目）")
                               .arg(HexOf(source))
                               .arg(offset + 1)});
        } else if (IsUserDefined(unit)) {
            userDefined.append(offset);
            if (userDefinedShown.size() < 3)
                userDefinedShown.append(QStringLiteral("0x") + HexOf(source));
        }
        ascii = ascii || (unit >= 0x20 && unit < 0x7F);
        // Advances by bytes, not characters: after one full-width character a tab is at offset 2
        // and is reported in column 3.
        offset += BytesOf(unit);
    }
    if (!tabs.isEmpty())
        faults.append({Kind::Tab, number,
                       QStringLiteral("タブ文字があります（%1）。空白にしてください")
                           .arg(ColumnsText(tabs))});
    if (!badBytes.isEmpty())
        faults.append({Kind::NotCp932, number,
                       QStringLiteral("コードページ 932 で読めないバイトがあります: %1（%2）")
                           .arg(badShown.join(QStringLiteral(", ")), ColumnsText(badBytes))});
    if (!userDefined.isEmpty())
        faults.append(
            {Kind::UserDefinedCharacter, number,
             QStringLiteral("外字（利用者が作る文字）があります: %1（%2）。"
                            "印刷では四角になるので、ほかの字にしてください")
                 .arg(userDefinedShown.join(QStringLiteral(", ")), ColumnsText(userDefined))});
    // A line of exactly MaxLineColumns passes. The width counts ASCII as two columns, so it can
    // exceed the line's byte count; the note on half-width letters is added only where the line
    // has some.
    if (const int columns = TextColumns(text); columns > MaxLineColumns) {
        QString words =
            QStringLiteral("行の幅が %1 桁あります（%2 桁まで）").arg(columns).arg(MaxLineColumns);
        if (ascii)
            words += QStringLiteral("。半角の英数字は印刷で全角ほどの幅になることがあるので、"
                                    "2 桁と数えます");
        faults.append({Kind::TooWide, number, words});
    }
    return faults;
}

QString HexOf(QByteArrayView bytes, char separator)
{
    return bytes.toByteArray().toHex(separator).toUpper();
}

QString ColumnsText(const QList<qsizetype>& offsets)
{
    constexpr qsizetype shown = 3;
    QStringList numbers;
    // Offsets 0, 4, 6 and 9 give "1, 5, 7 桁目ほか 1 か所".
    for (qsizetype i = 0; i < offsets.size() && i < shown; ++i)
        numbers.append(QString::number(offsets[i] + 1));
    QString text = numbers.join(QStringLiteral(", ")) + QStringLiteral(" 桁目");
    if (offsets.size() > shown)
        text += QStringLiteral("ほか %1 か所").arg(offsets.size() - shown);
    return text;
}
