/*
 * Shows a print run in a modal box and turns the wish to close it into a request to cancel the
 * job. Three signals of the run lead to one method, which reads the run's present state and
 * rewrites the texts and the button from it, so it does not matter which signal came or how many.
 * The box holds the run by reference and must go first; Form2 resets it before letting go of the
 * run.
 */
#include "forms/PrintProgress.h"

#include "forms/WindowGeometry.h"
#include "printing/PrintRun.h"
#include "printing/PrinterWords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PrintProgress::PrintProgress(PrintRun& followed, QWidget* parent) : QDialog(parent), run(followed)
{
    setObjectName(QStringLiteral("PrintProgress"));
    SetDialogFrame(*this, QStringLiteral("九星占い"));
    setWindowModality(Qt::ApplicationModal);

    auto* heading = new QLabel(QStringLiteral("印刷しています…"), this);
    printer = new QLabel(this);
    printer->setObjectName(QStringLiteral("printer"));
    state = new QLabel(this);
    state->setObjectName(QStringLiteral("state"));
    printerState = new QLabel(this);
    printerState->setObjectName(QStringLiteral("printerState"));
    printerState->setWordWrap(true);
    printerState->hide();
    for (QLabel* label : {heading, printer, state, printerState})
        label->setTextFormat(Qt::PlainText);
    // Wide enough for the title in the frame and for a long printer name.
    heading->setMinimumWidth(Twips(4200));
    cancelButton = new QPushButton(QStringLiteral("中止"), this);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a QDialog are auto-default, so otherwise a stray Enter would take the job
    // back.
    cancelButton->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(printer);
    layout->addWidget(state);
    layout->addWidget(printerState);
    layout->addLayout(buttons);
    // The box follows its content: it grows when printerState appears and shrinks when that is
    // hidden again.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cancelButton, &QPushButton::clicked, this, &PrintProgress::reject);
    connect(&run, &PrintRun::printerFound, this, &PrintProgress::showStage);
    connect(&run, &PrintRun::stageChanged, this, &PrintProgress::showStage);
    connect(&run, &PrintRun::printerConditionChanged, this, &PrintProgress::showStage);
    // The signals tell only of later changes, so the labels get their first texts here.
    showStage();
}

void PrintProgress::showStage()
{
    const QString name = run.printerName();
    printer->setText(
        QStringLiteral("プリンター：%1").arg(name.isEmpty() ? QStringLiteral("（確認中）") : name));
    QString text;
    switch (run.stage()) {
    // One stage covers two steps, told apart by the name: empty while the printer is being looked
    // for, filled once it is known.
    case PrintJob::Stage::LookingForPrinter:
        text = name.isEmpty() ? QStringLiteral("プリンターを確認しています")
                              : QStringLiteral("印刷の用意をしています");
        break;
    case PrintJob::Stage::Sending:
        text = QStringLiteral("プリンターに送っています");
        break;
    case PrintJob::Stage::Waiting:
        text = QStringLiteral("待機中");
        break;
    case PrintJob::Stage::Printing:
        // Not printing at all while the printer waits for someone to see to it.
        text = NeedsAttention(run.printerCondition()) ? QStringLiteral("印刷が進んでいません")
                                                      : QStringLiteral("印刷中");
        break;
    case PrintJob::Stage::Cancelling:
        text = QStringLiteral("取り消しています");
        break;
    case PrintJob::Stage::Reconnecting:
        text = QStringLiteral("印刷のシステム（CUPS）に接続し直しています");
        break;
    }
    state->setText(QStringLiteral("状態：%1").arg(text));
    // What the printer says matters only while the job is at it.
    const bool atThePrinter =
        run.stage() == PrintJob::Stage::Printing || run.stage() == PrintJob::Stage::Waiting;
    const QStringList lines = atThePrinter ? ConditionLines(run.printerCondition()) : QStringList();
    printerState->setText(lines.join(QLatin1Char('\n')));
    printerState->setVisible(!lines.isEmpty());
    // Worked out anew at each update, so the button is enabled again should the run leave the
    // cancelling stage.
    cancelButton->setEnabled(run.stage() != PrintJob::Stage::Cancelling);
}

// The box stays until the job is really gone, so that nothing is left half-cancelled.
void PrintProgress::reject()
{
    // QDialog::reject() is not called, as it would hide the box at once.
    run.cancel();
}
