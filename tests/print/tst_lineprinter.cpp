#include "printing/LinePrinter.h"
#include "reading/Printout.h"
#include "tests/support/FinishedJob.h"
#include "tests/support/PrintAsTheProgram.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QTest>
#include <cups/ipp.h>

namespace
{

const QString LongLine =
    QStringLiteral("長い行は余白で切れ、次の行には折り返されない。").repeated(12);

QStringList NumberedLines(int count, const QString& text = QStringLiteral("九星占い テスト"))
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("%1 行目 %2").arg(i).arg(text));
    return lines;
}

// The a4 queue's page as its driver states it: A4, printable 18 pt in from the sides and 36 pt
// from top and bottom.
QPageLayout A4Page()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 36, 18, 36),
                       QPageLayout::Point);
}

// Sends a finished document to the default destination; whether it printed.
bool Send(LinePrinter& printer)
{
    PrintJob job;
    job.start();
    const auto ended = [&job] { return job.result() != PrintJob::Result::Running; };
    if (!QTest::qWaitFor([&] { return ended() || !job.printerName().isEmpty(); }, 20000))
        return false;
    job.send(printer.takeDocument(), printer.title());
    return QTest::qWaitFor(ended, 60000) && job.result() == PrintJob::Result::Completed;
}

} // namespace

class TestLinePrinter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pagesHold61Lines_data();
    void pagesHold61Lines();
    void printsTheLinesAsGiven();
    void linesStayInsideThePrintableArea_data();
    void linesStayInsideThePrintableArea();
    void cutsLongLinesAtTheMargin();
    void aFullPageGoesOnToTheNext();
    void breakRequestsAddNoEmptyPages();
    void nothingPrintedSendsNothing();
    void anAbandonedDocumentSendsNothing();
    void failuresAreReported_data();
    void failuresAreReported();

private:
    // Prints on the default queue, which is queue, as the program does; pdf is what it printed.
    void printToPdf(const PrintQueue& queue, const QStringList& lines, PdfFile& pdf);
};

void TestLinePrinter::initTestCase()
{
    // These tests are meant for the private scheduler only, never for a machine's printers.
    VERIFY_PRIVATE_SCHEDULER();
    QVERIFY(!qEnvironmentVariableIsSet("PRINTER") && !qEnvironmentVariableIsSet("LPDEST"));
    QCOMPARE(QPrinterInfo::defaultPrinterName(), QStringLiteral("a4"));
}

void TestLinePrinter::init()
{
    // A test that stopped the spare queue halfway leaves it as the next one expects.
    const PrintQueue spare(QStringLiteral("spare"));
    QVERIFY(spare.resume());
    QVERIFY(spare.accept());
}

void TestLinePrinter::printToPdf(const PrintQueue& queue, const QStringList& lines, PdfFile& pdf)
{
    const int before = queue.lastJob();
    const PrintOutcome printed = PrintAsTheProgramDoes(lines);
    QVERIFY2(printed.result == PrintJob::Result::Completed, qPrintable(printed.said()));
    // One printout is one job.
    pdf = FinishedJobPdf(queue, before);
}

void TestLinePrinter::pagesHold61Lines_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("linesOnPages");
    QTest::newRow("60 lines, one page") << "a4" << 60 << QList<int>{60};
    QTest::newRow("61 lines, one page and no empty page after it") << "a4" << 61 << QList<int>{61};
    QTest::newRow("the 62nd line starts page 2") << "a4" << 62 << QList<int>{61, 1};
    QTest::newRow("122 lines, two full pages") << "a4" << 122 << QList<int>{61, 61};
    QTest::newRow("Letter: 61 lines, one page") << "letter" << 61 << QList<int>{61};
    QTest::newRow("Letter: the 62nd line starts page 2") << "letter" << 62 << QList<int>{61, 1};
}

void TestLinePrinter::pagesHold61Lines()
{
    QFETCH(QString, queue);
    QFETCH(int, lines);
    QFETCH(QList<int>, linesOnPages);
    const DefaultQueue defaultQueue(queue);
    PdfFile file{QString()};
    printToPdf(PrintQueue(queue), NumberedLines(lines), file);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(file.pageCount(), linesOnPages.size());
    for (int page = 1; page <= linesOnPages.size(); ++page)
        QCOMPARE(file.pageLines(page).size(), linesOnPages.at(page - 1));
}

