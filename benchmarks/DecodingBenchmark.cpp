/*
 * Times two ways of getting the same text out of one large file and adds their ratio to the table.
 * The file is first built in a temporary folder that lives as long as the benchmark, then both
 * ways read it in each turn, and the medians become rates. Before a rate is reported, the
 * character counts of both ways must agree; a failure on the way adds a row with its reason
 * instead of figures.
 */
#include "benchmarks/DecodingBenchmark.h"

#include "benchmarks/ResultTable.h"
#include "benchmarks/Timing.h"
#include "reading/Cp932.h"
#include "reading/LineReader.h"
#include "reading/ReadingFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace
{

constexpr qsizetype FileSize = 10 * 1000 * 1000;

// The shipped texts, whole files in turn, until the file reaches the size.
bool WriteLargeText(const QString& path, QString& error)
{
    // Holds one copy of the texts joined end to end. The line end added below also keeps it from
    // being empty, without which the filling loop would not end.
    QByteArray texts;
    for (const QString& name : AllReadingFileNames()) {
        QFile file(QDir(QStringLiteral(KYUSEI_TEXTS)).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1").arg(file.fileName());
            return false;
        }
        texts += file.readAll();
    }
    // Each copy ends its last line, so that no line runs on into the next copy.
    if (!texts.endsWith("\r\n"))
        texts += "\r\n";
    QByteArray bytes;
    // Copies are added whole, so the last one may pass FileSize by less than one copy; the reserve
    // covers that.
    bytes.reserve(FileSize + texts.size());
    while (bytes.size() < FileSize)
        bytes += texts;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

void BenchDecoding(ResultTable& table, int runs)
{
    const QString measure = QStringLiteral("decoding: ReadLines, 10 MB CP932");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.txt"));
    QString error;
    // An invalid folder stops the test before WriteLargeText runs, which leaves error empty; that
    // is how the two reasons are told apart.
    if (!folder.isValid() || !WriteLargeText(path, error)) {
        table.addMissing(measure, error.isEmpty() ? QStringLiteral("no temporary folder") : error);
        return;
    }
    // Taken from the file itself, since it is somewhat larger than FileSize.
    const double megabytes = QFileInfo(path).size() / 1e6;
    QTextStream(stderr) << "decoding: " << runs << " reads of each way, " << megabytes << " MB\n";

    QList<double> readLinesTimes;
    QList<double> oneShotTimes;
    qsizetype lineCharacters = 0;
    qsizetype decodedCharacters = 0;
    // One untimed read of each first, for the page cache.
    for (int run = -1; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        qsizetype characters = 0;
        qsizetype lines = 0;
        if (const auto failure = ReadLines(path, [&](const QString& line) {
                characters += line.size();
                ++lines;
            })) {
            table.addMissing(measure, QStringLiteral("ReadLines failed on %1").arg(path));
            return;
        }
        const double readLines = timer.nsecsElapsed() / 1e6;

        // The clock restarts before the open, because ReadLines too starts from a bare path.
        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            table.addMissing(measure, file.errorString());
            return;
        }
        const QString text = DecodeCp932(file.readAll());
        const double oneShot = timer.nsecsElapsed() / 1e6;

        if (run >= 0) {
            readLinesTimes.append(readLines);
            oneShotTimes.append(oneShot);
        }
        // The lines without their ends are the decoded text without its line ends: both ways
        // did the whole work.
        lineCharacters = characters + 2 * lines;
        decodedCharacters = text.size();
    }
    // For "ab" and "c", each ended by CR LF, the lines give 3 + 2 * 2 = 7 and the decoded text has
    // 7 characters. The counts compared are those of the last turn.
    if (lineCharacters != decodedCharacters) {
        table.addMissing(
            measure,
            QStringLiteral("the lines hold %1 characters with their CR LF, the decoded text %2")
                .arg(lineCharacters)
                .arg(decodedCharacters));
        return;
    }
    // The medians are in milliseconds: 10 MB in 50 ms is 10 / 0.05 = 200 MB/s.
    const double readLinesRate = megabytes / (Median(readLinesTimes) / 1000);
    const double oneShotRate = megabytes / (Median(oneShotTimes) / 1000);
    table.add(measure, QStringLiteral("%1 MB/s").arg(readLinesRate, 0, 'f', 1),
              QStringLiteral("%1 MB/s readAll+decode").arg(oneShotRate, 0, 'f', 1),
              readLinesRate / oneShotRate, ResultTable::Goal::AtLeast, 0.7);
}
