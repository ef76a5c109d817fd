#include "forms/Form2.h"
#include "reading/Cp932.h"
#include "reading/LineReader.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/FileModes.h"
#include "tests/support/Fixtures.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace
{

constexpr int ListHeadLines = 5;

// Resident memory of this process, in bytes.
qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

// Faults a user can meet at the counter, through the real windows: damaged reading files,
// unusual names, and a long day of readings without a restart.
class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetUpApplication(*qApp); }
    void init();
    void cleanup();

    void damagedDayFile_data();
    void damagedDayFile();
    void refusedReading_data();
    void refusedReading();
    void unreadableDayFile_data();
    void unreadableDayFile();
    void unusualNames_data();
    void unusualNames();
    void nameKeepsTheLinesOfTheBoxInPlace_data();
    void nameKeepsTheLinesOfTheBoxInPlace();
    void fiveHundredReadingsInARow();

private:
    TestFolder folder;
    ReadingDriver driver;
    QStringList shownAfterHead() const;
};

void TestFaults::init()
{
    QVERIFY(folder.renew());
    WriteReadingOf19790101(folder.path(), [](const QString& name) { return QStringList{name}; });
    driver.open(folder.path(), QStringLiteral("テスト"));
}

void TestFaults::cleanup()
{
    driver.close();
    folder.remove();
}

QStringList TestFaults::shownAfterHead() const
{
    return Items(driver.resultList()).mid(ListHeadLines);
}

void TestFaults::damagedDayFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("dayLines");
    QTest::newRow("empty file adds nothing") << QByteArray() << QStringList{};
    QTest::newRow("bare LF line ends from a Linux editor")
        << QByteArray("one\ntwo\n\nthree") << QStringList{"one", "two", "", "three"};
    QTest::newRow("CR line ends from an old Mac editor, one row a line")
        << QByteArray("one\rtwo\r\rthree\r") << QStringList{"one", "two", "", "three"};
    QTest::newRow("38 W, as wide as a line may be")
        << QByteArray(38, 'W') << QStringList{QString(38, u'W')};
    // The other four files hold a line each.
    QByteArray manyBytes;
    QStringList manyLines;
    for (int line = 1; line <= MaxFileLinesOfAReading - 4; ++line) {
        manyBytes += QByteArray::number(line) + "\r\n";
        manyLines.append(QString::number(line));
    }
    QTest::newRow("as many lines as the list holds are all shown") << manyBytes << manyLines;
}

void TestFaults::damagedDayFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, dayLines);
    WriteBytes(folder.filePath("35.txt"), bytes);
    driver.start(QMessageBox::Ok);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
    QCOMPARE(shownAfterHead(),
             (QStringList{"opening1.txt", "opening2.txt", "14.txt", "26.txt"} + dayLines));
}

void TestFaults::refusedReading_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparse");    // bytes of nothing after them, the file's size unwritten
    QTest::addColumn<QStringList>("told"); // parts of the message, besides the file's name
    const QString check = QStringLiteral("kyusei-textcheck で確かめてください");
    const QByteArray wide = *EncodeCp932(QString(60, u'星'));
    QTest::newRow("bad bytes in a day file")
        << "35.txt" << QByteArray("\x82\xa0\r\nend\r\n\x82\xa0\x85\x40\x82\xa2\r\n") << qint64(0)
        << QStringList{"3 行目", "コードページ 932 で読めないバイトがあります: 0x85（3 桁目）",
                       check};
    QTest::newRow("a day file saved as UTF-8")
        << "35.txt" << QByteArray("ok\r\n") + QStringLiteral("今日の運勢は大吉です\r\n").toUtf8()
        << qint64(0) << QStringList{"2 行目", "UTF-8 で保存されています", check};
    // Its UTF-8 bytes are all characters of the code page too: 驕句兇.
    QTest::newRow("UTF-8 that decodes without a bad byte")
        << "26.txt" << QStringLiteral("運勢\r\n").toUtf8() << qint64(0)
        << QStringList{"1 行目", "UTF-8 で保存されています", check};
    QTest::newRow("a NUL, shown as a box and printed as a blank")
        << "35.txt" << QByteArray("ok\r\nok\0\r\n", 9) << qint64(0)
        << QStringList{"2 行目", "制御文字 0x00 があります（3 桁目）", check};
    QTest::newRow("a user-defined character, a box on screen and paper")
        << "opening1.txt" << QByteArray("\xF0\x40\r\n") << qint64(0)
        << QStringList{"1 行目", "外字（利用者が作る文字）があります: 0xF040（1 桁目）", check};
    QTest::newRow("a line of 60 full-width characters, cut on paper")
        << "14.txt"
        << "ok\r\n" + wide + "\r\n"
        << qint64(0) << QStringList{"2 行目", "行の幅が 120 桁あります（76 桁まで）", check};
    QTest::newRow("one line more than the list holds")
        << "35.txt" << QByteArray("line\r\n").repeated(MaxFileLinesOfAReading - 4 + 1) << qint64(0)
        << QStringList{"32,759 行目", "鑑定の五つのファイルを合わせて 32,762 行までです"};
    QTest::newRow("line ends just within the size a reading may need, counted as split")
        << "opening1.txt" << QByteArray(MaxTextBytes, '\n') << qint64(0)
        << QStringList{"32,763 行目", "行が多すぎます"};
    QTest::newRow("an opening text of 1.3 million lines, too large to read")
        << "opening1.txt" << QByteArray("line\r\n").repeated(1'300'000) << qint64(0)
        << QStringList{"「opening1.txt」は、表示も印刷もできません。\nファイルが大きすぎます（"
                       "7,800,000 バイトあります。2,555,436 バイトまでです）。"};
    QTest::newRow("300 MB of NUL, once shown as a blank line")
        << "35.txt" << QByteArray() << qint64(300'000'000)
        << QStringList{"ファイルが大きすぎます（300,000,000 バイトあります"};
    QTest::newRow("2 GB, once the end of the program")
        << "35.txt" << QByteArray("line\r\n") << qint64(2'147'483'648)
        << QStringList{"ファイルが大きすぎます（2,147,483,654 バイトあります"};
}

