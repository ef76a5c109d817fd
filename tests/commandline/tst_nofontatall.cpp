#include <QProcess>
#include <QTest>

// A desktop without any font: every word of the program's windows is boxes, its warning at
// start among them, so the warning goes to the terminal too.
class TestNoFontAtAll : public QObject
{
    Q_OBJECT
private slots:
    void warnedOnTheTerminal();
};

void TestNoFontAtAll::warnedOnTheTerminal()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(NO_FONTS_CONF));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KYUSEI_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QByteArray err;
    // The program waits on its message box, with words nobody can read but on the terminal.
    const bool told = QTest::qWaitFor(
        [&] {
            program.waitForReadyRead(100);
            err += program.readAllStandardError();
            return err.contains("fonts-noto-cjk") || program.state() == QProcess::NotRunning;
        },
        20000);
    program.terminate();
    program.waitForFinished();
    QVERIFY2(told, err.constData());
    QVERIFY2(err.contains("No Japanese font is installed"), err.constData());
    QVERIFY2(err.contains("sudo apt-get install"), err.constData());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
}

QTEST_GUILESS_MAIN(TestNoFontAtAll)
#include "tst_nofontatall.moc"
