#include "forms/Form2.h"
#include "forms/Module1.h"
#include "forms/ReadingPrintout.h"
#include "printing/PrintFailure.h"
#include "reading/LineReader.h"
#include "reading/Printout.h"
#include "reading/ReadingFiles.h"
#include "reading/ReadingNumbers.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/FinishedJob.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PaperSettings.h"
#include "tests/support/PdfFile.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"
#include "tests/support/WindowControls.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cups/ipp.h>

namespace
{

// The private scheduler's folder, beside its socket.
QString SchedulerFolder()
{
    return QFileInfo(qEnvironmentVariable("CUPS_SERVER")).path();
}

// Where lpoptions keeps the system's printer settings.
QString SystemOptions()
{
    return qEnvironmentVariable("CUPS_SERVERROOT") + QStringLiteral("/lpoptions");
}

void WriteOptions(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    WriteBytes(path, text);
}

// lpoptions, the command a user sets printers up with; false when it failed.
bool Lpoptions(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("lpoptions"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Whether a screen reader hears the option as chosen.
bool ReadAsChecked(QRadioButton* option)
{
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(option);
    return heard && heard->state().checked;
}

} // namespace

class TestPrintRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesHold61Lines_data();
    void pagesHold61Lines();
    void printoutIsTheHeadAndTheFiveFiles();
    void afterPrintingTheEntryIsClearedForTheNextPerson();
    void afterPrintingTheSexStaysAsChosen();
    void afterPrinting1979TheEntryLooksAsAtStart();
    void printerFailureKeepsEverything_data();
    void printerFailureKeepsEverything();
    void fileChangedSinceTheReadingWasShown_data();
    void fileChangedSinceTheReadingWasShown();
    void cancelDuringASlowJobTakesItBack();
    void defaultInstanceCarriesItsOptions();
    void lpoptionsDefaultWinsOverTheSchedulers_data();
    void lpoptionsDefaultWinsOverTheSchedulers();
    void enterOnTheFocusedPrintButtonPrints();
    void printsOnThePaperOfTheQueue_data();
    void printsOnThePaperOfTheQueue();
    void aHeldJobIsLeftToThePrinter_data();
    void aHeldJobIsLeftToThePrinter();

private:
    TestFolder folder;
    ReadingDriver driver;
    const PrintQueue a4{QStringLiteral("a4")};
    QStringList fileLines; // every line of the five files, in reading order
    QImage entryAtStart;   // the entry window as the user first saw it

    // The five files of 1979-01-01 with printed lines in all (head included), each file
    // having lines of its own.
    void writeReading(int printedLines, const QStringList& extraInDayFile = {});
    // Writes them anew and shows their reading, as a user does: back and start again. Only
    // the reading shown prints.
    void showNewReading(int printedLines, const QStringList& extraInDayFile = {});
    // Presses print, answers the box that follows and waits for the run to be over.
    SeenBox print();
    // The entry window as it is after a print run, for the next person.
    void verifyResetForTheNextPerson();
};

void TestPrintRun::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    QCOMPARE(QPrinterInfo::defaultPrinterName(), QStringLiteral("a4"));
    SetUpApplication(*qApp);
    // A steady text cursor, so that two pictures of the same window are the same pixels.
    QApplication::setCursorFlashTime(0);
}

void TestPrintRun::cleanup()
{
    driver.close();
    folder.remove();
    QFile::remove(UserOptions());
    QFile::remove(SystemOptions());
}

void TestPrintRun::init()
{
    Module1::readingState = {};
    QVERIFY(folder.renew());
    writeReading(62);
    driver.open(folder.path(), QString());
    entryAtStart = driver.form1()->grab().toImage();
    driver.typeName(QStringLiteral("テスト"));
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
}

void TestPrintRun::showNewReading(int printedLines, const QStringList& extraInDayFile)
{
    writeReading(printedLines, extraInDayFile);
    QTest::mouseClick(driver.backButton(), Qt::LeftButton);
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2()->isVisible());
}

