#pragma once

#include "printing/LinePage.h"
#include "printing/PrintSystem.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class LinePrinter;
class PrintWorker;

// One printout on the default printer, from finding the printer to its end: the job finds the
// printer, the lines are drawn for its paper as the caller's layout has them, and the document is
// sent and followed until it has printed. Nothing here waits: the print system works the job on a
// worker thread of its own, and what happens comes back as the job's signals (PrintJobEvents),
// each carrying what it tells, in the caller's thread. A job ends once, with ended. One that
// cannot print is taken back, so that nothing comes out later unasked; one held at the printer to
// be released is left there, in the printing system's hands; one destroyed before its end is
// cancelled, its worker taking it back on its own.
class PrintJob : public PrintJobEvents
{
    Q_OBJECT
public:
    using Stage = PrintStage;
    using Result = PrintResult;

    // title names the document at the printer.
    PrintJob(const QString& title, const LinePage& layout, QObject* parent = nullptr);
    ~PrintJob() override;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Looks for the default printer: printerFound, or ended with a failure.
    void start();
    // After printerFound: line goes below the previous one, a full page going on to the next.
    void printLine(const QString& line);
    // Ends the document and sends it; a document that could not be drawn is not sent, and the
    // job ends with why. Lines after it are not printed.
    void endDocument();
    // Takes the job back: ended, Cancelled (Completed when it had printed already).
    void cancel();

private:
    void onPrinterFound(const QString& name, const QPageLayout& page);
    void onStage(PrintStage next);
    void onCondition(const PrinterCondition& condition);
    void onEnded(const PrintEnd& end);
    // The watch for a silent scheduler.
    void watch();
    void onExchangeStarted(const QString& server);
    void onSilence();

    const QString title;
    const LinePage layout;
    std::unique_ptr<PrintWorker> worker;
    QTimer watchdog;
    QDeadlineTimer deadline;
    QElapsedTimer heardAt;
    QString server; // the scheduler's, as the last exchange named it
    std::unique_ptr<LinePrinter> lines;
    std::optional<PrintFailure> drawFailure;
    QString printer;
    QPageLayout paper;
    PrintStage stage = PrintStage::LookingForPrinter;
    int number = 0;
    bool documentEnded = false;
    bool sent = false;
    bool over = false;
};
