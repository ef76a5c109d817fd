#pragma once

#include <QDialog>

class PrintRun;
class QLabel;
class QPushButton;

// The small modal box of a print run: 「印刷しています…」, the printer and what CUPS says of
// the job, and 「中止」, which takes the job back. Its frame's close and Esc do the same. It
// follows the run's signals; whoever started the run closes it once the run has ended.
class PrintProgress : public QDialog
{
    Q_OBJECT
public:
    PrintProgress(PrintRun& followed, QWidget* parent);

    void reject() override;

private:
    void showStage();

    PrintRun& run;
    QLabel* printer;
    QLabel* state;
    QLabel* printerState; // what the printer's queue says of it, while there is anything

    QPushButton* cancelButton;
};
