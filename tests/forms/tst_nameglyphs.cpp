#include "fonts/JapaneseGothic.h"
#include "forms/Form2.h"
#include "startup/Application.h"
#include "tests/forms/InstalledFaces.h"
#include "tests/forms/PrintWatch.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/FinishedJob.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PageInk.h"
#include "tests/support/PrintAsTheProgram.h"
#include "tests/support/PrivateScheduler.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

namespace
{

constexpr int DotsPerInch = 150;

// No installed face has this character: what a missing glyph looks like.
const QString NoFontHasIt = QString::fromUcs4(U"\U0010FFFD");

// Pixels of image that differ from the same place in other.
int ChangedPixels(const QImage& image, const QImage& other)
{
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return -1;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    }
    return changed;
}

// The faces that draw text in font, with a glyph for every character, or why not.
QString FacesWithGlyphs(const QString& text, const QFont& font, QStringList& faces)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont face = run.rawFont();
        faces.append(face.familyName());
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return QStringLiteral("%1 draws a missing glyph").arg(face.familyName());
        }
        for (char32_t character : text.toUcs4()) {
            if (!face.supportsCharacter(character))
                return QStringLiteral("%1 lacks U+%2")
                    .arg(face.familyName())
                    .arg(uint(character), 4, 16);
        }
    }
    return faces.isEmpty() ? QStringLiteral("nothing drawn") : QString();
}

} // namespace

// Characters of real Japanese names, some beyond what the IPA faces have, shown as the user
// typed them and printed as they are shown.
class TestNameGlyphs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { driver.close(); }

    void nameCharacters_data();
    void shownWithItsOwnGlyph_data() { nameCharacters_data(); }
    void shownWithItsOwnGlyph();
    void printedWithItsOwnGlyph_data() { nameCharacters_data(); }
    void printedWithItsOwnGlyph();
    void printedNameCopiesAsItself_data();
    void printedNameCopiesAsItself();
    void compatibilityIdeographs_data();
    void compatibilityIdeographShownInItsOwnForm_data() { compatibilityIdeographs_data(); }
    void compatibilityIdeographShownInItsOwnForm();
    void compatibilityIdeographPrintedInItsOwnForm_data() { compatibilityIdeographs_data(); }
    void compatibilityIdeographPrintedInItsOwnForm();
    void nameWithCompatibilityIdeographsPrintedAsTyped_data();
    void nameWithCompatibilityIdeographsPrintedAsTyped();
    void nameShownInThePrintedFaces_data();
    void nameShownInThePrintedFaces();

private:
    struct Printout {
        QString error;
        PdfFile pdf{QString()};
        QImage page; // the first page as painted
    };
    // Prints line as the only line of a document.
    Printout print(const QString& line);
    // Text1 as painted with name typed in it, once the focus has moved on (no cursor).
    QImage shownName(const QString& name);

    QTemporaryDir folder;
    ReadingDriver driver;
    const PrintQueue a4{QStringLiteral("a4")};
    QImage missingGlyphPage;
};

void TestNameGlyphs::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    SetUpApplication(*qApp);
    const Printout missing = print(NoFontHasIt);
    QVERIFY2(missing.error.isEmpty(), qPrintable(missing.error));
    missingGlyphPage = missing.page;
    QVERIFY(!missingGlyphPage.isNull());
}

void TestNameGlyphs::nameCharacters_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("U+20BB7 𠮷 (吉 with 土 above), beyond the IPA faces") << QStringLiteral("𠮷");
    QTest::newRow("U+9AD9 髙 (ladder 高)") << QStringLiteral("髙");
    QTest::newRow("U+FA11 﨑 (compatibility 崎)") << QStringLiteral("﨑");
    QTest::newRow("U+5FB7 德 (old 徳)") << QStringLiteral("德");
    QTest::newRow("U+6801 栁 (variant 柳)") << QStringLiteral("栁");
    QTest::newRow("U+2123D 𡈽 (土 with a dot)") << QStringLiteral("𡈽");
    QTest::newRow("U+29E3D 𩸽 (hokke)") << QStringLiteral("𩸽");
}

QImage TestNameGlyphs::shownName(const QString& name)
{
    driver.typeName(name);
    if (driver.text1()->text() != name)
        return QImage();
    QTest::keyClick(driver.text1(), Qt::Key_Tab);
    return driver.text1()->grab().toImage();
}