// A reading that cannot be shown whole is not shown at all; the user is told which file is
// at fault and the entry window stays as it was.
void TestFaults::refusedReading()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparse);
    QFETCH(QStringList, told);
    WriteBytes(folder.filePath(file), bytes);
    if (sparse > 0)
        QVERIFY(QFile::resize(folder.filePath(file), bytes.size() + sparse));
    SeenBox error;
    AnswerNextBox(QMessageBox::Ok);
    AnswerNextBox(QMessageBox::Ok, &error);
    QTest::mouseClick(driver.command1(), Qt::LeftButton);
    QVERIFY2(error.text.contains(QStringLiteral("「%1」").arg(file)), qPrintable(error.text));
    for (const QString& part : told)
        QVERIFY2(error.text.contains(part), qPrintable(error.text));
    QVERIFY(!driver.form2());
    QVERIFY(driver.form1()->isVisible());
    QCOMPARE(driver.text1()->text(), QStringLiteral("テスト"));
}

void TestFaults::unreadableDayFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason"); // the system's reason, as the user reads it
    QTest::newRow("missing") << "missing" << QString();
    QTest::newRow("a folder in its place") << "folder" << QString();
    // A file whose reading fails, whoever reads it: this process's own memory from address 0.
    QTest::newRow("a file that cannot be read")
        << "unreadable" << QStringLiteral("装置の読み書きでエラーが起きました");
    // Run as a user by tst_faults_as_a_user.
    QTest::newRow("a file the user may not read")
        << "mode" << QStringLiteral("読む権限がありません");
}

void TestFaults::unreadableDayFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    if (fault == "mode")
        SKIP_UNLESS_FILE_MODES_HOLD();
    if (fault == "mode")
        QVERIFY(QFile::setPermissions(folder.filePath("35.txt"), QFileDevice::WriteOwner));
    else
        QVERIFY(QFile::remove(folder.filePath("35.txt")));
    if (fault == "folder")
        QVERIFY(QDir(folder.path()).mkdir("35.txt"));
    if (fault == "unreadable")
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), folder.filePath("35.txt")));
    SeenBox error;
    AnswerNextBox(QMessageBox::Ok);
    AnswerNextBox(QMessageBox::Ok, &error);
    QTest::mouseClick(driver.command1(), Qt::LeftButton);
    QVERIFY2(error.text.contains(QStringLiteral("「35.txt」")), qPrintable(error.text));
    // The system's reason in the program's own words, on a line of their own.
    if (!reason.isEmpty()) {
        const QStringList lines = error.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.last(), QStringLiteral("理由：") + reason);
    }
    QVERIFY(!driver.form2());
    QVERIFY(driver.form1()->isVisible());
    QDir(folder.path()).rmdir("35.txt");
}

