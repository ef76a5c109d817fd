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
#include <random>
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

// What one side sent, not yet handed on to the other, and when it is due.
struct Piece {
    Clock::time_point due;
    QByteArray bytes;
};

// One way of a connection: what is on its way, and when the last of it is due.
struct Way {
    std::deque<Piece> pieces;
    Clock::time_point lastDue{};
};

// The link's speed: how long each piece of at most pieceBytes takes after the one before.
struct Pace {
    std::chrono::milliseconds fastest{0};
    std::chrono::milliseconds slowest{0};
    int bytesPerSecond = 0;
    int pieceBytes = 2048;
    bool slow() const { return slowest.count() > 0; }
};

// Connects to a scheduler's local socket (a path) or to its "address:port".
int ConnectTo(const QString& scheduler)
{
    if (scheduler.startsWith(QLatin1Char('/'))) {
        sockaddr_un address;
        if (!Address(scheduler, address))
            return -1;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address)) {
            close(fd);
            return -1;
        }
        return fd;
    }
    const qsizetype colon = scheduler.lastIndexOf(QLatin1Char(':'));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(scheduler.mid(colon + 1).toUInt()));
    if (colon < 0 ||
        inet_pton(AF_INET, scheduler.left(colon).toLatin1().constData(), &address.sin_addr) != 1)
        return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

struct SchedulerProxy::Relay {
    // One client's connection and the proxy's own to the scheduler.
    struct Pair {
        int client = -1;
        int scheduler = -1;
        Way answers;  // from the scheduler, not yet handed on
        Way requests; // from the client, not yet handed on, or kept back while held
        bool schedulerClosed = false;
        qsizetype asked = 0; // by the client since the scheduler last answered
    };

    QString schedulerAddress;
    int listener = -1;
    int wake[2] = {-1, -1};
    QString failure;
    std::mutex mutex;
    std::chrono::milliseconds delay{0};
    Pace pace;
    std::minstd_rand jitter{20240601};
    bool answersHeld = false;
    qsizetype holdAnswersAfter = 0; // bytes of one request; none when 0
    qsizetype requestsBegun = 0;    // every request's first line seen so far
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

    // Answers are held from now on where a client has asked what was waited for.
    void noteAsked(qsizetype asked, qsizetype begun)
    {
        const std::lock_guard lock(mutex);
        requestsBegun += begun;
        if (holdAnswersAfter > 0 && asked >= holdAnswersAfter) {
            answersHeld = true;
            holdAnswersAfter = 0;
        }
    }

    // Takes what one side sent onto its way: at once, or late, or a piece at a time.
    void enqueue(Way& way, const char* bytes, qsizetype size, std::chrono::milliseconds late,
                 const Pace& link)
    {
        const Clock::time_point now = Clock::now();
        if (!link.slow()) {
            way.pieces.push_back({now + late, QByteArray(bytes, size)});
            return;
        }
        std::uniform_int_distribution<qint64> between(link.fastest.count(), link.slowest.count());
        for (qsizetype at = 0; at < size; at += link.pieceBytes) {
            const qsizetype length = std::min<qsizetype>(link.pieceBytes, size - at);
            // Late by the link's latency, and after the one before it has gone at the link's
            // speed.
            const auto taken = link.bytesPerSecond > 0
                                   ? std::chrono::milliseconds(length * 1000 / link.bytesPerSecond)
                                   : std::chrono::milliseconds(0);
            way.lastDue =
                std::max(now + std::chrono::milliseconds(between(jitter)), way.lastDue + taken);
            way.pieces.push_back({way.lastDue, QByteArray(bytes + at, length)});
        }
    }

    // Hands on what is due, in order; false once the other side is gone. Sets timeout to
    // when the next piece is due, if sooner.
    static bool handOn(Way& way, int to, Clock::time_point now, int& timeout)
    {
        while (!way.pieces.empty() && way.pieces.front().due <= now) {
            const QByteArray& bytes = way.pieces.front().bytes;
            if (!WriteAll(to, bytes.constData(), size_t(bytes.size())))
                return false;
            way.pieces.pop_front();
        }
        if (!way.pieces.empty()) {
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(way.pieces.front().due - now);
            timeout = timeout < 0 ? int(wait.count()) : std::min(timeout, int(wait.count()));
        }
        return true;
    }

