#pragma once

#include "printing/PrinterCondition.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class SchedulerConnection;

// What the scheduler says of a job: from an answer on it, or from its last event.
struct JobStatus {
    int state = 0;
    QStringList reasons;
    QString message; // what CUPS says in words, if anything
    // The printer's reasons as the job last saw them.
    QStringList printerReasons;
    bool processed = false; // it went to the printer at some time
};

// What the scheduler says of the job's printer.
struct PrinterStatus {
    int state = 0;
    PrinterCondition condition;
    QByteArray deviceUri;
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
    PrinterStatus printer;
};

// One job followed at the scheduler as CUPS's own clients follow one: a subscription to its
// printer's events, pulled as ippget pulls them, so that a job that ends and is purged at once
// still says how it ended; the job known by its uuid as well as its number, so that a number
// the scheduler gives again after a restart is never taken for it; and the status of every
// answer checked.
class JobFollower
{
public:
    JobFollower(SchedulerConnection& scheduler, const char* queue);
    // Cancels the subscription.
    ~JobFollower();
    JobFollower(const JobFollower&) = delete;
    JobFollower& operator=(const JobFollower&) = delete;

    // Before the job is sent, so that none of its events is missed. Where the scheduler takes
    // no subscription, the job is followed by its answers alone.
    void subscribe();
    // The job once sent: its uuid is read. False when the scheduler did not answer.
    bool follow(int job);
    // Pulls the events since the last look, and asks on the job and its printer.
    JobLook look();
    // The job's last state as its events told it, even after the scheduler forgot the job.
    const std::optional<JobStatus>& lastEvent() const { return eventSeen; }
    // Whether the printer began reporting, during the job, that it had lost the job CUPS sent
    // it: what CUPS's ipp backend reports when the printer restarted and no longer knows it,
    // before it marks the job completed.
    bool printerLostTheJob() const { return lostAppeared; }

private:
    enum class Pull { Heard, SubscriptionGone, NoAnswer };
    Pull pullEvents();
    bool takeEvent(ipp_t* response, ipp_attribute_t*& attribute);
    void notePrinterReasons(const QStringList& reasons);

    SchedulerConnection& scheduler;
    QByteArray queue;
    QByteArray printerUri;
    QByteArray token; // the subscription's user data: tells its events from another's
    int subscription = 0;
    int nextSequence = 1;
    int jobId = 0;
    QByteArray jobUuid;
    std::optional<JobStatus> eventSeen;
    bool lostBefore = false; // reported already before the job started
    bool reasonsSeen = false;
    bool lostAppeared = false;
};
