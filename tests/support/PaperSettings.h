#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// Where lpoptions keeps the user's own printer settings.
QString UserOptions();

// The paper settings a test gives the user and the system: the user's lpoptions, a papersize
// file named by PAPERCONF in place of /etc/papersize, and PAPERSIZE.
struct PaperSettings {
    QByteArray lpoptions;
    QByteArray papersize;
    QByteArray papersizeVariable = {};
};
Q_DECLARE_METATYPE(PaperSettings)

// Puts settings in place for this process, the papersize file in folder: an empty one where
// none is given, so that the machine's /etc/papersize plays no part. False if a file could not
// be written.
bool UsePaperSettings(const PaperSettings& settings, const QString& folder);
// Takes them away again.
void ForgetPaperSettings();
