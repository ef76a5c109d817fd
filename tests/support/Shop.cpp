#include "tests/support/Shop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cups/cups.h>

namespace
{

QString Folder()
{
    return qEnvironmentVariable("KYUSEI_SHOP");
}

} // namespace

QString Shop::unavailable()
{
    if (Folder().isEmpty())
        return QStringLiteral("run through ctest, which starts the shop");
    QFile why(QDir(Folder()).filePath(QStringLiteral("unavailable")));
    if (why.open(QIODevice::ReadOnly))
        return QString::fromUtf8(why.readAll()).trimmed();
    if (!QFileInfo::exists(QDir(Folder()).filePath(QStringLiteral("pids/namespace"))))
        return QStringLiteral("the shop is not running");
    return QString();
}

QString Shop::socketOf(const QString& scheduler)
{
    return QDir(folderOf(scheduler)).filePath(QStringLiteral("sock"));
}

QString Shop::folderOf(const QString& scheduler)
{
    return QDir(Folder()).filePath(scheduler);
}

QString Shop::home()
{
    return QDir(Folder()).filePath(QStringLiteral("home"));
}

QStringList Shop::apart()
{
    return {QStringLiteral("bash"), QStringLiteral(SHOP), QStringLiteral("apart"), Folder()};
}

bool Shop::switchPrinterOff()
{
    return act({QStringLiteral("printer-off"), Folder()});
}

bool Shop::switchPrinterOn()
{
    return act({QStringLiteral("printer-on"), Folder()});
}

bool Shop::tellScheduler(const QString& scheduler, const QStringList& action)
{
    return act(QStringList{QStringLiteral("scheduler"), Folder(), scheduler} + action);
}

QStringList Shop::received()
{
    // Each start of the printer has a spool folder of its own, named by the time it started.
    QDir printers(QDir(Folder()).filePath(QStringLiteral("printers")));
    const QStringList starts =
        printers.entryList({QStringLiteral("shop-*")}, QDir::Dirs, QDir::Name);
    if (starts.isEmpty())
        return {};
    QDir spool(printers.filePath(starts.last()));
    QStringList documents;
    for (const QString& name : spool.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        documents.append(spool.filePath(name));
    return documents;
}

bool Shop::act(const QStringList& arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"), QStringList{QStringLiteral(SHOP)} + arguments);
    return script.waitForFinished(30000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

AskingScheduler::AskingScheduler(const QString& server) : before(cupsServer())
{
    cupsSetServer(QFile::encodeName(server).constData());
}

AskingScheduler::~AskingScheduler()
{
    cupsSetServer(before.constData());
}
