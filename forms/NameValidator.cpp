#include "forms/NameValidator.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace
{

// The marks that set or turn the direction of what follows: a name that holds one is shown and
// printed in another order than typed ("様adamaY").
bool IsDirectionMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069) || u == 0x061C;
}

bool IsControlOrLineSeparator(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph || IsDirectionMark(c);
}

// Each control character, direction mark or line separator becomes a space, a CR LF pair one
// space; pos moves with the text before it.
void OnOneLine(QString& input, int& pos)
{
    QString line;
    line.reserve(input.size());
    int linePos = pos;
    for (qsizetype at = 0; at < input.size(); ++at) {
        const QChar c = input[at];
        if (c == u'\r' && at + 1 < input.size() && input[at + 1] == u'\n') {
            if (at < pos)
                --linePos;
            continue; // the LF that follows gives the space
        }
        line += IsControlOrLineSeparator(c) ? QChar(u' ') : c;
    }
    input = line;
    pos = linePos;
}

bool IsCompatibilityIdeograph(char32_t c)
{
    return (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// Composition (NFC) but for the CJK compatibility ideographs, which it would make the unified
// ideographs they are variants of; each stays as typed, and the text between them is composed.
// They combine with nothing, so composing the text around them apart changes nothing else.
QString ComposedAsTyped(QStringView text)
{
    QString composed;
    composed.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size();) {
        const bool pair =
            text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c =
            pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        if (IsCompatibilityIdeograph(c)) {
            composed +=
                text.sliced(start, at - start).toString().normalized(QString::NormalizationForm_C);
            composed += text.sliced(at, length);
            start = at + length;
        }
        at += length;
    }
    composed += text.sliced(start).toString().normalized(QString::NormalizationForm_C);
    return composed;
}

// Decomposed text, as some systems and input tools give it (か and a combining ゛ for が),
// becomes the composed characters that a person sees; pos stays after the same text.
void Composed(QString& input, int& pos)
{
    const QString before = ComposedAsTyped(QStringView(input).left(pos));
    input = ComposedAsTyped(input);
    pos = int(input.startsWith(before) ? before.size() : std::min(before.size(), input.size()));
}

bool IsMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Each character that holds more than MaxMarksPerCharacter marks or MaxCodePointsPerCharacter
// code points loses the code point past them and those after it; pos moves with the text before
// it.
void BoundedCharacters(QString& input, int& pos)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, input);
    QList<std::pair<qsizetype, qsizetype>> cuts; // from, to
    qsizetype start = 0;
    while (characters.toNextBoundary() > 0) {
        const qsizetype end = characters.position();
        qsizetype keep = start;
        int points = 0;
        int marks = 0;
        while (keep < end) {
            const bool pair = input[keep].isHighSurrogate() && keep + 1 < end;
            const char32_t c =
                pair ? QChar::surrogateToUcs4(input[keep], input[keep + 1]) : input[keep].unicode();
            marks += IsMark(c);
            if (++points > NameValidator::MaxCodePointsPerCharacter ||
                marks > NameValidator::MaxMarksPerCharacter)
                break;
            keep += pair ? 2 : 1;
        }
        if (keep < end)
            cuts.append({keep, end});
        start = end;
    }
    for (auto cut = cuts.crbegin(); cut != cuts.crend(); ++cut) {
        const auto [from, to] = *cut;
        if (pos > from)
            pos -= int(std::min<qsizetype>(pos, to) - from);
        input.remove(from, to - from);
    }
}

// The characters a person sees: a base with its combining marks, a pair of surrogates, a flag
// or an emoji sequence is one.
int CharacterCount(const QString& text)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (characters.toNextBoundary() > 0)
        ++count;
    return count;
}

// Where the character that ends at pos, or that pos is inside of, begins.
int CharacterStartBefore(const QString& text, int pos)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(pos);
    return int(characters.toPreviousBoundary());
}

} // namespace

NameValidator::NameValidator(int limit, QObject* parent) : QValidator(parent), maxCharacters(limit)
{
}

QValidator::State NameValidator::validate(QString& input, int& pos) const
{
    OnOneLine(input, pos);
    Composed(input, pos);
    BoundedCharacters(input, pos);
    if (pos > 0 && pos < input.size()) {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, input);
        characters.setPosition(pos);
        if (!characters.isAtBoundary())
            pos = int(characters.toPreviousBoundary());
    }
    int excess = CharacterCount(input) - maxCharacters;
    while (excess > 0 && pos > 0) {
        const int start = CharacterStartBefore(input, pos);
        input.remove(start, pos - start);
        pos = start;
        --excess;
    }
    return excess > 0 ? Invalid : Acceptable;
}
