#pragma once

#include <QString>

// The program's own words that the print tests wait for, as the user reads them.
inline const QString Done = QStringLiteral("印刷が終了しました");
inline const QString Unreachable = QStringLiteral(
    "プリンターに接続できません。プリンターの電源、ケーブル、ネットワークを確かめてください。");
