#include "forms/Form2.h"
#include "reading/Cp932.h"
#include "reading/LineReader.h"
#include "startup/Application.h"
#include "tests/forms/ReadingDriver.h"
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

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
    QTest::newRow("a NUL line is shown as text")
        << QByteArray("a\r\n\0\r\nb\r\n", 9) << QStringList{"a", QString(QChar(0)), "b"};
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
    QTest::addColumn<QStringList>("told"); // parts of the message, besides the file's name
    const QStringList otherEncoding = {"UTF-8", "kyusei-textcheck"};
    QTest::newRow("bad bytes in a day file")
        << "35.txt" << QByteArray("\x82\xa0\r\nend\r\n\x82\xa0\x85\x40\x82\xa2\r\n")
        << QStringList{"3 行目"} + otherEncoding;
    QTest::newRow("a day file saved as UTF-8")
        << "35.txt" << QByteArray("ok\r\n") + QStringLiteral("今日の運勢は大吉です\r\n").toUtf8()
        << QStringList{"2 行目"} + otherEncoding;
    // Its UTF-8 bytes are all characters of the code page too: 驕句兇.
    QTest::newRow("UTF-8 that decodes without a bad byte")
        << "26.txt" << QStringLiteral("運勢\r\n").toUtf8() << QStringList{"1 行目"} + otherEncoding;
    QTest::newRow("one line more than the list holds")
        << "35.txt" << QByteArray("line\r\n").repeated(MaxFileLinesOfAReading - 4 + 1)
        << QStringList{"32,762 行"};
    QTest::newRow("an opening text of 1.3 million lines")
        << "opening1.txt" << QByteArray("line\r\n").repeated(1'300'000) << QStringList{"32,762 行"};
}

// A reading that cannot be shown whole is not shown at all; the user is told which file is
// at fault and the entry window stays as it was.
void TestFaults::refusedReading()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, told);
    WriteBytes(folder.filePath(file), bytes);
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
    if (fault == "mode" && geteuid() == 0)
        QSKIP("root reads every file whatever its mode");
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
