/*
 * Works the shop's printer and schedulers for a test by running the shop's script or lpadmin, and
 * finds their files under the folder that the environment variable KYUSEI_SHOP names. That folder
 * is read afresh at each call, so the static methods keep nothing between them. The script's
 * actions go through act(); lpadmin is run directly, against a scheduler's socket. AskingScheduler
 * stands apart: it redirects this thread's libcups calls and puts the earlier server back when it
 * goes.
 */
#include "tests/support/Shop.h"

#include "tests/support/NamespaceFixture.h"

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
    return NamespaceFixtureUnavailable(Folder(), QStringLiteral("the shop"));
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

bool Shop::keepPrinterBusy(bool busy)
{
    // The flag is the file's mere existence: opening it for writing creates it, and clearing it
    // when it is not there counts as done.
    QFile flag(QDir(Folder()).filePath(QStringLiteral("printer-busy")));
    return busy ? flag.open(QIODevice::WriteOnly) : (!flag.exists() || flag.remove());
}

bool Shop::administer(const QString& scheduler, const QStringList& arguments)
{
    QProcess lpadmin;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), socketOf(scheduler));
    environment.insert(QStringLiteral("CUPS_SERVERROOT"),
                       QDir(folderOf(scheduler)).filePath(QStringLiteral("conf")));
    lpadmin.setProcessEnvironment(environment);
    lpadmin.setProcessChannelMode(QProcess::ForwardedChannels);
    lpadmin.start(QStringLiteral("/usr/sbin/lpadmin"), arguments);
    // Waits at most 30 seconds. The exit code is looked at after a normal end, as a crash leaves
    // none that means anything.
    return lpadmin.waitForFinished(30000) && lpadmin.exitStatus() == QProcess::NormalExit &&
           lpadmin.exitCode() == 0;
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
    // Sorted by name, the last folder is the latest start.
    QDir spool(printers.filePath(starts.last()));
    QStringList documents;
    for (const QString& name : spool.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        documents.append(spool.filePath(name));
    return documents;
}

bool Shop::act(const QStringList& arguments)
{
    return RunFixtureScript(QStringLiteral(SHOP), arguments);
}

// The name is copied into before first, as cupsSetServer() overwrites what cupsServer() points to.
AskingScheduler::AskingScheduler(const QString& server) : before(cupsServer())
{
    cupsSetServer(QFile::encodeName(server).constData());
}

AskingScheduler::~AskingScheduler()
{
    cupsSetServer(before.constData());
}
