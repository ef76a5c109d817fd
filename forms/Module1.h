#pragma once

#include "reading/ReadingFiles.h"
#include "reading/ReadingTexts.h"

// The profile texts of the last start and the five files of the last reading shown: written by
// the start button of the entry window only, read by the printout, which prints the head from
// these texts and reads these five files again.
struct ReadingState {
    ProfileTexts texts;
    ReadingFiles files;
};

namespace Module1
{
inline ReadingState readingState;
}
