/*
 * Relays bytes between clients and a scheduler's Unix socket, and can delay or keep back what
 * passes. One thread runs Relay::run(), which pairs each accepted client with a scheduler
 * connection, queues what it reads from either side and writes it on at the start of a later
 * round. The public methods change the delay and the hold flags under the mutex, then write to a
 * pipe so that the thread, asleep in poll(), looks at them again. Constructors start the thread
 * last, once the sockets are ready; the destructor joins it before closing them.
 */
#include "tests/support/SchedulerProxy.h"

#include <QFile>
#include <QList>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Fills in a Unix socket address for path, in the file system's encoding. A name must be shorter
// than sun_path, so that the zeroed rest of the field still ends it.
bool Address(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Writes all of bytes, however the socket takes them; false once the other side is gone.
bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

// What the thread and the public methods share. The delay, the hold flags and stopping are read
// and written under the mutex; the pairs and their queues are local to run() and need no lock. The
// filler is touched by the calling side only.
struct SchedulerProxy::Relay {
    // One client's connection and the proxy's own to the scheduler.
    struct Pair {
        int client = -1;
        int scheduler = -1;
        struct Answer {
            Clock::time_point due;
            QByteArray bytes;
        };
        std::deque<Answer> answers; // from the scheduler, not yet handed on
        QByteArray requests;        // from the client, kept back while held
        // The scheduler has ended its side; the pair lives on until its queued answers are
        // delivered, so a late last answer is not lost.
        bool schedulerClosed = false;
    };

    QString schedulerSocket;
    int listener = -1;
    // A pipe, read end first. A byte written before the thread reaches poll() stays in it, so no
    // change of the flags is slept through.
    int wake[2] = {-1, -1};
    QString failure;
    std::mutex mutex;
    std::chrono::milliseconds delay{0};
    bool answersHeld = false;
    bool requestsHeld = false;
    bool connectionsHeld = false;
    // While connections are held, the proxy's own connection that fills the listener's queue.
    int filler = -1;
    // Its family is set by the loopback constructor alone, which is how onLoopbackPort() tells the
    // two kinds of proxy apart.
    sockaddr_in loopback{};
    bool stopping = false;
    std::thread thread;

    bool onLoopbackPort() const { return loopback.sin_family == AF_INET; }

    // Asked again as a connection is taken: one held since the last look stays held.
    bool holdingConnections()
    {
        const std::lock_guard lock(mutex);
        return connectionsHeld;
    }

    void notify() const
    {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = write(wake[1], &byte, 1);
    }

    int connectToScheduler() const
    {
        sockaddr_un address;
        if (!Address(schedulerSocket, address))
            return -1;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address)) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Closes what is open and marks both ends -1, so closing a pair twice does no harm and run()
    // can drop it by its client.
    static void closePair(Pair& pair)
    {
        for (int* fd : {&pair.client, &pair.scheduler}) {
            if (*fd >= 0)
                close(*fd);
            *fd = -1;
        }
    }

    // Each round copies the settings, writes on what may go, sleeps in poll() until a socket, the
    // wake pipe or the next due answer needs it, and then reads. Reading only queues; the writing
    // waits for the next round, where the flags have been looked at afresh.
    void run()
    {
        QList<Pair> pairs;
        for (;;) {
            bool answersKept;
            bool requestsKept;
            bool connectionsKept;
            std::chrono::milliseconds late;
            {
                // Held for the copying only: a lock kept through poll() would block hold() and
                // release() for as long as the thread sleeps.
                const std::lock_guard lock(mutex);
                if (stopping)
                    break;
                answersKept = answersHeld;
                requestsKept = requestsHeld;
                connectionsKept = connectionsHeld;
                late = delay;
            }
            // Answers whose time has come are handed on, in the order they came.
            const Clock::time_point now = Clock::now();
            // -1 lets poll() sleep without limit, which is right when no answer is waiting for its
            // time; held answers set no timeout, as release() wakes the thread.
            int timeout = -1;
            for (Pair& pair : pairs) {
                if (!requestsKept && !pair.requests.isEmpty()) {
                    if (!WriteAll(pair.scheduler, pair.requests.constData(),
                                  size_t(pair.requests.size())))
                        closePair(pair);
                    pair.requests.clear();
                }
                // Only the front is looked at, so the order holds even if the delay was shortened
                // and a later answer is due earlier.
                while (pair.client >= 0 && !answersKept && !pair.answers.empty() &&
                       pair.answers.front().due <= now) {
                    const QByteArray& bytes = pair.answers.front().bytes;
                    if (!WriteAll(pair.client, bytes.constData(), size_t(bytes.size())))
                        closePair(pair);
                    pair.answers.pop_front();
                }
                if (!answersKept && !pair.answers.empty()) {
                    // Rounded up: with 0.3 ms left poll() waits 1 ms, where rounding down would
                    // give 0 and spin until the answer is due.
                    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
                        pair.answers.front().due - now);
                    timeout =
                        timeout < 0 ? int(wait.count()) : std::min(timeout, int(wait.count()));
                }
                if (pair.schedulerClosed && pair.answers.empty())
                    closePair(pair);
            }
            pairs.removeIf([](const Pair& pair) { return pair.client < 0; });

            // poll() skips an entry whose descriptor is -1, so a held listener and a closed
            // scheduler keep their places and the positions below stay valid.
            std::vector<pollfd> watched{{wake[0], POLLIN, 0},
                                        {connectionsKept ? -1 : listener, POLLIN, 0}};
            for (const Pair& pair : pairs) {
                watched.push_back({pair.client, POLLIN, 0});
                watched.push_back({pair.schedulerClosed ? -1 : pair.scheduler, POLLIN, 0});
            }
            if (poll(watched.data(), watched.size(), timeout) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (watched[0].revents) {
                char drained[64];
                [[maybe_unused]] const ssize_t ignored = read(wake[0], drained, sizeof drained);
            }
            // A connection taken now is watched from the next round on.
            const qsizetype watchedPairs = pairs.size();
            if ((watched[1].revents & POLLIN) && !holdingConnections()) {
                const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                const int scheduler = client >= 0 ? connectToScheduler() : -1;
                if (scheduler >= 0)
                    pairs.append(Pair{client, scheduler, {}, {}, false});
                else if (client >= 0)
                    close(client);
            }
            char buffer[65536];
            for (qsizetype i = 0; i < watchedPairs; ++i) {
                Pair& pair = pairs[i];
                // Two fixed entries come first, then two for each pair: pair 0 is at 2 and 3, pair
                // 1 at 4 and 5.
                const pollfd& fromClient = watched[size_t(2 + 2 * i)];
                const pollfd& fromScheduler = watched[size_t(3 + 2 * i)];
                if (fromClient.revents) {
                    const ssize_t got = recv(pair.client, buffer, sizeof buffer, 0);
                    if (got <= 0) {
                        closePair(pair);
                        continue;
                    }
                    pair.requests.append(buffer, got);
                }
                if (fromScheduler.revents) {
                    const ssize_t got = recv(pair.scheduler, buffer, sizeof buffer, 0);
                    if (got <= 0)
                        pair.schedulerClosed = true;
                    else
                        pair.answers.push_back({Clock::now() + late, QByteArray(buffer, got)});
                }
            }
        }
        for (Pair& pair : pairs)
            closePair(pair);
    }
};

