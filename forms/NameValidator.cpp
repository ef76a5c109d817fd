#include "forms/NameValidator.h"

#include <QTextBoundaryFinder>

namespace
{

bool IsControlOrLineSeparator(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// Each control character or line separator becomes a space, a CR LF pair one space; pos moves
// with the text before it.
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

// Decomposed text, as some systems and input tools give it (か and a combining ゛ for が),
// becomes the composed characters that a person sees; pos stays after the same text.
void Composed(QString& input, int& pos)
{
    const QString before = input.left(pos).normalized(QString::NormalizationForm_C);
    input = input.normalized(QString::NormalizationForm_C);
    pos = int(input.startsWith(before) ? before.size() : std::min(before.size(), input.size()));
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
