// A print system of the tests' own: it finds a printer, takes the document, and is heard from
// no more, as one caught in a wait of its own; once the program has given up on the job, it
// reports an end of its own, late.
#include "tests/forms/SilentPrintSystem.h"

#include "printing/PrintSystem.h"

#include <QCoreApplication>
#include <QObject>
#include <QPageSize>
#include <QVariant>
#include <thread>

class SilentPrintSystem : public QObject, public PrintSystem
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KYUSEI_PRINT_SYSTEM_IID)
    Q_INTERFACES(PrintSystem)

public:
    void print(PrintTask& task) override
    {
        task.printerFound(QStringLiteral("silent"),
                          QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
        if (!task.document())
            return task.ended(PrintResult::Cancelled, std::nullopt);
        task.stageChanged(PrintStage::Waiting);
        while (!task.abandoned())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        task.ended(PrintResult::Completed, std::nullopt);
        QMetaObject::invokeMethod(
            qApp, [] { qApp->setProperty(LateEndReported, true); }, Qt::QueuedConnection);
    }
};

#include "SilentPrintSystem.moc"
