#pragma once

#include <QString>
#include <QStringList>

// The shop that shop.sh runs for a test (kyusei_shop_test): a print server over TCP, a
// counter's scheduler that forwards to it, a server whose subscriptions are all taken, and the
// shop's driverless printer, handled as the people of a shop handle them.
class Shop
{
public:
    // Why the test cannot run here, as the script found it; empty when the shop is up.
    static QString unavailable();

    // What CUPS_SERVER names for each scheduler: the print server over TCP or by its socket,
    // the counter's own scheduler by its socket, the full server over TCP.
    static QString serverAddress() { return QStringLiteral("127.0.0.1:8631"); }
    static QString fullServerAddress() { return QStringLiteral("127.0.0.1:8632"); }
    // The print server that asks for a login before it takes a job.
    static QString loginServerAddress() { return QStringLiteral("127.0.0.1:8633"); }
    static QString socketOf(const QString& scheduler);
    // The folder of a scheduler's files (its log, its spool), by its name.
    static QString folderOf(const QString& scheduler);
    // A home folder of the counter's own, empty; client.conf goes in its .cups.
    static QString home();

    // The command that runs a program in a network namespace of its own beside the shop's,
    // with only loopback: it reaches the schedulers by their sockets and no printer's address.
    // The program and its arguments follow.
    static QStringList apart();

    // Each returns whether it was done.
    static bool switchPrinterOff();
    static bool switchPrinterOn();
    // While busy, the shop's printer takes its time over a job, to the end of it.
    static bool keepPrinterBusy(bool busy);
    // lpadmin with arguments on one scheduler (its queues, its classes), as its administrator.
    static bool administer(const QString& scheduler, const QStringList& arguments);
    // private-cupsd.sh's action (stop, crash, relaunch --history no…) for one scheduler.
    static bool tellScheduler(const QString& scheduler, const QStringList& action);

    // The documents the shop's printer has received since it was last switched on.
    static QStringList received();

private:
    static bool act(const QStringList& arguments);
};

// While it lives, this thread's own questions through libcups go to one scheduler of the shop
// (what CUPS_SERVER would name); the program's are untouched.
class AskingScheduler
{
public:
    explicit AskingScheduler(const QString& server);
    ~AskingScheduler();
    AskingScheduler(const AskingScheduler&) = delete;
    AskingScheduler& operator=(const AskingScheduler&) = delete;

private:
    QByteArray before;
};
