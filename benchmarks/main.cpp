// kyusei-bench [--runs N] [start-up] [reading] [decoding] [printing]
// Runs the chosen benchmarks (all by default) and prints their figures against their goals.
// It never fails on a figure: a goal missed is a finding, shown as "NO".
#include "benchmarks/DecodingBenchmark.h"
#include "benchmarks/PrintingBenchmark.h"
#include "benchmarks/ReadingBenchmark.h"
#include "benchmarks/ResultTable.h"
#include "benchmarks/StartUpBenchmark.h"

#include <QApplication>
#include <QTextStream>

#include <functional>
#include <map>

namespace
{

QtMessageHandler qtHandler = nullptr;

// The offscreen platform warns each time a fixed-size window is shown; said a thousand times
// it would bury the figures.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1StringView("does not support propagateSizeHints")))
        return;
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    qtHandler = qInstallMessageHandler(QuietHandler);
    // The windows of the reading benchmark are not for the screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Each benchmark with its number of timed runs.
    struct Benchmark {
        std::function<void(ResultTable&, int)> run;
        int runs;
    };
    const std::map<QString, Benchmark> benchmarks = {
        {QStringLiteral("start-up"), {BenchStartUp, 21}},
        {QStringLiteral("reading"), {BenchReading, 15}},
        {QStringLiteral("decoding"), {BenchDecoding, 15}},
        {QStringLiteral("printing"), {BenchPrinting, 7}},
    };
    // In this order: printing last, as it points libcups at its own scheduler.
    const QStringList order = {QStringLiteral("start-up"), QStringLiteral("reading"),
                               QStringLiteral("decoding"), QStringLiteral("printing")};

    QStringList chosen;
    int runs = 0;
    QStringList arguments = QApplication::arguments().mid(1);
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        bool number = false;
        if (argument == QStringLiteral("--runs") && index + 1 < arguments.size() &&
            (runs = arguments[++index].toInt(&number), number && runs > 0)) {
            continue;
        }
        if (!benchmarks.contains(argument)) {
            QTextStream(stderr) << "usage: kyusei-bench [--runs N] [" << order.join(u"] [")
                                << "]\n";
            return 2;
        }
        chosen.append(argument);
    }
    if (chosen.isEmpty())
        chosen = order;

    ResultTable table;
    for (const QString& name : order) {
        if (!chosen.contains(name))
            continue;
        const Benchmark& benchmark = benchmarks.at(name);
        benchmark.run(table, runs > 0 ? runs : benchmark.runs);
    }
    table.print();
    return 0;
}
