/*
 * Drives a real Form1 window with simulated clicks, keys, clipboard pastes and input method
 * events, then checks its lists, name text, focus colours, layout and painted pixels. Qt Test
 * builds a fresh form in init before each test function and each data row, and cleanup destroys
 * it, so no test inherits selections or text from another. A slot ending in _data fills the table
 * that the slot of the same name reads with QFETCH. Tests that depend on focus or painting call
 * showActive first, since focus needs an active window. Years and months map to list rows by
 * subtraction: row = year - 1926 and row = month - 1.
 */
#include "forms/Form1.h"
#include "forms/WindowGeometry.h"
#include "startup/Application.h"
#include "tests/forms/InstalledFaces.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/PageInk.h"
#include "tests/support/WindowControls.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <memory>

namespace
{

// The focus tests compare this exact value with palette entries and with painted pixels, so a
// slightly different shade counts as no cyan.
const QColor Cyan(0, 255, 255);
const QColor White(255, 255, 255);

// Qt keeps the current item apart from the selection: a Ctrl+click can deselect a row that stays
// current. The row is returned only if it is both, and -1 stands for no selection.
int Selected(const QListWidget* list)
{
    const auto* current = list->currentItem();
    return current && current->isSelected() ? list->currentRow() : -1;
}

// How many pixels of a widget, as painted, are of the colour.
int PaintedPixels(QWidget* widget, const QColor& colour)
{
    // RGB32 pixels have a fully set alpha byte, as does QColor::rgb() for an opaque colour, so the
    // two can be compared as whole integers.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour.rgb();
    }
    return count;
}

// Builds the day list's expected texts from 1 up to the given number, in full-width digits without
// padding: day 28 becomes "２８日" and day 5 becomes "５日".
QStringList DayItems(int days)
{
    // The digits must stay in ascending order, because each one is looked up by its numeric value:
    // '2' takes position 2.
    static const QString digits = QStringLiteral("０１２３４５６７８９");
    QStringList items;
    for (int day = 1; day <= days; ++day) {
        QString text;
        for (QChar c : QString::number(day))
            text += digits[c.digitValue()];
        items.append(text + u'日');
    }
    return items;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, apart from initTestCase, init
// and cleanup, which it recognises by name. A _data slot must carry the exact name of its test, or
// the test runs without its table.
class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startState();
    void dayListFollowsMonthAndYear_data();
    void dayListFollowsMonthAndYear();
    void removedSelectedDayLeavesNoSelection();
    void dayListFollowsTheKeys();
    void ctrlClickRunsTheRule();
    void clickingADayChangesNothing();
    void listsShowWholeRows();
    void twelveMonthsArePainted();
    void resetShowsTheFirstYearWhereItWasAtStart();
    void startButtonFollowsTheName();
    void nameKeepsSixteenCharacters_data();
    void nameKeepsSixteenCharacters();
    void nameCountsCharactersAsSeen_data();
    void nameCountsCharactersAsSeen();
    void pastedNameStaysOnOneLine_data();
    void pastedNameStaysOnOneLine();
    void inputMethodTextGoesToTheNameOnly();
    void focusColoursAlongTheTabChain();
    void focusedOptionButtonIsPaintedCyan_data();
    void focusedOptionButtonIsPaintedCyan();
    void drawnInTheInstalledFace_data();
    void drawnInTheInstalledFace();
    void layoutFitsAndNothingOverlaps();
    void labelsArePaintedWhole();
    void closingEndsTheProgram();

private:
    // Name of the style in force after the application is set up; cleanup compares against it to
    // undo a test's style change.
    QString defaultStyle;
    // Owned here and replaced for every test function and data row;
    // focusedOptionButtonIsPaintedCyan also replaces it halfway. Widget pointers taken from an
    // earlier form dangle after that.
    std::unique_ptr<Form1> form;
    // These accessors dereference the form on each call, so they follow a replaced form but may be
    // used only between init and cleanup.
    QLineEdit* text1() const { return Text1(*form); }
    QListWidget* list1(int index) const { return List1(*form, index); }
    QRadioButton* option1(int index) const { return Option1(*form, index); }
    QPushButton* command1() const { return Command1(*form); }
    void showActive();
};

// Runs once, before the first form exists. The style name is read after SetUpApplication so that
// it records whatever style that call leaves in force.
void TestForm1::initTestCase()
{
    SetUpApplication(*qApp);
    defaultStyle = QApplication::style()->name();
}

// The form is created but not shown. Tests that only read fonts or edit the name without needing
// focus leave it hidden.
void TestForm1::init()
{
    form = std::make_unique<Form1>();
}

// Also runs after a failed test, so a row that switched the style does not pass it on to the next
// one. The form goes first, which spares its widgets from being restyled just before they are
// destroyed.
void TestForm1::cleanup()
{
    form.reset();
    if (QApplication::style()->name() != defaultStyle)
        QApplication::setStyle(defaultStyle);
}

