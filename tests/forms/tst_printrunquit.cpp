#include "startup/Application.h"
#include "tests/forms/PrintingProgram.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"
#include "tests/support/SchedulerProxy.h"
#include "tests/support/WindowControls.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cups/ipp.h>

#include <iostream>
#include <string>

// The program's event loop ended in the middle of a print, as the end of a session ends it,
// asking no window: the process ends cleanly, says nothing more, and a cancel reaches the
// scheduler before the process is gone, though the scheduler may seem hung for a moment. Each
// quit happens in a program of its own, this test run again as one.
class TestPrintRunQuit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void quitWhilePrinting_data();
    void quitWhilePrinting();
};

namespace
{

const QString QuitArgument = QStringLiteral("--quit-while-printing");

// How long the scheduler seems hung once the program is about to quit: well within the bound
// of one exchange, far beyond the moment a process takes to end.
constexpr std::chrono::milliseconds HungFor(1500);

// The program's side: prints on queue and, once the box shows state, says so and waits for
// the test to hold the scheduler up, or not; then clicks 中止 or not, and ends the event loop.
// Says on its output what it saw: the state, any message box, and "ended" once the windows
// are gone.
int QuitWhilePrinting(const QString& queue, const QString& state, bool cancelFirst)
{
    SetUpApplication(*qApp);
    PrintingProgram program(queue);
    const EveryBoxAnswerer boxes(QMessageBox::Ok, [](const SeenBox& box) {
        PrintingProgram::say(QStringLiteral("message: ") + box.text);
    });
    // A state never seen ends the program too, and the test fails on what it said.
    return program.print(
        state,
        [cancelFirst](QWidget& progress) {
            // The test holds the scheduler up, where it does, before anything more is asked of
            // it.
            std::string goOn;
            std::getline(std::cin, goOn);
            if (cancelFirst)
                QTest::mouseClick(ProgressCancel(progress), Qt::LeftButton);
            // Not quit(), which first asks every window to close: the progress box's close is
            // a cancel, and the result window refuses it during a print.
            QCoreApplication::exit(0);
        },
        std::chrono::milliseconds(40000));
}

} // namespace

void TestPrintRunQuit::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
}

void TestPrintRunQuit::quitWhilePrinting_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("state"); // the box's, as the program quits
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<bool>("sent"); // whether the job had reached the queue by then
    QTest::addColumn<bool>("hung"); // the scheduler, for a moment, as the program quits
    QTest::newRow("中止 clicked while printing, then the program quits")
        << "slow"
        << "状態：印刷中" << true << true << true;
    QTest::newRow("the program quits while printing") << "slow"
                                                      << "状態：印刷中" << false << true << true;
    // Taken back as the program quits, not only once its wait for the job is over: by then
    // this job would have printed.
    QTest::newRow("the program quits while a short job prints")
        << "two-seconds"
        << "状態：印刷中" << false << true << false;
    // Nothing is drawn for a printer never found, nor sent after the end.
    QTest::newRow("the program quits while the printer is looked for")
        << "slow"
        << "状態：プリンターを確認しています" << false << false << true;
}

void TestPrintRunQuit::quitWhilePrinting()
{
    QFETCH(QString, queue);
    QFETCH(QString, state);
    QFETCH(bool, cancelFirst);
    QFETCH(bool, sent);
    QFETCH(bool, hung);
    const PrintQueue target(queue);
    const int before = target.lastJob();

    QTemporaryDir folder(QStringLiteral("/tmp/kyusei-proxy-XXXXXX"));
    SchedulerProxy proxy(folder.filePath(QStringLiteral("sock")),
                         qEnvironmentVariable("CUPS_SERVER"));
    QVERIFY2(proxy.listening(), qPrintable(proxy.error()));
    // Before the printer is found, the scheduler seems hung from the start.
    if (!sent)
        proxy.hold();

    QProcess program;
    RunAgainWith(program, QStringLiteral("CUPS_SERVER"), proxy.socketPath());
    QStringList said;
    // What the program asks from now on waits until it has quit.
    connect(&program, &QProcess::readyReadStandardOutput, this, [&] {
        while (program.canReadLine()) {
            said.append(QString::fromUtf8(program.readLine()).trimmed());
            if (said.last() == state) {
                if (hung) {
                    proxy.hold();
                    QTimer::singleShot(HungFor, this, [&proxy] { proxy.release(); });
                }
                program.write("go on\n");
            }
        }
    });
    program.start(
        QCoreApplication::applicationFilePath(),
        {QuitArgument, queue, state, cancelFirst ? QStringLiteral("cancel") : QString("no")});
    QVERIFY(program.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 50000));
    said.append(QString::fromUtf8(program.readAllStandardOutput())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(said, (QStringList{state, "ended"})); // no message, before or after
    QCOMPARE(program.exitCode(), 0);

    const QList<int> jobs = target.jobsAfter(before);
    if (!sent) {
        QCOMPARE(jobs, QList<int>());
        return;
    }
    // Gone from the queue: the program's end waited for the cancel to reach the scheduler, or
    // it would have died with the process and the job printed on to the end of its minute.
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(target.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_CANCELED));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 5 && QString::fromLocal8Bit(argv[1]) == QuitArgument)
        return QuitWhilePrinting(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                 QByteArray(argv[4]) == "cancel");
    TestPrintRunQuit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printrunquit.moc"
