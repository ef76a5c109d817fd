#pragma once

// The application's property that the silent print system sets once its late end has been
// reported, and so has reached the program's job before anything posted after it.
inline constexpr char LateEndReported[] = "silentPrintSystemEndedLate";
