#pragma once

#include <QByteArrayView>
#include <QList>

#include <limits>

// A line of a reading file as it lies in the file: its bytes and the line end that closed it.
struct RawLine {
    enum class End { CrLf, Lf, Cr, None };
    QByteArrayView bytes; // without its line end
    End end = End::None;

    friend bool operator==(const RawLine&, const RawLine&) = default;
};

// The one rule of where a line ends, for the bytes of a file and for its decoded text alike:
// at CR LF, at LF alone (an editor on Linux) or at CR alone (an old Mac editor). No byte of a
// code page 932 character takes the value of CR or LF, so the bytes and the text have their
// line ends at the same places.
template <typename Unit> constexpr bool IsLineEnd(Unit unit)
{
    return unit == Unit('\n') || unit == Unit('\r');
}

// The line end at units[at], which IsLineEnd: which one it is, and how many units it takes.
template <typename Unit>
constexpr RawLine::End LineEndAt(const Unit* units, qsizetype at, qsizetype size, qsizetype& length)
{
    if (units[at] == Unit('\n')) {
        length = 1;
        return RawLine::End::Lf;
    }
    const bool crlf = at + 1 < size && units[at + 1] == Unit('\n');
    length = crlf ? 2 : 1;
    return crlf ? RawLine::End::CrLf : RawLine::End::Cr;
}

// The lines of a reading file, for the program and the text checker alike, split by the rule
// above. A last line without a line end is still a line, and a line end at the very end adds no
// empty line. NUL and every other byte is text; each line decodes on its own. The lines view
// bytes. No more than most lines are split off and one more, which says there are more, so that
// a file of a million line ends costs no list of them.
QList<RawLine> SplitLines(QByteArrayView bytes,
                          qsizetype most = std::numeric_limits<qsizetype>::max() - 1);
