#include "printing/PrintJob.h"

#include "printing/LinePrinter.h"
#include "printing/PrintSystemLoader.h"
#include "printing/SchedulerBound.h"

#include <QCoreApplication>
#include <QThread>

namespace
{

// The job's own watch on its thread, beyond the bound of each exchange, for libcups' own waits.
constexpr int SilenceMilliseconds = (SchedulerAnswerSeconds + 2) * 1000;
// What the program's end waits for the thread of a job still running: long enough for a
// take-back already on its way to have its answer, within the bound of its exchange.
constexpr int QuitWaitMilliseconds = SchedulerAnswerSeconds * 1000;
// A thread inside one of libcups' waits when given up on returns at the connection's next look,
// every quarter of a second; the program's end waits this long for it.
constexpr int GiveUpMilliseconds = 500;

} // namespace

// The print system's job on a worker thread of its own, its only object. The job is worked
// there, called by the queued signals of the window's job, and the thread ends with the job's
// end, deleting it.
class PrintWorker
{
public:
    explicit PrintWorker(PrintSystemJob* made) : job(made)
    {
        job->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, job, &PrintSystemJob::findPrinter);
        QObject::connect(job, &PrintJobEvents::ended, &thread, &QThread::quit,
                         Qt::DirectConnection);
        QObject::connect(&thread, &QThread::finished, job, &QObject::deleteLater);
    }
    // Only once the thread has finished, or never ran.
    ~PrintWorker()
    {
        if (!thread.isFinished())
            delete job;
    }

    // The end of a thread still running, within the bound of a take-back on its way; then the
    // job is given up. Whether the thread has finished.
    bool endWithinBound()
    {
        if (thread.wait(QuitWaitMilliseconds))
            return true;
        thread.requestInterruption();
        return thread.wait(GiveUpMilliseconds);
    }

    QThread thread;
    // Until the thread has finished; signals to it are safe even after.
    PrintSystemJob* const job;
};

namespace
{

// A worker whose window's job went before the worker's end: the cancel on its way reaches the
// scheduler, and the worker goes once its thread has finished. The application owns it, so that
// the program's end waits for the take-back within its bound, then gives the job up; a thread
// that has not returned even then is left to the end of the process.
class LeftWorker : public QObject
{
public:
    explicit LeftWorker(std::unique_ptr<PrintWorker> left)
        : QObject(QCoreApplication::instance()), worker(std::move(left))
    {
        connect(&worker->thread, &QThread::finished, this, &QObject::deleteLater);
        if (worker->thread.isFinished())
            deleteLater();
    }
    ~LeftWorker() override
    {
        disconnect(&worker->thread, nullptr, this, nullptr);
        if (!worker->endWithinBound())
            (void)worker.release();
    }

private:
    std::unique_ptr<PrintWorker> worker;
};

} // namespace

PrintJob::PrintJob(const QString& documentTitle, const LinePage& pages, QObject* parent)
    : PrintJobEvents(parent), title(documentTitle), layout(pages)
{
    watchdog.setSingleShot(true);
    watchdog.setInterval(SilenceMilliseconds);
    connect(&watchdog, &QTimer::timeout, this, &PrintJob::onSilence);
}

PrintJob::~PrintJob()
{
    if (!worker)
        return;
    emit cancelAsked(QPrivateSignal());
    if (worker->thread.isFinished())
        return;
    if (QCoreApplication::instance())
        new LeftWorker(std::move(worker));
    // Without an application, nothing would wait for the thread later: the wait is now.
    else if (!worker->endWithinBound())
        (void)worker.release();
}

