#pragma once
// Runs work(i) for every i in [0, count) on up to `threads` threads (0: one per core), the calling
// thread among them; items are taken one at a time by whichever thread is free. Returns when all are
// done. work must be safe to run on several threads at once and must not throw.
#include <QThread>

#include <atomic>
#include <future>
#include <vector>

namespace platform {

template <class Work>
void parallelFor(qsizetype count, Work&& work, int threads = 0)
{
    std::atomic<qsizetype> next{0};
    auto run = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            work(i);
    };
    if (threads <= 0)
        threads = QThread::idealThreadCount();
    threads = int(qBound<qsizetype>(1, qsizetype(threads), count));
    std::vector<std::future<void>> running;
    running.reserve(size_t(threads > 0 ? threads - 1 : 0));
    for (int t = 1; t < threads; ++t)
        running.push_back(std::async(std::launch::async, run));
    run();
    for (auto& r : running)
        r.get();
}

} // namespace platform