void TestForm1::showActive()
{
    // A shown window has the focus only once it is active.
    form->show();
    // Activation is granted by the window system later, not by this call; the wait below runs the
    // event loop until it arrives or the time limit is reached.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

// Pins down what a user sees before touching anything: 1 January 1979, the first option chosen, no
// name, and therefore a disabled start button with the focus in the name box.
void TestForm1::startState()
{
    showActive();
    QCOMPARE(form->windowTitle(), QStringLiteral("九星占い"));
    QVERIFY(!command1()->isEnabled());
    QVERIFY(option1(0)->isChecked());
    QVERIFY(!option1(1)->isChecked());
    // The first row is 1926, so 1979 sits at row 53. The text check on the next line catches a
    // list that starts at another year.
    QCOMPARE(Selected(list1(0)), 1979 - 1926);
    QCOMPARE(list1(0)->currentItem()->text(), QStringLiteral("１９７９年"));
    // With one row a year from 1926, 73 rows end at 1998.
    QCOMPARE(list1(0)->count(), 73);
    QCOMPARE(Items(list1(1)).last(), QStringLiteral("１２月"));
    QCOMPARE(Selected(list1(1)), 0);
    QCOMPARE(Items(list1(2)), DayItems(31));
    QCOMPARE(Selected(list1(2)), 0);
    QCOMPARE(QApplication::focusWidget(), text1());
    QCOMPARE(text1()->palette().color(QPalette::Base), Cyan);

    // The list's type is spelled out because its elements are pointers to different widget
    // classes, from which no common type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{text1(), list1(0), list1(1), list1(2),
                                                            option1(0), option1(1), command1()})
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));

    // The labels are drawn in an installed Japanese gothic face, not in a fallback for kana.
    const QString family = QFontInfo(form->findChild<QLabel*>("Label14")->font()).family();
    // QFontInfo reports the family actually matched on this machine, while the font's own family()
    // would only repeat the one asked for.
    QVERIFY2(family.contains("IPA") || family.contains("CJK"), qPrintable(family));
    QCOMPARE(form->findChild<QLabel*>("Label3_0")->text(), QStringLiteral("\u3000年"));
}

// Each row gives a starting date, the year and month to move to, and the expected edits to the day
// list. Edits use zero-based rows, so "-30" means that 31日 was removed and "+28" that 29日 was
// added.
void TestForm1::dayListFollowsMonthAndYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("newYear");
    QTest::addColumn<int>("newMonth");
    QTest::addColumn<QStringList>("changes"); // +row appended, -row removed, in order
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("dayAfter"); // 0: none selected

    // (current length → target length): the day list's every case.
    QTest::newRow("31 to 31") << 1979 << 1 << 1 << 1979 << 3 << QStringList{} << 31 << 1;
    // January to April drops only row 30. An implementation that cleared and refilled the list
    // would report many more changes and fail, even with the right final texts.
    QTest::newRow("31 to 30") << 1979 << 1 << 1 << 1979 << 4 << QStringList{"-30"} << 30 << 1;
    // 1980 is a leap year, so February keeps 29 rows. Removals are expected from the bottom up:
    // row 30, then row 29.
    QTest::newRow("31 to 29") << 1980 << 1 << 1 << 1980 << 2 << QStringList{"-30", "-29"} << 29
                              << 1;
    QTest::newRow("31 to 28") << 1979 << 1 << 1 << 1979 << 2 << QStringList{"-30", "-29", "-28"}
                              << 28 << 1;
    QTest::newRow("30 to 31") << 1979 << 4 << 1 << 1979 << 5 << QStringList{"+30"} << 31 << 1;
    QTest::newRow("30 to 30") << 1979 << 4 << 1 << 1979 << 6 << QStringList{} << 30 << 1;
    QTest::newRow("30 to 29") << 1980 << 4 << 1 << 1980 << 2 << QStringList{"-29"} << 29 << 1;
    QTest::newRow("30 to 28") << 1979 << 4 << 1 << 1979 << 2 << QStringList{"-29", "-28"} << 28
                              << 1;
    QTest::newRow("29 to 31") << 1980 << 2 << 1 << 1980 << 3 << QStringList{"+29", "+30"} << 31
                              << 1;
    QTest::newRow("29 to 30") << 1980 << 2 << 1 << 1980 << 4 << QStringList{"+29"} << 30 << 1;
    // Both Februaries have 29 days, so the year changes while the day list must report no edit.
    QTest::newRow("29 to 29, another leap year")
        << 1980 << 2 << 1 << 1984 << 2 << QStringList{} << 29 << 1;
    QTest::newRow("29 to 28, February 1980 to 1981")
        << 1980 << 2 << 1 << 1981 << 2 << QStringList{"-28"} << 28 << 1;
    QTest::newRow("28 to 31, February to March")
        << 1979 << 2 << 1 << 1979 << 3 << QStringList{"+28", "+29", "+30"} << 31 << 1;
    QTest::newRow("28 to 30") << 1979 << 2 << 1 << 1979 << 4 << QStringList{"+28", "+29"} << 30
                              << 1;
    // Only the year changes here: the rule must run for a click in the year list as well as in the
    // month list.
    QTest::newRow("28 to 29, February 1979 to 1980")
        << 1979 << 2 << 1 << 1980 << 2 << QStringList{"+28"} << 29 << 1;
    QTest::newRow("28 to 28, another common year")
        << 1979 << 2 << 1 << 1981 << 2 << QStringList{} << 28 << 1;

    // Found by hand with the pointer: the list followed the month before the click.
    QTest::newRow("31日, then 2月: 28 days and no day")
        << 1979 << 1 << 31 << 1979 << 2 << QStringList{"-30", "-29", "-28"} << 28 << 0;
    // Starts with 28 rows for February 1979; 1976 is a leap year, so row 28, holding 29日, is
    // appended while 1日 stays selected.
    QTest::newRow("2月, then 1976: 29日 to choose")
        << 1979 << 2 << 1 << 1976 << 2 << QStringList{"+28"} << 29 << 1;
    QTest::newRow("29 February 1980, then 1981: no day")
        << 1980 << 2 << 29 << 1981 << 2 << QStringList{"-28"} << 28 << 0;
    // 30日 is row 29. April removes row 30 only, so the selected row survives and must remain
    // selected.
    QTest::newRow("30日 is kept going to April")
        << 1979 << 1 << 30 << 1979 << 4 << QStringList{"-30"} << 30 << 30;
}

