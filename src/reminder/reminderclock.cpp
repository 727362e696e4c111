/*
 * Hands out the date and time from one replaceable clock: reminderNow() asks the installed clock
 * on each call, and the system clock when that pointer is null.
 */
#include "reminderclock.h"

namespace {

class SystemClock : public ReminderClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
ReminderClock *installedClock = nullptr;

} // namespace

ReminderClock::~ReminderClock() = default;

ReminderClock *reminderClock()
{
    return installedClock ? installedClock : &systemClock;
}

void setReminderClock(ReminderClock *clock)
{
    installedClock = clock;
}

QDateTime reminderNow()
{
    return reminderClock()->now();
}
