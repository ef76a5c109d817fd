/*
 * Maps reading numbers to the names of the text files and joins them to a folder. The same name
 * functions serve the full list of files and the five files of one reading, so the two cannot
 * disagree on a name.
 */
#include "reading/ReadingFiles.h"

#include <QCoreApplication>

namespace
{
const QString Opening1 = QStringLiteral("opening1.txt");
const QString Opening2 = QStringLiteral("opening2.txt");
} // namespace

QString NatalStarFileName(int adjustedStar)
{
    return QStringLiteral("1%1.txt").arg(adjustedStar);
}

QString MonthStarFileName(int monthStar)
{
    return QStringLiteral("2%1.txt").arg(monthStar);
}

QString DayFileName(int cycle)
{
    // Only cycle 0 takes the name with the upper-case extension, which a case-sensitive file
    // system tells apart from 30.txt.
    return DayOfCycle(cycle) == CycleDays ? QStringLiteral("30.TXT")
                                          : QStringLiteral("3%1.txt").arg(cycle);
}

std::array<QString, 80> AllReadingFileNames()
{
    // 2 openings, 9 natal stars, 9 month stars and 60 days fill the 80 places exactly; nothing
    // checks out against the end.
    std::array<QString, 80> names;
    auto out = names.begin();
    *out++ = Opening1;
    *out++ = Opening2;
    for (int star = 1; star <= Stars; ++star)
        *out++ = NatalStarFileName(star);
    for (int star = 1; star <= Stars; ++star)
        *out++ = MonthStarFileName(star);
    for (int cycle = 0; cycle < CycleDays; ++cycle)
        *out++ = DayFileName(cycle);
    return names;
}

ReadingFiles BuildReadingFiles(const QString& folder, const ReadingNumbers& numbers)
{
    const auto inFolder = [&folder](const QString& name) { return folder + u'/' + name; };
    return {inFolder(Opening1), inFolder(Opening2),
            inFolder(NatalStarFileName(numbers.adjustedStar)),
            inFolder(MonthStarFileName(numbers.monthStar)), inFolder(DayFileName(numbers.cycle))};
}

QString TextsFolder()
{
    return QCoreApplication::applicationDirPath();
}
