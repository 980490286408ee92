/*
 * Decides whether a transfer is too slow by keeping received-byte samples that reach just back to
 * the start of the last window and comparing the bytes since the oldest one with the required
 * rate.
 */
#include "TransferPace.h"

namespace platform {

TransferPace::TransferPace(qint64 minBytesPerSecond, qint64 windowMs)
    : m_rate(minBytesPerSecond), m_window(qMax<qint64>(windowMs, 1))
{
    // Start sample at time 0 with no bytes, so the first window is measured from the transfer's
    // start.
    m_samples.push_back({0, 0});
}

void TransferPace::record(qint64 nowMs, qint64 received)
{
    m_samples.push_back({nowMs, received});
    // Drops the front only while the next sample is already at or before the window's start, so
    // the front always covers the whole window.
    while (m_samples.size() >= 2 && m_samples[1].ms <= nowMs - m_window)
        m_samples.pop_front();
}

bool TransferPace::tooSlow(qint64 nowMs, qint64 received) const
{
    if (m_rate <= 0 || nowMs < m_window)
        return false;
    const qint64 inWindow = received - m_samples.front().bytes;
    const qint64 spanMs = qMax(nowMs - m_samples.front().ms, m_window);
    // Integer form of bytes per second. Example: rate 1000, window 5000 ms, 4000 bytes over 5000
    // ms gives 4,000,000 < 5,000,000, so too slow.
    return inWindow * 1000 < m_rate * spanMs;
}

} // namespace platform
