/*
 * Runs the reminder through simulated time and checks what it logs, rings and shows. A test sets
 * the harness clock, hands task text and a reference moment to setScheduler() and then ticks the
 * clock forward. What has come due goes to the log, with one entry in messages() per log line, and
 * is announced by sound and by the log window or a floating button. The clock has to be set before
 * the text is given, since planning depends on the present moment.
 */
#include "qmrtest.h"

#include "reminderfloatingbutton.h"
#include "reminderharness.h"
#include "stringlist.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using ReminderTest::at;
using ReminderTest::Harness;

namespace {

// Copies the entries that run beside the log lines. An entry has the same index as its line in the
// log, so a test can check which task a line belongs to.
QStringList messageEntries(const Reminder &reminder)
{
    QStringList entries;
    for (int i = 0; i < reminder.messages().count(); ++i)
        entries.append(reminder.messages().at(i));
    return entries;
}

const QString frameStart = QStringLiteral("---------------Today tasks----------------");
const QString frameEnd = QStringLiteral("------------------------------------------");

} // namespace

// The slots build their own Harness, so tasks, log and clock do not carry over. The recorded boxes
// and the window state are global: init() clears the first, and a slot that changes the second
// resets it.
class TestReminder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ReminderTest::registerKeyActions(); }
    void init() { QmrTest::env().clearRecords(); }

    void schedule_data();
    void schedule();
    void referenceMoment_data();
    void referenceMoment();
    void newDayIsPlannedAfterMissedMidnight_data();
    void newDayIsPlannedAfterMissedMidnight();
    void oldReferenceIsToldInOneLinePerTask();
    void editedCommentKeepsThePlan();
    void sound_data();
    void sound();
    void todayTasks();
    void logModalOnlyForItsOwnLog();
    void todayTasksWithNothingLeft();
    void todayTasksButtonUsesTheLog();
    void delay();
    void delayOfZeroCancels();
    void manyLinesAsk_data();
    void manyLinesAsk();
    void goToLine();
    void floatingButtonAnnounces();
    void messagesAreShownAsText_data();
    void messagesAreShownAsText();
    void secondarySharesTheLog();
    void clearEmptiesTasksAndLog();
    void logSizeIsKept();
};

