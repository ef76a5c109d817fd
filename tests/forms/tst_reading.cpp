/*
 * Drives the two windows of the program as a user would, by clicks, keys and answers to message
 * boxes, and compares what the lists and boxes then show. Before each test the reading files are
 * written to a folder of their own, the shared Module1::readingState is cleared and the driver
 * opens the program on that folder with a name filled in. A test then presses the start button
 * through the driver, which answers the confirmation and returns what the box said. An accepted
 * start hides Form1 and puts the reading into Form2's list; going back hides Form2 but leaves its
 * rows, so several tests count on readings piling up.
 */
#include "forms/Form2.h"
#include "forms/Module1.h"
#include "reading/Printout.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/WindowControls.h"

#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>

namespace
{

// The five files of 1979-01-01, small enough to compare line by line.
const QMap<QString, QStringList> Fixture = {
    {"opening1.txt", {"ようこそ", ""}},
    {"opening2.txt", {}},
    {"14.txt", {"【本命星】四緑木星", "風のように"}},
    {"26.txt", {"【月命星】六白金星"}},
    {"35.txt", {"【生まれ日の干支】戊辰", "山と龍", "おわり"}},
};

// The five rows that stand before the files' lines in each reading. Index 2 is the name row, which
// secondReadingGoesAboveTheFirst replaces, so the order here matters to it.
const QStringList HeadOfTest = {"YOUE PROFILE", "", " お名前 ：テスト様", "  性別  ：男性",
                                "生年月日：１９７９年１月１日生まれ"};

QStringList FixtureLines()
{
    QStringList lines;
    for (const QString& name : FilesOf19790101)
        lines += Fixture[name];
    return lines;
}

} // namespace

// Qt Test finds the private slots by name: initTestCase runs once, init and cleanup run around
// each test and again for each row of a table, and a slot ending in _data fills the table for the
// test of the same name.
class TestReading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetUpApplication(*qApp); }
    void init();
    void cleanup();

    void confirmationShowsTheProfile();
    void cancelChangesNothing();
    void okShowsTheReadingInPlaceOfTheEntry();
    void resultWindowOpensWithoutAFocusedButton();
    void backKeepsTheProfileAndTheList();
    void closingTheResultWindowGoesBack();
    void secondReadingGoesAboveTheFirst();
    void startWithoutADayIsRefused();
    void dayPastTheMonthsEndIsRefused_data();
    void dayPastTheMonthsEndIsRefused();
    void leapDayChosenByClicksIsRead();
    void pastedLineBreakStaysOutOfTheReading();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void keysActOnTheNewestReading();
    void missingFileAbandonsTheReadingWhole_data();
    void missingFileAbandonsTheReadingWhole();
    void readingLongerThanSixteenBitsIsRefused();
    void longReadingScrollsToItsLastLineAndShowsTheWidestWhole();
    void shippedTextsGiveAWholeReading();
    void resultListEndsOnAWholeRow();

private:
    TestFolder folder;
    ReadingDriver driver;
    // The widgets are asked of the driver at each call and not kept, because the driver opens the
    // program anew for each test. form2() is null until a reading has been made.
    Form1* form() const { return driver.form1(); }
    Form2* form2() const { return driver.form2(); }
    QLineEdit* text1() const { return driver.text1(); }
    QListWidget* list1(int index) const { return driver.list1(index); }
    QListWidget* resultList() const { return driver.resultList(); }
    SeenBox start(QMessageBox::StandardButton button) { return driver.start(button); }
    // Presses the start button and answers the box that refuses the start.
    SeenBox startRefused() { return driver.start(QMessageBox::Ok); }
};

void TestReading::init()
{
    // A failed check here makes Qt Test skip the test itself, so no test runs against a folder
    // that could not be set up.
    QVERIFY(folder.renew());
    WriteReadingOf19790101(folder.path(), [](const QString& name) { return Fixture[name]; });
    // The state is global and would otherwise carry over from the test before;
    // cancelChangesNothing relies on the file list being empty at the start.
    Module1::readingState = {};
    driver.open(folder.path(), QStringLiteral("テスト"));
}

// Qt Test calls this after a failed test too, so the next one starts without leftover windows or
// files.
void TestReading::cleanup()
{
    driver.close();
    folder.remove();
}

