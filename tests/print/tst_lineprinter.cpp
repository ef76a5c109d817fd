#include "printing/LinePrinter.h"
#include "reading/Printout.h"
#include "tests/support/FinishedJob.h"
#include "tests/support/PageInk.h"
#include "tests/support/PaperSettings.h"
#include "tests/support/PrintAsTheProgram.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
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

// The longest line of the shipped readings: 38 full-width characters.
const QString LongestReadingLine =
    QStringLiteral("ゆかりの方位は北。吉方位は年ごとに巡るので、その年の九星盤から読むものです。");

constexpr qreal MillimetresPerInch = 25.4;
constexpr qreal PointsPerInch = 72;
// Fine enough to place a line to a tenth of a millimetre.
constexpr int PageDotsPerInch = 300;

int Dots(qreal millimetres)
{
    return qRound(millimetres / MillimetresPerInch * PageDotsPerInch);
}

// The document the printer hands over, written where poppler's tools read it: a file of no
// document when it hands over none.
PdfFile TakeDocument(LinePrinter& printer, const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("taken.pdf"));
    QFile::remove(path);
    const QByteArray document = printer.takeDocument();
    QFile file(path);
    if (!document.isEmpty() && file.open(QIODevice::WriteOnly))
        file.write(document);
    return PdfFile(path);
}

