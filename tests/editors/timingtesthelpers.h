#pragma once

// A clock for the timing that the test sets, so that no test waits on the wall clock.

#include "timingclock.h"

#include <QDateTime>

namespace TimingTest {

// Both readings move together unless the wall clock is set by hand.
class TestClock : public TimingClock
{
public:
    QDateTime now() const override { return wall; }
    qint64 steadyMSecs() const override { return steady; }

    void advance(int seconds)
    {
        wall = wall.addSecs(seconds);
        steady += qint64(seconds) * 1000;
    }

    QDateTime wall{QDate(2024, 3, 8), QTime(9, 5, 0)};
    qint64 steady = 5000;
};

} // namespace TimingTest
