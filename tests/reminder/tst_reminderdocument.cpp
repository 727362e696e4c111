/*
 * Drives a whole document through its reminder life: task text is wrapped in a data file, the file
 * gets a chosen modification time, the document loads it under a fake clock, and one-second ticks
 * are then delivered by hand. Results are read back from the reminder's log, its planned tasks,
 * the sounds played and the message boxes. The message boxes live in a shared test environment
 * that is cleared before each test, so the box counts start from zero.
 */
#include "qmrtest.h"

#include "datafiletesthelpers.h"
#include "reminderharness.h"

#include <QFile>

using ReminderTest::at;

namespace {

// The newline added after the tasks ends the last line and is not part of the task text, which
// loads back exactly as passed in.
QByteArray fileWithTasks(const QByteArray &tasks)
{
    return DataFileTest::withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--0[01.03.2020]-->R"
                                     "\n<!--1-->__reminder\n"
                                     + tasks + "\n<!--1-->A");
}

// A main window's document with the real reminders, its sound file in place.
struct WindowDocument
{
    WindowDocument()
    {
        doc.settings.setSValue(sidReminderSoundFile, sound.soundFile);
        // With the start listing off, a load with nothing due leaves the log empty. A test that
        // wants the listing must switch it on before load().
        doc.settings.setIValue(sidReminderSpriteWindow, 0);
        doc.settings.setIValue(sidReminderShowAllTaskOnStart, 0);
    }
    Reminder *reminder() const { return dynamic_cast<Reminder *>(doc->reminder()); }
    Reminder *dateReminder() const { return dynamic_cast<Reminder *>(doc->dateReminder()); }
    QStringList log() const { return ReminderTest::logLines(*reminder()); }
    void tickAt(const char *moment)
    {
        // The clock moves first, because the tick is judged against the new time.
        clock.set(at(moment));
        doc->timer1000();
    }
    // The modification time stands for the moment up to which tasks were already handled; its date
    // becomes the reference date.
    int load(const QByteArray &tasks, const QDateTime &fileTime)
    {
        const QString path = DataFileTest::writeBytes(QStringLiteral("tasks.qmr"), fileWithTasks(tasks));
        QFile file(path);
        // setFileTime() needs an open file, and ReadWrite keeps the bytes just written where
        // WriteOnly alone would truncate them. The -10 cannot be mistaken for the expected result
        // of 1.
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(fileTime, QFileDevice::FileModificationTime))
            return -10;
        file.close();
        return doc->loadData(path, nullptr, 0, nullptr, nullptr, false);
    }

    // Declared before doc, so these exist when the document is built and outlive it on
    // destruction.
    ReminderTest::TestClock clock;
    ReminderTest::CountingPlayer player;
    ReminderTest::SoundSettings sound;
    DataFileTest::Document doc{DataFileTest::Kind::OfWindow};
};

} // namespace

class TestReminderDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ReminderTest::registerKeyActions();
        installReminderFactory();
    }
    void init() { QmrTest::env().clearRecords(); }

    void loadAnnouncesWhatFellDue();
    void lockedOverMidnight();
    void tasksFromDate();
    void errorsAreReported();
};

