#include "NameValidator.h"

namespace {

int CharacterCount(QStringView text)
{
    return static_cast<int>(text.size() - std::count_if(text.begin(), text.end(), [](QChar c) {
                                              return c.isLowSurrogate();
                                          }));
}

} // namespace

NameValidator::NameValidator(int maxCharacters, QObject* parent)
    : QValidator(parent), maxCharacters(maxCharacters)
{
}

QValidator::State NameValidator::validate(QString& input, int& pos) const
{
    int excess = CharacterCount(input) - maxCharacters;
    while (excess > 0 && pos > 0) {
        const int width = pos >= 2 && input[pos - 1].isLowSurrogate() &&
                                  input[pos - 2].isHighSurrogate()
                              ? 2
                              : 1;
        pos -= width;
        input.remove(pos, width);
        --excess;
    }
    return excess > 0 ? Invalid : Acceptable;
}
