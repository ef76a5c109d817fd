/*
 * Times readings through the real windows, from the answer to the confirmation box until the
 * result list is filled and until it is painted. ReadOnce presses the start button and waits,
 * while a Driver answers the box and records the moments of the click and of the paint.
 * BenchReading warms up, then times the first reading of several fresh entry windows, and then a
 * long series in a single window. The medians of early and late readings are compared at the end,
 * so a failed reading leaves one row with its reason and no figures.
 */
#include "benchmarks/ReadingBenchmark.h"

#include "benchmarks/ResultTable.h"
#include "benchmarks/Timing.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "harness/ModalBoxes.h"
#include "startup/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace
{

// Readings made in the one window before the late ones are timed; the row labels quote it too.
constexpr int EarlierReadings = 200;

// The viewport of Form2's list, where the lines are painted.
bool IsResultList(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    auto* list = widget ? qobject_cast<QListWidget*>(widget->parentWidget()) : nullptr;
    // A list's other direct children have the same parent, so only the viewport itself counts, and
    // only in a Form2 window.
    return list && list->viewport() == widget && qobject_cast<Form2*>(list->window());
}

// Answers each message box with OK for real, through its button, as soon as it is shown,
// and notes when it clicked; notes too when the result list is next painted.
class Driver : public QObject
{
public:
    Driver()
        : answerer(QMessageBox::Ok, [this](const SeenBox& box) {
              // Clearing paintedAt makes any paint before this answer count for nothing. The clock
              // is read last, so the bookkeeping stays out of the measured time.
              boxTitle = box.title;
              paintedAt.reset();
              clickedAt = Clock::now();
          })
    {
        // On the application object the filter also sees the events of result windows created
        // later. The application must therefore exist before a Driver does.
        QCoreApplication::instance()->installEventFilter(this);
    }

    Clock::time_point clickedAt;
    QString boxTitle;
    std::optional<Clock::time_point> paintedAt;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Keeps the first paint after a reset. The filter runs before the widget gets the event,
        // so this is the moment the painting begins.
        if (event->type() == QEvent::Paint && !paintedAt && IsResultList(object))
            paintedAt = Clock::now();
        // False lets the event go on to its receiver; true would keep the list from being painted
        // at all.
        return false;
    }

private:
    EveryBoxAnswerer answerer;
};

// Both in milliseconds, counted from the Driver's clickedAt.
struct Timing {
    double filled = 0;
    double painted = 0;
};

// Null when no Form2 is visible; a hidden one is passed over.
Form2* ShownResult()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* result = qobject_cast<Form2*>(window); result && result->isVisible())
            return result;
    }
    return nullptr;
}

// An entry window with a name typed, as a user leaves it before starting.
std::unique_ptr<Form1> OpenEntry()
{
    auto form = std::make_unique<Form1>(QStringLiteral(KYUSEI_TEXTS));
    form->show();
    form->activateWindow();
    QCoreApplication::processEvents();
    if (auto* name = form->findChild<QLineEdit*>(QStringLiteral("Text1")))
        name->setText(QStringLiteral("テスト"));
    return form;
}

// One reading, from the start button to the result window's list filled and painted, and
// back to the entry window. lines is the number of lines a reading adds; 0 to learn it.
std::optional<Timing> ReadOnce(Form1& form, Driver& driver, int& lines, QString& error)
{
    auto* start = form.findChild<QPushButton*>(QStringLiteral("Command1_0"));
    if (!start || !start->isEnabled()) {
        error = QStringLiteral("the start button is missing or disabled");
        return std::nullopt;
    }
    // Whatever the last reading left to do is not this reading's cost.
    QCoreApplication::processEvents();
    // A hidden result window counts here as well, since its list may still hold the lines of
    // earlier readings.
    const Form2* earlier = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!earlier)
            earlier = qobject_cast<Form2*>(window);
    }
    const auto* earlierList =
        earlier ? earlier->findChild<QListWidget*>(QStringLiteral("List1")) : nullptr;
    const int before = earlierList ? earlierList->count() : 0;

    // Without this, the title left by the previous reading could pass the check below when no box
    // appears.
    driver.boxTitle.clear();
    // click() returns when the start handler has finished, with the box answered inside that call,
    // so the clock is read straight after it.
    start->click();
    const Clock::time_point filled = Clock::now();

    Form2* result = ShownResult();
    if (driver.boxTitle != QStringLiteral("確認") || !result) {
        error =
            QStringLiteral("the start showed \"%1\" instead of the confirmation and the reading")
                .arg(driver.boxTitle);
        return std::nullopt;
    }
    auto* list = result->findChild<QListWidget*>(QStringLiteral("List1"));
    const int added = list->count() - before;
    if (lines == 0)
        lines = added;
    // The first reading sets lines and the others must match it: with 80 lines before and 120
    // after, 40 were added. A first reading that adds nothing leaves lines at 0 and is caught by
    // the lower bound.
    if (added != lines || added <= 5) {
        error = QStringLiteral("a reading added %1 lines, the first %2").arg(added).arg(lines);
        return std::nullopt;
    }
    QElapsedTimer patience;
    patience.start();
    // Painting may need the event loop, so events are processed in short turns until the Driver
    // has seen a paint, for at most five seconds.
    while (!driver.paintedAt && patience.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!driver.paintedAt) {
        error = QStringLiteral("the result list was not painted");
        return std::nullopt;
    }
    const Timing timing{Milliseconds(filled - driver.clickedAt),
                        Milliseconds(*driver.paintedAt - driver.clickedAt)};

    result->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    return timing;
}

} // namespace

