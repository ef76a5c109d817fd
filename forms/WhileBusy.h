#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Runs work on a thread of its own, for what may take long out of the program's hands (a read
// on a slow file system), and returns once it is done. Work that is done at once is just done;
// otherwise the windows keep painting under the busy cursor meanwhile, and the user's input
// (keys, clicks, closing a window) waits. False when the program is ending before the work is,
// which is then left to end on its own thread.
bool RunWhileBusy(std::function<void()> work);

// The same for work that gives a result: nothing when the program is ending before it is done.
template <typename Result> std::optional<Result> WhileBusy(std::function<Result()> work)
{
    // Shared with the thread, which may outlive the caller.
    auto result = std::make_shared<std::optional<Result>>();
    if (!RunWhileBusy([result, work = std::move(work)] { *result = work(); }))
        return std::nullopt;
    return std::move(*result);
}