// A page of paper, millimetres, with no margins of the printer's own.
QPageLayout Paper(const QSizeF& size)
{
    return QPageLayout(QPageSize(size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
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
    void eachLineIsCentredInItsBand();
    void nothingPrintedIsNoDocument();
    void anUnfinishedDocumentIsNotHandedOver();
    void failuresAreReported_data();
    void failuresAreReported();
    void noInkWithinTheMargins_data();
    void noInkWithinTheMargins();
    void linesFillThePrintableHeight_data();
    void linesFillThePrintableHeight();
    void typeIsAsLargeAsThePageAllows_data();
    void typeIsAsLargeAsThePageAllows();
    void cleanup();

private:
    // Prints on the default queue, which is queue, as the program does; pdf is what it printed.
    void printToPdf(const PrintQueue& queue, const QStringList& lines, PdfFile& pdf);
    // Prints on queue, made the default, with the user's and the system's paper settings, as
    // the program does; pdf is the document as sent.
    void printAsSent(const QString& queue, const PaperSettings& settings, const QStringList& lines,
                     PdfFile& pdf);
    // Adds the rows of the margin and layout tests: queue, settings, paper and margins (mm).
    static void pageRows();

    QTemporaryDir papersize;
    QTemporaryDir documents;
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

void TestLinePrinter::cleanup()
{
    ForgetPaperSettings();
}

void TestLinePrinter::printAsSent(const QString& queue, const PaperSettings& settings,
                                  const QStringList& lines, PdfFile& pdf)
{
    QVERIFY(UsePaperSettings(settings, papersize.path()));

    const PrintQueue target(queue);
    const int before = target.lastJob();
    const DefaultQueue defaultQueue(queue);
    const PrintOutcome printed = PrintAsTheProgramDoes(lines);
    QVERIFY2(printed.result == PrintJob::Result::Completed, qPrintable(printed.said()));
    const QList<int> jobs = target.jobsAfter(before);
    QCOMPARE(jobs.size(), 1);
    pdf = SentPdf(jobs.first());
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
    const QStringList lines = NumberedLines(LinesPerPage + 2);
    LinePrinter printer({LinesPerPage, LongestLine}, A4Page());
    for (const QString& line : lines)
        QVERIFY(!printer.printLine(line));
    QVERIFY(!printer.finish());
    const PdfFile file = TakeDocument(printer, documents);
    QCOMPARE(file.pageCount(), 2);
    QCOMPARE(file.pageLines(1), lines.mid(0, LinesPerPage));
    QCOMPARE(file.pageLines(2), lines.mid(LinesPerPage));
}

void TestLinePrinter::breakRequestsAddNoEmptyPages()
{
    LinePrinter printer({LinesPerPage, LongestLine}, A4Page());
    printer.newPage();
    QVERIFY(!printer.printLine(QStringLiteral("一ページ目")));
    printer.newPage();
    printer.newPage();
    QVERIFY(!printer.printLine(QStringLiteral("二ページ目")));
    printer.newPage();
    QVERIFY(!printer.finish());
    const PdfFile file = TakeDocument(printer, documents);
    QCOMPARE(file.pageCount(), 2);
    QCOMPARE(file.pageLines(1), QStringList{QStringLiteral("一ページ目")});
    QCOMPARE(file.pageLines(2), QStringList{QStringLiteral("二ページ目")});
}

// Type that fills the width leaves room above and below it in each line's share of the
// height, the same above as below: on a taller page, every line's ink keeps its distance from
// the middle of its share. Two papers of one width, so that the type is the same size on both.
void TestLinePrinter::eachLineIsCentredInItsBand()
{
    QList<QList<qreal>> offsets; // for each paper, each line's ink middle below its share's
    QList<int> inkHeights;
    for (const qreal length : {350.0, 500.0}) {
        LinePrinter printer({LinesPerPage, LongestLine}, Paper(QSizeF(150, length)));
        for (int line = 0; line < LinesPerPage; ++line)
            QVERIFY(!printer.printLine(LongestReadingLine));
        QVERIFY(!printer.finish());
        const QImage page = TakeDocument(printer, documents).pageImage(1, PageDotsPerInch);
        const QList<InkRows> bands = InkBands(page);
        QCOMPARE(bands.size(), LinesPerPage);
        constexpr qreal Margin = 15;
        const qreal dotsPerMillimetre = PageDotsPerInch / MillimetresPerInch;
        const qreal top = Margin * dotsPerMillimetre;
        const qreal pitch = (length - 2 * Margin) * dotsPerMillimetre / LinesPerPage;
        QList<qreal> below;
        for (int line = 0; line < LinesPerPage; ++line) {
            const InkRows& ink = bands.at(line);
            below.append((ink.top + ink.bottom + 1) / 2.0 - (top + (line + 0.5) * pitch));
        }
        offsets.append(below);
        inkHeights.append(bands.first().bottom - bands.first().top);
    }
    QVERIFY2(qAbs(inkHeights.at(0) - inkHeights.at(1)) <= 1,
             qPrintable(QStringLiteral("type of two sizes: ink %1 and %2 dots high")
                            .arg(inkHeights.at(0))
                            .arg(inkHeights.at(1))));
    for (int line = 0; line < LinesPerPage; ++line) {
        QVERIFY2(qAbs(offsets.at(0).at(line) - offsets.at(1).at(line)) <= 2,
                 qPrintable(QStringLiteral("line %1: ink middle %2 and %3 dots below its share's")
                                .arg(line + 1)
                                .arg(offsets.at(0).at(line))
                                .arg(offsets.at(1).at(line))));
    }
}

void TestLinePrinter::nothingPrintedIsNoDocument()
{
    LinePrinter printer({LinesPerPage, LongestLine}, A4Page());
    printer.newPage();
    QCOMPARE(printer.finish(), std::nullopt);
    QVERIFY(printer.takeDocument().isEmpty());
}

void TestLinePrinter::anUnfinishedDocumentIsNotHandedOver()
{
    LinePrinter printer({LinesPerPage, LongestLine}, A4Page());
    for (const QString& line : NumberedLines(LinesPerPage + 1))
        QVERIFY(!printer.printLine(line));
    QVERIFY(printer.takeDocument().isEmpty());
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

void TestLinePrinter::pageRows()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<PaperSettings>("settings");
    QTest::addColumn<QSizeF>("paper");      // millimetres
    QTest::addColumn<QMarginsF>("margins"); // millimetres: left, top, right, bottom
    const QSizeF a4(210, 297);
    const QMarginsF least(15, 15, 15, 15);
    QTest::newRow("cups-pdf: no margins of its own")
        << "cups-pdf" << PaperSettings{} << a4 << least;
    QTest::newRow("generic A4: its own margins narrower") << "a4" << PaperSettings{} << a4 << least;
    QTest::newRow("Letter") << "letter" << PaperSettings{} << QSizeF(215.9, 279.4) << least;
    QTest::newRow("Legal: the longest line as wide as the page")
        << "letter" << PaperSettings{"Dest letter PageSize=Legal\n", {}} << QSizeF(215.9, 355.6)
        << least;
    QTest::newRow("a printer's own margins wider than 15 mm")
        << "margins" << PaperSettings{} << a4 << QMarginsF(20, 15, 15, 25);
}

void TestLinePrinter::noInkWithinTheMargins_data()
{
    pageRows();
}

void TestLinePrinter::noInkWithinTheMargins()
{
    QFETCH(QString, queue);
    QFETCH(PaperSettings, settings);
    QFETCH(QSizeF, paper);
    QFETCH(QMarginsF, margins);
    PdfFile sent{QString()};
    // Lines longer than the page reach its right margin.
    printAsSent(queue, settings, NumberedLines(LinesPerPage, LongLine), sent);
    if (QTest::currentTestFailed())
        return;
    const QImage page = sent.pageImage(1, PageDotsPerInch);
    QVERIFY(qAbs(page.width() - Dots(paper.width())) <= 1);
    QVERIFY(qAbs(page.height() - Dots(paper.height())) <= 1);
    const QRect ink = InkBounds(page);
    const QRect inside(QPoint(Dots(margins.left()), Dots(margins.top())),
                       QPoint(page.width() - 1 - Dots(margins.right()),
                              page.height() - 1 - Dots(margins.bottom())));
    const QString where = QStringLiteral("ink %1,%2 - %3,%4 in %5,%6 - %7,%8")
                              .arg(ink.left())
                              .arg(ink.top())
                              .arg(ink.right())
                              .arg(ink.bottom())
                              .arg(inside.left())
                              .arg(inside.top())
                              .arg(inside.right())
                              .arg(inside.bottom());
    QVERIFY2(inside.contains(ink), qPrintable(where));
    // The lines begin at the left margin and run to the right one, with no wider margin.
    QVERIFY2(ink.left() - inside.left() < Dots(1), qPrintable(where));
    QVERIFY2(inside.right() - ink.right() < Dots(5), qPrintable(where));
}

void TestLinePrinter::linesFillThePrintableHeight_data()
{
    pageRows();
}

void TestLinePrinter::linesFillThePrintableHeight()
{
    QFETCH(QString, queue);
    QFETCH(PaperSettings, settings);
    QFETCH(QSizeF, paper);
    QFETCH(QMarginsF, margins);
    PdfFile sent{QString()};
    // Lines alike, so that each one's ink ends the same way below its baseline.
    printAsSent(queue, settings, QStringList(LinesPerPage, QStringLiteral("九星気学の一白水星")),
                sent);
    if (QTest::currentTestFailed())
        return;
    const QImage page = sent.pageImage(1, PageDotsPerInch);
    const QList<InkRows> bands = InkBands(page);
    QCOMPARE(bands.size(), LinesPerPage);
    const qreal top = Dots(margins.top());
    const qreal bottom = Dots(paper.height() - margins.bottom());
    const qreal pitch = (bottom - top) / LinesPerPage;
    const auto at = [&](int line) {
        return QStringLiteral("line %1 at rows %2 - %3, printable %4 - %5, pitch %6")
            .arg(line + 1)
            .arg(bands.at(line).top)
            .arg(bands.at(line).bottom)
            .arg(top)
            .arg(bottom)
            .arg(pitch);
    };
    QVERIFY2(bands.first().top >= top, qPrintable(at(0)));
    for (int line = 1; line < LinesPerPage; ++line) {
        const int step = bands.at(line).bottom - bands.at(line - 1).bottom;
        QVERIFY2(qAbs(step - pitch) <= 1.5, qPrintable(at(line)));
    }
    // The last line's baseline near the foot of the printable area: no band left empty.
    const int last = bands.last().bottom;
    QVERIFY2(last <= bottom && last > bottom - pitch / 3, qPrintable(at(LinesPerPage - 1)));
}

void TestLinePrinter::typeIsAsLargeAsThePageAllows_data()
{
    pageRows();
    // Where the height would allow type too large for the longest line.
    QTest::newRow("tall, narrow paper")
        << "raw" << PaperSettings{"Dest raw media=Custom.150x350mm\n", {}} << QSizeF(150, 350)
        << QMarginsF(15, 15, 15, 15);
}

void TestLinePrinter::typeIsAsLargeAsThePageAllows()
{
    QFETCH(QString, queue);
    QFETCH(PaperSettings, settings);
    QFETCH(QSizeF, paper);
    QFETCH(QMarginsF, margins);
    QCOMPARE(LongestReadingLine.size(), LongestLine);
    // Kanji are a full em wide in every face, proportional or not; kana may be narrower.
    const QString fullWidth(LongestLine, QChar(0x56FD)); // 国
    QStringList lines = {fullWidth};
    lines += QStringList(LinesPerPage - 1, LongestReadingLine);
    PdfFile sent{QString()};
    printAsSent(queue, settings, lines, sent);
    if (QTest::currentTestFailed())
        return;
    // The longest line prints whole, inside the margins.
    QCOMPARE(sent.pageLines(1), lines);
    const QImage page = sent.pageImage(1, PageDotsPerInch);
    const QRect ink = InkBounds(page);
    QVERIFY2(ink.left() >= Dots(margins.left()) &&
                 ink.right() < page.width() - Dots(margins.right()),
             qPrintable(QStringLiteral("ink from %1 to %2").arg(ink.left()).arg(ink.right())));

    // No smaller than one of the two allows: a line's share of the height (its box, as the
    // document's font states it), or the width (the full-width line across the page).
    constexpr qreal PointsPerMillimetre = PointsPerInch / MillimetresPerInch;
    const qreal pitch =
        (paper.height() - margins.top() - margins.bottom()) / LinesPerPage * PointsPerMillimetre;
    const qreal heightShare = sent.lineBoxes(1).value(0).height() / pitch;
    const QList<InkRows> bands = InkBands(page);
    QCOMPARE(bands.size(), LinesPerPage);
    QImage firstLine =
        page.copy(0, bands.first().top, page.width(), bands.first().bottom - bands.first().top + 1);
    const qreal widthShare = qreal(InkBounds(firstLine).width()) /
                             Dots(paper.width() - margins.left() - margins.right());
    const QString shares = QStringLiteral("line height %1 of its share, full-width line %2 of "
                                          "the width")
                               .arg(heightShare)
                               .arg(widthShare);
    QVERIFY2(heightShare <= 1.01, qPrintable(shares));
    QVERIFY2(heightShare >= 0.9 || widthShare >= 0.95, qPrintable(shares));
}

QTEST_MAIN(TestLinePrinter)
#include "tst_lineprinter.moc"
