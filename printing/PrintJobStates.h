#pragma once

// A print job's stages and ends, numbered alike in the program and in its CUPS module, which
// pass them to each other as plain numbers.
// Reconnecting: the scheduler went away during the job, and is waited for to come back.
enum class PrintStage : int {
    LookingForPrinter,
    Sending,
    Waiting,
    Printing,
    Cancelling,
    Reconnecting
};
// Held…: the job waits at the printer until someone releases it there (or its time comes), or
// until the user gives the printer's credentials; HeldInQueue: in this computer's own queue,
// until someone releases it there.
enum class PrintResult : int {
    Running,
    Completed,
    HeldForRelease,
    HeldForAuthentication,
    HeldInQueue,
    Failed,
    Cancelled
};
