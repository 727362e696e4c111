/*
 * Gives local time by adding a cached UTC offset to the current instant. The cache is checked and
 * renewed under the mutex, and holds from the instant of its lookup up to, but not including,
 * m_validUntilMs.
 */
#include "localclock.h"

#include <QMutexLocker>
#include <QTimeZone>

#include <algorithm>

LocalClock::LocalClock(UtcNow utcNow, ZoneAt zoneAt)
    : m_utcNow(utcNow ? std::move(utcNow) : UtcNow(&QDateTime::currentMSecsSinceEpoch))
    , m_zoneAt(zoneAt ? std::move(zoneAt) : ZoneAt(&LocalClock::systemZoneAt))
{
}

QDateTime LocalClock::now()
{
    const qint64 utc = m_utcNow();
    int offset = 0;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_known || utc < m_validFromMs || utc >= m_validUntilMs) {
            const Zone zone = m_zoneAt(utc);
            ++m_lookups;
            m_known = true;
            m_offsetSeconds = zone.offsetSeconds;
            m_validFromMs = utc;
            // A change 20000 ms ahead ends the cache then; one 90000 ms ahead, or none, leaves the
            // limit of 60000 ms.
            m_validUntilMs = zone.nextChangeMs > utc ? std::min(zone.nextChangeMs, utc + maxAgeMs) : utc + maxAgeMs;
        }
        offset = m_offsetSeconds;
    }
    // The offset moves the instant itself: 3600 seconds puts it 3600000 ms ahead of real UTC, so
    // it serves for display, not for comparison with true instants.
    return QDateTime::fromMSecsSinceEpoch(utc + qint64(offset) * 1000, Qt::UTC);
}

LocalClock::Zone LocalClock::systemZoneAt(qint64 utcMs)
{
    Zone zone;
    // The offset as the C library gives it, so that the time is the one
    // QDateTime::currentDateTime would show.
    zone.offsetSeconds = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc();
    const QTimeZone system = QTimeZone::systemTimeZone();
    if (system.isValid() && system.hasTransitions()) {
        const QTimeZone::OffsetData next = system.nextTransition(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC));
        if (next.atUtc.isValid())
            zone.nextChangeMs = next.atUtc.toMSecsSinceEpoch();
    }
    return zone;
}

QDateTime localLogTime()
{
    // Kept until the process ends: lines may still come while static objects go.
    static LocalClock *const clock = new LocalClock;
    return clock->now();
}
