#include "fonts/JapaneseGothic.h"
#include "forms/Form2.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PageInk.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// What a message box painted of its text, looked at while it is open.
struct ShownText {
    QString text;
    QString missing; // characters its font has no glyph for, drawn as boxes
    int ink = 0;
};

// Waits for the next message box, notes how its text is drawn and answers OK.
void NoteNextBox(ShownText& shown)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->deleteLater();
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            shown.text = label->text();
            const QFontMetrics metrics(label->font());
            for (const char32_t c : shown.text.toUcs4()) {
                if (c != u'\n' && !metrics.inFontUcs4(c))
                    shown.missing += QString::fromUcs4(&c, 1);
            }
            shown.ink = InkPixels(label->grab().toImage());
        }
        Answer(*box, QMessageBox::Ok);
    });
    poll->start(10);
}

} // namespace

// A desktop on which no Japanese font was installed: the program says so at start in words
// that still show, and prints no page of boxes.
class TestNoJapaneseFace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void toldAtStartInWordsThatShow();
    void printIsRefused();

private:
    TestFolder folder;
    ReadingDriver driver;
    const PrintQueue a4{QStringLiteral("a4")};
};

void TestNoJapaneseFace::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    QVERIFY2(QFontDatabase::families(QFontDatabase::Japanese).isEmpty(),
             "the fontconfig file of this test leaves a Japanese font");
    SetUpApplication(*qApp);
}

void TestNoJapaneseFace::init()
{
    QVERIFY(folder.renew());
    WriteReadingOf19790101(folder.path(), [](const QString& name) { return QStringList{name}; });
}

void TestNoJapaneseFace::cleanup()
{
    driver.close();
    folder.remove();
}

void TestNoJapaneseFace::toldAtStartInWordsThatShow()
{
    ShownText shown;
    NoteNextBox(shown);
    driver.open(folder.path(), QString());
    QTRY_VERIFY(!shown.text.isEmpty());
    for (const char* package : {"fonts-ipafont-gothic", "fonts-noto-cjk"})
        QVERIFY2(shown.text.contains(QLatin1StringView(package)), qPrintable(shown.text));
    QVERIFY2(shown.missing.isEmpty(),
             qPrintable(QStringLiteral("drawn as boxes: ") + shown.missing));
    QVERIFY(shown.ink > 0);
    // What the rest of the program says would be boxes here.
    QVERIFY(!QFontMetrics(QApplication::font()).inFontUcs4(U'九'));
    QTRY_COMPARE(QApplication::focusWidget(), driver.text1());
}

void TestNoJapaneseFace::printIsRefused()
{
    AnswerNextBox(QMessageBox::Ok); // the one at start
    driver.open(folder.path(), QStringLiteral("テスト"));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
    const int before = a4.lastJob();
    ShownText refused;
    NoteNextBox(refused);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    QTRY_VERIFY(!refused.text.isEmpty());
    QCOMPARE(refused.text, NoJapaneseFaceText);
    QVERIFY(refused.missing.isEmpty());

    // A print run started all the same shows as the print button turned off or the progress box
    // up: at once, or, started on a later turn of the window's events, within moments. Such a
    // run is let end, its boxes answered, so that a job it sent is at the scheduler.
    QStringList told;
    bool runShown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const QWidget* progress = ProgressBoxAnswering(told);
        runShown = runShown || progress || !driver.printButton()->isEnabled();
    });
    watch.start(10);
    QTest::qWait(2000);
    if (runShown)
        QVERIFY(driver.waitForPrintRun());
    watch.stop();
    QVERIFY2(!runShown, qPrintable(QStringLiteral("a print run after the warning, which told: ") +
                                   told.join(QStringLiteral(" / "))));
    QCOMPARE(told, QStringList{});
    QCOMPARE(a4.jobsAfter(before), QList<int>{});
    QVERIFY(driver.form2()->isVisible());
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
}

QTEST_MAIN(TestNoJapaneseFace)
#include "tst_nojapaneseface.moc"
