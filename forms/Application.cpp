#include "Application.h"

#include "JapaneseGothic.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

void SetUpApplication(QApplication& app)
{
    app.setApplicationName(QStringLiteral("kyusei"));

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
