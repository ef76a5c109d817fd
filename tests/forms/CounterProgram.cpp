/*
 * Runs the test's own executable a second time as the printing program and carries what a clerk
 * would see back to the test. The child presses the print button, polls its boxes every 20 ms and
 * writes each change as a line of kind, milliseconds and escaped text; the parent parses those
 * lines into a CounterRun and calls back on each change of the box. The other way, the words
 * "cancel" and "quit" go to the child's standard input, through a pointer set only while print()
 * runs. main() has to call runIfAsked() first, or the child would run the tests instead.
 */
#include "tests/forms/CounterProgram.h"

#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace
{

const QString CounterArgument = QStringLiteral("--print-at-a-counter");

// The program printing at a counter now, for the test's side to act on.
QProcess* Current = nullptr;

void Tell(const QByteArray& what)
{
    if (Current)
        Current->write(what + '\n');
}

// One line of the program's report: what, when, and the text with its line ends escaped.
void Say(const QString& what, qint64 at, const QString& text = {})
{
    QString escaped = text;
    // Backslashes first: done second, this would double the one that stands for a line end, and
    // Unescaped() would give back a backslash and an n.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    // Flushed line by line, since the other side acts on a change while the print goes on.
    QTextStream(stdout) << what << ' ' << at << ' ' << escaped << Qt::endl;
}

// A line of the report without its end, which a terminal between makes CR LF.
QString Line(const QByteArray& line)
{
    QByteArray text = line;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return QString::fromUtf8(text);
}

QString Unescaped(const QString& text)
{
    // One pass from the left, not two replacements: two backslashes and an n come back as one
    // backslash and an n, not as a backslash and a line end. A single backslash at the very end is
    // kept.
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            ++i;
            plain += text.at(i) == QLatin1Char('n') ? QLatin1Char('\n') : text.at(i);
        } else {
            plain += text.at(i);
        }
    }
    return plain;
}

// The box as the clerk reads it: the state line, and under it what it says of the printer.
QString Shown(QWidget& progress)
{
    // The mark for an enabled 中止 belongs to the text, so the button going on or off counts as a
    // change by itself.
    QString shown = ProgressState(progress)->text();
    if (ProgressCancel(progress)->isEnabled())
        shown += QStringLiteral("［中止］");
    QLabel* printer = ProgressPrinterState(progress);
    if (printer && printer->isVisible() && !printer->text().isEmpty())
        shown += QLatin1Char('\n') + printer->text();
    return shown;
}

int PrintAtTheCounter(std::chrono::milliseconds limit)
{
    SetUpApplication(*qApp);
    QTemporaryDir texts;
    ReadingDriver driver;
    if (!driver.showReading(texts.path())) {
        Say(QStringLiteral("failed"), 0, QStringLiteral("no reading shown"));
        return 2;
    }
    QElapsedTimer clock;
    QStringList told;
    QString last;
    bool gaveUp = false;
    bool quit = false;
    // What the test's side has the clerk do, a line each.
    QSocketNotifier asked(0, QSocketNotifier::Read);
    QObject::connect(&asked, &QSocketNotifier::activated, &asked, [&] {
        char line[64] = {};
        if (!fgets(line, sizeof line, stdin)) {
            // At end of input the descriptor stays readable, and the notifier would fire without
            // pause.
            asked.setEnabled(false);
            return;
        }
        const QByteArray what = QByteArray(line).trimmed();
        if (what == "quit") {
            Say(QStringLiteral("quit"), clock.elapsed());
            quit = true;
        } else if (what == "cancel") {
            if (auto* progress = qobject_cast<QWidget*>(QApplication::activeModalWidget())) {
                Say(QStringLiteral("cancel"), clock.elapsed());
                QTest::mouseClick(ProgressCancel(*progress), Qt::LeftButton);
            }
        }
    });
    const QDeadlineTimer deadline(limit);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        // Whatever the call adds to told is new since the last tick; the size before it marks
        // where reporting starts.
        const qsizetype answered = told.size();
        QWidget* progress = ProgressBoxAnswering(told);
        for (qsizetype i = answered; i < told.size(); ++i)
            Say(QStringLiteral("told"), clock.elapsed(), told.at(i));
        if (!progress)
            return;
        const QString shown = Shown(*progress);
        if (shown != last) {
            last = shown;
            Say(QStringLiteral("shown"), clock.elapsed(), shown);
        }
        // Pressed once only: the box may stay up for many ticks while the cancel takes effect.
        if (deadline.hasExpired() && !gaveUp) {
            gaveUp = true;
            Say(QStringLiteral("gave-up"), clock.elapsed());
            QTest::mouseClick(ProgressCancel(*progress), Qt::LeftButton);
        }
    });
    // The timer and the clock run before the click, so times count from the press and what appears
    // during the click's own handling can be seen.
    watch.start(20);
    clock.start();
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    // An enabled button alone does not mean the run is over: a modal box may still be up.
    const bool over = QTest::qWaitFor(
        [&] {
            return quit ||
                   (driver.printButton()->isEnabled() && !QApplication::activeModalWidget());
        },
        int(limit.count()) + 60000);
    watch.stop();
    const bool reset = driver.form1()->isVisible() && driver.text1()->text().isEmpty();
    Say(reset ? QStringLiteral("reset") : QStringLiteral("kept"), clock.elapsed());
    driver.close();
    Say(over ? QStringLiteral("ended") : QStringLiteral("hung"), clock.elapsed());
    return over ? 0 : 3;
}

} // namespace

