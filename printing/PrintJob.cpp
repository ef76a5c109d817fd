#include "PrintJob.h"

#include "DefaultDestination.h"
#include "SchedulerConnection.h"

#include <QFile>
#include <QTemporaryFile>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// How often the job's state is asked for.
constexpr std::chrono::milliseconds FollowInterval(250);
// A job held, stopped or on a printer in error is given up once seen so twice in a row, not
// for a state the scheduler passes through.
constexpr int TroubleSightings = 2;
// The job's own watch on its thread, beyond the bound of each exchange, for libcups' own waits.
constexpr int SilenceMilliseconds = (SchedulerConnection::AnswerSeconds + 2) * 1000;
// Time the thread of an ended job gets to return before it is left to end on its own.
constexpr int ThreadEndMilliseconds = 100;

// What the scheduler says of a job and its printer.
struct JobStatus {
    int jobState = 0;
    int printerState = 0;
    QStringList printerReasons;
    QString jobReasons;
    QString message; // what CUPS says in words, if anything
};

QString Text(ipp_t* response, const char* name, ipp_tag_t tag)
{
    ipp_attribute_t* attribute = ippFindAttribute(response, name, tag);
    QStringList values;
    for (int i = 0; attribute && i < ippGetCount(attribute); ++i)
        values.append(QString::fromUtf8(ippGetString(attribute, i, nullptr)));
    return values.join(QStringLiteral(", "));
}

ipp_t* Request(ipp_op_t operation, const char* uriName, const char* resource, int value = 0)
{
    char uri[HTTP_MAX_URI];
    if (value)
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, resource, value);
    else
        httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, resource);
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

