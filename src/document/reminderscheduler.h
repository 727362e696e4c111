#pragma once

// What a document uses of its two reminder schedulers. The reminder library
// implements it and installs a factory; with no factory installed a document
// has no schedulers.

#include <QString>

#include <functional>
#include <memory>

class QDate;
class QObject;
class QPoint;
class QTime;
class QWidget;
class Settings;

class ReminderScheduler
{
public:
    virtual ~ReminderScheduler();

    // Replaces the task text and plans from the date and time; negative when
    // the text has errors, which errorText then describes.
    virtual int setScheduler(const QString &taskText, const QDate &date, const QTime &time, bool flag = false) = 0;
    virtual QString errorText() const = 0;
    // One tick: the re-plan at midnight, due tasks and the delay countdown.
    virtual void iterate() = 0;
    virtual void clear(bool withLog) = 0;
    virtual void todayAllTask() = 0;
    virtual void showReminderLog() = 0;
    virtual void setDelay(int minutes, const QString &text) = 0;
    virtual void setSoundFileName(const QString &name) = 0;
    virtual void setSoundOff(bool off) = 0;
    virtual void setSpritePosition(const QPoint &position) = 0;
    virtual void installEventFilters(QObject *filter) = 0;
    // Whether the log window blocks the windows below it (the settings
    // dialog's test shows it above a modal dialog). A scheduler without a
    // log window of its own has nothing to change.
    virtual void setLogModal(bool modal);
};

// Makes a scheduler for a main window; without a master it is a main
// scheduler with a log of its own, with one it shares the master's.
using ReminderSchedulerFactory =
    std::function<std::unique_ptr<ReminderScheduler>(QWidget *mainWindow, Settings *settings, ReminderScheduler *master)>;

void setReminderSchedulerFactory(ReminderSchedulerFactory factory);
// Null while no factory is installed.
std::unique_ptr<ReminderScheduler> createReminderScheduler(QWidget *mainWindow, Settings *settings,
                                                           ReminderScheduler *master);
