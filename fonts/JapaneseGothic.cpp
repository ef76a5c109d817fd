#include "fonts/JapaneseGothic.h"

#include <QFontDatabase>

const QStringList& InstalledJapaneseGothic()
{
    static const QStringList installed = [] {
        const QStringList families = QFontDatabase::families();
        QStringList found;
        for (const QString& face : JapaneseGothic) {
            if (families.contains(face, Qt::CaseInsensitive))
                found.append(face);
        }
        return found.isEmpty() ? JapaneseGothic : found;
    }();
    return installed;
}

QFont JapaneseGothicFont()
{
    QFont font;
    font.setFamilies(InstalledJapaneseGothic());
    return font;
}
