#pragma once
// Work that would hold the window: done on a thread of its own while the event loop turns.
#include <QCoreApplication>

#include <chrono>
#include <future>

namespace platform {

// Runs work on a thread of its own and turns the event loop (paints and timers, no user input) every
// `step` until it is done; gives its result, or throws its exception.
template <typename Work>
auto whileEventsTurn(Work work, std::chrono::milliseconds step = std::chrono::milliseconds(5))
{
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(step) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return done.get();
}

} // namespace platform
