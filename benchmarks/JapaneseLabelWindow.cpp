// The start-up floor of any Japanese window: one window with one Japanese label in the face
// and size of the entry window's title label, shown as the program shows its entry window.
#include "fonts/JapaneseGothic.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("★九星占い"));
    // The title label's font: the first Japanese face, which has every character of it.
    QFont font = UpToFirstJapaneseFace(JapaneseGothicFont());
    font.setPointSizeF(20.25);
    font.setBold(true);
    window.setFont(font);
    window.setWindowTitle(QStringLiteral("label"));
    window.show();
    window.activateWindow();
    return QApplication::exec();
}
