#include "printing/cups/SchedulerConnection.h"

#include <QDateTime>

#include <cerrno>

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
                              SchedulerAnswerSeconds * 1000, nullptr);
    if (!connection) {
        // libcups has closed its socket by now, so errno no longer says why; a connection that
        // ran out of time has said so through cupsLastError.
        gaveUp = cupsLastError() == IPP_STATUS_ERROR_TIMEOUT || errno == ETIMEDOUT;
        return false;
    }
    httpSetTimeout(connection, PollSeconds, &SchedulerConnection::keepWaiting, this);
    return true;
}

void SchedulerConnection::startExchange()
{
    deadline.setRemainingTime(SchedulerAnswerSeconds * 1000);
    exchangeClock.start();
    gaveUp = false;
    exchangeStarted();
}

int SchedulerConnection::keepWaiting(http_t* http, void* self)
{
    auto* connection = static_cast<SchedulerConnection*>(self);
    if (connection->abandoned())
        return 0;
    connection->heard(httpGetActivity(http));
    if (connection->deadline.hasExpired()) {
        connection->gaveUp = true;
        return 0;
    }
    return 1;
}

// Some calls of libcups ask more than one question on one exchange's clock. Each question sent
// and each answer heard gives the wait after it a bound of its own, so that a scheduler that
// answers every question within the bound is never given up on.
void SchedulerConnection::heard(time_t activity)
{
    if (activity == lastActivity)
        return;
    lastActivity = activity;
    // libcups keeps whole seconds: the bound runs from the end of that second.
    const qint64 remaining = (qint64(activity) + 1 + SchedulerAnswerSeconds) * 1000 -
                             QDateTime::currentMSecsSinceEpoch();
    if (remaining > deadline.remainingTime())
        deadline.setRemainingTime(remaining);
    exchangeStarted();
}

PrintFailure SchedulerConnection::failure() const
{
    if (gaveUp) {
        const qint64 waited = (exchangeClock.elapsed() + 500) / 1000;
        return PrintFailure{PrintFailure::Kind::SchedulerTimedOut, {}, QString::number(waited)};
    }
    if (!connection)
        return PrintFailure{PrintFailure::Kind::NoScheduler, {}, {}};
    return PrintFailure{
        PrintFailure::Kind::SchedulerError, {}, QString::fromUtf8(cupsLastErrorString())};
}