// Sets the starting date by clicks, then records the day list's model signals while the year or
// the month changes. Comparing the recorded edits as well as the final texts shows that rows are
// added and removed only at the end of the list.
void TestForm1::dayListFollowsMonthAndYear()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, newYear);
    QFETCH(int, newMonth);
    QFETCH(QStringList, changes);
    QFETCH(int, length);
    QFETCH(int, dayAfter);

    showActive();
    ClickRow(list1(0), year - 1926);
    ClickRow(list1(1), month - 1);
    ClickRow(list1(2), day - 1);
    // Confirms the starting day is really selected, since the rows expecting no selection
    // afterwards would otherwise prove nothing.
    QCOMPARE(Selected(list1(2)), day - 1);

    // Recording starts only now, so edits caused by choosing the starting date are left out.
    QStringList seen;
    QAbstractItemModel* days = list1(2)->model();
    connect(days, &QAbstractItemModel::rowsInserted, this,
            [&seen](const QModelIndex&, int first, int last) {
                // A signal may cover several rows. Splitting it into single rows gives the same
                // record whether the form appends rows 28 to 30 at once or one by one.
                for (int row = first; row <= last; ++row)
                    seen.append(QStringLiteral("+%1").arg(row));
            });
    connect(days, &QAbstractItemModel::rowsRemoved, this,
            [&seen](const QModelIndex&, int first, int last) {
                // Counts down, so one removal of rows 28 to 30 reads "-30", "-29", "-28", the same
                // as three removals from the end.
                for (int row = last; row >= first; --row)
                    seen.append(QStringLiteral("-%1").arg(row));
            });
    // Each data row changes either the year or the month, not both, so exactly one click happens
    // here and every recorded edit belongs to it.
    if (newYear != year)
        ClickRow(list1(0), newYear - 1926);
    if (newMonth != month)
        ClickRow(list1(1), newMonth - 1);

    QCOMPARE(seen, changes);
    QCOMPARE(Items(list1(2)), DayItems(length));
    // The rule never moves a selection; a removed day leaves none.
    QCOMPARE(Selected(list1(0)), newYear - 1926);
    QCOMPARE(Selected(list1(1)), newMonth - 1);
    // A dayAfter of 0 becomes -1, the value Selected returns for no selection.
    QCOMPARE(Selected(list1(2)), dayAfter - 1);
    // Selected looks at the current row only; this count would also reveal a row left selected
    // without being current.
    QCOMPARE(list1(2)->selectedItems().size(), dayAfter > 0 ? 1 : 0);
}

// A name is entered first so that the start button is enabled. It then has to stay enabled when
// February takes away the selected 31日, because the button depends on the name and not on a
// complete date.
void TestForm1::removedSelectedDayLeavesNoSelection()
{
    showActive();
    CommitText(text1(), QStringLiteral("ア"));
    ClickRow(list1(2), 30);
    ClickRow(list1(1), 1); // February 1979
    QCOMPARE(list1(2)->count(), 28);
    QCOMPARE(Selected(list1(2)), -1);
    QVERIFY(list1(2)->selectedItems().isEmpty());
    QVERIFY(command1()->isEnabled());

    // A kept selection stays where it was.
    ClickRow(list1(1), 0);
    // Row 27 is 28日, the last day that February 1979 still has. It lies right at the edge of the
    // removed rows and must keep its selection.
    ClickRow(list1(2), 27);
    ClickRow(list1(1), 1);
    QCOMPARE(Selected(list1(2)), 27);
}

// Moves through the year and month lists by keyboard alone, to show that the day list reacts to a
// changed selection and not just to the mouse.
void TestForm1::dayListFollowsTheKeys()
{
    showActive();
    // Asks for the focused widget on every press, so after a Tab the next key reaches the list
    // that has just taken the focus.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list1(1));
    press(Qt::Key_Down); // 2月 1979
    QCOMPARE(Items(list1(2)), DayItems(28));
    press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), list1(0));
    // The year list starts at 1979, so one step down gives 1980 with 29 days in February, and the
    // next gives 1981 with 28.
    press(Qt::Key_Down); // 1980
    QCOMPARE(Items(list1(2)), DayItems(29));
    press(Qt::Key_Down); // 1981
    QCOMPARE(Items(list1(2)), DayItems(28));
    press(Qt::Key_Tab);
    press(Qt::Key_End); // 12月
    QCOMPARE(Items(list1(2)), DayItems(31));
    QCOMPARE(Selected(list1(1)), 11);
}

// Ctrl+click toggles a row, which makes it possible to have no month selected. The day list must
// then keep its present length until a month is chosen again.
void TestForm1::ctrlClickRunsTheRule()
{
    showActive();
    ClickRow(list1(1), 0, Qt::ControlModifier); // undoes 1月: no month, nothing to follow
    QCOMPARE(Selected(list1(1)), -1);
    QCOMPARE(list1(2)->count(), 31);
    ClickRow(list1(1), 1, Qt::ControlModifier); // 2月 1979
    QCOMPARE(Selected(list1(1)), 1);
    QCOMPARE(Items(list1(2)), DayItems(28));
    ClickRow(list1(1), 1, Qt::ControlModifier);
    QCOMPARE(Selected(list1(1)), -1);
    QCOMPARE(list1(2)->count(), 28);
    // Goes from no month straight to April: the 28 rows left over from February must grow to 30.
    ClickRow(list1(1), 3, Qt::ControlModifier); // 4月
    QCOMPARE(Items(list1(2)), DayItems(30));
}