SchedulerProxy::SchedulerProxy(const QString& socketPath, const QString& schedulerSocket)
    : path(socketPath), relay(std::make_unique<Relay>())
{
    relay->schedulerSocket = schedulerSocket;
    sockaddr_un address;
    if (!Address(path, address)) {
        relay->failure = QStringLiteral("socket path too long: %1").arg(path);
        return;
    }
    // bind() refuses a path that already exists, so a socket file left from an earlier run has to
    // go first.
    QFile::remove(path);
    relay->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (relay->listener < 0 ||
        bind(relay->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) ||
        listen(relay->listener, 64) || pipe2(relay->wake, O_CLOEXEC)) {
        relay->failure = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    relay->thread = std::thread([relay = relay.get()] { relay->run(); });
}

SchedulerProxy::SchedulerProxy(const QString& schedulerSocket) : relay(std::make_unique<Relay>())
{
    relay->schedulerSocket = schedulerSocket;
    sockaddr_in& address = relay->loopback;
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    relay->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A queue of one: the proxy's own connection fills it while connections are held.
    if (relay->listener < 0 ||
        bind(relay->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) ||
        listen(relay->listener, 0) ||
        getsockname(relay->listener, reinterpret_cast<sockaddr*>(&address), &length) ||
        pipe2(relay->wake, O_CLOEXEC)) {
        relay->failure = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The port was left at 0 for the system to choose; getsockname() has put the chosen one into
    // address, which is the relay's own loopback.
    path = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
    relay->thread = std::thread([relay = relay.get()] { relay->run(); });
}

SchedulerProxy::~SchedulerProxy()
{
    if (relay->thread.joinable()) {
        {
            const std::lock_guard lock(relay->mutex);
            relay->stopping = true;
        }
        // The flag is set before the wake-up, so the woken thread finds it, and the join comes
        // before the closing because the thread still uses these descriptors.
        relay->notify();
        relay->thread.join();
    }
    for (int fd : {relay->listener, relay->wake[0], relay->wake[1], relay->filler}) {
        if (fd >= 0)
            close(fd);
    }
    if (!relay->onLoopbackPort())
        QFile::remove(path);
}

bool SchedulerProxy::listening() const
{
    // The thread is started only when the whole setup succeeded, so its existence is the answer.
    return relay->thread.joinable();
}

QString SchedulerProxy::error() const
{
    return relay->failure;
}

void SchedulerProxy::setDelay(std::chrono::milliseconds delay)
{
    {
        const std::lock_guard lock(relay->mutex);
        relay->delay = delay;
    }
    relay->notify();
}

void SchedulerProxy::hold()
{
    {
        const std::lock_guard lock(relay->mutex);
        relay->answersHeld = true;
        relay->requestsHeld = true;
    }
    relay->notify();
}

void SchedulerProxy::holdAnswers()
{
    {
        const std::lock_guard lock(relay->mutex);
        relay->answersHeld = true;
    }
    relay->notify();
}

void SchedulerProxy::holdConnections()
{
    {
        const std::lock_guard lock(relay->mutex);
        // Without a loopback port there is nothing to fill, and a second call must not replace the
        // filler already in the queue.
        if (!relay->onLoopbackPort() || relay->connectionsHeld)
            return;
        relay->connectionsHeld = true;
    }
    relay->notify();
    // Taken into the queue by the system at once, never by the proxy until release().
    relay->filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (relay->filler >= 0)
        connect(relay->filler, reinterpret_cast<const sockaddr*>(&relay->loopback),
                sizeof relay->loopback);
}

void SchedulerProxy::release()
{
    // Closed before the flag is cleared, so that the filler is already given up when the thread
    // starts to accept again.
    if (relay->filler >= 0)
        close(relay->filler);
    relay->filler = -1;
    {
        const std::lock_guard lock(relay->mutex);
        relay->answersHeld = false;
        relay->requestsHeld = false;
        relay->connectionsHeld = false;
    }
    relay->notify();
}
