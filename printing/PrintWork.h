#pragma once

#include "printing/PrintFailure.h"
#include "printing/PrintJob.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <atomic>
#include <chrono>
#include <optional>

// The half of a PrintJob that talks to CUPS, run on the job's own thread. It lives in a module
// of its own beside the executable, loaded when the first print starts, so that the program
// starts without libcups and the libraries it brings. The two halves meet only here.
class PrintWorkLink
{
public:
    struct Document {
        QByteArray path;
        QByteArray title;
    };

    // Set once the job has given up on its thread: every wait ends early.
    virtual const std::atomic_bool& abandoned() const = 0;
    // Each exchange with the scheduler, as it starts: each has a bound of its own.
    virtual void exchangeStarted() = 0;
    virtual void printerFound(const QString& name, const QPageLayout& page) = 0;
    virtual void stage(PrintJob::Stage stage) = 0;
    virtual void end(PrintJob::Result result,
                     const std::optional<PrintFailure>& failure = std::nullopt) = 0;
    // Waits for the document to send; nothing once the job is cancelled or abandoned first.
    virtual std::optional<Document> document() = 0;
    // Waits up to interval for a cancel; whether one came.
    virtual bool cancelledWithin(std::chrono::milliseconds interval) = 0;

    void fail(const PrintFailure& failure) { end(PrintJob::Result::Failed, failure); }

protected:
    ~PrintWorkLink() = default;
};

// The module's one entry point: works the job through to its end.
using PrintWorkEntry = void (*)(PrintWorkLink& link);
inline constexpr char PrintWorkModule[] = "kyusei-cups.so";
inline constexpr char PrintWorkEntryName[] = "kyusei_print_work";