// Choosing a day, or clicking the month that is already selected, must neither change the list's
// length nor move the chosen day.
void TestForm1::clickingADayChangesNothing()
{
    showActive();
    ClickRow(list1(1), 3); // April: 30 days
    const QRect day = list1(2)->visualItemRect(list1(2)->item(4));
    // Item views receive the mouse on their viewport, and visualItemRect is in viewport
    // coordinates, so the click is sent there and not to the list itself.
    QTest::mouseClick(list1(2)->viewport(), Qt::LeftButton, {}, day.center());
    QCOMPARE(Selected(list1(2)), 4);
    QCOMPARE(list1(2)->count(), 30);
    QTest::mouseClick(list1(1)->viewport(), Qt::LeftButton, {},
                      list1(1)->visualItemRect(list1(1)->item(3)).center());
    QCOMPARE(list1(2)->count(), 30);
    QCOMPARE(Selected(list1(2)), 4);
}

// Each list's viewport must be an exact multiple of its row height, so no row is cut at the
// bottom. With rows of 13 px, for instance, 65 px would pass and 66 px would fail.
void TestForm1::listsShowWholeRows()
{
    showActive();
    // Lower limit for all three lists: one that grows to complete a row must still end above the
    // start button.
    const int startButtonTop = command1()->y();
    for (int index = 0; index < 3; ++index) {
        QListWidget* list = list1(index);
        const QString name = list->objectName();
        const int row = list->visualItemRect(list->item(0)).height();
        QVERIFY2(row > 0, qPrintable(name));
        QVERIFY2(list->viewport()->height() % row == 0,
                 qPrintable(QStringLiteral("%1: %2 px for rows of %3 px")
                                .arg(name)
                                .arg(list->viewport()->height())
                                .arg(row)));
        // The last row shown ends on the viewport's last line of pixels.
        const QModelIndex last = list->indexAt(QPoint(2, list->viewport()->height() - 1));
        QVERIFY2(last.isValid(), qPrintable(name));
        // The height being a multiple is not enough if the rows are scrolled by part of a row;
        // this also requires the last visible row to end exactly at the viewport's edge.
        QCOMPARE(list->visualRect(last).bottom(), list->viewport()->height() - 1);
        // Shrunk by less than a row, or grown into free space only.
        QVERIFY2(list->height() > Twips(2220) - row, qPrintable(name));
        QVERIFY2(list->geometry().bottom() < startButtonTop, qPrintable(name));
    }
    QVERIFY(!list1(1)->verticalScrollBar()->isVisible());
}

// Every month's row painted whole in the list, none behind a scroll bar.
void TestForm1::twelveMonthsArePainted()
{
    showActive();
    // The month list is grabbed without scrolling, so all twelve rows have to fit in the viewport
    // at once.
    QListWidget* months = list1(1);
    QVERIFY(!months->verticalScrollBar()->isVisible());
    // Grabbing the viewport instead of the list leaves out the frame, so item rectangles index the
    // image without an offset.
    const QImage painted = months->viewport()->grab().toImage();
    for (int month = 0; month < 12; ++month) {
        const QRect row = months->visualItemRect(months->item(month));
        const QString name = months->item(month)->text();
        // Besides catching a cut row, this keeps the pixel reads below inside the image.
        QVERIFY2(QRect(QPoint(), painted.size()).contains(row), qPrintable(name + " is cut"));
        // The text's colour differs from its row's background, selected or not.
        const QRgb background = painted.pixel(row.right(), row.center().y());
        // The row's right edge, halfway down, serves as its background sample. Any pixel that
        // differs from it counts as ink.
        int ink = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x)
                ink += painted.pixel(x, y) != background;
        }
        QVERIFY2(ink >= 20, qPrintable(name + " is not painted"));
    }
}

// After a printout the year list shows 1979 where it showed it at start, however far the
// user had scrolled it.
void TestForm1::resetShowsTheFirstYearWhereItWasAtStart()
{
    showActive();
    QListWidget* years = list1(0);
    // The rectangle is relative to the viewport and shifts with scrolling, so equality later means
    // the same scroll position and not merely the same selected year.
    const QRect atStart = years->visualItemRect(years->item(1979 - 1926));
    QVERIFY(years->viewport()->rect().contains(atStart));

    // End and Home scroll to the two extremes, so 1979 has to be brought back once from the bottom
    // of the list and once from the top.
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
        years->setFocus(Qt::TabFocusReason);
        QTest::keyClick(years, key);
        CommitText(text1(), QStringLiteral("山田"));
        // Called directly, so the reset is tested without printing anything.
        form->ResetForNextPerson();
        QCOMPARE(Selected(years), 1979 - 1926);
        QCOMPARE(years->visualItemRect(years->item(1979 - 1926)), atStart);
    }
}

// Covers each way the name can change: typing, deleting, a blank, a change made by the program and
// a commit from an input method.
void TestForm1::startButtonFollowsTheName()
{
    showActive();
    QTest::keyClick(text1(), Qt::Key_A);
    QVERIFY(command1()->isEnabled());
    QTest::keyClick(text1(), Qt::Key_Backspace);
    QVERIFY(!command1()->isEnabled());
    QTest::keyClick(text1(), Qt::Key_Space);
    QVERIFY2(command1()->isEnabled(), "a name of blanks is a name");
    // setText emits textChanged but not textEdited, so a button that listened for user edits alone
    // would stay enabled here.
    text1()->setText(QString());
    QVERIFY(!command1()->isEnabled());
    CommitText(text1(), QStringLiteral("山田"));
    QVERIFY(command1()->isEnabled());
}