void TestReminder::schedule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("setAt");
    QTest::addColumn<QDateTime>("reference");  // invalid: the moment it is set at
    // Moments at which the reminder is ticked, separated by semicolons. a..b/n stands for ticks
    // every n seconds from a to b, with b included, so /60 is one a minute and /86400 one a day. A
    // gap between two moments acts like a sleep of the computer.
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QStringList>("expected");

    const QDateTime now;
    // Rings keep to the grid that starts at 9:00 and not to the moment of reading: from 10:10 the
    // next one is 10:30. After 11:00 comes 9:00 of the following day, and the ticks stop at 9:45,
    // before a third ring there.
    QTest::newRow("period with start and end planned at 10:10")
        << "period=30 start=9:00 end=11:00" << at("2024-04-10 10:10:00") << now
        << "2024-04-10 10:10:30..2024-04-11 09:45:30/60"
        << QStringList{"10.04.2024 10:30", "10.04.2024 11:00", "11.04.2024 9:00", "11.04.2024 9:30"};
    // With no start, the first full minute after reading becomes the start: 23:50:20 gives 23:51,
    // and 45 minutes on is 0:36 of the next day.
    QTest::newRow("period without end runs on past midnight")
        << "period=45" << at("2024-04-10 23:50:20") << now << "2024-04-10 23:50:30..2024-04-11 00:40:30/60"
        << QStringList{"10.04.2024 23:51", "11.04.2024 0:36"};
    QTest::newRow("alarm earlier than the reference is tomorrow's")
        << "10:00" << at("2024-04-10 10:00:30") << now
        << "2024-04-10 10:00:40..2024-04-10 10:05:40/60;2024-04-11 10:00:10" << QStringList{"11.04.2024 10:00"};
    // The reference, not the clock, decides which ring comes first: after yesterday 10:00:30 it is
    // today's 10:00, already 40 seconds past at the tick.
    QTest::newRow("alarm with yesterday as reference fires at once")
        << "10:00" << at("2024-04-10 10:00:30") << at("2024-04-09 10:00:30") << "2024-04-10 10:00:40"
        << QStringList{"10.04.2024 10:00"};
    // The ticks at 00:00:30 matter: on them the new day is planned, which brings back a task that
    // had no date in the following month.
    QTest::newRow("31st dropped after January, back for March and May")
        << "10:00 date=31" << at("2024-01-31 09:00:00") << now
        << "2024-01-31 10:00:30;2024-01-31 23:59:30;2024-02-01 00:00:30;2024-03-31 10:00:30;2024-04-01 00:00:30;"
           "2024-05-31 10:00:30"
        << QStringList{"31.01.2024 10:00", "31.03.2024 10:00", "31.05.2024 10:00"};
    QTest::newRow("29 February waits for the next leap year")
        << "10:00 date=29.2" << at("2024-02-29 09:00:00") << now
        << "2024-02-29 10:00:30;2024-03-01 00:00:30;2025-02-28 10:00:30;2025-03-01 00:00:30;2026-01-01 00:00:30;"
           "2027-03-01 00:00:30;2028-02-29 10:00:30"
        << QStringList{"29.02.2024 10:00", "29.02.2028 10:00"};
    QTest::newRow("whole leap day is gone once past")
        << "10:00 date=29.2.2024" << at("2024-02-29 09:00:00") << now
        << "2024-02-29 10:00:30;2024-03-01 00:00:30;2028-02-29 10:00:30" << QStringList{"29.02.2024 10:00"};
    // Dates are written day first: 5.3 is 5 March, already past in April 2024, so the first ring
    // is in 2025. The log writes day and hour without a leading zero and the month with one.
    QTest::newRow("yearly date")
        << "8:00 date=5.3 \"birthday\"" << at("2024-04-10 10:00:00") << now
        << "2025-03-05 08:00:30;2025-03-06 00:00:30;2026-03-05 08:00:30"
        << QStringList{"5.03.2025 8:00 birthday", "5.03.2026 8:00 birthday"};
    QTest::newRow("weekly Monday and Friday")
        << "12:00 weekly=1,5" << at("2024-04-08 09:00:00") << now << "2024-04-08 12:00:30..2024-04-15 12:00:30/86400"
        << QStringList{"8.04.2024 12:00", "12.04.2024 12:00", "15.04.2024 12:00"};
    QTest::newRow("every three days from a later date")
        << "9:00 daily=3 from=13.4.2024" << at("2024-04-10 08:00:00") << now
        << "2024-04-10 09:00:30..2024-04-19 09:00:30/86400"
        << QStringList{"13.04.2024 9:00", "16.04.2024 9:00", "19.04.2024 9:00"};
    QTest::newRow("every three days from the day it was read")
        << "9:00 daily=3" << at("2024-04-10 08:00:00") << now << "2024-04-10 09:00:30..2024-04-19 09:00:30/86400"
        << QStringList{"10.04.2024 9:00", "13.04.2024 9:00", "16.04.2024 9:00", "19.04.2024 9:00"};
    // Counting by twos from 1 April gives 1, 3, 5, 7, 9, 11, 13, so 10 April is skipped though the
    // line is read on it.
    QTest::newRow("every two days from a past date")
        << "9:00 daily=2 from=1.4.2024" << at("2024-04-10 10:00:00") << now
        << "2024-04-10 09:00:30..2024-04-14 09:00:30/86400" << QStringList{"11.04.2024 9:00", "13.04.2024 9:00"};
    // Steps of 120 minutes from 8:00 give 8:00, 10:00 and 12:00; 14:00 would lie past the end at
    // 13:00. Day 3 is Wednesday, so the next day is 17 April.
    QTest::newRow("weekly period")
        << "period=120 start=8:00 end=13:00 weekly=3" << at("2024-04-09 20:00:00") << now
        << "2024-04-10 07:00:30..2024-04-10 14:00:30/60;2024-04-17 07:59:30..2024-04-17 08:00:30/60"
        << QStringList{"10.04.2024 8:00", "10.04.2024 10:00", "10.04.2024 12:00", "17.04.2024 8:00"};
    QTest::newRow("period every other day")
        << "period=60 start=9:00 end=11:00 daily=2" << at("2024-04-10 08:00:00") << now
        << "2024-04-10 08:00:30..2024-04-12 12:00:30/60"
        << QStringList{"10.04.2024 9:00", "10.04.2024 10:00", "10.04.2024 11:00", "12.04.2024 9:00", "12.04.2024 10:00",
                       "12.04.2024 11:00"};
    // The grid is 23:00, 23:45, 0:30, 1:15. Read at 23:50, the first ring left is 0:30, which
    // belongs to 11 April, so both time and date have to carry over midnight.
    QTest::newRow("first ring past midnight keeps its time")
        << "period=45 start=23:00" << at("2024-04-10 23:50:00") << now << "2024-04-10 23:50:30..2024-04-11 01:20:30/60"
        << QStringList{"11.04.2024 0:30", "11.04.2024 1:15"};
    // The offset is added to the start: 23:50 plus 10 minutes is 0:00 of the next day, and the
    // steps of 15 minutes go on from there.
    QTest::newRow("start and offset past midnight")
        << "period=15 offset=10 start=23:50" << at("2024-04-10 10:00:00") << now
        << "2024-04-10 23:55:30..2024-04-11 00:20:30/60" << QStringList{"11.04.2024 0:00", "11.04.2024 0:15"};
    // Half a minute past the last ring is too late for it, while the next row, read at 20:00:00
    // exactly, still gets it.
    QTest::newRow("no ring after the end")
        << "period=30 start=9:00 end=20:00" << at("2024-04-10 20:00:30") << now
        << "2024-04-10 20:00:40..2024-04-11 09:00:40/60" << QStringList{"11.04.2024 9:00"};
    QTest::newRow("ring on the reference minute")
        << "period=30 start=9:00 end=20:00" << at("2024-04-10 20:00:00") << now
        << "2024-04-10 20:00:10..2024-04-11 09:00:10/60" << QStringList{"10.04.2024 20:00", "11.04.2024 9:00"};
    // The start taken from the reading time, 10:16, holds for the day of reading only; on
    // Wednesday 17 April this period begins at 0:00.
    QTest::newRow("without start a later day begins at midnight")
        << "period=60 end=12:00 weekly=3" << at("2024-04-10 10:15:30") << now
        << "2024-04-10 10:15:40..2024-04-10 12:30:40/60;2024-04-16 23:59:40..2024-04-17 02:00:40/60"
        << QStringList{"10.04.2024 10:16", "10.04.2024 11:16", "17.04.2024 0:00", "17.04.2024 1:00",
                       "17.04.2024 2:00"};
    QTest::newRow("a written start read on its minute")
        << "period=60 start=9:00 end=12:00 weekly=3" << at("2024-04-10 09:00:00") << now
        << "2024-04-10 09:00:10..2024-04-10 12:30:10/60;2024-04-16 23:59:40..2024-04-17 09:00:40/60"
        << QStringList{"10.04.2024 9:00", "10.04.2024 10:00", "10.04.2024 11:00", "10.04.2024 12:00",
                       "17.04.2024 9:00"};
    QTest::newRow("two identical lines ring once")
        << "12:00 \"a\"\n12:00 \"a\"" << at("2024-04-10 11:00:00") << now << "2024-04-10 12:00:30"
        << QStringList{"10.04.2024 12:00 a"};
    QTest::newRow("tasks of one minute in text order")
        << "12:00 \"first\"\n11:00 \"early\"\n12:00 \"second\"" << at("2024-04-10 10:00:00") << now
        << "2024-04-10 11:00:30;2024-04-10 12:00:30"
        << QStringList{"10.04.2024 11:00 early", "10.04.2024 12:00 first", "10.04.2024 12:00 second"};
    // 8 April has 9 rings from 10:00 to 18:00, 9 April has 11, and 10 April has 3 from 8:00 to
    // 10:00, together 23. One line tells them, with the first and the last moment.
    QTest::newRow("daily period from a past reference is told once")
        << "period=60 start=8:00 end=18:00 weekly=1,2,3,4,5,6,7" << at("2024-04-10 10:15:30")
        << at("2024-04-08 09:30:00") << "2024-04-10 10:15:40"
        << QStringList{"8.04.2024 10:00 [missed 23 times, the last at 10.04.2024 10:00]"};
    // The reference is an hour before the first alarm, so 1 April to 10 April count in full: 10
    // rings.
    QTest::newRow("weekly alarm from a past reference is told once")
        << "9:00 weekly=1,2,3,4,5,6,7 \"w\"" << at("2024-04-10 10:15:30") << at("2024-04-01 08:00:00")
        << "2024-04-10 10:15:40" << QStringList{"1.04.2024 9:00 w [missed 10 times, the last at 10.04.2024 9:00]"};
    QTest::newRow("one missed ring is told as usual")
        << "10:00 \"x\"" << at("2024-04-10 09:00:00") << now << "2024-04-10 09:59:30;2024-04-10 10:07:00"
        << QStringList{"10.04.2024 10:00 x"};
    // The sleep from 7:30 to 10:30:10 misses 8:00, 8:30, 9:00, 9:30 and 10:00, five rings. 10:30
    // is the present minute, so it gets a line of its own and is not a sixth miss.
    QTest::newRow("rings missed in a sleep, then the one due now")
        << "period=30 start=8:00 end=12:00" << at("2024-04-10 07:00:00") << now
        << "2024-04-10 07:30:00;2024-04-10 10:30:10"
        << QStringList{"10.04.2024 8:00 [missed 5 times, the last at 10.04.2024 10:00]", "10.04.2024 10:30"};
}

