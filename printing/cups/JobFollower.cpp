#include "printing/cups/JobFollower.h"

#include "printing/SchedulerBound.h"
#include "printing/cups/SchedulerConnection.h"

#include <QUuid>

namespace
{

// The reason CUPS's ipp backend gives its queue when the printer answers that it knows no
// such job, after which the backend takes the job for completed. It never takes it away.
const QString PrinterLostJob = QStringLiteral("cups-ipp-missing-job-history");
// What CUPS's ipp backend says of a job it passed on to another CUPS scheduler, while it waits
// for it there (cups-remote-processing…).
const QString AtAnotherScheduler = QStringLiteral("cups-remote-");

// A subscription is rented for this long, so that one left behind by a program that died, a
// display lost or a hung login is gone within minutes, not CUPS's day; it is renewed long
// before its end while the job lasts.
constexpr int LeaseSeconds = 120;
constexpr qint64 RenewEveryMilliseconds = 30000;

QStringList Keywords(ipp_attribute_t* attribute)
{
    QStringList values;
    for (int i = 0; attribute && i < ippGetCount(attribute); ++i)
        values.append(QString::fromUtf8(ippGetString(attribute, i, nullptr)));
    values.removeAll(QStringLiteral("none"));
    return values;
}

QString Text(ipp_t* response, const char* name)
{
    ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_TEXT);
    return attribute ? QString::fromUtf8(ippGetString(attribute, 0, nullptr)) : QString();
}

QByteArray Uri(ipp_t* response, const char* name)
{
    ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_URI);
    return attribute ? QByteArray(ippGetString(attribute, 0, nullptr)) : QByteArray();
}

ipp_t* NewRequest(ipp_op_t operation, const char* uriName, const QByteArray& uri)
{
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

void AskFor(ipp_t* request, std::initializer_list<const char*> names)
{
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(names.size()), nullptr, names.begin());
}

QByteArray JobUri(int job)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/jobs/%d", job);
    return uri;
}

// Whether an answer came and says the request was done.
bool Succeeded(ipp_t* response)
{
    return response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The name a printer's URI ends in (.../printers/NAME).
QString PrinterNamed(const QByteArray& uri)
{
    return QString::fromUtf8(uri.mid(uri.lastIndexOf('/') + 1));
}

bool SaysForwarded(const QStringList& reasons)
{
    for (const QString& reason : reasons) {
        if (reason.startsWith(AtAnotherScheduler))
            return true;
    }
    return false;
}

// The parts of a device URI that names a queue of another CUPS scheduler (ipp://host:port/
// printers/NAME or /classes/NAME); nothing for any other device.
struct Server {
    QByteArray host;
    int port = 0;
    bool encrypted = false;
    QByteArray resource;
};

std::optional<Server> SchedulerOf(const QByteArray& deviceUri)
{
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, deviceUri.constData(), scheme, sizeof scheme, user,
                        sizeof user, host, sizeof host, &port, resource,
                        sizeof resource) < HTTP_URI_STATUS_OK)
        return std::nullopt;
    const QByteArray kind(scheme);
    const QByteArray path(resource);
    if ((kind != "ipp" && kind != "ipps") ||
        !(path.startsWith("/printers/") || path.startsWith("/classes/")))
        return std::nullopt;
    return Server{host, port, kind == "ipps", path};
}

} // namespace

JobFollower::JobFollower(SchedulerConnection& connection, const char* queueName)
    : scheduler(connection), queue(queueName)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queueName);
    printerUri = uri;
}

JobFollower::~JobFollower()
{
    unsubscribe();
}

