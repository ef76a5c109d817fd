/*
 * Reads a PDF by running poppler's command line tools on it and picking the answers out of their
 * output. The text tools go through run, which gives an empty string on failure, so the methods
 * built on it answer with zero, an empty size, an empty list or false. Painting a page starts its
 * own process, because pdftoppm writes a file.
 */
#include "tests/support/PdfFile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

QString PdfFile::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    // pdftotext writes beside the file unless told to write to its output.
    const QStringList output =
        program == QStringLiteral("pdftotext") ? QStringList{QStringLiteral("-")} : QStringList();
    // The file follows the options, and for pdftotext the dash for standard output comes last.
    process.start(program, arguments + QStringList{filePath} + output);
    // The wait also fails when the program could not be started, as when it is not installed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s on %s failed: %s", qPrintable(program), qPrintable(filePath),
                 process.readAllStandardError().constData());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfFile::pageCount() const
{
    // With the multiline option the anchors match at each line of the output, not just at its
    // start and end.
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                   QRegularExpression::MultilineOption);
    const auto match = pages.match(run(QStringLiteral("pdfinfo"), {}));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QSizeF PdfFile::pageSize(int page) const
{
    const QString number = QString::number(page);
    // Given a page range, pdfinfo puts the page number into the line: "Page    2 size: 595.28 x
    // 841.89 pts" gives 595.28 by 841.89 for page 2.
    const QRegularExpression size(
        QStringLiteral("^Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(number),
        QRegularExpression::MultilineOption);
    const auto match = size.match(run(QStringLiteral("pdfinfo"), {"-f", number, "-l", number}));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

QStringList AsReadBack(const QStringList& printed)
{
    QStringList visible;
    for (const QString& line : printed) {
        // A line of nothing but blanks, full-width ones included, becomes empty here and is
        // dropped.
        if (!line.simplified().isEmpty())
            visible.append(line.simplified());
    }
    return visible;
}

QStringList PdfFile::pageLines(int page) const
{
    const QString number = QString::number(page);
    QString text = run(QStringLiteral("pdftotext"), {"-f", number, "-l", number, "-enc", "UTF-8"});
    // The page ends with a form feed.
    text.remove(QLatin1Char('\f'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only empty lines at the end go; those between lines of text stay, so an index still counts
    // them.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<QRectF> PdfFile::lineBoxes(int page) const
{
    const QString number = QString::number(page);
    const QString layout =
        run(QStringLiteral("pdftotext"), {"-f", number, "-l", number, "-bbox-layout"});
    // This matches the line elements alone; the blocks around them and the words inside them have
    // boxes of their own.
    const QRegularExpression line(QStringLiteral(
        "<line xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"));
    QList<QRectF> boxes;
    for (const auto& match : line.globalMatch(layout)) {
        boxes.append(QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                            QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())));
    }
    return boxes;
}

bool PdfFile::fontsEmbedded() const
{
    // The table's columns: name, type (one or two words), encoding, emb, sub, uni, object, id.
    const QStringList lines =
        run(QStringLiteral("pdffonts"), {}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines of heading come before the first font, so fewer than three means no font, or that
    // pdffonts failed.
    if (lines.size() < 3)
        return false;
    // The type may be one word or two, so counting words would miss the column; its position in
    // the heading holds for every row.
    const qsizetype embColumn = lines.at(0).indexOf(QStringLiteral("emb"));
    for (const QString& font : lines.mid(2)) {
        if (font.mid(embColumn, 3) != QStringLiteral("yes"))
            return false;
    }
    return true;
}

QImage PdfFile::pageImage(int page, int dotsPerInch) const
{
    // The folder and the PNG in it are removed on return, by which time the image has been loaded
    // into memory.
    const QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    QProcess process;
    // With -singlefile the output is named page.png, without a page number added.
    process.start(QStringLiteral("pdftoppm"),
                  {"-gray", "-png", "-singlefile", "-r", QString::number(dotsPerInch), "-f", number,
                   "-l", number, filePath, root});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("pdftoppm on %s failed: %s", qPrintable(filePath),
                 process.readAllStandardError().constData());
        return QImage();
    }
    return QImage(root + QStringLiteral(".png"));
}
