#pragma once

// The clock of the timing: the wall-clock time printed in its lines, and a
// steady count for the lengths of the stretches, so that a clock set by hand
// or by the network during a run does not change the sum. Tests give a
// timing a clock they set.

#include <QDateTime>

class TimingClock
{
public:
    virtual ~TimingClock();
    // Local date and time.
    virtual QDateTime now() const = 0;
    // Milliseconds from some fixed start; never goes back.
    virtual qint64 steadyMSecs() const = 0;
};

// The system's clock; never null.
TimingClock *systemTimingClock();
