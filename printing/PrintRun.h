#pragma once

#include "printing/LinePage.h"
#include "printing/PrintFailure.h"
#include "printing/PrintJob.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class LinePrinter;

// One printout from the button to its end: the job finds the default printer, the lines are
// drawn for its paper as the caller's layout has them, and the document is sent and followed
// until it has printed. Nothing here waits: what happens comes back as signals, in the caller's own
// event loop. A run ends once, with ended; a run destroyed before that is cancelled.
class PrintRun : public QObject
{
    Q_OBJECT
public:
    // title names the document at the printer.
    PrintRun(const QString& title, const LinePage& layout, QObject* parent = nullptr);
    ~PrintRun() override;
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

    // Looks for the default printer: printerFound, or ended with a failure.
    void start();
    // After printerFound: line goes below the previous one, a full page going on to the next.
    void printLine(const QString& line);
    // Ends the document and sends it; a document that could not be drawn is not sent, and
    // the run ends with why. Lines after it are not printed.
    void endDocument();
    // Takes the job back: ended, Cancelled (Completed when it had printed already).
    void cancel();

    // "queue" or "queue/instance", once found.
    QString printerName() const { return job.printerName(); }
    PrintJob::Stage stage() const { return job.stage(); }
    int jobNumber() const { return job.jobNumber(); }
    const PrinterCondition& printerCondition() const { return job.printerCondition(); }
    // Running until ended; Failed when the document could not be drawn, whatever the job did.
    PrintJob::Result result() const;
    // Why the run failed, once result() is Failed.
    const std::optional<PrintFailure>& failure() const;

signals:
    void printerFound();
    void stageChanged(PrintJob::Stage stage);
    void printerConditionChanged();
    void ended();

private:
    void drawingFailed(const std::optional<PrintFailure>& failure);

    const QString title;
    const LinePage layout;
    PrintJob job;
    std::unique_ptr<LinePrinter> printer;
    std::optional<PrintFailure> drawFailure;
    bool documentEnded = false;
};