void TestReminder::schedule()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, setAt);
    QFETCH(QDateTime, reference);
    QFETCH(QString, ticks);
    QFETCH(QStringList, expected);

    Harness h;
    h.clock.set(setAt);
    const QDateTime from = reference.isValid() ? reference : setAt;
    QCOMPARE(h.reminder->setScheduler(text, from.date(), from.time()), 0);
    h.tick(ticks);
    QCOMPARE(h.log(), expected);
    QCOMPARE(h.reminder->messages().count(), expected.size());
}

// A reference may lie in the past, where it makes missed rings count, but not in the future: a
// later moment, or a missing one, is replaced by now.
void TestReminder::referenceMoment_data()
{
    QTest::addColumn<QDateTime>("given");
    QTest::addColumn<QDateTime>("reference");

    // Now is 10 April 2024, 10:15:30.
    QTest::newRow("a past day as given") << at("2024-04-01 17:00:00") << at("2024-04-01 17:00:00");
    QTest::newRow("today earlier") << at("2024-04-10 08:00:00") << at("2024-04-10 08:00:00");
    QTest::newRow("today later is now") << at("2024-04-10 12:00:00") << at("2024-04-10 10:15:30");
    QTest::newRow("a later day is now") << at("2024-04-12 08:00:00") << at("2024-04-10 10:15:30");
    QTest::newRow("no date is now") << QDateTime() << at("2024-04-10 10:15:30");
}

void TestReminder::referenceMoment()
{
    QFETCH(QDateTime, given);
    QFETCH(QDateTime, reference);
    Harness h;
    h.reminder->setScheduler(QStringLiteral("12:00"), given.date(), given.time());
    QCOMPARE(QDateTime(h.reminder->referenceDate(), h.reminder->referenceTime()), reference);
    QCOMPARE(h.reminder->planDate(), QDate(2024, 4, 10));
    QCOMPARE(h.reminder->taskText(), QStringLiteral("12:00"));
}

