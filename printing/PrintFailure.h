#pragma once

#include <QString>
#include <QStringList>

// Why a printout did not print; PrintFailureText (printing/PrintWords.h) says it to the user.
struct PrintFailure {
    enum class Kind {
        // Drawing the document
        DocumentNotStarted,
        PageNotStarted,
        DocumentNotEnded,
        DocumentAlreadyFinished,
        // The part that talks to CUPS, the plugin beside the program, cannot be used; detail: its
        // path, and for NoPrintModule the loader's words, which name it.
        PrintModuleMissing,
        PrintModuleIsAFolder,
        PrintModuleUnreadable,
        PrintModuleEmpty,
        PrintModuleTruncated,
        PrintModuleNotAPlugin, // a file of some other kind, or a plugin of another program
        PrintModuleOfAnotherBuild,
        NoPrintModule, // it did not load, for a reason of the loader's
        // Talking to the scheduler
        NoScheduler,
        SchedulerTimedOut, // one exchange had no answer; detail: the seconds it waited, if known
        SchedulerSilent,   // the job's thread was not heard; detail: the seconds, if known
        SchedulerError,    // detail: what CUPS says
        SchedulerLost,     // its connection went during a job and did not come back
        EncryptionFailed,  // no encrypted connection (TLS) could be had; detail: what CUPS says
        LoginNeeded,       // the server asks for a user name and password
        // The printer and the job
        // printer: the one the user's settings name, where they name one; detail: the setting
        // that names it (PRINTER, LPDEST or an lpoptions file)
        NoDefaultPrinter,
        PrinterNotAccepting,
        PrinterStopped,
        JobRefused,   // detail: what CUPS says
        JobCancelled, // at the printer, not by the user
        JobAborted,
        PrinterError,
        JobStopped,
        NotTakenBack, // the user's cancel did not reach the job
        JobLost,      // the scheduler started again and knows the job no more
        // The scheduler did not say which job it made (its uuid), so that its end could not be
        // told from another's; detail: what CUPS says, if anything.
        JobNotFollowed,
        PrinterDeleted,
        // Not told as printed, nor as failed: whether it printed, only the paper tells.
        // Gone from the scheduler, which never said how it ended.
        JobVanished,
        // The job completed, with the signs a printer restarted during it leaves.
        MaybeNotPrinted,
        // The job completed, but nothing of its own confirms that it printed: its printer said,
        // from before it, that it had lost a job, or (detail: the scheduler's host and port) the
        // scheduler it was passed on to does not confirm that it printed there.
        NotConfirmed,
    };
    // What became of a document already sent.
    enum class SentJob { None, TakenBack, Kept };

    Kind kind = Kind::NoDefaultPrinter;
    QString printer{}; // "queue" or "queue/instance", where one is concerned
    QString detail{};  // what the system or CUPS says, when it says anything
    SentJob sent = SentJob::None;
    // The printer's or the job's reasons as CUPS names them (media-empty-error…), told in words
    // where CUPS gives no detail of its own.
    QStringList reasons{};
    // "host:port" of the print server where it is another computer than this one, so that the
    // user knows which one to look at; empty for this computer's own scheduler.
    QString server{};
};
