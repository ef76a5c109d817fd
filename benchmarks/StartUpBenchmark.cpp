/*
 * Measures how long the program takes from process start to its first painted window, beside two
 * minimal programs started in the same environment. BenchStartUp prepares a session bus and the
 * environments, first offscreen and then on a private X server, and Measure runs the three
 * programs in turns for each. TimeToShown starts one process and subtracts its own start time from
 * the time the probe prints. The helper servers are child processes tied to the lifetime of their
 * objects, so they must outlive the starts that use them.
 */
#include "benchmarks/StartUpBenchmark.h"

#include "benchmarks/ResultTable.h"
#include "benchmarks/Timing.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <chrono>
#include <optional>

namespace
{

// What one start gave: the time until its first window was painted, and that window's title.
struct Shown {
    double milliseconds = 0;
    QString title;
};

// Nanoseconds on the steady clock, which the probe reads too; the times of two processes can be
// subtracted only because both use the same clock.
qint64 Now()
{
    return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Starts the program with the probe loaded and waits for its report.
std::optional<Shown> TimeToShown(const QString& program, const QProcessEnvironment& environment,
                                 QString& error)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setStandardErrorFile(QProcess::nullDevice());
    // Read before start(), so that creating the process is part of the measured time.
    const qint64 started = Now();
    process.start();
    // The probe ends the program after its first paint, so a finished process is the normal case
    // here and its output is complete when read.
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Waits for the killed process to be gone before its QProcess is destroyed.
        process.waitForFinished();
        error = program + QStringLiteral(" showed no window within 30 s");
        return std::nullopt;
    }
    // The program may print lines of its own; those without the probe's prefix are passed over.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("kyusei-shown "))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        bool number = false;
        // value(1) gives an empty field if there is none, which fails as a number instead of
        // reading past the list.
        const qint64 shown = fields.value(1).toLongLong(&number);
        // The prefix with its space has 13 characters, so the search from 13 finds the space after
        // the number, and the rest is the title with any spaces of its own. A start at 5000000000
        // and a report of 5250000000 give 250 ms.
        if (number)
            return Shown{(shown - started) / 1e6,
                         QString::fromUtf8(line.mid(line.indexOf(' ', 13) + 1))};
    }
    error =
        program + QStringLiteral(" ended without the probe's report (is the probe plugin built?)");
    return std::nullopt;
}

// A private X server on a free display, for as long as it lives.
class XServer
{
public:
    // On failure, display stays empty and error says why; the caller has to check display before
    // using it.
    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            error = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
            return;
        }
        // With -displayfd 1 the server picks a free display itself and writes its number to
        // standard output, so no number has to be guessed that another server may hold.
        server.setProgram(xvfb);
        server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                             QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x1024x24")});
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start();
        QByteArray number;
        // The number may arrive in pieces, so reading goes on to the line end. Each wait lasts at
        // most 10 seconds and also ends if the server exits.
        while (!number.endsWith('\n') && server.waitForReadyRead(10000))
            number += server.readAllStandardOutput();
        if (number.trimmed().isEmpty()) {
            error = QStringLiteral("Xvfb gave no display");
            return;
        }
        // "99" and a line end become ":99", the form DISPLAY takes.
        display = u':' + QString::fromLatin1(number.trimmed());
    }
    ~XServer()
    {
        // Covers a server that was not found, did not start or has already ended.
        if (server.state() == QProcess::NotRunning)
            return;
        // Asks first and kills after 5 seconds; the last wait lets the process end before the
        // QProcess member is destroyed.
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
        server.waitForFinished();
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    QString display; // empty when there is no server
    QString error;

private:
    QProcess server;
};

// A private session bus, as every desktop session has: without one, Qt's first D-Bus call
// starts dbus-launch and waits for it, which no user pays and which varies a lot.
class SessionBus
{
public:
    // Has no error text, unlike XServer: the bus is optional, and an empty address tells the
    // caller to go on without one.
    SessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        bus.setProgram(daemon);
        // --nofork keeps the daemon as this object's own child, so that the destructor can end it;
        // --print-address=1 sends the address to standard output, where the loop below reads it.
        bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
        bus.setStandardErrorFile(QProcess::nullDevice());
        bus.start();
        QByteArray line;
        while (!line.endsWith('\n') && bus.waitForReadyRead(10000))
            line += bus.readAllStandardOutput();
        address = QString::fromUtf8(line.trimmed());
    }
    // Stops the daemon in the same steps as ~XServer, and does nothing if it isn't running.
    ~SessionBus()
    {
        if (bus.state() == QProcess::NotRunning)
            return;
        bus.terminate();
        if (!bus.waitForFinished(5000))
            bus.kill();
        bus.waitForFinished();
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    QString address; // empty when dbus-daemon is not installed

private:
    QProcess bus;
};

