#pragma once

#include <QByteArrayView>
#include <QList>

// A line of a reading file as it lies in the file: its bytes and the line end that closed it.
struct RawLine {
    enum class End { CrLf, Lf, None };
    QByteArrayView bytes; // without its line end
    End end = End::None;

    friend bool operator==(const RawLine&, const RawLine&) = default;
};

// The lines of a reading file, for the program and the text checker alike. CR LF ends a line,
// and so does a bare LF, for files saved by an editor on Linux; a last line without a line end
// is still a line and a line end at the very end adds no empty line. Any other byte, NUL or a
// lone CR among them, is text. No byte of a code page 932 character takes the value of CR or
// LF, so the split is made on the bytes and each line decodes on its own. The lines view bytes.
QList<RawLine> SplitLines(QByteArrayView bytes);
