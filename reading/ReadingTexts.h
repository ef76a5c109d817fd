#pragma once

#include "reading/LineReader.h"
#include "reading/ReadingFiles.h"

#include <QString>
#include <QStringList>
#include <optional>

// The sex options of the entry window, in their order.
enum class Sex { Male, Female }; // 男性, 女性

// The profile as it is written in a reading: "男性", "１９７９年", "１月", "１日生まれ"…
struct ProfileTexts {
    QString name;
    QString sex;
    QString year;
    QString month;
    QString day;

    ProfileTexts() = default;
    // yearIndex 0..72, monthIndex 0..11, dayIndex 0..30; the name is kept exactly as typed.
    ProfileTexts(const QString& typedName, Sex chosenSex, int yearIndex, int monthIndex,
                 int dayIndex);

    QString birthDate() const { return year + month + day; }

    friend bool operator==(const ProfileTexts&, const ProfileTexts&) = default;
};

// A number in full-width digits, without leading zeros: 1979 gives "１９７９".
QString FullWidthNumber(int number);

// The question of the confirmation box, lines separated by CR LF.
QString ConfirmationText(const ProfileTexts& texts);
// The five lines that open a reading in the result list.
QStringList ListHead(const ProfileTexts& texts);
// The six lines that open a printed reading.
QStringList PrintHead(const ProfileTexts& texts);

// What a printout holds: the print head, then the lines of the five files, read whole before
// anything is printed. lines is left as it was on error.
std::optional<ReadError> PrintedLines(const ProfileTexts& texts, const ReadingFiles& files,
                                      QStringList& lines);

// The same for the reading on screen, whose files held shown (read for the screen): printed only
// while every file still holds those lines, else a Changed error names the first that does not,
// so that what prints is what was shown. lines is left as it was on error.
std::optional<ReadError> PrintedLinesAsShown(const ProfileTexts& texts, const ReadingFiles& files,
                                             const ReadingLines& shown, QStringList& lines);

// What to tell the user when a reading file could not be read.
QString ReadErrorText(const ReadError& error);
