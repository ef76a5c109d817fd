#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class Form2;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The entry window, and the road of one reading through the program:
// typing a name enables the start button; choosing a year or a month keeps the day list at
// the month's length. The start button stores the profile texts in Module1's ReadingState,
// asks for confirmation and, on OK, reads the five reading files chosen by the birth date and
// hands the whole reading to the result window (Form2), which takes this window's place.
// From there the back button returns here unchanged, and the print button prints the reading
// named in ReadingState and then clears this window for the next person.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    // folder: where the reading files are, the executable's own folder by default.
    explicit Form1(const QString& folder = {});
    ~Form1() override;

    // What the result window does to this one.
    void ReturnToEntry();
    void ResetForNextPerson();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload(bool& cancel);
    void TEXT1_CHANGE();
    void Text1_Gotfocus();
    void Text1_Lostfocus();
    void List1_Gotfocus(int index);
    void List1_Lostfocus(int index);
    void Option1_Gotfocus(int index);
    void Option1_Lostfocus(int index);
    void list1_click(int index);
    void Command1_Click(int index);

    void createNameBox();
    void createDateLists();
    void createSexOptions();
    void createStartButton();
    void createLabels();
    void connectHandlers();
    void fitControlsToTheirContent();
    void fitInstructionAboveTheName();
    void fitListsToWholeRows();
    void pushDown(int top, int pixels);
    void focusAfterBox(QWidget* control);
    void fitNameBoxFont(const QString& shown);
    Form2& form2();

    QString textsFolder;
    QLineEdit* Text1;
    std::array<QListWidget*, 3> List1;    // year, month, day
    std::array<QRadioButton*, 2> Option1; // 男性, 女性
    QGroupBox* Option1Group;
    std::array<QPushButton*, 1> Command1;
    QLabel* Label14;
    QLabel* Label2;
    QLabel* Label4;
    std::array<QLabel*, 3> Label3;
    QLabel* Label1;
    std::unique_ptr<Form2> result;
};
