#pragma once
// The pace a transfer must keep: once it has run for a whole window, the bytes that arrived during the last
// window must reach a minimum rate. Only bytes that arrived count, whatever length the server announced.
// Times are milliseconds from the transfer's start, given by the caller.
#include <QtGlobal>

#include <deque>

namespace platform {

class TransferPace {
public:
    // A rate of 0 or below asks for no pace.
    TransferPace(qint64 minBytesPerSecond, qint64 windowMs);

    // The bytes received by nowMs; samples come in order of time.
    void record(qint64 nowMs, qint64 received);
    // True when the transfer has run a whole window and the last window's bytes fall short of the rate.
    bool tooSlow(qint64 nowMs, qint64 received) const;

    qint64 minBytesPerSecond() const { return m_rate; }
    qint64 windowMs() const { return m_window; }

private:
    struct Sample {
        qint64 ms;
        qint64 bytes;
    };
    qint64 m_rate;
    qint64 m_window;
    std::deque<Sample> m_samples; // the oldest one lies at or before the start of the last window
};

} // namespace platform
