#pragma once

#include <QString>
#include <QStringList>

// What the printer's queue says of the printer while a job is on it: its reasons as CUPS names
// them (media-empty-warning…), its message in CUPS's words, and whether the printer itself
// could be reached when last tried.
struct PrinterCondition {
    QStringList reasons;
    QString message;
    bool unreachable = false;

    bool operator==(const PrinterCondition&) const = default;
};