void TestPrintRun::writeReading(int printedLines, const QStringList& extraInDayFile)
{
    constexpr int printHead = 6;
    fileLines.clear();
    QList<QStringList> files(FilesOf19790101.size());
    // One line in each of the last four files, the rest in the first.
    const int first =
        printedLines - printHead - int(FilesOf19790101.size() - 1) - int(extraInDayFile.size());
    for (int line = 1; line <= first; ++line)
        files[0].append(QStringLiteral("はじめに %1 行目").arg(line));
    for (int file = 1; file < int(FilesOf19790101.size()); ++file)
        files[file].append(QStringLiteral("%1 の行").arg(FilesOf19790101[file]));
    files.last() += extraInDayFile;
    for (int file = 0; file < int(FilesOf19790101.size()); ++file) {
        WriteReadingFile(folder.filePath(FilesOf19790101[file]), files[file]);
        fileLines += files[file];
    }
}

SeenBox TestPrintRun::print()
{
    SeenBox seen;
    AnswerNextBox(QMessageBox::Ok, &seen);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    if (!driver.waitForPrintRun())
        seen.text = QStringLiteral("the print run did not end");
    return seen;
}

void TestPrintRun::pagesHold61Lines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    QTest::newRow("60 lines") << 60 << 1;
    QTest::newRow("61 lines fill one page, no empty page after it") << 61 << 1;
    QTest::newRow("the 62nd line starts page 2") << 62 << 2;
    QTest::newRow("122 lines, two full pages") << 122 << 2;
}

void TestPrintRun::pagesHold61Lines()
{
    QFETCH(int, lines);
    QFETCH(int, pages);
    showNewReading(lines);
    const int before = a4.lastJob();
    const SeenBox done = print();
    QCOMPARE(done.text, QStringLiteral("印刷が終了しました"));
    const PdfFile pdf = FinishedJobPdf(a4, before);
    QCOMPARE(pdf.pageCount(), pages);
    QCOMPARE(pdf.pageLines(1).size(), std::min(lines, LinesPerPage) - 1); // the head's empty line
    if (pages == 2)
        QCOMPARE(pdf.pageLines(2).size(), lines - LinesPerPage);
}

void TestPrintRun::printoutIsTheHeadAndTheFiveFiles()
{
    const int before = a4.lastJob();
    print();
    const PdfFile pdf = FinishedJobPdf(a4, before);
    QVERIFY(pdf.fontsEmbedded());
    const QStringList head = {
        "九星気学占い",       "YOUE PROFILE",   "",
        " お名前 ：テスト様", "  性別  ：男性", "生年月日：１９７９年１月１日生まれ"};
    const QStringList printed = head + fileLines;
    QCOMPARE(pdf.pageLines(1), AsReadBack(printed.mid(0, LinesPerPage)));
    QCOMPARE(pdf.pageLines(2), AsReadBack(printed.mid(LinesPerPage)));
}

void TestPrintRun::afterPrintingTheEntryIsClearedForTheNextPerson()
{
    // A second reading of another date, chosen by clicks: 1 February 1936, whose day list is
    // the 29 days of a leap February.
    QTest::mouseClick(driver.backButton(), Qt::LeftButton);
    ClickRow(driver.list1(0), 1936 - 1926);
    ClickRow(driver.list1(1), 1);
    QCOMPARE(driver.list1(2)->count(), 29);
    for (const QString& file : BuildReadingFiles(folder.path(), ComputeReadingNumbers(10, 1, 0)))
        WriteReadingFile(file, {QFileInfo(file).fileName()});
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2()->isVisible());
    const QStringList shown = Items(driver.resultList());
    const int before = a4.lastJob();

    const SeenBox done = print();
    QCOMPARE(done.title, QStringLiteral("九星占い"));
    QCOMPARE(done.text, QStringLiteral("印刷が終了しました"));
    QCOMPARE(done.buttons, QStringList{"OK"});
    // Said only once the printer had printed it, not when the queue took it.
    const QList<int> jobs = a4.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(a4.jobState(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));

    QCOMPARE(Items(driver.resultList()), shown);
    verifyResetForTheNextPerson();
    QCOMPARE(driver.list1(2)->count(), 31);
}

