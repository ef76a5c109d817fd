#pragma once

#include "printing/PrintFailure.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/PdfFile.h"
#include "tests/support/PrintQueue.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class SchedulerProxy;

// Where the test pressed 中止, among the states the box showed.
extern const QString CancelPressed;
// The system's words in a failure, which the test cannot know.
extern const QString AnyDetail;

// What the user is to be told of failure, exactly; the words in brackets may be anything where
// they are AnyDetail, and so may the seconds of a wait whose detail is AnyDetail.
QRegularExpression Told(const PrintFailure& failure);
bool ToldOneOf(const QString& text, const QList<PrintFailure>& failures);

// The progress box's state line, and what it says of the printer while it shows anything.
QString StateShown(QWidget& progress);
QString PrinterStateShown(QWidget& progress);
// Whether the box says the job is at the printer: sent, with a job number to follow.
bool ShowsTheJobSent(QWidget& progress);

// A print run as the user saw it.
struct SeenRun {
    // The progress box's state line at each change, followed by 「［中止］」 while 中止 can be
    // pressed; CancelPressed where the test pressed it.
    QStringList shown;
    QStringList told;    // the message boxes after it, each answered with OK
    bool gaveUp = false; // the box was still up at the time limit, and 中止 ended it
};

// Presses 中止 as a user does, noting where.
void PressCancel(QWidget& progress, SeenRun& seen);

// Presses print in the result window driver shows and watches the run, every 20 ms while it
// lets events through; look is called at each look while the progress box is up, to act as a
// user does. A box still up after limit is ended with 中止. Where KYUSEI_SHOTS names a folder,
// the box is kept there as painted at each change, for a person to look at.
SeenRun WatchPrintRun(ReadingDriver& driver,
                      const std::function<void(QWidget& progress, SeenRun& seen)>& look,
                      std::chrono::milliseconds limit);

// Presses print in the result window driver shows, as a user does, answers 「印刷が終了しました」
// and gives the page queue printed (FinishedJobPdf). Anything else fails the running test, and
// the PDF given is of no file.
PdfFile PrintedPdf(ReadingDriver& driver, const PrintQueue& queue);

// The entry window after a finished print: cleared for the next person.
void VerifyReset(const ReadingDriver& driver);
// The windows after a failed or cancelled print: everything as it was, to print again.
void VerifyKept(const ReadingDriver& driver);

// The program's print jobs reach the scheduler through the proxy while this lives. The test's
// own questions on the main thread keep going straight: libcups keeps its server per thread,
// and the test set the main thread's before.
class ThroughProxy
{
public:
    explicit ThroughProxy(const SchedulerProxy& proxy);
    ~ThroughProxy();
    ThroughProxy(const ThroughProxy&) = delete;
    ThroughProxy& operator=(const ThroughProxy&) = delete;

private:
    QByteArray direct;
};
