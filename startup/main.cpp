#include "fonts/FontConfiguration.h"
#include "forms/Form1.h"
#include "startup/Application.h"
#include "startup/CommandLine.h"
#include "startup/DisplayCheck.h"
#include "startup/EndOnSignal.h"

#include <QApplication>

#include <memory>
#include <optional>

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = AnswerCommandLine(argc, argv))
        return *status;
    if (const std::optional<int> status = RefuseWithoutDisplay())
        return *status;
    // Only where Qt opens a display: the other platforms are up at once, and there the two
    // would only contend for the process's memory.
    std::optional<FontConfigurationReader> fontConfiguration;
    if (LooksForADisplay())
        fontConfiguration.emplace();
    std::unique_ptr<QApplication> app;
    {
        const DisplayFailureGuard guard;
        app = std::make_unique<QApplication>(argc, argv);
    }
    if (fontConfiguration)
        fontConfiguration->wait();
    SetUpApplication(*app);
    EndOnTerminationSignals();
    Form1 form1;
    form1.show();
    form1.activateWindow();
    return QApplication::exec();
}
