#pragma once

#include <QString>
#include <chrono>
#include <memory>

// A local socket in front of a private scheduler that hands the scheduler's answers on late,
// or not at all, as a busy or hung scheduler does, or everything a piece at a time, as a slow
// link does. Clients reach it by CUPS_SERVER set to socketPath(). It runs on a thread of its
// own.
class SchedulerProxy
{
public:
    // Listens at path and passes every connection on to the scheduler: its local socket (a
    // path), or its "address:port".
    SchedulerProxy(const QString& path, const QString& scheduler);
    // Listens on a port of the loopback address instead, where a connection can be taken late.
    explicit SchedulerProxy(const QString& scheduler);
    ~SchedulerProxy();
    SchedulerProxy(const SchedulerProxy&) = delete;
    SchedulerProxy& operator=(const SchedulerProxy&) = delete;

    // Whether it listens; why not, when it does not.
    bool listening() const;
    QString error() const;
    // The socket's path, or "127.0.0.1:port" on the loopback port: what CUPS_SERVER names.
    QString socketPath() const { return path; }

    // Each answer is handed on this long after the scheduler gave it.
    void setDelay(std::chrono::milliseconds delay);
    // A slow, jittery link, both ways: what either side sends is handed on in pieces of at
    // most pieceBytes, each a time between fastest and slowest after it came, in order, and at
    // most bytesPerSecond of them (none: as fast as they come). Zero times: no such link.
    void setPace(std::chrono::milliseconds fastest, std::chrono::milliseconds slowest,
                 int bytesPerSecond = 0, int pieceBytes = 2048);
    // From now on until release(), nothing goes through either way: the scheduler seems hung.
    void hold();
    // From now on until release(), the scheduler does what it is asked, but its answers are
    // kept back.
    void holdAnswers();
    // As holdAnswers() from the moment a client has sent this many bytes since its last answer,
    // as with a document: the scheduler takes the document and falls silent.
    void holdAnswersOnceSent(qsizetype bytes);
    // On the loopback port only: from now on until release(), a new connection is not taken, as
    // by a scheduler too busy to accept; the client's system tries again after a second or more.
    void holdConnections();
    // What was kept back goes on, in order, and connections are taken again.
    void release();

    // The requests clients have begun to send through it so far, all told.
    qsizetype requests() const;
    // Whether answers are kept back now.
    bool holdingAnswers() const;

private:
    struct Relay;
    QString path;
    std::unique_ptr<Relay> relay;
};
