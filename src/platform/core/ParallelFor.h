#pragma once
// Runs work(i) for every i in [0, count) on up to `threads` threads (0: one per core), the calling
// thread among them; items are taken one at a time by whichever thread is free. A work that gives bool
// stops the others with false: no item is begun after that. Returns when every item begun is done. work
// must be safe to run on several threads at once and must not throw.
#include <QThread>

#include <atomic>
#include <future>
#include <type_traits>
#include <vector>

namespace platform {

template <class Work>
void parallelFor(qsizetype count, Work&& work, int threads = 0)
{
    std::atomic<qsizetype> next{0};
    std::atomic<bool> stop{false};
    auto run = [&] {
        for (qsizetype i = next++; i < count && !stop; i = next++) {
            if constexpr (std::is_same_v<std::invoke_result_t<Work&, qsizetype>, bool>) {
                if (!work(i))
                    stop = true;
            } else {
                work(i);
            }
        }
    };
    if (threads <= 0)
        threads = QThread::idealThreadCount();
    threads = int(qBound<qsizetype>(1, qsizetype(threads), count));
    std::vector<std::future<void>> running;
    running.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        running.push_back(std::async(std::launch::async, run));
    run();
    for (auto& r : running)
        r.get();
}

} // namespace platform
