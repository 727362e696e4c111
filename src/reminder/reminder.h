#pragma once

// The reminder of one document: it reads the task text, plans each task's
// next occurrence, and on every one-second tick writes the tasks that came
// due into its log window, rings once and announces the new lines with the
// floating button or by opening the log. It re-plans when the date changes,
// lists the rest of today on request and counts down a delay.
//
// The time comes from reminderClock() and the ring goes to
// reminderSoundPlayer(), so that both can be replaced.

#include "reminderscheduler.h"
#include "remindertask.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTime>

#include <array>
#include <memory>

class LogDialog;
class QWidget;
class ReminderFloatingButton;
class Settings;
class StringList;

class Reminder : public QObject, public ReminderScheduler
{
    Q_OBJECT
public:
    // The periodic part of a task.
    struct PeriodSpec
    {
        QTime start;    // the first ring of a day, before the offset
        QTime created;  // when the line was read
        QTime end;      // invalid when no end was written
        int offset = 0;
        int period = 1;
        bool startGiven = false;  // a start was written, so start is no stand-in for "from midnight"
    };

    // One scheduled task. The list owns its nodes.
    class ReminderNode
    {
    public:
        ReminderNode() = default;
        // Every field with a copy of the period part; next is cleared.
        ReminderNode(const ReminderNode &other);
        ReminderNode &operator=(const ReminderNode &) = delete;
        virtual ~ReminderNode();

        bool sameTask(const ReminderNode &other) const;
        bool isWeekly() const;

        bool stale = false;
        QDate dueDate;
        QDate anchorDate;
        QTime dueTime;
        bool sound = true;
        bool popup = true;
        QString message;
        std::unique_ptr<PeriodSpec> periodSpec;
        ReminderNode *next = nullptr;
        int day = 0;    // the parts written in date= or from=; 0 when not written
        int month = 0;
        int year = 0;
        std::array<bool, 7> weekdays{};  // Monday first
        int dailyPeriod = 0;
        QString sourceLine;
    };

    // Without a master a main reminder with a log window of its own; with
    // one it writes into the master's log. The widget is not used.
    Reminder(QWidget *widget, Settings *settings, Reminder *master);
    ~Reminder() override;

    int setScheduler(const QString &text, const QDate &date, const QTime &time, bool flag = false) override;
    QString errorText() const override { return m_errorText; }
    void clear(bool withLog) override;
    void setDelay(int minutes, const QString &text) override;
    // Kept only: the ring plays the file of the window's own setting
    // ReminderSoundFile, which no document can choose.
    void setSoundFileName(const QString &name) override { m_soundFileName = name; }
    void setSoundOff(bool off) override { m_soundOff = off; }
    void setSpritePosition(const QPoint &position) override { m_spritePosition = position; }
    void installEventFilters(QObject *filter) override;
    void setLogModal(bool modal) override;

    // The task language. Without a record the whole parse buffer is scheduled;
    // with one the buffer's one line fills the record and nothing is scheduled.
    // 0, or the code of the last failing line.
    int parseScheduler(TaskRecord *record = nullptr);
    // One-line mode on the given line, for the task editor.
    int parseTaskLine(const QString &line, TaskRecord *record);
    int reportParseError(int code, int position);

    // Fires what is due at or before the moment; on a copy of the list unless live.
    void checkDueTasks(const QDate &date, const QTime &time, bool live);
    void announce(int count);
    ReminderNode *planFirstOccurrence(ReminderNode *node);
    ReminderNode *insertOrdered(ReminderNode *node, ReminderNode *after);

    static QString formatLogLine(int day, int month, int year, int hour, int minute, const QString &text);

    bool isSecondary() const { return m_secondary; }
    Settings *settings() const { return m_settings; }
    LogDialog *logDialog() const;
    ReminderFloatingButton *floatingButton() const;
    // The first task, then each node's next; null for none.
    const ReminderNode *firstTask() const { return m_head->next; }
    int taskCount() const;
    // One entry per line this reminder and its secondary wrote into the log.
    const StringList &messages() const { return *m_messages; }
    QString taskText() const { return m_taskText; }
    QString soundFileName() const { return m_soundFileName; }
    bool isSoundOff() const { return m_soundOff; }
    QPoint spritePosition() const { return m_spritePosition; }
    int lastParseResult() const { return m_lastParseResult; }
    QDate referenceDate() const { return m_referenceDate; }
    QTime referenceTime() const { return m_referenceTime; }
    // The day the tasks were last planned for; a tick on another day plans again.
    QDate planDate() const { return m_planDate; }
    int delaySeconds() const { return m_delaySeconds; }
    QDateTime delayEnd() const { return m_delayEnd; }

