#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Code page 932 (Windows-31J), the encoding of the reading files, through the C library's
// iconv tables, which map the bytes where it differs from JIS Shift_JIS as Windows does.

// Every byte that starts no valid character becomes one U+FFFD and decoding goes on with the
// next byte, so nothing is dropped silently and a line end is never swallowed.
QString DecodeCp932(QByteArrayView bytes);

// The bytes of text in code page 932, or nothing when a character has no code there.
std::optional<QByteArray> EncodeCp932(const QString& text);
