#include "forms/Form2.h"
#include "reading/Cp932.h"
#include "reading/Printout.h"
#include "startup/Application.h"
#include "tests/forms/PrintWatch.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PdfFile.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PrivateScheduler.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace
{

constexpr int ListHeadLines = 5;

QByteArray Cp932(const QString& text)
{
    const auto bytes = EncodeCp932(text);
    if (!bytes)
        qFatal("not in code page 932: %s", qPrintable(text));
    return *bytes;
}

// The opening text's welcome, one line a row.
const QStringList Welcome = {
    QStringLiteral("【ようこそ】"),
    QStringLiteral("本日は九星占いにお越しいただき、ありがとうございます。"),
    QStringLiteral("生まれた年・月・日を九つの星に当てはめて、"),
    QStringLiteral("あなたの持ち味と、これからの歩み方を読み解きます。"),
    QString(),
    QStringLiteral("占いは、あなたを縛るものではありません。"),
    QStringLiteral("よいところは伸ばし、気をつけたいところは心に留めて、"),
    QStringLiteral("毎日を少し楽にするための手がかりにしてください。"),
    QString(),
    QStringLiteral("それでは、あなたの星を見てまいりましょう。"),
};

} // namespace

// What a text holds is shown as it prints: every line the reader takes is one row of the
// result list and one line of the printout, whole, whatever line ends its editor wrote and
// however wide a line the rules let through.
class TestTextsAsPrinted : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { QVERIFY(folder.renew()); }
    void cleanup();
    void shownAndPrintedAlike_data();
    void shownAndPrintedAlike();

private:
    TestFolder folder;
    ReadingDriver driver;
    const PrintQueue a4{QStringLiteral("a4")};
};

void TestTextsAsPrinted::initTestCase()
{
    VERIFY_PRIVATE_SCHEDULER();
    SetUpApplication(*qApp);
}

void TestTextsAsPrinted::cleanup()
{
    driver.close();
    folder.remove();
}

void TestTextsAsPrinted::shownAndPrintedAlike_data()
{
    QTest::addColumn<QByteArray>("bytes"); // of opening1.txt
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR line ends of an old Mac editor, once one row cut on paper")
        << Cp932(Welcome.join(u'\r') + u'\r') << Welcome;
    QTest::newRow("LF line ends of a Linux editor") << Cp932(Welcome.join(u'\n')) << Welcome;
    const QStringList widest = {QString(LongestLine, u'星'), QString(LongestLine, u'W'),
                                QString(2 * LongestLine, QChar(0xFF71)),
                                QString(LongestLine / 2, u'@') + QString(LongestLine / 2, u'国')};
    QTest::newRow("the widest lines the rules let through")
        << Cp932(widest.join(QStringLiteral("\r\n"))) << widest;
}

void TestTextsAsPrinted::shownAndPrintedAlike()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    WriteReadingOf19790101(folder.path(), [](const QString& name) { return QStringList{name}; });
    WriteBytes(folder.filePath(QStringLiteral("opening1.txt")), bytes);
    driver.open(folder.path(), QStringLiteral("テスト"));
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
    const QStringList shown = Items(driver.resultList());
    QCOMPARE(shown.mid(ListHeadLines, lines.size()), lines);

    const PdfFile pdf = PrintedPdf(driver, a4);
    QVERIFY(!QTest::currentTestFailed());
    // The printout is the list with the title above it, each line whole.
    QCOMPARE(pdf.pageLines(1), AsReadBack(QStringList{QStringLiteral("九星気学占い")} + shown));
}

QTEST_MAIN(TestTextsAsPrinted)
#include "tst_textsasprinted.moc"
