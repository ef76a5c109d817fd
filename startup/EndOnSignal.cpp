#include "startup/EndOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// The handler's only way out: a byte into a pipe, read by the event loop. Nothing else in a
// signal handler is safe.
int WakeUp[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = write(WakeUp[1], &number, 1);
    errno = saved;
}

} // namespace

void EndOnTerminationSignals()
{
    if (WakeUp[0] >= 0 || pipe2(WakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(WakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char drained[16];
        while (read(WakeUp[0], drained, sizeof drained) > 0) {
        }
        // Not quit(), which asks each window first: the result window keeps a print under way
        // from being left, and a session that ends does not wait for an answer.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}
