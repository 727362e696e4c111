/*
 * Runs a reminder through the nights when the clocks change and checks what it logs and how often
 * it rings. A row of ringsOnce sets the clock to the evening before, reads the schedule text with
 * that same date and time, then runs ticks across the change. Log lines and plays are compared
 * separately, because one tick can write several lines and still ring once. A delay has its own
 * test, as it runs in elapsed seconds, not wall time.
 */
#include "qmrtest.h"

#include "reminderharness.h"

using ReminderTest::at;
using ReminderTest::Harness;

// Runs in the zone of Berlin (set by the test's environment): the clocks go
// forward on 31 March 2024 at 02:00 and back on 27 October 2024 at 03:00.
class TestReminderDst : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QmrTest::env().clearRecords(); }

    void ringsOnce_data();
    void ringsOnce();
    void delayCountsRealTime();
};

void TestReminderDst::initTestCase()
{
    ReminderTest::registerKeyActions();
    // Where 2:00 jumps to 3:00, 1:30 plus 3600 seconds is 3:30; in a zone without the change it
    // would be 2:30.
    const QDateTime beforeSpring = at("2024-03-31 01:30:00");
    QVERIFY2(beforeSpring.addSecs(3600).time() == QTime(3, 30), "the test needs TZ=Europe/Berlin");
}

void TestReminderDst::ringsOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("setAt");
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("rings");  // one a tick, however many lines it writes

    QTest::newRow("02:30 on the spring change")
        << "2:30 \"x\"" << at("2024-03-30 20:00:00") << "2024-03-31 00:00:30..2024-04-01 03:00:30/60"
        << QStringList{"31.03.2024 2:30 x", "1.04.2024 2:30 x"} << 2;
    QTest::newRow("02:30 on the autumn change")
        << "2:30 \"x\"" << at("2024-10-26 20:00:00") << "2024-10-27 00:00:30..2024-10-28 03:00:30/60"
        << QStringList{"27.10.2024 2:30 x", "28.10.2024 2:30 x"} << 2;
    QTest::newRow("weekly 02:30 on the spring change")
        << "2:30 weekly=7 \"sunday\"" << at("2024-03-30 20:00:00") << "2024-03-31 00:00:30..2024-03-31 06:00:30/60"
        << QStringList{"31.03.2024 2:30 sunday"} << 1;
    // No tick falls in the lost hour, so the tick at 3:00:30 finds 2:00, 2:30 and 3:00 due. The
    // two lost times share one line, which gives six lines from five rings.
    QTest::newRow("period through the lost hour")
        << "period=30 start=1:00 end=4:00" << at("2024-03-30 20:00:00") << "2024-03-31 00:30:30..2024-03-31 05:00:30/60"
        << QStringList{"31.03.2024 1:00",
                       "31.03.2024 1:30",
                       "31.03.2024 2:00 [missed 2 times, the last at 31.03.2024 2:30]",
                       "31.03.2024 3:00",
                       "31.03.2024 3:30",
                       "31.03.2024 4:00"}
        << 5;
    // 1:00 to 4:00 in steps of 30 minutes makes seven times; the second pass from 2:00 to 3:00
    // adds none.
    QTest::newRow("period through the repeated hour")
        << "period=30 start=1:00 end=4:00" << at("2024-10-26 20:00:00") << "2024-10-27 00:30:30..2024-10-27 05:00:30/60"
        << QStringList{"27.10.2024 1:00", "27.10.2024 1:30", "27.10.2024 2:00", "27.10.2024 2:30", "27.10.2024 3:00",
                       "27.10.2024 3:30", "27.10.2024 4:00"}
        << 7;
}

void TestReminderDst::ringsOnce()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, setAt);
    QFETCH(QString, ticks);
    QFETCH(QStringList, expected);
    QFETCH(int, rings);

    Harness h;
    h.clock.set(setAt);
    QCOMPARE(h.reminder->setScheduler(text, setAt.date(), setAt.time()), 0);
    h.tick(ticks);
    QCOMPARE(h.log(), expected);
    QCOMPARE(h.player.plays.size(), rings);
}

void TestReminderDst::delayCountsRealTime()
{
    Harness h;
    h.clock.set(at("2024-03-31 01:30:00"));
    h.reminder->setDelay(60, QStringLiteral("an hour"));
    h.tick(QStringLiteral("2024-03-31 01:30:30..2024-03-31 01:59:30/60"));
    // The last tick, at 1:59:30, is 1770 seconds after the start, and 3600 - 1770 leaves 1830.
    QCOMPARE(h.reminder->delaySeconds(), 1830);
    h.tick(QStringLiteral("2024-03-31 03:00:30..2024-03-31 04:00:30/60"));
    QCOMPARE(h.log(), QStringList{"31.03.2024 3:30 an hour"});
}

QMR_TEST_MAIN(TestReminderDst)
#include "tst_reminderdst.moc"