void TestLinePrinter::printsTheLinesAsGiven()
{
    const QStringList lines = {
        QStringLiteral("　　　　　　　九星占い　鑑定書"),
        QStringLiteral("お名前　山田 太郎 様"),
        QStringLiteral("生年月日　1979年1月1日　男性"),
        QStringLiteral("本命星は六白金星、月命星は九紫火星です。"),
        // Not ～: the font draws it and 〜 with one glyph, which pdftotext reads back as 〜.
        QStringLiteral("ABC abc 0123 －＼∥①ｱｲｳ"),
    };
    QStringList all = lines + NumberedLines(LinesPerPage * 2 - lines.size());
    all.append(QStringLiteral("三ページ目の行"));
    PdfFile file{QString()};
    printToPdf(PrintQueue(QStringLiteral("a4")), all, file);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(file.pageCount(), 3);
    QCOMPARE(AsReadBack(file.pageLines(1).mid(0, lines.size())), AsReadBack(lines));
    // The blanks that centre the heading are printed too.
    const QList<QRectF> boxes = file.lineBoxes(1);
    QVERIFY(boxes.size() == LinesPerPage && boxes.at(0).left() > boxes.at(1).left() + 50);
    QCOMPARE(file.pageLines(1).last(), all.at(LinesPerPage - 1));
    QCOMPARE(file.pageLines(2), all.mid(LinesPerPage, LinesPerPage));
    QCOMPARE(file.pageLines(3), QStringList{all.last()});
    // The glyphs travel with the document, so any printer shows them.
    QVERIFY(file.fontsEmbedded());
}

void TestLinePrinter::linesStayInsideThePrintableArea_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QSizeF>("paper");
    QTest::newRow("A4") << "a4" << QSizeF(595, 842);
    QTest::newRow("Letter") << "letter" << QSizeF(612, 792);
}

void TestLinePrinter::linesStayInsideThePrintableArea()
{
    QFETCH(QString, queue);
    QFETCH(QSizeF, paper);
    const DefaultQueue defaultQueue(queue);
    PdfFile file{QString()};
    printToPdf(PrintQueue(queue), NumberedLines(LinesPerPage, LongLine), file);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(file.pageCount(), 1);
    // The queue's paper, not Qt's A4.
    const QSizeF size = file.pageSize(1);
    QCOMPARE(qRound(size.width()), qRound(paper.width()));
    QCOMPARE(qRound(size.height()), qRound(paper.height()));

    // The area the queue can print on, as its driver states it.
    QPrinter queuePrinter{QPrinterInfo::printerInfo(queue)};
    queuePrinter.setPageSize(QPrinterInfo::printerInfo(queue).defaultPageSize());
    const QRectF printable = queuePrinter.pageLayout().paintRect(QPageLayout::Point);
    QVERIFY(!printable.isEmpty());
    const QList<QRectF> boxes = file.lineBoxes(1);
    QCOMPARE(boxes.size(), LinesPerPage);
    constexpr qreal Rounding = 0.01;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const QRectF& box = boxes.at(i);
        QVERIFY2(printable.adjusted(-Rounding, -Rounding, Rounding, Rounding).contains(box),
                 qPrintable(QStringLiteral("line %1 at %2,%3 - %4,%5")
                                .arg(i + 1)
                                .arg(box.left())
                                .arg(box.top())
                                .arg(box.right())
                                .arg(box.bottom())));
        if (i > 0)
            QVERIFY2(boxes.at(i - 1).bottom() <= box.top() + Rounding,
                     qPrintable(QString::number(i + 1)));
    }
}

void TestLinePrinter::cutsLongLinesAtTheMargin()
{
    const QStringList lines = NumberedLines(LinesPerPage + 1, LongLine);
    PdfFile file{QString()};
    printToPdf(PrintQueue(QStringLiteral("a4")), lines, file);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(file.pageCount(), 2);
    const QStringList first = file.pageLines(1);
    QCOMPARE(first.size(), LinesPerPage);
    for (int i = 0; i < LinesPerPage; ++i) {
        QVERIFY2(first.at(i).size() > 20 && first.at(i).size() < lines.at(i).size(),
                 qPrintable(first.at(i)));
        QVERIFY2(lines.at(i).startsWith(first.at(i)), qPrintable(first.at(i)));
    }
    QVERIFY(lines.last().startsWith(file.pageLines(2).value(0, QStringLiteral("(none)"))));
}