// The reset is for the name and the date: the next customer is often of the same sex.
void TestPrintRun::afterPrintingTheSexStaysAsChosen()
{
    QTest::mouseClick(driver.backButton(), Qt::LeftButton);
    QRadioButton* female = Option1(*driver.form1(), 1);
    QTest::mouseClick(female, Qt::LeftButton, {}, female->rect().center());
    QVERIFY(ReadAsChecked(female));
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2()->isVisible());

    QCOMPARE(print().text, QStringLiteral("印刷が終了しました"));
    QVERIFY(driver.form1()->isVisible());
    QCOMPARE(driver.text1()->text(), QString());
    QVERIFY(ReadAsChecked(female));
    QVERIFY(!ReadAsChecked(Option1(*driver.form1(), 0)));
}

// The common case: the date left as it came, so the year list was never scrolled.
void TestPrintRun::afterPrinting1979TheEntryLooksAsAtStart()
{
    QCOMPARE(print().text, QStringLiteral("印刷が終了しました"));
    verifyResetForTheNextPerson();
}

void TestPrintRun::printerFailureKeepsEverything_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QList<PrintFailure>>("failures"); // what the user may be told, any one
    using Kind = PrintFailure::Kind;
    const auto takenBack = PrintFailure::SentJob::TakenBack;
    QTest::newRow("stopped queue")
        << "stopped" << QList<PrintFailure>{{Kind::PrinterStopped, "stopped"}};
    QTest::newRow("queue that refuses jobs")
        << "rejecting" << QList<PrintFailure>{{Kind::PrinterNotAccepting, "rejecting"}};
    QTest::newRow("default printer that does not exist, named")
        << "gone" << QList<PrintFailure>{{Kind::NoDefaultPrinter, "gone", "PRINTER"}};
    // The scheduler stops the job, and may stop the printer too before it is seen twice.
    QTest::newRow("printer whose device cannot be opened")
        << "broken"
        << QList<PrintFailure>{{Kind::JobStopped, "broken", {}, takenBack},
                               {Kind::PrinterStopped, "broken", {}, takenBack}};
}

void TestPrintRun::printerFailureKeepsEverything()
{
    QFETCH(QString, queue);
    QFETCH(QList<PrintFailure>, failures);
    QStringList told;
    for (const PrintFailure& failure : failures)
        told.append(ReadingPrintFailureText(failure));
    const QStringList shown = Items(driver.resultList());
    const int before = a4.lastJob();
    const PrintQueue target(queue);
    const int targetBefore = target.lastJob();
    {
        const DefaultQueue broken(queue);
        // A close through the frame waiting while the run lets events through goes nowhere.
        QCoreApplication::postEvent(driver.form2(), new QCloseEvent);
        const SeenBox failed = print();
        QVERIFY2(told.contains(failed.text), qPrintable(failed.text));
        QCOMPARE(failed.title, QStringLiteral("九星占い"));
    }
    QVERIFY(driver.form2()->isVisible());
    QVERIFY(!driver.form1()->isVisible());
    QCOMPARE(Items(driver.resultList()), shown);
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
    QVERIFY(a4.jobsAfter(before).isEmpty());
    if (queue == "stopped") {
        const PrintQueue stopped(queue);
        QCOMPARE(stopped.jobsAfter(0).size(), 0);
    }
    // No job is left to print later unasked.
    for (int job : target.jobsAfter(targetBefore))
        QCOMPARE(target.jobState(job), std::optional<int>(IPP_JSTATE_CANCELED));

    // Once the printer is back, the same reading prints.
    QCOMPARE(print().text, QStringLiteral("印刷が終了しました"));
    QCOMPARE(FinishedJobPdf(a4, before).pageCount(), 2);
}

