#pragma once

#include "printing/PrintFailure.h"
#include "printing/PrintJob.h"
#include "printing/PrintWords.h"
#include "reading/ReadingTexts.h"

#include <QStringList>
#include <functional>
#include <optional>

struct PrintOutcome {
    PrintJob::Result result = PrintJob::Result::Running;
    std::optional<PrintFailure> failure;
    QString hang; // what did not end in time

    QString said() const { return failure ? PrintFailureText(*failure, FullWidthNumber) : hang; }
};

// Prints the lines on the default destination through the program's own print job: finds the
// printer, draws for its paper, sends, and follows the job to its end. beforeSending runs just
// before the document goes.
PrintOutcome PrintAsTheProgramDoes(const QStringList& lines,
                                   const std::function<void()>& beforeSending = {});
