/*
 * Turns a star or cycle number into its kanji name by lookup in fixed tables.
 */
#include "reading/CalendarNames.h"

#include "reading/ReadingNumbers.h"

#include <array>

QString StarName(int star)
{
    static const std::array<QString, Stars> names = {
        QStringLiteral("一白水星"), QStringLiteral("二黒土星"), QStringLiteral("三碧木星"),
        QStringLiteral("四緑木星"), QStringLiteral("五黄土星"), QStringLiteral("六白金星"),
        QStringLiteral("七赤金星"), QStringLiteral("八白土星"), QStringLiteral("九紫火星")};
    return names.at(star - 1);
}

// The ten stems and the twelve branches advance together, one a day, from 甲子.
QString StemBranchName(int cycle)
{
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    // Cycle 0 counts as day 60, so index is 59: stem 59 % 10 = 9, 癸, and branch 59 % 12 = 11, 亥.
    const int index = DayOfCycle(cycle) - 1;
    return QString(stems[index % stems.size()]) + branches[index % branches.size()];
}
