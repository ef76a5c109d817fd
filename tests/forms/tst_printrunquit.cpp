#include "forms/Application.h"
#include "forms/Form2.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <cups/ipp.h>

// The program's event loop ended in the middle of a print, as the end of a session ends it,
// asking no window: the process ends cleanly, says nothing more, and a cancel the user had
// asked for reaches the scheduler before the process is gone. Each quit happens in a program
// of its own, this test run again as one.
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

// The program's side: prints on the slow queue and, once the box says the job is printing,
// clicks 中止 or not, and ends the event loop. Says on its output what it saw: "printing", any
// message box, and "ended" once the windows are gone.
int QuitWhilePrinting(bool cancelFirst)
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
        if (modal->findChild<QLabel*>(QStringLiteral("state"))->text() !=
            QStringLiteral("状態：印刷中"))
            return;
        watch.stop();
        say(QStringLiteral("printing"));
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
    // A job never seen printing ends the program too, and the test fails on what it said.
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
    QTest::addColumn<bool>("cancelFirst");
    QTest::newRow("中止 clicked, then the program quits") << true;
    QTest::newRow("the program quits with no 中止") << false;
}

void TestPrintRunQuit::quitWhilePrinting()
{
    QFETCH(bool, cancelFirst);
    const PrintQueue slow(QStringLiteral("slow"));
    const int before = slow.lastJob();

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {QuitArgument, cancelFirst ? QStringLiteral("cancel") : QStringLiteral("no")});
    QVERIFY(program.waitForFinished(50000));
    const QStringList said = QString::fromUtf8(program.readAllStandardOutput())
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(said, (QStringList{"printing", "ended"})); // no message, before or after
    QCOMPARE(program.exitCode(), 0);

    // Gone from the queue: the cancel had reached the scheduler by the time the process
    // ended, or the job would print on to the end of its minute.
    const QList<int> jobs = slow.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(slow.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_CANCELED));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QuitArgument)
        return QuitWhilePrinting(QByteArray(argv[2]) == "cancel");
    TestPrintRunQuit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printrunquit.moc"
