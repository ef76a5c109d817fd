/*
 * Words what surrounds a reading: the profile, the confirmation question, the heads of the list
 * and the printout, and the message for a file that failed. The profile is formatted once, and the
 * question and both heads take its strings unchanged. A printout reads the five files anew, either
 * as they stand or compared with the lines shown, and hands its lines over only when nothing
 * failed.
 */
#include "reading/ReadingTexts.h"

#include "reading/Calendar.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

QString FullWidthNumber(int number)
{
    // Full-width digits stand in the same order as the ASCII ones, so the distance from zero
    // carries over: '7' is 7 past '0' and becomes U+FF17.
    QString digits = QString::number(number);
    for (QChar& digit : digits)
        digit = QChar(u'０' + (digit.unicode() - u'0'));
    return digits;
}

// Month and day count from 0 and gain one here: indexes 53, 11 and 30 give "１９７９年", "１２月" and
// "３１日生まれ".
ProfileTexts::ProfileTexts(const QString& typedName, Sex chosenSex, int yearIndex, int monthIndex,
                           int dayIndex)
    : name(typedName),
      sex(chosenSex == Sex::Male ? QStringLiteral("男性") : QStringLiteral("女性")),
      year(FullWidthNumber(YearOfIndex(yearIndex)) + u'年'),
      month(FullWidthNumber(monthIndex + 1) + u'月'),
      day(FullWidthNumber(dayIndex + 1) + QStringLiteral("日生まれ"))
{
}

QString ConfirmationText(const ProfileTexts& texts)
{
    return QStringLiteral("   名前   ：") + texts.name + QStringLiteral("\r\n") +
           QStringLiteral("   性別   ：") + texts.sex + QStringLiteral("\r\n") +
           QStringLiteral("生年月日：") + texts.birthDate() + QStringLiteral("\r\n\r\n") +
           QStringLiteral("間違いはありませんか？");
}

QStringList ListHead(const ProfileTexts& texts)
{
    return {QStringLiteral("YOUE PROFILE"), QString(),
            QStringLiteral(" お名前 ：") + texts.name + u'様',
            QStringLiteral("  性別  ：") + texts.sex,
            QStringLiteral("生年月日：") + texts.birthDate()};
}

QStringList PrintHead(const ProfileTexts& texts)
{
    return QStringList{QStringLiteral("九星気学占い")} + ListHead(texts);
}

std::optional<ReadError> PrintedLines(const ProfileTexts& texts, const ReadingFiles& files,
                                      QStringList& lines)
{
    // Filled apart from lines, so that an error part way leaves the caller's list untouched.
    QStringList reading;
    if (auto error = ReadLinesOfFiles(files, reading))
        return error;
    lines = PrintHead(texts) + reading;
    return std::nullopt;
}

std::optional<ReadError> PrintedLinesAsShown(const ProfileTexts& texts, const ReadingFiles& files,
                                             const ReadingLines& shown, QStringList& lines)
{
    ReadingLines now;
    // A failed read returns before any comparison, so an unreadable fifth file is reported even
    // when the first has changed.
    if (auto error = ReadEachFile(files, now))
        return error;
    for (std::size_t file = 0; file < files.size(); ++file) {
        if (now[file] != shown[file])
            return ReadError{ReadError::Kind::Changed, files[file], {}, {}};
    }
    // The lines just compared are the ones handed over; a file rewritten after the check cannot
    // alter the printout.
    lines = PrintHead(texts) + AllLines(now);
    return std::nullopt;
}

QString ReadErrorText(const ReadError& error)
{
    const QFileInfo file(error.path);
    const QString name = file.fileName();
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    QString what;
    switch (error.kind) {
    case ReadError::Kind::Missing:
        what = QStringLiteral("占いの文章ファイル「%1」が見つかりません。").arg(name);
        break;
    case ReadError::Kind::NotAFile:
        what = QStringLiteral("「%1」はファイルではないため、占いの文章を読めません。").arg(name);
        break;
    case ReadError::Kind::Unreadable:
        what = QStringLiteral("占いの文章ファイル「%1」を読めません。").arg(name);
        break;
    case ReadError::Kind::BadText: {
        const QString where =
            error.fault.line > 0
                ? QStringLiteral("占いの文章ファイル「%1」の %2 行目は、")
                      .arg(name, QLocale(QLocale::Japanese).toString(error.fault.line))
                : QStringLiteral("占いの文章ファイル「%1」は、").arg(name);
        what = where + QStringLiteral("表示も印刷もできません。\n") + error.fault.words + u'。';
        break;
    }
    case ReadError::Kind::Changed:
        what = QStringLiteral(
                   "占いの文章ファイル「%1」が、結果を表示した後で書き換えられました。\n"
                   "画面の結果と違うため、印刷していません。\n"
                   "「やっぱり、間違えました・・・」で戻り、もう一度「判定開始」を押してください。")
                   .arg(name);
        break;
    }
    // A changed file was found and read, so its folder is given as its location, not as the place
    // searched.
    const QString place = error.kind == ReadError::Kind::Changed
                              ? QStringLiteral("\nファイルの場所：")
                              : QStringLiteral("\n探した場所：");
    QString text = what + place + folder;
    if (!error.detail.isEmpty())
        text += QStringLiteral("\n理由：") + error.detail;
    if (error.kind == ReadError::Kind::BadText)
        text +=
            QStringLiteral("\n文章を直して、%1 で確かめてください。")
                .arg(QDir::toNativeSeparators(TextsFolder() + QStringLiteral("/kyusei-textcheck")));
    return text;
}