void TestReading::confirmationShowsTheProfile()
{
    const SeenBox box = start(QMessageBox::Cancel);
    QCOMPARE(box.title, QStringLiteral("確認"));
    // The empty fourth entry is the blank line between the profile and the question.
    QCOMPARE(box.text.split(u'\n'),
             (QStringList{"   名前   ：テスト", "   性別   ：男性",
                          "生年月日：１９７９年１月１日生まれ", "", "間違いはありませんか？"}));
    QVERIFY2(box.buttons.contains("OK") && box.buttons.contains("キャンセル"),
             qPrintable(box.buttons.join(", ")));
}

void TestReading::cancelChangesNothing()
{
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::NoButton}) {
        start(answer);
        QVERIFY(form()->isVisible());
        // The focus comes back through the event loop after the box has closed, so the check is
        // repeated until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), text1());
        QCOMPARE(text1()->palette().color(QPalette::Base), QColor(0, 255, 255));
        QCOMPARE(text1()->text(), QStringLiteral("テスト"));
        QVERIFY(!form2());
        QCOMPARE(Module1::readingState.files, ReadingFiles{});
    }
}

void TestReading::okShowsTheReadingInPlaceOfTheEntry()
{
    start(QMessageBox::Ok);
    QVERIFY(form2());
    QVERIFY(form2()->isVisible());
    QVERIFY(!form()->isVisible());
    QCOMPARE(form2()->windowTitle(), QStringLiteral("Form2"));
    QCOMPARE(Items(resultList()), HeadOfTest + FixtureLines());

    // opening2.txt is listed although it is empty and adds no row: the state names the files read,
    // not those that gave text.
    const QString base = folder.path() + u'/';
    QCOMPARE(Module1::readingState.files,
             (ReadingFiles{base + "opening1.txt", base + "opening2.txt", base + "14.txt",
                           base + "26.txt", base + "35.txt"}));
    QCOMPARE(Module1::readingState.texts.name, QStringLiteral("テスト"));
}

void TestReading::resultWindowOpensWithoutAFocusedButton()
{
    start(QMessageBox::Ok);
    // Until the window is active QApplication::focusWidget() may be null or belong to another
    // window, and the keys below are sent to whatever it returns.
    QVERIFY(QTest::qWaitForWindowActive(form2()));
    auto* print = driver.printButton();
    auto* back = driver.backButton();
    QVERIFY(!print->hasFocus() && !back->hasFocus());
    // In a dialog a default button answers Enter even without the focus, so lacking the focus is
    // not enough to keep a stray key from pressing it.
    QVERIFY(!print->isDefault() && !back->isDefault());

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(QApplication::focusWidget(), key);
    QVERIFY2(form2()->isVisible(), "a key right after opening must do nothing");

    // Three Tabs go once round the window, to the print button, the back button and then the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), print);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), back);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), resultList());
}

void TestReading::backKeepsTheProfileAndTheList()
{
    // The other sex than the one the form opens with, so that finding it still checked at the end
    // shows the choice was kept and not set afresh.
    auto* female = Option1(*form(), 1);
    QTest::mouseClick(female, Qt::LeftButton);
    start(QMessageBox::Ok);
    QTest::mouseClick(driver.backButton(), Qt::LeftButton);
    QVERIFY(form()->isVisible());
    QVERIFY(!form2()->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(form()));
    QCOMPARE(QApplication::focusWidget(), text1());
    QCOMPARE(text1()->palette().color(QPalette::Base), QColor(0, 255, 255));
    QCOMPARE(text1()->text(), QStringLiteral("テスト"));
    QVERIFY(female->isChecked());
    // The year list starts at 1926, so a year's row is the year less 1926: 1979 is row 53.
    QCOMPARE(list1(0)->currentRow(), 1979 - 1926);
    // The head alone is five rows, so more than five means the files' lines are still there as
    // well.
    QVERIFY(resultList()->count() > 5);
}

void TestReading::closingTheResultWindowGoesBack()
{
    start(QMessageBox::Ok);
    const int lines = resultList()->count();
    QVERIFY(form2()->close());
    QVERIFY(form()->isVisible());
    QCOMPARE(resultList()->count(), lines);
    // Closing the window must leave it usable: a further start has to show it again.
    start(QMessageBox::Ok);
    QVERIFY(form2()->isVisible());
}

void TestReading::secondReadingGoesAboveTheFirst()
{
    start(QMessageBox::Ok);
    QTest::mouseClick(driver.backButton(), Qt::LeftButton);
    driver.typeName(QStringLiteral("二人目"));
    start(QMessageBox::Ok);
    QStringList second = HeadOfTest;
    second[2] = QStringLiteral(" お名前 ：二人目様");
    QCOMPARE(Items(resultList()), second + FixtureLines() + HeadOfTest + FixtureLines());
}

