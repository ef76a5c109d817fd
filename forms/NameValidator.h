#pragma once

#include <QValidator>

// Keeps a name to one line of a number of characters. Line breaks and other control
// characters, pasted or committed, become a space (CR LF one space). The limit counts a
// character outside the Basic Multilingual Plane as one and never cuts one in half; what goes
// beyond it is taken from what was just typed or pasted, before the cursor, as a length limit
// would.
class NameValidator : public QValidator
{
public:
    NameValidator(int limit, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int maxCharacters;
};