// The new day has to be noticed at the first tick with a later date, whatever its time. Waiting
// for a tick within 00:00 would miss three of these four rows and leave the task unplanned.
void TestReminder::newDayIsPlannedAfterMissedMidnight_data()
{
    QTest::addColumn<QString>("lastTickBefore");
    QTest::addColumn<QString>("firstTickAfter");

    QTest::newRow("tick within 00:00") << "2024-01-31 23:59:30" << "2024-02-01 00:00:30";
    QTest::newRow("slept through midnight") << "2024-01-31 23:00:00" << "2024-02-01 07:45:00";
    QTest::newRow("locked for two days") << "2024-01-31 23:00:00" << "2024-02-02 00:10:00";
    QTest::newRow("first tick just after the minute") << "2024-01-31 23:59:59" << "2024-02-01 00:01:00";
}

void TestReminder::newDayIsPlannedAfterMissedMidnight()
{
    QFETCH(QString, lastTickBefore);
    QFETCH(QString, firstTickAfter);

    Harness h;
    h.clock.set(at("2024-01-31 09:00:00"));
    h.reminder->setScheduler(QStringLiteral("10:00 date=31 \"rent\""), QDate(2024, 1, 31), QTime(9, 0));
    h.tick(QStringLiteral("2024-01-31 10:00:30;") + lastTickBefore);
    QCOMPARE(h.log(), QStringList{"31.01.2024 10:00 rent"});
    // Fired on the 31st with no 31st in February: dropped until the next plan.
    QCOMPARE(h.reminder->taskCount(), 0);

    h.tick(firstTickAfter);
    QCOMPARE(h.reminder->planDate(), at(qPrintable(firstTickAfter)).date());
    QCOMPARE(h.reminder->taskCount(), 1);
    QCOMPARE(h.reminder->firstTask()->dueDate, QDate(2024, 3, 31));
    QCOMPARE(h.reminder->firstTask()->dueTime, QTime(10, 0));
    QCOMPARE(h.log().size(), 1);
}

