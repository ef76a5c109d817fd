/*
 * Asks and changes a queue of the scheduler through libcups. Questions about jobs go through
 * WithJobs, which joins the scheduler's own list with what its log tells of jobs gone from it; the
 * printer's state is read from the queue's destination options, and most changes go out as IPP
 * requests built in administer. Nothing is cached, so two calls in a row may give different
 * answers.
 */
#include "tests/support/PrintQueue.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cups/cups.h>

namespace
{

// What the log tells of one job; state takes ipp_jstate_t values, which start at 3, so 0 is free
// to mean no end yet.
struct LoggedJob {
    int id = 0;
    QString queue;
    int state = 0; // 0 while the log says nothing of its end
};

// The scheduler's log (private-cupsd.sh keeps it in DIR/log beside DIR/sock and DIR/conf), read
// for where each job was queued and how it ended, in CUPS's words at LogLevel info.
QList<LoggedJob> LoggedJobs()
{
    const QString server = QFile::decodeName(cupsServer());
    // A server given as a path is the socket DIR/sock, whose parent is DIR. Given as host and port
    // it says nothing of the folder, so DIR is found as the parent of CUPS_SERVERROOT, DIR/conf.
    const QString folder = server.startsWith(QLatin1Char('/'))
                               ? QFileInfo(server).path()
                               : QFileInfo(qEnvironmentVariable("CUPS_SERVERROOT")).path();
    QFile log(folder + QStringLiteral("/log/error_log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(QStringLiteral(R"(\[Job (\d+)\] (.*)$)"));
    static const QRegularExpression queued(QStringLiteral(R"x(^Queued on "([^"]+)")x"));
    // Keyed by job number, so that the lines about one job, scattered through the log, fill one
    // entry, and values() comes out in ascending order.
    QMap<int, LoggedJob> jobs;
    while (!log.atEnd()) {
        const QRegularExpressionMatch match =
            line.match(QString::fromUtf8(log.readLine()).trimmed());
        if (!match.hasMatch())
            continue;
        LoggedJob& job = jobs[match.captured(1).toInt()];
        job.id = match.captured(1).toInt();
        const QString said = match.captured(2);
        // A later line about a job's end overrides an earlier one. "anceled" matches the word with
        // a capital or a small c, and a line starting with "Purged" leaves the state as it was.
        if (const QRegularExpressionMatch on = queued.match(said); on.hasMatch())
            job.queue = on.captured(1);
        else if (said == QStringLiteral("Job completed."))
            job.state = IPP_JSTATE_COMPLETED;
        else if (said.contains(QStringLiteral("anceled")) &&
                 !said.startsWith(QStringLiteral("Purged")))
            job.state = IPP_JSTATE_CANCELED;
        else if (said.startsWith(QStringLiteral("Job aborted")))
            job.state = IPP_JSTATE_ABORTED;
    }
    return jobs.values();
}

// The jobs of queue as the scheduler holds them, then those it no longer holds as its log tells
// them: the program removes a job it has told of, and a scheduler without history one that ended.
template <typename Use> void WithJobs(const QString& queue, Use use)
{
    // Asks for every user's jobs, ended ones too. On failure count is -1: the loop does not run,
    // there is nothing to free, and the log alone answers.
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QSet<int> held;
    for (int i = 0; i < count; ++i) {
        use(jobs[i]);
        held.insert(jobs[i].id);
    }
    cupsFreeJobs(count, jobs);
    // One whose end the log does not tell is one the scheduler lost: no job at all.
    for (const LoggedJob& logged : LoggedJobs()) {
        if (logged.queue != queue || !logged.state || held.contains(logged.id))
            continue;
        // Only id and state are filled in, the rest stays zero or null, so use must read no other
        // field.
        cups_job_t job{};
        job.id = logged.id;
        job.state = ipp_jstate_t(logged.state);
        use(job);
    }
}

} // namespace

// 0 for a queue without jobs. Taken before printing, it is the mark to give jobsAfter: after 7,
// jobs 8 and 9 are the new ones.
int PrintQueue::lastJob() const
{
    int last = 0;
    WithJobs(queueName, [&last](const cups_job_t& job) { last = std::max(last, job.id); });
    return last;
}

QList<int> PrintQueue::jobsAfter(int after) const
{
    QList<int> jobs;
    WithJobs(queueName, [&](const cups_job_t& job) {
        if (job.id > after)
            jobs.append(job.id);
    });
    // Jobs from the log come after the held ones whatever their numbers: held 9 and logged 8 are
    // put back as 8, 9.
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

std::optional<int> PrintQueue::jobState(int id) const
{
    std::optional<int> state;
    WithJobs(queueName, [&](const cups_job_t& job) {
        if (job.id == id)
            state = job.state;
    });
    return state;
}

std::optional<int> PrintQueue::waitUntilDone(int job) const
{
    // Only a hung scheduler takes this long; a document of a few pages takes well under a second.
    QDeadlineTimer deadline(60000);
    for (;;) {
        const std::optional<int> state = jobState(job);
        // IPP numbers the ended states last: cancelled 7, aborted 8, completed 9; pending, held,
        // processing and stopped are 3 to 6. An unknown job returns at once with nothing, and at
        // the deadline the unfinished state is returned, so callers must compare the result.
        if (!state || *state >= IPP_JSTATE_CANCELED || deadline.hasExpired())
            return state;
        QThread::msleep(20);
    }
}

QString PrintQueue::outputFile() const
{
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queueName.toUtf8().constData(), nullptr);
    if (!dest)
        return QString();
    const QUrl device(
        QString::fromUtf8(cupsGetOption("device-uri", dest->num_options, dest->options)));
    cupsFreeDests(1, dest);
    return device.isLocalFile() ? device.toLocalFile() : QString();
}

std::optional<int> PrintQueue::printerState() const
{
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queueName.toUtf8().constData(), nullptr);
    if (!dest)
        return std::nullopt;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    // Converted before dest is freed, as state points into it. The text "5", a stopped printer,
    // becomes 5.
    const std::optional<int> value =
        state ? std::optional<int>(QByteArray(state).toInt()) : std::nullopt;
    cupsFreeDests(1, dest);
    return value;
}

QStringList PrintQueue::reasons() const
{
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queueName.toUtf8().constData(), nullptr);
    if (!dest)
        return {};
    // Several reasons arrive as one text with commas. A printer with nothing to report usually
    // says "none", which comes back as a list of that one word, not as an empty list.
    const QString reasons =
        QString::fromUtf8(cupsGetOption("printer-state-reasons", dest->num_options, dest->options));
    cupsFreeDests(1, dest);
    return reasons.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool PrintQueue::cancelAll() const
{
    // The last argument, 0, cancels without purging, so the scheduler may still keep the jobs in
    // its history.
    return cupsCancelJob2(CUPS_HTTP_DEFAULT, queueName.toUtf8().constData(), CUPS_JOBID_ALL, 0) ==
           IPP_STATUS_OK;
}

// A paused printer still takes new jobs and keeps them waiting; reject() is the reverse, refusing
// new jobs while those already queued go on printing.
bool PrintQueue::stop() const
{
    return administer(IPP_OP_PAUSE_PRINTER);
}
bool PrintQueue::resume() const
{
    return administer(IPP_OP_RESUME_PRINTER);
}
bool PrintQueue::reject() const
{
    return administer(IPP_OP_CUPS_REJECT_JOBS);
}
bool PrintQueue::accept() const
{
    return administer(IPP_OP_CUPS_ACCEPT_JOBS);
}

bool PrintQueue::release(int job) const
{
    return administer(IPP_OP_RELEASE_JOB, job);
}

// Sends one operation on the printer, or on one of its jobs when job is not 0; CUPS job numbers
// start at 1.
bool PrintQueue::administer(int operation, int job) const
{
    char uri[HTTP_MAX_URI];
    // The host in the URI only helps name the printer; the request travels over the default
    // connection, to whichever server cupsServer() names.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queueName.toUtf8().constData());
    ipp_t* request = ippNewRequest(ipp_op_t(operation));
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    if (job)
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // cupsDoRequest frees the request, so only the response is deleted here. Success is read from
    // cupsLastError(), which also covers a request that got no response.
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, job ? "/jobs/" : "/admin/"));
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

QList<HeldSubscription> HeldSubscriptions(const QString& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_SUBSCRIPTIONS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-subscriptions", 0);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QList<HeldSubscription> held;
    // A failed request without a response gives an empty list, just as a printer without
    // subscriptions does.
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute;
         attribute = ippNextAttribute(response)) {
        if (ippGetGroupTag(attribute) != IPP_TAG_SUBSCRIPTION || !ippGetName(attribute))
            continue;
        // One subscription's attributes, up to the next one's.
        HeldSubscription subscription;
        // A nameless separator stands between two subscriptions and ends this loop; the outer loop
        // then steps over it to the next one. Attributes not sent leave their field at 0, as
        // notify-job-id does for a printer's subscription.
        for (; attribute && ippGetGroupTag(attribute) == IPP_TAG_SUBSCRIPTION &&
               ippGetName(attribute);
             attribute = ippNextAttribute(response)) {
            const QByteArray name = ippGetName(attribute);
            if (name == "notify-subscription-id")
                subscription.id = ippGetInteger(attribute, 0);
            else if (name == "notify-lease-duration")
                subscription.leaseSeconds = ippGetInteger(attribute, 0);
            else if (name == "notify-job-id")
                subscription.job = ippGetInteger(attribute, 0);
        }
        held.append(subscription);
        // The inner loop has passed the last attribute, so there is none left to step on from.
        if (!attribute)
            break;
    }
    ippDelete(response);
    return held;
}
