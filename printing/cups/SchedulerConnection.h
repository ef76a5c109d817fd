#pragma once

#include "printing/PrintFailure.h"
#include "printing/SchedulerBound.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <functional>

// A connection of its own to the CUPS scheduler, on which no exchange waits longer than
// SchedulerAnswerSeconds (and at most a second more) for the scheduler: one that accepts and then
// says nothing is given up on, never waited for. Each exchange (connecting, one question, sending a
// document) starts its own clock, and so does each question libcups asks within one.
class SchedulerConnection
{
public:
    // Every wait ends early once abandoned says so; exchangeStarted is called as each exchange
    // starts, so that a watch on the whole job knows the scheduler is still being heard.
    SchedulerConnection(std::function<bool()> abandoned, std::function<void()> exchangeStarted);
    ~SchedulerConnection();
    SchedulerConnection(const SchedulerConnection&) = delete;
    SchedulerConnection& operator=(const SchedulerConnection&) = delete;

    // Connects to the scheduler libcups is set up for; false with failure() said.
    bool open();
    // Starts the clock of the next exchange.
    void startExchange();
    http_t* http() const { return connection; }
    // Whether the last exchange ended because the scheduler did not answer in time.
    bool timedOut() const { return gaveUp; }
    // Why the last exchange failed.
    PrintFailure failure() const;

private:
    static int keepWaiting(http_t* http, void* self);
    void heard(time_t activity);

    const std::function<bool()> abandoned;
    const std::function<void()> exchangeStarted;
    http_t* connection = nullptr;
    QDeadlineTimer deadline;
    QElapsedTimer exchangeClock; // since the exchange started, for how long it was waited for
    time_t lastActivity = 0;     // the connection's last activity seen while waiting
    bool gaveUp = false;
};
