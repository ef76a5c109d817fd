#pragma once

class ResultTable;

// The cost of a page of a printout on a queue of a private CUPS scheduler, for a 2-page and a
// 20-page reading, and whether it stays flat with the page number; and the time from the
// print button to the job printed, beside the time to the queue holding it.
void BenchPrinting(ResultTable& table, int runs);
