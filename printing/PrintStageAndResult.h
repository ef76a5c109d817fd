#pragma once

// Where a print job is, and how it ended.
// Reconnecting: the scheduler went away during the job, and is waited for to come back.
enum class PrintStage { LookingForPrinter, Sending, Waiting, Printing, Cancelling, Reconnecting };
// Held…: the job waits at the printer until someone releases it there (or its time comes), or
// until the user gives the printer's credentials; HeldInQueue: in this computer's own queue,
// until someone releases it there.
enum class PrintResult {
    Running,
    Completed,
    HeldForRelease,
    HeldForAuthentication,
    HeldInQueue,
    Failed,
    Cancelled
};
