#pragma once

#include "printing/PrintStageAndResult.h"
#include "printing/PrinterCondition.h"

#include <QDialog>
#include <QString>

class PrintJob;
class QLabel;
class QPushButton;

// The small modal box of a print job: 「印刷しています…」, the printer and what CUPS says of
// the job, and 「中止」, which takes the job back. Its frame's close and Esc do the same. It
// shows what the job's signals carry, in the print words; whoever started the job closes it once
// the job has ended.
class PrintProgress : public QDialog
{
    Q_OBJECT
public:
    PrintProgress(PrintJob& followed, QWidget* parent);

    void reject() override;

private:
    void say(const QString& printer, PrintStage stage, const PrinterCondition& condition);

    PrintJob& job;
    // What the job has told so far.
    QString printerName;
    PrintStage stage = PrintStage::LookingForPrinter;
    PrinterCondition condition;

    QLabel* printer;
    QLabel* state;
    QLabel* printerState; // what the printer's queue says of it, while there is anything
    QPushButton* cancelButton;
};
