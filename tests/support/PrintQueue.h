#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// A queue of the tests' private scheduler, asked and changed through libcups as any client
// would, independently of the printing code under test.
class PrintQueue
{
public:
    explicit PrintQueue(const QString& name) : queueName(name) {}

    // The highest job number the queue has had; jobs printed later have higher ones.
    int lastJob() const;
    // The jobs after the given job number, completed or not.
    QList<int> jobsAfter(int job) const;
    // The IPP job state (ipp_jstate_t), or nothing for a job the queue does not know.
    std::optional<int> jobState(int job) const;
    // Waits, within a generous limit, until the job has completed, been cancelled or aborted,
    // and returns its last state.
    std::optional<int> waitUntilDone(int job) const;
    // The file the queue's file device writes, from its device URI.
    QString outputFile() const;
    // The printer's IPP state (ipp_pstate_t) and its state reasons, as the scheduler says now.
    std::optional<int> printerState() const;
    QStringList reasons() const;

    // Each returns whether the scheduler did it.
    bool stop() const;
    bool resume() const;
    bool reject() const;
    bool accept() const;
    // Releases a held job, as a user does at the printer.
    bool release(int job) const;
    // Cancels every job the queue still has.
    bool cancelAll() const;

private:
    bool administer(int operation, int job = 0) const;

    QString queueName;
};

// A subscription the scheduler holds, anyone's, as Get-Subscriptions lists it.
struct HeldSubscription {
    int id = 0;
    int leaseSeconds = 0; // 0: leased for good
    int job = 0;          // the job it is of, or 0 for a printer's
};

// Every subscription the scheduler holds on queue's printer and its jobs, not only this
// process's (my-subscriptions false).
QList<HeldSubscription> HeldSubscriptions(const QString& queue);

// Makes another queue the default for this process while it lives, as a user's PRINTER
// setting does; an empty name leaves the scheduler's default.
class DefaultQueue
{
public:
    explicit DefaultQueue(const QString& name)
    {
        if (!name.isEmpty())
            qputenv("PRINTER", name.toUtf8());
    }
    ~DefaultQueue() { qunsetenv("PRINTER"); }
    DefaultQueue(const DefaultQueue&) = delete;
    DefaultQueue& operator=(const DefaultQueue&) = delete;
};
