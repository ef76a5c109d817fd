#pragma once

#include "printing/PrintFailure.h"
#include "printing/PrintStageAndResult.h"
#include "printing/PrintSystem.h"
#include "printing/PrinterCondition.h"

#include <QString>
#include <QStringList>

// Every word a print run shows the user: where the job is, what the printer says of itself, how
// the job ended when it did not simply print, and why it failed. The windows add only their own
// design's words. Numbers are written as number writes them, the caller's way.

// What the progress box says while a job runs, a line each: the printer, where the job is, and
// what the printer says of itself (nothing while it prints as it should, or while the job is not
// at it). printer is empty until it is found.
struct ProgressWords {
    QString printer;
    QString state;
    QStringList printerState;
};
ProgressWords ProgressWordsOf(const QString& printer, PrintStage stage,
                              const PrinterCondition& condition);

// What to tell the user of a job that ended held, or failed; nothing for one that printed or was
// cancelled, which the window tells in its own words, if at all.
QString PrintEndText(const PrintEnd& end, QString (*number)(int));

// What to tell the user of a failure: 「印刷できませんでした。」, then why, and what became of a
// document already sent.
QString PrintFailureText(const PrintFailure& failure, QString (*number)(int));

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
