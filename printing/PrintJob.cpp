#include "printing/PrintJob.h"

#include "printing/LinePrinter.h"
#include "printing/PrintSystemLoader.h"
#include "printing/SchedulerBound.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <exception>
#include <functional>

namespace
{

// The job's own watch on its thread, beyond the connection's bound of each wait: for libcups' own
// waits, as its reconnection after an error, which it gives thirty seconds as lp has it, and a
// bound after that. A slow link is heard at each exchange, however long one takes.
constexpr int LibcupsOwnWaitSeconds = 30;
constexpr std::chrono::seconds Unheard(LibcupsOwnWaitSeconds + SchedulerAnswerSeconds + 2);
// What the program's end waits for the thread of a job still running: long enough for a
// take-back already on its way to have its answer, within the bound of its exchange.
constexpr int QuitWaitMilliseconds = SchedulerAnswerSeconds * 1000;
// A thread inside one of libcups' waits when given up on returns once that wait's bound runs
// out; the program's end waits this long more, and leaves a thread still waiting to the end of
// the process.
constexpr int GiveUpMilliseconds = 500;

// A step of the print system's job, on its thread. Whatever goes wrong in the print system ends
// the job with why, never as an exception out of the thread.
template <typename Step> void Worked(PrintSystemJob& job, Step step)
{
    const auto failed = [&job](const QString& why) {
        job.ended({PrintResult::Failed, PrintFailure{PrintFailure::Kind::SchedulerError, {}, why}});
    };
    try {
        step();
    } catch (const std::exception& error) {
        failed(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        failed(QString());
    }
}

} // namespace

// What the window's job asks of the print system's job, as signals queued to the job's thread.
class PrintRequests : public QObject
{
    Q_OBJECT
signals:
    void documentDrawn(const PrintDocument& document);
    void cancelAsked();
};

// The print system's job on a worker thread of its own, its only object. The job is worked
// there, called by the queued signals of the window's job, and the thread ends with the job's
// end. Every connection between the two threads is made before the thread starts and taken down
// with the job, which is deleted here, on the window's thread, once its thread has finished.
class PrintWorker
{
public:
    explicit PrintWorker(PrintSystemJob* made) : job(made)
    {
        job->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, job,
                         [made] { Worked(*made, [made] { made->findPrinter(); }); });
        QObject::connect(&requests, &PrintRequests::documentDrawn, job,
                         [made](const PrintDocument& document) {
                             Worked(*made, [&] { made->send(document); });
                         });
        QObject::connect(&requests, &PrintRequests::cancelAsked, job,
                         [made] { Worked(*made, [made] { made->cancel(); }); });
        QObject::connect(job, &PrintJobEvents::ended, &thread, &QThread::quit,
                         Qt::DirectConnection);
        // QThread::wait orders what the thread did before what follows it, inside Qt, where
        // ThreadSanitizer does not see it; this flag says the same where it does.
        QObject::connect(
            &thread, &QThread::finished, job,
            [this] { finished.store(true, std::memory_order_release); }, Qt::DirectConnection);
        QObject::connect(&thread, &QThread::finished, &thread, [this] {
            if (whenFinished)
                whenFinished();
        });
    }
    // Only once the thread has finished, or never ran.
    ~PrintWorker()
    {
        thread.wait();
        (void)finished.load(std::memory_order_acquire);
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
    PrintSystemJob* const job;
    PrintRequests requests;
    // Called on the window's thread once the thread has finished.
    std::function<void()> whenFinished;

private:
    std::atomic<bool> finished{false};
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
        worker->whenFinished = [this] { deleteLater(); };
    }
    ~LeftWorker() override
    {
        worker->whenFinished = nullptr;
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
    connect(&watchdog, &QTimer::timeout, this, &PrintJob::onSilence);
}

PrintJob::~PrintJob()
{
    if (!worker)
        return;
    emit worker->requests.cancelAsked();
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
    // A thread that cannot start is heard as silence, and the watch tells the user.
    worker->thread.start();
    watch();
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
        if (worker)
            emit worker->requests.cancelAsked();
        return onEnded({PrintResult::Failed, drawFailure, printer});
    }
    if (document.isEmpty() || stage == PrintStage::Cancelling)
        return cancel();
    if (!worker)
        return;
    sent = true;
    emit worker->requests.documentDrawn({document, title});
    watch();
}

void PrintJob::cancel()
{
    if (over || stage == PrintStage::Cancelling)
        return;
    if (worker)
        emit worker->requests.cancelAsked();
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

// One deadline for the phase the job is in, for the thread to be heard by: each exchange with
// the scheduler starts it again, a take-back's too, since the connection bounds each itself.
void PrintJob::watch()
{
    heardAt.start();
    deadline.setRemainingTime(Unheard);
    watchdog.start(int(deadline.remainingTime()));
}

void PrintJob::onExchangeStarted(const QString& at)
{
    if (over)
        return;
    server = at;
    watch();
}

// The user is told the seconds waited since the thread was last heard.
void PrintJob::onSilence()
{
    if (!deadline.hasExpired()) {
        watchdog.start(int(deadline.remainingTime()));
        return;
    }
    // Every wait of the job's thread ends early from now on.
    if (worker)
        worker->thread.requestInterruption();
    PrintFailure silent{
        PrintFailure::Kind::SchedulerSilent, {}, QString::number((heardAt.elapsed() + 500) / 1000)};
    silent.server = server;
    // Once the document has gone, the job may be at the printer with no way to take it back.
    if (sent)
        silent.sent = PrintFailure::SentJob::Kept;
    onEnded({PrintResult::Failed, silent, printer, number, server});
}

#include "PrintJob.moc"
