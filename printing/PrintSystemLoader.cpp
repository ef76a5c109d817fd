#include "printing/PrintSystemLoader.h"

#include "printing/PrintSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QtEndian>

namespace
{

constexpr char PrintSystemFile[] = "kyusei-cups.so";

template <typename Number> quint64 Field(const QByteArray& header, int at, bool little)
{
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData() + at);
    return little ? qFromLittleEndian<Number>(bytes) : qFromBigEndian<Number>(bytes);
}

// Whether an ELF file ends before what its header says it holds: its section table, which the
// linker writes last. Anything else is left to the plugin loader to judge.
bool CutShort(QFile& file)
{
    const QByteArray header = file.read(64);
    if (!header.startsWith("\x7f"
                           "ELF") ||
        header.size() < 6)
        return false;
    const bool wide = header[4] == 2;
    const bool little = header[5] == 1;
    if (header.size() < (wide ? 64 : 52))
        return true;
    const quint64 table =
        wide ? Field<quint64>(header, 0x28, little) : Field<quint32>(header, 0x20, little);
    const quint64 entry = Field<quint16>(header, wide ? 0x3A : 0x2E, little);
    const quint64 entries = Field<quint16>(header, wide ? 0x3C : 0x30, little);
    return table + entry * entries > quint64(file.size());
}

} // namespace

LoadedPrintSystem LoadPrintSystem(const QString& path)
{
    using Kind = PrintFailure::Kind;
    const auto refused = [&path](Kind kind) {
        return LoadedPrintSystem{nullptr, PrintFailure{kind, {}, path}};
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refused(Kind::PrintModuleMissing);
    if (info.isDir())
        return refused(Kind::PrintModuleIsAFolder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(Kind::PrintModuleUnreadable);
    if (file.size() == 0)
        return refused(Kind::PrintModuleEmpty);
    if (CutShort(file))
        return refused(Kind::PrintModuleTruncated);
    QPluginLoader plugin(path);
    // Its code stays while a job's thread may still run it, to the end of the process.
    plugin.setLoadHints(QLibrary::PreventUnloadHint);
    // Read from the file without loading it, so that a plugin of another build never runs.
    const QString iid = plugin.metaData().value(QLatin1String("IID")).toString();
    const QLatin1String ours(qobject_interface_iid<PrintSystem*>());
    if (iid != ours) {
        const QString family = QString(ours).section(QLatin1Char('/'), 0, 0) + QLatin1Char('/');
        return refused(iid.startsWith(family) ? Kind::PrintModuleOfAnotherBuild
                                              : Kind::PrintModuleNotAPlugin);
    }
    if (auto* system = qobject_cast<PrintSystem*>(plugin.instance()))
        return {system, std::nullopt};
    return {nullptr, PrintFailure{Kind::NoPrintModule, {}, plugin.errorString()}};
}

const LoadedPrintSystem& ThePrintSystem()
{
    static const LoadedPrintSystem loaded = LoadPrintSystem(QCoreApplication::applicationDirPath() +
                                                            u'/' + QLatin1String(PrintSystemFile));
    return loaded;
}
