// The part of a print job that talks to CUPS, built as a module of its own that the program
// loads at its first print.
#include "printing/DefaultDestination.h"
#include "printing/PrintWork.h"
#include "printing/SchedulerConnection.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

namespace
{

using Result = PrintResult;
using Stage = PrintStage;

// The program's half of the job, in this module's own types.
class Link
{
public:
    struct Document {
        QByteArray path;
        QByteArray title;
    };

    explicit Link(const PrintWorkLink& program) : link(program) {}

    bool abandoned() const { return link.abandoned(link.job) != 0; }
    void exchangeStarted() { link.exchangeStarted(link.job); }
    void printerFound(const QString& name, const QPageLayout& page)
    {
        const PrintWorkPage numbers = ToPrintWork(page);
        link.printerFound(link.job, name.toUtf8().constData(), &numbers);
    }
    void stage(Stage stage) { link.stage(link.job, int(stage)); }
    void end(Result result, const std::optional<PrintFailure>& failure = std::nullopt)
    {
        PrintWorkFailureText text;
        const std::optional<PrintWorkFailure> crossing =
            failure ? std::optional(ToPrintWork(*failure, text)) : std::nullopt;
        link.end(link.job, int(result), crossing ? &*crossing : nullptr);
    }
    void fail(const PrintFailure& failure) { end(Result::Failed, failure); }
    // Waits for the document to send; nothing once the job is cancelled or abandoned first.
    std::optional<Document> document()
    {
        PrintWorkDocument document{};
        if (!link.document(link.job, &document))
            return std::nullopt;
        return Document{document.path, document.title};
    }
    // Waits up to interval for a cancel; whether one came.
    bool cancelledWithin(std::chrono::milliseconds interval)
    {
        return link.cancelledWithin(link.job, int(interval.count())) != 0;
    }

private:
    const PrintWorkLink& link;
};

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

void Work(Link& link)
{
    SchedulerConnection scheduler([&link] { return link.abandoned(); },
                                  [&link] { link.exchangeStarted(); });
    if (!scheduler.open())
        return link.fail(scheduler.failure());
    const DefaultDestination destination(scheduler);
    if (destination.error())
        return link.fail(*destination.error());
    const QString printer = destination.name();
    link.printerFound(printer, destination.page());

    const std::optional<Link::Document> document = link.document();
    if (!document)
        return link.end(Result::Cancelled);

    link.stage(Stage::Sending);
    scheduler.startExchange();
    // Every option the destination carries goes with the job, as lp sends them.
    const int job = cupsPrintFile2(scheduler.http(), destination.queue(),
                                   document->path.constData(), document->title.constData(),
                                   destination.optionCount(), destination.options());
    if (job == 0) {
        return link.fail(scheduler.timedOut()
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
    link.stage(Stage::Waiting);
    // Each valid while the job is held to be released, or it or its printer is in trouble.
    QElapsedTimer held;
    QElapsedTimer trouble;
    for (bool first = true;; first = false) {
        if (link.cancelledWithin(first ? std::chrono::milliseconds(0) : FollowInterval)) {
            const bool cancelled = takeBack();
            const std::optional<JobStatus> status = AskStatus(scheduler, destination.queue(), job);
            if (status && status->jobState == IPP_JSTATE_COMPLETED)
                return link.end(Result::Completed);
            if (cancelled || (status && status->jobState >= IPP_JSTATE_CANCELED))
                return link.end(Result::Cancelled);
            return link.fail(
                {PrintFailure::Kind::NotTakenBack, printer, {}, PrintFailure::SentJob::Kept});
        }
        const std::optional<JobStatus> status = AskStatus(scheduler, destination.queue(), job);
        if (!status) {
            PrintFailure lost = scheduler.failure();
            lost.sent = fate(takeBack());
            return link.fail(lost);
        }
        const QString ended = Said(status->message, status->jobReasons);
        switch (status->jobState) {
        case IPP_JSTATE_COMPLETED:
            return link.end(Result::Completed);
        case IPP_JSTATE_CANCELED:
            return link.fail({PrintFailure::Kind::JobCancelled, printer, ended});
        case IPP_JSTATE_ABORTED:
            return link.fail({PrintFailure::Kind::JobAborted, printer, ended});
        default:
            break;
        }
        // A job held to be released is never taken back: it prints once released.
        const std::optional<Result> hold = HoldOf(*status);
        if (Lasted(held, hold.has_value()))
            return link.end(*hold);
        const bool printerStopped = status->printerState == IPP_PSTATE_STOPPED;
        const QStringList errors = PrinterErrors(*status);
        const bool jobStopped = status->jobState == IPP_JSTATE_STOPPED;
        if (Lasted(trouble, !hold && (printerStopped || jobStopped || !errors.isEmpty()))) {
            const PrintFailure::SentJob sent = fate(takeBack());
            if (printerStopped)
                return link.fail({PrintFailure::Kind::PrinterStopped, printer, {}, sent});
            if (!errors.isEmpty())
                return link.fail({PrintFailure::Kind::PrinterError, printer,
                                  Said(status->message, errors.join(QStringLiteral(", "))), sent});
            return link.fail(
                {PrintFailure::Kind::JobStopped, printer, Said(status->message), sent});
        }
        link.stage(status->jobState == IPP_JSTATE_PROCESSING ? Stage::Printing : Stage::Waiting);
    }
}

} // namespace

extern "C" Q_DECL_EXPORT int kyusei_print_work_interface() noexcept
{
    return PrintWorkInterface;
}

// Whatever goes wrong in here ends the job with why, never as an exception in the program.
extern "C" Q_DECL_EXPORT void kyusei_print_work(const PrintWorkLink* program) noexcept
{
    Link link(*program);
    const auto failed = [&link](const char* why) {
        try {
            link.fail({PrintFailure::Kind::SchedulerError, {}, QString::fromLocal8Bit(why)});
        } catch (...) {
            // Nothing left to say it with: the job's own watch tells the user.
        }
    };
    try {
        Work(link);
    } catch (const std::exception& error) {
        failed(error.what());
    } catch (...) {
        failed("");
    }
}

static_assert(std::is_same_v<decltype(&kyusei_print_work_interface), PrintWorkInterfaceEntry>);
static_assert(std::is_same_v<decltype(&kyusei_print_work), PrintWorkEntry>);
