#pragma once

#include "forms/Form1.h"
#include "harness/ModalBoxes.h"

#include <QStringList>

#include <functional>
#include <memory>

class Form2;
class QLineEdit;
class QListWidget;
class QPushButton;

// Text as an input method commits it into widget: how a user's typing of Japanese arrives.
void CommitText(QWidget* widget, const QString& text);

// The texts of a list box, top to bottom.
QStringList Items(const QListWidget* list);

// A left click on a list's row where the pointer would give it, after scrolling the row into
// view as a user does.
void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {});

// The print progress box when it is the modal window, or null. A message box there instead
// is answered OK, its text added to told, as a user reads and closes it.
QWidget* ProgressBoxAnswering(QStringList& told);

// Every file of a reading one line long: enough for what a print does with it.
QStringList OneLine(const QString& name);

// Drives the program's windows as a user does: the entry window on a given texts folder,
// the name typed through the input method, the start button and its confirmation.
class ReadingDriver
{
public:
    // Opens the entry window, active, with the name typed.
    void open(const QString& textsFolder, const QString& name);
    void close() { entry.reset(); }

    // Writes a reading of 1979-01-01 in textsFolder, its lines from linesOf, and shows it for
    // テスト as a user does: true once the result window is up.
    bool showReading(const QString& textsFolder,
                     const std::function<QStringList(const QString& name)>& linesOf = OneLine);

    void typeName(const QString& name);
    // Presses the start button and answers the confirmation with button.
    SeenBox start(QMessageBox::StandardButton button);

    Form1* form1() const { return entry.get(); }
    Form2* form2() const; // null until the first reading was shown
    QLineEdit* text1() const;
    QListWidget* list1(int index) const;
    QPushButton* command1() const;
    QListWidget* resultList() const;
    QPushButton* printButton() const;
    QPushButton* backButton() const;

    // Runs events until the print run that the print button started is over as the user sees
    // it: the buttons usable again and no box open; false when it was not within patience
    // milliseconds.
    bool waitForPrintRun(int patience = 90000) const;

private:
    std::unique_ptr<Form1> entry;
};
