// Checks the 80 reading texts as the program and the printer need them, for whoever edits them.
// Exit status: 0 all is well, 1 a fault was found, 2 the command was not understood.
#include "tools/textcheck/TextCheck.h"

#include "reading/ReadingFiles.h"
#include "terminal/CommandLine.h"
#include "terminal/TerminalText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

namespace
{

const CommandLineRules Rules{QStringLiteral("kyusei-textcheck"),
                             QStringLiteral("使い方: kyusei-textcheck [-h | --help | --version | "
                                            "フォルダー]"),
                             1, QStringLiteral("フォルダー")};

QString HelpText()
{
    // The number of files comes from the same list the summary in main counts, so help and report
    // cannot disagree when the set changes.
    return QStringLiteral(
               "九星占いの鑑定文 %1 ファイルを調べ、問題を「ファイル:行: 内容」の形で示します。\n"
               "フォルダーを省くと、このプログラムのあるフォルダーを調べます。\n"
               "-h, --help でこの説明を、--version で版を表示します。\n"
               "終了コード: 0 問題なし、1 問題あり、2 使い方の誤り\n")
        .arg(AllReadingFileNames().size());
}

} // namespace

int main(int argc, char* argv[])
{
    // Must exist before the arguments are read, since they are taken from it.
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's own name, which would otherwise count as the folder.
    const CommandLine line = ReadCommandLine(app.arguments().mid(1), Rules);
    // A status here ends the run before any folder is looked at.
    if (const std::optional<int> status = AnswerOnTerminal(line, Rules, HelpText))
        return *status;

    const QString folder = line.operands.isEmpty() ? TextsFolder() : line.operands.first();
    // False for a plain file as well as for a missing path; both end with the usage status, not
    // with 1.
    if (!QFileInfo(folder).isDir()) {
        WriteToTerminal(
            stderr, QStringLiteral("%1: フォルダーがありません: %2\n").arg(Rules.program, folder));
        return UsageStatus;
    }

    const QList<TextFinding> findings = CheckReadingFolder(folder);
    QString report;
    // A set, so a file with three findings adds one to the file count and three to the finding
    // count.
    QSet<QString> faultyFiles;
    for (const TextFinding& finding : findings) {
        report += FormatFinding(finding) + u'\n';
        faultyFiles.insert(finding.file);
    }
    const auto total = AllReadingFileNames().size();
    // The values go into one arg call, which replaces all markers in a single pass; with chained
    // calls, a folder named "a%2" would have its own %2 replaced.
    if (findings.isEmpty())
        report += QStringLiteral("%1 の %2 ファイルに問題はありません\n")
                      .arg(folder, QString::number(total));
    else
        report += QStringLiteral("%1 の %2 ファイルのうち %3 ファイルに %4 件の問題があります\n")
                      .arg(folder, QString::number(total), QString::number(faultyFiles.size()),
                           QString::number(findings.size()));
    WriteToTerminal(stdout, report);
    return findings.isEmpty() ? 0 : 1;
}
