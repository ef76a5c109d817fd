#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What poppler's own tools read from a PDF: the check of a printout that does not trust the
// code that made it. Sizes and boxes are in points, from the page's top left corner.
// Printed lines as pdftotext gives them back: it makes no text of blank glyphs and no line of
// an empty one, and guesses spaces from the gaps between words, so every run of blanks, full-width
// ones too, is one space and empty lines are left out.
QStringList AsReadBack(const QStringList& printed);

class PdfFile
{
public:
    explicit PdfFile(const QString& path) : filePath(path) {}

    // 0 when the file is no PDF.
    int pageCount() const;
    QSizeF pageSize(int page) const;
    // The text lines of one page, in reading order, as pdftotext gives them.
    QStringList pageLines(int page) const;
    // The box of each text line of one page.
    QList<QRectF> lineBoxes(int page) const;
    // Whether every font the file uses is embedded in it (and it uses any).
    bool fontsEmbedded() const;
    // One page as pdftoppm paints it, in grey, at dotsPerInch; a null image if it cannot.
    QImage pageImage(int page, int dotsPerInch) const;

private:
    QString run(const QString& program, const QStringList& arguments) const;

    QString filePath;
};
