#pragma once

#include "printing/PrintFailure.h"
#include "printing/PrintStageAndResult.h"
#include "printing/PrinterCondition.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QtPlugin>
#include <chrono>
#include <optional>

// What goes to the printer: the whole PDF, and its name there.
struct PrintDocument {
    QByteArray pdf;
    QString title;
};

// One print job as the print system works it, on a thread of the job's own. The program gives
// it the document or a cancel; the print system reports back through the job's signals, which
// reach the job in its own thread, queued.
class PrintTask
{
public:
    // Waits for the document; none once the job is cancelled or abandoned first.
    virtual std::optional<PrintDocument> document() = 0;
    // Waits up to interval for a cancel; whether one came.
    virtual bool cancelledWithin(std::chrono::milliseconds interval) = 0;
    // Whether the program has given up on the job: every wait ends early from then on.
    virtual bool abandoned() = 0;

    // Signals. Each exchange with the scheduler, as it starts: the program's watch for a
    // silent scheduler runs one exchange at a time.
    virtual void exchangeStarted() = 0;
    // "queue" or "queue/instance", and the paper the document is to be laid out for.
    virtual void printerFound(const QString& name, const QPageLayout& page) = 0;
    virtual void stageChanged(PrintStage stage) = 0;
    // The job's number at the scheduler, once it has one.
    virtual void jobSent(int number) = 0;
    // What the printer's queue says of the printer, as it changes while the job is on it.
    virtual void printerConditionChanged(const PrinterCondition& condition) = 0;
    // Once, last; failure is given for PrintResult::Failed only.
    virtual void ended(PrintResult result, const std::optional<PrintFailure>& failure) = 0;

protected:
    ~PrintTask() = default;
};

// The part of printing that talks to the printing system, a plugin beside the executable that
// the program loads at its first print, so that it starts without libcups and all it brings.
class PrintSystem
{
public:
    virtual ~PrintSystem() = default;
    // Works task through to its end on the calling thread: finds the default printer, waits for
    // the document, sends it and follows it until it has printed or failed. Tasks may run on
    // several threads at once.
    virtual void print(PrintTask& task) = 0;
};

Q_DECLARE_INTERFACE(PrintSystem, KYUSEI_PRINT_SYSTEM_IID)
