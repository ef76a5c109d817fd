#pragma once

#include "ReadingFiles.h"
#include "ReadingTexts.h"

// The profile texts and the five files of the last confirmed start: written by the start
// button of the entry window only, read by the printout, so that it prints exactly the
// reading that was shown.
struct ReadingState {
    ProfileTexts texts;
    ReadingFiles files;
};

namespace Module1 {
inline ReadingState readingState;
}
