/*
 * Lays a file of some kind at a path in a temporary folder, hands that path to LoadPrintSystem and
 * checks the answer: a refusal with its kind and its whole Japanese text, or a system with no
 * failure. The data table pairs a word for how the file is made with the kind and the last part of
 * the sentence expected; Lay turns the word into a file, a folder, a link or nothing. A last test
 * copies the real plugin unchanged and expects it to be accepted, so that a loader refusing
 * everything would not pass.
 */
#include "printing/PrintSystemLoader.h"
#include "printing/PrintWords.h"
#include "reading/ReadingTexts.h"
#include "tests/support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

using Kind = PrintFailure::Kind;

// A print system plugin that cannot be used is told by why, in Japanese, naming the file; one
// that cannot be the program's own is never loaded (the test's plugins of other builds end the
// process when loaded). The file of each row is laid where the program would look for it.
class TestPrintSystemLoad : public QObject
{
    Q_OBJECT
private slots:
    void tellsWhyThePluginCannotBeUsed_data();
    void tellsWhyThePluginCannotBeUsed();
    void loadsTheProgramsOwn();
};

namespace
{

QByteArray ContentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when all the bytes were taken: a short count fails the row at once rather than laying
// a file cut by accident, which would look like the truncated rows.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Makes the file of a row at path.
bool Lay(const QString& how, const QString& path)
{
    // Read for each row, even those that do not use it, so a plugin that cannot be read fails the
    // row at its laying and not later as a wrong kind.
    const QByteArray ours = ContentOf(QStringLiteral(KYUSEI_CUPS_PLUGIN));
    if (ours.isEmpty())
        return false;
    if (how == "missing")
        return true;
    if (how == "a link to nowhere")
        return QFile::link(path + QStringLiteral(".gone"), path);
    if (how == "folder")
        return QDir().mkdir(path);
    if (how == "mode")
        return Write(path, ours) && QFile::setPermissions(path, QFileDevice::WriteOwner);
    if (how == "empty")
        return Write(path, {});
    if (how == "half")
        return Write(path, ours.left(ours.size() / 2));
    // An ELF header has 52 bytes in 32-bit files and 64 in 64-bit ones, so 40 bytes end inside it.
    if (how == "header")
        return Write(path, ours.left(40));
    if (how == "text")
        return Write(path, QByteArrayLiteral("kyusei-cups\n").repeated(100));
    if (how == "not a plugin")
        return QFile::copy(QStringLiteral(KYUSEI_LIBRARY_NOT_A_PLUGIN), path);
    if (how == "another program's")
        return QFile::copy(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                               QStringLiteral("/platforms/libqoffscreen.so"),
                           path);
    if (how == "another build")
        return QFile::copy(QStringLiteral(KYUSEI_OTHER_BUILD), path);
    // A word in the table without a branch here fails the row at QVERIFY(Lay(how, path)), so a
    // misspelt row does not pass unnoticed.
    return false;
}

} // namespace

void TestPrintSystemLoad::tellsWhyThePluginCannotBeUsed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("why"); // after the file's name
    QTest::newRow("missing") << "missing" << Kind::PrintModuleMissing << "がありません";
    QTest::newRow("a link to nowhere")
        << "a link to nowhere" << Kind::PrintModuleMissing << "がありません";
    QTest::newRow("a folder in its place")
        << "folder" << Kind::PrintModuleIsAFolder << "はファイルではなくフォルダーです";
    // Run as a user by tst_printsystemload_as_a_user.
    QTest::newRow("a file the user may not read")
        << "mode" << Kind::PrintModuleUnreadable << "を読む権限がありません";
    QTest::newRow("empty") << "empty" << Kind::PrintModuleEmpty << "は空のファイルです";
    QTest::newRow("cut short, as by a full disk")
        << "half" << Kind::PrintModuleTruncated << "は途中で切れています";
    QTest::newRow("cut in its header")
        << "header" << Kind::PrintModuleTruncated << "は途中で切れています";
    QTest::newRow("a text file") << "text" << Kind::PrintModuleNotAPlugin
                                 << "はこのプログラムの部品ではありません";
    QTest::newRow("a library that is no plugin")
        << "not a plugin" << Kind::PrintModuleNotAPlugin << "はこのプログラムの部品ではありません";
    QTest::newRow("a plugin of another program")
        << "another program's" << Kind::PrintModuleNotAPlugin
        << "はこのプログラムの部品ではありません";
    QTest::newRow("the print system of another build")
        << "another build" << Kind::PrintModuleOfAnotherBuild << "はこのプログラムと版が合いません";
}

void TestPrintSystemLoad::tellsWhyThePluginCannotBeUsed()
{
    QFETCH(QString, how);
    QFETCH(Kind, kind);
    QFETCH(QString, why);
    // Root may read a file whatever its mode, so this row proves something only where modes bind
    // the user running it.
    if (how == "mode")
        SKIP_UNLESS_FILE_MODES_HOLD();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kyusei-cups.so"));
    QVERIFY(Lay(how, path));

    const LoadedPrintSystem loaded = LoadPrintSystem(path);
    QVERIFY(!loaded.system);
    QVERIFY(loaded.failure);
    QCOMPARE(loaded.failure->kind, kind);
    // Both arguments go in with one call: text put in for %1 is not searched for %2, so a
    // temporary path holding a percent sign stays as it is.
    QCOMPARE(PrintFailureText(*loaded.failure, FullWidthNumber),
             QStringLiteral("印刷できませんでした。\n印刷に使う部品を読み込めません（%1 "
                            "%2）。インストールし直してください。")
                 .arg(path, why));
}

void TestPrintSystemLoad::loadsTheProgramsOwn()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kyusei-cups.so"));
    QVERIFY(QFile::copy(QStringLiteral(KYUSEI_CUPS_PLUGIN), path));
    const LoadedPrintSystem loaded = LoadPrintSystem(path);
    QVERIFY(loaded.system);
    QVERIFY(!loaded.failure);
}

QTEST_GUILESS_MAIN(TestPrintSystemLoad)
#include "tst_printsystemload.moc"
