/*
 * Starts the built programs as child processes and checks what they print, on which stream and
 * with which exit status. RunWithoutDisplay gives the child a controlled environment and collects
 * the outcome in a Run, which the test functions compare with the rows of their _data functions.
 * Help and version are expected on stdout with status 0, a refusal on stderr with 2, and a missing
 * display on stderr with 1. The last test runs the same command under two locales and compares the
 * words.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The defaults describe a failed run, so a child that was killed at the time limit cannot pass for
// one that ended normally.
struct Run {
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs program as from a terminal without any display, in the locale named: the X11 platform is
// asked for and no server named, so that a program that opened a window would end on Qt's abort
// instead.
Run RunWithoutDisplay(const QString& program, const QStringList& arguments,
                      const QString& locale = QStringLiteral("C.UTF-8"),
                      const QString& display = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_CTYPE would override LANG, so they have to go before LANG can decide the
    // locale. The display variables go so that the child cannot reach the desktop the tests are
    // started from.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                             "LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LANG"), locale);
    // glibc loads compiled locales from the folder in LOCPATH, so the ones named by the tests need
    // not be installed system-wide.
    environment.insert(QStringLiteral("LOCPATH"), QStringLiteral(LOCALE_DIR));
    // DISPLAY is set only when a display is named; left out, it stays unset, which the program
    // reports differently from a display that does not answer.
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    // False after 30 seconds, and also when the program could not be started; either way the
    // default Run comes back. The second wait lets the killed child end before process is
    // destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// What a terminal in UTF-8 shows of the bytes.
QString Utf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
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
    // Qt Test calls a _data function first and then the test of that name once for each row; a
    // test without one runs once.
    void withoutADisplayTheProgramSaysSo_data();
    void withoutADisplayTheProgramSaysSo();
    void version_data();
    void version();
    void help_data();
    void help();
    void helpNamesTheFolderTheTextsAreReadFrom();
    void refused_data();
    void refused();
    void inTheTerminalsEncoding_data();
    void inTheTerminalsEncoding();
};

// The environment the other tests rely on: here the program tries to open its window, and
// cannot. It says so in a few words of Japanese, naming where it looked, instead of Qt's abort.
void TestCommandLine::withoutADisplayTheProgramSaysSo_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("told");
    QTest::newRow("none named")
        << QString()
        << "kyusei: 画面がないため起動できません。環境変数 DISPLAY も WAYLAND_DISPLAY も設定されて"
           "いません。デスクトップの中で起動してください。";
    // A display number no X server of this machine answers on.
    QTest::newRow("one named that is not there")
        << ":59"
        << "kyusei: 画面に接続できないため起動できません（DISPLAY=:59、WAYLAND_DISPLAY は"
           "未設定）。";
}

void TestCommandLine::withoutADisplayTheProgramSaysSo()
{
    QFETCH(QString, display);
    QFETCH(QString, told);
    const Run run = RunWithoutDisplay(Kyusei, {}, QStringLiteral("ja_JP.UTF-8"), display);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    // The sentence has to be a whole line, but not the first one, so other lines on stderr do not
    // fail the test.
    QVERIFY2(Utf8(run.err).split(u'\n').contains(told), run.err.constData());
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
    // For kyusei this also shows that no window was tried: without a display that ends with 1.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Utf8(run.out), expected);
    QCOMPARE(run.err, QByteArray());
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
    QCOMPARE(run.err, QByteArray());
    const QString out = Utf8(run.out);
    // AnswerOnTerminal puts the synopsis before the help text, so it has to be the very first
    // line.
    QCOMPARE(out.split(u'\n').first(), "使い方: kyusei [-h | --help | --version]");
    for (const char* said : {"九星気学の鑑定文", "既定のプリンターに印刷します",
                             "ほかの引数は受け付けません", "--version", "鑑定文の 80 ファイル"})
        QVERIFY2(out.contains(QString::fromUtf8(said)), said);
}

// The folder the program really reads: that of the executable, wherever it is.
void TestCommandLine::helpNamesTheFolderTheTextsAreReadFrom()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The copy in a fresh folder tells a path found at run time from one fixed at build time,
    // which would still name the first program's folder. QFile::copy keeps the permissions, so the
    // copy can be executed.
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("kyusei"));
    QVERIFY(QFile::copy(Kyusei, copy));

    for (const QString& program : {Kyusei, copy}) {
        const Run run = RunWithoutDisplay(program, {QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        // canonicalPath drops the file name and resolves symbolic links, so the expected line is
        // the real folder even where the temporary path leads through a link.
        const QString shown = QFileInfo(program).canonicalPath();
        QVERIFY2(Utf8(run.out).split(u'\n').contains(QStringLiteral("  ") + shown),
                 run.out.constData());
    }
}

void TestCommandLine::refused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstError");

    // The leading dash decides between these two messages: with it an argument is an unknown
    // option, without it an unknown argument.
    const QString unknown = QStringLiteral("kyusei: 知らない引数です: ");
    const QString option = QStringLiteral("kyusei: 知らないオプションです: ");
    const QString alone = QStringLiteral(" はほかの引数と一緒には指定できません");
    QTest::newRow("unknown option") << Kyusei << QStringList{"--bogus"} << option + "--bogus";
    QTest::newRow("unknown short option") << Kyusei << QStringList{"-v"} << option + "-v";
    QTest::newRow("a file name") << Kyusei << QStringList{"reading.txt"} << unknown + "reading.txt";
    // Empty text has no leading dash, so it counts as an argument, and the message ends right
    // after the colon and space.
    QTest::newRow("an empty argument") << Kyusei << QStringList{""} << unknown;
    QTest::newRow("end of options, where there is nothing after them")
        << Kyusei << QStringList{"--"} << option + "--";
    // Reading stops at the first refusal, so offscreen is not mentioned.
    QTest::newRow("Qt's own option")
        << Kyusei << QStringList{"-platform", "offscreen"} << option + "-platform";
    // extra is refused while the arguments are still being read, before the check that --help
    // stands alone, so it is the one named.
    QTest::newRow("help and more") << Kyusei << QStringList{"--help", "extra"} << unknown + "extra";
    // Both are accepted as requests, and 2 + 0 is more than 1; the refusal names the one that came
    // first.
    QTest::newRow("help and version")
        << Kyusei << QStringList{"--help", "--version"} << "kyusei: --help" + alone;
    QTest::newRow("version twice")
        << Kyusei << QStringList{"--version", "--version"} << "kyusei: --version" + alone;
    // One letter more than --version: options are matched whole, not by how they begin.
    QTest::newRow("kyusei-textcheck unknown option")
        << TextCheck << QStringList{"--versions"}
        << QStringLiteral("kyusei-textcheck: 知らないオプションです: --versions");
    QTest::newRow("kyusei-textcheck two folders")
        << TextCheck << QStringList{"a", "b"}
        << QStringLiteral("kyusei-textcheck: フォルダーは一つだけ指定できます");
    QTest::newRow("kyusei-textcheck help and a folder")
        << TextCheck << QStringList{"-h", "texts"} << "kyusei-textcheck: -h" + alone;
    // After -- the -x is an operand, so the complaint is about a folder that does not exist, not
    // about an option.
    QTest::newRow("kyusei-textcheck an option after the end of options is a folder")
        << TextCheck << QStringList{"--", "-x"}
        << QStringLiteral("kyusei-textcheck: フォルダーがありません: -x");
}

void TestCommandLine::refused()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstError);
    const Run run = RunWithoutDisplay(program, arguments);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // Only the first line is compared, since the synopsis follows when the command line is
    // refused.
    QCOMPARE(Utf8(run.err).split(u'\n').first(), firstError);
}

void TestCommandLine::inTheTerminalsEncoding_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // The exit code also picks the stream to compare: stdout for 0, stderr for anything else.
    QTest::addColumn<int>("exitCode");
    QTest::newRow("kyusei --help") << Kyusei << QStringList{"--help"} << 0;
    QTest::newRow("kyusei refusing an argument") << Kyusei << QStringList{"-x"} << 2;
    QTest::newRow("kyusei without a display") << Kyusei << QStringList{} << 1;
    QTest::newRow("kyusei-textcheck --help") << TextCheck << QStringList{"--help"} << 0;
    QTest::newRow("kyusei-textcheck on its own folder") << TextCheck << QStringList{} << 0;
    QTest::newRow("kyusei-textcheck on a folder that is not there")
        << TextCheck << QStringList{"どこにもないフォルダー"} << 2;
}

// A terminal in EUC-JP shows what one in UTF-8 does: the same words, each in the bytes of the
// terminal's own encoding.
void TestCommandLine::inTheTerminalsEncoding()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run utf8 = RunWithoutDisplay(program, arguments, QStringLiteral("ja_JP.UTF-8"));
    const Run eucJp = RunWithoutDisplay(program, arguments, QStringLiteral("ja_JP.eucJP"));
    QCOMPARE(eucJp.exitCode, exitCode);
    QCOMPARE(utf8.exitCode, exitCode);

    const QByteArray& utf8Bytes = exitCode == 0 ? utf8.out : utf8.err;
    const QByteArray& eucJpBytes = exitCode == 0 ? eucJp.out : eucJp.err;
    QVERIFY(utf8Bytes.contains("\xE3")); // Japanese in UTF-8, or the comparison tells nothing
    QStringDecoder fromEucJp("EUC-JP");
    QVERIFY(fromEucJp.isValid());
    const QString decoded = fromEucJp.decode(eucJpBytes);
    // An error here means bytes that are not EUC-JP. A character replaced by a question mark or a
    // transliteration would decode without error, and is caught by the comparison of the texts
    // below.
    QVERIFY2(!fromEucJp.hasError(), eucJpBytes.constData());
    QCOMPARE(decoded, Utf8(utf8Bytes));
    // Equal bytes would mean that the EUC-JP run had written UTF-8 as well.
    QVERIFY(eucJpBytes != utf8Bytes);
}

// Runs on a QCoreApplication, so the test itself needs no display; windows are the child
// processes' affair.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