void TestPrintRun::fileChangedSinceTheReadingWasShown_data()
{
    QTest::addColumn<QByteArray>("bytes"); // of 26.txt since; none: removed
    QTest::addColumn<QString>("told");     // besides the file's name
    QTest::newRow("removed") << QByteArray() << QStringLiteral("見つかりません");
    QTest::newRow("saved as UTF-8")
        << QStringLiteral("運勢\r\n").toUtf8() << QStringLiteral("UTF-8");
    QTest::newRow("grown past what a reading holds")
        << QByteArray("line\r\n").repeated(MaxFileLinesOfAReading) << QStringLiteral("32,762 行");
    // Neither printed as a blank nor taken for the end of the document.
    QTest::newRow("a line of character zero written in since")
        << QByteArray("\0\r\n", 3) << QStringLiteral("制御文字 0x00 があります（1 桁目）");
}

void TestPrintRun::fileChangedSinceTheReadingWasShown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, told);
    if (bytes.isEmpty())
        QVERIFY(QFile::remove(folder.filePath("26.txt")));
    else
        WriteBytes(folder.filePath("26.txt"), bytes);
    const int before = a4.lastJob();
    const SeenBox failed = print();
    QVERIFY2(failed.text.contains(QStringLiteral("「26.txt」")), qPrintable(failed.text));
    QVERIFY2(failed.text.contains(told), qPrintable(failed.text));
    QVERIFY(a4.jobsAfter(before).isEmpty());
    QVERIFY(driver.form2()->isVisible());
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
}

void TestPrintRun::cancelDuringASlowJobTakesItBack()
{
    const PrintQueue slow(QStringLiteral("slow"));
    const int before = slow.lastJob();
    const QStringList shown = Items(driver.resultList());
    const DefaultQueue slowDefault(QStringLiteral("slow"));

    // Watches the run as a user does: once the box says the job is printing, 中止 is clicked.
    QString printerShown;
    QStringList statesShown;
    QStringList messages;
    bool clicked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.append(box->text());
            box->close();
            return;
        }
        if (!modal || modal->objectName() != QStringLiteral("PrintProgress") || clicked)
            return;
        const QString state = ProgressState(*modal)->text();
        if (statesShown.value(statesShown.size() - 1) != state)
            statesShown.append(state);
        if (state != QStringLiteral("状態：印刷中"))
            return;
        printerShown = ProgressPrinter(*modal)->text();
        clicked = true;
        QTest::mouseClick(ProgressCancel(*modal), Qt::LeftButton);
    });
    watch.start(20);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    QVERIFY(driver.waitForPrintRun());
    watch.stop();

    QVERIFY2(clicked, qPrintable(statesShown.join(QLatin1Char(' '))));
    QCOMPARE(printerShown, QStringLiteral("プリンター：slow"));
    QCOMPARE(messages, QStringList()); // asked for, so nothing to tell
    const QList<int> jobs = slow.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(slow.jobState(jobs.first()), std::optional<int>(IPP_JSTATE_CANCELED));
    QVERIFY(driver.form2()->isVisible());
    QVERIFY(!driver.form1()->isVisible());
    QCOMPARE(Items(driver.resultList()), shown);
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
    QVERIFY(driver.printButton()->isEnabled());
}

