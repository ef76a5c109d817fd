// A print system of the tests' own: it finds a printer, takes the document, and is heard from
// no more, as one caught in a wait of its own that runs no events; once the program has given up
// on the job, it reports an end of its own, late.
#include "tests/forms/SilentPrintSystem.h"

#include "printing/PrintSystem.h"

#include <QCoreApplication>
#include <QObject>
#include <QPageSize>
#include <QThread>
#include <QVariant>

namespace
{

class SilentPrintJob : public PrintSystemJob
{
public:
    void findPrinter() override
    {
        printerFound(QStringLiteral("silent"),
                     QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
    }
    void send(const PrintDocument&) override
    {
        stageChanged(PrintStage::Waiting);
        while (!QThread::currentThread()->isInterruptionRequested())
            QThread::msleep(20);
        ended({PrintResult::Completed, std::nullopt, QStringLiteral("silent")});
        QMetaObject::invokeMethod(
            qApp, [] { qApp->setProperty(LateEndReported, true); }, Qt::QueuedConnection);
    }
    void cancel() override { ended({PrintResult::Cancelled}); }
};

} // namespace

class SilentPrintSystem : public QObject, public PrintSystem
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KYUSEI_PRINT_SYSTEM_IID)
    Q_INTERFACES(PrintSystem)

public:
    PrintSystemJob* newJob() override { return new SilentPrintJob; }
};

#include "SilentPrintSystem.moc"