void JobFollower::subscribe()
{
    token = QUuid::createUuid().toRfc4122();
    printerEvents.id = createSubscription(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
    renewed.start();
}

// A subscription to the queue's events, or to the job's own; none (0) where the scheduler
// takes no more (too-many-subscriptions), or offers none.
int JobFollower::createSubscription(ipp_op_t operation)
{
    const bool forJob = operation == IPP_OP_CREATE_JOB_SUBSCRIPTIONS;
    ipp_t* request = NewRequest(operation, "printer-uri", printerUri);
    if (forJob)
        ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-job-id", jobId);
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr,
                 "ippget");
    // The job's own events come with those of the printer it is on: a member of a class too.
    static const char* const printerEventNames[] = {"job-state-changed", "job-completed",
                                                    "printer-state-changed"};
    static const char* const jobEventNames[] = {"job-state-changed", "job-completed",
                                                "job-progress", "printer-state-changed"};
    if (forJob)
        ippAddStrings(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events",
                      int(std::size(jobEventNames)), nullptr, jobEventNames);
    else
        ippAddStrings(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events",
                      int(std::size(printerEventNames)), nullptr, printerEventNames);
    ippAddOctetString(request, IPP_TAG_SUBSCRIPTION, "notify-user-data", token.constData(),
                      int(token.size()));
    // A job's subscription lasts as long as the job does.
    if (!forJob)
        ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration",
                      LeaseSeconds);
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    const int id =
        Succeeded(response)
            ? ippGetInteger(ippFindAttribute(response, "notify-subscription-id", IPP_TAG_INTEGER),
                            0)
            : 0;
    ippDelete(response);
    return id;
}

bool JobFollower::follow(int job)
{
    jobId = job;
    ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", JobUri(job));
    AskFor(request, {"job-uuid"});
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    if (Succeeded(response))
        jobUuid = Uri(response, "job-uuid");
    ippDelete(response);
    return !jobUuid.isEmpty();
}

// A job at a member of a class: the class's subscription hears neither the job's events there
// nor the member's, and the job's own subscription does, where the scheduler offers one. It
// ends with the job.
void JobFollower::subscribeToTheJob()
{
    if (jobSubscriptionAsked || !printerEvents.id)
        return;
    jobSubscriptionAsked = true;
    jobEvents.id = createSubscription(IPP_OP_CREATE_JOB_SUBSCRIPTIONS);
}

void JobFollower::renewWhenDue()
{
    if (!printerEvents.id || renewed.elapsed() < RenewEveryMilliseconds)
        return;
    ipp_t* request = NewRequest(IPP_OP_RENEW_SUBSCRIPTION, "printer-uri", printerUri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id",
                  printerEvents.id);
    ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration",
                  LeaseSeconds);
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    // Tried again at the next look if it went unanswered; one gone is found by the next pull.
    if (response)
        renewed.start();
    ippDelete(response);
}

// The job's own subscription ends with the job, whatever becomes of it: only the printer's is
// the follower's to give back.
void JobFollower::unsubscribe()
{
    jobEvents.id = 0;
    cancel(printerEvents);
}

// Every way out cancels: one the scheduler left unanswered is still told, though not waited for
// again, and the lease ends it otherwise.
void JobFollower::cancel(Subscription& subscription)
{
    if (!subscription.id || !scheduler.http())
        return;
    ipp_t* request = NewRequest(IPP_OP_CANCEL_SUBSCRIPTION, "printer-uri", printerUri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id",
                  subscription.id);
    subscription.id = 0;
    if (scheduler.timedOut()) {
        cupsSendRequest(scheduler.http(), request, "/", ippLength(request));
        ippDelete(request);
        return;
    }
    scheduler.startExchange();
    ippDelete(cupsDoRequest(scheduler.http(), request, "/"));
}

void JobFollower::notePrinterReasons(const QString& printer, const QStringList& reasons)
{
    LostJobSign& sign = lostJobSigns[printer];
    if (!reasons.contains(PrinterLostJob)) {
        sign.without = true;
        return;
    }
    sign.appeared = sign.appeared || sign.without;
    sign.with = true;
}