void TestNameGlyphs::shownWithItsOwnGlyph()
{
    QFETCH(QString, character);
    driver.open(folder.path(), QString());

    QStringList faces;
    const QString missing = FacesWithGlyphs(character, driver.text1()->font(), faces);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    const QImage empty = shownName(QString());
    const QImage shown = shownName(character);
    const QImage box = shownName(NoFontHasIt);
    QVERIFY(!shown.isNull() && !box.isNull());
    // A character is a dozen pixels high at the least; a box would look like any other.
    QVERIFY2(ChangedPixels(shown, empty) >= 20, "nothing painted");
    QVERIFY2(ChangedPixels(shown, box) >= 20,
             qPrintable(QStringLiteral("painted as a missing glyph by ") + faces.join(u',')));
}

TestNameGlyphs::Printout TestNameGlyphs::print(const QString& line)
{
    const int before = a4.lastJob();
    const PrintOutcome printed = PrintAsTheProgramDoes({line});
    if (printed.result != PrintJob::Result::Completed)
        return {printed.said().isEmpty() ? QStringLiteral("the job did not complete")
                                         : printed.said(),
                PdfFile(QString()), QImage()};
    const PdfFile pdf = FinishedJobPdf(a4, before);
    if (QTest::currentTestFailed())
        return {QStringLiteral("the queue did not print one job"), PdfFile(QString()), QImage()};
    return {QString(), pdf, pdf.pageImage(1, DotsPerInch)};
}

void TestNameGlyphs::printedWithItsOwnGlyph()
{
    QFETCH(QString, character);
    const Printout printout = print(character);
    QVERIFY2(printout.error.isEmpty(), qPrintable(printout.error));
    QVERIFY(!printout.page.isNull());

    // The character alone on the page, so these are its fonts.
    QVERIFY(printout.pdf.fontsEmbedded());
    QVERIFY2(InkPixels(printout.page) >= 20, "the page is blank");
    QVERIFY2(ChangedPixels(printout.page, missingGlyphPage) >= 20, "printed as a missing glyph");

    if (QStringView(character).size() > 1)
        QEXPECT_FAIL("",
                     "Qt 6.4's PDF writer gives a character beyond the BMP no text to read back",
                     Continue);
    QCOMPARE(printout.pdf.pageLines(1), QStringList{character});
}

// Common characters of names that a face may draw with the glyph of a Kangxi radical (山 and ⼭
// U+2F2D): the text copied from the printout must be the name, not the radicals.
void TestNameGlyphs::printedNameCopiesAsItself_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("山田 (⼭⽥ as radicals)") << QStringLiteral("山田");
    QTest::newRow("日高 (⽇⾼)") << QStringLiteral("日高");
    QTest::newRow("長谷川 (⻑⾕川)") << QStringLiteral("長谷川");
    QTest::newRow("生田一郎 (⽣⽥⼀郎)") << QStringLiteral("生田一郎");
}

void TestNameGlyphs::printedNameCopiesAsItself()
{
    QFETCH(QString, name);
    const Printout printout = print(name);
    QVERIFY2(printout.error.isEmpty(), qPrintable(printout.error));
    if (ExpectedJapaneseFace().family == QLatin1StringView("Noto Sans CJK JP"))
        QEXPECT_FAIL("",
                     "Noto CJK draws 山 and ⼭ with one glyph, and Qt 6.4's PDF writer reads each "
                     "glyph back as the first character it has",
                     Continue);
    QCOMPARE(printout.pdf.pageLines(1), QStringList{name});
}

// The compatibility ideographs of names, each beside the unified ideograph it is a variant of,
// which composition would make of it: the faces draw the two apart (神 U+795E with 礻, U+FA19
// with 示, as the customer writes it).
void TestNameGlyphs::compatibilityIdeographs_data()
{
    QTest::addColumn<QString>("compatibility");
    QTest::addColumn<QString>("unified");
    QTest::newRow("神 U+FA19, not U+795E") << QStringLiteral("\uFA19") << QStringLiteral("\u795E");
    QTest::newRow("福 U+FA1B, not U+798F") << QStringLiteral("\uFA1B") << QStringLiteral("\u798F");
    QTest::newRow("都 U+FA26, not U+90FD") << QStringLiteral("\uFA26") << QStringLiteral("\u90FD");
    QTest::newRow("館 U+FA2C, not U+9928") << QStringLiteral("\uFA2C") << QStringLiteral("\u9928");
    QTest::newRow("塚 U+FA10, not U+585A") << QStringLiteral("\uFA10") << QStringLiteral("\u585A");
}

