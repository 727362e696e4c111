#include "reminder.h"

#include <QDate>
#include <QTime>
#include <QWidget>

#include <memory>

Reminder::Reminder(QWidget *widget, Settings *settings, Reminder *master)
    : m_widget(widget)
    , m_settings(settings)
    , m_master(master)
{
}

int Reminder::setScheduler(const QString &taskText, const QDate &date, const QTime &time, bool)
{
    m_taskText = taskText;
    m_errorText.clear();
    calls.append(QStringLiteral("setScheduler %1 %2").arg(date.toString(Qt::ISODate), time.toString(Qt::ISODate)));
    return 0;
}

void Reminder::iterate()
{
    calls.append(QStringLiteral("iterate"));
}

void Reminder::clear(bool withLog)
{
    m_taskText.clear();
    m_errorText.clear();
    calls.append(QStringLiteral("clear %1").arg(withLog ? 1 : 0));
}

void Reminder::todayAllTask()
{
    calls.append(QStringLiteral("todayAllTask"));
}

void Reminder::showReminderLog()
{
    calls.append(QStringLiteral("showReminderLog"));
}

void Reminder::setDelay(int minutes, const QString &text)
{
    calls.append(QStringLiteral("setDelay %1 %2").arg(minutes).arg(text));
}

void Reminder::setSoundFileName(const QString &name)
{
    m_soundFileName = name;
    calls.append(QStringLiteral("setSoundFileName %1").arg(name));
}

void Reminder::setSoundOff(bool off)
{
    m_soundOff = off;
    calls.append(QStringLiteral("setSoundOff %1").arg(off ? 1 : 0));
}

void Reminder::setSpritePosition(const QPoint &position)
{
    m_spritePosition = position;
    calls.append(QStringLiteral("setSpritePosition %1 %2").arg(position.x()).arg(position.y()));
}

void Reminder::installEventFilters(QObject *)
{
    calls.append(QStringLiteral("installEventFilters"));
}

void installReminderFactory()
{
    setReminderSchedulerFactory([](QWidget *mainWindow, Settings *settings, ReminderScheduler *master) {
        return std::unique_ptr<ReminderScheduler>(
            std::make_unique<Reminder>(mainWindow, settings, dynamic_cast<Reminder *>(master)));
    });
}
