#include "benchmarks/ShownProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace
{

class FirstPaintReporter : public QObject
{
public:
    FirstPaintReporter() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || reported)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        reported = true;
        // The window's children are painted and the picture flushed after the window's own
        // paint event, within the same repaint: the moment after it is the window shown.
        const QString title = widget->windowTitle();
        QTimer::singleShot(0, this, [title] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("kyusei-shown %lld %s\n",
                        static_cast<long long>(std::chrono::nanoseconds(now).count()),
                        title.toUtf8().constData());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return false;
    }

private:
    bool reported = false;
};

} // namespace

QObject* ShownProbe::create(const QString& key, const QString& /*parameters*/)
{
    if (key.compare(QLatin1StringView("kyuseishownprobe"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return new FirstPaintReporter;
}
