#pragma once

#include <QList>
#include <QString>

// The figures of a run: each measure beside the baseline it is compared with and its goal.
class ResultTable
{
public:
    enum class Goal { AtMost, AtLeast, None };

    // value and baseline are already formatted with their unit; ratio is value over baseline
    // (for throughput, the faster the larger).
    void add(const QString& measure, const QString& value, const QString& baseline, double ratio,
             Goal goal, double limit);
    // A measure that could not be taken, and why.
    void addMissing(const QString& measure, const QString& reason);

    void print() const;

private:
    struct Row {
        QString measure;
        QString value;
        QString baseline;
        QString ratio;
        QString goal;
        QString met;
    };
    QList<Row> rows;
};
