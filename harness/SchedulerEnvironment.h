#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// Points this process's libcups at the scheduler in folder, laid out as private-cupsd.sh lays
// it out, and at no printer of the user's own. Before libcups is first used: it reads these once.
inline void UseSchedulerIn(const QString& folder)
{
    const QDir dir(folder);
    qputenv("CUPS_SERVER", QFile::encodeName(dir.filePath(QStringLiteral("sock"))));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(dir.filePath(QStringLiteral("conf"))));
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}
