#pragma once

// How a printout of lines fills its pages: linesPerPage lines on every page whatever the paper,
// in type small enough for a line of longestLine full-width characters to fit the width.
struct LinePage {
    int linesPerPage;
    int longestLine;
};
