/*
 * Decides from the command line alone whether the program ends at once or goes on to its windows.
 * No arguments gives no value; otherwise the answer is an exit code, 0 after help or version on
 * standard output, 2 after a complaint and the synopsis on standard error.
 */
#include "forms/CommandLine.h"

#include "reading/ReadingFiles.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace
{

constexpr int Usage = 2;
constexpr auto Synopsis = "使い方: kyusei [--help | --version]\n";

QString HelpText()
{
    // Only the second literal goes through arg, which binds before the plus. The folder is filled
    // in last, so a percent sign in its path is not taken for a place marker.
    return QString::fromUtf8(Synopsis) +
           QStringLiteral("お客様の名前・生年月日・性別から、九星気学の鑑定文（本命星・\n"
                          "月命星・生まれ日の干支）を画面に表示し、既定のプリンターに印刷します。\n"
                          "引数なしで起動すると入力画面が開きます。ほかの引数は受け付けません。\n"
                          "\n"
                          "  -h, --help  この説明を表示して終了します\n"
                          "  --version   版を表示して終了します\n"
                          "\n"
                          "鑑定文の %1 ファイルは次のフォルダーから読みます:\n"
                          "  %2\n"
                          "同じフォルダーの kyusei-textcheck で調べられます。\n")
               .arg(AllReadingFileNames().size())
               .arg(TextsFolder());
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char* argv[])
{
    if (argc <= 1)
        return std::nullopt;
    // Copied before QCoreApplication is built, since it may remove arguments it recognises from
    // argc and argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // QtCore alone: the folder of the executable, and no connection to any display.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString& first = arguments.first();
    if (arguments.size() == 1 && (first == u"-h" || first == u"--help")) {
        out << HelpText();
        return 0;
    }
    if (arguments.size() == 1 && first == u"--version") {
        // KYUSEI_VERSION must be a string literal, as it is joined to its neighbours at compile
        // time.
        out << "kyusei " KYUSEI_VERSION "\n";
        return 0;
    }

    const QStringList known{QStringLiteral("-h"), QStringLiteral("--help"),
                            QStringLiteral("--version")};
    // A lone known option has returned by now. "--help x" is blamed on x, while "--help --version"
    // finds nothing unknown and is refused for its count.
    const auto unknown =
        std::find_if(arguments.cbegin(), arguments.cend(),
                     [&](const QString& argument) { return !known.contains(argument); });
    if (unknown != arguments.cend())
        err << QStringLiteral("kyusei: 知らない引数です: %1\n").arg(*unknown);
    else
        err << QStringLiteral("kyusei: 引数は一つだけ指定できます\n");
    err << QString::fromUtf8(Synopsis);
    return Usage;
}
