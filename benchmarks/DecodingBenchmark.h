#pragma once

class ResultTable;

// ReadLines on a 10 MB code page 932 file made of the shipped texts, against a plain read and
// a one-shot decode of the same bytes; median of runs turns of each.
void BenchDecoding(ResultTable& table, int runs);
