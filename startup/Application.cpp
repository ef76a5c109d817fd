#include "startup/Application.h"

#include "fonts/JapaneseGothic.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

namespace
{

// Plain widgets are read out as nothing in particular; both windows are dialogs to a screen
// reader, as they are to the window manager. Only the role changes: the keys stay the
// windows' own, which a QDialog would not leave them.
QAccessibleInterface* AccessibleWindow(const QString& className, QObject* object)
{
    if (className != QLatin1StringView("Form1") && className != QLatin1StringView("Form2"))
        return nullptr;
    auto* window = qobject_cast<QWidget*>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Dialog) : nullptr;
}

} // namespace

void SetUpApplication(QApplication& app)
{
    // Also the class in WM_CLASS, which the menu entry's StartupWMClass names.
    app.setApplicationName(QStringLiteral("kyusei"));
    QAccessible::installFactory(AccessibleWindow);

    // Lets docks and panels match the windows with the menu entry; the theme's icon first (as
    // installed, or as a theme replaces it), else the same picture built into the program, so
    // that a run from the build tree or from any prefix shows it too.
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.kyusei.Kyusei"));
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("jp.kyusei.Kyusei"), QIcon(QStringLiteral(":/icons/jp.kyusei.Kyusei.svg"))));

    // Japanese whatever the user's locale: the whole program speaks Japanese.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    // The controls' own text is 9 point: the size the windows' twips geometry is laid out for. The
    // default face has no Japanese glyphs of its own, and fontconfig's choice for them would
    // take kana from a fixed-width face.
    QFont font = QApplication::font();
    font.setFamilies(QStringList{font.family()} + InstalledJapaneseGothic());
    font.setPointSizeF(9);
    QApplication::setFont(font);
}
