#pragma once

#include <QStringList>

// The face the program's texts were laid out for, and the gothic faces Debian ships in its
// place, proportional first: for every Japanese text drawn, on screen and on paper.
inline const QString WindowsGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QStringList JapaneseGothic = {QStringLiteral("IPAPGothic"),
                                           QStringLiteral("Noto Sans CJK JP"),
                                           QStringLiteral("IPAGothic")};