// The limit is sixteen characters, not sixteen UTF-16 units. An emoji takes two units, so fifteen
// kanji and one emoji are 17 units but still fit.
void TestForm1::nameKeepsSixteenCharacters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    const QString fifteen = QStringLiteral("一二三四五六七八九十一二三四五");
    QTest::newRow("sixteenth character is taken") << fifteen << "六" << fifteen + "六";
    QTest::newRow("seventeenth is refused") << fifteen + "六"
                                            << "七" << fifteen + "六";
    QTest::newRow("an emoji counts as one") << fifteen << "😀" << fifteen + "😀";
    QTest::newRow("an emoji past the limit is refused whole") << fifteen + "六"
                                                              << "😀" << fifteen + "六";
    // Fifteen characters leave room for one: the first emoji is kept and the other two are
    // dropped, without splitting a surrogate pair.
    QTest::newRow("a long paste is cut between characters") << fifteen << "😀😀😀" << fifteen + "😀";
    // Seventeen emoji are cut to sixteen, which leaves 32 UTF-16 units in the box.
    QTest::newRow("sixteen emoji")
        << QString() << QString("😀").repeated(17) << QString("😀").repeated(16);
}

// The earlier text is set directly and the new text is committed as an input method would do it,
// so the limit is tested at the moment of input.
void TestForm1::nameKeepsSixteenCharacters()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    text1()->setText(before);
    CommitText(text1(), typed);
    QCOMPARE(text1()->text(), after);
    // A high surrogate at the end would mean that an emoji was cut in half.
    QVERIFY(!text1()->text().back().isHighSurrogate());
}

// Characters are counted as a reader sees them, so a base with its marks, a flag or a joined emoji
// counts as one. Input is also composed where a composed form exists, except that compatibility
// ideographs keep their code points.
void TestForm1::nameCountsCharactersAsSeen_data()
{
    QTest::addColumn<QString>("before"); // typed first
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("pasted"); // else committed by the input method
    QTest::addColumn<QString>("after");
    // The composed name has 11 characters. Six of them carry a voicing mark, so the decomposed
    // form has 17 code points and would lose its end if those were counted instead.
    const QString composed = QStringLiteral("ぶんごばしだいごろうじ");
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    QTest::newRow("a decomposed name typed is composed and kept whole")
        << QString() << decomposed << false << composed;
    QTest::newRow("a decomposed name pasted is composed and kept whole")
        << QString() << decomposed << true << composed;
    const QString fifteen = QStringLiteral("一二三四五六七八九十一二三四五");
    // か with a combining handakuten has no composed form: one character of two code points.
    const QString kaHandakuten = QString::fromUtf16(u"\u304B\u309A");
    // Fifteen kanji plus this pair are 17 code points but 16 characters, so both code points are
    // kept.
    QTest::newRow("a base and its mark are one character")
        << fifteen << kaHandakuten << false << fifteen + kaHandakuten;
    QTest::newRow("past the limit a base and its mark are refused together")
        << fifteen + "六" << kaHandakuten << false << fifteen + "六";
    // Fourteen characters leave room for two more, so two of the three pairs remain and the third
    // is dropped whole.
    QTest::newRow("a long paste is cut after a whole character")
        << QStringLiteral("一二三四五六七八九十一二三四") << kaHandakuten.repeated(3) << true
        << QStringLiteral("一二三四五六七八九十一二三四") + kaHandakuten.repeated(2);
    // The box is already full, but the mark turns し into じ and adds no character, so it has to be
    // accepted.
    QTest::newRow("a mark typed after the sixteenth composes with it")
        << fifteen + "し" << QString::fromUtf16(u"\u3099") << false << fifteen + "じ";
    // The flag takes four UTF-16 units. Pasted twice after fifteen characters, it fits once, and
    // the cut must not fall between its two halves.
    const QString flag = QStringLiteral("🇯🇵");
    QTest::newRow("a flag of two surrogate pairs is one character")
        << fifteen << flag + flag << true << fifteen + flag;
    // Compatibility ideographs are the forms people write their names with; composition would
    // make each the unified ideograph, which the faces draw otherwise (神 U+795E with 礻).
    const QString kandaFukuko = QString::fromUtf16(u"\uFA19田\uFA1B子");
    QTest::newRow("神田福子 typed with 神 U+FA19 and 福 U+FA1B stays as typed")
        << QString() << kandaFukuko << false << kandaFukuko;
    const QString tsukaMiyakoYakata = QString::fromUtf16(u"\uFA10本\uFA26\uFA2C");
    QTest::newRow("塚 U+FA10, 都 U+FA26, 館 U+FA2C pasted stay as pasted")
        << QString() << tsukaMiyakoYakata << true << tsukaMiyakoYakata;
    // Normalizing the whole string would replace U+FA19 as well; the kana has to be composed while
    // its neighbour is left alone.
    QTest::newRow("kana beside a compatibility ideograph are still composed")
        << QString() << QString::fromUtf16(u"\uFA19\u304B\u3099") << true
        << QString::fromUtf16(u"\uFA19\u304C");
    QTest::newRow("a letter with a combining accent is composed")
        << QString() << QString::fromUtf16(u"Rene\u0301e") << false << QStringLiteral("Renée");
    // A base and more marks than any writing needs: the marks past the bound are dropped.
    // x has no composed form with an acute accent.
    const QString stacked = QStringLiteral("x") + QString(2, QChar(0x0301));
    QTest::newRow("a base with 30,000 marks keeps two of them")
        << QString() << QStringLiteral("x") + QString(30000, QChar(0x0301)) << true << stacked;
    // The bound applies to the character already in the box, not just to the newly added text, so
    // repeated typing cannot pile up marks.
    QTest::newRow("a mark typed on a character of two marks is dropped")
        << stacked << QString(QChar(0x0301)) << false << stacked;
    // Four emoji and the three joiners between them take 11 UTF-16 units, yet fill only the
    // sixteenth place.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    QTest::newRow("a family of emoji, seven code points, is one whole character")
        << fifteen << family << true << fifteen + family;
}

