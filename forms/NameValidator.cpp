#include "forms/NameValidator.h"

namespace
{

int CharacterCount(QStringView text)
{
    return static_cast<int>(text.size() - std::count_if(text.begin(), text.end(), [](QChar c) {
                                return c.isLowSurrogate();
                            }));
}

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

} // namespace

NameValidator::NameValidator(int limit, QObject* parent) : QValidator(parent), maxCharacters(limit)
{
}

QValidator::State NameValidator::validate(QString& input, int& pos) const
{
    OnOneLine(input, pos);
    int excess = CharacterCount(input) - maxCharacters;
    while (excess > 0 && pos > 0) {
        const int width =
            pos >= 2 && input[pos - 1].isLowSurrogate() && input[pos - 2].isHighSurrogate() ? 2 : 1;
        pos -= width;
        input.remove(pos, width);
        --excess;
    }
    return excess > 0 ? Invalid : Acceptable;
}
