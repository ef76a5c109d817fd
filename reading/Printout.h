#pragma once

// Lines on every page of a printed reading, whatever the paper.
constexpr int LinesPerPage = 61;
// The widest line of a reading, in full-width characters: the printout's type is small enough
// for such a line to fit the width of any paper, and a text with a wider one is refused.
constexpr int LongestLine = 38;
// The same in the columns a text's width is counted in (TextColumns, reading/TextRules.h).
constexpr int MaxLineColumns = 2 * LongestLine;