std::optional<JobStatus> AskStatus(SchedulerConnection& scheduler, const char* queue, int job)
{
    JobStatus status;
    scheduler.startExchange();
    ipp_t* jobResponse = cupsDoRequest(scheduler.http(),
                                       Request(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/%d", job), "/");
    if (!jobResponse)
        return std::nullopt;
    status.jobState = ippGetInteger(ippFindAttribute(jobResponse, "job-state", IPP_TAG_ENUM), 0);
    const QString jobMessage = Text(jobResponse, "job-state-message", IPP_TAG_TEXT);
    status.jobReasons = Text(jobResponse, "job-state-reasons", IPP_TAG_KEYWORD);
    ippDelete(jobResponse);

    scheduler.startExchange();
    const QByteArray printer = QByteArray("/printers/") + queue;
    ipp_t* printerResponse = cupsDoRequest(
        scheduler.http(), Request(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", printer.constData()), "/");
    if (!printerResponse)
        return std::nullopt;
    status.printerState = ippGetInteger(ippFindAttribute(printerResponse, "printer-state", IPP_TAG_ENUM), 0);
    const QString printerMessage = Text(printerResponse, "printer-state-message", IPP_TAG_TEXT);
    status.printerReasons =
        Text(printerResponse, "printer-state-reasons", IPP_TAG_KEYWORD).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    ippDelete(printerResponse);

    status.message = jobMessage.isEmpty() ? printerMessage : jobMessage;
    return status;
}

// The printer's reasons that stop it printing: -report and -warning ones are for information,
// and the printer prints on.
QStringList PrinterErrors(const JobStatus& status)
{
    QStringList errors;
    for (const QString& reason : status.printerReasons) {
        if (reason.endsWith(QStringLiteral("-error")))
            errors.append(reason);
    }
    return errors;
}

// What CUPS says: words rather than keywords where it has them, nothing for its "none".
QString Said(const QString& message, const QString& keywords = QString())
{
    const QString said = message.isEmpty() ? keywords : message;
    return said == QStringLiteral("none") ? QString() : said;
}

} // namespace

struct PrintJob::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    PrintJob* owner = nullptr; // null once the job object is gone
    std::atomic_bool abandoned{false};
    bool cancelRequested = false;
    std::optional<QByteArray> documentPath;
    QByteArray title;

    // Runs call on the job object, in its thread, if it is still there.
    template <typename Call>
    void report(Call call)
    {
        const std::lock_guard lock(mutex);
        if (owner)
            QMetaObject::invokeMethod(owner, [job = owner, call] { call(*job); }, Qt::QueuedConnection);
    }
    void end(Result result, const std::optional<PrintFailure>& failure = std::nullopt)
    {
        report([result, failure](PrintJob& job) { job.onEnded(result, failure); });
    }
    void fail(const PrintFailure& failure) { end(Result::Failed, failure); }
    void stage(Stage stage)
    {
        report([stage](PrintJob& job) { job.onStage(stage); });
    }
    // Waits up to interval for a cancel; whether one came.
    bool cancelledWithin(std::chrono::milliseconds interval)
    {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, interval, [this] { return cancelRequested || abandoned; });
    }
};

PrintJob::PrintJob(QObject* parent) : QObject(parent), shared(std::make_shared<Shared>())
{
    shared->owner = this;
    watchdog.setSingleShot(true);
    watchdog.setInterval(SilenceMilliseconds);
    connect(&watchdog, &QTimer::timeout, this, &PrintJob::onSilence);
}

PrintJob::~PrintJob()
{
    {
        const std::lock_guard lock(shared->mutex);
        shared->owner = nullptr;
        shared->cancelRequested = true;
    }
    shared->wake.notify_all();
    if (!thread)
        return;
    // A thread caught in libcups' own waits ends on its own and then goes.
    if (thread->wait(QDeadlineTimer(ThreadEndMilliseconds)))
        delete thread;
    else
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

void PrintJob::start()
{
    if (thread)
        return;
    thread = QThread::create([shared = shared] { Work(shared); });
    thread->start();
    watchdog.start();
}

void PrintJob::send(std::unique_ptr<QTemporaryFile> file, const QString& title)
{
    if (currentResult != Result::Running || !file)
        return;
    document = std::move(file);
    {
        const std::lock_guard lock(shared->mutex);
        shared->documentPath = QFile::encodeName(document->fileName());
        shared->title = title.toUtf8();
    }
    shared->wake.notify_all();
    watchdog.start();
}

void PrintJob::cancel()
{
    if (currentResult != Result::Running)
        return;
    {
        const std::lock_guard lock(shared->mutex);
        shared->cancelRequested = true;
    }
    shared->wake.notify_all();
    onStage(Stage::Cancelling);
}

void PrintJob::onPrinterFound(const QString& name, const QPageLayout& page)
{
    if (currentResult != Result::Running || currentStage == Stage::Cancelling)
        return;
    // The document is drawn here now; the scheduler has nothing to answer meanwhile.
    watchdog.stop();
    printer = name;
    layout = page;
    emit printerFound();
}

void PrintJob::onStage(Stage stage)
{
    if (currentResult != Result::Running)
        return;
    if (stage != Stage::Cancelling && currentStage != Stage::Cancelling)
        watchdog.start();
    if (stage == currentStage || currentStage == Stage::Cancelling)
        return;
    currentStage = stage;
    emit stageChanged(stage);
}

void PrintJob::onEnded(Result result, const std::optional<PrintFailure>& failure)
{
    if (currentResult != Result::Running)
        return;
    watchdog.stop();
    currentResult = result;
    whyFailed = failure;
    emit ended();
}

void PrintJob::onSilence()
{
    shared->abandoned = true;
    shared->wake.notify_all();
    onEnded(Result::Failed, PrintFailure{PrintFailure::Kind::SchedulerSilent, {}, {}});
}

void PrintJob::Work(const std::shared_ptr<Shared>& shared)
{
    SchedulerConnection scheduler(shared->abandoned);
    if (!scheduler.open())
        return shared->fail(scheduler.failure());
    const DefaultDestination destination(scheduler);
    if (destination.error())
        return shared->fail(*destination.error());
    const QString printer = destination.name();
    shared->report([printer, page = destination.page()](PrintJob& job) { job.onPrinterFound(printer, page); });

    QByteArray path;
    QByteArray title;
    {
        std::unique_lock lock(shared->mutex);
        shared->wake.wait(lock, [&] { return shared->documentPath || shared->cancelRequested || shared->abandoned; });
        if (!shared->documentPath || shared->cancelRequested) {
            lock.unlock();
            return shared->end(Result::Cancelled);
        }
        path = *shared->documentPath;
        title = shared->title;
    }

    shared->stage(Stage::Sending);
    scheduler.startExchange();
    // Every option the destination carries goes with the job, as lp sends them.
    const int job = cupsPrintFile2(scheduler.http(), destination.queue(), path.constData(), title.constData(),
                                   destination.optionCount(), destination.options());
    if (job == 0) {
        return shared->fail(scheduler.timedOut()
                                ? scheduler.failure()
                                : PrintFailure{PrintFailure::Kind::JobRefused, printer,
                                               QString::fromUtf8(cupsLastErrorString())});
    }

    // Takes the job back; whether it is gone for good.
    const auto takeBack = [&] {
        scheduler.startExchange();
        return cupsCancelJob2(scheduler.http(), destination.queue(), job, 0) == IPP_STATUS_OK;
    };
    const auto fate = [](bool takenBack) {
        return takenBack ? PrintFailure::SentJob::TakenBack : PrintFailure::SentJob::Kept;
    };
    shared->stage(Stage::Waiting);
    int troubles = 0;
    for (bool first = true;; first = false) {
        if (shared->cancelledWithin(first ? std::chrono::milliseconds(0) : FollowInterval)) {
            const bool cancelled = takeBack();
            const std::optional<JobStatus> status = AskStatus(scheduler, destination.queue(), job);
            if (status && status->jobState == IPP_JSTATE_COMPLETED)
                return shared->end(Result::Completed);
            if (cancelled || (status && status->jobState >= IPP_JSTATE_CANCELED))
                return shared->end(Result::Cancelled);
            return shared->fail(
                {PrintFailure::Kind::NotTakenBack, printer, {}, PrintFailure::SentJob::Kept});
        }
        const std::optional<JobStatus> status = AskStatus(scheduler, destination.queue(), job);
        if (!status) {
            PrintFailure lost = scheduler.failure();
            lost.sent = fate(takeBack());
            return shared->fail(lost);
        }
        const QString ended = Said(status->message, status->jobReasons);
        switch (status->jobState) {
        case IPP_JSTATE_COMPLETED:
            return shared->end(Result::Completed);
        case IPP_JSTATE_CANCELED:
            return shared->fail({PrintFailure::Kind::JobCancelled, printer, ended});
        case IPP_JSTATE_ABORTED:
            return shared->fail({PrintFailure::Kind::JobAborted, printer, ended});
        default:
            break;
        }
        const bool printerStopped = status->printerState == IPP_PSTATE_STOPPED;
        const QStringList errors = PrinterErrors(*status);
        const bool jobStuck = status->jobState == IPP_JSTATE_HELD || status->jobState == IPP_JSTATE_STOPPED;
        troubles = printerStopped || jobStuck || !errors.isEmpty() ? troubles + 1 : 0;
        if (troubles >= TroubleSightings) {
            const PrintFailure::SentJob sent = fate(takeBack());
            if (printerStopped)
                return shared->fail({PrintFailure::Kind::PrinterStopped, printer, {}, sent});
            if (!errors.isEmpty())
                return shared->fail({PrintFailure::Kind::PrinterError, printer,
                                     Said(status->message, errors.join(QStringLiteral(", "))),
                                     sent});
            if (status->jobState == IPP_JSTATE_HELD)
                return shared->fail(
                    {PrintFailure::Kind::JobHeld, printer, Said(status->message), sent});
            return shared->fail(
                {PrintFailure::Kind::JobStopped, printer, Said(status->message), sent});
        }
        shared->stage(status->jobState == IPP_JSTATE_PROCESSING ? Stage::Printing : Stage::Waiting);
    }
}
