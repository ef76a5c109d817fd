/*
 * Collects the benchmarks' results as finished text and prints them as aligned columns. Numbers
 * are formatted and judged against their goal on adding, so printing only measures widths and
 * pads. A row with neither baseline nor ratio marks a measure that was not taken, and it is laid
 * out differently.
 */
#include "benchmarks/ResultTable.h"

#include <QTextStream>

#include <algorithm>
#include <array>

namespace
{

// Two decimals: 1.3 becomes "1.30×".
QString Times(double ratio)
{
    return QString::number(ratio, 'f', 2) + u'×';
}

// Pads to a width in terminal columns: the measures are plain ASCII, the ratio sign and the
// comparison signs take one column each.
QString Padded(const QString& text, qsizetype width)
{
    // At least one space follows, even if the text fills the width or passes it.
    return text + QString(std::max<qsizetype>(1, width - text.size()), u' ');
}

} // namespace

void ResultTable::add(const QString& measure, const QString& value, const QString& baseline,
                      double ratio, Goal goal, double limit)
{
    // With Goal::None the two dashes stay and limit is ignored.
    Row row{measure, value, baseline, Times(ratio), QStringLiteral("-"), QStringLiteral("-")};
    if (goal != Goal::None) {
        // A ratio equal to the limit meets the goal. The unrounded ratio is compared, so 1.304
        // misses a limit of 1.3 although it prints as 1.30×.
        const bool met = goal == Goal::AtMost ? ratio <= limit : ratio >= limit;
        row.goal =
            (goal == Goal::AtMost ? QStringLiteral("≤ ") : QStringLiteral("≥ ")) + Times(limit);
        row.met = met ? QStringLiteral("yes") : QStringLiteral("NO");
    }
    rows.append(row);
}

void ResultTable::addMissing(const QString& measure, const QString& reason)
{
    // The empty baseline and ratio are what print() recognises such a row by.
    rows.append(Row{measure, QStringLiteral("not measured: ") + reason, {}, {}, {}, {}});
}

void ResultTable::print() const
{
    const QStringList header = {QStringLiteral("measure"),  QStringLiteral("value"),
                                QStringLiteral("baseline"), QStringLiteral("ratio"),
                                QStringLiteral("goal"),     QStringLiteral("met?")};
    // Five widths for six columns: the last one ends the line and needs no padding.
    std::array<qsizetype, 5> width{};
    for (int column = 0; column < 5; ++column)
        width[column] = header[column].size() + 2;
    for (const Row& row : rows) {
        if (row.baseline.isEmpty() && row.ratio.isEmpty())
            continue; // a missing measure's reason runs on over the columns
        const std::array<const QString*, 5> cells = {&row.measure, &row.value, &row.baseline,
                                                     &row.ratio, &row.goal};
        for (int column = 0; column < 5; ++column)
            width[column] = std::max(width[column], cells[column]->size() + 2);
    }
    // Missing rows were skipped above, but their measure still stands in the first column and must
    // fit it.
    for (const Row& row : rows)
        width[0] = std::max(width[0], row.measure.size() + 2);

    QTextStream out(stdout);
    for (int column = 0; column < 5; ++column)
        out << Padded(header[column], width[column]);
    out << header[5] << '\n';
    for (const Row& row : rows) {
        if (row.baseline.isEmpty() && row.ratio.isEmpty()) {
            out << Padded(row.measure, width[0]) << row.value << '\n';
            continue;
        }
        out << Padded(row.measure, width[0]) << Padded(row.value, width[1])
            << Padded(row.baseline, width[2]) << Padded(row.ratio, width[3])
            << Padded(row.goal, width[4]) << row.met << '\n';
    }
}
