#pragma once

#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;
class QTemporaryFile;

// One print document of plain lines on the system's default printer, a fixed number of lines
// a page, without any dialog. Nothing reaches the printer before finish(); every error is a
// message for the user that begins with 「印刷できませんでした」.
class LinePrinter {
public:
    // Every page holds linesPerPage lines, whatever paper the printer has.
    explicit LinePrinter(int linesPerPage, const QString& documentName = QString());
    // A document that was not finished is dropped: the printer gets nothing.
    ~LinePrinter();
    LinePrinter(const LinePrinter&) = delete;
    LinePrinter& operator=(const LinePrinter&) = delete;

    // Prints line below the previous one; the first line starts the document. A line too wide
    // for the page is cut at the margin. A page that is full goes on to the next, so nothing
    // is printed past the bottom. After an error the document is dropped and every further
    // call returns the same error.
    [[nodiscard]] std::optional<QString> printLine(const QString& line);
    // The next line starts a new page. Nothing happens until that line comes, so a document
    // that ends here has no empty last page; on a page still empty this does nothing.
    void newPage();
    // Ends the document and hands it to the printer's queue. No error means the queue has
    // taken it and is not stopped. With no line printed, nothing is sent and nothing fails.
    [[nodiscard]] std::optional<QString> finish();

    int linesPerPage() const { return capacity; }

private:
    std::optional<QString> start();
    std::optional<QString> fail(const QString& reason);
    QString fitToWidth(const QString& line) const;

    enum class State { Empty, Open, Finished, Failed };

    const int capacity;
    const QString documentName;
    State state = State::Empty;
    QString failure;
    QString queue;
    std::unique_ptr<QTemporaryFile> document;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    QRectF area; // the printable area, in the painter's coordinates
    qreal pitch = 0;
    qreal ascent = 0;
    int linesOnPage = 0;
    bool breakAsked = false;
};
