#pragma once

#include <optional>

// The program takes no arguments but --help and --version. Answers those and refuses every
// other argument before anything needs a display, so that none of them opens a window: the
// exit status when the program ends here, nothing when it starts as usual.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);
