#include "forms/Form1.h"
#include "startup/Application.h"
#include "startup/CommandLine.h"
#include "startup/DisplayCheck.h"
#include "startup/EndOnSignal.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = AnswerCommandLine(argc, argv))
        return *status;
    if (const std::optional<int> status = RefuseWithoutDisplay())
        return *status;
    std::unique_ptr<QApplication> app;
    {
        const DisplayFailureGuard guard;
        app = std::make_unique<QApplication>(argc, argv);
    }
    SetUpApplication(*app);
    EndOnTerminationSignals();
    Form1 form1;
    form1.show();
    form1.activateWindow();
    return QApplication::exec();
}
