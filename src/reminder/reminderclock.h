#pragma once

// The one clock the reminder reads: the scheduler, the delay countdown and the
// task editor's "current time" buttons. Tests install a clock they set and
// advance; nothing in the reminder asks the system for the time directly.

#include <QDateTime>

class ReminderClock
{
public:
    virtual ~ReminderClock();
    // Local date and time with milliseconds.
    virtual QDateTime now() const = 0;
};

// The installed clock; the system clock when none is installed. Never null.
ReminderClock *reminderClock();
// The clock stays owned by the caller; null restores the system clock.
void setReminderClock(ReminderClock *clock);

QDateTime reminderNow();