// The reference is 30 days back, so a task of every minute has missed over 43,000 rings. Told one
// by one they would flood the log, so the misses of a task are summed up in one line.
void TestReminder::oldReferenceIsToldInOneLinePerTask()
{
    Harness h;
    h.clock.set(at("2024-04-10 10:15:30"));
    const QString text = QStringLiteral("period=1 weekly=1,2,3,4,5,6,7 \"every minute\"\n"
                                        "period=1 daily=1 from=1.1.2024 \"daily\"\n"
                                        "period=1 date=20 \"monthly\"\n"
                                        "period=1 \"today only\"\n"
                                        "9:00 weekly=1,2,3,4,5,6,7 \"morning\"\n"
                                        "// a comment\n");
    QCOMPARE(h.reminder->setScheduler(text, QDate(2024, 3, 11), QTime(10, 15, 30)), 0);
    QCOMPARE(h.reminder->taskCount(), 5);
    h.tickAt(at("2024-04-10 10:15:40"));

    const QStringList log = h.log();
    // Four summaries and two rings of the present minute; the task "today only" adds no line.
    QCOMPARE(log.size(), 6);
    // The count used below is 824 for 11 March, which is 1440 minus the 616 minutes before 10:16,
    // then 29 days of 1440 from 12 March to 9 April, then 615 for today from 0:00 to 10:14: 43199
    // in all.
    const QString minuteRow
        = QStringLiteral("11.03.2024 10:16 every minute [missed %1 times, the last at 10.04.2024 10:14]");
    // From 10:16 to midnight, 29 whole days, and today to 10:14.
    QVERIFY2(log.contains(minuteRow.arg(824 + 29 * 1440 + 615)), qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(log.contains(QStringLiteral("11.03.2024 10:16 daily [missed %1 times, the last at 10.04.2024 10:14]")
                             .arg(824 + 29 * 1440 + 615)));
    // A later day of the month starts at the start the line was read with.
    QVERIFY(log.contains(QStringLiteral("20.03.2024 10:16 monthly [missed 824 times, the last at 20.03.2024 23:59]")));
    // 9:00 on 11 March lies before the reference, so 12 March to 10 April count: 30 mornings.
    QVERIFY(log.contains(QStringLiteral("12.03.2024 9:00 morning [missed 30 times, the last at 10.04.2024 9:00]")));
    // The rings of the present minute follow, one line each.
    QCOMPARE(log.count(QStringLiteral("10.04.2024 10:15 every minute")), 1);
    QCOMPARE(log.count(QStringLiteral("10.04.2024 10:15 daily")), 1);
    QCOMPARE(h.reminder->messages().count(), log.size());
    QCOMPARE(h.player.plays.size(), 1);
    // The one announcement asked nothing: it has eight lines.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestReminder::editedCommentKeepsThePlan()
{
    Harness h;
    h.clock.set(at("2024-04-10 10:10:00"));
    h.reminder->setScheduler(QStringLiteral("period=30 start=9:00 end=11:00 \"tea\""), QDate(2024, 4, 10),
                             QTime(10, 10));
    h.tick(QStringLiteral("2024-04-10 10:30:10"));
    const Reminder::ReminderNode *task = h.reminder->firstTask();
    QCOMPARE(task->dueTime, QTime(11, 0));

    h.clock.set(at("2024-04-10 10:40:00"));
    const QString edited = QStringLiteral("period=30 start=9:00 end=11:00 \"tea\" // kitchen");
    QCOMPARE(h.reminder->setScheduler(edited, QDate(2024, 4, 10), QTime(10, 40)), 0);
    QCOMPARE(h.reminder->taskCount(), 1);
    // Compared by address: it is the same node and not an equal new one. Text after // is no part
    // of the task, so an edit there keeps the plan and only renews the stored source line.
    QCOMPARE(h.reminder->firstTask(), task);
    QCOMPARE(task->sourceLine, edited);

    // A real change is another task.
    QCOMPARE(h.reminder->setScheduler(QStringLiteral("period=20 start=9:00 end=11:00 \"tea\""), QDate(2024, 4, 10),
                                      QTime(10, 40)),
             0);
    QCOMPARE(h.reminder->taskCount(), 1);
    // The new task is planned afresh: 9:00 plus five times 20 minutes is 10:40, the reference
    // minute itself.
    QCOMPARE(h.reminder->firstTask()->dueTime, QTime(10, 40));
}

void TestReminder::sound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<bool>("soundOff");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("plays");

    QTest::newRow("three due tasks ring once") << "10:00 \"a\"\n10:00 \"b\"\n10:00 \"c\"" << true << false << true << 1;
    QTest::newRow("muted") << "10:00 \"a\"" << true << true << true << 0;
    QTest::newRow("silent task") << "10:00 sound=0 \"a\"" << true << false << true << 0;
    // The sound depends on whether one of the due tasks wants it, not on the first task in the
    // list.
    QTest::newRow("silent task first, then one that rings")
        << "10:00 sound=0 \"a\"\n10:00 \"b\"" << true << false << true << 1;
    QTest::newRow("no settings") << "10:00 \"a\"" << false << false << true << 0;
    QTest::newRow("missing sound file") << "10:00 \"a\"" << true << false << false << 0;
}

void TestReminder::sound()
{
    QFETCH(QString, text);
    QFETCH(bool, withSettings);
    QFETCH(bool, soundOff);
    QFETCH(bool, fileExists);
    QFETCH(int, plays);

    Harness h(withSettings);
    if (!fileExists)
        QVERIFY(QFile::remove(h.sound.soundFile));
    h.reminder->setSoundOff(soundOff);
    h.clock.set(at("2024-04-10 09:00:00"));
    h.reminder->setScheduler(text, QDate(2024, 4, 10), QTime(9, 0));
    QSignalSpy rings(h.reminder.get(), &Reminder::ring);
    // Five ticks within the same minute: the tasks ring on the first and must not repeat on the
    // others.
    h.tick(QStringLiteral("2024-04-10 10:00:10..2024-04-10 10:00:50/10"));
    // The signal is emitted even where no sound is played, so muting concerns the sound alone.
    QCOMPARE(rings.count(), 1);
    QCOMPARE(h.player.plays.size(), plays);
    for (const QString &path : h.player.plays)
        QCOMPARE(path, h.sound.soundFile);
}

void TestReminder::todayTasks()
{
    Harness h;
    h.clock.set(at("2024-04-10 17:10:00"));
    h.reminder->setScheduler(QStringLiteral("period=30 start=9:00 end=18:00 \"walk\"\n20:00 \"read\"\n8:00 \"early\""),
                             QDate(2024, 4, 10), QTime(17, 10));
    h.reminder->todayAllTask();
    // At 17:10 the walk is left at 17:30 and 18:00, and 20:00 is still to come; 8:00 has passed,
    // so "early" is not listed.
    QCOMPARE(h.log(), (QStringList{frameStart, "10.04.2024 17:30 walk", "10.04.2024 18:00 walk",
                                   "10.04.2024 20:00 read", frameEnd}));
    // The frame lines get empty entries, so that an entry and its log line keep the same index.
    QCOMPARE(messageEntries(*h.reminder),
             (QStringList{"", "period=30 start=9:00 end=18:00 \"walk\"", "period=30 start=9:00 end=18:00 \"walk\"",
                          "20:00 \"read\"", ""}));
    // The listing ran on a copy: the tasks keep their plans.
    QCOMPARE(h.reminder->firstTask()->dueTime, QTime(17, 30));
    QCOMPARE(h.reminder->taskCount(), 3);
    QCOMPARE(h.player.plays.size(), 1);
    QVERIFY(h.reminder->logDialog()->isVisible());
}

// The settings test makes its own log modal; a secondary reminder leaves its master's alone.
void TestReminder::logModalOnlyForItsOwnLog()
{
    Harness h;
    QVERIFY(!h.reminder->logDialog()->isModal());
    // Declared after the harness and so destroyed before it, while the reminder whose log it uses
    // still lives.
    Reminder secondary(nullptr, h.sound.settings.get(), h.reminder.get());
    QCOMPARE(secondary.logDialog(), h.reminder->logDialog());
    secondary.setLogModal(true);
    QVERIFY(!h.reminder->logDialog()->isModal());
    // The same call through the base type, as code that knows just a scheduler would make it. This
    // reminder owns its log, so here the mode does change.
    ReminderScheduler &scheduler = *h.reminder;
    scheduler.setLogModal(true);
    QVERIFY(h.reminder->logDialog()->isModal());
    scheduler.setLogModal(false);
    QVERIFY(!h.reminder->logDialog()->isModal());
}

void TestReminder::todayTasksWithNothingLeft()
{
    Harness h;
    h.clock.set(at("2024-04-10 21:00:00"));
    h.reminder->setScheduler(QStringLiteral("20:00 \"read\""), QDate(2024, 4, 10), QTime(21, 0));
    QSignalSpy rings(h.reminder.get(), &Reminder::ring);
    h.reminder->todayAllTask();
    // The frame is written even with nothing between its lines, but an empty list gives no ring
    // and no sound and does not open the window.
    QCOMPARE(h.log(), (QStringList{frameStart, frameEnd}));
    QCOMPARE(rings.count(), 0);
    QVERIFY(h.reminder->logDialog()->isHidden());
    QVERIFY(h.player.plays.isEmpty());
}

void TestReminder::todayTasksButtonUsesTheLog()
{
    Harness h;
    // 1 turns on the floating button for announcements. A list asked for from the log window
    // itself still goes straight to the log, so no button is created.
    h.sound.settings->setIValue(sidReminderSpriteWindow, 1);
    h.clock.set(at("2024-04-10 17:10:00"));
    h.reminder->setScheduler(QStringLiteral("20:00 \"read\""), QDate(2024, 4, 10), QTime(17, 10));
    h.reminder->showReminderLog();
    emit h.reminder->logDialog()->userButtonReleased();
    QCOMPARE(h.log(), (QStringList{frameStart, "10.04.2024 20:00 read", frameEnd}));
    QVERIFY(!h.reminder->floatingButton());
}

void TestReminder::delay()
{
    Harness h;
    h.clock.set(at("2024-04-10 10:00:00"));
    QSignalSpy icon(h.reminder.get(), &Reminder::needUpdateDelayIcon);
    h.reminder->setDelay(5, QStringLiteral("tea is ready"));
    // The signal carries the seconds left: 300 at once, 240 after a minute and 1 at 10:04:59.
    // takeFirst() uses the signals up one by one, so their order is checked too.
    QCOMPARE(icon.takeFirst().at(0).toInt(), 300);
    QCOMPARE(h.reminder->delayEnd(), at("2024-04-10 10:05:00"));

    h.tick(QStringLiteral("2024-04-10 10:01:00;2024-04-10 10:04:59"));
    QCOMPARE(icon.takeFirst().at(0).toInt(), 240);
    QCOMPARE(icon.takeFirst().at(0).toInt(), 1);
    QVERIFY(h.log().isEmpty());

    h.tick(QStringLiteral("2024-04-10 10:05:00..2024-04-10 10:10:00/60"));
    // Of the ticks from 10:05 on only the first sends 0 and logs the text; after it the delay is
    // over.
    QCOMPARE(icon.count(), 1);
    QCOMPARE(icon.takeFirst().at(0).toInt(), 0);
    QCOMPARE(h.log(), QStringList{"10.04.2024 10:05 tea is ready"});
    // No task stands behind this line, so its entry is a marker, by which a delay can be told from
    // a task later.
    QCOMPARE(messageEntries(*h.reminder), QStringList{Reminder::delayMarker()});
    QCOMPARE(h.player.plays.size(), 1);
    QVERIFY(h.reminder->logDialog()->isVisible());
}

void TestReminder::delayOfZeroCancels()
{
    Harness h;
    h.clock.set(at("2024-04-10 10:00:00"));
    QSignalSpy icon(h.reminder.get(), &Reminder::needUpdateDelayIcon);
    h.reminder->setDelay(5, QStringLiteral("tea"));
    h.tickAt(at("2024-04-10 10:01:00"));
    h.reminder->setDelay(0, QStringLiteral("tea"));
    QCOMPARE(icon.last().at(0).toInt(), 0);
    const int emitted = icon.count();
    h.tick(QStringLiteral("2024-04-10 10:01:30..2024-04-10 10:10:30/60"));
    QCOMPARE(icon.count(), emitted);
    QVERIFY(h.log().isEmpty());
    QVERIFY(h.player.plays.isEmpty());
}

// 20 lines are the most that open the log unasked. With 21 the reminder asks first, and a No drops
// the new lines and leaves the window closed.
void TestReminder::manyLinesAsk_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("shown");

    QTest::newRow("20 lines open the log") << 20 << false << false << 20;
    QTest::newRow("21 lines, open them") << 21 << true << true << 21;
    QTest::newRow("21 lines, drop them") << 21 << false << true << 0;
}

