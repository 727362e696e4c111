#pragma once

// The reminder scheduler as far as the document core needs it: it keeps what
// the document hands it and records every call; nothing is scheduled yet.

#include "reminderscheduler.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class Settings;

class Reminder : public ReminderScheduler
{
public:
    // Without a master a main scheduler; with one it shares the master's log.
    Reminder(QWidget *widget, Settings *settings, Reminder *master);

    int setScheduler(const QString &taskText, const QDate &date, const QTime &time, bool flag = false) override;
    QString errorText() const override { return m_errorText; }
    void iterate() override;
    void clear(bool withLog) override;
    void todayAllTask() override;
    void showReminderLog() override;
    void setDelay(int minutes, const QString &text) override;
    void setSoundFileName(const QString &name) override;
    void setSoundOff(bool off) override;
    void setSpritePosition(const QPoint &position) override;
    void installEventFilters(QObject *filter) override;

    Reminder *master() const { return m_master; }
    QString taskText() const { return m_taskText; }
    QString soundFileName() const { return m_soundFileName; }
    bool isSoundOff() const { return m_soundOff; }
    QPoint spritePosition() const { return m_spritePosition; }
    // One line per call, the operation's name first.
    QStringList calls;

private:
    QPointer<QWidget> m_widget;
    Settings *m_settings;
    Reminder *m_master;
    QString m_taskText;
    QString m_errorText;
    QString m_soundFileName;
    bool m_soundOff = false;
    QPoint m_spritePosition;
};

// Makes the documents of main windows build their schedulers from this class.
void installReminderFactory();