// One event of the answer, from attribute on; attribute is left after it. False for an event
// of another's subscription under the number of this one.
bool JobFollower::takeEvent(ipp_t* response, ipp_attribute_t*& attribute, Subscription& from)
{
    int subscriptionId = 0, sequence = 0, job = 0, state = 0;
    QByteArray data;
    QStringList reasons, printerReasons;
    QByteArray printerName, text;
    bool hasPrinterReasons = false;
    for (; attribute && ippGetGroupTag(attribute) == IPP_TAG_EVENT_NOTIFICATION &&
           ippGetName(attribute);
         attribute = ippNextAttribute(response)) {
        const QByteArray name = ippGetName(attribute);
        if (name == "notify-subscription-id")
            subscriptionId = ippGetInteger(attribute, 0);
        else if (name == "notify-sequence-number")
            sequence = ippGetInteger(attribute, 0);
        else if (name == "notify-user-data") {
            int length = 0;
            const void* bytes = ippGetOctetString(attribute, 0, &length);
            data = QByteArray(static_cast<const char*>(bytes), length);
        } else if (name == "printer-name")
            printerName = ippGetString(attribute, 0, nullptr);
        else if (name == "notify-text")
            text = ippGetString(attribute, 0, nullptr);
        else if (name == "notify-job-id")
            job = ippGetInteger(attribute, 0);
        else if (name == "job-state")
            state = ippGetInteger(attribute, 0);
        else if (name == "job-state-reasons")
            reasons = Keywords(attribute);
        else if (name == "printer-state-reasons") {
            printerReasons = Keywords(attribute);
            hasPrinterReasons = true;
        }
    }
    if (subscriptionId != from.id)
        return true;
    if (!isOurs(data))
        return false;
    if (sequence < from.nextSequence)
        return true;
    from.nextSequence = sequence + 1;
    // The scheduler tells every printer's events to every subscription of a printer, and the
    // job's subscription those of the printer that prints it.
    if (hasPrinterReasons && (from.forJob || printerName == queue)) {
        notePrinterReasons(QString::fromUtf8(printerName), printerReasons);
        forwarded = forwarded || SaysForwarded(printerReasons);
    }
    // Events of other jobs on the same printer come too.
    if (job != jobId || !jobId || !state)
        return true;
    // CUPS gives a job its printer cancelled the reason of one its user cancelled; its words
    // for the event tell them apart.
    if (state == IPP_JSTATE_CANCELED && text == "Job canceled at printer.")
        reasons.replaceInStrings(QStringLiteral("job-canceled-by-user"),
                                 QStringLiteral("job-canceled-at-device"));
    eventSeen = JobStatus{state, reasons, {}, printerReasons};
    return true;
}

// Whether the scheduler holds the subscription as the one this follower made, by its user data.
JobFollower::Pull JobFollower::stillOurs(const Subscription& subscription)
{
    ipp_t* request = NewRequest(IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES, "printer-uri", printerUri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id",
                  subscription.id);
    AskFor(request, {"notify-user-data"});
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    if (!response)
        return Pull::NoAnswer;
    QByteArray data;
    if (ipp_attribute_t* attribute =
            ippFindAttribute(response, "notify-user-data", IPP_TAG_STRING)) {
        int length = 0;
        const void* bytes = ippGetOctetString(attribute, 0, &length);
        data = QByteArray(static_cast<const char*>(bytes), length);
    }
    const bool ours = Succeeded(response) && isOurs(data);
    ippDelete(response);
    return ours ? Pull::Heard : Pull::Foreign;
}

bool JobFollower::isOurs(const QByteArray& userData) const
{
    return userData == token;
}

JobFollower::Pull JobFollower::pull(Subscription& subscription)
{
    ipp_t* request = NewRequest(IPP_OP_GET_NOTIFICATIONS, "printer-uri", printerUri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids",
                  subscription.id);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers",
                  subscription.nextSequence);
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    if (!response)
        return Pull::NoAnswer;
    if (!Succeeded(response)) {
        // Not found, or another's now.
        const ipp_status_t status = ippGetStatusCode(response);
        const bool gone = status == IPP_STATUS_ERROR_NOT_FOUND ||
                          status == IPP_STATUS_ERROR_FORBIDDEN ||
                          status == IPP_STATUS_ERROR_NOT_AUTHORIZED;
        ippDelete(response);
        return gone ? Pull::Gone : Pull::Heard;
    }
    bool foreign = false;
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute;) {
        if (ippGetGroupTag(attribute) == IPP_TAG_EVENT_NOTIFICATION && ippGetName(attribute))
            foreign = !takeEvent(response, attribute, subscription) || foreign;
        else
            attribute = ippNextAttribute(response);
    }
    ippDelete(response);
    return foreign ? Pull::Foreign : Pull::Heard;
}