void TestReminder::manyLinesAsk()
{
    QFETCH(int, lines);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(int, shown);

    Harness h;
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("10:00 \"task %1\"\n").arg(i);
    h.clock.set(at("2024-04-10 09:00:00"));
    h.reminder->setScheduler(text, QDate(2024, 4, 10), QTime(9, 0));
    QmrTest::env().presenter.yesNoAnswers.enqueue(answer);
    h.tickAt(at("2024-04-10 10:00:05"));
    QCOMPARE(
        ReminderTest::countBoxes(QStringLiteral("Log has additional %1 lines. Log window may open slowly.").arg(lines)),
        asked ? 1 : 0);
    QCOMPARE(h.reminder->logDialog()->isVisible(), shown > 0);
    QCOMPARE(h.log().size(), shown);
    // Every line left in the log keeps its task.
    QCOMPARE(h.reminder->messages().count(), shown);

    // A later line is still found by its own line number.
    h.reminder->setScheduler(QStringLiteral("10:30 \"later\""), QDate(2024, 4, 10), QTime(10, 0, 5));
    QSignalSpy show(h.reminder.get(), &Reminder::needShowTaskByFullText);
    h.tickAt(at("2024-04-10 10:30:05"));
    h.reminder->gotoTaskInTree(h.reminder->logDialog()->lineNumber(true));
    QCOMPARE(show.count(), 1);
    QCOMPARE(show.at(0).at(0).toString(), QStringLiteral("10:30 \"later\""));
}

