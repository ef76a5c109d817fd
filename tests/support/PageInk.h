#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Where a page that pdftoppm painted has ink: pixels darker than mid grey.

// The smallest rectangle holding all the ink; null on a blank page.
QRect InkBounds(const QImage& page);

// Runs of rows with ink, top to bottom: one for each printed line when lines do not touch.
struct InkRows {
    int top = 0;
    int bottom = 0; // the last row with ink
};
QList<InkRows> InkBands(const QImage& page);