void PrintJob::start()
{
    if (worker || over)
        return;
    const LoadedPrintSystem& loaded = ThePrintSystem();
    if (!loaded.system) {
        // Told once start has returned, as every end is.
        QMetaObject::invokeMethod(
            this,
            [this, failure = loaded.failure] {
                onEnded({PrintResult::Failed, failure});
            },
            Qt::QueuedConnection);
        return;
    }
    worker = std::make_unique<PrintWorker>(loaded.system->newJob());
    PrintSystemJob* job = worker->job;
    connect(job, &PrintJobEvents::printerFound, this, &PrintJob::onPrinterFound);
    connect(job, &PrintJobEvents::stageChanged, this, &PrintJob::onStage);
    connect(job, &PrintJobEvents::printerConditionChanged, this, &PrintJob::onCondition);
    connect(job, &PrintJobEvents::ended, this, &PrintJob::onEnded);
    connect(job, &PrintSystemJob::exchangeStarted, this, &PrintJob::onExchangeStarted);
    connect(job, &PrintSystemJob::jobSent, this, [this](int assigned) { number = assigned; });
    connect(this, &PrintJob::documentDrawn, job, &PrintSystemJob::send);
    connect(this, &PrintJob::cancelAsked, job, &PrintSystemJob::cancel);
    // A thread that cannot start is heard as silence, and the watch tells the user.
    worker->thread.start();
    watchdog.start();
}

void PrintJob::printLine(const QString& line)
{
    // One job, one document: nothing is drawn before the paper is known or after the end.
    if (printer.isEmpty() || documentEnded || over)
        return;
    // The printer itself goes on to the next page once one is full, so the rule is counted in
    // one place.
    if (!lines)
        lines = std::make_unique<LinePrinter>(layout, paper, title);
    const std::optional<PrintFailure> failed = lines->printLine(line);
    // The first failure is the one told; the printer repeats it for every later line.
    if (failed && !drawFailure)
        drawFailure = failed;
}

void PrintJob::endDocument()
{
    if (documentEnded || over)
        return;
    documentEnded = true;
    if (lines && !drawFailure)
        drawFailure = lines->finish();
    const QByteArray document = lines ? lines->takeDocument() : QByteArray();
    lines.reset();
    // A document that failed, or that holds nothing, has nothing to send: the job waiting for
    // it is let go.
    if (drawFailure) {
        emit cancelAsked(QPrivateSignal());
        return onEnded({PrintResult::Failed, drawFailure, printer});
    }
    if (document.isEmpty())
        return cancel();
    sent = true;
    emit documentDrawn({document, title}, QPrivateSignal());
    watchdog.start();
}

void PrintJob::cancel()
{
    if (over || stage == PrintStage::Cancelling)
        return;
    emit cancelAsked(QPrivateSignal());
    onStage(PrintStage::Cancelling);
}

void PrintJob::onPrinterFound(const QString& name, const QPageLayout& page)
{
    if (over || stage == PrintStage::Cancelling)
        return;
    // The document is drawn here now; the scheduler has nothing to answer meanwhile.
    watchdog.stop();
    printer = name;
    paper = page;
    emit printerFound(name, page);
}

void PrintJob::onStage(PrintStage next)
{
    if (over || next == stage || stage == PrintStage::Cancelling)
        return;
    stage = next;
    emit stageChanged(next);
}

void PrintJob::onCondition(const PrinterCondition& condition)
{
    if (!over)
        emit printerConditionChanged(condition);
}

void PrintJob::onEnded(const PrintEnd& end)
{
    if (over)
        return;
    over = true;
    watchdog.stop();
    emit ended(end);
}

// The watch covers one exchange at a time, each bounded by the connection itself, so that a
// scheduler that is slow but answers is never taken for a silent one. A cancel is not given
// more time.
void PrintJob::onExchangeStarted()
{
    if (!over && stage != PrintStage::Cancelling)
        watchdog.start();
}

void PrintJob::onSilence()
{
    // Every wait of the job's thread ends early from now on.
    if (worker)
        worker->thread.requestInterruption();
    PrintFailure silent{PrintFailure::Kind::SchedulerSilent, {}, {}};
    // Once the document has gone, the job may be at the printer with no way to take it back.
    if (sent)
        silent.sent = PrintFailure::SentJob::Kept;
    onEnded({PrintResult::Failed, silent, printer, number});
}
