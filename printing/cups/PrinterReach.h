#pragma once

#include "printing/PrinterCondition.h"

// Whether what the scheduler says of a printer means that it cannot be reached: it reports
// itself offline, or its backend says, in CUPS's words, that it cannot connect to it, which it
// does within seconds of its first try. The scheduler's word is the truth on every kind of
// set-up: the desktop need not, and often cannot, reach the printer's own address.
bool SaysUnreachable(const PrinterCondition& said);
