#pragma once

#include <QMessageBox>

// The program's message boxes, with its title "九星占い" unless one is given. Their text is
// always plain: a name or a file name is shown as typed, never read as markup.

// True for OK; Cancel and closing the box are both a no.
bool AskOkCancel(QWidget* parent, const QString& title, const QString& question);

// A message with an OK button only.
void Tell(QWidget* parent, QMessageBox::Icon icon, const QString& message);

// That no Japanese font is installed, under the program's name in ASCII, which any font draws.
void TellNoJapaneseFace(QWidget* parent);
