#include "startup/Application.h"
#include "forms/Form2.h"
#include "forms/Module1.h"
#include "printing/PrintFailure.h"
#include "tests/forms/PrintWatch.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"
#include "tests/support/SchedulerProxy.h"
#include "tests/support/WindowControls.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cups/cups.h>

using namespace std::chrono_literals;

namespace
{

const QString Done = QStringLiteral("印刷が終了しました");

// A one-page document of a few lines, as a reading is, for lp to print.
QByteArray SomePage()
{
    return QByteArrayLiteral("%PDF-1.4\n"
                             "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                             "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                             "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> "
                             "endobj\n"
                             "trailer << /Root 1 0 R >>\n%%EOF\n");
}

} // namespace

// The link between the program and the scheduler: slow, jittery, stalled, silent. Through a
// proxy that makes it so, the program prints what lp prints through the same link, once, and
// says what happened: it waits as long as the scheduler is heard, gives up on one that is
// silent for the bound, and takes back only what it must.
class TestPrintLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aSlowLinkPrintsOnce_data();
    void aSlowLinkPrintsOnce();

private:
    TestFolder folder;
    ReadingDriver driver;
    QTemporaryDir proxyFolder;
    std::optional<SchedulerProxy> proxy;

    // The entry window after a finished print: cleared for the next person.
    void verifyReset();
    // The windows after a failed or cancelled print: everything as it was, to print again.
    void verifyKept();
};

void TestPrintLink::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    // This thread's libcups keeps to the private scheduler, whatever other threads are given.
    cupsSetServer(qgetenv("CUPS_SERVER").constData());
    QVERIFY(proxyFolder.isValid());
    proxy.emplace(proxyFolder.filePath(QStringLiteral("sock")),
                  qEnvironmentVariable("CUPS_SERVER"));
    QVERIFY2(proxy->listening(), qPrintable(proxy->error()));
    SetUpApplication(*qApp);
}

void TestPrintLink::init()
{
    Module1::readingState = {};
    QVERIFY(folder.renew());
    QVERIFY(driver.showReading(folder.path()));
}

void TestPrintLink::cleanup()
{
    proxy->release();
    proxy->setDelay(0ms);
    proxy->setPace(0ms, 0ms);
    driver.close();
    folder.remove();
}

void TestPrintLink::verifyReset()
{
    QVERIFY(!driver.form2()->isVisible());
    QVERIFY(driver.form1()->isVisible());
    QCOMPARE(driver.text1()->text(), QString());
}

void TestPrintLink::verifyKept()
{
    QVERIFY(driver.form2()->isVisible());
    QVERIFY(!driver.form1()->isVisible());
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
    QVERIFY(driver.printButton()->isEnabled());
}

void TestPrintLink::aSlowLinkPrintsOnce_data()
{
    QTest::addColumn<int>("fastest"); // milliseconds a piece of 2 KB takes, at least
    QTest::addColumn<int>("slowest"); // and at most
    QTest::newRow("every piece 0.3 to 0.6 s late") << 300 << 600;
    QTest::newRow("every piece 1 to 2 s late") << 1000 << 2000;
}

// What lp prints through a link that is slow, the program prints too, once, and says so.
void TestPrintLink::aSlowLinkPrintsOnce()
{
    QFETCH(int, fastest);
    QFETCH(int, slowest);
    const PrintQueue a4(QStringLiteral("a4"));
    const DefaultQueue chosen(QStringLiteral("a4"));
    proxy->setPace(std::chrono::milliseconds(fastest), std::chrono::milliseconds(slowest));

    // lp first, through the same link.
    const int beforeLp = a4.lastJob();
    const QString page = folder.filePath(QStringLiteral("page.pdf"));
    WriteBytes(page, SomePage());
    QProcess lp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), proxy->socketPath());
    lp.setProcessEnvironment(environment);
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), QStringLiteral("a4"), page});
    QVERIFY(lp.waitForFinished(120000));
    QCOMPARE(lp.exitCode(), 0);
    const QList<int> lpJobs = a4.jobsAfter(beforeLp);
    QCOMPARE(lpJobs.size(), 1);
    QCOMPARE(a4.waitUntilDone(lpJobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));

    const int before = a4.lastJob();
    const ThroughProxy slow(*proxy);
    const SeenRun seen = WatchPrintRun(driver, {}, 240s);

    QVERIFY2(!seen.gaveUp, qPrintable(seen.shown.join(QLatin1Char(' '))));
    QCOMPARE(seen.told, QStringList{Done});
    const QList<int> jobs = a4.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(a4.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));
    verifyReset();
}

QTEST_MAIN(TestPrintLink)
#include "tst_printlink.moc"