void TestPrintRun::defaultInstanceCarriesItsOptions()
{
    // Set up as a user does: an instance of the A4 queue on Letter paper, two pages a sheet,
    // each sheet labelled, made the default.
    const QString label = QStringLiteral("KYUSEI-INSTANCE-LABEL");
    QVERIFY(Lpoptions({"-p", "a4/kyusei", "-o", "media=Letter", "-o", "number-up=2", "-o",
                       "page-label=" + label}));
    QVERIFY(Lpoptions({"-d", "a4/kyusei"}));

    const int before = a4.lastJob();
    SeenBox done;
    AnswerNextBox(QMessageBox::Ok, &done, 30000);
    QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    QVERIFY(driver.waitForPrintRun());
    QCOMPARE(done.text, QStringLiteral("印刷が終了しました"));
    const QList<int> jobs = a4.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(a4.jobState(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));

    // Laid out for the instance's paper: two Letter pages of LinesPerPage lines.
    const PdfFile sent = SentPdf(jobs.first());
    QCOMPARE(sent.pageCount(), 2);
    QCOMPARE(sent.pageSize(1).toSize(), QSize(612, 792));
    QCOMPARE(sent.pageLines(1).size(), LinesPerPage - 1); // the head's empty line
    // Printed with the instance's options: both pages on one labelled sheet.
    const PdfFile printed(a4.outputFile());
    QCOMPARE(printed.pageCount(), 1);
    const QStringList sheet = printed.pageLines(1);
    QVERIFY2(sheet.contains(label), qPrintable(sheet.join(QLatin1Char('\n'))));
    QVERIFY(sheet.contains(fileLines.last()));
}

void TestPrintRun::lpoptionsDefaultWinsOverTheSchedulers_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("the user's ~/.cups/lpoptions") << UserOptions();
    QTest::newRow("the system's lpoptions") << SystemOptions();
}

void TestPrintRun::lpoptionsDefaultWinsOverTheSchedulers()
{
    QFETCH(QString, file);
    // The scheduler's default is a4; lpoptions says letter.
    WriteOptions(file, "Default letter\n");
    const PrintQueue letter(QStringLiteral("letter"));
    const int before = a4.lastJob();
    const int letterBefore = letter.lastJob();
    QCOMPARE(print().text, QStringLiteral("印刷が終了しました"));
    QVERIFY(a4.jobsAfter(before).isEmpty());
    const QList<int> jobs = letter.jobsAfter(letterBefore);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(letter.jobState(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));
    QCOMPARE(SentPdf(jobs.first()).pageSize(1).toSize(), QSize(612, 792));
}

void TestPrintRun::enterOnTheFocusedPrintButtonPrints()
{
    QVERIFY(QTest::qWaitForWindowActive(driver.form2()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), driver.printButton());
    const int before = a4.lastJob();
    SeenBox done;
    AnswerNextBox(QMessageBox::Ok, &done);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(done.text, QStringLiteral("印刷が終了しました"));
    QCOMPARE(FinishedJobPdf(a4, before).pageCount(), 2);
}

void TestPrintRun::verifyResetForTheNextPerson()
{
    QVERIFY(!driver.form2()->isVisible());
    QVERIFY(driver.form1()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), driver.text1());
    QCOMPARE(driver.text1()->text(), QString());
    QVERIFY(!driver.command1()->isEnabled());
    QCOMPARE(driver.list1(0)->currentItem()->text(), QStringLiteral("１９７９年"));
    QCOMPARE(driver.list1(1)->currentRow(), 0);
    QCOMPARE(driver.list1(2)->currentRow(), 0);
    // As the next person's date is found from there: 1979 in view where it was at start.
    const QImage now = driver.form1()->grab().toImage();
    if (now != entryAtStart) {
        const QString kept = QDir::temp().filePath(QStringLiteral("kyusei-entry-%1.png"));
        entryAtStart.save(kept.arg(QStringLiteral("at-start")));
        now.save(kept.arg(QStringLiteral("after-print")));
        QFAIL(qPrintable(QStringLiteral("the entry window differs from its start; see ") +
                         kept.arg(QStringLiteral("*"))));
    }
}

void TestPrintRun::printsOnThePaperOfTheQueue_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QSize>("paper"); // points
    QTest::newRow("Debian's cups-pdf: A4") << "cups-pdf" << QSize(595, 842);
    QTest::newRow("a Letter queue: Letter") << "letter" << QSize(612, 792);
}

