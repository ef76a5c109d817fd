#include "forms/WhileBusy.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

// Longer than a read of the texts from a local disk, too short for anyone to see the window
// stand still.
constexpr std::chrono::milliseconds AtOnce{100};
constexpr std::chrono::milliseconds Poll{10};

struct Run {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

// Holds off what the user does to the windows while it lives: the windows paint, the user waits.
class InputHeldOff : public QObject
{
public:
    InputHeldOff() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHeldOff() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputHeldOff(const InputHeldOff&) = delete;
    InputHeldOff& operator=(const InputHeldOff&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

bool RunWhileBusy(std::function<void()> work)
{
    auto run = std::make_shared<Run>();
    std::thread thread([run, work = std::move(work)] {
        work();
        {
            const std::lock_guard lock(run->mutex);
            run->done = true;
        }
        run->ended.notify_all();
    });
    const auto isDone = [&run] {
        const std::lock_guard lock(run->mutex);
        return run->done;
    };
    {
        std::unique_lock lock(run->mutex);
        if (run->ended.wait_for(lock, AtOnce, [&run] { return run->done; })) {
            lock.unlock();
            thread.join();
            return true;
        }
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        const InputHeldOff held;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &isDone] {
            if (isDone())
                loop.quit();
        });
        poll.start(Poll);
        // Until the work is done, or the program ends and ends every loop with it.
        loop.exec();
    }
    QApplication::restoreOverrideCursor();
    if (!isDone()) {
        thread.detach();
        return false;
    }
    thread.join();
    return true;
}
