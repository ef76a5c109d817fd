/*
 * Answers the command line, or else shows one window and runs the event loop.
 */
#include "forms/Application.h"
#include "forms/CommandLine.h"
#include "forms/EndOnSignal.h"
#include "forms/Form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Tests presence, not value: status 0 also exits, before QApplication exists.
    if (const std::optional<int> status = AnswerCommandLine(argc, argv))
        return *status;
    QApplication app(argc, argv);
    SetUpApplication(app);
    EndOnTerminationSignals();
    Form1 form1;
    form1.show();
    form1.activateWindow();
    return QApplication::exec();
}
