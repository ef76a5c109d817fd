/*
 * Gives print tests a clerk's eye on the program inside the test's own process: it presses the
 * print button, polls the boxes that follow and collects what they said for the test to compare.
 * Expected messages are built from the program's own failure texts and turned into patterns, with
 * the parts a test cannot foresee left open. A ThroughProxy reroutes printing by an environment
 * variable of the whole process for as long as it lives, so it has to exist before the print
 * starts.
 */
#include "tests/forms/PrintWatch.h"

#include "forms/Form2.h"
#include "forms/ReadingPrintout.h"
#include "tests/forms/ToldWords.h"
#include "tests/support/FinishedJob.h"
#include "tests/support/SchedulerProxy.h"
#include "tests/support/WindowControls.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

const QString CancelPressed = QStringLiteral("<中止を押した>");
const QString AnyDetail = QStringLiteral("DETAIL");

QRegularExpression Told(const PrintFailure& failure)
{
    // The seconds waited, whatever they were.
    const bool anyWait =
        failure.kind == PrintFailure::Kind::SchedulerTimedOut && failure.detail == AnyDetail;
    // Zero is a placeholder: the text shows it as ０, which the pattern then opens to a run of
    // full-width digits, so ３０ matches as well.
    PrintFailure written = failure;
    if (anyWait)
        written.detail = QStringLiteral("0");
    QString pattern = QRegularExpression::escape(ReadingPrintFailureText(written));
    if (anyWait)
        pattern.replace(QRegularExpression::escape(QStringLiteral("０")),
                        QStringLiteral("[０-９]+"));
    // The text is escaped by now, so the search string has to be too. The bracketed detail becomes
    // optional: the message matches with or without it.
    pattern.replace(QRegularExpression::escape(QStringLiteral("（%1）").arg(AnyDetail)),
                    QStringLiteral("(（[^）]*）)?"));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

bool ToldOneOf(const QString& text, const QList<PrintFailure>& failures)
{
    for (const PrintFailure& failure : failures) {
        if (Told(failure).match(text).hasMatch())
            return true;
    }
    return false;
}

QString StateShown(QWidget& progress)
{
    return ProgressState(progress)->text();
}

QString PrinterStateShown(QWidget& progress)
{
    QLabel* label = ProgressPrinterState(progress);
    return label && label->isVisible() ? label->text() : QString();
}

bool ShowsTheJobSent(QWidget& progress)
{
    const QString state = StateShown(progress);
    return state == QStringLiteral("状態：待機中") || state == QStringLiteral("状態：印刷中");
}

void PressCancel(QWidget& progress, SeenRun& seen)
{
    // Noted before the click, so the mark stands ahead of any state the click brings.
    seen.shown.append(CancelPressed);
    QTest::mouseClick(ProgressCancel(progress), Qt::LeftButton);
}

namespace
{

// The box as it is painted at each change, kept where KYUSEI_SHOTS names a folder, for a
// person to look at: named for the test, its row and the change.
void KeepShot(QWidget& progress, qsizetype change)
{
    const QString folder = qEnvironmentVariable("KYUSEI_SHOTS");
    if (folder.isEmpty())
        return;
    QString name = QStringLiteral("%1-%2-%3")
                       .arg(QLatin1String(QTest::currentTestFunction()),
                            QLatin1String(QTest::currentDataTag()))
                       .arg(change);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]+")), QStringLiteral("_"));
    progress.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

SeenRun WatchPrintRun(ReadingDriver& driver,
                      const std::function<void(QWidget& progress, SeenRun& seen)>& look,
                      std::chrono::milliseconds limit)
{
    SeenRun seen;
    QString lastPainted;
    qsizetype changes = 0;
    const QDeadlineTimer deadline(limit);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QWidget* modal = ProgressBoxAnswering(seen.told);
        if (!modal)
            return;
        const auto note = [&] {
            const QString state =
                StateShown(*modal) + (ProgressCancel(*modal)->isEnabled() ? "［中止］" : "");
            // On an empty list value(-1) gives an empty string. After a press mark the same state
            // is added again, since the last entry is then the mark.
            if (seen.shown.value(seen.shown.size() - 1) != state)
                seen.shown.append(state);
            // A change of the printer's line alone makes a new picture but no new entry in shown.
            const QString painted = state + PrinterStateShown(*modal);
            if (painted != lastPainted) {
                lastPainted = painted;
                KeepShot(*modal, ++changes);
            }
        };
        note();
        if (deadline.hasExpired() && !seen.gaveUp) {
            seen.gaveUp = true;
            QTest::mouseClick(ProgressCancel(*modal), Qt::LeftButton);
            return;
        }
        if (look)
            look(*modal, seen);
        note();
    });
    watch.start(20);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    // Past the limit, 中止 is pressed; the run then ends within the job's own bounds.
    if (!driver.waitForPrintRun(int(limit.count()) + 60000))
        seen.told.append(QStringLiteral("the print run did not end"));
    watch.stop();
    return seen;
}

PdfFile PrintedPdf(ReadingDriver& driver, const PrintQueue& queue)
{
    // Taken before the press, as the mark that parts the new job from earlier ones.
    const int before = queue.lastJob();
    SeenBox done;
    // Armed before the click, as the box may be up before the click returns; it gives up after
    // 6000 empty polls of 10 ms.
    AnswerNextBox(QMessageBox::Ok, &done, 60000);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    // The QVERIFY and QCOMPARE macros return without a value and do not fit a function that
    // returns a PdfFile.
    if (!QTest::qVerify(driver.waitForPrintRun(), "driver.waitForPrintRun()", "", __FILE__,
                        __LINE__) ||
        !QTest::qCompare(done.text, Done, "done.text", "Done", __FILE__, __LINE__))
        return PdfFile(QString());
    return FinishedJobPdf(queue, before);
}

void VerifyReset(const ReadingDriver& driver)
{
    // A failed check returns from this function only; the caller goes on with its next line.
    QVERIFY(!driver.form2()->isVisible());
    QVERIFY(driver.form1()->isVisible());
    QCOMPARE(driver.text1()->text(), QString());
}

void VerifyKept(const ReadingDriver& driver)
{
    QVERIFY(driver.form2()->isVisible());
    QVERIFY(!driver.form1()->isVisible());
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
    QVERIFY(driver.printButton()->isEnabled());
}

// The old value is read here, before the body overwrites it.
ThroughProxy::ThroughProxy(const SchedulerProxy& proxy) : direct(qgetenv("CUPS_SERVER"))
{
    qputenv("CUPS_SERVER", QFile::encodeName(proxy.socketPath()));
}

ThroughProxy::~ThroughProxy()
{
    qputenv("CUPS_SERVER", direct);
}
