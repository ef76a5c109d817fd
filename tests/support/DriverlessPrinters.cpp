/*
 * Works the driverless printers of a test run through a shell script and the folder named by
 * KYUSEI_DRIVERLESS. The switches and the paper tray go through act, which runs the script with an
 * action, that folder and the queue. What a printer received is read straight from its spool
 * folder, without the script.
 */
#include "tests/support/DriverlessPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace
{

QString Folder()
{
    return qEnvironmentVariable("KYUSEI_DRIVERLESS");
}

} // namespace

QString DriverlessPrinters::unavailable()
{
    // Without the variable there is no folder to look in, so this comes before any file is
    // checked.
    if (Folder().isEmpty())
        return QStringLiteral("run through ctest, which starts the driverless printers");
    const QDir folder(Folder());
    QFile why(folder.filePath(QStringLiteral("unavailable")));
    // If this file exists, its text is the reason handed back.
    if (why.open(QIODevice::ReadOnly))
        return QString::fromUtf8(why.readAll()).trimmed();
    // The namespace's own loopback is all there is; outside it the printers cannot be reached.
    if (!QFileInfo::exists(folder.filePath(QStringLiteral("pids/namespace"))))
        return QStringLiteral("the driverless printers are not running");
    return QString();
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
    QStringList starts = printers.entryList({queue + QStringLiteral("-*")}, QDir::Dirs, QDir::Name);
    if (starts.isEmpty())
        return {};
    // Sorting by name puts the latest start last, so documents from before the printer was last
    // switched on are left out.
    QDir spool(printers.filePath(starts.last()));
    QStringList documents;
    for (const QString& name : spool.entryList(QDir::Files, QDir::Name))
        documents.append(spool.filePath(name));
    return documents;
}

bool DriverlessPrinters::act(const QStringList& arguments)
{
    QProcess script;
    // The script's own messages then appear in the test's output.
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"),
                 QStringList{QStringLiteral(DRIVERLESS_PRINTERS)} + arguments);
    // A script that cannot start, runs longer than 30 seconds, crashes or exits with another code
    // than 0 counts as not done.
    return script.waitForFinished(30000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}
