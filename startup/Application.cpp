#include "startup/Application.h"

#include "fonts/JapaneseGothic.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>
#include <QResource>
#include <QTranslator>
#include <QWidget>

#include <cstring>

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

// The picture of the menu entry's icon, in the sizes Qt gives an X window's icon in: its pixels
// as the build drew them, in the program's resources.
QIcon BuiltInIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 64, 128}) {
        const QResource pixels(QStringLiteral(":/icons/%1.argb").arg(size));
        QImage picture(size, size, QImage::Format_ARGB32);
        if (pixels.size() != picture.sizeInBytes())
            continue;
        // Copied: a resource's data need not lie where a pixel may start.
        std::memcpy(picture.bits(), pixels.data(), picture.sizeInBytes());
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

// The desktop's face, for the Latin text it has, before the Japanese ones; not fontconfig's
// generic names, which Qt lists as families without a face of their own and never draws in: a
// text in one is drawn in the faces after it, once Qt has sorted every installed face for each
// script the text has. Where none of the Japanese faces is installed, the generic name stays,
// for fontconfig to find a likeness.
QStringList DefaultFaceFirst(const QString& family)
{
    static const QStringList generic = {QStringLiteral("Sans Serif"), QStringLiteral("Serif"),
                                        QStringLiteral("Monospace")};
    if (JapaneseGothicInstalled() && generic.contains(family))
        return {};
    return {family};
}

} // namespace

void SetUpApplication(QApplication& app)
{
    // Also the class in WM_CLASS, which the menu entry's StartupWMClass names.
    app.setApplicationName(QStringLiteral("kyusei"));
    QAccessible::installFactory(AccessibleWindow);

    // Lets docks and panels match the windows with the menu entry, whose icon they take from the
    // icon theme. The windows' own icon is the same picture built into the program, so that a run
    // from the build tree or from any prefix shows it too; a look through the icon themes would
    // read thousands of their folders before the first window, and an SVG would load a renderer.
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.kyusei.Kyusei"));
    QApplication::setWindowIcon(BuiltInIcon());

    // Japanese whatever the user's locale: the whole program speaks Japanese.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    // The controls' own text is 9 point: the size the windows' twips geometry is laid out for. The
    // default face has no Japanese glyphs of its own, and fontconfig's choice for them would
    // take kana from a fixed-width face. The first Japanese face has every character of the
    // program's own texts; what comes from elsewhere (a name, a path, a printer's words) is shown
    // with every Japanese face behind it wherever it needs them (FontToDraw).
    QFont font = QApplication::font();
    font.setFamilies(DefaultFaceFirst(font.family()) + InstalledJapaneseGothic());
    font = UpToFirstJapaneseFace(font);
    font.setPointSizeF(9);
    QApplication::setFont(font);
}
