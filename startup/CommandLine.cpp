/*
 * Decides from the arguments alone whether the program ends before any window: the words are read
 * against rules that allow no operand, then answered on the terminal.
 */
#include "startup/CommandLine.h"

#include "reading/ReadingFiles.h"
#include "terminal/CommandLine.h"

#include <QCoreApplication>

namespace
{

const CommandLineRules Rules{
    QStringLiteral("kyusei"), QStringLiteral("使い方: kyusei [-h | --help | --version]"), 0, {}};

QString HelpText()
{
    return QStringLiteral("お客様の名前・生年月日・性別から、九星気学の鑑定文（本命星・\n"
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
    // With argv[0] alone nothing is read and no QCoreApplication is made; main() then goes on to
    // create its QApplication.
    if (argc <= 1)
        return std::nullopt;
    // Copied before the application is made, because QCoreApplication takes argc by reference and
    // may remove arguments it knows.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // QtCore alone: the folder of the executable and the locale, and no connection to any
    // display.
    QCoreApplication app(argc, argv);
    return AnswerOnTerminal(ReadCommandLine(arguments, Rules), Rules, HelpText);
}
