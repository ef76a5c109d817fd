#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// What fontconfig's own tool (fc-list) says is installed, asked apart from the program: the
// Japanese gothic a user of this desktop should see, and every name of each face.
struct InstalledFace {
    QString family;    // as the program asks for it: IPAPGothic, Noto Sans CJK JP, IPAGothic
    QStringList names; // every name of its fonts, in every language
    bool isIpa() const { return family.startsWith(QLatin1StringView("IPA")); }
};

// The first of the program's gothic faces that fc-list shows; an empty family if none is.
InstalledFace ExpectedJapaneseFace();

// The faces that draw text in font, as Qt names them, in drawing order, each once.
QStringList FacesDrawing(const QString& text, const QFont& font);