// The queue's events, then the job's. The queue's subscription gone, or another's under its
// number, says that the scheduler started again; the job's goes as the job ends, and says so
// only when another's events come under its number.
JobFollower::Pull JobFollower::pullEvents()
{
    Pull pulled = Pull::Heard;
    if (printerEvents.id) {
        pulled = pull(printerEvents);
        if (pulled == Pull::NoAnswer)
            return pulled;
    }
    if (jobEvents.id) {
        const Pull own = pull(jobEvents);
        if (own == Pull::NoAnswer)
            return own;
        if (own != Pull::Heard)
            jobEvents.id = 0;
        if (own == Pull::Foreign)
            pulled = own;
    }
    return pulled;
}

// Whether an answer says the scheduler no longer holds the subscriptions made before.
bool JobFollower::Restarted(Pull pulled)
{
    return pulled == Pull::Gone || pulled == Pull::Foreign;
}

JobLook JobFollower::look()
{
    JobLook seen;
    renewWhenDue();
    if (printerEvents.id || jobEvents.id) {
        const Pull pulled = pullEvents();
        seen.answered = pulled != Pull::NoAnswer;
        seen.restarted = Restarted(pulled);
    }
    if (!seen.answered || !askOnTheJob(seen))
        return seen;
    // Purged as it ended, after the events were pulled: its last event has come by now.
    if (!seen.job && !seen.restarted && printerEvents.id) {
        const Pull pulled = pullEvents();
        seen.answered = pulled != Pull::NoAnswer;
        seen.restarted = Restarted(pulled);
        if (!seen.answered)
            return seen;
    }
    // Gone without a word of its end: a scheduler that started again since, and gave the
    // subscription's number to another's that has no events yet, is told by the subscription.
    if (!seen.job && !seen.restarted && printerEvents.id &&
        !(eventSeen && eventSeen->state >= IPP_JSTATE_CANCELED)) {
        const Pull still = stillOurs(printerEvents);
        seen.answered = still != Pull::NoAnswer;
        seen.restarted = Restarted(still);
        if (!seen.answered)
            return seen;
    }
    askOnThePrinter(seen);
    return seen;
}

// The job by its number, if it is still ours by its uuid; false when no answer came.
bool JobFollower::askOnTheJob(JobLook& seen)
{
    ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", JobUri(jobId));
    AskFor(request, {"job-uuid", "job-state", "job-state-reasons", "job-state-message",
                     "job-printer-state-reasons", "job-printer-state-message",
                     "job-printer-uri-actual", "time-at-processing"});
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    if (!response) {
        seen.answered = false;
        return false;
    }
    if (!Succeeded(response)) {
        ippDelete(response);
        return true;
    }
    if (Uri(response, "job-uuid") != jobUuid) {
        seen.restarted = true;
        ippDelete(response);
        return true;
    }
    JobStatus job;
    job.state = ippGetInteger(ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0);
    job.reasons = Keywords(ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD));
    job.message = Text(response, "job-state-message");
    ipp_attribute_t* printerReasons =
        ippFindAttribute(response, "job-printer-state-reasons", IPP_TAG_KEYWORD);
    job.printerReasons = Keywords(printerReasons);
    job.processed = ippFindAttribute(response, "time-at-processing", IPP_TAG_INTEGER) != nullptr;
    // The printer that prints it: a member, where the queue is a class.
    const QByteArray actual = Uri(response, "job-printer-uri-actual");
    const QString printer = actual.isEmpty() ? QString::fromUtf8(queue) : PrinterNamed(actual);
    if (job.state == IPP_JSTATE_PROCESSING && printer != QString::fromUtf8(queue))
        subscribeToTheJob();
    // What the job says of its printer holds while it is there, and at its end; it says nothing
    // in the moment the job starts.
    if (job.state >= IPP_JSTATE_PROCESSING && printerReasons) {
        notePrinterReasons(printer, job.printerReasons);
        forwarded = forwarded || SaysForwarded(job.printerReasons);
        if (job.state == IPP_JSTATE_PROCESSING)
            seen.jobPrinter =
                PrinterCondition{job.printerReasons, Text(response, "job-printer-state-message")};
    }
    if (job.state)
        seen.job = job;
    ippDelete(response);
    return true;
}

