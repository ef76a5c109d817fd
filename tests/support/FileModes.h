#pragma once

#include <QFile>
#include <QTemporaryFile>
#include <QTest>

// Whether a file's mode keeps this process out of it: not for the superuser, nor for a process
// with CAP_DAC_OVERRIDE, whatever its user.
inline bool FileModesHold()
{
    QTemporaryFile file;
    if (!file.open() || !file.setPermissions(QFileDevice::WriteOwner))
        return false;
    QFile again(file.fileName());
    return !again.open(QIODevice::ReadOnly);
}

// Skips a row that needs the modes of files to hold; run through tests/support/as-a-user, which
// promises they do, a skip would hide the row, so it fails instead.
#define SKIP_UNLESS_FILE_MODES_HOLD()                                                              \
    do {                                                                                           \
        if (!FileModesHold()) {                                                                    \
            QVERIFY2(!qEnvironmentVariableIsSet("KYUSEI_AS_A_USER"),                               \
                     "as-a-user ran this with rights that read every file");                       \
            QSKIP("this user reads every file whatever its mode");                                 \
        }                                                                                          \
    } while (false)
