#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>

class Form1;
class QListWidget;
class QPushButton;

// The result window: the readings shown so far, newest first, and the way to print the
// current one or to go back and correct the profile.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(Form1& entry);

    // Puts a reading (head and lines) above the earlier ones and shows the window.
    void ShowReading(const QStringList& reading);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Command2_Click();

    Form1& entry;
    QListWidget* List1;
    QPushButton* Command;
    QPushButton* Command2;
};
