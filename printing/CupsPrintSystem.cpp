// The print system on CUPS: the plugin that the program loads at its first print.
#include "printing/DefaultDestination.h"
#include "printing/PrintSystem.h"
#include "printing/SchedulerConnection.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <optional>

namespace
{

using Result = PrintResult;
using Stage = PrintStage;

// How often the job's state is asked for.
constexpr std::chrono::milliseconds FollowInterval(250);
// A job held, stopped or on a printer in error is taken as such once it has stayed so this
// long, not for a state the scheduler passes through (a queue paused a moment, a paper tray
// refilled). Timed rather than counted in answers, which come as fast or as slowly as the
// scheduler is.
constexpr std::chrono::milliseconds TroubleGrace(2000);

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
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                         resource, value);
    else
        httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                        resource);
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

std::optional<JobStatus> AskStatus(SchedulerConnection& scheduler, const char* queue, int job)
{
    JobStatus status;
    scheduler.startExchange();
    ipp_t* jobResponse = cupsDoRequest(
        scheduler.http(), Request(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/%d", job), "/");
    if (!jobResponse)
        return std::nullopt;
    status.jobState = ippGetInteger(ippFindAttribute(jobResponse, "job-state", IPP_TAG_ENUM), 0);
    const QString jobMessage = Text(jobResponse, "job-state-message", IPP_TAG_TEXT);
    status.jobReasons = Text(jobResponse, "job-state-reasons", IPP_TAG_KEYWORD);
    ippDelete(jobResponse);

    scheduler.startExchange();
    const QByteArray printer = QByteArray("/printers/") + queue;
    ipp_t* printerResponse = cupsDoRequest(
        scheduler.http(),
        Request(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", printer.constData()), "/");
    if (!printerResponse)
        return std::nullopt;
    status.printerState =
        ippGetInteger(ippFindAttribute(printerResponse, "printer-state", IPP_TAG_ENUM), 0);
    const QString printerMessage = Text(printerResponse, "printer-state-message", IPP_TAG_TEXT);
    status.printerReasons = Text(printerResponse, "printer-state-reasons", IPP_TAG_KEYWORD)
                                .split(QStringLiteral(", "), Qt::SkipEmptyParts);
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

// Whether a held job waits to be released, by the reasons CUPS gives: job-hold-until (the
// user's, the queue's default, or set by a backend that exited asking for a hold), a hold the
// printer puts on every job, a job password, or credentials. Held for any other reason, as
// while its documents are still coming (job-incoming), the job is on its way.
std::optional<Result> HoldOf(const JobStatus& status)
{
    if (status.jobState != IPP_JSTATE_HELD)
        return std::nullopt;
    const QStringList reasons = status.jobReasons.split(QStringLiteral(", "));
    for (const char* reason : {"cups-held-for-authentication", "job-held-for-authentication"}) {
        if (reasons.contains(QLatin1String(reason)))
            return Result::HeldForAuthentication;
    }
    for (const char* reason :
         {"job-hold-until-specified", "job-held-on-create", "job-password-wait"}) {
        if (reasons.contains(QLatin1String(reason)))
            return Result::HeldForRelease;
    }
    return std::nullopt;
}

// What CUPS says: words rather than keywords where it has them, nothing for its "none".
QString Said(const QString& message, const QString& keywords = QString())
{
    const QString said = message.isEmpty() ? keywords : message;
    return said == QStringLiteral("none") ? QString() : said;
}

// Whether a state seen now has lasted TroubleGrace; since is valid while it lasts.
bool Lasted(QElapsedTimer& since, bool seen)
{
    if (!seen)
        since.invalidate();
    else if (!since.isValid())
        since.start();
    return since.isValid() && since.elapsed() >= TroubleGrace.count();
}

// One job on the default destination, in the order it happens: sent, then followed until it
// has printed, is held to be released, or has failed. Each step returns whether the job goes
// on; one that ends it has told the task how.
class CupsJob
{
public:
    CupsJob(PrintTask& asked, SchedulerConnection& connection, const DefaultDestination& found)
        : task(asked), scheduler(connection), destination(found), printer(found.name())
    {
    }

    bool send(const PrintDocument& document);
    void follow();

private:
    // What the job does on a cancel, an end, a hold or trouble that the scheduler reports.
    bool answerCancel();
    bool answerEnd(const JobStatus& status);
    bool answerHold(const JobStatus& status);
    bool answerTrouble(const JobStatus& status);
    // Takes the job back; whether it is gone for good.
    bool takeBack();
    PrintFailure::SentJob takenBackOrKept()
    {
        return takeBack() ? PrintFailure::SentJob::TakenBack : PrintFailure::SentJob::Kept;
    }
    bool end(Result result)
    {
        task.ended(result, std::nullopt);
        return false;
    }
    bool fail(const PrintFailure& failure)
    {
        task.ended(Result::Failed, failure);
        return false;
    }

    PrintTask& task;
    SchedulerConnection& scheduler;
    const DefaultDestination& destination;
    const QString printer;
    int job = 0;
    // Each valid while the job is held to be released, or it or its printer is in trouble.
    QElapsedTimer held;
    QElapsedTimer trouble;
};

// The document is streamed from memory, as lp sends a file: every option the destination
// carries goes with the job.
bool CupsJob::send(const PrintDocument& document)
{
    task.stageChanged(Stage::Sending);
    scheduler.startExchange();
    const QByteArray title = document.title.toUtf8();
    const ipp_status_t created = cupsCreateDestJob(
        scheduler.http(), destination.destination(), destination.information(), &job,
        title.constData(), destination.optionCount(), destination.options());
    bool sent = created <= IPP_STATUS_OK_CONFLICTING && job > 0;
    if (sent) {
        sent = cupsStartDestDocument(scheduler.http(), destination.destination(),
                                     destination.information(), job, title.constData(),
                                     CUPS_FORMAT_AUTO, 0, nullptr, 1) == HTTP_STATUS_CONTINUE &&
               cupsWriteRequestData(scheduler.http(), document.pdf.constData(),
                                    size_t(document.pdf.size())) == HTTP_STATUS_CONTINUE;
        // Finished even after a failed write, to read the scheduler's answer.
        sent = cupsFinishDestDocument(scheduler.http(), destination.destination(),
                                      destination.information()) <= IPP_STATUS_OK_CONFLICTING &&
               sent;
    }
    if (sent)
        return true;
    const PrintFailure failure = scheduler.timedOut()
                                     ? scheduler.failure()
                                     : PrintFailure{PrintFailure::Kind::JobRefused, printer,
                                                    QString::fromUtf8(cupsLastErrorString())};
    // A job made but not given its document all is taken back, as lp's own sending does.
    if (job > 0)
        takeBack();
    return fail(failure);
}

void CupsJob::follow()
{
    task.stageChanged(Stage::Waiting);
    for (auto wait = std::chrono::milliseconds(0);; wait = FollowInterval) {
        if (task.cancelledWithin(wait)) {
            answerCancel();
            return;
        }
        const std::optional<JobStatus> status = AskStatus(scheduler, destination.queue(), job);
        if (!status) {
            PrintFailure lost = scheduler.failure();
            lost.sent = takenBackOrKept();
            fail(lost);
            return;
        }
        if (!answerEnd(*status) || !answerHold(*status) || !answerTrouble(*status))
            return;
        task.stageChanged(status->jobState == IPP_JSTATE_PROCESSING ? Stage::Printing
                                                                    : Stage::Waiting);
    }
}

// The user's cancel: a job that printed all the same is told as printed.
bool CupsJob::answerCancel()
{
    const bool cancelled = takeBack();
    const std::optional<JobStatus> status = AskStatus(scheduler, destination.queue(), job);
    if (status && status->jobState == IPP_JSTATE_COMPLETED)
        return end(Result::Completed);
    if (cancelled || (status && status->jobState >= IPP_JSTATE_CANCELED))
        return end(Result::Cancelled);
    return fail({PrintFailure::Kind::NotTakenBack, printer, {}, PrintFailure::SentJob::Kept});
}

bool CupsJob::answerEnd(const JobStatus& status)
{
    const QString said = Said(status.message, status.jobReasons);
    switch (status.jobState) {
    case IPP_JSTATE_COMPLETED:
        return end(Result::Completed);
    case IPP_JSTATE_CANCELED:
        return fail({PrintFailure::Kind::JobCancelled, printer, said});
    case IPP_JSTATE_ABORTED:
        return fail({PrintFailure::Kind::JobAborted, printer, said});
    default:
        return true;
    }
}

// A job held to be released is never taken back: it prints once released.
bool CupsJob::answerHold(const JobStatus& status)
{
    const std::optional<Result> hold = HoldOf(status);
    return !Lasted(held, hold.has_value()) || end(*hold);
}

bool CupsJob::answerTrouble(const JobStatus& status)
{
    const bool printerStopped = status.printerState == IPP_PSTATE_STOPPED;
    const QStringList errors = PrinterErrors(status);
    const bool jobStopped = status.jobState == IPP_JSTATE_STOPPED;
    const bool inTrouble = !HoldOf(status) && (printerStopped || jobStopped || !errors.isEmpty());
    if (!Lasted(trouble, inTrouble))
        return true;
    const PrintFailure::SentJob sent = takenBackOrKept();
    if (printerStopped)
        return fail({PrintFailure::Kind::PrinterStopped, printer, {}, sent});
    if (!errors.isEmpty())
        return fail({PrintFailure::Kind::PrinterError, printer,
                     Said(status.message, errors.join(QStringLiteral(", "))), sent});
    return fail({PrintFailure::Kind::JobStopped, printer, Said(status.message), sent});
}

bool CupsJob::takeBack()
{
    scheduler.startExchange();
    return cupsCancelJob2(scheduler.http(), destination.queue(), job, 0) == IPP_STATUS_OK;
}

} // namespace

class CupsPrintSystem : public QObject, public PrintSystem
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KYUSEI_PRINT_SYSTEM_IID)
    Q_INTERFACES(PrintSystem)

public:
    void print(PrintTask& task) override
    {
        SchedulerConnection scheduler([&task] { return task.abandoned(); },
                                      [&task] { task.exchangeStarted(); });
        if (!scheduler.open())
            return task.ended(Result::Failed, scheduler.failure());
        const DefaultDestination destination(scheduler);
        if (destination.failure())
            return task.ended(Result::Failed, destination.failure());
        task.printerFound(destination.name(), destination.page());

        const std::optional<PrintDocument> document = task.document();
        if (!document)
            return task.ended(Result::Cancelled, std::nullopt);
        CupsJob job(task, scheduler, destination);
        if (job.send(*document))
            job.follow();
    }
};

#include "CupsPrintSystem.moc"
