#include "printing/PrintRun.h"

#include "printing/LinePrinter.h"

#include <QByteArray>

PrintRun::PrintRun(const QString& documentTitle, const LinePage& pages, QObject* parent)
    : QObject(parent), title(documentTitle), layout(pages)
{
    connect(&job, &PrintJob::printerFound, this, &PrintRun::printerFound);
    connect(&job, &PrintJob::stageChanged, this, &PrintRun::stageChanged);
    connect(&job, &PrintJob::printerConditionChanged, this, &PrintRun::printerConditionChanged);
    connect(&job, &PrintJob::ended, this, &PrintRun::ended);
}

PrintRun::~PrintRun() = default;

void PrintRun::start()
{
    job.start();
}

void PrintRun::printLine(const QString& line)
{
    // One run, one document: nothing is drawn before the paper is known or after the end.
    if (job.printerName().isEmpty() || documentEnded)
        return;
    // The printer itself goes on to the next page once one is full, so the rule is counted in
    // one place.
    if (!printer)
        printer = std::make_unique<LinePrinter>(layout, job.page(), title);
    drawingFailed(printer->printLine(line));
}

void PrintRun::endDocument()
{
    if (documentEnded)
        return;
    documentEnded = true;
    if (printer)
        drawingFailed(printer->finish());
    const QByteArray document = printer ? printer->takeDocument() : QByteArray();
    printer.reset();
    // A document that failed, or that holds nothing, has nothing to send: the job waiting for
    // it is let go.
    if (drawFailure || document.isEmpty())
        return job.cancel();
    job.send(document, title);
}

void PrintRun::cancel()
{
    job.cancel();
}

PrintJob::Result PrintRun::result() const
{
    const PrintJob::Result result = job.result();
    return drawFailure && result != PrintJob::Result::Running ? PrintJob::Result::Failed : result;
}

const std::optional<PrintFailure>& PrintRun::failure() const
{
    return drawFailure ? drawFailure : job.failure();
}

// The first failure is the one told; the printer repeats it for every later line.
void PrintRun::drawingFailed(const std::optional<PrintFailure>& failure)
{
    if (failure && !drawFailure)
        drawFailure = failure;
}
