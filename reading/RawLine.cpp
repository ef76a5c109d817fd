/*
 * Cuts bytes into lines in one forward pass, copying none, so the caller's bytes must outlive the
 * list.
 */
#include "reading/RawLine.h"

#include <algorithm>

QList<RawLine> SplitLines(QByteArrayView bytes, qsizetype most)
{
    QList<RawLine> lines;
    const char* units = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    // With most 2, sizes 0, 1 and 2 pass: three lines at the most.
    while (start < size && lines.size() <= most) {
        const char* end = std::find_if(units + start, units + size, IsLineEnd<char>);
        const qsizetype at = end - units;
        if (at == size) {
            lines.append({bytes.sliced(start), RawLine::End::None});
            break;
        }
        qsizetype length = 0;
        const RawLine::End kind = LineEndAt(units, at, size, length);
        lines.append({bytes.sliced(start, at - start), kind});
        // In "a\r\nb" start goes from 0 to 3: stopping at the LF would add an empty line.
        start = at + length;
    }
    return lines;
}
