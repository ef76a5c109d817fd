#include "printing/LinePrinter.h"

#include "fonts/JapaneseGothic.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// Type nearer the edge is lost on printers that cannot reach it and crowds the page on those
// that can; a printer's own margins are kept where they are wider.
constexpr qreal LeastMarginMillimetres = 15;
// Dots an inch of the document, fine enough to place every line to a hair.
constexpr int Resolution = 1200;

QPageLayout WithLeastMargins(const QPageLayout& paper)
{
    QPageLayout page = paper;
    page.setUnits(QPageLayout::Millimeter);
    const QMarginsF printer = page.margins();
    page.setMargins(QMarginsF(std::max(printer.left(), LeastMarginMillimetres),
                              std::max(printer.top(), LeastMarginMillimetres),
                              std::max(printer.right(), LeastMarginMillimetres),
                              std::max(printer.bottom(), LeastMarginMillimetres)));
    return page;
}

// The printout's font: the program's own gothic, as large as one line's share of the height
// allows, and no larger than lets a line of longestLine full-width characters fit the width.
QFont LineFont(QPdfWriter& printer, qreal pitch, qreal width, int longestLine)
{
    QFont font = JapaneseGothicFont();
    font.setStyleHint(QFont::SansSerif);
    const QString longest(longestLine, QChar(0x3000)); // full-width spaces, one em each
    const auto fits = [&](int pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font, &printer);
        return metrics.height() <= pitch && metrics.horizontalAdvance(longest) <= width;
    };
    const int start = std::max(1, int(pitch));
    font.setPixelSize(start);
    const QFontMetricsF measured(font, &printer);
    const qreal scale =
        measured.height() > 0 && measured.horizontalAdvance(longest) > 0
            ? std::min(pitch / measured.height(), width / measured.horizontalAdvance(longest))
            : 1;
    int pixels = std::clamp(int(std::floor(start * scale)), 1, start);
    // The estimate can be a rounding off either way; the line must never be taller than its
    // share, nor the longest wider than the page.
    while (pixels > 1 && !fits(pixels))
        --pixels;
    while (pixels < start && fits(pixels + 1))
        ++pixels;
    font.setPixelSize(pixels);
    return font;
}

} // namespace

LinePrinter::LinePrinter(const LinePage& layout, const QPageLayout& paper, const QString& title)
    : capacity(std::max(1, layout.linesPerPage)), longestLine(std::max(1, layout.longestLine)),
      documentName(title.isEmpty() ? QCoreApplication::applicationName() : title),
      page(WithLeastMargins(paper))
{
}

LinePrinter::~LinePrinter() = default;

std::optional<PrintFailure> LinePrinter::printLine(const QString& line)
{
    if (state == State::Failed)
        return failure;
    if (state == State::Finished)
        return fail({PrintFailure::Kind::DocumentAlreadyFinished});
    if (state == State::Empty) {
        if (auto error = start())
            return error;
    }
    if (breakAsked || linesOnPage == capacity) {
        if (!printer->newPage())
            return fail({PrintFailure::Kind::PageNotStarted});
        breakAsked = false;
        linesOnPage = 0;
    }
    painter->drawText(QPointF(area.left(), area.top() + linesOnPage * pitch + ascent),
                      fitToWidth(line));
    ++linesOnPage;
    return std::nullopt;
}

void LinePrinter::newPage()
{
    if (state == State::Open && linesOnPage > 0)
        breakAsked = true;
}

std::optional<PrintFailure> LinePrinter::finish()
{
    if (state == State::Failed)
        return failure;
    if (state != State::Open) {
        state = State::Finished;
        return std::nullopt;
    }
    state = State::Finished;
    // The writer tells of no failure of its own: a PDF that lacks its end was cut short.
    if (!painter->end() || !QByteArrayView(document.data()).trimmed().endsWith("%%EOF"))
        return fail({PrintFailure::Kind::DocumentNotEnded});
    return std::nullopt;
}

QByteArray LinePrinter::takeDocument()
{
    if (state != State::Finished)
        return QByteArray();
    painter.reset();
    printer.reset();
    document.close();
    return std::exchange(document.buffer(), QByteArray());
}

std::optional<PrintFailure> LinePrinter::start()
{
    // In memory: the program itself writes no customer's reading to a file. The copy sent to
    // the printer is in the scheduler's spool until the print system removes it there, once the
    // job's end is told, where the scheduler's policy lets it (README).
    document.open(QIODevice::WriteOnly);
    // A PDF of its own, not Qt's print engine, which would ask the printing system itself.
    printer = std::make_unique<QPdfWriter>(&document);
    printer->setResolution(Resolution);
    printer->setPageLayout(page);
    printer->setTitle(documentName);
    printer->setCreator(QCoreApplication::applicationName());

    painter = std::make_unique<QPainter>();
    if (!painter->begin(printer.get()))
        return fail({PrintFailure::Kind::DocumentNotStarted});
    state = State::Open;

    area = QRectF(QPointF(0, 0), page.paintRectPixels(Resolution).size());
    pitch = area.height() / capacity;

    const QFont font = LineFont(*printer, pitch, area.width(), longestLine);
    const QFontMetricsF metrics(font, printer.get());
    ascent = (pitch - metrics.height()) / 2 + metrics.ascent();
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->setClipRect(area);
    return std::nullopt;
}

std::optional<PrintFailure> LinePrinter::fail(const PrintFailure& why)
{
    state = State::Failed;
    failure = why;
    return failure;
}

QString LinePrinter::fitToWidth(const QString& line) const
{
    // Glyphs past the margin are left out rather than only hidden, so that the document
    // holds the text as it is seen.
    QTextLayout layout(line, painter->font(), printer.get());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine text = layout.createLine();
    text.setLineWidth(area.width());
    layout.endLayout();
    if (!text.isValid() || text.naturalTextWidth() <= area.width())
        return line;
    int end = text.xToCursor(area.width(), QTextLine::CursorBetweenCharacters);
    while (end > 0 && text.cursorToX(end) > area.width())
        end = layout.previousCursorPosition(end);
    return line.left(end);
}
