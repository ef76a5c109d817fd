#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>

// What a test saw of a modal message box it answered.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;
    QFont font; // the text's
};

// What an open box shows.
inline SeenBox SeenOf(const QMessageBox& box)
{
    SeenBox seen{box.windowTitle(), box.text(), {}, box.textFormat(), box.font()};
    for (QAbstractButton* shown : box.buttons())
        seen.buttons.append(shown->text());
    return seen;
}

// Clicks the given button of an open box, or closes it through its frame when button is
// NoButton. A box without the button asked for is not the one expected: it is closed, and the
// caller fails on what it saw instead of hanging on it.
inline void Answer(QMessageBox& box, QMessageBox::StandardButton button)
{
    if (QAbstractButton* answer = box.button(button))
        answer->click();
    else
        box.close();
}

// Answers the next modal message box for real: waits for it to open, notes what it shows and
// clicks the given button (or closes it through its frame when button is NoButton). A box that
// has not come within patience milliseconds is not waited for any longer.
inline void AnswerNextBox(QMessageBox::StandardButton button, SeenBox* seen = nullptr,
                          int patience = 5000)
{
    auto* poll = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++*tries > patience / 10) // the box never came; the test fails on its own
                poll->deleteLater();
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (seen)
            *seen = SeenOf(*box);
        Answer(*box, button);
    });
    poll->start(10);
}

// Answers every message box with the given button as soon as it is shown, for as long as it
// lives; answering is told what each box shows just before it is answered.
class EveryBoxAnswerer : public QObject
{
public:
    EveryBoxAnswerer(QMessageBox::StandardButton answer,
                     std::function<void(const SeenBox&)> beforeAnswering)
        : button(answer), answering(std::move(beforeAnswering))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(object) : nullptr;
        if (box) {
            // Once the box's own event loop runs, as a user's click would find it.
            QTimer::singleShot(0, box, [this, box] {
                answering(SeenOf(*box));
                Answer(*box, button);
            });
        }
        return false;
    }

private:
    QMessageBox::StandardButton button;
    std::function<void(const SeenBox&)> answering;
};
