#pragma once

#include "printing/PrintFailure.h"
#include "printing/PrintStageAndResult.h"
#include "printing/PrinterCondition.h"

#include <QByteArray>

#include <QObject>
#include <QPageLayout>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <thread>

class PrintJobTask;

// One document on the default printer, from finding the printer to the printer having printed
// it. Every exchange with CUPS happens on a thread of the job's own and is bounded, so the
// caller's event loop never waits for the scheduler; what happens comes back as signals.
// A job that cannot print is cancelled, so that nothing comes out later unasked; one held at the
// printer to be released is left there, in the printing system's hands.
class PrintJob : public QObject
{
    Q_OBJECT
public:
    using Stage = PrintStage;
    using Result = PrintResult;

    explicit PrintJob(QObject* parent = nullptr);
    // A job still running is cancelled; its thread ends on its own, and the program's end waits
    // a few seconds for it, so that the cancel reaches the scheduler.
    ~PrintJob() override;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Looks for the default destination: printerFound, or ended with a failure.
    void start();
    // After printerFound: sends pdf, laid out for page(), and follows it until it has printed
    // or failed.
    void send(const QByteArray& pdf, const QString& title);
    // Takes the job back: ended, Cancelled (Completed when it had printed already).
    void cancel();

    // "queue" or "queue/instance", once found.
    QString printerName() const { return printer; }
    const QPageLayout& page() const { return layout; }
    Stage stage() const { return currentStage; }
    Result result() const { return currentResult; }
    // The job's number at the scheduler, once sent; 0 before.
    int jobNumber() const { return number; }
    // What the printer's queue says of the printer, while the job is on it.
    const PrinterCondition& printerCondition() const { return printerState; }
    // Why the job failed, once result() is Failed.
    const std::optional<PrintFailure>& failure() const { return whyFailed; }

signals:
    void printerFound();
    void stageChanged(PrintJob::Stage stage);
    void printerConditionChanged();
    void ended();

private:
    void onPrinterFound(const QString& name, const QPageLayout& page);
    void onStage(Stage stage);
    void onCondition(const PrinterCondition& condition);
    void onExchangeStarted();
    void onEnded(Result result, const std::optional<PrintFailure>& failure);
    void onSilence();

    // What the job shares with its thread, which may outlive the job.
    std::shared_ptr<PrintJobTask> task;
    std::thread worker;
    QTimer watchdog;
    bool sent = false;
    QString printer;
    QPageLayout layout;
    Stage currentStage = Stage::LookingForPrinter;
    Result currentResult = Result::Running;
    int number = 0;
    PrinterCondition printerState;
    std::optional<PrintFailure> whyFailed;
};
