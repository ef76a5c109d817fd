#include "printing/cups/SchedulerConnection.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <cstring>
#include <strings.h>

namespace
{

constexpr qint64 BoundMilliseconds = SchedulerAnswerSeconds * 1000;

// The scheduler's address as the user would look for it, where it is another computer: a
// local socket or localhost is this computer's own scheduler.
QString RemoteServer()
{
    const char* host = cupsServer();
    if (!host || host[0] == '/' || strcasecmp(host, "localhost") == 0)
        return QString();
    return QStringLiteral("%1:%2").arg(QString::fromUtf8(host), QString::number(ippPort()));
}

// The bytes written on the connection that the other side has not taken yet; -1 if unknown.
int Unsent(http_t* http)
{
    int unsent = 0;
    return http && ioctl(httpGetFd(http), SIOCOUTQ, &unsent) == 0 ? unsent : -1;
}

} // namespace

SchedulerConnection::SchedulerConnection(std::function<bool()> cancel,
                                         std::function<void()> started)
    : cancelled(std::move(cancel)), exchangeStarted(std::move(started))
{
}

SchedulerConnection::~SchedulerConnection()
{
    if (connection)
        httpClose(connection);
}

bool SchedulerConnection::open()
{
    // On the thread of the exchanges: the callback and the server are the calling thread's, as
    // is everything libcups keeps.
    cupsSetPasswordCB2(&SchedulerConnection::refuseLogin, this);
    remote = RemoteServer();
    startExchange();
    connection = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              int(BoundMilliseconds), nullptr);
    if (!connection) {
        // libcups has closed its socket by now, so errno no longer says why; a connect that
        // ran out of time has used all of it.
        connectTimedOut = cupsLastError() != IPP_STATUS_ERROR_CUPS_PKI &&
                          exchangeClock.elapsed() >= BoundMilliseconds;
        return false;
    }
    // In seconds, as lp's own connection has it: libcups waits this long for each piece of an
    // answer, and between some pieces without asking keepWaiting.
    httpSetTimeout(connection, SchedulerAnswerSeconds, &SchedulerConnection::keepWaiting, this);
    return true;
}

void SchedulerConnection::startExchange()
{
    // A wait that goes on from an exchange the scheduler let run out: the user is still
    // waiting for it to answer.
    if (!timedOut())
        unansweredClock.start();
    exchangeClock.start();
    gaveUp = false;
    connectTimedOut = false;
    unsent = -1;
    loginAsked = false;
    exchangeStarted();
}

// libcups asks only after a whole bound of silence, unless the scheduler is still taking what
// was sent to it: a document on a slow link leaves the computer for longer than the bound, and
// the answer comes after it. Less unsent than at the last look is the scheduler heard; the last
// of it may have gone just now, so the answer is owed a whole bound from this look, and only
// silence after that, with all of it taken, gives up.
int SchedulerConnection::keepWaiting(http_t* http, void* self)
{
    auto* connection = static_cast<SchedulerConnection*>(self);
    const int unsent = Unsent(http);
    if (unsent >= 0 && unsent < connection->unsent) {
        connection->unsent = unsent;
        connection->exchangeStarted();
        return 1;
    }
    connection->gaveUp = true;
    return 0;
}

// libcups' own asks on the terminal the program was started from, and waits there: this one
// notes that a login was wanted, and gives none.
const char* SchedulerConnection::refuseLogin(const char*, http_t*, const char*, const char*,
                                             void* self)
{
    static_cast<SchedulerConnection*>(self)->loginAsked = true;
    return nullptr;
}

void SchedulerConnection::sentAPiece()
{
    unsent = Unsent(connection);
    exchangeStarted();
}

bool SchedulerConnection::timedOut() const
{
    if (gaveUp || connectTimedOut)
        return true;
    // Between two pieces of an answer libcups waits the bound without asking, and then reports
    // the answer unreadable: an exchange that failed on the connection after a whole bound.
    return connection && httpGetStatus(connection) == HTTP_STATUS_ERROR &&
           exchangeClock.elapsed() >= BoundMilliseconds;
}

PrintFailure SchedulerConnection::failure() const
{
    using Kind = PrintFailure::Kind;
    // Where no answer came at all, libcups keeps the last one's words: the connection's own
    // error says what happened.
    const bool unanswered = connection && httpGetStatus(connection) == HTTP_STATUS_ERROR &&
                            cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    const QString said = unanswered ? QString::fromLocal8Bit(std::strerror(httpError(connection)))
                                    : QString::fromUtf8(cupsLastErrorString());
    PrintFailure failure{Kind::SchedulerError, {}, said};
    failure.server = remote;
    if (loginAsked || cupsLastError() == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED)
        failure.kind = Kind::LoginNeeded;
    else if (cupsLastError() == IPP_STATUS_ERROR_CUPS_PKI)
        failure.kind = Kind::EncryptionFailed;
    else if (timedOut())
        failure = {Kind::SchedulerTimedOut, {}, QString::number(secondsWaited()), {}, {}, remote};
    else if (!connection)
        failure = {Kind::NoScheduler, {}, said, {}, {}, remote};
    return failure;
}
