#pragma once

#include <optional>

// The exit status of a program that found no display to show its windows on.
constexpr int NoDisplayStatus = 1;

// Whether Qt would look for an X or Wayland display: its default choice, or one of those asked
// for. Other platforms (offscreen, VNC, a frame buffer) need no display variable.
bool LooksForADisplay();

// Before the application is made: when no display is named for the window systems the program
// would look for one on, says so on standard error and gives the exit status.
std::optional<int> RefuseWithoutDisplay();

// While the application is made: should Qt find no platform it can open (a display named but
// not there, no platform plugin installed), the program says so in Japanese on standard error
// and ends with NoDisplayStatus instead of Qt's abort. Undone when the guard goes.
class DisplayFailureGuard
{
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};
