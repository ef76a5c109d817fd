#include "forms/Form2.h"

#include "fonts/JapaneseGothic.h"
#include "forms/EnterPressesButton.h"
#include "forms/Form1.h"
#include "forms/MessageBoxes.h"
#include "forms/Module1.h"
#include "forms/PrintProgress.h"
#include "forms/ReadingPrintout.h"
#include "forms/WhileBusy.h"
#include "forms/WindowGeometry.h"
#include "printing/PrintJob.h"
#include "reading/LineReader.h"
#include "reading/ReadingTexts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

namespace
{

const QString EndOfDocument(QChar(0));

} // namespace

Form2::Form2(Form1& entryWindow) : entry(entryWindow)
{
    SetFixedDialogFrame(*this, QStringLiteral("Form2"), TwipsRect(45, 300, 8310, 6945));
    // The caption says nothing to a listener; what the window holds does.
    setAccessibleName(QStringLiteral("鑑定結果"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("占いの結果"));
    List1->setGeometry(TwipsRect(0, 0, 8295, 6360));
    // Lines as they are, one per row: long ones scroll sideways instead of wrapping or eliding.
    List1->setWordWrap(false);
    List1->setTextElideMode(Qt::ElideNone);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    List1->setUniformItemSizes(true);
    // Rows are laid out a batch at a time, so that showing a reading costs the same however
    // many earlier readings the list holds.
    List1->setLayoutMode(QListView::Batched);
    List1->setBatchSize(1000); // a reading or two at once
    // The list ends on a whole row, whatever the face's line height: it shrinks to its last one.
    List1->addItem(QStringLiteral("　"));
    const int row = List1->sizeHintForRow(0);
    delete List1->takeItem(0);
    const int frame = 2 * List1->frameWidth();
    List1->resize(List1->width(), (List1->height() - frame) / row * row + frame);

    Command = new QPushButton(QStringLiteral("印刷しても大丈夫です。"), this);
    Command->setObjectName(QStringLiteral("Command"));
    Command->setGeometry(TwipsRect(360, 6480, 3615, 375));
    Command2 = new QPushButton(QStringLiteral("やっぱり、間違えました・・・"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(TwipsRect(4320, 6480, 3615, 375));
    for (QPushButton* button : {Command, Command2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        EnterPressesButton(*button);
    }
    setTabOrder(Command, Command2);
    setTabOrder(Command2, List1);

    connect(Command, &QPushButton::clicked, this, &Form2::Command_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
}

Form2::~Form2() = default;

void Form2::ShowReading(const QStringList& reading)
{
    // One insertion for the whole reading keeps the cost independent of the earlier lines.
    List1->insertItems(0, reading);
    // Once a reading has a character that the program's face lacks (a name's 𠮷), the list draws
    // in every Japanese face, as the reading is printed.
    if (List1->font().families() == font().families())
        List1->setFont(FontToDraw(font(), reading.join(QString())));
    // The keys start from the new reading's first line, not from the row of the one before.
    List1->setCurrentRow(0, QItemSelectionModel::Clear);
    List1->scrollToTop();
    List1->horizontalScrollBar()->setValue(0);
    show();
    activateWindow();
    // Neither button holds the focus, so an Enter or Space meant for the entry window
    // does nothing here.
    List1->setFocus();
}

void Form2::PrintOut(const QString& prntxt)
{
    if (!printJob)
        return;
    if (prntxt == EndOfDocument)
        printJob->endDocument();
    else
        printJob->printLine(prntxt);
}

// Prints the reading named in ReadingState, the one on screen. The entry window is cleared
// for the next person only once the printer has printed the whole reading, or holds it to be
// released there; otherwise the user is told why, and everything stays as it was to print
// again.
void Form2::Command_Click()
{
    if (printJob)
        return;
    // A page of boxes would be no reading, whatever the printer says of it.
    if (!JapaneseFaceInstalled()) {
        TellNoJapaneseFace(this);
        return;
    }
    const ReadingState& state = Module1::readingState;
    // The five files are read before the first line goes out, so a file gone or changed since
    // the reading was shown costs no half printout, nor one that differs from the screen.
    struct Read {
        QStringList lines;
        std::optional<ReadError> error;
    };
    const std::optional<Read> read = WhileBusy<Read>([state] {
        Read done;
        done.error = PrintedLinesAsShown(state.texts, state.files, state.shown, done.lines);
        return done;
    });
    if (!read) // the program is ending
        return;
    if (read->error) {
        Tell(this, QMessageBox::Warning, ReadErrorText(*read->error));
        return;
    }
    const QStringList& lines = read->lines;

    // Until the job has ended, neither button starts a second one or leaves in the middle.
    Command->setEnabled(false);
    Command2->setEnabled(false);
    // The job's name becomes a file name where a PDF printer makes one: in ASCII, which every
    // driver keeps readable, and never the customer's name.
    printJob = std::make_unique<PrintJob>(QCoreApplication::applicationName(), ReadingPage, this);
    printJob->setObjectName(QStringLiteral("printJob"));
    // The page is laid out for the printer's paper, so the printer comes first.
    connect(printJob.get(), &PrintJob::printerFound, this, [this, lines] { PrintReading(lines); });
    connect(printJob.get(), &PrintJob::ended, this, &Form2::PrintJobEnded);
    progress = std::make_unique<PrintProgress>(*printJob, this);
    progress->show();
    printJob->start();
}

void Form2::PrintReading(const QStringList& lines)
{
    // Text from a file is printed, never obeyed: a line of U+0000 alone prints as an empty
    // line instead of ending the document.
    for (const QString& line : lines)
        PrintOut(line == EndOfDocument ? QString() : line);
    // The window's pending events are let through once before the document ends.
    QMetaObject::invokeMethod(
        this, [this] { PrintOut(EndOfDocument); }, Qt::QueuedConnection);
}

void Form2::PrintJobEnded(const PrintEnd& end)
{
    // Told once, whatever the job says after.
    disconnect(printJob.get(), nullptr, this, nullptr);
    progress.reset();
    // The job is the sender of this call.
    printJob.release()->deleteLater();
    Command->setEnabled(true);
    Command2->setEnabled(true);

    switch (end.result) {
    case PrintResult::Cancelled:
        return; // asked for: nothing to tell
    case PrintResult::Failed:
        if (end.failure)
            Tell(this, QMessageBox::Warning, ReadingPrintEndText(end));
        return;
    case PrintResult::Completed:
        Tell(this, QMessageBox::Information, QStringLiteral("印刷が終了しました"));
        break;
    // In the printing system's hands: it prints once released, so the next person comes.
    default:
        Tell(this, QMessageBox::Information, ReadingPrintEndText(end));
        break;
    }
    entry.ResetForNextPerson();
    hide();
    entry.ReturnToEntry();
}

void Form2::Command2_Click()
{
    hide();
    entry.ReturnToEntry();
}

// Closing through the frame goes back like the back button: the program always keeps a window.
// Not in the middle of a printout, which decides itself where the user goes next.
void Form2::closeEvent(QCloseEvent* event)
{
    if (printJob) {
        event->ignore();
        return;
    }
    event->accept();
    Command2_Click();
}