void BenchReading(ResultTable& table, int runs)
{
    SetUpApplication(*qApp);
    Driver driver;
    // Shared by all calls of ReadOnce: the first warm-up reading sets it, and each later one is
    // checked against it.
    int lines = 0;
    QString error;
    const auto missing = [&](const QString& measure) { table.addMissing(measure, error); };

    QTextStream(stderr) << "reading: " << runs << " fresh entry windows, then "
                        << EarlierReadings + runs << " readings in one\n";
    // The process's first windows load styles, fonts and the translation: not part of a reading.
    {
        auto warmUp = OpenEntry();
        for (int reading = 0; reading < 3; ++reading) {
            if (!ReadOnce(*warmUp, driver, lines, error))
                return missing(QStringLiteral("reading"));
        }
    }

    QList<double> firstFilled;
    QList<double> firstPainted;
    // Each entry window is destroyed at the end of its turn, before the next one opens.
    for (int run = 0; run < runs; ++run) {
        auto form = OpenEntry();
        const auto timing = ReadOnce(*form, driver, lines, error);
        if (!timing)
            return missing(QStringLiteral("reading"));
        firstFilled.append(timing->filled);
        firstPainted.append(timing->painted);
    }

    QList<double> nextFilled;
    QList<double> nextPainted;
    QList<double> laterFilled;
    QList<double> laterPainted;
    auto form = OpenEntry();
    // With 15 runs this makes 215 readings: 2 to 16 are the early sample and 201 to 215 the late
    // one. Reading 1 is in neither, as first readings have their own sample.
    for (int reading = 1; reading <= EarlierReadings + runs; ++reading) {
        const auto timing = ReadOnce(*form, driver, lines, error);
        if (!timing)
            return missing(QStringLiteral("reading"));
        if (reading >= 2 && reading < 2 + runs) {
            nextFilled.append(timing->filled);
            nextPainted.append(timing->painted);
        }
        if (reading > EarlierReadings) {
            laterFilled.append(timing->filled);
            laterPainted.append(timing->painted);
        }
    }
    form.reset();

    const double later = Median(laterFilled);
    const double first = Median(firstFilled);
    const double next = Median(nextFilled);
    const QString after =
        QStringLiteral("reading: OK to Form2 filled, %1 readings in the list").arg(EarlierReadings);
    // The ratio is late over first: 3 ms against 2 ms gives 1.5, within the limit of 2.
    table.add(after, Ms(later), Ms(first) + QStringLiteral(" first reading"), later / first,
              ResultTable::Goal::AtMost, 2);
    // The same late median against readings that also had a used window, which leaves out the cost
    // particular to a first reading.
    table.add(after, Ms(later), Ms(next) + QStringLiteral(" readings 2-%1").arg(1 + runs),
              later / next, ResultTable::Goal::AtMost, 2);
    const double laterShown = Median(laterPainted);
    const double firstShown = Median(firstPainted);
    table.add(QStringLiteral("reading: OK to Form2 painted, %1 readings in the list")
                  .arg(EarlierReadings),
              Ms(laterShown), Ms(firstShown) + QStringLiteral(" first reading"),
              laterShown / firstShown, ResultTable::Goal::AtMost, 2);
    QTextStream(stderr) << "reading: " << lines << " lines a reading\n";
}