void TestReminder::goToLine()
{
    Harness h;
    h.clock.set(at("2024-04-10 09:00:00"));
    h.reminder->setScheduler(QStringLiteral("10:00 \"a\"\n10:00 \"b\""), QDate(2024, 4, 10), QTime(9, 0));
    h.reminder->setDelay(1, QStringLiteral("up"));
    // The delay ran out at 9:01, an hour before this tick. It is logged with the moment it was
    // due, but behind the tasks.
    h.tickAt(at("2024-04-10 10:00:05"));
    h.reminder->todayAllTask();
    QCOMPARE(h.log(), (QStringList{"10.04.2024 10:00 a", "10.04.2024 10:00 b", "10.04.2024 9:01 up", frameStart,
                                   frameEnd}));

    QSignalSpy task(h.reminder.get(), &Reminder::needShowTaskByFullText);
    QSignalSpy delay(h.reminder.get(), &Reminder::needShowDelayDlg);
    // -1 and 5 lie outside the log, 0 and 1 are tasks, 2 is the delay, 3 and 4 are the frame. So
    // the seven calls give two task signals, one delay signal and otherwise nothing.
    for (int line : {-1, 0, 1, 2, 3, 4, 5})
        h.reminder->gotoTaskInTree(line);
    QCOMPARE(task.count(), 2);
    QCOMPARE(task.at(0).at(0).toString(), QStringLiteral("10:00 \"a\""));
    QCOMPARE(task.at(1).at(0).toString(), QStringLiteral("10:00 \"b\""));
    QCOMPARE(delay.count(), 1);

    // The log's own Go to reaches the task of the cursor's line.
    LogDialog *log = h.reminder->logDialog();
    QTextCursor cursor(log->editBox()->document()->findBlockByNumber(1));
    log->editBox()->setTextCursor(cursor);
    log->goToPressed();
    QCOMPARE(task.count(), 3);
    QCOMPARE(task.at(2).at(0).toString(), QStringLiteral("10:00 \"b\""));

    // Cleared, the log forgets its lines.
    log->clearText();
    QVERIFY(h.reminder->messages().count() == 0);
    h.reminder->gotoTaskInTree(0);
    QCOMPARE(task.count(), 3);
}

void TestReminder::floatingButtonAnnounces()
{
    Harness h;
    h.sound.settings->setIValue(sidReminderSpriteWindow, 1);
    h.sound.settings->setPValue(sidReminderSpriteWindowSize, 150, 70);
    // Switch, size and place are given before the ring, so that the button comes up with them at
    // the first announcement.
    h.reminder->setSpritePosition(QPoint(40, 50));
    h.clock.set(at("2024-04-10 09:00:00"));
    h.reminder->setScheduler(QStringLiteral("10:00 \"a\"\n10:00 \"b\""), QDate(2024, 4, 10), QTime(9, 0));
    h.tickAt(at("2024-04-10 10:00:05"));

    ReminderFloatingButton *button = h.reminder->floatingButton();
    QVERIFY(button);
    QVERIFY(button->isVisible());
    // The button stands in for the log: the window stays hidden, and the number on the button is
    // the count of waiting lines.
    QVERIFY(h.reminder->logDialog()->isHidden());
    QCOMPARE(button->count(), 2);
    QCOMPARE(button->countLabel()->text(), QStringLiteral("2"));
    QCOMPARE(button->size(), QSize(150, 70));
    QCOMPARE(button->pos(), QPoint(40, 50));
    QVERIFY(ReminderFloatingButton::shownButtons().contains(button));

    // Moved by the user and clicked: the log opens with the lines and the place is kept.
    button->move(300, 200);
    button->gotoLog();
    QVERIFY(button->isHidden());
    QVERIFY(h.reminder->logDialog()->isVisible());
    QCOMPARE(h.log().size(), 2);
    // The new place is kept twice: in the reminder, where the next announcement below uses it, and
    // in the global window state, which outlives the reminder.
    QCOMPARE(h.reminder->spritePosition(), QPoint(300, 200));
    QCOMPARE(reminderWindowState().spritePosition, QPoint(300, 200));

    // The delay runs out: a button without a number; hiding the log closes it.
    h.reminder->setDelay(1, QStringLiteral("up"));
    h.tickAt(at("2024-04-10 10:01:05"));
    QVERIFY(button->isVisible());
    QVERIFY(button->countLabel()->isHidden());
    QCOMPARE(button->pos(), QPoint(300, 200));
    h.reminder->logDialog()->hide();
    QVERIFY(button->isHidden());
}