// The same rules are checked through both ways in, a commit from an input method and a real
// Ctrl+V, as the data row chooses.
void TestForm1::nameCountsCharactersAsSeen()
{
    QFETCH(QString, before);
    QFETCH(QString, added);
    QFETCH(bool, pasted);
    QFETCH(QString, after);
    showActive();
    CommitText(text1(), before);
    if (pasted) {
        QGuiApplication::clipboard()->setText(added);
        QTest::keyClick(text1(), Qt::Key_V, Qt::ControlModifier);
    } else {
        CommitText(text1(), added);
    }
    QCOMPARE(text1()->text(), after);
    // Cursor positions count UTF-16 units, as size() does. Replacing the text with its composed or
    // shortened form must not leave the cursor in the middle.
    QCOMPARE(text1()->cursorPosition(), int(after.size()));
}

// Each control character, line or paragraph separator and directional mark becomes one space; only
// CR LF, a single line break, becomes one space for two characters. Nothing is trimmed, so a break
// at the end leaves a trailing space.
void TestForm1::pastedNameStaysOnOneLine_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("line feed") << QString() << "山田\n太郎"
                               << "山田 太郎";
    QTest::newRow("CR LF is one space") << QString() << "山田\r\n太郎"
                                        << "山田 太郎";
    QTest::newRow("carriage return") << QString() << "山田\r太郎"
                                     << "山田 太郎";
    QTest::newRow("tab") << QString() << "山田\t太郎"
                         << "山田 太郎";
    QTest::newRow("a line break at the end") << QString() << "山田太郎\r\n"
                                             << "山田太郎 ";
    // U+0007 becomes the space between the kanji, while U+007F and U+0085 become the two at the
    // end: neighbouring controls are not merged.
    QTest::newRow("other control characters")
        << QString() << QString::fromUtf16(u"山\u0007田\u007f\u0085") << "山 田  ";
    QTest::newRow("line and paragraph separators")
        << QString() << QString::fromUtf16(u"山\u2028田\u2029") << "山 田 ";
    // Marks that would show and print the name in another order ("様adamaY").
    QTest::newRow("right-to-left override")
        << QString() << QString::fromUtf16(u"\u202EYamada") << " Yamada";
    QTest::newRow("directional marks and embeddings")
        << QString() << QString::fromUtf16(u"a\u200Eb\u200Fc\u202Ad\u202Be\u202Cf")
        << "a b c d e f";
    QTest::newRow("override and isolates")
        << QString() << QString::fromUtf16(u"g\u202Dh\u2066i\u2067j\u2068k\u2069l")
        << "g h i j k l";
    QTest::newRow("the Arabic letter mark")
        << QString() << QString::fromUtf16(u"m\u061Cn") << "m n";
    QTest::newRow("inside a name") << "山田"
                                   << "\n"
                                   << "山田 ";
    const QString fourteen = QStringLiteral("一二三四五六七八九十一二三四");
    // CR LF turns into one space, the fifteenth character; 五 is the sixteenth and 六 is refused.
    // Counting before the replacement would have lost 五 as well.
    QTest::newRow("the limit counts what remains") << fourteen << "\r\n五六" << fourteen + " 五";
}