void TestReading::startWithoutADayIsRefused()
{
    const ProfileTexts before = Module1::readingState.texts;
    // Day 31 is row 30. It has to be clicked while the month is still January, because February's
    // list has no such row.
    ClickRow(list1(2), 30);
    ClickRow(list1(1), 1); // February: day 31 is gone
    const SeenBox box = startRefused();
    QCOMPARE(box.title, QStringLiteral("九星占い"));
    QCOMPARE(box.text, QStringLiteral("生まれた日を選んでください。"));
    QTRY_COMPARE(QApplication::focusWidget(), list1(2));
    QCOMPARE(Module1::readingState.texts, before);
    QVERIFY(!form2());
    QVERIFY(form()->isVisible());
}

void TestReading::dayPastTheMonthsEndIsRefused_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("31 April, one day past") << 1979 << 4 << 31;
    QTest::newRow("29 February of a common year, one day past") << 1979 << 2 << 29;
    QTest::newRow("30 February of a leap year, one day past") << 1980 << 2 << 30;
    QTest::newRow("31 February, three days past") << 1979 << 2 << 31;
}

// Whatever left a day selected past the month's end, it is not read: here the year and month
// lists are kept from telling the day list about the clicks.
void TestReading::dayPastTheMonthsEndIsRefused()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    // The day is clicked first, while January still offers 31 days; the year and month change
    // afterwards.
    ClickRow(list1(2), day - 1);
    {
        // The blockers last until the closing brace. Without them the clicks would shorten the day
        // list and drop the selection, and the test would repeat startWithoutADayIsRefused.
        const QSignalBlocker yearUnheard(list1(0));
        const QSignalBlocker monthUnheard(list1(1));
        ClickRow(list1(0), year - 1926);
        ClickRow(list1(1), month - 1);
    }
    // Confirms the setup before the start is pressed: for 31 April the list still has 31 rows and
    // row 30 is current.
    QCOMPARE(list1(2)->count(), 31);
    QCOMPARE(list1(2)->currentRow(), day - 1);
    const SeenBox box = startRefused();
    QCOMPARE(box.text, QStringLiteral("生まれた日を選んでください。"));
    QTRY_COMPARE(QApplication::focusWidget(), list1(2));
    QVERIFY(!form2());
}

void TestReading::leapDayChosenByClicksIsRead()
{
    // The month goes first, so February 1979 has 28 days and the later click on 1980, row 54, must
    // add the 29th. That day is row 28.
    ClickRow(list1(1), 1);
    ClickRow(list1(0), 1980 - 1926);
    QCOMPARE(list1(2)->count(), 29);
    ClickRow(list1(2), 28);
    const SeenBox box = start(QMessageBox::Cancel);
    // value(2) gives an empty string if the box has fewer lines, so a changed text fails the
    // comparison instead of reading past the list's end.
    QCOMPARE(box.text.split(u'\n').value(2),
             QStringLiteral("生年月日：１９８０年２月２９日生まれ"));
}

void TestReading::pastedLineBreakStaysOutOfTheReading()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("山田\r\n太郎"));
    // Selecting all first makes the paste replace the name already in the field. The pasted pair
    // of line break characters is expected to become one space.
    QTest::keyClick(text1(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text1(), Qt::Key_V, Qt::ControlModifier);
    const SeenBox box = start(QMessageBox::Ok);
    QCOMPARE(box.text.split(u'\n'),
             (QStringList{"   名前   ：山田 太郎", "   性別   ：男性",
                          "生年月日：１９７９年１月１日生まれ", "", "間違いはありませんか？"}));
    QCOMPARE(resultList()->item(2)->text(), QStringLiteral(" お名前 ：山田 太郎様"));
}

void TestReading::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestReading::enterPressesTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // The focused widget is looked up at each press, so one helper serves both windows as the
    // focus moves.
    const auto press = [](int pressed, int with = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(pressed), Qt::KeyboardModifiers(with));
    };
    for (int tabs = 0; tabs < 5; ++tabs)
        press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), driver.command1());
    // With no default button, the Enter below can work only through the focus.
    QVERIFY(!driver.command1()->isDefault());

    SeenBox box;
    // The answer is arranged before the key is pressed, because the box opens during the press and
    // has to be answered before the checks that follow.
    AnswerNextBox(QMessageBox::Ok, &box);
    press(key, modifiers);
    QCOMPARE(box.title, QStringLiteral("確認"));
    QVERIFY(form2() && form2()->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(form2()));

    // The result window opens with the focus on its list, so two Tabs pass the print button and
    // reach the back button.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), driver.backButton());
    QVERIFY(!driver.backButton()->isDefault() && !driver.printButton()->isDefault());
    press(key, modifiers);
    QVERIFY(!form2()->isVisible());
    QVERIFY(form()->isVisible());
}

