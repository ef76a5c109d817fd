#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class Form1;
class PrintJob;
class PrintProgress;
class QListWidget;
struct PrintEnd;
class QPushButton;

// The result window: the readings shown so far, newest first, and the way to print the
// current one or to go back and correct the profile.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    explicit Form2(Form1& entryWindow);
    ~Form2() override;

    // Puts a reading (head and lines) above the earlier ones and shows the window.
    void ShowReading(const QStringList& reading);

    // Prints prntxt as the next line of the printout of the run under way, LinesPerPage lines a
    // page. The string of U+0000 alone ends the document instead and sends it to the printer.
    void PrintOut(const QString& prntxt);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Command_Click();
    void Command2_Click();
    // The print job's steps once the printer is known, and once it has ended.
    void PrintReading(const QStringList& lines);
    void PrintJobEnded(const PrintEnd& end);

    Form1& entry;
    QListWidget* List1;
    QPushButton* Command;
    QPushButton* Command2;

    std::unique_ptr<PrintJob> printJob;      // while a printout is under way
    std::unique_ptr<PrintProgress> progress; // the job's box, gone before the job
};