// Pastes with Ctrl+V, so the text takes the same path as a user's paste. The cursor must end up
// after the cleaned text, whose length can be shorter than what was pasted.
void TestForm1::pastedNameStaysOnOneLine()
{
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    showActive();
    CommitText(text1(), before);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(text1(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text1()->text(), after);
    QCOMPARE(text1()->cursorPosition(), int(after.size()));
}

void TestForm1::inputMethodTextGoesToTheNameOnly()
{
    showActive();
    QVERIFY(text1()->testAttribute(Qt::WA_InputMethodEnabled));
    // Composition first, then the commit, as an input method delivers it.
    QInputMethodEvent composing(QStringLiteral("やまだ"), {});
    // Composition text is shown in the box but is not part of text(), so the comparison below must
    // find the committed name alone, without the kana.
    QApplication::sendEvent(text1(), &composing);
    CommitText(text1(), QStringLiteral("山田"));
    QCOMPARE(text1()->text(), QStringLiteral("山田"));

    // An input method composes only for a focus object that answers ImEnabled.
    const auto imEnabled = [](QWidget* widget) {
        // A widget that leaves the query unanswered yields an invalid value, which toBool() turns
        // into false.
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(widget, &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    QVERIFY(imEnabled(text1()));
    for (int index = 0; index < 3; ++index)
        QVERIFY2(!imEnabled(list1(index)), qPrintable(list1(index)->objectName()));
}

// Walks once round the tab chain and checks that the control gaining the focus turns cyan and the
// one losing it gets its normal colour back.
void TestForm1::focusColoursAlongTheTabChain()
{
    showActive();
    // Option buttons go back to this colour and not to white, since their background is the
    // window's and not an input field's.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };

    QCOMPARE(text1()->palette().color(QPalette::Base), Cyan);
    tab();
    QCOMPARE(QApplication::focusWidget(), list1(0));
    QCOMPARE(text1()->palette().color(QPalette::Base), White);
    QCOMPARE(list1(0)->palette().color(QPalette::Base), Cyan);
    tab();
    QCOMPARE(QApplication::focusWidget(), list1(1));
    QCOMPARE(list1(0)->palette().color(QPalette::Base), White);
    tab();
    QCOMPARE(QApplication::focusWidget(), list1(2));
    // The two option buttons form a single tab stop, taken by the checked one, so the second is
    // not visited on the way round.
    tab();
    QCOMPARE(QApplication::focusWidget(), option1(0));
    QCOMPARE(list1(2)->palette().color(QPalette::Base), White);
    QCOMPARE(option1(0)->palette().color(QPalette::Window), Cyan);
    tab(); // the start button is disabled, so the chain goes round to the name
    QCOMPARE(option1(0)->palette().color(QPalette::Window), buttonFace);
    QCOMPARE(QApplication::focusWidget(), text1());
    QCOMPARE(text1()->palette().color(QPalette::Base), Cyan);

    // The other option button takes the focus when it is the selected one.
    option1(1)->setChecked(true);
    option1(1)->setFocus(Qt::TabFocusReason);
    QCOMPARE(option1(1)->palette().color(QPalette::Window), Cyan);
    text1()->setFocus(Qt::TabFocusReason);
    QCOMPARE(option1(1)->palette().color(QPalette::Window), buttonFace);
}

// Styles paint backgrounds differently, so a palette colour that is set correctly may still not
// appear on screen; hence a check of real pixels in each style.
void TestForm1::focusedOptionButtonIsPaintedCyan_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << "Fusion";
    QTest::newRow("Windows") << "Windows";
    QTest::newRow("the platform's default") << QString();
}

void TestForm1::focusedOptionButtonIsPaintedCyan()
{
    QFETCH(QString, style);
    // A row without a style name stays in the current style and uses the form from init.
    if (!style.isEmpty()) {
        QApplication::setStyle(style);
        // An unknown style name leaves the old style in place, so this confirms the switch. Case
        // is ignored because styles may report their names in another spelling.
        QCOMPARE(QApplication::style()->name().toLower(), style.toLower());
        // The form from init was built under the previous style. A new one is made so that
        // everything the form sets up in its constructor happens under the style being tested.
        form = std::make_unique<Form1>();
    }
    showActive();
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // Four steps lead from the name through the year, month and day lists to the checked option
    // button.
    for (int tabs = 0; tabs < 4; ++tabs)
        press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), option1(0));
    // Taken from the button's size: one of 100 × 20 px has an area of 2000 and must show more than
    // 400 cyan pixels.
    const int area = option1(0)->width() * option1(0)->height();
    // A fifth at least: styles paint the indicator and a focus frame over the background.
    QVERIFY2(
        PaintedPixels(option1(0), Cyan) > area / 5,
        qPrintable(QStringLiteral("%1 cyan of %2").arg(PaintedPixels(option1(0), Cyan)).arg(area)));
    QCOMPARE(PaintedPixels(option1(1), Cyan), 0);

    press(Qt::Key_Down); // the arrow takes the focus and the choice to 女性
    QCOMPARE(QApplication::focusWidget(), option1(1));
    QVERIFY(option1(1)->isChecked());
    QVERIFY(PaintedPixels(option1(1), Cyan) > area / 5);
    QCOMPARE(PaintedPixels(option1(0), Cyan), 0);
    // The corner pixel lies away from the indicator and the text, so it shows the plain background
    // after the focus has left.
    QCOMPARE(option1(0)->grab().toImage().pixelColor(0, 0), buttonFace);

    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), text1());
    QCOMPARE(PaintedPixels(option1(1), Cyan), 0);
    QCOMPARE(option1(1)->grab().toImage().pixelColor(0, 0), buttonFace);
}

// The program's own faces, as fontconfig lists them apart from it, draw every text of the
// window, in whatever language the desktop names them.
void TestForm1::drawnInTheInstalledFace_data()
{
    // The first column holds an object name for findChild, the second the text to be drawn in that
    // control's font.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << "Label14"
                           << "★九星占い";
    QTest::newRow("instruction")
        << "Label2"
        << "●生年月日、性別と名前を選択したら「判定開始！」ボタンをクリックして下さい。";
    QTest::newRow("caption") << "Label3_0"
                             << "　年";
    // The name box is blank at the start, which is why the texts to draw come from the table and
    // not from the controls.
    QTest::newRow("name box") << "Text1"
                              << "山田太郎";
    QTest::newRow("year list") << "List1_0"
                               << "１９７９年";
    QTest::newRow("option button") << "Option1_1"
                                   << "女性";
    QTest::newRow("start button") << "Command1_0"
                                  << "判定開始";
}

// The form stays hidden, as only its controls' fonts are needed.
void TestForm1::drawnInTheInstalledFace()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    const InstalledFace expected = ExpectedJapaneseFace();
    // Without an installed face to compare with, the test fails with a message of its own and does
    // not report every control as wrong.
    QVERIFY2(!expected.family.isEmpty(), "fc-list shows no Japanese gothic face");
    auto* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget);
    // One text can be drawn by several faces when some characters fall back to another font, so
    // each face found is checked.
    const QStringList faces = FacesDrawing(text, widget->font());
    QVERIFY(!faces.isEmpty());
    for (const QString& face : faces)
        QVERIFY2(expected.names.contains(face, Qt::CaseInsensitive),
                 qPrintable(QStringLiteral("drawn by %1, not by %2 (%3)")
                                .arg(face, expected.family, expected.names.join(u','))));
}

