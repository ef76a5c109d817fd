#include "Application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Gothic faces Debian ships, for the Windows face the labels ask for and for every glyph the
// default face lacks. Fontconfig knows no alias for "ＭＳ Ｐゴシック" and would fall back to a
// Latin face with kana from a fixed-width one.
const QStringList JapaneseGothic = {QStringLiteral("IPAPGothic"),
                                    QStringLiteral("Noto Sans CJK JP"),
                                    QStringLiteral("IPAGothic")};

} // namespace

void SetUpApplication(QApplication& app)
{
    app.setApplicationName(QStringLiteral("kyusei"));

    // Japanese whatever the user's locale: the whole program speaks Japanese.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), JapaneseGothic);

    // The controls' own text is 9 point, as on the desktops the layout was drawn for.
    QFont font = QApplication::font();
    font.setFamilies(QStringList{font.family()} + JapaneseGothic);
    font.setPointSizeF(9);
    QApplication::setFont(font);
}
