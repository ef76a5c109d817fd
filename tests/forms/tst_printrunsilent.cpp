#include "forms/Form2.h"
#include "forms/ReadingPrintout.h"
#include "harness/SchedulerEnvironment.h"
#include "printing/PrintFailure.h"
#include "printing/SchedulerBound.h"
#include "reading/ReadingTexts.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/PrivateScheduler.h"
#include "tests/support/WindowControls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace
{

// The number of full-width digits, read independently of the program's own writing of them.
qint64 ReadFullWidthNumber(const QString& digits)
{
    qint64 number = 0;
    for (const QChar digit : digits)
        number = number * 10 + (digit.unicode() - 0xFF10);
    return number;
}

} // namespace

// A scheduler that takes the connection and then never says a word, as a hung cupsd does.
class TestPrintRunSilent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void silentSchedulerKeepsTheWindowsAliveAndSaysSo_data();
    void silentSchedulerKeepsTheWindowsAliveAndSaysSo();

private:
    QTemporaryDir folder;
    int silent = -1;
};

void TestPrintRunSilent::initTestCase()
{
    QVERIFY(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("sock")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    silent = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(silent >= 0);
    QCOMPARE(bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Connections are taken into the backlog and never read from.
    QCOMPARE(listen(silent, 16), 0);

    // Before libcups is first used, which reads these once.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("conf")) &&
            QDir(folder.path()).mkpath(QStringLiteral("home")));
    UseSchedulerIn(folder.path());
    SetUpApplication(*qApp);
}

void TestPrintRunSilent::cleanupTestCase()
{
    if (silent >= 0)
        close(silent);
}

void TestPrintRunSilent::silentSchedulerKeepsTheWindowsAliveAndSaysSo_data()
{
    QTest::addColumn<QByteArray>("printer");
    QTest::newRow("the scheduler's default") << QByteArray();
    // libcups looks a named queue up once more on a connection of its own, without a bound.
    QTest::newRow("PRINTER names the default") << QByteArray("a4");
}

void TestPrintRunSilent::silentSchedulerKeepsTheWindowsAliveAndSaysSo()
{
    QFETCH(QByteArray, printer);
    if (!printer.isEmpty())
        qputenv("PRINTER", printer);
    const auto unsetPrinter = qScopeGuard([] { qunsetenv("PRINTER"); });
    QTemporaryDir texts;
    ReadingDriver driver;
    QVERIFY(driver.showReading(texts.path()));
    const QStringList shown = Items(driver.resultList());

    // A timer of the test's own: it ticks only while the event loop runs.
    QElapsedTimer clock;
    QList<qint64> ticks;
    std::optional<qint64> progressPainted;
    QString progressState;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        ticks.append(clock.elapsed());
        QWidget* modal = QApplication::activeModalWidget();
        if (!progressPainted && modal && modal->objectName() == QStringLiteral("PrintProgress") &&
            !modal->grab().isNull()) {
            progressPainted = clock.elapsed();
            progressState = ProgressState(*modal)->text();
        }
    });
    SeenBox failed;
    AnswerNextBox(QMessageBox::Ok, &failed, 60000);
    tick.start(50);
    clock.start();
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    QVERIFY(driver.waitForPrintRun(60000));
    const qint64 took = clock.elapsed();
    tick.stop();

    // The program kept running its events all along, the progress box up within a second.
    QVERIFY(!ticks.isEmpty());
    QVERIFY2(ticks.first() < 1000, qPrintable(QString::number(ticks.first())));
    qint64 longestGap = 0;
    for (qsizetype i = 1; i < ticks.size(); ++i)
        longestGap = std::max(longestGap, ticks[i] - ticks[i - 1]);
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
    QVERIFY(progressPainted && *progressPainted < 1000);
    QCOMPARE(progressState, QStringLiteral("状態：プリンターを確認しています"));

    // Told within the bound, and nothing lost.
    // Silent within one exchange's bound, or in libcups' own waits: either way, the seconds
    // said are the time the user waited, not the bound of one exchange.
    const QRegularExpressionMatch waited =
        QRegularExpression(QStringLiteral("（([０-９]+)秒待ちました）")).match(failed.text);
    QVERIFY2(waited.hasMatch(), qPrintable(failed.text));
    const QString digits = waited.captured(1);
    const PrintFailure timedOut{
        PrintFailure::Kind::SchedulerTimedOut, {}, QString::number(ReadFullWidthNumber(digits))};
    QVERIFY2(failed.text == ReadingPrintFailureText(timedOut), qPrintable(failed.text));
    QVERIFY2(std::abs(ReadFullWidthNumber(digits) * 1000 - took) <= 750,
             qPrintable(QStringLiteral("%1 after %2 ms").arg(failed.text).arg(took)));
    QVERIFY2(took < (SchedulerAnswerSeconds + 3) * 1000, qPrintable(QString::number(took)));
    QVERIFY(driver.form2()->isVisible());
    QVERIFY(!driver.form1()->isVisible());
    QCOMPARE(Items(driver.resultList()), shown);
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
    QVERIFY(driver.printButton()->isEnabled());
}

QTEST_MAIN(TestPrintRunSilent)
#include "tst_printrunsilent.moc"
