#pragma once

// The main window's reminder commands: the task list edited in the task
// editor and written back into the reminder theme, a delay handed to the
// scheduler, the sound switch, the replay of the tasks from a date, the lock,
// and the delay countdown on the window's icons. The three dialogs are made
// on first use and made again after a face change deleted them.

#include <QObject>
#include <QPointer>
#include <QString>

class DateDlg;
class DelayDlg;
class LinkListView;
class NewReminderTaskDlg;
class QAction;
class QDialog;
class QWidget;
class QmrAction;
class Settings;

// What the reminder commands need of their main window.
class ReminderCommandsHost
{
public:
    virtual ~ReminderCommandsHost();
    // The parent of the dialogs and the window whose icon shows the delay.
    virtual QWidget *reminderWindow() = 0;
    virtual LinkListView *reminderView() = 0;
    // The window's own settings.
    virtual Settings *reminderSettings() = 0;
    // Runs the dialog modally: a QDialog::DialogCode.
    virtual int runDialog(QDialog &dialog) = 0;
    // The window's action of the command ("DelayTask", "ReminderSoundOff", "LockReminder"), or null.
    virtual QmrAction *reminderAction(const QString &name) = 0;
    virtual void updateCaption() = 0;
    // The application's saved state keeps the sound switch for the next start.
    virtual void rememberReminderSoundOff(bool off) = 0;
    // The delay ran out: the program icon again, after the window's icon countdown.
    virtual void restoreProgramIcon() = 0;
};

class ReminderCommands : public QObject
{
    Q_OBJECT
public:
    explicit ReminderCommands(ReminderCommandsHost &host, QObject *parent = nullptr);
    ~ReminderCommands() override;

    // The dialogs while they exist.
    NewReminderTaskDlg *taskDialog() const;
    DelayDlg *delayDialog() const;
    DateDlg *dateDialog() const;
    bool isDelayIconShown() const { return m_delayIconShown; }

    // The task text as the task editor gets it: the reminder theme's text
    // with its sub-themes as the data file writes them; empty without one.
    QString currentTasksText();
    // The text the reminder theme stores: no line of it can be read as a tag line.
    static QString protectedTasksText(const QString &text);

public slots:
    void menuNewReminderTask();
    void EditReminderTask(const QString &taskLine);
    void menuDelay();
    void menuReminderSoundOperation(bool off);
    void menuTasksFromDate();
    void updateDelayIcon(int secondsLeft);
    bool isReminderLocked() const;

private:
    // The dialog deletion protocol: forgotten when it could be deleted now.
    template <typename Dlg>
    static void releaseIfPending(QPointer<Dlg> &dialog);

    ReminderCommandsHost &m_host;
    QPointer<NewReminderTaskDlg> m_taskDialog;
    QPointer<DelayDlg> m_delayDialog;
    QPointer<DateDlg> m_dateDialog;
    bool m_delayIconShown = false;
    bool m_delayIconConnected = false;
};
