#pragma once

#include "tests/forms/ReadingDriver.h"
#include "tests/support/PrintQueue.h"

#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

// The program's side of a print test that runs itself again as the program, to be ended in
// the middle of a print: set up with a one-line reading shown, printing on queue. It says
// what it saw on its output, a line each, for the test's side to check.
class PrintingProgram
{
public:
    explicit PrintingProgram(const QString& queue);

    static void say(const QString& what);

    // Presses print and, once the progress box shows state, says so and calls seen with the
    // box; runs the event loop until something ends it and returns its code. Says "ended" once
    // the windows are gone. A state never seen, or an end that never comes, ends it with 3
    // after patience; no reading shown, with 2 at once.
    int print(const QString& state, const std::function<void(QWidget& progress)>& seen,
              std::chrono::milliseconds patience);

private:
    QTemporaryDir texts;
    DefaultQueue chosen;
    ReadingDriver driver;
    bool shown = false;
};

// The test's side: program set to run this test again as the program, with the environment
// variable name set to value, its errors passed on as the test's.
void RunAgainWith(QProcess& program, const QString& name, const QString& value);
