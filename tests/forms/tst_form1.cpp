#include "Application.h"
#include "Form1.h"
#include "ReadingDriver.h"

#include <QAbstractItemModel>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QColor Cyan(0, 255, 255);
const QColor White(255, 255, 255);

void Commit(QWidget* widget, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

int Selected(const QListWidget* list)
{
    const auto* current = list->currentItem();
    return current && current->isSelected() ? list->currentRow() : -1;
}

QStringList DayItems(int days)
{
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

class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpApplication(*qApp); }
    void init();
    void cleanup() { form.reset(); }

    void startState();
    void dayListFollowsMonthAndYear_data();
    void dayListFollowsMonthAndYear();
    void removedSelectedDayLeavesNoSelection();
    void clickingADayChangesNothing();
    void startButtonFollowsTheName();
    void nameKeepsSixteenCharacters_data();
    void nameKeepsSixteenCharacters();
    void inputMethodTextGoesToTheNameOnly();
    void focusColoursAlongTheTabChain();
    void layoutFitsAndNothingOverlaps();
    void closingEndsTheProgram();

private:
    std::unique_ptr<Form1> form;
    QLineEdit* text1() const { return form->findChild<QLineEdit*>("Text1"); }
    QListWidget* list1(int index) const
    {
        return form->findChild<QListWidget*>(QStringLiteral("List1_%1").arg(index));
    }
    QRadioButton* option1(int index) const
    {
        return form->findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(index));
    }
    QPushButton* command1() const { return form->findChild<QPushButton*>("Command1_0"); }
    void showActive();
};

void TestForm1::init()
{
    form = std::make_unique<Form1>();
}

void TestForm1::showActive()
{
    // A shown window has the focus only once it is active.
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestForm1::startState()
{
    showActive();
    QCOMPARE(form->windowTitle(), QStringLiteral("九星占い"));
    QVERIFY(!command1()->isEnabled());
    QVERIFY(option1(0)->isChecked());
    QVERIFY(!option1(1)->isChecked());
    QCOMPARE(Selected(list1(0)), 1979 - 1926);
    QCOMPARE(list1(0)->currentItem()->text(), QStringLiteral("１９７９年"));
    QCOMPARE(list1(0)->count(), 73);
    QCOMPARE(Items(list1(1)).last(), QStringLiteral("１２月"));
    QCOMPARE(Selected(list1(1)), 0);
    QCOMPARE(Items(list1(2)), DayItems(31));
    QCOMPARE(Selected(list1(2)), 0);
    QCOMPARE(QApplication::focusWidget(), text1());
    QCOMPARE(text1()->palette().color(QPalette::Base), Cyan);

    for (QWidget* control : std::initializer_list<QWidget*>{text1(), list1(0), list1(1), list1(2),
                                                            option1(0), option1(1), command1()})
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));

    // The labels ask for a Windows face; what they get must be a Japanese gothic.
    const QString family = QFontInfo(form->findChild<QLabel*>("Label14")->font()).family();
    QVERIFY2(family.contains("IPA") || family.contains("CJK"), qPrintable(family));
    QCOMPARE(form->findChild<QLabel*>("Label3_0")->text(), QStringLiteral("\u3000年"));
}

void TestForm1::dayListFollowsMonthAndYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("newYear");
    QTest::addColumn<int>("newMonth");
    QTest::addColumn<QStringList>("changes"); // +row appended, -row removed, in order
    QTest::addColumn<int>("length");

    // (current length → target length): the day list's every case.
    QTest::newRow("31 to 31") << 1979 << 1 << 1979 << 3 << QStringList{} << 31;
    QTest::newRow("31 to 30") << 1979 << 1 << 1979 << 4 << QStringList{"-30"} << 30;
    QTest::newRow("31 to 29") << 1980 << 1 << 1980 << 2 << QStringList{"-30", "-29"} << 29;
    QTest::newRow("31 to 28") << 1979 << 1 << 1979 << 2 << QStringList{"-30", "-29", "-28"} << 28;
    QTest::newRow("30 to 31") << 1979 << 4 << 1979 << 5 << QStringList{"+30"} << 31;
    QTest::newRow("30 to 30") << 1979 << 4 << 1979 << 6 << QStringList{} << 30;
    QTest::newRow("30 to 29") << 1980 << 4 << 1980 << 2 << QStringList{"-29"} << 29;
    QTest::newRow("30 to 28") << 1979 << 4 << 1979 << 2 << QStringList{"-29", "-28"} << 28;
    QTest::newRow("29 to 31") << 1980 << 2 << 1980 << 3 << QStringList{"+29", "+30"} << 31;
    QTest::newRow("29 to 30") << 1980 << 2 << 1980 << 4 << QStringList{"+29"} << 30;
    QTest::newRow("29 to 29, another leap year") << 1980 << 2 << 1984 << 2 << QStringList{} << 29;
    QTest::newRow("29 to 28, February 1980 to 1981") << 1980 << 2 << 1981 << 2 << QStringList{"-28"} << 28;
    QTest::newRow("28 to 31, February to March") << 1979 << 2 << 1979 << 3
                                                 << QStringList{"+28", "+29", "+30"} << 31;
    QTest::newRow("28 to 30") << 1979 << 2 << 1979 << 4 << QStringList{"+28", "+29"} << 30;
    QTest::newRow("28 to 29, February 1979 to 1980") << 1979 << 2 << 1980 << 2 << QStringList{"+28"} << 29;
    QTest::newRow("28 to 28, another common year") << 1979 << 2 << 1981 << 2 << QStringList{} << 28;
}

void TestForm1::dayListFollowsMonthAndYear()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, newYear);
    QFETCH(int, newMonth);
    QFETCH(QStringList, changes);
    QFETCH(int, length);

    list1(0)->setCurrentRow(year - 1926);
    list1(1)->setCurrentRow(month - 1);

    QStringList seen;
    QAbstractItemModel* days = list1(2)->model();
    connect(days, &QAbstractItemModel::rowsInserted, this,
            [&seen](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    seen.append(QStringLiteral("+%1").arg(row));
            });
    connect(days, &QAbstractItemModel::rowsRemoved, this,
            [&seen](const QModelIndex&, int first, int last) {
                for (int row = last; row >= first; --row)
                    seen.append(QStringLiteral("-%1").arg(row));
            });
    if (newYear != year)
        list1(0)->setCurrentRow(newYear - 1926);
    if (newMonth != month)
        list1(1)->setCurrentRow(newMonth - 1);

    QCOMPARE(seen, changes);
    QCOMPARE(Items(list1(2)), DayItems(length));
    // The rule never moves a selection.
    QCOMPARE(Selected(list1(0)), newYear - 1926);
    QCOMPARE(Selected(list1(1)), newMonth - 1);
    QCOMPARE(Selected(list1(2)), 0);
}

void TestForm1::removedSelectedDayLeavesNoSelection()
{
    Commit(text1(), QStringLiteral("ア"));
    list1(2)->setCurrentRow(30);
    list1(1)->setCurrentRow(1); // February 1979
    QCOMPARE(list1(2)->count(), 28);
    QCOMPARE(Selected(list1(2)), -1);
    QVERIFY(list1(2)->selectedItems().isEmpty());
    QVERIFY(command1()->isEnabled());

    // A kept selection stays where it was.
    list1(1)->setCurrentRow(0);
    list1(2)->setCurrentRow(27);
    list1(1)->setCurrentRow(1);
    QCOMPARE(Selected(list1(2)), 27);
}

