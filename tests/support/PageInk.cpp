#include "tests/support/PageInk.h"

namespace
{

constexpr uchar MidGrey = 128;

// For each row, the first and last column with ink; -1 for a row without.
struct RowInk {
    int first = -1;
    int last = -1;
};

QList<RowInk> Rows(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    QList<RowInk> rows(grey.height());
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* pixels = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (pixels[x] >= MidGrey)
                continue;
            if (rows[y].first < 0)
                rows[y].first = x;
            rows[y].last = x;
        }
    }
    return rows;
}

} // namespace

QRect InkBounds(const QImage& page)
{
    QRect bounds;
    const QList<RowInk> rows = Rows(page);
    for (int y = 0; y < rows.size(); ++y) {
        if (rows[y].first >= 0)
            bounds |= QRect(QPoint(rows[y].first, y), QPoint(rows[y].last, y));
    }
    return bounds;
}

QList<InkRows> InkBands(const QImage& page)
{
    QList<InkRows> bands;
    bool inBand = false;
    const QList<RowInk> rows = Rows(page);
    for (int y = 0; y < rows.size(); ++y) {
        const bool inked = rows[y].first >= 0;
        if (inked && !inBand)
            bands.append({y, y});
        if (inked)
            bands.last().bottom = y;
        inBand = inked;
    }
    return bands;
}
