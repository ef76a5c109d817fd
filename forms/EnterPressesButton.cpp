/*
 * Makes Enter click one button through an event filter that is the button's child and so is
 * deleted with it.
 */
#include "forms/EnterPressesButton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace
{

class EnterFilter : public QObject
{
public:
    explicit EnterFilter(QPushButton& watched) : QObject(&watched), button(watched) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &button || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that one is ignored; Ctrl+Enter, say,
        // passes through.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Holding the key down presses the button once.
        if (!key->isAutoRepeat() && button.isEnabled() && button.hasFocus())
            button.click();
        // Also reached without a click, so a repeated Enter goes no further.
        return true;
    }

private:
    QPushButton& button;
};

} // namespace

void EnterPressesButton(QPushButton& button)
{
    button.installEventFilter(new EnterFilter(button));
}
