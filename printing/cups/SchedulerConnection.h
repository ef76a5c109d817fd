#pragma once

#include "printing/PrintFailure.h"
#include "printing/SchedulerBound.h"

#include <cups/cups.h>

#include <QElapsedTimer>
#include <QString>
#include <functional>

// A connection of its own to the CUPS scheduler, patient as lp is: libcups is given the bound
// as the timeout of every wait on the connection, so that a scheduler that answers slowly, a
// piece at a time, is waited for, and one that says nothing for SchedulerAnswerSeconds is given
// up on. No password is ever asked for: a server that wants a login is told as such.
class SchedulerConnection
{
public:
    // cancelled says whether the user has asked to stop, looked at between two exchanges;
    // exchangeStarted is called as each exchange starts, so that a watch on the whole job knows
    // the scheduler is still being heard.
    SchedulerConnection(std::function<bool()> cancelled, std::function<void()> exchangeStarted);
    ~SchedulerConnection();
    SchedulerConnection(const SchedulerConnection&) = delete;
    SchedulerConnection& operator=(const SchedulerConnection&) = delete;

    // Connects to the scheduler libcups is set up for, on the thread that asks every question
    // after; false with failure() said.
    bool open();
    // Starts the clock of the next exchange.
    void startExchange();
    // A piece of a document written: the scheduler is heard while it takes it, however slowly.
    void sentAPiece();
    // Whether the user has asked to stop: looked at between exchanges, never within one.
    bool cancelAsked() const { return cancelled(); }
    http_t* http() const { return connection; }
    // Whether the last exchange ended because the scheduler said nothing for the bound.
    bool timedOut() const;
    // Why the last exchange failed: in the words for a scheduler that is silent, refuses the
    // connection, wants encryption or a login it cannot have, or says why itself.
    PrintFailure failure() const;
    // "host:port" of the server where it is another computer; empty for this one's scheduler.
    const QString& server() const { return remote; }
    // The time the user has waited for an answer, counting every exchange since the scheduler
    // last answered one.
    qint64 millisecondsWaited() const { return unansweredClock.elapsed(); }
    qint64 secondsWaited() const { return (millisecondsWaited() + 500) / 1000; }

private:
    static int keepWaiting(http_t* http, void* self);
    static const char* refuseLogin(const char* prompt, http_t* http, const char* method,
                                   const char* resource, void* self);

    const std::function<bool()> cancelled;
    const std::function<void()> exchangeStarted;
    QString remote;
    http_t* connection = nullptr;
    QElapsedTimer exchangeClock;   // since the exchange started
    QElapsedTimer unansweredClock; // since the first exchange the scheduler has not answered
    bool gaveUp = false;
    bool connectTimedOut = false;
    // libcups asked for a password in this exchange. The callback is the job's thread's, and
    // stays set for it: the thread ends before the connection goes.
    bool loginAsked = false;
    int unsent = -1; // bytes left unsent at the last look in this exchange; -1: none looked at
};