// Upper limits for the program's time divided by each baseline's. Without againstEmpty, that ratio
// is shown but not judged.
struct Goals {
    std::optional<double> againstEmpty;
    double againstJapaneseLabel;
};

// Adds two rows, or a single missing row as soon as a start fails. The environment is taken by
// value, so the probe's variables stay out of the caller's copy.
void Measure(ResultTable& table, const QString& label, QProcessEnvironment environment, int runs,
             Goals goals)
{
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                       QStringLiteral("kyuseishownprobe"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KYUSEI_PROBE_PLUGINS));
    const QString program = QStringLiteral(KYUSEI_PROGRAM);
    const QString empty = QStringLiteral(KYUSEI_EMPTY_WINDOW);
    const QString japaneseLabel = QStringLiteral(KYUSEI_JAPANESE_LABEL_WINDOW);
    const QString measure =
        QStringLiteral("start-up, %1: process start to Form1 painted").arg(label);

    QList<double> programTimes;
    QList<double> emptyTimes;
    QList<double> labelTimes;
    QString error;
    // In turns, so that a busy moment weighs on all three alike; one untimed start of each
    // first, so that all find their files in the page cache.
    for (int run = -1; run < runs; ++run) {
        const auto shown = TimeToShown(program, environment, error);
        // A program is started only if the one before it reported. An empty labelShown therefore
        // stands for a failure of any of the three, and error still holds the text of the one that
        // failed.
        const auto emptyShown = shown ? TimeToShown(empty, environment, error) : std::nullopt;
        const auto labelShown =
            emptyShown ? TimeToShown(japaneseLabel, environment, error) : std::nullopt;
        if (!labelShown) {
            table.addMissing(measure, error);
            return;
        }
        // The probe reports whichever window is painted first. If that were another one, such as a
        // message box, its time would not be that of Form1, so the title is checked in the untimed
        // turn as well.
        if (shown->title != QStringLiteral("九星占い")) {
            table.addMissing(
                measure,
                QStringLiteral("the first window painted was \"%1\", not Form1").arg(shown->title));
            return;
        }
        if (run >= 0) {
            programTimes.append(shown->milliseconds);
            emptyTimes.append(emptyShown->milliseconds);
            labelTimes.append(labelShown->milliseconds);
        }
    }
    const double value = Median(programTimes);
    const QString shownValue = QStringLiteral("%1 ms").arg(value, 0, 'f', 1);
    const double emptyBaseline = Median(emptyTimes);
    // 165 ms against 150 ms gives a ratio of 1.1. The 0 passed when there is no limit has no
    // effect, since Goal::None ignores it.
    table.add(measure, shownValue,
              QStringLiteral("%1 ms empty window").arg(emptyBaseline, 0, 'f', 1),
              value / emptyBaseline,
              goals.againstEmpty ? ResultTable::Goal::AtMost : ResultTable::Goal::None,
              goals.againstEmpty.value_or(0));
    const double labelBaseline = Median(labelTimes);
    table.add(measure, shownValue,
              QStringLiteral("%1 ms Japanese label window").arg(labelBaseline, 0, 'f', 1),
              value / labelBaseline, ResultTable::Goal::AtMost, goals.againstJapaneseLabel);
}

} // namespace

void BenchStartUp(ResultTable& table, int runs)
{
    // Declared first so that it lives until the function returns and serves both rounds of starts.
    SessionBus bus;
    QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    // Without a bus the inherited environment stays as it is, and the note on standard error says
    // how the figures were taken.
    if (!bus.address.isEmpty())
        system.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    else
        QTextStream(stderr) << "start-up: no dbus-daemon (Debian package dbus-daemon), measured "
                               "without a session bus\n";

    QTextStream(stderr) << "start-up: " << runs << " starts of each program, offscreen\n";
    QProcessEnvironment offscreen = system;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Offscreen, the empty window never starts fontconfig: that floor is shown, not aimed at.
    Measure(table, QStringLiteral("offscreen"), offscreen, runs, {std::nullopt, 1.2});

    XServer x;
    // The offscreen rows are already in the table and stay there; only the second round is
    // reported as missing.
    if (x.display.isEmpty()) {
        table.addMissing(QStringLiteral("start-up, Xvfb"), x.error);
        return;
    }
    QTextStream(stderr) << "start-up: " << runs << " starts of each program, Xvfb " << x.display
                        << '\n';
    // Starts again from system, so nothing set for the offscreen round carries over, while the bus
    // address is kept.
    QProcessEnvironment xcb = system;
    xcb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    xcb.insert(QStringLiteral("DISPLAY"), x.display);
    // Leaves the private X server as the display the programs find, even when the benchmark is run
    // from a Wayland session.
    xcb.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // On a real X server the empty window gets a limit too: 1.5 times its time, and 1.2 times that
    // of the label window.
    Measure(table, QStringLiteral("Xvfb"), xcb, runs, {1.5, 1.2});
}
