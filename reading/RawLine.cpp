/*
 * Cuts a byte buffer into line views in one forward pass, copying no text.
 */
#include "reading/RawLine.h"

QList<RawLine> SplitLines(QByteArrayView bytes)
{
    QList<RawLine> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            lines.append({bytes.sliced(start), RawLine::End::None});
            break;
        }
        // Without lf > start, a buffer that opens with LF would be read at index -1.
        const bool crlf = lf > start && bytes[lf - 1] == '\r';
        const qsizetype end = crlf ? lf - 1 : lf;
        lines.append(
            {bytes.sliced(start, end - start), crlf ? RawLine::End::CrLf : RawLine::End::Lf});
        start = lf + 1;
    }
    return lines;
}
