#pragma once

#include "tests/support/PdfFile.h"
#include "tests/support/PrintQueue.h"

// The one job printed on queue since job number before, once it has completed, as the PDF
// its file device wrote. Anything else (no job, several, one that did not complete) fails the
// running test, and the PDF returned is of no file.
PdfFile FinishedJobPdf(const PrintQueue& queue, int before);

// The document of a job as the program sent it, before the queue's filters: the private
// scheduler's queues with a driver keep a copy as they start on it (private-cupsd.sh).
PdfFile SentPdf(int job);
