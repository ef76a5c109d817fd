#pragma once

class ResultTable;

// ReadLines on the largest code page 932 file a reading takes, made of the shipped texts,
// against a plain read and a one-shot decode of the same bytes: each run reads it enough times
// for 10 MB; median of runs runs of each.
void BenchDecoding(ResultTable& table, int runs);
