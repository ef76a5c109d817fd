#pragma once

class ResultTable;

// The OK click of the confirmation to Form2's list filled, through the real windows and the
// shipped texts: a reading with 200 readings already in the list against the first reading
// of a fresh entry window, and against the readings that follow it.
void BenchReading(ResultTable& table, int runs);
