#pragma once

#include "printing/PrintFailure.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class Form1;
class LinePrinter;
class PrintJob;
class QListWidget;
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

    // Prints prntxt as the next line of the printout, LinesPerPage lines a page. A string made of
    // the single character 0 ends the document instead and sends it to the printer.
    void PrintOut(const QString& prntxt);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Command_Click();
    void Command2_Click();

    Form1& entry;
    QListWidget* List1;
    QPushButton* Command;
    QPushButton* Command2;

    std::int16_t lineCounter = 0; // lines on the current printed page
    QString lineBuffer;           // the line being printed
    std::unique_ptr<LinePrinter> printer;
    PrintJob* printJob = nullptr; // the run's job, on whose printer's paper the lines go
    std::optional<PrintFailure> printFailure;
    bool printing = false;
};