void TestReminderDocument::loadAnnouncesWhatFellDue()
{
    WindowDocument w;
    w.doc.settings.setIValue(sidReminderShowAllTaskOnStart, 1);
    w.clock.set(at("2024-04-10 10:15:30"));
    QCOMPARE(w.load("9:00 weekly=1,2,3,4,5,6,7 \"stand-up\"\n12:00 \"lunch\"", at("2024-04-08 17:00:00")), 1);
    QVERIFY(w.reminder());
    QCOMPARE(w.reminder()->taskText(), QStringLiteral("9:00 weekly=1,2,3,4,5,6,7 \"stand-up\"\n12:00 \"lunch\""));
    QCOMPARE(w.reminder()->referenceDate(), QDate(2024, 4, 8));

    // The rest of today is listed at once, and the first tick tells what fell due since the file was written.
    const QString missed = QStringLiteral("9.04.2024 9:00 stand-up [missed 2 times, the last at 10.04.2024 9:00]");
    // The file dates from 8 April 17:00, after that day's 9:00, so only 9 and 10 April count as
    // missed: two times, shown under the first.
    QCOMPARE(w.log(), (QStringList{"---------------Today tasks----------------", missed, "10.04.2024 12:00 lunch",
                                   "------------------------------------------"}));
    w.tickAt("2024-04-10 10:15:31");
    // The listing takes four lines, so later announcements start at index 4.
    QCOMPARE(w.log().mid(4), QStringList{missed});
    w.tickAt("2024-04-10 12:00:01");
    QCOMPARE(w.log().mid(4), (QStringList{missed, "10.04.2024 12:00 lunch"}));
    QCOMPARE(w.player.plays, (QStringList{w.sound.soundFile, w.sound.soundFile, w.sound.soundFile}));
}

void TestReminderDocument::lockedOverMidnight()
{
    WindowDocument w;
    w.clock.set(at("2024-01-31 08:00:00"));
    QCOMPARE(w.load("10:00 date=31 \"rent\"", at("2024-01-31 07:00:00")), 1);
    w.tickAt("2024-01-31 10:00:02");
    // Once announced, the task leaves the plan, since the 31st does not come again that day.
    QCOMPARE(w.reminder()->taskCount(), 0);

    // Locked across midnight: no tick reaches the reminder.
    w.doc.window.reminderLocked = true;
    w.tickAt("2024-01-31 23:59:59");
    w.tickAt("2024-02-01 00:00:10");
    w.tickAt("2024-02-01 00:00:50");
    QCOMPARE(w.reminder()->taskCount(), 0);

    // The first tick after unlocking plans the new day.
    w.doc.window.reminderLocked = false;
    w.tickAt("2024-02-01 09:30:00");
    QCOMPARE(w.reminder()->taskCount(), 1);
    // February has no 31st, so the next date is 31 March.
    QCOMPARE(w.reminder()->firstTask()->dueDate, QDate(2024, 3, 31));
    w.tickAt("2024-03-31 10:00:01");
    QCOMPARE(w.log(), (QStringList{"31.01.2024 10:00 rent", "31.03.2024 10:00 rent"}));
}

void TestReminderDocument::tasksFromDate()
{
    WindowDocument w;
    w.clock.set(at("2024-04-10 10:15:30"));
    QCOMPARE(w.load("8:00 weekly=1 \"monday\"\n9:00 \"daily\"", at("2024-04-10 10:00:00")), 1);
    QVERIFY(w.doc->tasksFromDate(QDate(2024, 4, 1)));
    // The secondary writes into the main log and keeps no task.
    QCOMPARE(w.log(), (QStringList{"1.04.2024 8:00 monday [missed 2 times, the last at 8.04.2024 8:00]",
                                   "10.04.2024 9:00 daily"}));
    QCOMPARE(w.dateReminder()->taskCount(), 0);
    QCOMPARE(w.reminder()->taskCount(), 2);
    QVERIFY(w.reminder()->logDialog()->isVisible());
}

void TestReminderDocument::errorsAreReported()
{
    WindowDocument w;
    w.clock.set(at("2024-04-10 10:15:30"));
    // Minute 60 is out of range, yet the load still succeeds.
    QCOMPARE(w.load("9:60 \"bad\"\n12:00 \"good\"", at("2024-04-10 10:00:00")), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).title, QStringLiteral("Reminder errors"));
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).text,
             QStringLiteral("Time is invalid\ncolumn 0 in \"9:60 \"bad\"\"\n"));
    // The good line is planned all the same.
    QCOMPARE(w.reminder()->taskCount(), 1);
    // The bad line is still in the text, so reloading fails and shows a second box.
    QVERIFY(!w.doc->reloadReminderTasks());
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 2);
}

// The moc include after this is needed because the Q_OBJECT class is declared in a source file.
QMR_TEST_MAIN(TestReminderDocument)
#include "tst_reminderdocument.moc"
