#pragma once

// Where a print job is, and how it ended.
enum class PrintStage { LookingForPrinter, Sending, Waiting, Printing, Cancelling };
// Held…: the job waits at the printer until someone releases it there (or its time comes), or
// until the user gives the printer's credentials.
enum class PrintResult {
    Running,
    Completed,
    HeldForRelease,
    HeldForAuthentication,
    Failed,
    Cancelled
};
