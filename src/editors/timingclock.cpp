/*
 * Supplies the system's clock: wall time read afresh at each call, and a steady count running from
 * the first systemTimingClock() call, which constructs the shared static.
 */
#include "timingclock.h"

#include <QElapsedTimer>

namespace {

class SystemTimingClock : public TimingClock
{
public:
    SystemTimingClock() { m_steady.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 steadyMSecs() const override { return m_steady.elapsed(); }

private:
    QElapsedTimer m_steady;
};

} // namespace

TimingClock::~TimingClock() = default;

TimingClock *systemTimingClock()
{
    static SystemTimingClock clock;
    return &clock;
}
