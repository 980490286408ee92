#pragma once
// Work shared by the calling thread and helper threads kept between uses: starting and ending threads for
// every use stops every thread of the process for a moment (each stack is mapped and unmapped).
#include <functional>

namespace search {

// Runs work on the calling thread and on up to threads - 1 helpers at once; work takes its items from a
// shared list until none is left, so helpers that have not started by the time the caller's run ends are
// not run at all (on a busy machine the caller does not wait for a thread to get a core). Returns when
// every run has ended.
void runOnHelpers(const std::function<void()>& work, int threads);

} // namespace search