void TestNameGlyphs::compatibilityIdeographShownInItsOwnForm()
{
    QFETCH(QString, compatibility);
    QFETCH(QString, unified);
    driver.open(folder.path(), QString());
    const QImage shown = shownName(compatibility);
    QCOMPARE(driver.text1()->text(), compatibility);
    const QImage other = shownName(unified);
    QVERIFY(!shown.isNull() && !other.isNull());
    QVERIFY2(ChangedPixels(shown, other) >= 20, "drawn as the unified ideograph");
    QVERIFY2(ChangedPixels(shown, shownName(NoFontHasIt)) >= 20, "drawn as a missing glyph");
}

void TestNameGlyphs::compatibilityIdeographPrintedInItsOwnForm()
{
    QFETCH(QString, compatibility);
    QFETCH(QString, unified);
    const Printout printed = print(compatibility);
    QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
    // Read before the queue's file holds the next job.
    QCOMPARE(printed.pdf.pageLines(1), QStringList{compatibility});
    const Printout other = print(unified);
    QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
    QVERIFY2(ChangedPixels(printed.page, other.page) >= 20, "printed as the unified ideograph");
    QVERIFY2(ChangedPixels(printed.page, missingGlyphPage) >= 20, "printed as a missing glyph");
}

void TestNameGlyphs::nameWithCompatibilityIdeographsPrintedAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pasted"); // else committed by the input method
    // No other character of these names is one that Noto CJK draws with the glyph of a Kangxi
    // radical (田 and ⽥), which the PDF writer reads back as the radical: see
    // printedNameCopiesAsItself.
    QTest::newRow("神崎福恵 typed with 神 U+FA19 and 福 U+FA1B")
        << QStringLiteral("\uFA19崎\uFA1B恵") << false;
    QTest::newRow("都築館 pasted with 都 U+FA26 and 館 U+FA2C")
        << QStringLiteral("\uFA26築\uFA2C") << true;
    QTest::newRow("飯塚 typed with 塚 U+FA10") << QStringLiteral("飯\uFA10") << false;
}

// The whole way, as a customer's name goes: typed or pasted into the entry window, shown in the
// reading and printed in its head, with the very code points typed.
void TestNameGlyphs::nameWithCompatibilityIdeographsPrintedAsTyped()
{
    QFETCH(QString, name);
    QFETCH(bool, pasted);
    WriteReadingOf19790101(folder.path(), OneLine);
    driver.open(folder.path(), QString());
    if (pasted) {
        QGuiApplication::clipboard()->setText(name);
        QTest::keyClick(driver.text1(), Qt::Key_V, Qt::ControlModifier);
    } else {
        CommitText(driver.text1(), name);
    }
    QCOMPARE(driver.text1()->text(), name);
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
    const QString headLine = QStringLiteral(" お名前 ：") + name + u'様';
    QCOMPARE(Items(driver.resultList()).at(2), headLine);

    const PdfFile pdf = PrintedPdf(driver, a4);
    QVERIFY(!QTest::currentTestFailed());
    const QStringList lines = pdf.pageLines(1);
    // The head's empty line gives no text.
    QVERIFY2(lines.size() > 2, qPrintable(lines.join(u'|')));
    QCOMPARE(lines.at(2).trimmed(), headLine.trimmed());
}

void TestNameGlyphs::nameShownInThePrintedFaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("山田はなこ, in the first face") << QStringLiteral("山田はなこ");
    QTest::newRow("𠮷田, 𠮷 beyond the IPA faces") << QStringLiteral("𠮷田");
    QTest::newRow("김, which fontconfig alone gives a Korean face") << QStringLiteral("김");
}

// The name typed, asked about and shown in the reading is drawn in the faces that print it: with
// every Japanese face behind the first where it has a character beyond that one, in their order,
// not in whatever face fontconfig would find for the character alone.
void TestNameGlyphs::nameShownInThePrintedFaces()
{
    QFETCH(QString, name);
    const QStringList printed = FacesDrawing(name, JapaneseGothicFont());
    WriteReadingOf19790101(folder.path(), OneLine);
    driver.open(folder.path(), QString());
    // As the input method composes it, before it is committed.
    QInputMethodEvent composing(name, {});
    QApplication::sendEvent(driver.text1(), &composing);
    QCOMPARE(FacesDrawing(name, driver.text1()->font()), printed);
    CommitText(driver.text1(), name);
    QCOMPARE(driver.text1()->text(), name);
    QCOMPARE(FacesDrawing(name, driver.text1()->font()), printed);
    const SeenBox asked = driver.start(QMessageBox::Ok);
    QVERIFY2(asked.text.contains(name), qPrintable(asked.text));
    QCOMPARE(FacesDrawing(name, asked.font), printed);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
    QCOMPARE(FacesDrawing(name, driver.resultList()->font()), printed);
}

QTEST_MAIN(TestNameGlyphs)
#include "tst_nameglyphs.moc"