    // The log line of a delay that ran out.
    static QString delayMarker();

signals:
    void ring();
    void needUpdateDelayIcon(int secondsLeft);
    void needShowTaskByFullText(const QString &taskLine);
    void needShowDelayDlg();

public slots:
    void deleteFloatingButton();
    void saveLogState();
    void whenLogCleared();
    void gotoTaskInTree(int line);
    void todayAllTask() override;
    void iterate() override;
    void showReminderLog() override;
    void popupDlg(int count = 0);

private slots:
    void onTodayTasksButton();

private:
    void refreshNow();
    void deleteTasks();
    void logLine(const QString &sourceLine, const QString &line);
    void playSound();
    // Re-plans a task after its occurrence; false when it has no further one.
    bool advanceOccurrence(ReminderNode *node) const;
    bool advanceDate(ReminderNode *node) const;
    // Steps the task past its occurrences before the present, counting them
    // and keeping the last; alive turns false when the task has no more.
    void skipMissed(ReminderNode *node, const QDate &presentDate, const QTime &presentTime, int &count,
                    QDate &lastDate, QTime &lastTime, bool &alive) const;
    ReminderNode *copyTaskList() const;
    void recordSpritePosition();
    void ensureFloatingButton();

    // The element readers of the task language: each moves pos and returns 0
    // or a negative code; a task line's reader leaves pos on its line feed.
    int parseComment(int &pos);
    int parseAlarmTask(int &pos, TaskRecord *record);
    int parsePeriodicTask(int &pos, TaskRecord *record);
    int parseMessage(int &pos, ReminderNode *node, TaskRecord *record);
    int parseNumberTag(int &pos, TaskKeyword keyword, int *value);
    int parseSwitchTag(int &pos, TaskKeyword keyword, ReminderNode *node, TaskRecord *record);
    int parseTime(int &pos, int *hour, int *minute);
    int parseTimeTag(int &pos, TaskKeyword keyword, ReminderNode *node, TaskRecord *record);
    int parseDateTag(int &pos, ReminderNode *node, TaskRecord *record);
    int parseFromTag(int &pos, ReminderNode *node, TaskRecord *record);
    int parseWeeklyTag(int &pos, ReminderNode *node, TaskRecord *record);
    int parseDailyTag(int &pos, ReminderNode *node, TaskRecord *record);
    int parseOffsetTag(int &pos, ReminderNode *node, TaskRecord *record);
    void skipToLineEnd(int &pos) const;
    int parseTaskLineBody(int &pos, ReminderNode *node, TaskRecord *record, bool periodic);
    int finishTaskLine(int lineStart, int &pos, ReminderNode *node, int result);
    int matchKeyword(int &pos, TaskKeyword keyword);
    int expectEquals(int &pos);
    int expectElementEnd(int &pos);
    void skipBlanks(int &pos) const;
    bool readNumber(int &pos, int *value) const;
    int withHint(int result, int hint, int position);
    ReminderNode *newNode() const;
    QDate todayForParse() const;

    bool m_secondary = false;
    Settings *m_settings = nullptr;
    QPointer<ReminderFloatingButton> m_floatingButton;
    QString m_taskText;
    QString m_parseBuffer;
    std::shared_ptr<StringList> m_messages;
    // A sentinel without date and time, followed by the tasks by date and time.
    std::unique_ptr<ReminderNode> m_head;
    QString m_errorText;
    QPointer<LogDialog> m_logDialog;
    bool m_ownsLog = false;
    QPoint m_spritePosition;
    int m_lastParseResult = 0;
    QDate m_referenceDate;
    QTime m_referenceTime;
    QTime m_currentTime;
    QTime m_currentMinute;
    QDate m_currentDate;
    QDate m_planDate;
    int m_busy = 0;
    bool m_soundOff = false;
    // Set while the log's "Today tasks" button is being handled: its list goes to the log, not the button.
    bool m_inTodayTasksButton = false;
    QDateTime m_delayEnd;
    int m_delaySeconds = 0;
    QString m_delayText;
    QString m_soundFileName;
};

// The sizes and places of the reminder's windows that the application keeps
// in its saved state: read when a window is made, written when it changes.
struct ReminderWindowState
{
    int logWidth = -1;  // negative: the log window's default size
    int logHeight = -1;
    QPoint spritePosition;
    int taskDialogHeight = 0;
};
ReminderWindowState &reminderWindowState();

// Makes the documents of main windows build their schedulers from this class.
void installReminderFactory();
