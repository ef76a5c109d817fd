#pragma once

#include "LinePrinter.h"
#include "PrintJob.h"

#include <QPageLayout>
#include <QStringList>
#include <functional>
#include <optional>

// The page rule of the program's printouts.
constexpr int LinesPerPage = 61;

// Draws the lines as the program does, a new page asked after every full page.
std::optional<QString> DrawAsTheProgramDoes(LinePrinter& printer, const QStringList& lines);

struct PrintOutcome {
    PrintJob::Result result = PrintJob::Result::Running;
    QString failure;
};

// Prints the lines on the default destination as the program does: finds the printer, draws
// for its paper, sends, and follows the job to its end. beforeSending runs just before the
// document goes.
PrintOutcome PrintAsTheProgramDoes(const QStringList& lines,
                                   const std::function<void()>& beforeSending = {});
