#include "forms/Form2.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrivateScheduler.h"

#include <QCloseEvent>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// A file whose opening waits, as on a slow or far file system: a write lease taken on it holds
// every open for reading, this process's own too, until it is let go.
class HeldOpen
{
public:
    explicit HeldOpen(const QString& path)
        : descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        // The kernel tells the lease's holder of an open by SIGIO, which would end it.
        std::signal(SIGIO, SIG_IGN);
        held = descriptor >= 0 && ::fcntl(descriptor, F_SETLEASE, F_WRLCK) == 0;
    }
    ~HeldOpen()
    {
        release();
        if (descriptor >= 0)
            ::close(descriptor);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool isHeld() const { return held; }
    void release()
    {
        if (held)
            ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
        held = false;
    }

private:
    int descriptor;
    bool held = false;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// What the user saw and could do while the read was held up.
struct WhileHeld {
    bool cursorBusy = false;
    bool painted = false;
    bool windowStayed = false;
    bool boxOpened = false;
};

} // namespace

// A reading file on a slow file system: while it is read the windows show the busy cursor and
// keep painting, and what the user does meanwhile waits; then the reading goes on as ever.
class TestSlowTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showingWaitsUnderTheBusyCursor();
    void printingWaitsUnderTheBusyCursor();

private:
    // While window waits for its read, held up by held: notes what the user sees and tries to
    // press button and to close the window, then lets the read go on.
    void watchWhileHeld(QWidget* window, QPushButton* button, HeldOpen& held);

    TestFolder folder;
    ReadingDriver driver;
    WhileHeld seen;
};

void TestSlowTexts::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    SetUpApplication(*qApp);
}

void TestSlowTexts::init()
{
    QVERIFY(folder.renew());
    seen = {};
}

void TestSlowTexts::cleanup()
{
    driver.close();
    folder.remove();
}

void TestSlowTexts::watchWhileHeld(QWidget* window, QPushButton* button, HeldOpen& held)
{
    auto* counter = new PaintCounter(window);
    counter->setParent(window);
    // Well after the read has begun to wait.
    QTimer::singleShot(500, window, [this, window, button, counter, &held] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen.cursorBusy = cursor && cursor->shape() == Qt::WaitCursor;
        counter->paints = 0;
        window->update();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::postEvent(window, new QCloseEvent);
        QTimer::singleShot(300, window, [this, window, counter, &held] {
            seen.painted = counter->paints > 0;
            seen.windowStayed = window->isVisible();
            seen.boxOpened = QApplication::activeModalWidget() != nullptr;
            held.release();
        });
    });
}

void TestSlowTexts::showingWaitsUnderTheBusyCursor()
{
    WriteReadingOf19790101(folder.path(), [](const QString& name) { return QStringList{name}; });
    driver.open(folder.path(), QStringLiteral("テスト"));
    HeldOpen held(folder.filePath("35.txt"));
    if (!held.isHeld())
        QSKIP("this file system takes no lease");
    watchWhileHeld(driver.form1(), driver.command1(), held);
    driver.start(QMessageBox::Ok);

    QVERIFY2(seen.cursorBusy, "no busy cursor while the read waited");
    QVERIFY2(seen.painted, "the window did not paint while the read waited");
    QVERIFY2(seen.windowStayed, "closing the window was not held off");
    QVERIFY2(!seen.boxOpened, "a click on 判定開始 was not held off");
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
    QCOMPARE(Items(driver.resultList()).last(), QStringLiteral("35.txt"));
}

void TestSlowTexts::printingWaitsUnderTheBusyCursor()
{
    QVERIFY(driver.showReading(folder.path()));
    HeldOpen held(folder.filePath("26.txt"));
    if (!held.isHeld())
        QSKIP("this file system takes no lease");
    watchWhileHeld(driver.form2(), driver.backButton(), held);
    SeenBox done;
    AnswerNextBox(QMessageBox::Ok, &done, 60000);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);

    QVERIFY2(seen.cursorBusy, "no busy cursor while the read waited");
    QVERIFY2(seen.painted, "the window did not paint while the read waited");
    QVERIFY2(seen.windowStayed, "closing the window, or a click on the way back, was not held off");
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(driver.waitForPrintRun());
    QCOMPARE(done.text, QStringLiteral("印刷が終了しました"));
}

QTEST_MAIN(TestSlowTexts)
#include "tst_slowtexts.moc"
