// The print system on CUPS: the plugin that the program loads at its first print.
#include "printing/PrintSystem.h"
#include "printing/cups/DefaultDestination.h"
#include "printing/cups/JobFollower.h"
#include "printing/cups/PrinterReach.h"
#include "printing/cups/SchedulerConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <optional>

namespace
{

using Result = PrintResult;
using Stage = PrintStage;

// How often the job's state is asked for.
constexpr std::chrono::milliseconds FollowInterval(250);
// A job held, stopped or on a printer in error is taken as such once it has stayed so this
// long, so that a state the scheduler only passes through (a queue paused a moment, a paper
// tray refilled) ends nothing. A time and not a count of answers, since answers come as fast
// or as slowly as the scheduler gives them.
constexpr std::chrono::milliseconds TroubleGrace(2000);

// The printer's reasons that stop it printing: -report and -warning ones are for information,
// and the printer prints on.
QStringList PrinterErrors(const PrinterCondition& condition)
{
    QStringList errors;
    for (const QString& reason : condition.reasons) {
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
    if (status.state != IPP_JSTATE_HELD)
        return std::nullopt;
    const QStringList& reasons = status.reasons;
    // Held before it ever went to the printer: in this computer's own queue, by job-hold-until.
    if (reasons.contains(QLatin1String("job-hold-until-specified")) && !status.processed)
        return Result::HeldInQueue;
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

// How long a scheduler that went away during a job is waited for to come back.
constexpr std::chrono::milliseconds SchedulerComesBack(10000);

// Whether a state, seen or not in the latest answer, has now been seen without a break for
// grace; since holds when that unbroken run began, and is invalid while the state is not seen.
bool Lasted(QElapsedTimer& since, bool seen, std::chrono::milliseconds grace = TroubleGrace)
{
    if (!seen)
        since.invalidate();
    else if (!since.isValid())
        since.start();
    return since.isValid() && since.elapsed() >= grace.count();
}

// One job of the print system on CUPS, worked on the program's thread for it, a step a call: the
// printer looked for, then the document sent and followed. Its waits, and libcups' own, run that
// thread's events, so that the program's cancel, queued to it, comes in between two exchanges with
// the scheduler, and the job answers it before the next.
class CupsPrintJob : public PrintSystemJob
{
public:
    CupsPrintJob();

    void findPrinter() override;
    void send(const PrintDocument& document) override;
    void cancel() override;

    // Runs the thread's events for up to interval; whether the job is to stop by then, cancelled
    // or given up.
    bool cancelledWithin(std::chrono::milliseconds interval);

private:
    // Whether no further question is asked: the program has given up on the job, or has
    // cancelled it while nothing was sent, with nothing to take back. Looked at between two
    // exchanges.
    bool givenUp();
    void endLooking(const PrintFailure& failure);

    SchedulerConnection scheduler;
    std::optional<DefaultDestination> destination;
    bool working = false; // in a step, which answers a cancel that comes meanwhile
    bool sending = false; // the document is on its way to the scheduler, or there
    bool cancelAsked = false;
    bool over = false;
    QEventLoop* waiting = nullptr;
};

// One job on the default destination, in the order it happens: sent, then followed until it
// has printed, is held to be released, or has failed. Each step returns whether the job goes
// on; one that ends it has told the task how.
class CupsJob
{
public:
    CupsJob(CupsPrintJob& asked, SchedulerConnection& connection, const DefaultDestination& found)
        : task(asked), scheduler(connection), destination(found), printer(found.name()),
          follower(connection, found.queue())
    {
    }
    // Once the job has ended at the scheduler and the user was told, its document is removed
    // from there: what the customer's reading holds is never left in the spool.
    ~CupsJob() { forget(); }
    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;

    bool send(const PrintDocument& document);
    void follow();

private:
    bool writeDocument(const QByteArray& pdf);
    PrintFailure sendingFailure() const;
    bool failToSend();
    bool failTakingBack(PrintFailure failure);
    // What the job does on a cancel, on the scheduler gone or started again, on an end, a hold
    // or trouble that the scheduler reports.
    bool answerCancel();
    bool answerSilence(const JobLook& seen);
    bool answerEnd(const JobLook& seen, const std::optional<JobStatus>& status);
    bool answerHold(const JobStatus& status);
    bool answerTrouble(const JobStatus& status, const JobLook& seen);
    void tellCondition(const JobStatus& status, const JobLook& seen);
    // A job that the scheduler did not say which it is cannot be followed truly.
    bool failToFollow();
    // The job as the scheduler answers on it, else as its last event told, once the scheduler
    // forgot it.
    std::optional<JobStatus> statusOf(const JobLook& seen) const;
    // A completion, told by the job's own signs: those a printer leaves that restarted in the
    // middle of the job, and where none can tell, that the printer did not confirm it.
    bool completed(const JobStatus& status);
    void forget();
    // Takes the job back; whether it is gone for good.
    bool takeBack();
    // Whether the job had ended already without printing, as the scheduler says.
    bool endedUnprinted();
    PrintFailure::SentJob takenBackOrKept()
    {
        return takeBack() ? PrintFailure::SentJob::TakenBack : PrintFailure::SentJob::Kept;
    }
    bool end(Result result)
    {
        task.ended({result, std::nullopt, printer, job, scheduler.server()});
        return false;
    }
    bool fail(const PrintFailure& failure)
    {
        task.ended({Result::Failed, failure, printer, job, scheduler.server()});
        return false;
    }

    CupsPrintJob& task;
    SchedulerConnection& scheduler;
    const DefaultDestination& destination;
    const QString printer;
    JobFollower follower;
    PrinterCondition told;
    int job = 0;
    bool endedThere = false; // completed, cancelled or aborted at the scheduler
    // Each valid while the job is held to be released, or it or its printer is in trouble, or
    // the scheduler is not heard.
    QElapsedTimer held;
    QElapsedTimer trouble;
    QElapsedTimer unheard;
};

// The document is streamed from memory, as lp sends a file: every option the destination
// carries goes with the job. The job's events are subscribed to first, so that none is missed.
// A cancel is looked at between the exchanges: one that comes once the job is made takes it
// back before its document goes.
bool CupsJob::send(const PrintDocument& document)
{
    if (task.cancelledWithin(std::chrono::milliseconds(0)))
        return end(Result::Cancelled);
    follower.subscribe();
    if (task.cancelledWithin(std::chrono::milliseconds(0)))
        return end(Result::Cancelled);
    task.stageChanged(Stage::Sending);
    scheduler.startExchange();
    const QByteArray title = document.title.toUtf8();
    const ipp_status_t created = cupsCreateDestJob(
        scheduler.http(), destination.destination(), destination.information(), &job,
        title.constData(), destination.optionCount(), destination.options());
    if (created > IPP_STATUS_OK_CONFLICTING || job <= 0)
        return failToSend();
    if (task.cancelledWithin(std::chrono::milliseconds(0))) {
        takeBack();
        return end(Result::Cancelled);
    }
    scheduler.startExchange();
    if (cupsStartDestDocument(scheduler.http(), destination.destination(),
                              destination.information(), job, title.constData(), CUPS_FORMAT_PDF, 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE ||
        !writeDocument(document.pdf)) {
        // The scheduler's own words for the refusal, before finishing says more.
        const PrintFailure refused = sendingFailure();
        cupsFinishDestDocument(scheduler.http(), destination.destination(),
                               destination.information());
        return failTakingBack(refused);
    }
    // libcups returns the last status it had when no answer came at all: the answer is looked
    // for, not only its status.
    if (cupsFinishDestDocument(scheduler.http(), destination.destination(),
                               destination.information()) > IPP_STATUS_OK_CONFLICTING ||
        httpGetStatus(scheduler.http()) == HTTP_STATUS_ERROR)
        return failToSend();
    task.jobSent(job);
    return follower.follow(job) || failToFollow();
}

// Why the job could not be made or given its document: the scheduler's refusal, told as the
// printer's, where it answered; else why the scheduler did not.
PrintFailure CupsJob::sendingFailure() const
{
    PrintFailure failure = scheduler.failure();
    failure.printer = printer;
    const bool answered = failure.kind == PrintFailure::Kind::SchedulerError &&
                          httpGetStatus(scheduler.http()) != HTTP_STATUS_ERROR;
    return answered ? PrintFailure{PrintFailure::Kind::JobRefused, printer,
                                   QString::fromUtf8(cupsLastErrorString())}
                    : failure;
}

// A piece at a time, each taken by the scheduler heard as such: on a slow link the document may
// take longer than any one wait.
bool CupsJob::writeDocument(const QByteArray& pdf)
{
    // As large as libcups's own buffer, so that each piece goes out as it is written.
    constexpr qsizetype Piece = 32768;
    for (qsizetype at = 0; at < pdf.size(); at += Piece) {
        if (cupsWriteRequestData(scheduler.http(), pdf.constData() + at,
                                 size_t(std::min(Piece, pdf.size() - at))) != HTTP_STATUS_CONTINUE)
            return false;
        scheduler.sentAPiece();
    }
    return true;
}

bool CupsJob::failToSend()
{
    return failTakingBack(sendingFailure());
}

// A job made but not given its document all is taken back, as lp's own sending does; the
// seconds said of a silent scheduler count the wait for the take-back too, as the user waited
// them.
bool CupsJob::failTakingBack(PrintFailure failure)
{
    using Kind = PrintFailure::Kind;
    // The silence lasts for the user until the words, whatever is asked once it is broken.
    const qint64 silentBefore = scheduler.millisecondsWaited();
    QElapsedTimer takingBack;
    takingBack.start();
    if (job > 0) {
        // One the scheduler ended itself, as it does a job whose document it refused, is gone.
        const bool gone = takeBack() || (!scheduler.timedOut() && endedUnprinted());
        // A refused job never had a document to print: only one left there is worth a word.
        if (!gone || failure.kind != Kind::JobRefused)
            failure.sent = gone ? PrintFailure::SentJob::TakenBack : PrintFailure::SentJob::Kept;
    }
    if (failure.kind == Kind::SchedulerTimedOut)
        failure.detail = QString::number((silentBefore + takingBack.elapsed() + 500) / 1000);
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
        const JobLook seen = follower.look();
        if (!answerSilence(seen))
            return;
        if (!seen.answered)
            continue;
        const std::optional<JobStatus> status = statusOf(seen);
        if (!answerEnd(seen, status))
            return;
        tellCondition(*status, seen);
        if (!answerHold(*status) || !answerTrouble(*status, seen))
            return;
        task.stageChanged(status->state == IPP_JSTATE_PROCESSING ? Stage::Printing
                                                                 : Stage::Waiting);
    }
}

std::optional<JobStatus> CupsJob::statusOf(const JobLook& seen) const
{
    const std::optional<JobStatus>& event = follower.lastEvent();
    if (!seen.job)
        return event && event->state >= IPP_JSTATE_CANCELED ? event : std::nullopt;
    // Once ended, the job's reasons as they were at its end: CUPS's answers keep a stale one.
    if (seen.job->state >= IPP_JSTATE_CANCELED && event && event->state == seen.job->state)
        return JobStatus{event->state, event->reasons, seen.job->message, seen.job->printerReasons,
                         seen.job->processed};
    return seen.job;
}

bool CupsJob::failToFollow()
{
    if (scheduler.timedOut())
        return failTakingBack(scheduler.failure());
    const QString said = cupsLastError() > IPP_STATUS_OK_CONFLICTING
                             ? QString::fromUtf8(cupsLastErrorString())
                             : QString();
    return fail({PrintFailure::Kind::JobNotFollowed, printer, said, takenBackOrKept()});
}

bool CupsJob::completed(const JobStatus& status)
{
    using Kind = PrintFailure::Kind;
    endedThere = true;
    if (status.reasons.contains(QLatin1String("job-completed-with-errors")))
        return fail({Kind::MaybeNotPrinted, printer});
    switch (follower.completion()) {
    case Completion::Printed:
        break;
    case Completion::PrinterRestarted:
        return fail({Kind::MaybeNotPrinted, printer});
    case Completion::CannotTell:
        return fail({Kind::NotConfirmed, printer});
    case Completion::NotConfirmedThere:
        return fail({Kind::NotConfirmed, printer, follower.nextServer()});
    }
    return end(Result::Completed);
}

void CupsJob::forget()
{
    if (!endedThere || job <= 0 || !scheduler.http() || scheduler.timedOut())
        return;
    // As cancel -x does; where the scheduler's policy keeps it from the job's owner, the
    // scheduler keeps the document as long as it is set to (README).
    scheduler.startExchange();
    cupsCancelJob2(scheduler.http(), destination.queue(), job, 1);
}

// The user's cancel: a job that printed all the same is told as printed.
bool CupsJob::answerCancel()
{
    const bool cancelled = takeBack();
    const JobLook seen = follower.look();
    const std::optional<JobStatus> status = statusOf(seen);
    if (seen.answered && status && status->state == IPP_JSTATE_COMPLETED)
        return completed(*status);
    if (cancelled || (status && status->state >= IPP_JSTATE_CANCELED)) {
        endedThere = true;
        return end(Result::Cancelled);
    }
    return fail({PrintFailure::Kind::NotTakenBack, printer, {}, PrintFailure::SentJob::Kept});
}

// A scheduler that does not answer in time is given up; one that went away is waited for a
// while, as one restarted by an upgrade or its administrator is heard again within moments.
bool CupsJob::answerSilence(const JobLook& seen)
{
    if (seen.answered) {
        Lasted(unheard, false);
        return true;
    }
    if (scheduler.timedOut())
        return failTakingBack(scheduler.failure());
    if (Lasted(unheard, true, SchedulerComesBack))
        return fail({PrintFailure::Kind::SchedulerLost, printer, {}, PrintFailure::SentJob::Kept});
    task.stageChanged(Stage::Reconnecting);
    return true;
}

bool CupsJob::answerEnd(const JobLook& seen, const std::optional<JobStatus>& status)
{
    if (seen.printerGone)
        return fail({PrintFailure::Kind::PrinterDeleted, printer});
    if (seen.restarted && !seen.job)
        return fail({PrintFailure::Kind::JobLost, printer});
    if (!status)
        return fail({PrintFailure::Kind::JobVanished, printer});
    using Kind = PrintFailure::Kind;
    switch (status->state) {
    case IPP_JSTATE_COMPLETED:
        return completed(*status);
    case IPP_JSTATE_CANCELED:
        endedThere = true;
        return fail({Kind::JobCancelled, printer, status->message, {}, status->reasons});
    case IPP_JSTATE_ABORTED:
        endedThere = true;
        return fail({Kind::JobAborted, printer, status->message, {}, status->reasons});
    default:
        return true;
    }
}

// While the job is at a printer, the printer is the one that prints it, as the job says: the
// member of a class, the queue itself; and only then does what its backend says of reaching it
// concern the job.
void CupsJob::tellCondition(const JobStatus& status, const JobLook& seen)
{
    PrinterCondition condition = seen.jobPrinter.value_or(seen.printer.condition);
    condition.unreachable = status.state == IPP_JSTATE_PROCESSING && SaysUnreachable(condition);
    if (condition == told)
        return;
    told = condition;
    task.printerConditionChanged(condition);
}

// A job held to be released is never taken back: it prints once released.
bool CupsJob::answerHold(const JobStatus& status)
{
    const std::optional<Result> hold = HoldOf(status);
    return !Lasted(held, hold.has_value()) || end(*hold);
}

bool CupsJob::answerTrouble(const JobStatus& status, const JobLook& seen)
{
    const PrinterCondition& condition = seen.jobPrinter.value_or(seen.printer.condition);
    const bool printerStopped = seen.printer.state == IPP_PSTATE_STOPPED;
    const QStringList errors = PrinterErrors(condition);
    const bool jobStopped = status.state == IPP_JSTATE_STOPPED;
    const bool inTrouble = !HoldOf(status) && (printerStopped || jobStopped || !errors.isEmpty());
    if (!Lasted(trouble, inTrouble))
        return true;
    const PrintFailure::SentJob sent = takenBackOrKept();
    if (printerStopped)
        return fail({PrintFailure::Kind::PrinterStopped, printer, {}, sent});
    if (!errors.isEmpty())
        return fail({PrintFailure::Kind::PrinterError, printer, condition.message, sent, errors});
    return fail({PrintFailure::Kind::JobStopped, printer, status.message, sent});
}

bool CupsJob::takeBack()
{
    scheduler.startExchange();
    const bool cancelled =
        cupsCancelJob2(scheduler.http(), destination.queue(), job, 0) == IPP_STATUS_OK;
    endedThere = endedThere || cancelled;
    return cancelled;
}

bool CupsJob::endedUnprinted()
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/jobs/%d", job);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-state");
    scheduler.startExchange();
    ipp_t* response = cupsDoRequest(scheduler.http(), request, "/");
    const int state = ippGetInteger(ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0);
    ippDelete(response);
    return state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED;
}

CupsPrintJob::CupsPrintJob()
    : scheduler([this] { return givenUp(); },
                [this] {
                    exchangeStarted(scheduler.server());
                    // A cancel queued meanwhile comes in before the exchange.
                    QCoreApplication::processEvents();
                })
{
    connect(this, &PrintJobEvents::ended, this, [this] { over = true; });
}

void CupsPrintJob::findPrinter()
{
    working = true;
    const auto idle = qScopeGuard([this] { working = false; });
    if (!scheduler.open())
        return endLooking(scheduler.failure());
    destination.emplace(scheduler);
    if (const std::optional<PrintFailure>& failure = destination->failure())
        return endLooking(*failure);
    if (cancelAsked)
        return ended({Result::Cancelled});
    printerFound(destination->name(), destination->page());
}

// A cancel while the printer was looked for is the end, whatever came of the looking: the waits
// it cut short fail.
void CupsPrintJob::endLooking(const PrintFailure& failure)
{
    ended(cancelAsked ? PrintEnd{Result::Cancelled} : PrintEnd{Result::Failed, failure});
}

void CupsPrintJob::send(const PrintDocument& document)
{
    if (over || !destination)
        return;
    working = true;
    sending = true;
    const auto idle = qScopeGuard([this] { working = false; });
    CupsJob job(*this, scheduler, *destination);
    if (job.send(document))
        job.follow();
}

void CupsPrintJob::cancel()
{
    if (over || cancelAsked)
        return;
    cancelAsked = true;
    if (waiting)
        waiting->quit();
    // Between the printer found and the document: nothing to take back.
    if (!working)
        ended({Result::Cancelled, std::nullopt, destination ? destination->name() : QString()});
}

bool CupsPrintJob::cancelledWithin(std::chrono::milliseconds interval)
{
    QCoreApplication::processEvents();
    if (!cancelAsked && !QThread::currentThread()->isInterruptionRequested() &&
        interval.count() > 0) {
        QEventLoop wait;
        QTimer::singleShot(interval, &wait, &QEventLoop::quit);
        waiting = &wait;
        wait.exec();
        waiting = nullptr;
    }
    return cancelAsked || QThread::currentThread()->isInterruptionRequested();
}

bool CupsPrintJob::givenUp()
{
    QCoreApplication::processEvents();
    return QThread::currentThread()->isInterruptionRequested() || (cancelAsked && !sending);
}

} // namespace

class CupsPrintSystem : public QObject, public PrintSystem
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KYUSEI_PRINT_SYSTEM_IID)
    Q_INTERFACES(PrintSystem)

public:
    PrintSystemJob* newJob() override { return new CupsPrintJob; }
};

#include "CupsPrintSystem.moc"
