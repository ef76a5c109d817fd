#pragma once

#include "printing/LinePage.h"
#include "printing/PrintFailure.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class QPainter;
class QPdfWriter;

// One print document of plain lines, a fixed number of lines a page, drawn as a PDF in memory
// for the page of the printer it is meant for (PrintJob sends it).
class LinePrinter
{
public:
    // Every page holds layout's lines, filling its height inside margins of at least 15 mm;
    // paper is the printer's paper and printable area, title the document's name.
    LinePrinter(const LinePage& layout, const QPageLayout& paper, const QString& title = QString());
    // A document that was not finished is dropped.
    ~LinePrinter();
    LinePrinter(const LinePrinter&) = delete;
    LinePrinter& operator=(const LinePrinter&) = delete;

    // Prints line below the previous one; the first line starts the document. A line too wide
    // for the page is cut at the margin. A page that is full goes on to the next, so nothing
    // is printed past the bottom. After an error the document is dropped and every further
    // call returns the same error.
    [[nodiscard]] std::optional<PrintFailure> printLine(const QString& line);
    // The next line starts a new page. Nothing happens until that line comes, so a document
    // that ends here has no empty last page; on a page still empty this does nothing.
    void newPage();
    // Ends the document; it fails unless the PDF is whole. With no line printed there is no
    // document, and nothing fails.
    [[nodiscard]] std::optional<PrintFailure> finish();
    // The finished PDF, once; empty when nothing was printed or the document failed.
    QByteArray takeDocument();

    const QString& title() const { return documentName; }

private:
    std::optional<PrintFailure> start();
    std::optional<PrintFailure> fail(const PrintFailure& why);
    QString fitToWidth(const QString& line) const;

    enum class State { Empty, Open, Finished, Failed };

    const int capacity;
    const int longestLine;
    const QString documentName;
    const QPageLayout page;
    State state = State::Empty;
    PrintFailure failure;
    QBuffer document;
    std::unique_ptr<QPdfWriter> printer;
    std::unique_ptr<QPainter> painter;
    QRectF area; // the printable area, in the painter's coordinates
    qreal pitch = 0;
    qreal ascent = 0;
    int linesOnPage = 0;
    bool breakAsked = false;
};
