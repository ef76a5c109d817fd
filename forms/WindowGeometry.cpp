#include "WindowGeometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Qt draws its own title bar on Wayland, with a maximize button even on a fixed window, and a
// compositor that grants the request demands exactly the maximized size: a window held at its
// fixed size would be disconnected for a protocol error. So the window lets its maximum go as
// soon as it asks to be maximized, takes the size it is given, asks to be restored at once and
// is fixed again when it is back at its own size.
class MaximizeDecliner : public QObject {
public:
    MaximizeDecliner(QWidget& window, QSize size) : QObject(&window), window(window), size(size)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && window.windowHandle() != watchedWindow) {
            watchedWindow = window.windowHandle();
            connect(watchedWindow, &QWindow::windowStateChanged, this,
                    &MaximizeDecliner::stateChanged);
        } else if (event->type() == QEvent::Resize && watchedWindow) {
            resized(static_cast<QResizeEvent*>(event)->size());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool maximized() const { return watchedWindow->windowStates() & Qt::WindowMaximized; }

    // Reported states are no sign that the maximized size will not come: the compositor may
    // answer other requests first. So the maximum only goes here.
    void stateChanged(Qt::WindowState state)
    {
        if (state == Qt::WindowMaximized)
            window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    // Shrinking while the compositor still holds the window maximized would break the
    // protocol just the same; so the size is fixed again only once the window is restored.
    void resized(QSize now)
    {
        if (maximized() && now != size) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (watchedWindow)
                        watchedWindow->setWindowStates(watchedWindow->windowStates() &
                                                       ~Qt::WindowMaximized);
                },
                Qt::QueuedConnection);
        } else if (!maximized() && now == size) {
            window.setMaximumSize(size);
        }
    }

    QWidget& window;
    const QSize size;
    QPointer<QWindow> watchedWindow;
};

} // namespace

void SetFixedDialogFrame(QWidget& window, const QString& title, const QRect& clientArea)
{
    window.setWindowTitle(title);
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    window.setGeometry(clientArea);
    window.setFixedSize(clientArea.size());
    // Elsewhere the window manager draws the frame and leaves the maximize button out.
    if (QGuiApplication::platformName().startsWith(QLatin1StringView("wayland")))
        new MaximizeDecliner(window, clientArea.size());
}
