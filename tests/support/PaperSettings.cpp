/*
 * Sets and clears the paper settings of a test through the user's lpoptions file, a papersize file
 * and two environment variables.
 */
#include "tests/support/PaperSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString UserOptions()
{
    return QDir::homePath() + QStringLiteral("/.cups/lpoptions");
}

bool UsePaperSettings(const PaperSettings& settings, const QString& folder)
{
    // Empty options write nothing, so a file from an earlier call stays until ForgetPaperSettings
    // removes it.
    if (!settings.lpoptions.isEmpty()) {
        QFile options(UserOptions());
        if (!QDir().mkpath(QFileInfo(options).path()) || !options.open(QIODevice::WriteOnly) ||
            options.write(settings.lpoptions) != settings.lpoptions.size())
            return false;
    }
    QFile paperConf(folder + QStringLiteral("/papersize"));
    if (!paperConf.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        paperConf.write(settings.papersize) != settings.papersize.size())
        return false;
    qputenv("PAPERCONF", QFile::encodeName(paperConf.fileName()));
    // An empty value means the variable is absent, not set to nothing.
    if (settings.papersizeVariable.isEmpty())
        qunsetenv("PAPERSIZE");
    else
        qputenv("PAPERSIZE", settings.papersizeVariable);
    return true;
}

void ForgetPaperSettings()
{
    // The papersize file itself stays in the folder it was written to.
    QFile::remove(UserOptions());
    qunsetenv("PAPERCONF");
    qunsetenv("PAPERSIZE");
}
