#include "LinePrinter.h"

#include "JapaneseGothic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QTextLayout>
#include <cups/cups.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Larger type would only spread a reading out on large paper.
constexpr qreal LargestPointSize = 10.5;

QString Failure(const QString& reason)
{
    return QStringLiteral("印刷できませんでした。\n") + reason;
}

// Qt names a CUPS instance "queue/instance".
struct QueueName {
    QByteArray name;
    QByteArray instance;
    explicit QueueName(const QString& id)
    {
        const QByteArray bytes = id.toLocal8Bit();
        const qsizetype slash = bytes.indexOf('/');
        name = slash < 0 ? bytes : bytes.left(slash);
        instance = slash < 0 ? QByteArray() : bytes.mid(slash + 1);
    }
};

struct QueueState {
    bool exists = false;
    bool accepting = false;
    bool stopped = false;
};

// Asked of the scheduler itself: Qt's own view misses a queue that refuses jobs.
QueueState AskQueue(const QString& id)
{
    const QueueName queue(id);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.name.constData(),
                                         queue.instance.isEmpty() ? nullptr : queue.instance.constData());
    QueueState state;
    if (!dest)
        return state;
    state.exists = true;
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    state.accepting = !accepting || std::strcmp(accepting, "false") != 0;
    const char* printerState = cupsGetOption("printer-state", dest->num_options, dest->options);
    state.stopped = printerState && std::atoi(printerState) == IPP_PSTATE_STOPPED;
    cupsFreeDests(1, dest);
    return state;
}

// The printout's font: the program's own gothic, as large as one line's share of the page
// allows, up to LargestPointSize.
QFont LineFont(QPrinter& printer, qreal pitch)
{
    QFont font = JapaneseGothicFont();
    font.setStyleHint(QFont::SansSerif);
    const qreal largest = LargestPointSize * printer.resolution() / 72;
    font.setPixelSize(std::max(1, int(pitch)));
    const qreal heightPerPixel = QFontMetricsF(font, &printer).height() / font.pixelSize();
    int pixels = std::max(1, int(std::floor(std::min(largest, pitch / heightPerPixel))));
    // The estimate can be a rounding off; the line must never be taller than its share.
    for (;;) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font, &printer).height() <= pitch || pixels == 1)
            break;
        --pixels;
    }
    return font;
}

} // namespace

LinePrinter::LinePrinter(int linesPerPage, const QString& documentName)
    : capacity(std::max(1, linesPerPage))
    , documentName(documentName.isEmpty() ? QCoreApplication::applicationName() : documentName)
{
}

// The painter ends before the printer and the file go, so the file is complete when it is
// removed unsent.
LinePrinter::~LinePrinter() = default;

std::optional<QString> LinePrinter::printLine(const QString& line)
{
    if (state == State::Failed)
        return failure;
    if (state == State::Finished)
        return fail(QStringLiteral("この印刷はもう終わっています。"));
    if (state == State::Empty) {
        if (auto error = start())
            return error;
    }
    if (breakAsked || linesOnPage == capacity) {
        if (!printer->newPage())
            return fail(QStringLiteral("新しいページを始められません。"));
        breakAsked = false;
        linesOnPage = 0;
    }
    painter->drawText(QPointF(area.left(), area.top() + linesOnPage * pitch + ascent), fitToWidth(line));
    ++linesOnPage;
    return std::nullopt;
}

void LinePrinter::newPage()
{
    if (state == State::Open && linesOnPage > 0)
        breakAsked = true;
}

std::optional<QString> LinePrinter::finish()
{
    if (state == State::Failed)
        return failure;
    if (state != State::Open) {
        state = State::Finished;
        return std::nullopt;
    }
    state = State::Finished;
    if (!painter->end())
        return fail(QStringLiteral("印刷を終えられません。"));

    const QueueName name(queue);
    const QByteArray path = QFile::encodeName(document->fileName());
    const QByteArray title = documentName.toUtf8();
    // The paper the page was laid out for, as Qt itself asks for it.
    const QByteArray media = printer->pageLayout().pageSize().key().toUtf8();
    cups_option_t* options = nullptr;
    const int optionCount = cupsAddOption("media", media.constData(), 0, &options);
    const int job = cupsPrintFile(name.name.constData(), path.constData(), title.constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job == 0) {
        return fail(QStringLiteral("プリンター「%1」が印刷を受け付けませんでした（%2）。")
                        .arg(queue, QString::fromUtf8(cupsLastErrorString())));
    }
    // A stopped queue keeps the job and would print it once restarted, after the user has
    // been told that printing failed and has printed again: so the job is taken back.
    if (AskQueue(queue).stopped) {
        if (cupsCancelJob2(CUPS_HTTP_DEFAULT, name.name.constData(), job, 0) == IPP_STATUS_OK)
            return fail(QStringLiteral("プリンター「%1」が停止しているので、送った印刷は取り消しました。").arg(queue));
        return fail(QStringLiteral("プリンター「%1」が停止しています。送った印刷は、プリンターが再開されると印刷されます。")
                        .arg(queue));
    }
    return std::nullopt;
}

std::optional<QString> LinePrinter::start()
{
    // Without a default, Qt would quietly pick any queue.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return fail(QStringLiteral("既定のプリンターがありません。"));
    queue = info.printerName();
    const QueueState before = AskQueue(queue);
    if (!before.exists)
        return fail(QStringLiteral("プリンター「%1」が見つかりません。").arg(queue));
    if (!before.accepting)
        return fail(QStringLiteral("プリンター「%1」は印刷を受け付けていません。").arg(queue));
    if (before.stopped)
        return fail(QStringLiteral("プリンター「%1」が停止しています。").arg(queue));

    // The queue's own paper and printable area, which Qt leaves at A4 unless told.
    QPageLayout layout;
    {
        QPrinter queuePrinter(info, QPrinter::HighResolution);
        const QPageSize paper = info.defaultPageSize();
        if (paper.isValid())
            queuePrinter.setPageSize(paper);
        layout = queuePrinter.pageLayout();
    }
    // Qt's own CUPS engine sends the document whenever the painter ends, even an abandoned
    // one, and keeps the queue's answer to itself: so the document is made as a file here and
    // sent by finish() alone.
    document = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kyusei-print-XXXXXX.pdf"));
    if (!document->open())
        return fail(QStringLiteral("印刷の一時ファイルを作れません（%1）。").arg(document->errorString()));
    document->close();
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(document->fileName());
    printer->setPageLayout(layout);
    printer->setDocName(documentName);

    painter = std::make_unique<QPainter>();
    if (!painter->begin(printer.get()))
        return fail(QStringLiteral("プリンター「%1」で印刷を始められません。").arg(queue));
    state = State::Open;

    area = QRectF(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size());
    pitch = area.height() / capacity;

    const QFont font = LineFont(*printer, pitch);
    const QFontMetricsF metrics(font, printer.get());
    ascent = (pitch - metrics.height()) / 2 + metrics.ascent();
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->setClipRect(area);
    return std::nullopt;
}

std::optional<QString> LinePrinter::fail(const QString& reason)
{
    state = State::Failed;
    failure = Failure(reason);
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
