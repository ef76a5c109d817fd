#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{

struct Run {
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs program as from a terminal without any display: the X11 platform is asked for and no
// server named, so that a program that opened a window would end on Qt's abort instead.
Run RunWithoutDisplay(const QString& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

const QString Kyusei = QStringLiteral(KYUSEI_PROGRAM);
const QString TextCheck = QStringLiteral(TEXTCHECK_PROGRAM);

} // namespace

// What a user reads from `kyusei --help` and the like in a terminal, and what comes of an
// argument the program does not take: never a window, whatever the arguments.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void withoutArgumentsTheWindowNeedsADisplay();
    void version_data();
    void version();
    void help_data();
    void help();
    void helpNamesTheFolderTheTextsAreReadFrom();
    void refused_data();
    void refused();
};

// The environment the other tests rely on: here the program tries to open its window, and
// cannot.
void TestCommandLine::withoutArgumentsTheWindowNeedsADisplay()
{
    const Run run = RunWithoutDisplay(Kyusei, {});
    QCOMPARE(run.exitStatus, QProcess::CrashExit);
    QVERIFY2(run.err.contains(u"xcb"), qPrintable(run.err));
}

void TestCommandLine::version_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kyusei") << Kyusei << QStringLiteral("kyusei " KYUSEI_VERSION "\n");
    QTest::newRow("kyusei-textcheck")
        << TextCheck << QStringLiteral("kyusei-textcheck " KYUSEI_VERSION "\n");
}

void TestCommandLine::version()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    const Run run = RunWithoutDisplay(program, {QStringLiteral("--version")});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
    QCOMPARE(run.err, QString());
}

void TestCommandLine::help_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << QStringLiteral("--help");
    QTest::newRow("-h") << QStringLiteral("-h");
}

void TestCommandLine::help()
{
    QFETCH(QString, option);
    const Run run = RunWithoutDisplay(Kyusei, {option});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.first(), "使い方: kyusei [--help | --version]");
    for (const char* said : {"九星気学の鑑定文", "既定のプリンターに印刷します",
                             "ほかの引数は受け付けません", "--version", "鑑定文の 80 ファイル"})
        QVERIFY2(run.out.contains(QString::fromUtf8(said)), said);
}

// The folder the program really reads: that of the executable, wherever it is.
void TestCommandLine::helpNamesTheFolderTheTextsAreReadFrom()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("kyusei"));
    QVERIFY(QFile::copy(Kyusei, copy));

    for (const QString& program : {Kyusei, copy}) {
        const Run run = RunWithoutDisplay(program, {QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        const QString shown = QFileInfo(program).canonicalPath();
        QVERIFY2(run.out.split(u'\n').contains(QStringLiteral("  ") + shown), qPrintable(run.out));
    }
}

void TestCommandLine::refused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstError");

    const QString unknown = QStringLiteral("kyusei: 知らない引数です: ");
    const QString single = QStringLiteral("kyusei: 引数は一つだけ指定できます");
    QTest::newRow("unknown option") << Kyusei << QStringList{"--bogus"} << unknown + "--bogus";
    QTest::newRow("unknown short option") << Kyusei << QStringList{"-v"} << unknown + "-v";
    QTest::newRow("a file name") << Kyusei << QStringList{"reading.txt"} << unknown + "reading.txt";
    QTest::newRow("an empty argument") << Kyusei << QStringList{""} << unknown;
    QTest::newRow("end of options") << Kyusei << QStringList{"--"} << unknown + "--";
    QTest::newRow("Qt's own option")
        << Kyusei << QStringList{"-platform", "offscreen"} << unknown + "-platform";
    QTest::newRow("help and more") << Kyusei << QStringList{"--help", "extra"} << unknown + "extra";
    QTest::newRow("help and version") << Kyusei << QStringList{"--help", "--version"} << single;
    QTest::newRow("short help and version") << Kyusei << QStringList{"-h", "--version"} << single;
    QTest::newRow("version twice") << Kyusei << QStringList{"--version", "--version"} << single;
    QTest::newRow("kyusei-textcheck unknown option")
        << TextCheck << QStringList{"--versions"}
        << QStringLiteral("知らないオプションです: --versions");
}

void TestCommandLine::refused()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstError);
    const Run run = RunWithoutDisplay(program, arguments);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err.split(u'\n').first(), firstError);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
