#pragma once

// Lines on every page of a printed reading, whatever the paper.
constexpr int LinesPerPage = 61;
// The longest line of the shipped readings, in full-width characters: the printout's type is
// small enough for it to fit the width of any paper.
constexpr int LongestLine = 38;
