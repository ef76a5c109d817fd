#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// Why a test of a fixture in a network namespace of its own (the driverless printers, the shop)
// cannot run here, as the fixture's script found it in folder; empty when the fixture is up.
inline QString NamespaceFixtureUnavailable(const QString& folder, const QString& fixture)
{
    if (folder.isEmpty())
        return QStringLiteral("run through ctest, which starts %1").arg(fixture);
    QFile why(QDir(folder).filePath(QStringLiteral("unavailable")));
    if (why.open(QIODevice::ReadOnly))
        return QString::fromUtf8(why.readAll()).trimmed();
    // The namespace's own loopback is all there is; outside it the printers cannot be reached.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("pids/namespace"))))
        return QStringLiteral("%1 is not running").arg(fixture);
    return QString();
}

// Runs the fixture's script with arguments, its output passed on as the test's; whether it did
// what it was asked within half a minute.
inline bool RunFixtureScript(const QString& script, const QStringList& arguments)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QStringLiteral("bash"), QStringList{script} + arguments);
    return run.waitForFinished(30000) && run.exitStatus() == QProcess::NormalExit &&
           run.exitCode() == 0;
}
