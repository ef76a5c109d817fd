#include "startup/Application.h"
#include "startup/EndOnSignal.h"
#include "tests/forms/PrintingProgram.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cups/ipp.h>

#include <csignal>

// The program ended by a signal in the middle of a print, as a logout, a shutdown, a closed
// terminal or Ctrl+C end it: the process ends by itself within a few seconds, the job is taken
// back at the scheduler, and no copy of the reading is left in the temporary folder. Each
// signal goes to a program of its own, this test run again as one.
class TestPrintRunSignal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void signalWhilePrinting_data();
    void signalWhilePrinting();
};

namespace
{

const QString ProgramArgument = QStringLiteral("--print-until-signalled");
const QString Printing = QStringLiteral("状態：印刷中");

// The program's side: set up as the program's own main sets itself up, prints on the slow
// queue and says so once the box shows the job printing; then runs until something ends it.
int PrintUntilSignalled()
{
    SetUpApplication(*qApp);
    EndOnTerminationSignals();
    PrintingProgram program(QStringLiteral("slow"));
    // A signal never sent ends the program too, and the test fails on its exit code.
    return program.print(Printing, {}, std::chrono::milliseconds(50000));
}

} // namespace

void TestPrintRunSignal::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
}

// A job a failed row left printing would hold up the next row's.
void TestPrintRunSignal::cleanup()
{
    PrintQueue(QStringLiteral("slow")).cancelAll();
}

void TestPrintRunSignal::signalWhilePrinting_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM: the session ends") << SIGTERM;
    QTest::newRow("SIGHUP: the terminal is closed") << SIGHUP;
    QTest::newRow("SIGINT: Ctrl+C") << SIGINT;
}

void TestPrintRunSignal::signalWhilePrinting()
{
    QFETCH(int, signal);
    const PrintQueue slow(QStringLiteral("slow"));
    const int before = slow.lastJob();
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());

    QProcess program;
    RunAgainWith(program, QStringLiteral("TMPDIR"), temporary.path());
    QStringList said;
    QElapsedTimer signalled;
    connect(&program, &QProcess::readyReadStandardOutput, this, [&] {
        while (program.canReadLine()) {
            said.append(QString::fromUtf8(program.readLine()).trimmed());
            // A pid of 0 would signal this test's own process group.
            if (said.last() == Printing && program.processId() > 0) {
                ::kill(pid_t(program.processId()), signal);
                signalled.start();
            }
        }
    });
    program.start(QCoreApplication::applicationFilePath(), {ProgramArgument});
    QVERIFY(program.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 60000));
    said.append(QString::fromUtf8(program.readAllStandardOutput())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts));

    QVERIFY2(signalled.isValid(), qPrintable(said.join(QLatin1Char(' '))));
    // Ended by itself, not by the signal, and soon: the take-back has a bound of its own.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(said, (QStringList{Printing, "ended"}));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(signalled.elapsed() < 10000, qPrintable(QString::number(signalled.elapsed())));

    const QList<int> jobs = slow.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(slow.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_CANCELED));
    // The printout, the customer's reading, is not left behind.
    QCOMPARE(QDir(temporary.path()).entryList({QStringLiteral("kyusei-print-*")}, QDir::Files),
             QStringList());
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == ProgramArgument)
        return PrintUntilSignalled();
    TestPrintRunSignal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printrunsignal.moc"
