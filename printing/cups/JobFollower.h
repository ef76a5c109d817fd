#pragma once

#include "printing/PrinterCondition.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class SchedulerConnection;

// What the scheduler says of a job: from an answer on it, or from its last event.
struct JobStatus {
    int state = 0;
    QStringList reasons;
    QString message; // what CUPS says in words, if anything
    // The reasons of the printer that prints it as the job last saw them.
    QStringList printerReasons;
    bool processed = false; // it went to the printer at some time
};

// What the scheduler says of a printer.
struct PrinterStatus {
    int state = 0;
    PrinterCondition condition;
};

// One look at a job and its printer.
struct JobLook {
    // No answer at all: the connection is gone, or the exchange ran out of time.
    bool answered = true;
    // The scheduler no longer knows the subscription made before the job was sent, or gave the
    // job's number to a job of another uuid: it started again since.
    bool restarted = false;
    bool printerGone = false;
    // The job as the scheduler answers on it now; nothing once it knows no such job of ours.
    std::optional<JobStatus> job;
    // The queue the job was sent to.
    PrinterStatus printer;
    // The printer that prints it, as the job says while it is there: the member of a class, or
    // the queue itself.
    std::optional<PrinterCondition> jobPrinter;
};

// What the signs of a completed job's own say of its page.
enum class Completion {
    Printed,
    // The printer's queue began, during the job, to say that the printer lost a job.
    PrinterRestarted,
    // The queue said so all along, from an earlier job: it cannot tell this one's end.
    CannotTell,
    // Forwarded to another scheduler, which does not confirm that it printed there.
    NotConfirmedThere,
};

// One job followed at the scheduler as CUPS's own clients follow one: subscriptions to the
// job's and its printer's events, rented for minutes and renewed while the job lasts, pulled as
// ippget pulls them, so that a job that ends and is purged at once still says how it ended; the
// job known by its uuid as well as its number, so that a number the scheduler gives again after
// a restart is never taken for it; the status of every answer checked; and the signs the job
// leaves of its own, so that its end is judged by them and never by what its printer said
// before it.
class JobFollower
{
public:
    JobFollower(SchedulerConnection& scheduler, const char* queue);
    // Cancels the printer's subscription.
    ~JobFollower();
    JobFollower(const JobFollower&) = delete;
    JobFollower& operator=(const JobFollower&) = delete;

    // Before the job is sent, so that none of its printer's events is missed. Where the
    // scheduler takes no subscription, the job is followed by its answers alone.
    void subscribe();
    // The job once sent: its uuid is read. False when the scheduler did not answer, or did not
    // say which job it is.
    bool follow(int job);
    // Pulls the events since the last look, and asks on the job and its printer.
    JobLook look();
    // The job's last state as its events told it, even after the scheduler forgot the job.
    const std::optional<JobStatus>& lastEvent() const { return eventSeen; }
    // For a job that completed: what its signs say of its page. Asks the scheduler the job was
    // forwarded to, if it was.
    Completion completion();
    // The scheduler the job was forwarded to, as the queue's device names it; empty if none.
    QString nextServer() const;
    // Cancels the printer's subscription now; the job's own ends with the job.
    void unsubscribe();

private:
    struct Subscription {
        int id = 0;
        int nextSequence = 1;
        bool forJob = false;
    };
    // What came of a pull: events, none, the subscription gone, or another's under its number.
    enum class Pull { Heard, Gone, Foreign, NoAnswer };
    static bool Restarted(Pull pulled);
    int createSubscription(ipp_op_t operation);
    void subscribeToTheJob();
    void renewWhenDue();
    void cancel(Subscription& subscription);
    Pull pullEvents();
    Pull pull(Subscription& subscription);
    Pull stillOurs(const Subscription& subscription);
    // Whether a subscription's user data is that of this follower's: another client's under
    // the same number, after a restart, is not.
    bool isOurs(const QByteArray& userData) const;
    bool takeEvent(ipp_t* response, ipp_attribute_t*& attribute, Subscription& from);
    // The parts of one look.
    bool askOnTheJob(JobLook& seen);
    bool askOnThePrinter(JobLook& seen);
    // A printer's reasons, as one of the job's signs.
    void notePrinterReasons(const QString& printer, const QStringList& reasons);
    bool askTheNextServer();

    SchedulerConnection& scheduler;
    QByteArray queue;
    QByteArray printerUri;
    QByteArray token; // the subscriptions' user data: tells their events from another's
    Subscription printerEvents;
    Subscription jobEvents{0, 1, true};
    bool jobSubscriptionAsked = false;
    QElapsedTimer renewed;
    int jobId = 0;
    QByteArray jobUuid;
    QByteArray deviceUri;
    std::optional<JobStatus> eventSeen;
    // Whether a printer of the job (its queue, the member that prints it) was seen without the
    // sign of a lost job, with it, and with it after without.
    struct LostJobSign {
        bool without = false;
        bool with = false;
        bool appeared = false;
    };
    QHash<QString, LostJobSign> lostJobSigns;
    bool forwarded = false; // the queue passed the job on to another scheduler
};
