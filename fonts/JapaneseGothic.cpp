#include "fonts/JapaneseGothic.h"

#include <QFontDatabase>
#include <QRawFont>

#include <fontconfig/fontconfig.h>

namespace
{

// Every family name, in every language, of the installed fonts that have family among theirs.
// Fontconfig keeps all the names a font gives itself; Qt lists a family under one of them only,
// the one of the user's language ("IPA Pゴシック" under ja_JP), and its alias lookup
// (QFontDatabase::hasFamily) knows the others only once its list is filled.
QStringList NamesOfFontsCalled(const QString& family)
{
    QStringList names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (pattern && objects &&
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.toUtf8().constData()))) {
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
            for (int font = 0; font < fonts->nfont; ++font) {
                FcChar8* name = nullptr;
                for (int index = 0; FcPatternGetString(fonts->fonts[font], FC_FAMILY, index,
                                                       &name) == FcResultMatch;
                     ++index)
                    names.append(QString::fromUtf8(reinterpret_cast<const char*>(name)));
            }
            FcFontSetDestroy(fonts);
        }
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return names;
}

// Each face under the name Qt lists it by, so that a request for it needs no alias.
const QStringList& FoundJapaneseGothic()
{
    static const QStringList found = [] {
        const QStringList families = QFontDatabase::families();
        QStringList names;
        for (const QString& face : JapaneseGothic) {
            for (const QString& name : NamesOfFontsCalled(face)) {
                if (families.contains(name, Qt::CaseInsensitive)) {
                    names.append(name);
                    break;
                }
            }
        }
        return names;
    }();
    return found;
}

QFont WithEveryJapaneseFace(QFont font)
{
    QStringList families = font.families();
    for (const QString& face : InstalledJapaneseGothic()) {
        if (!families.contains(face))
            families.append(face);
    }
    font.setFamilies(families);
    return font;
}

} // namespace

const QStringList& InstalledJapaneseGothic()
{
    return FoundJapaneseGothic().isEmpty() ? JapaneseGothic : FoundJapaneseGothic();
}

bool JapaneseGothicInstalled()
{
    return !FoundJapaneseGothic().isEmpty();
}

QFont JapaneseGothicFont()
{
    QFont font;
    font.setFamilies(InstalledJapaneseGothic());
    return font;
}

QFont UpToFirstJapaneseFace(QFont font)
{
    if (!JapaneseGothicInstalled())
        return font;
    QStringList families = font.families();
    const qsizetype first = families.indexOf(InstalledJapaneseGothic().first());
    if (first >= 0 && first + 1 < families.size()) {
        families.resize(first + 1);
        font.setFamilies(families);
    }
    return font;
}

QFont FontToDraw(const QFont& font, QStringView text)
{
    if (!JapaneseGothicInstalled())
        return font;
    QFont first = font;
    first.setFamilies({InstalledJapaneseGothic().first()});
    // The face alone, whose characters Qt finds without looking at any other face.
    const QRawFont face = QRawFont::fromFont(first);
    for (const char32_t character : text.toUcs4()) {
        // Line ends and other controls are not drawn.
        if (QChar::category(character) == QChar::Other_Control ||
            character == QChar::LineSeparator || character == QChar::ParagraphSeparator)
            continue;
        if (!face.supportsCharacter(character))
            return WithEveryJapaneseFace(font);
    }
    return font;
}

bool JapaneseFaceInstalled()
{
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

const QString NoJapaneseFaceText = QStringLiteral(
    "No Japanese font is installed: the program's Japanese text shows as boxes, and it does not "
    "print until one is.\n\nInstall the Japanese fonts, then start it again:\n\n"
    "    sudo apt-get install \\\n        fonts-ipafont-gothic fonts-noto-cjk");
