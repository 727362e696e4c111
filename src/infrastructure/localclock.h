#pragma once

// The local wall-clock time of log lines. Finding the local time asks the C
// library for the zone, which reads the zone file's state on every call; a
// log writes many lines a second, so the offset from UTC is taken once and
// kept until it can change: at the zone's next transition, when the clock
// is set back, and at the latest after a minute, which a change of the
// system's zone takes to show.

#include <QDateTime>
#include <QMutex>

#include <functional>

class LocalClock
{
public:
    // The offset from UTC at an instant and the next instant it changes at
    // (none: a value not above the instant).
    struct Zone
    {
        int offsetSeconds = 0;
        qint64 nextChangeMs = 0;
    };
    using UtcNow = std::function<qint64()>;
    using ZoneAt = std::function<Zone(qint64 utcMs)>;

    static constexpr qint64 maxAgeMs = 60 * 1000;

    // The system's clock and zone unless a test passes its own.
    explicit LocalClock(UtcNow utcNow = UtcNow(), ZoneAt zoneAt = ZoneAt());

    // The local date and time; its spec is UTC, so that reading its fields
    // or formatting it asks for no zone again.
    QDateTime now();
    // How often the zone was asked.
    int zoneLookups() const { return m_lookups; }

    static Zone systemZoneAt(qint64 utcMs);

private:
    UtcNow m_utcNow;
    ZoneAt m_zoneAt;
    QMutex m_mutex;
    int m_offsetSeconds = 0;
    qint64 m_validFromMs = 0;
    qint64 m_validUntilMs = 0;
    bool m_known = false;
    int m_lookups = 0;
};

// The process's clock, shared by every log.
QDateTime localLogTime();
