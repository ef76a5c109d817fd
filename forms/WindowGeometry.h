#pragma once

#include <QRect>
#include <QString>

class QWidget;

// The windows are laid out in twips: 1440 to the inch, 96 device-independent pixels to the
// inch, so Qt's high-DPI scaling keeps the proportions on any screen.
constexpr int Twips(int twips)
{
    return (twips * 96 + 720) / 1440;
}

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

// Every window of the program: a dialog frame with a close button only.
void SetDialogFrame(QWidget& window, const QString& title);

// Both windows: a fixed dialog frame with a close button only, its client area placed on the
// screen as given. The window stays whole whatever its title bar offers.
void SetFixedDialogFrame(QWidget& window, const QString& title, const QRect& clientArea);
