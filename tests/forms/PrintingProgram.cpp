/*
 * Carries out a print in a child process that the test watches from outside. The constructor shows
 * a reading; print clicks the button, polls for the progress box and reports on stdout until the
 * event loop ends. RunAgainWith prepares the QProcess on the test's side.
 */
#include "tests/forms/PrintingProgram.h"

#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

PrintingProgram::PrintingProgram(const QString& queue) : chosen(queue)
{
    shown = driver.showReading(texts.path());
}

void PrintingProgram::say(const QString& what)
{
    // endl flushes, so the line gets out even if the process is killed right after.
    QTextStream(stdout) << what << Qt::endl;
}

int PrintingProgram::print(const QString& state, const std::function<void(QWidget& progress)>& seen,
                           std::chrono::milliseconds patience)
{
    if (!shown) {
        say(QStringLiteral("no reading"));
        return 2;
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QStringLiteral("PrintProgress"))
            return;
        if (ProgressState(*modal)->text() != state)
            return;
        // Stopped before seen is called, so the state is reported once even if seen runs events.
        watch.stop();
        say(state);
        if (seen)
            seen(*modal);
    });
    // The watch starts first, so that polling goes on even if a modal box holds up the click.
    QTimer::singleShot(0, driver.printButton(), [this, &watch] {
        watch.start(20);
        QTest::mouseClick(driver.printButton(), Qt::LeftButton);
    });
    QTimer::singleShot(patience, qApp, [] { QCoreApplication::exit(3); });
    const int code = QApplication::exec();
    driver.close();
    say(QStringLiteral("ended"));
    return code;
}

void RunAgainWith(QProcess& program, const QString& name, const QString& value)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(name, value);
    program.setProcessEnvironment(environment);
    // Only stderr is forwarded; stdout stays readable for the lines from say.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}
