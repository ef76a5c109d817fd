#pragma once

#include <QString>

// Why a printout did not print; PrintFailureText says it to the user.
struct PrintFailure {
    enum class Kind {
        // Drawing the document
        DocumentNotStarted,
        PageNotStarted,
        DocumentNotEnded,
        DocumentAlreadyFinished,
        NoPrintModule, // the part that talks to CUPS did not load; detail: the loader's words
        // Talking to the scheduler
        NoScheduler,
        SchedulerTimedOut, // one exchange had no answer; detail: the seconds it waited, if known
        SchedulerSilent,   // the job heard nothing at all from its thread
        SchedulerError,    // detail: what CUPS says
        SchedulerLost,     // its connection went during a job and did not come back
        // The printer and the job
        NoDefaultPrinter, // printer: the one the user's settings name, where they name one
        PrinterNotAccepting,
        PrinterStopped,
        JobRefused,   // detail: what CUPS says
        JobCancelled, // at the printer, not by the user
        JobAborted,
        PrinterError,
        JobStopped,
        NotTakenBack, // the user's cancel did not reach the job
        JobLost,      // the scheduler started again and knows the job no more
        JobVanished,  // gone from the scheduler, which never said how it ended
        PrinterDeleted,
        // The job completed, with the signs a printer restarted during it leaves.
        MaybeNotPrinted,
    };
    // What became of a document already sent.
    enum class SentJob { None, TakenBack, Kept };

    Kind kind = Kind::NoDefaultPrinter;
    QString printer{}; // "queue" or "queue/instance", where one is concerned
    QString detail{};  // what the system or CUPS says, when it says anything
    SentJob sent = SentJob::None;
};

// What to tell the user: 「印刷できませんでした。」, then why, and what became of a document
// already sent; numbers written as number writes them.
QString PrintFailureText(const PrintFailure& failure, QString (*number)(int));
