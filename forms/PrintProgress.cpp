/*
 * Follows one print job on screen. Each of the job's three signals brings one new fact, which
 * say() keeps beside the other two and turns into the labels' texts. The button, Esc and the
 * frame's close end in reject(), which only asks the job to cancel. The job is held by reference,
 * so the box must be gone before it.
 */
#include "forms/PrintProgress.h"

#include "fonts/JapaneseGothic.h"
#include "forms/WindowGeometry.h"
#include "printing/PrintJob.h"
#include "printing/PrintWords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PrintProgress::PrintProgress(PrintJob& followed, QWidget* parent) : QDialog(parent), job(followed)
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
    // A push button in a dialog is auto-default, so Enter could otherwise cancel the printout.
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
    // The box takes its layout's size hint, growing and shrinking as printerState comes and goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cancelButton, &QPushButton::clicked, this, &PrintProgress::reject);
    connect(&job, &PrintJob::printerFound, this,
            [this](const QString& found) { say(found, stage, condition); });
    connect(&job, &PrintJob::stageChanged, this,
            [this](PrintStage now) { say(printerName, now, condition); });
    connect(&job, &PrintJob::printerConditionChanged, this,
            [this](const PrinterCondition& now) { say(printerName, stage, now); });
    // Fills the labels from the members' initial values, before any signal has come.
    say(printerName, stage, condition);
}

// The callers pass the members themselves for what has not changed, so name and said can refer to
// the very fields assigned here.
void PrintProgress::say(const QString& name, PrintStage now, const PrinterCondition& said)
{
    printerName = name;
    stage = now;
    condition = said;
    const ProgressWords words = ProgressWordsOf(printerName, stage, condition);
    // A printer's name and what it says of itself can have any character.
    const auto show = [this](QLabel* label, const QString& text) {
        // Starts from the dialog's font, not the label's, so a face chosen for an earlier text
        // does not carry over.
        label->setFont(FontToDraw(font(), text));
        label->setText(text);
    };
    show(printer, words.printer);
    show(state, words.state);
    show(printerState, words.printerState.join(QLatin1Char('\n')));
    printerState->setVisible(!words.printerState.isEmpty());
    // Only the button is held back: Esc still reaches reject() at this stage.
    cancelButton->setEnabled(stage != PrintStage::Cancelling);
}

// The box stays until the job is really gone, so that nothing is left half-cancelled.
void PrintProgress::reject()
{
    job.cancel();
}
