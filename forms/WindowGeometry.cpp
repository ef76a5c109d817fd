#include "forms/WindowGeometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

namespace
{

// Where Qt draws the frame itself (Wayland without server-side decorations), its title bar has
// a maximize button even on a fixed window, and the compositor may maximize, make full-screen or
// resize the window of its own accord; a maximized window must then take exactly the size it is
// given, or the compositor disconnects it for a protocol error. So such a window is fixed only
// as a minimum: it takes whatever size it is given, asks at once to be restored, and returns to
// its own size, the controls staying where they are meanwhile.
class DrawnFrameKeeper : public QObject
{
public:
    explicit DrawnFrameKeeper(QWidget& kept) : QObject(&kept), window(kept)
    {
        kept.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && window.windowHandle() != watchedWindow) {
            watchedWindow = window.windowHandle();
            watchedWindow->installEventFilter(this);
            // The frame is there once the window is on its way to the screen.
            QMetaObject::invokeMethod(this, &DrawnFrameKeeper::takeAnySize, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Resize && watched == watchedWindow && framedByQt) {
            // The platform window's own size: the widget's can lag behind it while the
            // compositor and the window both resize it.
            if (static_cast<QResizeEvent*>(event)->size() == ownSize())
                restoring = false;
            else
                QMetaObject::invokeMethod(this, &DrawnFrameKeeper::restore, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void takeAnySize()
    {
        framedByQt = watchedWindow && !watchedWindow->frameMargins().isNull();
        if (framedByQt)
            window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    // A maximized or full-screen window keeps the size it was given until the compositor
    // has restored it; only a window in no such state may shrink back by itself.
    void restore()
    {
        if (!watchedWindow || restoring)
            return;
        constexpr Qt::WindowStates imposed = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (watchedWindow->windowStates() & imposed) {
            restoring = true; // until the compositor gives the window its own size back
            watchedWindow->setWindowStates(watchedWindow->windowStates() & ~imposed);
        } else if (watchedWindow->size() != ownSize()) {
            watchedWindow->resize(ownSize());
        }
    }

    // The fixed size stays the minimum once the maximum is lifted, and follows a window that
    // grew to hold its text.
    QSize ownSize() const { return window.minimumSize(); }

    QWidget& window;
    QPointer<QWindow> watchedWindow;
    bool framedByQt = false;
    bool restoring = false;
};

} // namespace

void SetDialogFrame(QWidget& window, const QString& title)
{
    window.setWindowTitle(title);
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
}

void SetFixedDialogFrame(QWidget& window, const QString& title, const QRect& clientArea)
{
    SetDialogFrame(window, title);
    window.setGeometry(clientArea);
    window.setFixedSize(clientArea.size());
    // Elsewhere the window manager or compositor draws the frame and keeps the window fixed.
    if (QGuiApplication::platformName().startsWith(QLatin1StringView("wayland")))
        new DrawnFrameKeeper(window);
}
