#pragma once

#include <QValidator>

// Keeps a name to one line of a number of characters as a person counts them, each as typed.
// Line breaks and other control characters, and the invisible marks that turn the direction of
// text (U+200E, U+202E…), pasted or committed, become a space (CR LF one space). Decomposed text
// is composed first (か and a combining ゛ are が), but a CJK compatibility ideograph stays the
// one typed (神 U+FA19 is not made 神 U+795E): its form is the name's. A base with its
// combining marks, or a character outside the Basic Multilingual Plane, counts as one and is
// never cut; what goes beyond the limit is taken from what was just typed or pasted, before the
// cursor, as a length limit would. A character keeps no more than MaxMarksPerCharacter marks
// and MaxCodePointsPerCharacter code points in all, and loses what comes past them, so that no
// name can stack or widen its line of the confirmation out of place: a mark that the face lacks
// is drawn beside its base, in a dotted circle.
class NameValidator : public QValidator
{
public:
    // Kana with a mark, a letter with two accents, a keycap or an emoji with its presentation
    // selector; no writing stacks more on one base.
    static constexpr int MaxMarksPerCharacter = 2;
    // The longest family of emoji joined by U+200D takes seven.
    static constexpr int MaxCodePointsPerCharacter = 8;

    NameValidator(int limit, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int maxCharacters;
};
