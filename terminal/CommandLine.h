#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What one of the package's programs takes on its command line: -h or --help, or --version,
// each alone; and at most `operands` other arguments, after a `--` when one starts with "-".
struct CommandLineRules {
    QString program;  // "kyusei", the start of every refusal
    QString synopsis; // "使い方: …", the first line of the help and the line after a refusal
    int operands = 0; // 0 or 1
    QString operandName; // what an operand is, for the refusal of one too many: "フォルダー"
};

// What the user asked for on the command line.
struct CommandLine {
    enum class Ask { Run, Help, Version, Refused };
    Ask ask = Ask::Run;
    QStringList operands;
    QString refusal; // when Refused: "kyusei: 知らないオプションです: -x"
};

// Exit status of a command line that was not understood.
constexpr int UsageStatus = 2;

CommandLine ReadCommandLine(const QStringList& arguments, const CommandLineRules& rules);

// Gives the help, the version or the refusal on the terminal, and the exit status the program
// ends with; nothing when it runs as usual.
std::optional<int> AnswerOnTerminal(const CommandLine& line, const CommandLineRules& rules,
                                    const std::function<QString()>& helpText);
