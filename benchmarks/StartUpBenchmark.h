#pragma once

class ResultTable;

// Process start to the first window painted, for the program and for an empty Qt Widgets
// window, started in turns runs times each; one row for the offscreen platform and, when
// Xvfb is installed, one for an X server.
void BenchStartUp(ResultTable& table, int runs);
