#pragma once

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

// The controls a user meets in the program's windows, found by the names the windows give them,
// so that every test reaches the same control the same way.

// The entry window, Form1.
QLineEdit* Text1(const QWidget& form1);                 // the name
QListWidget* List1(const QWidget& form1, int index);    // 0 years, 1 months, 2 days
QRadioButton* Option1(const QWidget& form1, int index); // 0 男性, 1 女性
QPushButton* Command1(const QWidget& form1);            // 判定開始

// The result window, Form2.
QListWidget* ResultList(const QWidget& form2);
QPushButton* PrintButton(const QWidget& form2);
QPushButton* BackButton(const QWidget& form2);

// The box shown while a print runs.
QLabel* ProgressPrinter(const QWidget& box);
QLabel* ProgressState(const QWidget& box);
QLabel* ProgressPrinterState(const QWidget& box); // shown only while it says anything
QPushButton* ProgressCancel(const QWidget& box);