qint64 CounterRun::firstShown(const QString& line) const
{
    // Whole lines are compared: 状態：印刷中 is not found in an entry whose first line is 状態：印刷中［中止］, so
    // a search without the mark finds only a time when the button was disabled.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).split(QLatin1Char('\n')).contains(line))
            return shownAt.at(i);
    }
    return -1;
}

QString CounterRun::story() const
{
    QStringList lines;
    for (qsizetype i = 0; i < shown.size(); ++i)
        lines.append(QStringLiteral("%1 ms: %2").arg(shownAt.at(i)).arg(shown.at(i)));
    for (qsizetype i = 0; i < told.size(); ++i)
        lines.append(QStringLiteral("%1 ms, told: %2").arg(toldAt.at(i)).arg(told.at(i)));
    lines.append(reset ? QStringLiteral("reset") : QStringLiteral("kept"));
    return lines.join(QLatin1Char('\n'));
}

void CounterRun::note(const QString& setUp, const QString& happened) const
{
    const QString last = told.isEmpty() ? QStringLiteral("(nothing)") : told.last();
    const qint64 at = toldAt.isEmpty() ? -1 : toldAt.last();
    // Line ends in the message become spaces, to keep the row on one line of the table.
    qInfo("| %s | %s | %.1f s | %s |", qPrintable(setUp),
          qPrintable(QString(last).replace(QLatin1Char('\n'), QLatin1Char(' '))), double(at) / 1000,
          qPrintable(happened));
}

QProcessEnvironment CounterProgram::environment(const QString& server, const QString& home,
                                                const QString& queue)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (server.isEmpty())
        environment.remove(QStringLiteral("CUPS_SERVER"));
    else
        environment.insert(QStringLiteral("CUPS_SERVER"), server);
    // The counter's own configuration, in its home, not the test's scheduler's.
    environment.remove(QStringLiteral("CUPS_SERVERROOT"));
    environment.insert(QStringLiteral("HOME"), home);
    // CUPS looks at LPDEST before PRINTER for the default queue, so a value left over from this
    // process would win over queue.
    environment.remove(QStringLiteral("PRINTER"));
    environment.remove(QStringLiteral("LPDEST"));
    if (!queue.isEmpty())
        environment.insert(QStringLiteral("PRINTER"), queue);
    return environment;
}

CounterRun CounterProgram::print(const QProcessEnvironment& environment, const QStringList& wrapper,
                                 const std::function<void(const QString&, qint64)>& shown,
                                 std::chrono::milliseconds limit)
{
    CounterRun run;
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto take = [&](const QString& line) {
        const QString what = line.section(QLatin1Char(' '), 0, 0);
        const qint64 at = line.section(QLatin1Char(' '), 1, 1).toLongLong();
        // From the second space to the end, spaces included: "told 1520 a b" gives told, 1520 and
        // "a b".
        const QString text = Unescaped(line.section(QLatin1Char(' '), 2));
        if (what == QStringLiteral("shown")) {
            run.shown.append(text);
            run.shownAt.append(at);
            if (shown)
                shown(text, at);
        } else if (what == QStringLiteral("told")) {
            run.told.append(text);
            run.toldAt.append(at);
        } else if (what == QStringLiteral("reset")) {
            run.reset = true;
        } else if (what == QStringLiteral("ended")) {
            run.ended = true;
        } else if (what == QStringLiteral("failed") || what == QStringLiteral("gave-up")) {
            // Filed among the message boxes, in brackets, so that story() shows why a run went
            // wrong.
            run.told.append(QStringLiteral("(%1: %2)").arg(what, text));
            run.toldAt.append(at);
        }
    };
    QObject::connect(&program, &QProcess::readyReadStandardOutput, &program, [&] {
        while (program.canReadLine())
            take(Line(program.readLine()));
    });
    const QStringList arguments{CounterArgument, QString::number(limit.count())};
    if (wrapper.isEmpty()) {
        program.start(QCoreApplication::applicationFilePath(), arguments);
    } else {
        // A wrapper of {"unshare", "-n"} starts as unshare -n, followed by this executable, the
        // counter argument and the limit.
        program.start(wrapper.first(), wrapper.mid(1) +
                                           QStringList{QCoreApplication::applicationFilePath()} +
                                           arguments);
    }
    if (!program.waitForStarted()) {
        run.told.append(QStringLiteral("(the program did not start)"));
        return run;
    }
    Current = &program;
    const auto noLonger = qScopeGuard([] { Current = nullptr; });
    // Longer than the child's own wait of limit plus 60 s: with a limit of 30 s the child gives up
    // at 90 s and can still report "hung" before it is killed at 120 s.
    if (!QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; },
                         int(limit.count()) + 90000)) {
        program.kill();
        program.waitForFinished();
    }
    program.setReadChannel(QProcess::StandardOutput);
    while (program.canReadLine())
        take(Line(program.readLine()));
    return run;
}

void CounterProgram::pressCancel()
{
    Tell("cancel");
}

void CounterProgram::quit()
{
    Tell("quit");
}

std::optional<int> CounterProgram::runIfAsked(const QStringList& arguments)
{
    // Program name, counter argument, limit in milliseconds; anything else is an ordinary test
    // run.
    if (arguments.size() != 3 || arguments.at(1) != CounterArgument)
        return std::nullopt;
    return PrintAtTheCounter(std::chrono::milliseconds(arguments.at(2).toLongLong()));
}
