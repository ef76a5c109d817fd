/*
 * Puts up the program's modal message boxes. The three public functions differ only in icon,
 * title, text and buttons; Show builds the box on the stack and blocks until it is answered.
 */
#include "forms/MessageBoxes.h"

#include "fonts/JapaneseGothic.h"

namespace
{

int Show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
         QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // A name or a path can have a character that the program's face lacks.
    box.setFont(FontToDraw(box.font(), text));
    box.setTextFormat(Qt::PlainText);
    // Runs an event loop of its own, so queued calls and timers still go on before the pressed
    // button is returned.
    return box.exec();
}

} // namespace

bool AskOkCancel(QWidget* parent, const QString& title, const QString& question)
{
    return Show(parent, QMessageBox::Question, title, question,
                QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void Tell(QWidget* parent, QMessageBox::Icon icon, const QString& message)
{
    Show(parent, icon, QStringLiteral("九星占い"), message, QMessageBox::Ok);
}

void TellNoJapaneseFace(QWidget* parent)
{
    Show(parent, QMessageBox::Warning, QStringLiteral("kyusei"), NoJapaneseFaceText,
         QMessageBox::Ok);
}
