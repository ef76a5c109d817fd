/*
 * Measures how fast ReadLines delivers a large CP932 file line by line, set against reading the
 * file whole and decoding it at once. The test file is built first in a temporary folder, and both
 * ways then read it from that path equally often in each run. Characters are counted on both
 * sides, and rates reach the table only if the counts agree. A failure on the way adds a row with
 * its reason and ends the benchmark.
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

// Read in each run, so that a run takes long enough for the clock.
constexpr qsizetype BytesARun = 10 * 1000 * 1000;

// The shipped texts, whole files in turn, until the file holds as many lines as a reading can:
// the largest file the reader takes.
bool WriteLargeText(const QString& path, QString& error)
{
    QByteArray texts;
    for (const QString& name : AllReadingFileNames()) {
        QFile file(QDir(QStringLiteral(KYUSEI_TEXTS)).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1").arg(file.fileName());
            return false;
        }
        texts += file.readAll();
        // Each file ends its last line, so that no line runs on into the next file.
        if (!texts.endsWith("\r\n"))
            texts += "\r\n";
    }
    QByteArray bytes;
    qsizetype lines = 0;
    for (qsizetype at = 0; lines < MaxFileLinesOfAReading; ++lines) {
        // The search always finds an end, because texts closes with CR LF; the 2 takes that line
        // end into the copied slice.
        const qsizetype end = texts.indexOf("\r\n", at) + 2;
        bytes += QByteArrayView(texts).sliced(at, end - at);
        // After the last line the copying starts again at the first text, so the file can end in
        // the middle of one.
        at = end == texts.size() ? 0 : end;
    }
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
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.txt"));
    QString error;
    // An invalid folder stops the test before WriteLargeText runs, which leaves error empty; the
    // row's reason is chosen by that.
    if (!folder.isValid() || !WriteLargeText(path, error)) {
        table.addMissing(QStringLiteral("decoding: ReadLines"),
                         error.isEmpty() ? QStringLiteral("no temporary folder") : error);
        return;
    }
    const qint64 size = QFileInfo(path).size();
    // Rounds up, so a run covers at least BytesARun: a file of 3,000,000 bytes gives 12,999,999 /
    // 3,000,000 = 4 reads, 12 MB in all.
    const int readsARun = int((BytesARun + size - 1) / size);
    const double megabytes = double(size) * readsARun / 1e6;
    const QString measure = QStringLiteral("decoding: ReadLines, %1 × %2 MB CP932")
                                .arg(readsARun)
                                .arg(double(size) / 1e6, 0, 'f', 2);
    QTextStream(stderr) << "decoding: " << runs << " runs of each way, " << readsARun
                        << " reads a run of " << size << " bytes\n";

    QList<double> readLinesTimes;
    QList<double> oneShotTimes;
    qsizetype lineCharacters = 0;
    qsizetype decodedCharacters = 0;
    // One untimed run of each first, for the page cache.
    for (int run = -1; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        qsizetype characters = 0;
        qsizetype lines = 0;
        for (int read = 0; read < readsARun; ++read) {
            if (const auto failure = ReadLines(path, [&](QStringView line) {
                    characters += line.size();
                    ++lines;
                })) {
                table.addMissing(measure, QStringLiteral("ReadLines failed on %1").arg(path));
                return;
            }
        }
        const double readLines = timer.nsecsElapsed() / 1e6;

        timer.start();
        qsizetype decoded = 0;
        for (int read = 0; read < readsARun; ++read) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                table.addMissing(measure, file.errorString());
                return;
            }
            decoded += DecodeCp932(file.readAll()).size();
        }
        const double oneShot = timer.nsecsElapsed() / 1e6;

        // Run -1 does the same work as the others, but its times are dropped.
        if (run >= 0) {
            readLinesTimes.append(readLines);
            oneShotTimes.append(oneShot);
        }
        // The lines without their ends are the decoded text without its line ends: both ways
        // did the whole work.
        lineCharacters = characters + 2 * lines;
        decodedCharacters = decoded;
    }
    // Two lines "ab" and "c" give 3 characters + 2 * 2 = 7, the length of "ab\r\nc\r\n" decoded.
    // The counts cover all reads of the last run.
    if (lineCharacters != decodedCharacters) {
        table.addMissing(
            measure,
            QStringLiteral("the lines hold %1 characters with their CR LF, the decoded text %2")
                .arg(lineCharacters)
                .arg(decodedCharacters));
        return;
    }
    // The medians are in milliseconds, hence the 1000: 12 MB in 60 ms is 200 MB/s.
    const double readLinesRate = megabytes / (Median(readLinesTimes) / 1000);
    const double oneShotRate = megabytes / (Median(oneShotTimes) / 1000);
    // The ratio is ReadLines' rate over the one-shot rate, so the goal is met from 70% of the
    // baseline's speed upwards.
    table.add(measure, QStringLiteral("%1 MB/s").arg(readLinesRate, 0, 'f', 1),
              QStringLiteral("%1 MB/s readAll+decode").arg(oneShotRate, 0, 'f', 1),
              readLinesRate / oneShotRate, ResultTable::Goal::AtLeast, 0.7);
}
