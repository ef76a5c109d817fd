#pragma once

#include <QValidator>

// Keeps a name to one line of a number of characters as a person counts them. Line breaks and
// other control characters, pasted or committed, become a space (CR LF one space); decomposed
// text is composed first. A base with its combining marks, or a character outside the Basic
// Multilingual Plane, counts as one and is never cut; what goes beyond the limit is taken from
// what was just typed or pasted, before the cursor, as a length limit would.
class NameValidator : public QValidator
{
public:
    NameValidator(int limit, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int maxCharacters;
};
