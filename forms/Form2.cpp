#include "Form2.h"

#include "Form1.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>

Form2::Form2(Form1& entry) : entry(entry)
{
    setWindowTitle(QStringLiteral("Form2"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("占いの結果"));
    List1->setGeometry(TwipsRect(0, 0, 8295, 6360));
    // Lines as they are, one per row: long ones scroll sideways instead of wrapping or eliding.
    List1->setWordWrap(false);
    List1->setTextElideMode(Qt::ElideNone);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    List1->setUniformItemSizes(true);

    Command = new QPushButton(QStringLiteral("印刷しても大丈夫です。"), this);
    Command->setObjectName(QStringLiteral("Command"));
    Command->setGeometry(TwipsRect(360, 6480, 3615, 375));
    Command2 = new QPushButton(QStringLiteral("やっぱり、間違えました・・・"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(TwipsRect(4320, 6480, 3615, 375));
    for (QPushButton* button : {Command, Command2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(Command, Command2);
    setTabOrder(Command2, List1);

    setGeometry(TwipsRect(45, 300, 8310, 6945));
    setFixedSize(size());

    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
}

void Form2::ShowReading(const QStringList& reading)
{
    // One insertion for the whole reading keeps the cost independent of the earlier lines.
    List1->insertItems(0, reading);
    List1->scrollToTop();
    show();
    activateWindow();
    // Neither button holds the focus, so an Enter or Space meant for the entry window
    // does nothing here.
    List1->setFocus();
}

void Form2::Command2_Click()
{
    hide();
    entry.ReturnToEntry();
}

// Closing through the frame goes back like the back button: the program always keeps a window.
void Form2::closeEvent(QCloseEvent* event)
{
    event->accept();
    Command2_Click();
}
