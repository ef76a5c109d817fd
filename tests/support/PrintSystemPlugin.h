#pragma once

#include <QCoreApplication>
#include <QString>

// Where the program looks for its print system plugin: beside its executable.
inline QString PrintSystemPluginPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kyusei-cups.so");
}