void TestForm1::layoutFitsAndNothingOverlaps()
{
    showActive();
    // As laid out, 4605 × 5910 twips, with the IPA faces; a face with taller lines may make
    // the window taller, never narrower or wider.
    if (ExpectedJapaneseFace().isIpa())
        QCOMPARE(form->size(), QSize(307, 394));
    // At 15 twips a pixel, 4605 twips are 307 px and 5910 twips are 394 px.
    QCOMPARE(form->width(), 307);
    QVERIFY2(form->height() >= 394, qPrintable(QString::number(form->height())));
    QCOMPARE(form->geometry().topLeft(), QPoint(408, 276));
    // The option buttons sit in the group that names them for screen readers; they are laid
    // out, and must fit, as the window's own controls.
    auto* group = form->findChild<QGroupBox*>("Option1Group");
    QVERIFY(group);
    // Direct children only, since lists contain viewports and scroll bars of their own that would
    // count as overlapping their parent.
    QList<QWidget*> controls = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    controls.removeOne(group);
    for (QRadioButton* option : {option1(0), option1(1)}) {
        QVERIFY2(group->rect().contains(option->geometry()), qPrintable(option->objectName()));
        controls.append(option);
    }
    // Seven labels, the name box, three lists, two option buttons and the start button. A control
    // added to the window has to be counted here.
    QCOMPARE(controls.size(), 14);
    // The option buttons' geometry is relative to their group, so positions are mapped to the
    // window before being compared.
    const auto placed = [this](const QWidget* control) {
        return QRect(control->mapTo(form.get(), QPoint()), control->size());
    };
    for (QWidget* control : controls) {
        QVERIFY2(form->rect().contains(placed(control)), qPrintable(control->objectName()));
        for (QWidget* other : controls) {
            if (other != control)
                QVERIFY2(!placed(control).intersects(placed(other)),
                         qPrintable(control->objectName() + " overlaps " + other->objectName()));
        }
        // A wrapped label has a fixed width and needs enough height for it; a label of one line
        // needs its full size hint both ways. Lists are left out of the height check because they
        // scroll.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const QSize needed = label->wordWrap()
                                     ? QSize(label->width(), label->heightForWidth(label->width()))
                                     : label->sizeHint();
            QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
                     qPrintable(label->objectName()));
        } else if (!qobject_cast<QListWidget*>(control)) {
            QVERIFY2(control->height() >= control->sizeHint().height(),
                     qPrintable(control->objectName()));
        }
    }
    for (int index = 0; index < 3; ++index) {
        QListWidget* list = list1(index);
        list->scrollToBottom();
        // The viewport excludes the scroll bar, so the row texts have to fit in the space beside
        // it.
        QVERIFY2(list->viewport()->width() >= list->sizeHintForColumn(0),
                 qPrintable(list->objectName()));
    }
}

// Each label's text, painted alone on a label as large as the text needs, is there pixel for
// pixel in the window as painted: nothing covers it and nothing of it is cut.
void TestForm1::labelsArePaintedWhole()
{
    showActive();
    // Both images are converted to the same format, so their pixels can be compared as whole
    // integers.
    const QImage window = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QList<QLabel*> labels = form->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 7);
    for (const QLabel* label : labels) {
        QLabel alone(label->text());
        alone.setFont(label->font());
        alone.setWordWrap(label->wordWrap());
        alone.setAlignment(label->alignment());
        // The copy is at least as tall as its text needs, even where the label in the window is
        // too small; a cut text therefore shows up as lost pixels.
        const int height =
            std::max(label->height(), label->wordWrap() ? label->heightForWidth(label->width())
                                                        : label->sizeHint().height());
        alone.resize(std::max(label->width(), label->sizeHint().width()), height);
        // A wrapped text must keep the label's own width, or its lines would break at other words
        // and no longer match the window.
        if (label->wordWrap())
            alone.resize(label->width(), height);
        const QImage text = alone.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = label->mapTo(form.get(), QPoint());
        int ink = 0, lost = 0;
        for (int y = 0; y < text.height(); ++y) {
            for (int x = 0; x < text.width(); ++x) {
                // Only the text's own pixels are compared; the background around them may differ
                // without anything being hidden.
                if (!IsInk(text.pixel(x, y)))
                    continue;
                ++ink;
                const QPoint there = at + QPoint(x, y);
                // The bounds test comes first, so a pixel beyond the window counts as lost and is
                // not read.
                lost += !window.rect().contains(there) || window.pixel(there) != text.pixel(x, y);
            }
        }
        // A copy that painted nothing would have no lost pixels either, so a minimum of ink is
        // required before that result counts.
        QVERIFY2(ink > 20, qPrintable(label->objectName()));
        QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1: %2 of %3 pixels of its text not shown")
                                           .arg(label->objectName())
                                           .arg(lost)
                                           .arg(ink)));
    }
}

// Runs the real event loop and expects closing the only window to end it with exit code 0.
void TestForm1::closingEndsTheProgram()
{
    showActive();
    // A zero timer fires only once the event loop is running, so the close happens inside exec()
    // and not before it.
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    // If closing does not end the loop, this ends it after five seconds with code 1, so the test
    // fails instead of hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
}

// Supplies a main() that creates the QApplication before any slot runs, so initTestCase can use
// qApp. The moc output is included below because the Q_OBJECT class is declared in a source file,
// not a header.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
