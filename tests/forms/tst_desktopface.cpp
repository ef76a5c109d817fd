#include "startup/Application.h"
#include "tests/forms/InstalledFaces.h"
#include "tests/forms/ReadingDriver.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>

// The face the desktop names for its windows draws the Latin letters of a name, the program's
// Japanese face its Japanese ones. Where the desktop names one of fontconfig's generic families,
// which Qt draws nothing in, the Japanese face draws the whole name.
class TestDesktopFace : public QObject
{
    Q_OBJECT
private slots:
    void nameDrawnInTheDesktopFace_data();
    void nameDrawnInTheDesktopFace();
};

void TestDesktopFace::nameDrawnInTheDesktopFace_data()
{
    QTest::addColumn<QString>("desktopFace");
    QTest::addColumn<bool>("drawsLatin"); // false: the Japanese face draws the Latin letters
    QTest::newRow("a face of its own") << "DejaVu Sans" << true;
    QTest::newRow("fontconfig's generic sans-serif") << "Sans Serif" << false;
    QTest::newRow("fontconfig's generic serif") << "Serif" << false;
}

void TestDesktopFace::nameDrawnInTheDesktopFace()
{
    QFETCH(QString, desktopFace);
    QFETCH(bool, drawsLatin);
    if (drawsLatin && !QFontDatabase::hasFamily(desktopFace))
        QSKIP("DejaVu Sans is not installed (Debian package fonts-dejavu-core)");
    const InstalledFace japanese = ExpectedJapaneseFace();
    QVERIFY2(!japanese.family.isEmpty(), "fc-list shows no Japanese gothic face");

    QApplication::setFont(QFont(desktopFace));
    SetUpApplication(*qApp);
    ReadingDriver driver;
    driver.open(QString(), QStringLiteral("Abe 阿部"));
    const QString name = driver.text1()->text();
    const QFont font = driver.text1()->font();
    const QStringList latin = FacesDrawing(name.left(3), font);
    const QStringList kanji = FacesDrawing(name.right(2), font);
    QCOMPARE(latin.size(), 1);
    if (drawsLatin)
        QCOMPARE(latin.first(), desktopFace);
    else
        QVERIFY2(japanese.names.contains(latin.first(), Qt::CaseInsensitive),
                 qPrintable(latin.first()));
    QCOMPARE(kanji.size(), 1);
    QVERIFY2(
        japanese.names.contains(kanji.first(), Qt::CaseInsensitive),
        qPrintable(QStringLiteral("drawn by %1, not by %2").arg(kanji.first(), japanese.family)));
}

QTEST_MAIN(TestDesktopFace)
#include "tst_desktopface.moc"
