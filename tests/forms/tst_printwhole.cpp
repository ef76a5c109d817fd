#include "forms/Form2.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/FinishedJob.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <cups/ipp.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// The printout reaches the printer whole, whatever room the temporary folder has: a folder on
// a file system too small for it, or a limit on the size of the files the program may write
// (as a quota or a session's limits set it). The document is never cut short on its way, and
// nothing of the customer's reading is written to the temporary folder. Each print is a
// program of its own, this test run again as one, so that the limits are its alone.
class TestPrintWhole : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void documentReachesThePrinterWhole_data();
    void documentReachesThePrinterWhole();
};

namespace
{

const QString ProgramArgument = QStringLiteral("--print-once");
// Far less than a page of the printout, its font included.
constexpr int Room = 8192;
const QString Name = QStringLiteral("テスト");

// The program's side: prints the reading on the default queue through the windows and says
// what each message box told; a file-size limit of Room first, if asked.
int PrintOnce(bool limitFileSize)
{
    if (limitFileSize) {
        // Ignored, as a session that sets the limit leaves it: the write fails instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{Room, Room};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
    }
    SetUpApplication(*qApp);
    QTextStream out(stdout);
    QTemporaryDir texts(QDir::home().filePath(QStringLiteral("texts-XXXXXX")));
    WriteReadingOf19790101(texts.path(), [](const QString& name) { return QStringList{name}; });
    ReadingDriver driver;
    driver.open(texts.path(), Name);
    driver.start(QMessageBox::Ok);
    if (!driver.form2() || !driver.form2()->isVisible()) {
        out << "no reading" << Qt::endl;
        return 2;
    }
    // What the temporary folder holds as the user is told, with the print run not gone yet.
    const QDir temporary = QDir::temp();
    const EveryBoxAnswerer boxes(QMessageBox::Ok, [&](const SeenBox& box) {
        out << QString(box.text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
        out << "TMPDIR:"
            << temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                   .join(QLatin1Char(' '))
            << Qt::endl;
    });
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    const bool ended = driver.waitForPrintRun();
    driver.close();
    return ended ? 0 : 3;
}

} // namespace

void TestPrintWhole::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
}

void TestPrintWhole::cleanup()
{
    PrintQueue(QStringLiteral("raw")).cancelAll();
}

void TestPrintWhole::documentReachesThePrinterWhole_data()
{
    QTest::addColumn<bool>("smallFileSystem"); // else a file-size limit
    QTest::newRow("TMPDIR on a file system of 8 KiB") << true;
    QTest::newRow("a file-size limit of 8 KiB, SIGXFSZ ignored") << false;
}

void TestPrintWhole::documentReachesThePrinterWhole()
{
    QFETCH(bool, smallFileSystem);
    // A mount namespace of its own for the small file system, which only root can make.
    if (smallFileSystem && geteuid() != 0)
        QSKIP("needs root: a file system of its own in a mount namespace");
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // On the raw queue a cut document would be printed as it came, and told as printed.
    const PrintQueue raw(QStringLiteral("raw"));
    const int before = raw.lastJob();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    environment.insert(QStringLiteral("PRINTER"), QStringLiteral("raw"));
    // Qt's own runtime folder, which it would otherwise make in the temporary folder.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString self = QCoreApplication::applicationFilePath();
    if (smallFileSystem) {
        program.start(QStringLiteral("unshare"),
                      {"--mount", "--propagation", "private", "sh", "-c",
                       QStringLiteral("mount -n -t tmpfs -o size=%1 tmpfs \"$1\" && shift && "
                                      "exec \"$@\"")
                           .arg(Room),
                       "sh", temporary.path(), self, ProgramArgument, "room"});
    } else {
        program.start(self, {ProgramArgument, "size"});
    }
    QVERIFY(program.waitForStarted());
    QVERIFY(program.waitForFinished(90000));
    const QStringList told = QString::fromUtf8(program.readAllStandardOutput())
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // Printed, and as the program drew it: one whole page, the customer's name on it.
    // Nothing of the reading was written where anyone could find it.
    QCOMPARE(told, (QStringList{"印刷が終了しました", "TMPDIR:"}));
    const QList<int> jobs = raw.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(raw.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));
    const PdfFile sent = SentPdf(jobs.first());
    QCOMPARE(sent.pageCount(), 1);
    QVERIFY(sent.pageLines(1).join(QLatin1Char('\n')).contains(Name));
}

int main(int argc, char* argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == ProgramArgument.toLatin1()) {
        QApplication app(argc, argv);
        return PrintOnce(QByteArray(argv[2]) == "size");
    }
    QApplication app(argc, argv);
    TestPrintWhole test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printwhole.moc"
