#pragma once

class ResultTable;

// Process start to the first window painted, for the program and for two baselines, an empty
// Qt Widgets window and one with a Japanese label, started in turns runs times each, on a
// private session bus; rows for the offscreen platform and, when Xvfb is installed, for an X
// server.
void BenchStartUp(ResultTable& table, int runs);
