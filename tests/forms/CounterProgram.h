#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// A print at one counter of a shop, as its clerk saw it: the program run as a process of its
// own (this test again, as the program), in the counter's own environment (CUPS_SERVER, a home
// with client.conf), perhaps through a command that sets the process apart. Times are
// milliseconds from the press of 印刷.
struct CounterRun {
    // The progress box at each change: its state line, then what it says of the printer, a line
    // each.
    QStringList shown;
    QList<qint64> shownAt;
    QStringList told; // the message boxes after it, each answered with OK
    QList<qint64> toldAt;
    bool reset = false; // the entry window was cleared for the next person
    bool ended = false; // the run ended, and the program with it

    // When the box first showed something that has line among its lines; -1 if it never did.
    qint64 firstShown(const QString& line) const;
    // Everything, one change a line, for a failure's message.
    QString story() const;
    // A row of the shop's table on the test's output: the set-up, what the clerk read last and
    // when, and what happened at the server and the printer.
    void note(const QString& setUp, const QString& happened) const;
};

class CounterProgram
{
public:
    // The test's side. Prints at a counter whose program runs in environment, through wrapper
    // (a command that takes the program and its arguments after it), on its default printer;
    // shown is called at each change of the box, with the change and its time, to act as the
    // people of the shop do. A box still up after limit is ended with 中止.
    static CounterRun print(const QProcessEnvironment& environment, const QStringList& wrapper,
                            const std::function<void(const QString& shown, qint64 at)>& shown,
                            std::chrono::milliseconds limit);
    // From within shown: the clerk presses 中止 on the box; the program's session ends in the
    // middle of the print (its event loop ends, asking no window), and the program with it.
    static void pressCancel();
    static void quit();
    // The environment of a counter: this process's, with CUPS_SERVER set to server (none when
    // empty), HOME set to home, and PRINTER set to queue (none when empty: the scheduler's
    // default).
    static QProcessEnvironment environment(const QString& server, const QString& home,
                                           const QString& queue = {});

    // The program's side, where the arguments ask for it: prints, says what it saw on its output
    // and returns the exit code. Called first thing by main().
    static std::optional<int> runIfAsked(const QStringList& arguments);
};
