// The start-up baseline: one empty window, shown as the program shows its entry window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.show();
    window.activateWindow();
    return QApplication::exec();
}
