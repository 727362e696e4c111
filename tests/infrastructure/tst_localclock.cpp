/*
 * Drives LocalClock with chosen instants to check when it asks for the zone offset again and that
 * its wall time is right. One test feeds it a list of instants with centralEurope in place of the
 * system zone, then compares the texts and the number of lookups. The other sets TZ, lets the
 * clock use the system zone and steps it for nearly two hours beside Qt's local time. TZ belongs
 * to the whole process, so that test puts it back when it ends.
 */
#include "qmrtest.h"

#include "localclock.h"

#include <QDateTime>
#include <QScopeGuard>

#include <ctime>

namespace {

const qint64 hourMs = 3600 * 1000;
// 2026-03-29 01:00 UTC, when central European summer time begins.
const qint64 springForwardMs = QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();

// A zone one hour ahead of UTC that goes to two hours at springForwardMs.
LocalClock::Zone centralEurope(qint64 utcMs)
{
    // The second value is the first instant at which this offset no longer holds: springForwardMs
    // - 1 still gets 3600, springForwardMs itself gets 7200.
    if (utcMs < springForwardMs)
        return {3600, springForwardMs};
    // Zero means that no later change is known. The clock must not take it for a moment already
    // past, or every call would look the zone up again.
    return {7200, 0};
}

QString wallText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss:zzz"));
}

} // namespace

class TestLocalClock : public QObject
{
    Q_OBJECT

private slots:
    void offsetIsTakenOnceUntilItCanChange_data();
    void offsetIsTakenOnceUntilItCanChange();
    void systemZoneGivesTheLocalTime_data();
    void systemZoneGivesTheLocalTime();
};

void TestLocalClock::offsetIsTakenOnceUntilItCanChange_data()
{
    QTest::addColumn<QList<qint64>>("instants");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("lookups");

    const qint64 before = springForwardMs - 2000;
    QTest::newRow("lines within a second: one lookup")
        << QList<qint64>{before - 900, before - 500, before}
        << QStringList{"2026.03.29 01:59:57:100", "2026.03.29 01:59:57:500", "2026.03.29 01:59:58:000"} << 1;
    QTest::newRow("across the transition: looked up again at it")
        << QList<qint64>{before, springForwardMs - 1, springForwardMs, springForwardMs + 1000}
        << QStringList{"2026.03.29 01:59:58:000", "2026.03.29 01:59:59:999", "2026.03.29 03:00:00:000",
                       "2026.03.29 03:00:01:000"}
        << 2;
    QTest::newRow("clock set back: looked up again")
        << QList<qint64>{springForwardMs + 1000, springForwardMs - 1000}
        << QStringList{"2026.03.29 03:00:01:000", "2026.03.29 01:59:59:000"} << 2;
    // The first instant needs a lookup, 59999 ms later it still serves, and at 60000 ms the age
    // limit is reached: two lookups, though the offset stays the same.
    QTest::newRow("after a minute: looked up again, for a changed system zone")
        << QList<qint64>{springForwardMs, springForwardMs + LocalClock::maxAgeMs - 1,
                         springForwardMs + LocalClock::maxAgeMs}
        << QStringList{"2026.03.29 03:00:00:000", "2026.03.29 03:00:59:999", "2026.03.29 03:01:00:000"} << 2;
}

void TestLocalClock::offsetIsTakenOnceUntilItCanChange()
{
    QFETCH(QList<qint64>, instants);
    QFETCH(QStringList, shown);
    QFETCH(int, lookups);

    int next = 0;
    // The clock reads next by reference, so the loop below moves its time on just by counting.
    LocalClock clock([&] { return instants.at(next); }, centralEurope);
    QStringList got;
    for (next = 0; next < instants.size(); ++next)
        got << wallText(clock.now());
    QCOMPARE(got, shown);
    QCOMPARE(clock.zoneLookups(), lookups);
}

void TestLocalClock::systemZoneGivesTheLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("instant");

    QTest::newRow("Berlin in winter") << QByteArray("Europe/Berlin") << springForwardMs - hourMs;
    QTest::newRow("Berlin at its spring transition") << QByteArray("Europe/Berlin") << springForwardMs;
    QTest::newRow("New York in summer") << QByteArray("America/New_York") << springForwardMs + 90 * 24 * hourMs;
    QTest::newRow("Kolkata, half an hour off") << QByteArray("Asia/Kolkata") << springForwardMs;
    QTest::newRow("UTC, without transitions") << QByteArray("UTC") << springForwardMs;
}

void TestLocalClock::systemZoneGivesTheLocalTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, instant);

    const QByteArray saved = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // Set up before TZ changes, because a failing QCOMPARE returns early. hadZone tells an unset
    // TZ from an empty one, which qgetenv cannot.
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        tzset();
    });
    qputenv("TZ", zone);
    tzset();

    // A clock that steps a second at a time shows at every step what the C
    // library's local time shows, also in the seconds after a transition.
    const qint64 stepMs = 1000;
    // The extra 300 ms keep the steps off the instant itself: they pass it at -700 ms and +300 ms.
    qint64 now = instant - hourMs + 7300;
    LocalClock clock([&] { return now; });
    for (; now <= instant + hourMs; now += stepMs) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime);
        QCOMPARE(wallText(clock.now()), wallText(local));
    }
    const LocalClock::Zone found = LocalClock::systemZoneAt(instant);
    if (zone == "UTC")
        QVERIFY(found.nextChangeMs <= instant);
    else if (zone != "Asia/Kolkata")
        QVERIFY(found.nextChangeMs > instant);
}

QMR_TEST_MAIN(TestLocalClock)
#include "tst_localclock.moc"
