#pragma once

#include "printing/PrintFailure.h"

#include <QString>
#include <optional>

class PrintSystem;

// The print system plugin, loaded, or why it cannot be used. The file is looked at before it is
// loaded, so that a plugin of another build, or one cut short, never runs.
struct LoadedPrintSystem {
    PrintSystem* system = nullptr;
    std::optional<PrintFailure> failure;
};

LoadedPrintSystem LoadPrintSystem(const QString& path);

// The plugin beside the executable, the only place it is looked for: loaded at the first call,
// on the calling thread (the window's), and kept for the life of the process, as is why not.
const LoadedPrintSystem& ThePrintSystem();
