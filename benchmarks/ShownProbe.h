#pragma once

#include <QGenericPlugin>

// Loaded into a program by QT_QPA_GENERIC_PLUGINS=kyuseishownprobe: once the program's first
// window has been painted, prints "kyusei-shown NANOSECONDS TITLE" on standard output, the
// time on the system's monotonic clock, and ends the program.
class ShownProbe : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ShownProbe.json")
public:
    QObject* create(const QString& key, const QString& parameters) override;
};
