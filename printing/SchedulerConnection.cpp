/*
 * Connects to the CUPS scheduler and bounds how long each exchange may stay silent. A caller runs
 * startExchange before a request, or the previous deadline still counts; keepWaiting then polls
 * during silence, and failure tells why it ended.
 */
#include "printing/SchedulerConnection.h"

#include <cerrno>
#include <cstring>

namespace
{

// How often a silent wait looks at the clock and at abandonment.
constexpr double PollSeconds = 0.25;

} // namespace

SchedulerConnection::SchedulerConnection(std::function<bool()> abandon,
                                         std::function<void()> started)
    : abandoned(std::move(abandon)), exchangeStarted(std::move(started))
{
}

SchedulerConnection::~SchedulerConnection()
{
    if (connection)
        httpClose(connection);
}

bool SchedulerConnection::open()
{
    startExchange();
    connection = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              AnswerSeconds * 1000, nullptr);
    if (!connection) {
        gaveUp = errno == ETIMEDOUT;
        connectFailure = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Set only once connected: the attempt itself is bounded by the timeout passed to
    // httpConnect2, and abandonment does not cut it short.
    httpSetTimeout(connection, PollSeconds, &SchedulerConnection::keepWaiting, this);
    return true;
}

void SchedulerConnection::startExchange()
{
    deadline.setRemainingTime(AnswerSeconds * 1000);
    gaveUp = false;
    // Called after the deadline is set, so time spent in the callback counts against it.
    exchangeStarted();
}

// Returning 0 makes libcups give up the wait; abandonment leaves gaveUp false, so it is not told
// as a timeout.
int SchedulerConnection::keepWaiting(http_t*, void* self)
{
    auto* connection = static_cast<SchedulerConnection*>(self);
    if (connection->abandoned())
        return 0;
    if (connection->deadline.hasExpired()) {
        connection->gaveUp = true;
        return 0;
    }
    return 1;
}

PrintFailure SchedulerConnection::failure() const
{
    // Looked at first, since a connect that timed out leaves connection null too.
    if (gaveUp)
        return PrintFailure{PrintFailure::Kind::SchedulerTimedOut, {}, {}};
    if (!connection)
        return PrintFailure{PrintFailure::Kind::NoScheduler, {}, connectFailure};
    return PrintFailure{
        PrintFailure::Kind::SchedulerError, {}, QString::fromUtf8(cupsLastErrorString())};
}
