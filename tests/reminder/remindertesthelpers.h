#pragma once

// What the reminder's tests share: a clock they set and advance, a sound
// player that counts, and a settings table whose sound file exists.

#include "keyaction.h"
#include "qmrtest.h"
#include "reminderclock.h"
#include "reminderkeyactions.h"
#include "remindersound.h"
#include "settings.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace ReminderTest {

class TestClock : public ReminderClock
{
public:
    TestClock() { setReminderClock(this); }
    ~TestClock() override { setReminderClock(nullptr); }
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    QDateTime now() const override { return m_now; }
    void set(const QDateTime &moment) { m_now = moment; }
    void set(const QDate &date, const QTime &time) { m_now = QDateTime(date, time); }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now = QDateTime(QDate(2024, 4, 10), QTime(10, 15, 30));
};

class CountingPlayer : public ReminderSoundPlayer
{
public:
    CountingPlayer() { setReminderSoundPlayer(this); }
    ~CountingPlayer() override { setReminderSoundPlayer(nullptr); }
    CountingPlayer(const CountingPlayer &) = delete;
    CountingPlayer &operator=(const CountingPlayer &) = delete;

    void play(const QString &path) override { plays.append(path); }
    QStringList plays;
};

// A settings table of a main window: its sound file lies in a folder of its own.
struct SoundSettings
{
    SoundSettings()
    {
        soundFile = folder.filePath(QStringLiteral("ring.wav"));
        QFile file(soundFile);
        if (file.open(QIODevice::WriteOnly))
            file.write("RIFF");
        settings = std::make_unique<Settings>();
        settings->setSValue(sidReminderSoundFile, soundFile);
        settings->setIValue(sidReminderSpriteWindow, 0);
    }

    QTemporaryDir folder;
    QString soundFile;
    std::unique_ptr<Settings> settings;
};

// How many of the boxes shown so far hold the text.
inline int countBoxes(const QString &fragment)
{
    int count = 0;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        count += box.text.contains(fragment) ? 1 : 0;
    return count;
}

inline void registerKeyActions()
{
    ComponentKeyActionRegistrations registrations;
    registrations.reminderTask = registerReminderTaskKeyActions;
    setComponentKeyActionRegistrations(registrations);
    registerAllKeyActions();
}

} // namespace ReminderTest