void TestReading::keysActOnTheNewestReading()
{
    start(QMessageBox::Ok);
    QVERIFY(QTest::qWaitForWindowActive(form2()));
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    QCOMPARE(QApplication::focusWidget(), resultList());
    // With 13 rows, End goes to row 12 and Up to row 11. If that position were kept, the 13 rows
    // put above it would move it to row 24.
    press(Qt::Key_End);
    press(Qt::Key_Up); // a row of the first reading, selected
    QCOMPARE(resultList()->selectedItems().size(), 1);
    QTest::mouseClick(driver.backButton(), Qt::LeftButton);
    driver.typeName(QStringLiteral("二人目"));
    start(QMessageBox::Ok);
    QVERIFY(QTest::qWaitForWindowActive(form2()));

    QListWidget* list = resultList();
    // The first row is current but not selected, so nothing looks chosen while the next Down still
    // counts from the top of the new reading.
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    press(Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(list->currentItem()->text(), QString());
    QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->currentItem())));
    press(Qt::Key_Down);
    QCOMPARE(list->currentItem()->text(), QStringLiteral(" お名前 ：二人目様"));
}

void TestReading::missingFileAbandonsTheReadingWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("first file") << "opening1.txt";
    QTest::newRow("a file after others were read") << "26.txt";
    QTest::newRow("the last file") << "35.txt";
}

void TestReading::missingFileAbandonsTheReadingWhole()
{
    QFETCH(QString, name);
    start(QMessageBox::Ok); // an earlier reading that must stay as it is
    QTest::mouseClick(driver.backButton(), Qt::LeftButton);
    // Rows and files are noted after the first reading, so the failed one can be shown to have
    // changed neither.
    const QStringList shown = Items(resultList());
    const ReadingFiles files = Module1::readingState.files;

    QVERIFY(QFile::remove(folder.filePath(name)));
    SeenBox error;
    // Two boxes follow one click, so two answers are lined up in the order in which the boxes
    // appear; the second records the error.
    AnswerNextBox(QMessageBox::Ok); // the confirmation
    AnswerNextBox(QMessageBox::Ok, &error);
    QTest::mouseClick(driver.command1(), Qt::LeftButton);
    QVERIFY2(error.text.contains(u'「' + name + u'」'), qPrintable(error.text));
    QVERIFY2(error.text.contains(folder.path()), qPrintable(error.text));
    QCOMPARE(Items(resultList()), shown);
    QVERIFY(!form2()->isVisible());
    QVERIFY(form()->isVisible());
    QCOMPARE(text1()->text(), QStringLiteral("テスト"));
    QCOMPARE(Module1::readingState.files, files);

    // With the file back, the next start must succeed. The count doubles from 13 to 26, which also
    // shows that the failed attempt left no rows behind.
    WriteReadingFile(folder.filePath(name), Fixture[name]);
    start(QMessageBox::Ok);
    QVERIFY(form2()->isVisible());
    QCOMPARE(resultList()->count(), 2 * shown.size());
}

// The list counts its rows in 16 bits: a reading of more is refused, not shown in part.
void TestReading::readingLongerThanSixteenBitsIsRefused()
{
    QStringList many;
    for (int line = 0; line < 40000; ++line)
        many.append(QString::number(line));
    WriteReadingFile(folder.filePath("35.txt"), many);
    SeenBox error;
    AnswerNextBox(QMessageBox::Ok); // the confirmation
    AnswerNextBox(QMessageBox::Ok, &error);
    QTest::mouseClick(driver.command1(), Qt::LeftButton);
    // The other files hold five lines: the day file's line past what a reading holds.
    QVERIFY2(error.text.startsWith(QStringLiteral("占いの文章ファイル「35.txt」の 32,758 行目は、"
                                                  "表示も印刷もできません。\n行が多すぎます。")),
             qPrintable(error.text));
    QVERIFY(!form2());
    QVERIFY(form()->isVisible());
}

