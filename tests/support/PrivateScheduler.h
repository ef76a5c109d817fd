#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Fails the test unless it runs on a private CUPS scheduler of its own, as ctest starts one
// for it: a print test must never reach the machine's printers. For Qt tests (QVERIFY2).
#define VERIFY_PRIVATE_SCHEDULER()                                                                 \
    QVERIFY2(qEnvironmentVariableIsSet("CUPS_SERVER") &&                                           \
                 qEnvironmentVariableIsSet("CUPS_SERVERROOT"),                                     \
             "run through ctest, which starts the private scheduler")

// Does action (crash, stop, relaunch…, see private-cupsd.sh) to the private scheduler this
// process prints on; whether it was done.
inline bool TellPrivateScheduler(const QStringList& action)
{
    const QString folder = QFileInfo(qEnvironmentVariable("CUPS_SERVERROOT")).path();
    QStringList arguments{QString::fromUtf8(KYUSEI_PRIVATE_CUPSD), action.first(), folder};
    arguments.append(action.mid(1));
    return QProcess::execute(QStringLiteral("bash"), arguments) == 0;
}

// Stops the private scheduler and starts it again on what it holds, with options for
// private-cupsd.sh's relaunch; whether it runs again.
inline bool RelaunchPrivateScheduler(const QStringList& options)
{
    TellPrivateScheduler({QStringLiteral("stop")});
    return TellPrivateScheduler(QStringList{QStringLiteral("relaunch")} + options);
}
