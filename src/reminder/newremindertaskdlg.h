#pragma once

// Edits the reminder's task list without writing the task language by hand:
// the selected line is read into the widgets, and the widgets are written
// back into a line when the user adds or changes one. "Store" accepts; the
// main window then writes the list into the reminder theme.
//
// Its widgets carry object names ("alarmHour", "taskList", ...) by which
// tests and the main window's event filter find them.

#include "dialog.h"
#include "remindertask.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class DateDlg;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QResizeEvent;
class QShowEvent;
class QSpinBox;
class QTextBrowser;
class QToolButton;
class QmrAction;
class Reminder;

class NewReminderTaskDlg : public Dialog
{
    Q_OBJECT
public:
    // The reminder lends its parser; without one the dialog keeps a parser of its own.
    NewReminderTaskDlg(const QString &taskText, Reminder *reminder, QWidget *parent);
    ~NewReminderTaskDlg() override;

    void setTasksText(const QString &text);
    // Every row followed by a line feed.
    QString tasksText() const;
    // Selects the first row that is the line, also when disabled; a line not
    // found is named in a warning when the dialog is shown.
    void selectTaskLine(const QString &line);
    void installEventFilters(QObject *filter);

    bool isChanged() const { return m_changed; }
    // Made on first use of a ">>" button; null before.
    DateDlg *dateDialog() const;

    void fillRecord(TaskRecord &record) const;
    void fillWidgets(const TaskRecord &record);
    // Keeps the "-" entry (when the box has it) and the ten years, then
    // selects the year, appended when it is not among them.
    void setYearCombo(QComboBox *combo, int year, bool withDash);

public slots:
    void enable_disable();
    void addTaskToTasks();
    void changeTaskOnTasks();
    void curTimeToTime();
    void curDateToDate();
    void curDateToDailyDate();
    void selectDate();
    void selectDailyDate();
    void curTimeToStartTime();
    void curTimeToEndTime();
    void setButtonApplyInFocus();
    void setButtonStoreInFocus();
    void taskUpAct();
    void taskDnAct();
    void taskDelAct();
    void taskCommentAct();
    void onChangeCurrentRow(int row);
    void reject() override;
    void weekendAct();
    void workdayAct();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWidgets();
    void buildLayout();
    void connectWidgets();
    QmrAction *makeCommand(const char *name, QToolButton *button, const QString &toolTip, const char *slot, int code,
                           const char *tag);
    bool addTask();
    void markChanged();
    void swapRows(int first, int second);
    void setTaskButtons(int row);
    // The date of a row's boxes, or an invalid date.
    QDate comboDate(QComboBox *year, QComboBox *month, QComboBox *day) const;
    void setComboDate(QComboBox *year, QComboBox *month, QComboBox *day, const QDate &date, bool withDash);
    QDate chooseDate(const QDate &shown);
    QString title() const;

    int m_baseYear = 0;
    Reminder *m_reminder = nullptr;
    std::unique_ptr<Reminder> m_ownParser;
    QString m_pendingTaskLine;
    bool m_changed = false;
    QPointer<DateDlg> m_dateDialog;

    QButtonGroup *m_kindGroup = nullptr;
    QButtonGroup *m_dateModeGroup = nullptr;
    QRadioButton *m_single = nullptr;
    QRadioButton *m_periodical = nullptr;
    QWidget *m_alarmGroup = nullptr;
    QSpinBox *m_alarmHour = nullptr;
    QSpinBox *m_alarmMinute = nullptr;
    QPushButton *m_alarmNow = nullptr;
    QWidget *m_periodGroup = nullptr;
    QSpinBox *m_period = nullptr;
    QSpinBox *m_offset = nullptr;
    QCheckBox *m_startTime = nullptr;
    QSpinBox *m_startHour = nullptr;
    QSpinBox *m_startMinute = nullptr;
    QPushButton *m_startNow = nullptr;
    QWidget *m_startRow = nullptr;
    QCheckBox *m_endTime = nullptr;
    QSpinBox *m_endHour = nullptr;
    QSpinBox *m_endMinute = nullptr;
    QPushButton *m_endNow = nullptr;
    QWidget *m_endRow = nullptr;
    QRadioButton *m_date = nullptr;
    QWidget *m_dateRow = nullptr;
    QComboBox *m_dateYear = nullptr;
    QComboBox *m_dateMonth = nullptr;
    QComboBox *m_dateDay = nullptr;
    QPushButton *m_dateNow = nullptr;
    QToolButton *m_datePick = nullptr;
    QRadioButton *m_weekly = nullptr;
    QWidget *m_weeklyRow = nullptr;
    std::array<QCheckBox *, 7> m_weekdays{};
    QPushButton *m_weekend = nullptr;
    QPushButton *m_workdays = nullptr;
    QRadioButton *m_every = nullptr;
    QWidget *m_everyRow = nullptr;
    QSpinBox *m_everyDays = nullptr;
    QComboBox *m_fromYear = nullptr;
    QComboBox *m_fromMonth = nullptr;
    QComboBox *m_fromDay = nullptr;
    QPushButton *m_fromNow = nullptr;
    QToolButton *m_fromPick = nullptr;
    QRadioButton *m_everyDay = nullptr;
    QCheckBox *m_onlyWorkdays = nullptr;
    QCheckBox *m_sound = nullptr;
    QLineEdit *m_message = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_store = nullptr;
    QPushButton *m_cancel = nullptr;
    QListWidget *m_taskList = nullptr;
    QToolButton *m_upButton = nullptr;
    QToolButton *m_downButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QToolButton *m_commentButton = nullptr;
    QTextBrowser *m_errors = nullptr;
    QmrAction *m_upAction = nullptr;
    QmrAction *m_downAction = nullptr;
    QmrAction *m_commentAction = nullptr;
    QmrAction *m_deleteAction = nullptr;
};
