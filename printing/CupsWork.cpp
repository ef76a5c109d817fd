// The part of a print job that talks to CUPS, built as a module of its own that the program
// loads at its first print.
#include "printing/DefaultDestination.h"
#include "printing/JobFollower.h"
#include "printing/PrintWork.h"
#include "printing/PrinterReach.h"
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
    void jobSent(int number) { link.jobSent(link.job, number); }
    void printerCondition(const PrinterCondition& condition)
    {
        link.printerCondition(link.job, condition.reasons.join(QLatin1Char(',')).toUtf8().constData(),
                              condition.message.toUtf8().constData(), condition.unreachable ? 1 : 0);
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

// What CUPS says: words rather than keywords where it has them, nothing for its "none".
QString Said(const QString& message, const QString& keywords = QString())
{
    const QString said = message.isEmpty() ? keywords : message;
    return said == QStringLiteral("none") ? QString() : said;
}

// How long a scheduler that went away during a job is waited for to come back.
constexpr std::chrono::milliseconds SchedulerComesBack(10000);

// Whether a state seen now has lasted grace; since is valid while it lasts.
bool Lasted(QElapsedTimer& since, bool seen, std::chrono::milliseconds grace = TroubleGrace)
{
    if (!seen)
        since.invalidate();
    else if (!since.isValid())
        since.start();
    return since.isValid() && since.elapsed() >= grace.count();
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

    JobFollower follower(scheduler, destination.queue());
    follower.subscribe();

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
    link.jobSent(job);
    follower.follow(job);

    // Takes the job back; whether it is gone for good.
    const auto takeBack = [&] {
        scheduler.startExchange();
        return cupsCancelJob2(scheduler.http(), destination.queue(), job, 0) == IPP_STATUS_OK;
    };
    const auto fate = [](bool takenBack) {
        return takenBack ? PrintFailure::SentJob::TakenBack : PrintFailure::SentJob::Kept;
    };
    // The job as the scheduler answers on it, else as its last event told, once the scheduler
    // forgot it.
    const auto statusOf = [&follower](const JobLook& seen) -> std::optional<JobStatus> {
        const std::optional<JobStatus>& event = follower.lastEvent();
        if (!seen.job)
            return event && event->state >= IPP_JSTATE_CANCELED ? event : std::nullopt;
        // Once ended, the job's reasons as they were at its end: CUPS's answers keep a stale one.
        if (seen.job->state >= IPP_JSTATE_CANCELED && event && event->state == seen.job->state)
            return JobStatus{event->state, event->reasons, seen.job->message,
                             seen.job->printerReasons, seen.job->processed};
        return seen.job;
    };
    // A completion with the signs a printer leaves that restarted in the middle of the job.
    const auto completed = [&](const JobStatus& status) {
        if (follower.printerLostTheJob() ||
            status.reasons.contains(QLatin1String("job-completed-with-errors")))
            return link.fail({PrintFailure::Kind::MaybeNotPrinted, printer});
        link.end(Result::Completed);
    };
    link.stage(Stage::Waiting);
    // Each valid while the job is held to be released, or it or its printer is in trouble, or
    // the scheduler cannot be reached.
    QElapsedTimer held;
    QElapsedTimer trouble;
    QElapsedTimer unheard;
    PrinterReach reach;
    PrinterCondition told;
    for (bool first = true;; first = false) {
        if (link.cancelledWithin(first ? std::chrono::milliseconds(0) : FollowInterval)) {
            const bool cancelled = takeBack();
            const JobLook seen = follower.look();
            const std::optional<JobStatus> status = statusOf(seen);
            if (seen.answered && status && status->state == IPP_JSTATE_COMPLETED)
                return completed(*status);
            if (cancelled || (status && status->state >= IPP_JSTATE_CANCELED))
                return link.end(Result::Cancelled);
            return link.fail(
                {PrintFailure::Kind::NotTakenBack, printer, {}, PrintFailure::SentJob::Kept});
        }
        const JobLook seen = follower.look();
        if (!seen.answered) {
            if (scheduler.timedOut()) {
                PrintFailure lost = scheduler.failure();
                lost.sent = fate(takeBack());
                return link.fail(lost);
            }
            // Gone: started again, as an upgrade or an administrator restarts it, it is heard
            // again within moments.
            if (Lasted(unheard, true, SchedulerComesBack))
                return link.fail({PrintFailure::Kind::SchedulerLost, printer, {},
                                  PrintFailure::SentJob::Kept});
            link.stage(Stage::Reconnecting);
            continue;
        }
        Lasted(unheard, false);
        if (seen.printerGone)
            return link.fail({PrintFailure::Kind::PrinterDeleted, printer});
        if (seen.restarted && !seen.job)
            return link.fail({PrintFailure::Kind::JobLost, printer});
        const std::optional<JobStatus> status = statusOf(seen);
        if (!status)
            return link.fail({PrintFailure::Kind::JobVanished, printer});
        const QString ended = Said(status->message, status->reasons.join(QStringLiteral(", ")));
        switch (status->state) {
        case IPP_JSTATE_COMPLETED:
            return completed(*status);
        case IPP_JSTATE_CANCELED:
            return link.fail({PrintFailure::Kind::JobCancelled, printer, ended});
        case IPP_JSTATE_ABORTED:
            return link.fail({PrintFailure::Kind::JobAborted, printer, ended});
        default:
            break;
        }
        PrinterCondition condition = seen.printer.condition;
        // Only while the job is at the printer is the printer the one to look at.
        condition.unreachable = status->state == IPP_JSTATE_PROCESSING &&
                                reach.unreachable(condition, seen.printer.deviceUri);
        if (condition != told) {
            told = condition;
            link.printerCondition(condition);
        }
        // A job held to be released is never taken back: it prints once released.
        const std::optional<Result> hold = HoldOf(*status);
        if (Lasted(held, hold.has_value()))
            return link.end(*hold);
        const bool printerStopped = seen.printer.state == IPP_PSTATE_STOPPED;
        const QStringList errors = PrinterErrors(condition);
        const bool jobStopped = status->state == IPP_JSTATE_STOPPED;
        if (Lasted(trouble, !hold && (printerStopped || jobStopped || !errors.isEmpty()))) {
            const PrintFailure::SentJob sent = fate(takeBack());
            if (printerStopped)
                return link.fail({PrintFailure::Kind::PrinterStopped, printer, {}, sent});
            if (!errors.isEmpty())
                return link.fail({PrintFailure::Kind::PrinterError, printer,
                                  Said(condition.message, errors.join(QStringLiteral(", "))),
                                  sent});
            return link.fail(
                {PrintFailure::Kind::JobStopped, printer, Said(status->message), sent});
        }
        link.stage(status->state == IPP_JSTATE_PROCESSING ? Stage::Printing : Stage::Waiting);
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
