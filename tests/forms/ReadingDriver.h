#pragma once

#include "forms/Form1.h"
#include "harness/ModalBoxes.h"

#include <QStringList>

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

// Drives the program's windows as a user does: the entry window on a given texts folder,
// the name typed through the input method, the start button and its confirmation.
class ReadingDriver
{
public:
    // Opens the entry window, active, with the name typed.
    void open(const QString& textsFolder, const QString& name);
    void close() { entry.reset(); }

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
