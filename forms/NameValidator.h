#pragma once

#include <QValidator>

// Keeps a name to a number of characters, counting a character outside the Basic
// Multilingual Plane as one and never cutting one in half. What goes beyond the limit is
// taken from what was just typed or pasted, before the cursor, as a length limit would.
class NameValidator : public QValidator {
public:
    NameValidator(int maxCharacters, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int maxCharacters;
};
