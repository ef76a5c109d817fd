#include "Application.h"

#include "JapaneseGothic.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

namespace {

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
    app.setApplicationName(QStringLiteral("kyusei"));
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.kyusei.Kyusei"));
    QAccessible::installFactory(AccessibleWindow);

    // Japanese whatever the user's locale: the whole program speaks Japanese.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    // Fontconfig knows no alias for the Windows face and would give a Latin face with kana
    // from a fixed-width one; and the default face has no Japanese glyphs of its own.
    QFont::insertSubstitutions(WindowsGothic, JapaneseGothic);

    // The controls' own text is 9 point, as on the desktops the layout was drawn for.
    QFont font = QApplication::font();
    font.setFamilies(QStringList{font.family()} + JapaneseGothic);
    font.setPointSizeF(9);
    QApplication::setFont(font);
}
