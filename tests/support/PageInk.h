#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Ink on an image of what was painted, on screen or on a page that pdftoppm made: pixels darker
// than mid grey.
bool IsInk(QRgb pixel);

// How many pixels of the image are ink.
int InkPixels(const QImage& image);

// Where a page has ink.

// The smallest rectangle holding all the ink; null on a blank page.
QRect InkBounds(const QImage& page);

// Runs of rows with ink, top to bottom: one for each printed line when lines do not touch.
struct InkRows {
    int top = 0;
    int bottom = 0; // the last row with ink
};
QList<InkRows> InkBands(const QImage& page);
