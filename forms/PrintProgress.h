#pragma once

#include <QDialog>

class PrintJob;
class QLabel;
class QPushButton;

// The small modal box of a print run: 「印刷しています…」, the printer and what CUPS says of
// the job, and 「中止」, which takes the job back. Its frame's close and Esc do the same.
class PrintProgress : public QDialog
{
    Q_OBJECT
public:
    PrintProgress(PrintJob& followed, QWidget* parent);

    // Shows the box and runs its events until the job has found its printer (true) or has
    // ended (false, and the box is gone).
    bool waitForPrinter();
    // Runs the box's events until the job has ended, then closes it.
    void waitForEnd();

    void reject() override;

private:
    void showStage();
    void waitUntil(bool (*isOver)(const PrintJob&));

    PrintJob& job;
    QLabel* printer;
    QLabel* state;
    QPushButton* cancelButton;
};