void TestPrintRun::printsOnThePaperOfTheQueue()
{
    QFETCH(QString, queue);
    QFETCH(QSize, paper);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue defaultQueue(queue);
    QCOMPARE(print().text, QStringLiteral("印刷が終了しました"));
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    const PdfFile sent = SentPdf(jobs.first());
    QCOMPARE(sent.pageCount(), 2);
    for (int page = 1; page <= 2; ++page)
        QCOMPARE(sent.pageSize(page).toSize(), paper);
    // What cups-pdf itself made of it, where its backend can run (see private-cupsd.sh).
    const QDir cupsPdfOut(SchedulerFolder() + QStringLiteral("/out/cups-pdf"));
    const QStringList made =
        cupsPdfOut.entryList({QStringLiteral("*job_%1.pdf").arg(jobs.first())});
    if (queue == QStringLiteral("cups-pdf") && !made.isEmpty()) {
        // Named after the job: the program's name, readable on any system, never the customer's.
        // (What cups-pdf adds after it depends on its configuration.)
        QCOMPARE(made.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^kyusei[_-]")).match(made.first()).hasMatch(),
                 qPrintable(made.first()));
        const PdfFile printed(cupsPdfOut.filePath(made.first()));
        QCOMPARE(printed.pageCount(), 2);
        QCOMPARE(printed.pageSize(1).toSize(), paper);
    }
}

void TestPrintRun::aHeldJobIsLeftToThePrinter_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QByteArray>("lpoptions"); // the user's
    QTest::addColumn<QString>("told");         // JOB: the job's number
    QTest::addColumn<bool>("printsOnRelease");
    const QString release = QStringLiteral(
        "印刷はプリンター「%1」で保留されています。\nプリンターで印刷を開始してください。");
    // Nothing to do at the printer: the job waits in this computer's queue, by its number.
    const QString releaseHere =
        QStringLiteral("印刷はこのコンピューターのプリンター「%"
                       "1」の印刷待ちで保留されています（ジョブ番号 JOB）。\n"
                       "印刷するには、デスクトップの印刷待ちの画面でこのジョブを再開するか、"
                       "端末で「lp -i JOB -H resume」と入力してください。");
    QTest::newRow("held by the user's lpoptions")
        << "a4" << QByteArray("Dest a4 job-hold-until=indefinite\n") << releaseHere << true;
    QTest::newRow("held by the queue's default") << "held" << QByteArray() << releaseHere << true;
    // The printer's own holds; released, it would only hold the job again.
    QTest::newRow("held by the printer") << "printer-holds" << QByteArray() << release << false;
    QTest::newRow("held for authentication")
        << "printer-asks-for-login" << QByteArray()
        << QStringLiteral("印刷はプリンター「%1」で保留されています。\n"
                          "印刷するには、プリンターの認証（ユーザー名とパスワード）が必要です。")
        << false;
}

void TestPrintRun::aHeldJobIsLeftToThePrinter()
{
    QFETCH(QString, queue);
    QFETCH(QByteArray, lpoptions);
    QFETCH(QString, told);
    QFETCH(bool, printsOnRelease);
    if (!lpoptions.isEmpty())
        WriteOptions(UserOptions(), lpoptions);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue defaultQueue(queue);

    const SeenBox box = print();
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(box.title, QStringLiteral("九星占い"));
    QCOMPARE(box.text,
             told.arg(queue).replace(QStringLiteral("JOB"), QString::number(jobs.first())));
    QCOMPARE(box.buttons, QStringList{"OK"});
    // In the printing system's hands: the next person comes.
    verifyResetForTheNextPerson();
    // Still held some polls of the job later: nothing took it back.
    QTest::qWait(1000);
    QCOMPARE(target.jobState(jobs.first()), std::optional<int>(IPP_JSTATE_HELD));

    if (!printsOnRelease) {
        target.cancelAll();
        return;
    }
    // Released at the printer, the whole reading prints.
    QVERIFY(target.release(jobs.first()));
    QCOMPARE(target.waitUntilDone(jobs.first()), std::optional<int>(IPP_JSTATE_COMPLETED));
    QCOMPARE(PdfFile(target.outputFile()).pageCount(), 2);
}

QTEST_MAIN(TestPrintRun)
#include "tst_printrun.moc"
