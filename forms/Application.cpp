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

    // The controls' own text is 9 point, as on the desktops the layout was drawn for. The
    // default face has no Japanese glyphs of its own, and fontconfig's choice for them would
    // take kana from a fixed-width face.
    QFont font = QApplication::font();
    font.setFamilies(QStringList{font.family()} + InstalledJapaneseGothic());
    font.setPointSizeF(9);
    QApplication::setFont(font);
}
