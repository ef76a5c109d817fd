#pragma once

#include <QFont>
#include <QStringList>

// The gothic faces Debian ships in place of "ＭＳ Ｐゴシック", the face the program's texts were
// laid out for, proportional first. Noto CJK also has the rarer characters of names that the
// IPA faces lack (𠮷), which Qt then takes from it glyph by glyph.
inline const QStringList JapaneseGothic = {
    QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")};

// The faces of JapaneseGothic that are installed, in that order, found once by any of their
// names and given by the name Qt lists them under, which depends on the locale; all of
// JapaneseGothic if none is, so that fontconfig still looks for a likeness.
const QStringList& InstalledJapaneseGothic();

// Whether any face of JapaneseGothic is installed.
bool JapaneseGothicInstalled();

// The font of every Japanese text the program draws in its own face, on screen and on paper.
// It names only installed faces, and no style hint: fontconfig sorts every installed face for
// each family, hint and script that Qt has not asked about before, and a family that no font
// has costs such a sort too.
QFont JapaneseGothicFont();

// font without the faces it names after its first installed Japanese face. Where every character
// of a text is in that face, it draws the text as font does, without the sort of every installed
// face, for each script of the text, that Qt has fontconfig do for a font naming faces after its
// first (some 0.3 ms a sort).
QFont UpToFirstJapaneseFace(QFont font);

// font where its first Japanese face has every character that text draws; otherwise font with
// the installed Japanese faces it lacks after its own, the order in which Qt looks for a
// character's glyph: Noto CJK's Japanese forms before any face fontconfig would choose.
QFont FontToDraw(const QFont& font, QStringView text);

// Whether any installed font has Japanese glyphs: without one every Japanese text on screen and
// on paper is boxes.
bool JapaneseFaceInstalled();

// What to tell a user who has no Japanese font, in ASCII, which any font draws.
extern const QString NoJapaneseFaceText;