void TestReading::longReadingScrollsToItsLastLineAndShowsTheWidestWhole()
{
    QStringList lines;
    for (int line = 1; line <= 300; ++line)
        lines.append(QStringLiteral("%1 行目").arg(line));
    // As wide as a line may be: the list is narrower.
    const QString wide =
        QStringLiteral("折り返さずに横へ続く長い行です。").repeated(3).left(LongestLine);
    // Added after the 300 short lines, so that one row tests both the scrolling to the end and the
    // width.
    lines.append(wide);
    WriteReadingFile(folder.filePath("35.txt"), lines);
    start(QMessageBox::Ok);
    QVERIFY(QTest::qWaitForWindowExposed(form2()));

    QListWidget* list = resultList();
    QListWidgetItem* last = list->item(list->count() - 1);
    QCOMPARE(last->text(), wide); // whole, not elided
    // Compares just the left corners, which tells whether the row's full height is in view; the
    // width is checked separately below.
    const auto lastRowShown = [list, last] {
        const QRect row = list->visualItemRect(last);
        return list->viewport()->rect().contains(row.topLeft()) &&
               list->viewport()->rect().contains(row.bottomLeft());
    };
    // The rows are laid out a batch at a time, so scrolling down reaches the end once they are.
    QTRY_VERIFY((list->scrollToBottom(), lastRowShown()));
    // A wrapped line would take at least two rows' height, so staying below twice the first row's
    // shows that it stands on one line.
    QVERIFY(list->visualItemRect(last).height() < 2 * list->visualItemRect(list->item(0)).height());
    // What a text may hold is shown whole, without scrolling sideways, as it is printed.
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    QVERIFY(list->fontMetrics().horizontalAdvance(wide) <= list->viewport()->width());
}

void TestReading::shippedTextsGiveAWholeReading()
{
    // Replaces the program that init opened on the small fixtures with one that reads the shipped
    // texts.
    driver.open(QStringLiteral(SHIPPED_TEXTS), QStringLiteral("テスト"));
    start(QMessageBox::Ok);
    QVERIFY(form2() && form2()->isVisible());
    const QStringList reading = Items(resultList());
    QCOMPARE(reading.mid(0, 5), HeadOfTest);
    // 1979-01-01: 四緑木星 for the reading, 六白金星 the month, 戊辰 the day, in this order.
    const qsizetype natal = reading.indexOf(QStringLiteral("【本命星】四緑木星（しろくもくせい）"));
    const qsizetype month =
        reading.indexOf(QStringLiteral("【月命星】六白金星（ろっぱくきんせい）"));
    const qsizetype day = reading.indexOf(QStringLiteral("【生まれ日の干支】戊辰（つちのえたつ）"));
    // indexOf gives -1 for a missing heading, which breaks this chain as surely as a wrong order
    // does. Rows 0 to 4 are the head, so a natal row above 5 also means that opening text comes
    // before it.
    QVERIFY(natal > 5 && month > natal && day > month);
    // A range lets the texts grow or shrink by some lines, while a reading far too short or too
    // long still fails.
    QVERIFY2(reading.size() >= 100 && reading.size() <= 140,
             qPrintable(QString::number(reading.size())));
}

// The reading's rows from the list's top to its bottom, the last one as whole as the first.
void TestReading::resultListEndsOnAWholeRow()
{
    driver.open(QStringLiteral(SHIPPED_TEXTS), QStringLiteral("テスト"));
    start(QMessageBox::Ok);
    QVERIFY(form2() && form2()->isVisible());
    QListWidget* list = resultList();
    // A visible horizontal scroll bar would take its height from the viewport measured next.
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    const int height = list->viewport()->height();
    const QModelIndex first = list->indexAt(QPoint(2, 0));
    // Asks for the row under the viewport's lowest pixel. The index is invalid if the rows do not
    // fill the list, so this needs a reading longer than the window.
    const QModelIndex last = list->indexAt(QPoint(2, height - 1));
    QVERIFY(first.isValid() && last.isValid());
    QCOMPARE(list->visualRect(first).top(), 0);
    // QRect::bottom() is the last pixel inside, hence height - 1: in a viewport 200 high, a whole
    // last row ends at 199. With the first row at 0, the height is then a whole number of rows.
    QCOMPARE(list->visualRect(last).bottom(), height - 1);
    QVERIFY2(list->geometry().bottom() < driver.printButton()->y(), "the list reaches the buttons");
}

// Creates the application that initTestCase reaches through qApp, then runs the slots. The moc
// file has to be included below because the Q_OBJECT class is defined in a source file and not in
// a header.
QTEST_MAIN(TestReading)
#include "tst_reading.moc"
