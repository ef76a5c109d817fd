#pragma once

#include "printing/LinePrinter.h"
#include "printing/PrintFailure.h"
#include "printing/PrintJob.h"

#include <QStringList>
#include <functional>
#include <optional>

// Draws the lines as the program does, a new page asked after every full page.
std::optional<PrintFailure> DrawAsTheProgramDoes(LinePrinter& printer, const QStringList& lines);

struct PrintOutcome {
    PrintJob::Result result = PrintJob::Result::Running;
    std::optional<PrintFailure> failure;
    QString hang; // what did not end in time

    QString said() const { return failure ? PrintFailureText(*failure) : hang; }
};

// Prints the lines on the default destination as the program does: finds the printer, draws
// for its paper, sends, and follows the job to its end. beforeSending runs just before the
// document goes.
PrintOutcome PrintAsTheProgramDoes(const QStringList& lines,
                                   const std::function<void()>& beforeSending = {});
