/*
 * Works the entry and result windows through real Qt events: mouse clicks and input method
 * commits. showReading is the whole path: it writes the texts, opens the entry window, types a
 * name, confirms the start and checks that the result window is visible. The accessors look the
 * controls up afresh on each call. Those of the entry window need open to have been called, and
 * those of the result window need a reading to have been shown.
 */
#include "tests/forms/ReadingDriver.h"

#include "forms/Form2.h"
#include "tests/support/Fixtures.h"
#include "tests/support/WindowControls.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

void CommitText(QWidget* widget, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items.append(list->item(row)->text());
    return items;
}

// row must exist in the list, as its item is used without a check.
void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list; scrolling has to come first, as it moves the rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualItemRect(item).center());
}

QWidget* ProgressBoxAnswering(QStringList& told)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        told.append(box->text());
        Answer(*box, QMessageBox::Ok);
        return nullptr;
    }
    // The object name tells the progress box from other modal windows, which give null as well.
    if (!modal || modal->objectName() != QStringLiteral("PrintProgress"))
        return nullptr;
    return modal;
}

QStringList OneLine(const QString&)
{
    return {QStringLiteral("一行")};
}

bool ReadingDriver::showReading(const QString& textsFolder,
                                const std::function<QStringList(const QString& name)>& linesOf)
{
    WriteReadingOf19790101(textsFolder, linesOf);
    open(textsFolder, QStringLiteral("テスト"));
    start(QMessageBox::Ok);
    return form2() && form2()->isVisible();
}

void ReadingDriver::open(const QString& textsFolder, const QString& name)
{
    entry = std::make_unique<Form1>(textsFolder);
    entry->show();
    entry->activateWindow();
    if (!QTest::qWaitForWindowActive(entry.get()))
        qWarning("the entry window did not become active");
    typeName(name);
}

void ReadingDriver::typeName(const QString& name)
{
    // A commit inserts at the cursor, so without clearing, a second name would be joined to the
    // first.
    text1()->clear();
    CommitText(text1(), name);
}

SeenBox ReadingDriver::start(QMessageBox::StandardButton button)
{
    SeenBox seen;
    // Set up before the click, since a modal box opened by the click can hold it until something
    // answers.
    AnswerNextBox(button, &seen);
    QTest::mouseClick(command1(), Qt::LeftButton);
    return seen;
}

Form2* ReadingDriver::form2() const
{
    // The result window is found among the application's top-level widgets, hidden ones included,
    // so a non-null result does not mean it is visible; showReading checks that separately.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Form2*>(widget))
            return found;
    }
    return nullptr;
}

QLineEdit* ReadingDriver::text1() const
{
    return Text1(*entry);
}

QListWidget* ReadingDriver::list1(int index) const
{
    return List1(*entry, index);
}

QPushButton* ReadingDriver::command1() const
{
    return Command1(*entry);
}

QListWidget* ReadingDriver::resultList() const
{
    return ResultList(*form2());
}

QPushButton* ReadingDriver::printButton() const
{
    return PrintButton(*form2());
}

QPushButton* ReadingDriver::backButton() const
{
    return BackButton(*form2());
}

bool ReadingDriver::waitForPrintRun(int patience) const
{
    // Both conditions are needed: an enabled button alone would not rule out a message box still
    // waiting for its answer.
    return QTest::qWaitFor(
        [this] { return printButton()->isEnabled() && !QApplication::activeModalWidget(); },
        patience);
}