void TestForm1::clickingADayChangesNothing()
{
    list1(1)->setCurrentRow(3); // April: 30 days
    const QRect day = list1(2)->visualItemRect(list1(2)->item(4));
    QTest::mouseClick(list1(2)->viewport(), Qt::LeftButton, {}, day.center());
    QCOMPARE(Selected(list1(2)), 4);
    QCOMPARE(list1(2)->count(), 30);
    QTest::mouseClick(list1(1)->viewport(), Qt::LeftButton, {},
                      list1(1)->visualItemRect(list1(1)->item(3)).center());
    QCOMPARE(list1(2)->count(), 30);
    QCOMPARE(Selected(list1(2)), 4);
}

void TestForm1::startButtonFollowsTheName()
{
    showActive();
    QTest::keyClick(text1(), Qt::Key_A);
    QVERIFY(command1()->isEnabled());
    QTest::keyClick(text1(), Qt::Key_Backspace);
    QVERIFY(!command1()->isEnabled());
    QTest::keyClick(text1(), Qt::Key_Space);
    QVERIFY2(command1()->isEnabled(), "a name of blanks is a name");
    text1()->setText(QString());
    QVERIFY(!command1()->isEnabled());
    Commit(text1(), QStringLiteral("山田"));
    QVERIFY(command1()->isEnabled());
}

void TestForm1::nameKeepsSixteenCharacters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    const QString fifteen = QStringLiteral("一二三四五六七八九十一二三四五");
    QTest::newRow("sixteenth character is taken") << fifteen << "六" << fifteen + "六";
    QTest::newRow("seventeenth is refused") << fifteen + "六" << "七" << fifteen + "六";
    QTest::newRow("an emoji counts as one") << fifteen << "😀" << fifteen + "😀";
    QTest::newRow("an emoji past the limit is refused whole") << fifteen + "六" << "😀" << fifteen + "六";
    QTest::newRow("a long paste is cut between characters") << fifteen << "😀😀😀" << fifteen + "😀";
    QTest::newRow("sixteen emoji") << QString() << QString("😀").repeated(17) << QString("😀").repeated(16);
}

void TestForm1::nameKeepsSixteenCharacters()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    text1()->setText(before);
    Commit(text1(), typed);
    QCOMPARE(text1()->text(), after);
    QVERIFY(!text1()->text().back().isHighSurrogate());
}

void TestForm1::inputMethodTextGoesToTheNameOnly()
{
    showActive();
    QVERIFY(text1()->testAttribute(Qt::WA_InputMethodEnabled));
    // Composition first, then the commit, as an input method delivers it.
    QInputMethodEvent composing(QStringLiteral("やまだ"), {});
    QApplication::sendEvent(text1(), &composing);
    Commit(text1(), QStringLiteral("山田"));
    QCOMPARE(text1()->text(), QStringLiteral("山田"));

    // An input method composes only for a focus object that answers ImEnabled.
    const auto imEnabled = [](QWidget* widget) {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(widget, &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    QVERIFY(imEnabled(text1()));
    for (int index = 0; index < 3; ++index)
        QVERIFY2(!imEnabled(list1(index)), qPrintable(list1(index)->objectName()));
}

void TestForm1::focusColoursAlongTheTabChain()
{
    showActive();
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

void TestForm1::layoutFitsAndNothingOverlaps()
{
    showActive();
    QCOMPARE(form->size(), QSize(307, 394)); // 4605 × 5910 twips
    QCOMPARE(form->geometry().topLeft(), QPoint(408, 276));
    // The option buttons sit in the group that names them for screen readers; they are laid
    // out, and must fit, as the window's own controls.
    auto* group = form->findChild<QGroupBox*>("Option1Group");
    QVERIFY(group);
    QList<QWidget*> controls = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    controls.removeOne(group);
    for (QRadioButton* option : {option1(0), option1(1)}) {
        QVERIFY2(group->rect().contains(option->geometry()), qPrintable(option->objectName()));
        controls.append(option);
    }
    QCOMPARE(controls.size(), 14);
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
        QVERIFY2(list->viewport()->width() >= list->sizeHintForColumn(0),
                 qPrintable(list->objectName()));
    }
}

void TestForm1::closingEndsTheProgram()
{
    showActive();
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
