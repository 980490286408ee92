#pragma once
// When a long run of steps on the GUI thread lets the window paint, judged by the clock: a round comes
// before the next step when that step, taking as long as the longest since the last round, would end past
// the interval. On a busy machine steps grow, and the rounds come sooner.
#include <QtGlobal>

namespace trees {

class PaintBudget {
public:
    explicit PaintBudget(qint64 intervalNs) : m_interval(intervalNs) {}
    // After a step that ended `at` ns after the last round: whether to paint before the next.
    bool dueAfterStep(qint64 at)
    {
        m_longestStep = qMax(m_longestStep, at - m_stepStart);
        m_stepStart = at;
        return at + m_longestStep >= m_interval;
    }
    // A round has been painted: times count from it.
    void painted()
    {
        m_stepStart = 0;
        m_longestStep = 0;
    }

private:
    const qint64 m_interval;
    qint64 m_stepStart = 0;
    qint64 m_longestStep = 0;
};

} // namespace trees
