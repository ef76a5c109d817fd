/*
 * Turns a start without a usable display into a Japanese message and a plain exit status. The
 * check made before the application looks only at environment variables; a display that is named
 * but cannot be opened shows up later as Qt's fatal message, which the guard's handler catches.
 * The handler it displaces is kept in one file-wide pointer, so guards must not overlap.
 */
#include "startup/DisplayCheck.h"

#include "terminal/TerminalText.h"

#include <QByteArrayList>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QtGlobal>

#include <clocale>
#include <cstdlib>

namespace
{

QtMessageHandler previousHandler = nullptr;

QString Variable(const char* name)
{
    // Empty counts as unset, as it does in RefuseWithoutDisplay().
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QStringLiteral("%1 は未設定").arg(QLatin1StringView(name))
                           : QStringLiteral("%1=%2").arg(QLatin1StringView(name),
                                                         QString::fromLocal8Bit(value));
}

void Tell(const QString& text)
{
    // In the terminal's encoding, which the locale names; no QCoreApplication has set it yet.
    std::setlocale(LC_ALL, "");
    WriteToTerminal(stderr, QStringLiteral("kyusei: ") + text + u'\n');
}

// The platform plugins of X and Wayland, which Debian packages apart from Qt's libraries.
bool WindowSystemPluginsInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqxcb.so"), QStringLiteral("libqwayland*.so")})
                .isEmpty();
}

void OnPlatformFailure(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    const QString why = WindowSystemPluginsInstalled()
                            ? QStringLiteral("画面に接続できないため起動できません（%1、%2）。")
                                  .arg(Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"))
                            : QStringLiteral("画面を開く Qt のプラグインがないため起動できません。"
                                             "qt6-qpa-plugins を入れてください。");
    Tell(why + QStringLiteral("\nQt: ") + message.section(u'\n', 0, 0));
    // No return to Qt, which aborts after a fatal message, and no destructors or exit handlers run
    // over a half-built application.
    std::_Exit(NoDisplayStatus);
}

} // namespace

bool LooksForADisplay()
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    if (asked.isEmpty())
        return true;
    // QT_QPA_PLATFORM may list several platforms: "offscreen;xcb" gives true for its second entry.
    // The prefix test also takes "wayland-egl".
    for (const QByteArray& platform : asked.split(';')) {
        if (platform.startsWith("xcb") || platform.startsWith("wayland"))
            return true;
    }
    return false;
}

std::optional<int> RefuseWithoutDisplay()
{
    // One variable is enough to go on; whether anything answers there is left for the guard to
    // find out.
    if (!LooksForADisplay() || !qgetenv("DISPLAY").isEmpty() ||
        !qgetenv("WAYLAND_DISPLAY").isEmpty())
        return std::nullopt;
    Tell(QStringLiteral("画面がないため起動できません。環境変数 DISPLAY も WAYLAND_DISPLAY も"
                        "設定されていません。デスクトップの中で起動してください。"));
    return NoDisplayStatus;
}

DisplayFailureGuard::DisplayFailureGuard()
{
    previousHandler = qInstallMessageHandler(OnPlatformFailure);
}

DisplayFailureGuard::~DisplayFailureGuard()
{
    qInstallMessageHandler(previousHandler);
}
