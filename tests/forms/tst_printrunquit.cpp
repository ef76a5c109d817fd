#include "forms/Application.h"
#include "forms/Form2.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <cups/ipp.h>

#include <iostream>
#include <string>

// The program's event loop ended in the middle of a print, as the end of a session ends it,
// asking no window: the process ends cleanly, says nothing more, and a cancel reaches the
// scheduler before the process is gone, though the scheduler is slow to take it. Each quit
// happens in a program of its own, this test run again as one.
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

// What a scheduler under load takes to hear each request once slowed: well within the bound
// of one exchange, far beyond the moment a process takes to end.
constexpr int SlowMilliseconds = 1500;

// The scheduler's socket as the program reaches it: everything passed through both ways, and
// once slowed, what the program sends held back for SlowMilliseconds first.
class SlowingRelay : public QObject
{
public:
    SlowingRelay(const QString& path, const QString& scheduler) : target(scheduler)
    {
        connect(&server, &QLocalServer::newConnection, this, &SlowingRelay::relay);
        listening = server.listen(path);
    }

    bool listening = false;
    bool slow = false;

private:
    void relay()
    {
        while (QLocalSocket* program = server.nextPendingConnection()) {
            auto* scheduler = new QLocalSocket(program);
            scheduler->connectToServer(target);
            if (!scheduler->waitForConnected(5000)) {
                program->disconnectFromServer();
                continue;
            }
            connect(program, &QLocalSocket::readyRead, scheduler, [this, program, scheduler] {
                const QByteArray sent = program->readAll();
                if (!slow)
                    return void(scheduler->write(sent));
                QTimer::singleShot(SlowMilliseconds, scheduler,
                                   [scheduler, sent] { scheduler->write(sent); });
            });
            connect(scheduler, &QLocalSocket::readyRead, program,
                    [program, scheduler] { program->write(scheduler->readAll()); });
            connect(scheduler, &QLocalSocket::disconnected, program,
                    &QLocalSocket::disconnectFromServer);
            connect(program, &QLocalSocket::disconnected, program, &QObject::deleteLater);
        }
    }

    const QString target;
    QLocalServer server;
};

// The program's side: prints on the slow queue and, once the box shows state, says so and
// waits for the test to slow the scheduler; then clicks 中止 or not, and ends the event loop.
// Says on its output what it saw: the state, any message box, and "ended" once the windows
// are gone.
int QuitWhilePrinting(const QString& state, bool cancelFirst)
{
    SetUpApplication(*qApp);
    QTextStream out(stdout);
    const auto say = [&out](const QString& what) { out << what << Qt::endl; };
    QTemporaryDir texts;
    WriteReadingOf19790101(texts.path(), [](const QString&) { return QStringList{"一行"}; });
    const DefaultQueue slow(QStringLiteral("slow"));
    ReadingDriver driver;
    driver.open(texts.path(), QStringLiteral("テスト"));
    driver.start(QMessageBox::Ok);
    if (!driver.form2() || !driver.form2()->isVisible()) {
        say(QStringLiteral("no reading"));
        return 2;
    }

    const EveryBoxAnswerer boxes(
        QMessageBox::Ok, [&](const SeenBox& box) { say(QStringLiteral("message: ") + box.text); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QStringLiteral("PrintProgress"))
            return;
        if (modal->findChild<QLabel*>(QStringLiteral("state"))->text() != state)
            return;
        watch.stop();
        say(state);
        // The test slows the scheduler down before anything more is asked of it.
        std::string slowed;
        std::getline(std::cin, slowed);
        if (cancelFirst)
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cancel")),
                              Qt::LeftButton);
        // Not quit(), which first asks every window to close: the progress box's close is
        // a cancel, and the result window refuses it during a print.
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, driver.printButton(), [&driver, &watch] {
        watch.start(20);
        QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    });
    // A state never seen ends the program too, and the test fails on what it said.
    QTimer::singleShot(40000, qApp, [] { QCoreApplication::exit(3); });
    const int code = QApplication::exec();
    driver.close();
    say(QStringLiteral("ended"));
    return code;
}

} // namespace

void TestPrintRunQuit::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
}

void TestPrintRunQuit::quitWhilePrinting_data()
{
    QTest::addColumn<QString>("state"); // the box's, as the program quits
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<bool>("sent"); // whether the job had reached the queue by then
    QTest::newRow("中止 clicked while printing, then the program quits")
        << "状態：印刷中" << true << true;
    QTest::newRow("the program quits while printing") << "状態：印刷中" << false << true;
    // Nothing is drawn for a printer never found, nor sent after the end.
    QTest::newRow("the program quits while the printer is looked for")
        << "状態：プリンターを確認しています" << false << false;
}

void TestPrintRunQuit::quitWhilePrinting()
{
    QFETCH(QString, state);
    QFETCH(bool, cancelFirst);
    QFETCH(bool, sent);
    const PrintQueue slow(QStringLiteral("slow"));
    const int before = slow.lastJob();

    QTemporaryDir folder(QStringLiteral("/tmp/kyusei-relay-XXXXXX"));
    const QString relayPath = folder.filePath(QStringLiteral("sock"));
    SlowingRelay relay(relayPath, qEnvironmentVariable("CUPS_SERVER"));
    QVERIFY(relay.listening);
    // Before the printer is found, the scheduler is slow from the start.
    relay.slow = !sent;

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), relayPath);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList said;
    connect(&program, &QProcess::readyReadStandardOutput, this, [&] {
        while (program.canReadLine()) {
            said.append(QString::fromUtf8(program.readLine()).trimmed());
            if (said.last() == state) {
                relay.slow = true;
                program.write("slowed\n");
            }
        }
    });
    program.start(QCoreApplication::applicationFilePath(),
                  {QuitArgument, state, cancelFirst ? QStringLiteral("cancel") : QString("no")});
    QVERIFY(program.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 50000));
    said.append(QString::fromUtf8(program.readAllStandardOutput())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(said, (QStringList{state, "ended"})); // no message, before or after
    QCOMPARE(program.exitCode(), 0);

    const QList<int> jobs = slow.jobsAfter(before);
    if (!sent) {
        QCOMPARE(jobs, QList<int>());
        return;
    }
    // Gone from the queue: the cancel had reached the scheduler by the time the process
    // ended, or the job would print on to the end of its minute.
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(slow.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_CANCELED));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == QuitArgument)
        return QuitWhilePrinting(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "cancel");
    TestPrintRunQuit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printrunquit.moc"