// A message is shown literally, character for character. Read as HTML, these rows would fetch a
// picture, draw a table, turn bold or lose their entities.
void TestReminder::messagesAreShownAsText_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("remote picture") << "<img src=\"http://127.0.0.1:9/track.png\">see";
    QTest::newRow("escaped markup of the substitution table") << "\\<img src=http://127.0.0.1:9/t.png\\>";
    QTest::newRow("bold and a table") << "<b>bold</b><table><tr><td>x</td></tr></table>";
    QTest::newRow("entity") << "&lt;b&gt; &amp;";
}

void TestReminder::messagesAreShownAsText()
{
    QFETCH(QString, message);
    Harness h;
    h.clock.set(at("2024-04-10 09:00:00"));
    // A double quote in the message would end it early, so taskMessageForLine() first brings it
    // into the form a line needs.
    QCOMPARE(h.reminder->setScheduler(QStringLiteral("10:00 \"%1\"").arg(taskMessageForLine(message)),
                                      QDate(2024, 4, 10), QTime(9, 0)),
             0);
    h.tickAt(at("2024-04-10 10:00:05"));
    QVERIFY(h.reminder->logDialog()->isVisible());

    const QTextDocument *document = h.reminder->logDialog()->editBox()->document();
    QCOMPARE(document->toPlainText().simplified(), QStringLiteral("10.04.2024 10:00 ") + message.simplified());
    // The plain text alone would not reveal formatting, so the runs of characters are also checked
    // for pictures and bold type.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QVERIFY(!it.fragment().charFormat().isImageFormat());
            QVERIFY(it.fragment().charFormat().fontWeight() <= QFont::Normal);
        }
    }
    // Plain text exported to HTML has its angle brackets escaped, so a raw tag here would mean a
    // real picture.
    QVERIFY(!document->toHtml().contains(QLatin1String("<img"), Qt::CaseInsensitive));
}

void TestReminder::secondarySharesTheLog()
{
    Harness h;
    Reminder secondary(nullptr, h.sound.settings.get(), h.reminder.get());
    QVERIFY(secondary.isSecondary());
    QCOMPARE(secondary.logDialog(), h.reminder->logDialog());

    // "Tasks from Date": the day's tasks from 00:00, one tick, and the tasks forgotten.
    h.clock.set(at("2024-04-10 10:15:30"));
    QCOMPARE(secondary.setScheduler(QStringLiteral("8:00 \"breakfast\"\n12:00 \"lunch\""), QDate(2024, 4, 10),
                                    QTime(0, 0)),
             0);
    // The reference 00:00 makes 8:00 a missed ring at 10:15, while 12:00 is still ahead.
    // clear(false) then drops the tasks, so lunch cannot ring later, and leaves the log line in
    // place.
    secondary.iterate();
    secondary.clear(false);
    QCOMPARE(h.log(), QStringList{"10.04.2024 8:00 breakfast"});
    // The entry is stored with the main reminder, since the log and its line numbers are shared.
    QCOMPARE(messageEntries(*h.reminder), QStringList{"8:00 \"breakfast\""});
    QCOMPARE(secondary.taskCount(), 0);

    // A secondary never empties the shared log.
    secondary.clear(true);
    QCOMPARE(h.log().size(), 1);
}

void TestReminder::clearEmptiesTasksAndLog()
{
    Harness h;
    h.clock.set(at("2024-04-10 09:00:00"));
    h.reminder->setScheduler(QStringLiteral("9:30 \"a\"\n10:00 \"b\"\nx"), QDate(2024, 4, 10), QTime(9, 0));
    QVERIFY(!h.reminder->errorText().isEmpty());
    h.tickAt(at("2024-04-10 09:30:05"));
    QSignalSpy cleared(h.reminder->logDialog(), &LogDialog::cleared);
    h.reminder->clear(true);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(h.reminder->taskCount(), 0);
    QVERIFY(h.reminder->taskText().isEmpty());
    QVERIFY(h.reminder->errorText().isEmpty());
    QVERIFY(h.log().isEmpty());
    QCOMPARE(h.reminder->messages().count(), 0);
}

void TestReminder::logSizeIsKept()
{
    // Set before the harness is built, since the log takes its size when it is created.
    reminderWindowState().logWidth = 500;
    reminderWindowState().logHeight = 333;
    {
        Harness h;
        LogDialog *log = h.reminder->logDialog();
        QCOMPARE(log->size(), QSize(500, 333));
        QCOMPARE(log->windowTitle(), QStringLiteral("Reminder messages"));
        QCOMPARE(log->userButton()->text(), QStringLiteral("Today tasks"));
        h.reminder->showReminderLog();
        log->resize(610, 420);
        // Gives a pending resize event the chance to reach the log before the state is read.
        QCoreApplication::processEvents();
        QCOMPARE(reminderWindowState().logWidth, 610);
        QCOMPARE(reminderWindowState().logHeight, 420);
    }
    // Built after the first harness is gone, so the size can reach this log only through the
    // global state.
    Harness next;
    QCOMPARE(next.reminder->logDialog()->size(), QSize(610, 420));
    reminderWindowState() = ReminderWindowState();
}

QMR_TEST_MAIN(TestReminder)
#include "tst_reminder.moc"
