/*
 * Finds single controls in a window by widget class and object name, searching its children at any
 * depth. A name that is absent, or belongs to a widget of another class, gives a null pointer, so
 * a test should check the result before using it.
 */
#include "tests/support/WindowControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

QLineEdit* Text1(const QWidget& form1)
{
    return form1.findChild<QLineEdit*>(QStringLiteral("Text1"));
}

QListWidget* List1(const QWidget& form1, int index)
{
    // The index becomes part of the name: index 2 looks for "List1_2".
    return form1.findChild<QListWidget*>(QStringLiteral("List1_%1").arg(index));
}

QRadioButton* Option1(const QWidget& form1, int index)
{
    return form1.findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(index));
}

QPushButton* Command1(const QWidget& form1)
{
    return form1.findChild<QPushButton*>(QStringLiteral("Command1_0"));
}

QListWidget* ResultList(const QWidget& form2)
{
    // The plain name, without an index, keeps this list apart from the numbered ones of the entry
    // window.
    return form2.findChild<QListWidget*>(QStringLiteral("List1"));
}

QPushButton* PrintButton(const QWidget& form2)
{
    return form2.findChild<QPushButton*>(QStringLiteral("Command"));
}

QPushButton* BackButton(const QWidget& form2)
{
    return form2.findChild<QPushButton*>(QStringLiteral("Command2"));
}

QLabel* ProgressPrinter(const QWidget& box)
{
    return box.findChild<QLabel*>(QStringLiteral("printer"));
}

QLabel* ProgressState(const QWidget& box)
{
    return box.findChild<QLabel*>(QStringLiteral("state"));
}

QLabel* ProgressPrinterState(const QWidget& box)
{
    return box.findChild<QLabel*>(QStringLiteral("printerState"));
}

QPushButton* ProgressCancel(const QWidget& box)
{
    return box.findChild<QPushButton*>(QStringLiteral("cancel"));
}
