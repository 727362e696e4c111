/*
 * Gives document tests a scheduler whose use can be read back afterwards. An operation that acts
 * on the scheduler appends a line to the public list calls, and arguments a test may want later,
 * such as the task text or the sound file name, are also kept in fields behind getters.
 * installRecordingReminders() has to run before the documents under test build their schedulers,
 * because it replaces the factory that makes them.
 */
#pragma once

// A scheduler that only records what the document asks of it, one line per
// call with the operation's name first, so that the document's tests see
// the calls without running a real reminder.

#include "reminderscheduler.h"

#include <QDate>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class RecordingReminder : public ReminderScheduler
{
public:
    RecordingReminder(QWidget *, Settings *, RecordingReminder *master) : m_master(master) {}

    // The task text goes only into the field behind taskText(), not into the recorded line, and
    // the last parameter is ignored. The result is 0 for every input, and m_errorText is cleared
    // here and in clear() but never filled.
    int setScheduler(const QString &taskText, const QDate &date, const QTime &time, bool = false) override
    {
        m_taskText = taskText;
        m_errorText.clear();
        calls.append(QStringLiteral("setScheduler %1 %2").arg(date.toString(Qt::ISODate), time.toString(Qt::ISODate)));
        return 0;
    }
    QString errorText() const override { return m_errorText; }
    void iterate() override { calls.append(QStringLiteral("iterate")); }
    void clear(bool withLog) override
    {
        m_taskText.clear();
        m_errorText.clear();
        calls.append(QStringLiteral("clear %1").arg(withLog ? 1 : 0));
    }
    void todayAllTask() override { calls.append(QStringLiteral("todayAllTask")); }
    void showReminderLog() override { calls.append(QStringLiteral("showReminderLog")); }
    void setDelay(int minutes, const QString &text) override
    {
        // The text is filled in by the second arg() call, so a place marker inside it stays as it
        // is: 5 and "a %1" give "setDelay 5 a %1".
        calls.append(QStringLiteral("setDelay %1 %2").arg(minutes).arg(text));
    }
    void setSoundFileName(const QString &name) override
    {
        m_soundFileName = name;
        calls.append(QStringLiteral("setSoundFileName %1").arg(name));
    }
    void setSoundOff(bool off) override
    {
        m_soundOff = off;
        calls.append(QStringLiteral("setSoundOff %1").arg(off ? 1 : 0));
    }
    void setSpritePosition(const QPoint &position) override
    {
        m_spritePosition = position;
        calls.append(QStringLiteral("setSpritePosition %1 %2").arg(position.x()).arg(position.y()));
    }
    void installEventFilters(QObject *) override { calls.append(QStringLiteral("installEventFilters")); }

    RecordingReminder *master() const { return m_master; }
    QString taskText() const { return m_taskText; }
    QString soundFileName() const { return m_soundFileName; }
    bool isSoundOff() const { return m_soundOff; }
    QPoint spritePosition() const { return m_spritePosition; }
    QStringList calls;

private:
    RecordingReminder *m_master;
    QString m_taskText;
    QString m_errorText;
    QString m_soundFileName;
    bool m_soundOff = false;
    QPoint m_spritePosition;
};

// Makes the documents of main windows build schedulers of type T, a RecordingReminder.
template<typename T = RecordingReminder>
void installRecordingReminders()
{
    setReminderSchedulerFactory([](QWidget *mainWindow, Settings *settings, ReminderScheduler *master) {
        // T needs a constructor with these three parameters. The dynamic_cast passes a null master
        // when there is none or when it is not a RecordingReminder.
        return std::unique_ptr<ReminderScheduler>(
            std::make_unique<T>(mainWindow, settings, dynamic_cast<RecordingReminder *>(master)));
    });
}