void TestFaults::unusualNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("sixteen emoji") << QString("🌟").repeated(16);
    QTest::newRow("blanks only") << QStringLiteral("  　 ");
    QTest::newRow("control characters") << QStringLiteral("山\u0001田\u0007\u001b");
    QTest::newRow("right-to-left text") << QStringLiteral("שלום עליכם");
    QTest::newRow("mixed directions") << QStringLiteral("abc مرحبا 123");
    QTest::newRow("markup is shown as typed") << QStringLiteral("<b>山田</b><br><img src=x>");
}

void TestFaults::unusualNames()
{
    QFETCH(QString, name);
    driver.typeName(name);
    const QString typed = driver.text1()->text();
    QVERIFY(!typed.isEmpty());
    QVERIFY(driver.command1()->isEnabled());
    const SeenBox box = driver.start(QMessageBox::Ok);
    QVERIFY2(box.text.startsWith(QStringLiteral("   名前   ：") + typed + u'\n'),
             qPrintable(box.text));
    QCOMPARE(box.format, Qt::PlainText);
    QVERIFY(driver.form2() && driver.form2()->isVisible());
    QCOMPARE(Items(driver.resultList()).at(2), QStringLiteral(" お名前 ：") + typed + u'様');
}

void TestFaults::nameKeepsTheLinesOfTheBoxInPlace_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::newRow("a base with 30,000 combining marks")
        << QStringLiteral("a") + QString(30000, QChar(0x0301));
    // The face has no diaeresis of its own: each is drawn beside its base, widening the line.
    QTest::newRow("sixteen bases of 30 marks the face lacks")
        << (QStringLiteral("x") + QString(30, QChar(0x0308))).repeated(16);
    QTest::newRow("sixteen kana of 30 marks")
        << (QStringLiteral("か") + QString(30, QChar(0x309A))).repeated(16);
    QTest::newRow("a family of emoji") << QStringLiteral("👨‍👩‍👧‍👦");
}

// However many marks are stacked on the name, the confirmation's lines stay in their box: the
// name takes one line more at the most, where each of sixteen characters has marks that the face
// lacks, drawn beside it (a face the name's characters come from may have a line a little higher
// than the program's).
void TestFaults::nameKeepsTheLinesOfTheBoxInPlace()
{
    QFETCH(QString, pasted);
    int lineSpacing = 0;
    const auto labelOfTheBox = [this, &lineSpacing] {
        int height = 0;
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &height, &lineSpacing] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->deleteLater();
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                height = label->height();
                lineSpacing = label->fontMetrics().lineSpacing();
            }
            Answer(*box, QMessageBox::Cancel);
        });
        poll->start(10);
        QTest::mouseClick(driver.command1(), Qt::LeftButton);
        return height;
    };
    driver.typeName(QStringLiteral("山田"));
    const int plain = labelOfTheBox();
    QVERIFY(plain > 0);

    driver.text1()->clear();
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(driver.text1(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!driver.text1()->text().isEmpty());
    const int stacked = labelOfTheBox();
    QVERIFY2(
        stacked > 0 && stacked < plain + lineSpacing * 3 / 2,
        qPrintable(QStringLiteral("%1 pixels high, %2 for a plain name").arg(stacked).arg(plain)));
}

void TestFaults::fiveHundredReadingsInARow()
{
    // A day's work: each reading is looked at and the user goes back for the next person.
    constexpr int Readings = 500;
    constexpr int LinesEach = 5 + 5;
    const int widgets = [this] {
        driver.start(QMessageBox::Ok);
        QTest::mouseClick(driver.backButton(), Qt::LeftButton);
        return int(QApplication::allWidgets().size());
    }();
    [[maybe_unused]] const qint64 residentBefore = ResidentBytes();
    for (int reading = 2; reading <= Readings; ++reading) {
        driver.typeName(QStringLiteral("お客様%1").arg(reading));
        driver.start(QMessageBox::Ok);
        QVERIFY(driver.form2()->isVisible());
        QTest::mouseClick(driver.backButton(), Qt::LeftButton);
    }
    QCOMPARE(driver.resultList()->count(), Readings * LinesEach);
    QCOMPARE(Items(driver.resultList()).at(2), QStringLiteral(" お名前 ：お客様500様"));
    // Nothing but the list grows: no window, box or widget is left behind by a reading,
    QCOMPARE(int(QApplication::allWidgets().size()), widgets);
    // and memory grows with the lines kept, not beyond them. Sanitizers keep freed memory
    // on purpose, so the figure means something only without them.
#if !defined(__SANITIZE_ADDRESS__)
    const qint64 perLine = (ResidentBytes() - residentBefore) / ((Readings - 1) * LinesEach);
    QVERIFY2(perLine < 2048, qPrintable(QStringLiteral("%1 bytes a line").arg(perLine)));
#endif
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
