/*
 * Sorts a program's arguments into a single request and answers it. ReadCommandLine writes nothing
 * itself: it returns a request to run with operands, to show the help or version, or to refuse
 * with a finished sentence. AnswerOnTerminal then prints help and version on stdout with status 0
 * and a refusal on stderr with UsageStatus, or gives nullopt when the program is to go on.
 */
#include "terminal/CommandLine.h"

#include "terminal/TerminalText.h"

#include <cstdio>

namespace
{

CommandLine Refused(const CommandLineRules& rules, const QString& why)
{
    return {CommandLine::Ask::Refused, {}, rules.program + QStringLiteral(": ") + why};
}

} // namespace

// arguments must come without the program's own name, which would be refused or counted as an
// operand.
CommandLine ReadCommandLine(const QStringList& arguments, const CommandLineRules& rules)
{
    QStringList asks;
    QStringList operands;
    // Only a program that takes operands has options to end.
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // With operands at 0 a -- falls through to the unknown options; after a first --, a second
        // one is an operand.
        if (!optionsEnded && rules.operands > 0 && argument == u"--")
            optionsEnded = true;
        else if (!optionsEnded &&
                 (argument == u"-h" || argument == u"--help" || argument == u"--version"))
            asks.append(argument);
        else if (!optionsEnded && argument.startsWith(u'-') && argument != u"-")
            return Refused(rules, QStringLiteral("知らないオプションです: %1").arg(argument));
        else if (rules.operands == 0)
            return Refused(rules, QStringLiteral("知らない引数です: %1").arg(argument));
        else
            operands.append(argument);
    }
    if (operands.size() > rules.operands)
        return Refused(rules, QStringLiteral("%1は一つだけ指定できます").arg(rules.operandName));
    // Repeats count too: --version twice gives 2 + 0, and -h with one folder 1 + 1, both refused.
    if (!asks.isEmpty() && asks.size() + operands.size() > 1)
        return Refused(rules,
                       QStringLiteral("%1 はほかの引数と一緒には指定できません").arg(asks.first()));
    if (asks.isEmpty())
        return {CommandLine::Ask::Run, operands, {}};
    return {
        asks.first() == u"--version" ? CommandLine::Ask::Version : CommandLine::Ask::Help, {}, {}};
}

std::optional<int> AnswerOnTerminal(const CommandLine& line, const CommandLineRules& rules,
                                    const std::function<QString()>& helpText)
{
    switch (line.ask) {
    case CommandLine::Ask::Run:
        return std::nullopt;
    case CommandLine::Ask::Help:
        WriteToTerminal(stdout, rules.synopsis + u'\n' + helpText());
        return 0;
    case CommandLine::Ask::Version:
        WriteToTerminal(stdout, rules.program + QStringLiteral(" " KYUSEI_VERSION "\n"));
        return 0;
    case CommandLine::Ask::Refused:
        WriteToTerminal(stderr, line.refusal + u'\n' + rules.synopsis + u'\n');
        return UsageStatus;
    }
    return UsageStatus;
}
