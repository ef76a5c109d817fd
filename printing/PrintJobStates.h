#pragma once

// A print job's stages and ends, numbered alike in the program and in its CUPS module, which
// pass them to each other as plain numbers.
enum class PrintStage : int { LookingForPrinter, Sending, Waiting, Printing, Cancelling };
// Held…: the job waits at the printer until someone releases it there (or its time comes), or
// until the user gives the printer's credentials.
enum class PrintResult : int {
    Running,
    Completed,
    HeldForRelease,
    HeldForAuthentication,
    Failed,
    Cancelled
};
