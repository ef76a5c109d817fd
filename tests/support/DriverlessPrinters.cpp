/*
 * Lets a test work printers that a script runs. Each action hands the script a command word, the
 * shared folder and the queue, while received reads the spool folders itself.
 */
#include "tests/support/DriverlessPrinters.h"

#include "tests/support/NamespaceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

QString Folder()
{
    // Read afresh on each call; an unset variable gives an empty string.
    return qEnvironmentVariable("KYUSEI_DRIVERLESS");
}

} // namespace

QString DriverlessPrinters::unavailable()
{
    return NamespaceFixtureUnavailable(Folder(), QStringLiteral("the driverless printers"));
}

bool DriverlessPrinters::switchOff(const QString& queue)
{
    return act({QStringLiteral("printer-off"), Folder(), queue});
}

bool DriverlessPrinters::switchOn(const QString& queue)
{
    return act({QStringLiteral("printer-on"), Folder(), queue});
}

bool DriverlessPrinters::loadPaper(const QString& queue, int sheets)
{
    return act({QStringLiteral("paper"), Folder(), queue, QString::number(sheets)});
}

QStringList DriverlessPrinters::received(const QString& queue)
{
    // Each start of a printer has a spool folder of its own, named by the time it started.
    QDir printers(QDir(Folder()).filePath(QStringLiteral("printers")));
    // Sorted by name, so the last entry is the latest start and documents from earlier starts are
    // left out. A queue that never started gives an empty list.
    QStringList starts = printers.entryList({queue + QStringLiteral("-*")}, QDir::Dirs, QDir::Name);
    if (starts.isEmpty())
        return {};
    QDir spool(printers.filePath(starts.last()));
    QStringList documents;
    for (const QString& name : spool.entryList(QDir::Files, QDir::Name))
        documents.append(spool.filePath(name));
    return documents;
}

bool DriverlessPrinters::act(const QStringList& arguments)
{
    return RunFixtureScript(QStringLiteral(DRIVERLESS_PRINTERS), arguments);
}