    void run()
    {
        QList<Pair> pairs;
        for (;;) {
            bool answersKept;
            bool requestsKept;
            bool connectionsKept;
            std::chrono::milliseconds late;
            Pace link;
            {
                const std::lock_guard lock(mutex);
                if (stopping)
                    break;
                answersKept = answersHeld;
                requestsKept = requestsHeld;
                connectionsKept = connectionsHeld;
                late = delay;
                link = pace;
            }
            // What is due is handed on, in the order it came.
            const Clock::time_point now = Clock::now();
            int timeout = -1;
            for (Pair& pair : pairs) {
                if (pair.client >= 0 && !requestsKept &&
                    !handOn(pair.requests, pair.scheduler, now, timeout))
                    closePair(pair);
                if (pair.client >= 0 && !answersKept &&
                    !handOn(pair.answers, pair.client, now, timeout))
                    closePair(pair);
                if (pair.schedulerClosed && pair.answers.pieces.empty())
                    closePair(pair);
            }
            pairs.removeIf([](const Pair& pair) { return pair.client < 0; });

            std::vector<pollfd> watched{{wake[0], POLLIN, 0},
                                        {connectionsKept ? -1 : listener, POLLIN, 0}};
            for (const Pair& pair : pairs) {
                // A slow link takes no more from the client than it has handed on, nearly: the
                // rest waits at the client, as it does behind a slow network.
                const bool full = link.slow() && !pair.requests.pieces.empty();
                watched.push_back({pair.client, short(full ? 0 : POLLIN), 0});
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
                const int scheduler = client >= 0 ? ConnectTo(schedulerAddress) : -1;
                if (scheduler >= 0)
                    pairs.append(Pair{client, scheduler, {}, {}, false});
                else if (client >= 0)
                    close(client);
            }
            char buffer[65536];
            for (qsizetype i = 0; i < watchedPairs; ++i) {
                Pair& pair = pairs[i];
                const pollfd& fromClient = watched[size_t(2 + 2 * i)];
                const pollfd& fromScheduler = watched[size_t(3 + 2 * i)];
                if (fromClient.revents) {
                    // On a slow link, a piece at a time.
                    const size_t most = link.slow()
                                            ? std::min(sizeof buffer, size_t(link.pieceBytes))
                                            : sizeof buffer;
                    const ssize_t got = recv(pair.client, buffer, most, 0);
                    if (got <= 0) {
                        closePair(pair);
                        continue;
                    }
                    enqueue(pair.requests, buffer, got, std::chrono::milliseconds(0), link);
                    pair.asked += got;
                    noteAsked(pair.asked, QByteArrayView(buffer, got).count("POST "));
                }
                if (fromScheduler.revents) {
                    const ssize_t got = recv(pair.scheduler, buffer, sizeof buffer, 0);
                    if (got <= 0)
                        pair.schedulerClosed = true;
                    else
                        enqueue(pair.answers, buffer, got, late, link);
                    pair.asked = 0;
                }
            }
        }
        for (Pair& pair : pairs)
            closePair(pair);
    }
};

SchedulerProxy::SchedulerProxy(const QString& socketPath, const QString& scheduler)
    : path(socketPath), relay(std::make_unique<Relay>())
{
    relay->schedulerAddress = scheduler;
    sockaddr_un address;
    if (!Address(path, address)) {
        relay->failure = QStringLiteral("socket path too long: %1").arg(path);
        return;
    }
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

SchedulerProxy::SchedulerProxy(const QString& scheduler) : relay(std::make_unique<Relay>())
{
    relay->schedulerAddress = scheduler;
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

void SchedulerProxy::setPace(std::chrono::milliseconds fastest, std::chrono::milliseconds slowest,
                             int bytesPerSecond, int pieceBytes)
{
    {
        const std::lock_guard lock(relay->mutex);
        relay->pace = {fastest, slowest, std::max(0, bytesPerSecond), std::max(1, pieceBytes)};
    }
    // Connections taken from now on take in little before it is handed on, so that the client
    // sees the link slow: what it sends waits at its end, as behind a slow network.
    if (relay->onLoopbackPort() && slowest.count() > 0) {
        const int size = std::max(1, pieceBytes);
        setsockopt(relay->listener, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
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

qsizetype SchedulerProxy::requests() const
{
    const std::lock_guard lock(relay->mutex);
    return relay->requestsBegun;
}

bool SchedulerProxy::holdingAnswers() const
{
    const std::lock_guard lock(relay->mutex);
    return relay->answersHeld;
}

void SchedulerProxy::holdAnswersOnceSent(qsizetype bytes)
{
    const std::lock_guard lock(relay->mutex);
    relay->holdAnswersAfter = bytes;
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
    if (relay->filler >= 0)
        close(relay->filler);
    relay->filler = -1;
    {
        const std::lock_guard lock(relay->mutex);
        relay->answersHeld = false;
        relay->holdAnswersAfter = 0;
        relay->requestsHeld = false;
        relay->connectionsHeld = false;
    }
    relay->notify();
}
