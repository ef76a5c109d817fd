#pragma once

#include "reading/LineReader.h"
#include "reading/ReadingFiles.h"
#include "reading/ReadingTexts.h"

// The profile texts of the last start and the five files of the last reading shown, with the
// lines they held then: written by the start button of the entry window only, read by the
// printout, which prints the head from these texts and reads these five files again, to print
// them only as they were shown.
struct ReadingState {
    ProfileTexts texts;
    ReadingFiles files;
    ReadingLines shown;
};

namespace Module1
{
inline ReadingState readingState;
}
