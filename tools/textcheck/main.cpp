// Checks the 80 reading texts as the program and the printer need them, for whoever edits them.
// Exit status: 0 all is well, 1 a fault was found, 2 the command was not understood.
#include "tools/textcheck/TextCheck.h"

#include "reading/ReadingFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace
{

constexpr int Usage = 2;

QString UsageText()
{
    return QStringLiteral(
               "使い方: kyusei-textcheck [フォルダー]\n"
               "九星占いの鑑定文 %1 ファイルを調べ、問題を「ファイル:行: 内容」の形で示します。\n"
               "フォルダーを省くと、このプログラムのあるフォルダーを調べます。\n"
               "-h, --help でこの説明を、--version で版を表示します。\n"
               "終了コード: 0 問題なし、1 問題あり、2 使い方の誤り\n")
        .arg(AllReadingFileNames().size());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList folders;
    bool optionsEnd = false;
    for (const QString& argument : app.arguments().mid(1)) {
        if (!optionsEnd && (argument == u"-h" || argument == u"--help")) {
            out << UsageText();
            return 0;
        }
        if (!optionsEnd && argument == u"--version") {
            out << "kyusei-textcheck " KYUSEI_VERSION "\n";
            return 0;
        }
        if (!optionsEnd && argument == u"--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && argument.startsWith(u'-')) {
            err << QStringLiteral("知らないオプションです: %1\n").arg(argument) << UsageText();
            return Usage;
        }
        folders.append(argument);
    }
    if (folders.size() > 1) {
        err << QStringLiteral("フォルダーは一つだけ指定してください\n") << UsageText();
        return Usage;
    }

    const QString folder = folders.isEmpty() ? TextsFolder() : folders.first();
    if (!QFileInfo(folder).isDir()) {
        err << QStringLiteral("フォルダーがありません: %1\n").arg(folder);
        return Usage;
    }

    const QList<TextFinding> findings = CheckReadingFolder(folder);
    QSet<QString> faultyFiles;
    for (const TextFinding& finding : findings) {
        out << FormatFinding(finding) << '\n';
        faultyFiles.insert(finding.file);
    }
    const auto total = AllReadingFileNames().size();
    if (findings.isEmpty()) {
        out << QStringLiteral("%1 の %2 ファイルに問題はありません\n")
                   .arg(folder, QString::number(total));
        return 0;
    }
    out << QStringLiteral("%1 の %2 ファイルのうち %3 ファイルに %4 件の問題があります\n")
               .arg(folder, QString::number(total), QString::number(faultyFiles.size()),
                    QString::number(findings.size()));
    return 1;
}
