/*
 * Finds out which Japanese face a test should expect and which faces Qt really draws with. The
 * expectation comes from running fc-list, the other answer from the glyph runs of a laid-out text,
 * so the two can be compared independently.
 */
#include "tests/forms/InstalledFaces.h"

#include <QGlyphRun>
#include <QProcess>
#include <QRawFont>
#include <QTextLayout>

namespace
{

QStringList FcListNames(const QString& family)
{
    QProcess fcList;
    fcList.start(QStringLiteral("fc-list"), {family, QStringLiteral("family")});
    // An fc-list that is missing or too slow gives an empty list, the same as a family that is not
    // installed.
    if (!fcList.waitForFinished(30000))
        return {};
    QStringList names;
    for (const QString& line : QString::fromUtf8(fcList.readAllStandardOutput()).split(u'\n')) {
        for (const QString& name : line.split(u',', Qt::SkipEmptyParts)) {
            if (!names.contains(name.trimmed()))
                names.append(name.trimmed());
        }
    }
    return names;
}

} // namespace

InstalledFace ExpectedJapaneseFace()
{
    // The order is the preference: with both IPAPGothic and IPAGothic installed, the first is
    // returned.
    for (const char* family : {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic"}) {
        const QStringList names = FcListNames(QLatin1StringView(family));
        if (!names.isEmpty())
            return {QLatin1StringView(family), names};
    }
    return {};
}

QStringList FacesDrawing(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString face = run.rawFont().familyName();
        if (!faces.contains(face))
            faces.append(face);
    }
    return faces;
}
