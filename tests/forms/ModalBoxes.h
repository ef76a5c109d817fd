#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// What a test saw of a modal message box it answered.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// Answers the next modal message box for real: waits for it to open, notes what it shows and
// clicks the given button (or closes it through its frame when button is NoButton). A box that
// has not come within patience milliseconds is not waited for any longer.
inline void AnswerNextBox(QMessageBox::StandardButton button, SeenBox* seen = nullptr, int patience = 5000)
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
        if (seen) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->format = box->textFormat();
            for (QAbstractButton* shown : box->buttons())
                seen->buttons.append(shown->text());
        }
        // A box without the button asked for is not the one the test expected: it is closed,
        // and the test fails on what it saw instead of crashing here.
        if (QAbstractButton* answer = box->button(button))
            answer->click();
        else
            box->close();
    });
    poll->start(10);
}
