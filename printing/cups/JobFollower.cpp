#include "printing/cups/JobFollower.h"

#include "printing/cups/SchedulerConnection.h"

#include <QUuid>

namespace
{

// The reason CUPS's ipp backend gives its queue when the printer answers that it knows no
// such job, after which the backend takes the job for completed.
const QString PrinterLostJob = QStringLiteral("cups-ipp-missing-job-history");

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
    // A scheduler that let the last question go unanswered is not asked again on the way out.
    if (!subscription || !scheduler.http() || scheduler.timedOut())
        return;
    ipp_t* request = NewRequest(IPP_OP_CANCEL_SUBSCRIPTION, "printer-uri", printerUri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id",
                  subscription);
    scheduler.startExchange();
    ippDelete(cupsDoRequest(scheduler.http(), request, "/"));
}

void JobFollower::subscribe()
{
    token = QUuid::createUuid().toRfc4122();
    ipp_t* request = NewRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS, "printer-uri", printerUri);
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr,
                 "ippget");
    static const char* const events[] = {"job-state-changed", "job-completed",
                                         "printer-state-changed"};
    ippAddStrings(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events",
                  int(std::size(events)), nullptr, events);
    ippAddOctetString(request, IPP_TAG_SUBSCRIPTION, "notify-user-data", token.constData(),
                      int(token.size()));
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    if (Succeeded(response))
        subscription =
            ippGetInteger(ippFindAttribute(response, "notify-subscription-id", IPP_TAG_INTEGER), 0);
    ippDelete(response);
}

bool JobFollower::follow(int job)
{
    jobId = job;
    ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", JobUri(job));
    AskFor(request, {"job-uuid"});
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    if (!response)
        return false;
    if (Succeeded(response)) {
        ipp_attribute_t* uuid = ippFindAttribute(response, "job-uuid", IPP_TAG_URI);
        jobUuid = uuid ? QByteArray(ippGetString(uuid, 0, nullptr)) : QByteArray();
    }
    ippDelete(response);
    return true;
}

void JobFollower::notePrinterReasons(const QStringList& reasons)
{
    const bool lost = reasons.contains(PrinterLostJob);
    if (!reasonsSeen)
        lostBefore = lost;
    reasonsSeen = true;
    // Left from an earlier job, it says nothing of this one until it has gone once.
    if (!lost)
        lostBefore = false;
    else if (!lostBefore)
        lostAppeared = true;
}

// One event of the answer, from attribute on; attribute is left after it. False for an event
// of another's subscription under the number of this one.
bool JobFollower::takeEvent(ipp_t* response, ipp_attribute_t*& attribute)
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
    if (subscriptionId != subscription)
        return true;
    if (data != token)
        return false;
    if (sequence < nextSequence)
        return true;
    nextSequence = sequence + 1;
    // The scheduler tells a printer's events to every subscription on it, and others' besides.
    if (hasPrinterReasons && printerName == queue)
        notePrinterReasons(printerReasons);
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

JobFollower::Pull JobFollower::pullEvents()
{
    ipp_t* request = NewRequest(IPP_OP_GET_NOTIFICATIONS, "printer-uri", printerUri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids",
                  subscription);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers",
                  nextSequence);
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    if (!response)
        return Pull::NoAnswer;
    if (!Succeeded(response)) {
        // Not found, or another's now: the scheduler gave its number again.
        const ipp_status_t status = ippGetStatusCode(response);
        const bool gone = status == IPP_STATUS_ERROR_NOT_FOUND ||
                          status == IPP_STATUS_ERROR_FORBIDDEN ||
                          status == IPP_STATUS_ERROR_NOT_AUTHORIZED;
        ippDelete(response);
        return gone ? Pull::SubscriptionGone : Pull::Heard;
    }
    bool foreign = false;
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute;) {
        if (ippGetGroupTag(attribute) == IPP_TAG_EVENT_NOTIFICATION && ippGetName(attribute))
            foreign = !takeEvent(response, attribute) || foreign;
        else
            attribute = ippNextAttribute(response);
    }
    ippDelete(response);
    return foreign ? Pull::SubscriptionGone : Pull::Heard;
}

JobLook JobFollower::look()
{
    JobLook seen;
    if (subscription) {
        const Pull pulled = pullEvents();
        if (pulled == Pull::NoAnswer) {
            seen.answered = false;
            return seen;
        }
        seen.restarted = pulled == Pull::SubscriptionGone;
    }

    ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", JobUri(jobId));
    AskFor(request, {"job-uuid", "job-state", "job-state-reasons", "job-state-message",
                     "job-printer-state-reasons", "time-at-processing"});
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    if (!response) {
        seen.answered = false;
        return seen;
    }
    if (Succeeded(response)) {
        ipp_attribute_t* uuid = ippFindAttribute(response, "job-uuid", IPP_TAG_URI);
        const QByteArray answered =
            uuid ? QByteArray(ippGetString(uuid, 0, nullptr)) : QByteArray();
        if (!jobUuid.isEmpty() && answered != jobUuid) {
            seen.restarted = true;
        } else {
            JobStatus job;
            job.state = ippGetInteger(ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0);
            job.reasons =
                Keywords(ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD));
            job.message = Text(response, "job-state-message");
            job.printerReasons =
                Keywords(ippFindAttribute(response, "job-printer-state-reasons", IPP_TAG_KEYWORD));
            job.processed =
                ippFindAttribute(response, "time-at-processing", IPP_TAG_INTEGER) != nullptr;
            if (job.state)
                seen.job = job;
        }
    }
    ippDelete(response);
    // Purged as it ended, after the events were pulled: its last event has come by now.
    if (!seen.job && !seen.restarted && subscription) {
        const Pull pulled = pullEvents();
        if (pulled == Pull::NoAnswer) {
            seen.answered = false;
            return seen;
        }
        seen.restarted = pulled == Pull::SubscriptionGone;
    }

    request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", printerUri);
    AskFor(request,
           {"printer-state", "printer-state-reasons", "printer-state-message", "device-uri"});
    scheduler.startExchange();
    response = cupsDoRequest(scheduler.http(), request, "/");
    if (!response) {
        seen.answered = false;
        return seen;
    }
    if (Succeeded(response)) {
        seen.printer.state =
            ippGetInteger(ippFindAttribute(response, "printer-state", IPP_TAG_ENUM), 0);
        seen.printer.condition.reasons =
            Keywords(ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD));
        seen.printer.condition.message = Text(response, "printer-state-message");
        ipp_attribute_t* device = ippFindAttribute(response, "device-uri", IPP_TAG_URI);
        seen.printer.deviceUri =
            device ? QByteArray(ippGetString(device, 0, nullptr)) : QByteArray();
        notePrinterReasons(seen.printer.condition.reasons);
    } else {
        seen.printerGone = ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND;
    }
    ippDelete(response);
    return seen;
}