void TestLinePrinter::aFullPageGoesOnToTheNext()
{
    // Without any request for a new page, a full page still ends where the rule says.
    const PrintQueue queue(QStringLiteral("a4"));
    const int before = queue.lastJob();
    const QStringList lines = NumberedLines(LinesPerPage + 2);
    {
        LinePrinter printer(LinesPerPage, A4Page());
        for (const QString& line : lines)
            QVERIFY(!printer.printLine(line));
        QVERIFY(!printer.finish());
        QVERIFY(Send(printer));
    }
    const PdfFile file = FinishedJobPdf(queue, before);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(file.pageCount(), 2);
    QCOMPARE(file.pageLines(1), lines.mid(0, LinesPerPage));
    QCOMPARE(file.pageLines(2), lines.mid(LinesPerPage));
}

void TestLinePrinter::breakRequestsAddNoEmptyPages()
{
    const PrintQueue queue(QStringLiteral("a4"));
    const int before = queue.lastJob();
    {
        LinePrinter printer(LinesPerPage, A4Page());
        printer.newPage();
        QVERIFY(!printer.printLine(QStringLiteral("一ページ目")));
        printer.newPage();
        printer.newPage();
        QVERIFY(!printer.printLine(QStringLiteral("二ページ目")));
        printer.newPage();
        QVERIFY(!printer.finish());
        QVERIFY(Send(printer));
    }
    const PdfFile file = FinishedJobPdf(queue, before);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(file.pageCount(), 2);
    QCOMPARE(file.pageLines(1), QStringList{QStringLiteral("一ページ目")});
    QCOMPARE(file.pageLines(2), QStringList{QStringLiteral("二ページ目")});
}

void TestLinePrinter::nothingPrintedSendsNothing()
{
    const PrintQueue queue(QStringLiteral("a4"));
    const int before = queue.lastJob();
    LinePrinter printer(LinesPerPage, A4Page());
    printer.newPage();
    QCOMPARE(printer.finish(), std::nullopt);
    QVERIFY(!printer.takeDocument());
    QCOMPARE(queue.jobsAfter(before), QList<int>());
}

void TestLinePrinter::anAbandonedDocumentSendsNothing()
{
    const PrintQueue queue(QStringLiteral("a4"));
    const int before = queue.lastJob();
    {
        LinePrinter printer(LinesPerPage, A4Page());
        for (const QString& line : NumberedLines(LinesPerPage + 1))
            QVERIFY(!printer.printLine(line));
        QVERIFY(!printer.takeDocument());
    }
    // A document is handed over before the call that sends it returns, so a job sent by the
    // end of the printer would be there by now.
    QCOMPARE(queue.jobsAfter(before), QList<int>());
}

void TestLinePrinter::failuresAreReported_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("defaultQueue");
    QTest::addColumn<QString>("change"); // done to the queue after the first line
    QTest::addColumn<PrintFailure::Kind>("kind");
    using Kind = PrintFailure::Kind;
    // With queues but none the default, Qt would quietly print on the first one.
    QTest::newRow("no default printer") << "a4"
                                        << "gone"
                                        << "" << Kind::NoDefaultPrinter;
    QTest::newRow("stopped queue") << "stopped"
                                   << "stopped"
                                   << "" << Kind::PrinterStopped;
    QTest::newRow("rejecting queue") << "rejecting"
                                     << "rejecting"
                                     << "" << Kind::PrinterNotAccepting;
    QTest::newRow("queue stopped while printing") << "spare"
                                                  << "spare"
                                                  << "stop" << Kind::PrinterStopped;
    QTest::newRow("queue rejecting while printing") << "spare"
                                                    << "spare"
                                                    << "reject" << Kind::JobRefused;
}

void TestLinePrinter::failuresAreReported()
{
    QFETCH(QString, queue);
    QFETCH(QString, defaultQueue);
    QFETCH(QString, change);
    QFETCH(PrintFailure::Kind, kind);
    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue makeDefault(defaultQueue);

    const PrintOutcome printed = PrintAsTheProgramDoes(NumberedLines(2), [&] {
        if (!change.isEmpty())
            QVERIFY(change == QStringLiteral("stop") ? target.stop() : target.reject());
    });
    QCOMPARE(printed.result, PrintJob::Result::Failed);
    QVERIFY2(printed.failure && printed.failure->kind == kind, qPrintable(printed.said()));

    // Nothing is printed, now or once the queue is back.
    for (int job : target.jobsAfter(before)) {
        const std::optional<int> state = target.jobState(job);
        QVERIFY2(state == IPP_JSTATE_CANCELED, qPrintable(QString::number(state.value_or(0))));
    }
}

QTEST_MAIN(TestLinePrinter)
#include "tst_lineprinter.moc"
