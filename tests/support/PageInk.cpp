/*
 * Measures the ink on an image by reducing it to one RowInk per row. The pixel count, the bounds
 * and the bands are all worked out from those rows, so they agree on what IsInk counts as ink.
 */
#include "tests/support/PageInk.h"

namespace
{

constexpr uchar MidGrey = 128;

// For each row, the first and last column with ink; -1 for a row without.
struct RowInk {
    int first = -1;
    int last = -1;
    int inked = 0; // pixels
};

QList<RowInk> Rows(const QImage& page)
{
    // After the conversion each pixel is one QRgb, whatever format the image came in, so a row can
    // be read as an array of them.
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    QList<RowInk> rows(rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (!IsInk(pixels[x]))
                continue;
            ++rows[y].inked;
            if (rows[y].first < 0)
                rows[y].first = x;
            rows[y].last = x;
        }
    }
    return rows;
}

} // namespace

bool IsInk(QRgb pixel)
{
    return qGray(pixel) < MidGrey;
}

int InkPixels(const QImage& image)
{
    int ink = 0;
    for (const RowInk& row : Rows(image))
        ink += row.inked;
    return ink;
}

QRect InkBounds(const QImage& page)
{
    QRect bounds;
    const QList<RowInk> rows = Rows(page);
    for (int y = 0; y < rows.size(); ++y) {
        // Uniting with a null rectangle gives the other one, so the first inked row sets the
        // bounds.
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
        // A blank row ends a band: ink in rows 3, 4 and 6 gives 3 to 4 and 6 to 6.
        if (inked && !inBand)
            bands.append({y, y});
        if (inked)
            bands.last().bottom = y;
        inBand = inked;
    }
    return bands;
}
