#pragma once

#include "printing/PrintFailure.h"
#include "printing/PrintStageAndResult.h"
#include "printing/PrinterCondition.h"

#include <QByteArray>
#include <QObject>
#include <QPageLayout>
#include <QString>
#include <QtPlugin>
#include <optional>

// What goes to the printer: the whole PDF, and its name there.
struct PrintDocument {
    QByteArray pdf;
    QString title;
};

// How a job ended.
struct PrintEnd {
    PrintResult result = PrintResult::Failed;
    std::optional<PrintFailure> failure{}; // for PrintResult::Failed only
    QString printer{};                     // "queue" or "queue/instance", once found
    int jobNumber = 0;                     // the job's number at the scheduler, once it has one
    // "host:port" of the print server where it is another computer, as for PrintFailure: where a
    // job held there is released.
    QString server{};
};

// What happens to a print job, as signals that carry it. Declared once for both sides: the print
// system's job emits them on the worker's thread, the program's job (PrintJob), which the window
// follows, on the window's.
class PrintJobEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The default printer, "queue" or "queue/instance", and the paper to lay the document out for.
    void printerFound(const QString& printer, const QPageLayout& page);
    void stageChanged(PrintStage stage);
    // What the printer's queue says of the printer, as it changes while the job is on it.
    void printerConditionChanged(const PrinterCondition& condition);
    // Once, last.
    void ended(const PrintEnd& end);
};

// One job as the print system works it. Made on the window's thread and moved to a worker thread
// of its own, where the program's queued signals call it and it does every exchange with the
// scheduler; nothing there waits for the window. A job's steps may run long: it runs its thread's
// events in each of its waits, so that a cancel reaches it before its next exchange.
class PrintSystemJob : public PrintJobEvents
{
    Q_OBJECT
public:
    using PrintJobEvents::PrintJobEvents;

    // Finds the default printer: printerFound, or ended.
    virtual void findPrinter() = 0;
    // After printerFound: sends the document and follows it until it has printed, is held to be
    // released, or has failed.
    virtual void send(const PrintDocument& document) = 0;
    // Takes the job back, or stops looking for the printer: ended, Cancelled (Completed when it
    // had printed already).
    virtual void cancel() = 0;

signals:
    // Each exchange with the scheduler, as it starts, and each piece of a document the scheduler
    // takes: the program's watch for a silent scheduler runs from one to the next. server as for
    // PrintEnd.
    void exchangeStarted(const QString& server);
    // The job's number at the scheduler, once it has one.
    void jobSent(int number);
};

// The part of printing that talks to the printing system, a plugin beside the executable that
// the program loads at its first print, so that it starts without libcups and all it brings. Once
// the program gives up on a job (QThread::requestInterruption of its thread), the job's own waits
// end early and it takes back what it sent; libcups' waits end within their bound.
class PrintSystem
{
public:
    virtual ~PrintSystem() = default;
    // A job of its own, without a parent, for the program to move to the job's thread.
    virtual PrintSystemJob* newJob() = 0;
};

Q_DECLARE_INTERFACE(PrintSystem, KYUSEI_PRINT_SYSTEM_IID)