bool JobFollower::askOnThePrinter(JobLook& seen)
{
    ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", printerUri);
    AskFor(request,
           {"printer-state", "printer-state-reasons", "printer-state-message", "device-uri"});
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    if (!response) {
        seen.answered = false;
        return false;
    }
    if (Succeeded(response)) {
        seen.printer.state =
            ippGetInteger(ippFindAttribute(response, "printer-state", IPP_TAG_ENUM), 0);
        seen.printer.condition.reasons =
            Keywords(ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD));
        seen.printer.condition.message = Text(response, "printer-state-message");
        deviceUri = Uri(response, "device-uri");
        notePrinterReasons(QString::fromUtf8(queue), seen.printer.condition.reasons);
        forwarded = forwarded || SaysForwarded(seen.printer.condition.reasons);
    } else {
        seen.printerGone = ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND;
    }
    ippDelete(response);
    return true;
}

// A printer that restarted during the job has lost it, and says so as it appears; one that said
// so before the job began says it of every job since, and of this one nothing.
Completion JobFollower::completion()
{
    bool lostBefore = false;
    for (const LostJobSign& sign : std::as_const(lostJobSigns)) {
        if (sign.appeared)
            return Completion::PrinterRestarted;
        lostBefore = lostBefore || sign.with;
    }
    if (lostBefore)
        return Completion::CannotTell;
    if (!forwarded && !SchedulerOf(deviceUri))
        return Completion::Printed;
    return askTheNextServer() ? Completion::Printed : Completion::NotConfirmedThere;
}

QString JobFollower::nextServer() const
{
    const std::optional<Server> server = SchedulerOf(deviceUri);
    if (!server)
        return QString();
    return QStringLiteral("%1:%2").arg(QString::fromUtf8(server->host)).arg(server->port);
}

// The job the queue passed on, by its uuid, which CUPS's ipp backend gives it there: whether
// that scheduler says it printed, with no sign of a lost job on its printer.
bool JobFollower::askTheNextServer()
{
    const std::optional<Server> server = SchedulerOf(deviceUri);
    if (!server)
        return false;
    http_t* http = httpConnect2(server->host.constData(), server->port, nullptr, AF_UNSPEC,
                                server->encrypted ? HTTP_ENCRYPTION_ALWAYS : cupsEncryption(), 1,
                                SchedulerAnswerSeconds * 1000, nullptr);
    if (!http)
        return false;
    // No answer within the bound ends the exchange.
    httpSetTimeout(http, SchedulerAnswerSeconds, nullptr, nullptr);
    ipp_t* request = NewRequest(IPP_OP_GET_JOBS, "printer-uri", deviceUri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    AskFor(request, {"job-uuid", "job-state", "job-state-reasons", "job-printer-state-reasons"});
    ipp_t* response = cupsDoRequest(http, request, server->resource.constData());
    bool printed = false;
    ipp_attribute_t* attribute = Succeeded(response) ? ippFirstAttribute(response) : nullptr;
    while (attribute) {
        if (ippGetGroupTag(attribute) != IPP_TAG_JOB || !ippGetName(attribute)) {
            attribute = ippNextAttribute(response);
            continue;
        }
        // One job's attributes, up to the next job's.
        QByteArray uuid;
        int state = 0;
        QStringList reasons, printerReasons;
        for (; attribute && ippGetGroupTag(attribute) == IPP_TAG_JOB && ippGetName(attribute);
             attribute = ippNextAttribute(response)) {
            const QByteArray name = ippGetName(attribute);
            if (name == "job-uuid")
                uuid = ippGetString(attribute, 0, nullptr);
            else if (name == "job-state")
                state = ippGetInteger(attribute, 0);
            else if (name == "job-state-reasons")
                reasons = Keywords(attribute);
            else if (name == "job-printer-state-reasons")
                printerReasons = Keywords(attribute);
        }
        if (uuid == jobUuid) {
            printed = state == IPP_JSTATE_COMPLETED && !printerReasons.contains(PrinterLostJob) &&
                      !reasons.contains(QStringLiteral("job-completed-with-errors"));
            break;
        }
    }
    ippDelete(response);
    httpClose(http);
    return printed;
}
