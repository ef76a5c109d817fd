// A print system as another build would leave it beside the program: a plugin of another
// interface, or, built with KYUSEI_NOT_A_PLUGIN, a library that is no plugin at all. Neither
// may even be loaded: loading this one ends the process.
#include <QObject>
#include <cstdlib>

namespace
{

[[maybe_unused]] const bool Loaded = [] {
    std::abort();
    return true;
}();

} // namespace

#ifndef KYUSEI_NOT_A_PLUGIN
class OtherPrintSystem : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "jp.kyusei.PrintSystem/another")
};

#include "OtherBuildsPlugin.moc"
#endif
