#pragma once

#include "printing/PrinterCondition.h"

#include <QString>
#include <QStringList>

// A printer's or a job's reason in words a person can act on (用紙がありません), whatever its
// severity; the reason as CUPS named it where it has no words of ours; nothing for a reason
// that only says what CUPS is doing, which a person need not read.
QString ReasonInWords(const QString& reason);

// Whether a printer in this condition keeps the job from printing until someone sees to it:
// it cannot be reached, or it reports it is out of paper, jammed, open… Supplies running low
// are told, but the printer prints on.
bool NeedsAttention(const PrinterCondition& condition);

// What the progress box says of the printer, one line each: that it cannot be reached and what
// to check, the reasons in words, and the printer's own message. None while it prints as it
// should.
QStringList ConditionLines(const PrinterCondition& condition);
