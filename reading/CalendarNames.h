#pragma once

#include <QString>

// The names the readings' headings give their subjects.
QString StarName(int star);        // star 1 "一白水星" .. 9 "九紫火星"
QString StemBranchName(int cycle); // cycle 1 "甲子" .. 59 "壬戌", the sixtieth day 0 "癸亥"
