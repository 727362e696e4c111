/*
 * Edits the reminder's tasks as a list of text lines, with widgets that show the current line in
 * detail. Selecting a row parses its line into a TaskRecord and fills the widgets from it. "Add"
 * and "Change" go the other way, from the widgets through a record to a new line. The list is the
 * only store of the tasks: setTasksText() fills it and tasksText() joins it again, so edits in the
 * widgets count only after "Add" or "Change". A changed flag, shown as a star in the title, makes
 * reject() ask before edits are lost.
 */
#include "newremindertaskdlg.h"

#include "datedlg.h"
#include "diagnostics.h"
#include "iconfaces.h"
#include "keyaction.h"
#include "qmr.h"
#include "qmraction.h"
#include "qmyboxlayout.h"
#include "reminder.h"
#include "reminderclock.h"
#include "textutils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// The year lists run from the year in which the dialog was created over ten entries. Another year
// is added by setYearCombo() when a task needs it.
const int yearsOffered = 10;
const int maxPeriod = 999;
const int maxOffset = 999;
const int maxEveryDays = 365;
const int minListHeight = 140;
const int maxErrorsHeight = 71;
const QString commentMark = QStringLiteral("//");
const QString dataTagStart = QStringLiteral("<!--");
// Monday comes first, and the weekend and workday buttons as well as TaskRecord::weekdays count on
// this order. The macro only marks the texts for translation; tr() looks them up when the check
// boxes are built.
const char *const weekdayNames[7] = {QT_TRANSLATE_NOOP("NewReminderTaskDlg", "Mo"),
                                     QT_TRANSLATE_NOOP("NewReminderTaskDlg", "Tu"),
                                     QT_TRANSLATE_NOOP("NewReminderTaskDlg", "We"),
                                     QT_TRANSLATE_NOOP("NewReminderTaskDlg", "Th"),
                                     QT_TRANSLATE_NOOP("NewReminderTaskDlg", "Fr"),
                                     QT_TRANSLATE_NOOP("NewReminderTaskDlg", "Sa"),
                                     QT_TRANSLATE_NOOP("NewReminderTaskDlg", "Su")};

// Takes off every leading pair of slashes, so a line disabled twice is enabled in one step:
// "////a" gives "a". A single slash that is left over stays: "///a" gives "/a".
QString withoutCommentMarks(QString line)
{
    while (line.startsWith(commentMark))
        line.remove(0, commentMark.size());
    return line;
}

QSpinBox *spinBox(const char *name, int minimum, int maximum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // A typed value below the minimum goes to the nearest allowed one when editing ends: 0 in the
    // period box, which starts at 1, becomes 1.
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    box->setRange(minimum, maximum);
    return box;
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setToolTip(text);
    return result;
}

// Returns the widget it was given, with its own type, so that a widget can be created and named in
// one expression. Without a tip text the tool tip is left alone.
template<typename Widget>
Widget *named(Widget *widget, const char *name, const QString &toolTip = QString())
{
    widget->setObjectName(QLatin1String(name));
    if (!toolTip.isEmpty())
        widget->setToolTip(toolTip);
    return widget;
}

// With the dash, "-" takes index 0 and a list that starts at 1 has its number equal to its index.
// Without it the number is the index plus 1. The code that reads and sets these lists relies on
// this difference.
QComboBox *numberCombo(const char *name, int first, int last, bool withDash, QWidget *parent)
{
    auto *combo = named(new QComboBox(parent), name);
    if (withDash)
        combo->addItem(QStringLiteral("-"));
    for (int n = first; n <= last; ++n)
        combo->addItem(QString::number(n));
    return combo;
}

void setSpin(QSpinBox *box, int value)
{
    box->setValue(qBound(box->minimum(), value, box->maximum()));
}

// An index outside the list leaves the selection as it was. A record with day 0 asks for index -1,
// for example, and the day shown stays.
void setComboIndex(QComboBox *combo, int index)
{
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

// Setting the layout makes the container the parent of the widgets. That is why enable_disable()
// can switch a whole row, labels included, by its container.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretch = true)
{
    auto *container = new QWidget(parent);
    auto *layout = new QMyHBoxLayout(true);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch();
    container->setLayout(layout);
    return container;
}

} // namespace

// The order of the steps matters. The text is loaded before the signals are connected, because
// onChangeCurrentRow() uses the four actions, which do not exist until makeCommand() has run. The
// call at the end then does for the first row what the signal would have done.
NewReminderTaskDlg::NewReminderTaskDlg(const QString &taskText, Reminder *reminder, QWidget *parent)
    : Dialog(parent, nullptr, true)
    , m_baseYear(reminderNow().date().year())
    , m_reminder(reminder)
{
    // Without a reminder from the caller the dialog makes one of its own for parsing the lines and
    // keeps it as long as it lives.
    if (!m_reminder) {
        m_ownParser = std::make_unique<Reminder>(nullptr, nullptr, nullptr);
        m_reminder = m_ownParser.get();
    }
    buildWidgets();
    setTasksText(taskText);

    m_upAction = makeCommand("ReminderTaskUp", m_upButton, tr("Task up"), SLOT(taskUpAct()), 9029, "NRTD16");
    m_downAction = makeCommand("ReminderTaskDown", m_downButton, tr("Task down"), SLOT(taskDnAct()), 9030, "NRTD17");
    m_commentAction = makeCommand("ReminderTaskComment", m_commentButton, tr("Disable task"), SLOT(taskCommentAct()),
                                  9031, "NRTD18");
    m_deleteAction = makeCommand("Delete", m_deleteButton, tr("Delete task"), SLOT(taskDelAct()), 9032, "NRTD18");

    // Gives the "Every" row a start date of today, which stays if no task is loaded.
    curDateToDailyDate();
    enable_disable();
    connectWidgets();
    buildLayout();
    setWindowIcon(createScaledIcon(QStringLiteral(":/NewReminderTasks")));
    setWindowTitle(title());

    setFixedWidth(sizeHint().width());
    // The remembered height counts only when it is larger than what the widgets need.
    resize(width(), qMax(sizeHint().height(), reminderWindowState().taskDialogHeight));
    onChangeCurrentRow(m_taskList->currentRow());
}

NewReminderTaskDlg::~NewReminderTaskDlg()
{
    deleteWidgetActions(this);
}

DateDlg *NewReminderTaskDlg::dateDialog() const
{
    return m_dateDialog;
}

QString NewReminderTaskDlg::title() const
{
    return m_changed ? QStringLiteral("* ") + tr("Edit tasks") : tr("Edit tasks");
}

void NewReminderTaskDlg::buildWidgets()
{
    m_single = named(new QRadioButton(tr("Single"), this), "single", tr("Single"));
    m_single->setChecked(true);
    m_periodical = named(new QRadioButton(tr("Periodical"), this), "periodical", tr("Periodical"));
    // Radio buttons exclude each other by themselves only under one parent. These two end up under
    // different parents, as row() moves the first into its container, so the group keeps them
    // exclusive. The same holds for the date buttons below.
    m_kindGroup = new QButtonGroup(this);
    m_kindGroup->addButton(m_single);
    m_kindGroup->addButton(m_periodical);

    m_alarmHour = spinBox("alarmHour", 0, 23, this);
    m_alarmMinute = spinBox("alarmMinute", 0, 59, this);
    m_alarmNow = named(new QPushButton(tr("Current time"), this), "alarmNow", tr("Current time"));
    m_alarmGroup = row(this, {label(tr("Time"), this), m_alarmHour, label(tr("hour"), this), m_alarmMinute,
                              label(tr("min"), this), m_alarmNow});

    m_period = spinBox("period", 1, maxPeriod, this);
    m_offset = spinBox("offset", 0, maxOffset, this);
    m_startTime = named(new QCheckBox(tr("Start time"), this), "startTime", tr("Start time"));
    m_startHour = spinBox("startHour", 0, 23, this);
    m_startMinute = spinBox("startMinute", 0, 59, this);
    m_startNow = named(new QPushButton(tr("Current time"), this), "startNow", tr("Current time"));
    m_endTime = named(new QCheckBox(tr("End time"), this), "endTime", tr("End time"));
    m_endHour = spinBox("endHour", 0, 23, this);
    m_endMinute = spinBox("endMinute", 0, 59, this);
    m_endNow = named(new QPushButton(tr("Current time"), this), "endNow", tr("Current time"));
    // Start and end time get rows of their own inside this group, so that each can be switched off
    // by its check box while the period stays editable.
    m_periodGroup = new QWidget(this);
    m_startRow = row(m_periodGroup, {m_startHour, label(tr("hour"), this), m_startMinute, label(tr("min"), this),
                                     m_startNow});
    m_endRow = row(m_periodGroup, {m_endHour, label(tr("hour"), this), m_endMinute, label(tr("min"), this), m_endNow});
    {
        auto *layout = new QMyVBoxLayout(true);
        layout->addWidget(row(m_periodGroup, {label(tr("Period"), this), m_period, label(tr("minutes"), this),
                                              label(tr("Offset"), this), m_offset, label(tr("minutes"), this)}));
        layout->addWidget(row(m_periodGroup, {m_startTime, m_startRow}));
        layout->addWidget(row(m_periodGroup, {m_endTime, m_endRow}));
        m_periodGroup->setLayout(layout);
    }

    m_date = named(new QRadioButton(tr("Date"), this), "date");
    // Year and month may be left open with the dash, but the day may not, so its list has no dash.
    m_dateYear = numberCombo("dateYear", m_baseYear, m_baseYear + yearsOffered - 1, true, this);
    m_dateMonth = numberCombo("dateMonth", 1, 12, true, this);
    m_dateDay = numberCombo("dateDay", 1, 31, false, this);
    m_dateNow = named(new QPushButton(tr("Current date"), this), "dateNow", tr("Current date"));
    m_datePick = named(new QToolButton(this), "datePick", tr("Select date"));
    m_datePick->setText(QStringLiteral(">>"));
    m_dateRow = row(this, {m_dateYear, label(tr("year"), this), m_dateMonth, label(tr("month"), this), m_dateDay,
                           label(tr("day"), this), m_dateNow, m_datePick});

    m_weekly = named(new QRadioButton(tr("Weekly"), this), "weekly");
    for (int i = 0; i < 7; ++i) {
        m_weekdays[i] = new QCheckBox(tr(weekdayNames[i]), this);
        m_weekdays[i]->setObjectName(QStringLiteral("weekday%1").arg(i + 1));
    }
    m_weekend = named(new QPushButton(tr("Weekend"), this), "weekend", tr("Weekend"));
    m_workdays = named(new QPushButton(tr("Workdays"), this), "workdays", tr("Workdays"));
    m_weeklyRow = row(this, {m_weekdays[0], m_weekdays[1], m_weekdays[2], m_weekdays[3], m_weekdays[4], m_weekdays[5],
                             m_weekdays[6], m_weekend, m_workdays});

    m_every = named(new QRadioButton(tr("Every"), this), "every");
    m_everyDays = spinBox("everyDays", 1, maxEveryDays, this);
    m_everyDays->setValue(1);
    // The start date of "Every" must be complete, so none of its three lists offers the dash.
    m_fromYear = numberCombo("fromYear", m_baseYear, m_baseYear + yearsOffered - 1, false, this);
    m_fromMonth = numberCombo("fromMonth", 1, 12, false, this);
    m_fromDay = numberCombo("fromDay", 1, 31, false, this);
    m_fromNow = named(new QPushButton(tr("Current date"), this), "fromNow", tr("Current date"));
    m_fromPick = named(new QToolButton(this), "fromPick", tr("Select date"));
    m_fromPick->setText(QStringLiteral(">>"));
    m_everyRow = row(this,
                     {m_everyDays, label(tr("day started"), this), m_fromYear, label(tr("year"), this), m_fromMonth,
                      label(tr("month"), this), m_fromDay, label(tr("day"), this), m_fromNow, m_fromPick});

    m_everyDay = named(new QRadioButton(tr("Every day"), this), "everyDay");
    m_everyDay->setChecked(true);
    m_onlyWorkdays = named(new QCheckBox(tr("Only workdays"), this), "onlyWorkdays", tr("Only workdays"));
    m_dateModeGroup = new QButtonGroup(this);
    for (QRadioButton *radio : {m_date, m_weekly, m_every, m_everyDay})
        m_dateModeGroup->addButton(radio);

    m_sound = named(new QCheckBox(tr("Sound"), this), "sound", tr("Sound"));
    m_sound->setChecked(true);
    m_message = named(new QLineEdit(this), "message", tr("Text of message"));

    m_add = named(new QPushButton(tr("Add"), this), "add", tr("Add to the line when cursor"));
    m_change = named(new QPushButton(tr("Change"), this), "change", tr("Change the line with cursor"));
    m_store = named(new QPushButton(tr("Store"), this), "store", tr("Save to the tree"));
    m_cancel = named(new QPushButton(tr("Cancel"), this), "cancel", tr("Cancel"));
    // Enter is for "Add" and "Store": the helper buttons never take it.
    for (QPushButton *button : {m_alarmNow, m_startNow, m_endNow, m_dateNow, m_weekend, m_workdays, m_fromNow})
        button->setAutoDefault(false);

    m_taskList = named(new QListWidget(this), "taskList", tr("Tasks in reminder"));
    m_taskList->setMinimumHeight(minListHeight);
    m_upButton = named(new QToolButton(this), "taskUp", tr("Task up"));
    m_upButton->setIcon(createIcon(QStringLiteral(":/TaskUp")));
    m_downButton = named(new QToolButton(this), "taskDown", tr("Task down"));
    m_downButton->setIcon(createIcon(QStringLiteral(":/TaskDown")));
    m_deleteButton = named(new QToolButton(this), "taskDelete", tr("Delete task"));
    m_deleteButton->setIcon(createIcon(QStringLiteral(":/TaskDel")));
    m_commentButton = named(new QToolButton(this), "taskComment", tr("Disable task"));
    m_commentButton->setIcon(createIcon(QStringLiteral(":/TaskComment")));
    m_errors = named(new QTextBrowser(this), "errors");
    m_errors->setReadOnly(true);
    // A click on a link in the error text must not replace the text with another page.
    m_errors->setOpenLinks(false);
    m_errors->setMaximumHeight(maxErrorsHeight);
}

// Creates a keyboard command that runs the same slot as its button and puts the action on the task
// list. The action is separate from the button, so code that enables or disables one must do the
// same to the other.
QmrAction *NewReminderTaskDlg::makeCommand(const char *name, QToolButton *button, const QString &toolTip,
                                           const char *slot, int code, const char *tag)
{
    QmrAction *action = createAction(this, QLatin1String(name), kacReminder);
    connectAssert(bool(connect(action, SIGNAL(triggered(bool)), this, slot)), code, tag);
    action->addToolTipWidget(button, toolTip);
    m_taskList->addAction(action);
    return action;
}

// Connects the buttons and the list from one table, which works because the old text form of
// signals and slots gives all entries the same type. The radio buttons and check boxes use
// clicked, which comes only from the user, so code that checks them has to call enable_disable()
// itself.
void NewReminderTaskDlg::connectWidgets()
{
    struct Link
    {
        QObject *sender;
        const char *signal;
        const char *slot;
        int code;
        const char *tag;
    };
    // The order of two entries counts: "Add" first adds the task and then moves the focus to
    // "Store", since slots run in the order in which they were connected.
    const Link links[] = {
        {m_single, SIGNAL(clicked()), SLOT(enable_disable()), 9003, "NRTD1"},
        {m_periodical, SIGNAL(clicked()), SLOT(enable_disable()), 9004, "NRTD2"},
        {m_date, SIGNAL(clicked()), SLOT(enable_disable()), 9005, "NRTD3"},
        {m_weekly, SIGNAL(clicked()), SLOT(enable_disable()), 9006, "NRTD4"},
        {m_every, SIGNAL(clicked()), SLOT(enable_disable()), 9007, "NRTD5"},
        {m_everyDay, SIGNAL(clicked()), SLOT(enable_disable()), 9008, "NRTD5"},
        {m_startTime, SIGNAL(clicked()), SLOT(enable_disable()), 9009, "NRTD6"},
        {m_endTime, SIGNAL(clicked()), SLOT(enable_disable()), 9010, "NRTD7"},
        {m_add, SIGNAL(clicked()), SLOT(addTaskToTasks()), 9011, "NRTD8"},
        {m_change, SIGNAL(clicked()), SLOT(changeTaskOnTasks()), 9012, "NRTD8_1"},
        {m_store, SIGNAL(clicked()), SLOT(accept()), 9013, "NRTD9"},
        {m_cancel, SIGNAL(clicked()), SLOT(reject()), 9014, "NRTD10"},
        {m_alarmNow, SIGNAL(clicked()), SLOT(curTimeToTime()), 9015, "NRTD11"},
        {m_dateNow, SIGNAL(clicked()), SLOT(curDateToDate()), 9016, "NRTD12"},
        {m_datePick, SIGNAL(clicked()), SLOT(selectDate()), 0, "NRTD121"},
        {m_fromPick, SIGNAL(clicked()), SLOT(selectDailyDate()), 0, "NRTD122"},
        {m_fromNow, SIGNAL(clicked()), SLOT(curDateToDailyDate()), 9017, "NRTD13"},
        {m_startNow, SIGNAL(clicked()), SLOT(curTimeToStartTime()), 9018, "NRTD14"},
        {m_endNow, SIGNAL(clicked()), SLOT(curTimeToEndTime()), 9019, "NRTD15"},
        {m_taskList, SIGNAL(currentRowChanged(int)), SLOT(onChangeCurrentRow(int)), 9020, "NRTD8_2"},
        {m_add, SIGNAL(clicked()), SLOT(setButtonStoreInFocus()), 9021, "NRTD16"},
        {m_upButton, SIGNAL(clicked()), SLOT(taskUpAct()), 9023, "NRTD16"},
        {m_downButton, SIGNAL(clicked()), SLOT(taskDnAct()), 9024, "NRTD17"},
        {m_deleteButton, SIGNAL(clicked()), SLOT(taskDelAct()), 9025, "NRTD18"},
        {m_commentButton, SIGNAL(clicked()), SLOT(taskCommentAct()), 9026, "NRTD19"},
        {m_weekend, SIGNAL(clicked()), SLOT(weekendAct()), 9027, "NRTD20"},
        {m_workdays, SIGNAL(clicked()), SLOT(workdayAct()), 9028, "NRTD21"},
    };
    for (const Link &link : links)
        connectAssert(bool(connect(link.sender, link.signal, this, link.slot)), link.code, link.tag);
    // Needed for Enter in the message field, see eventFilter().
    m_message->installEventFilter(this);
}

void NewReminderTaskDlg::buildLayout()
{
    auto *layout = new QMyVBoxLayout(false);
    layout->addWidget(row(this, {m_single, m_alarmGroup}));
    layout->addWidget(m_periodical);
    layout->addWidget(m_periodGroup);
    layout->addWidget(row(this, {m_date, m_dateRow}));
    layout->addWidget(row(this, {m_weekly, m_weeklyRow}));
    layout->addWidget(row(this, {m_every, m_everyRow}));
    layout->addWidget(row(this, {m_everyDay, m_onlyWorkdays}));
    layout->addWidget(m_sound);
    auto *messageRow = new QMyHBoxLayout(true);
    messageRow->addWidget(label(tr("Text"), this));
    messageRow->addWidget(m_message);
    layout->addLayout(messageRow);
    layout->addWidget(row(this, {label(tr("Result tasks"), this), m_add, m_change, m_store, m_cancel}));
    auto *listRow = new QMyHBoxLayout(true);
    listRow->addWidget(m_taskList);
    auto *tools = new QMyVBoxLayout(true);
    for (QToolButton *button : {m_upButton, m_downButton, m_deleteButton, m_commentButton})
        tools->addWidget(button);
    tools->addStretch();
    listRow->addLayout(tools);
    // The list alone has a stretch factor, so it takes the extra height when the dialog grows.
    layout->addLayout(listRow, 1);
    layout->addWidget(m_errors);
    setLayout(layout);
}

// Replaces the whole list and selects the first line. An empty text leaves the list empty with no
// current row. Loading does not count as a change, so the title gets no star.
void NewReminderTaskDlg::setTasksText(const QString &text)
{
    m_taskList->clear();
    if (text.isEmpty())
        return;
    for (QString line : splitLines(text)) {
        // The return of a CRLF line end would otherwise become part of the task.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        m_taskList->addItem(line);
    }
    m_taskList->setCurrentRow(0);
}

// Every line ends with a line feed, the last one too, and an empty list gives an empty text.
// Disabled tasks keep their slashes.
QString NewReminderTaskDlg::tasksText() const
{
    QString text;
    for (int i = 0; i < m_taskList->count(); ++i)
        text += m_taskList->item(i)->text() + QLatin1Char('\n');
    return text;
}

// Looks for a task by its text, whether it is disabled or not; the text asked for must come
// without the slashes. A line that is not found is kept and reported in showEvent(), when there is
// a window to show the message over.
void NewReminderTaskDlg::selectTaskLine(const QString &line)
{
    m_pendingTaskLine.clear();
    if (line.isEmpty())
        return;
    for (int i = 0; i < m_taskList->count(); ++i) {
        if (withoutCommentMarks(m_taskList->item(i)->text()) == line) {
            m_taskList->setCurrentRow(i);
            return;
        }
    }
    m_pendingTaskLine = line;
}

void NewReminderTaskDlg::installEventFilters(QObject *filter)
{
    // The search goes through all levels, so it also finds the line edits inside the spin boxes. A
    // filter installed later runs first, so this one sees the keys of the message field before the
    // dialog does.
    const QList<QWidget *> inputs = findChildren<QWidget *>();
    for (QWidget *widget : inputs) {
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
            || qobject_cast<QComboBox *>(widget) || qobject_cast<QLineEdit *>(widget)
            || qobject_cast<QListWidget *>(widget) || qobject_cast<QTextBrowser *>(widget))
            widget->installEventFilter(filter);
    }
}

// Sets what can be edited purely from the checked buttons, so it can be called at any time and in
// any state. Values in a disabled row are kept, and fillRecord() still reads them.
void NewReminderTaskDlg::enable_disable()
{
    const bool single = m_single->isChecked();
    m_alarmGroup->setEnabled(single);
    m_periodGroup->setEnabled(!single);
    m_startRow->setEnabled(!single && m_startTime->isChecked());
    m_endRow->setEnabled(!single && m_endTime->isChecked());

    for (QCheckBox *day : m_weekdays)
        day->setEnabled(m_weekly->isChecked());
    m_weekend->setEnabled(m_weekly->isChecked());
    m_workdays->setEnabled(m_weekly->isChecked());
    m_onlyWorkdays->setEnabled(m_everyDay->isChecked());
    m_dateRow->setEnabled(m_date->isChecked());
    m_everyRow->setEnabled(m_every->isChecked());
}

// Copies all the widgets, even those disabled at the moment; dateMode, isAlarm and the two "given"
// flags say which of the values count.
void NewReminderTaskDlg::fillRecord(TaskRecord &r) const
{
    if (m_date->isChecked())
        r.dateMode = DateModeDate;
    else if (m_weekly->isChecked())
        r.dateMode = DateModeWeekly;
    else if (m_every->isChecked())
        r.dateMode = DateModeEveryNDays;
    else
        r.dateMode = DateModeEveryDay;
    r.dateDay = m_dateDay->currentIndex() + 1;
    // The dash has index 0, so an open month is stored as 0 and the others as 1 to 12. The year
    // does the same by its text, since "-" is no number and converts to 0.
    r.dateMonth = m_dateMonth->currentIndex();
    r.dateYear = m_dateYear->currentText().toInt();
    for (int i = 0; i < 7; ++i)
        r.weekdays[i] = m_weekdays[i]->isChecked();
    r.workdays = m_onlyWorkdays->isChecked();
    r.period = m_period->value();
    r.offset = m_offset->value();
    r.startGiven = m_startTime->isChecked();
    r.startHour = m_startHour->value();
    r.startMinute = m_startMinute->value();
    r.endGiven = m_endTime->isChecked();
    r.endHour = m_endHour->value();
    r.endMinute = m_endMinute->value();
    r.isAlarm = m_single->isChecked();
    r.alarmHour = m_alarmHour->value();
    r.alarmMinute = m_alarmMinute->value();
    r.sound = m_sound->isChecked();
    r.fromDay = m_fromDay->currentIndex() + 1;
    // This list has no dash, so index 0 is January and 1 is added.
    r.fromMonth = m_fromMonth->currentIndex() + 1;
    r.fromYear = m_fromYear->currentText().toInt();
    r.dailyPeriod = m_everyDays->value();
    r.message = taskMessageForLine(m_message->text());
}

// The reverse of fillRecord(), with the same index rules. Numbers outside a box's range go to its
// nearest end, and list positions that do not exist are ignored.
void NewReminderTaskDlg::fillWidgets(const TaskRecord &r)
{
    switch (r.dateMode) {
    case DateModeDate:
        m_date->setChecked(true);
        break;
    case DateModeWeekly:
        m_weekly->setChecked(true);
        break;
    case DateModeEveryNDays:
        m_every->setChecked(true);
        break;
    default:
        m_everyDay->setChecked(true);
        break;
    }
    setComboIndex(m_dateDay, r.dateDay - 1);
    setComboIndex(m_dateMonth, r.dateMonth);
    setYearCombo(m_dateYear, r.dateYear, true);
    for (int i = 0; i < 7; ++i)
        m_weekdays[i]->setChecked(r.weekdays[i]);
    m_onlyWorkdays->setChecked(r.workdays);
    setSpin(m_offset, r.offset);
    setSpin(m_period, r.period);
    m_endTime->setChecked(r.endGiven);
    setSpin(m_endHour, r.endHour);
    setSpin(m_endMinute, r.endMinute);
    m_startTime->setChecked(r.startGiven);
    setSpin(m_startHour, r.startHour);
    setSpin(m_startMinute, r.startMinute);
    (r.isAlarm ? m_single : m_periodical)->setChecked(true);
    setSpin(m_alarmHour, r.alarmHour);
    setSpin(m_alarmMinute, r.alarmMinute);
    m_sound->setChecked(r.sound);
    m_message->setText(r.message);
    setYearCombo(m_fromYear, r.fromYear, false);
    setComboIndex(m_fromMonth, r.fromMonth - 1);
    setComboIndex(m_fromDay, r.fromDay - 1);
    setSpin(m_everyDays, r.dailyPeriod);
    // Checking a button from code emits no clicked signal, so the rows would otherwise stay
    // enabled as they were for the previous task.
    enable_disable();
}

// Selects a year and adds it at the end if it is not offered. First it removes what an earlier
// call added: with the dash the list holds 11 entries, so an added year stands at index 11 and
// goes at the next call. Year 0 means the dash. A list without one keeps the year it can still
// show.
void NewReminderTaskDlg::setYearCombo(QComboBox *combo, int year, bool withDash)
{
    const int listed = (withDash ? 1 : 0) + yearsOffered;
    while (combo->count() > listed)
        combo->removeItem(combo->count() - 1);
    if (year == 0) {
        if (withDash)
            combo->setCurrentIndex(0);
        return;
    }
    const int index = combo->findText(QString::number(year));
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return;
    }
    combo->addItem(QString::number(year));
    combo->setCurrentIndex(combo->count() - 1);
}

// Up needs a row above and down a row below. With three tasks, row 0 can only go down, row 2 only
// up, and -1 neither. Deleting and disabling ask only for a list that is not empty. The row is
// passed in, so that a caller can give the place a task has just moved to.
void NewReminderTaskDlg::setTaskButtons(int row)
{
    const int count = m_taskList->count();
    const bool any = count > 0;
    const bool up = row > 0;
    const bool down = row >= 0 && row < count - 1;
    m_upButton->setEnabled(up);
    m_upAction->setEnabled(up);
    m_downButton->setEnabled(down);
    m_downAction->setEnabled(down);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_change, m_deleteButton, m_commentButton})
        widget->setEnabled(any);
    m_deleteAction->setEnabled(any);
    m_commentAction->setEnabled(any);
}

// Brings the buttons, the error text and the widgets in line with the given row. The changes to
// the list that need a refresh without a change of row call it directly.
void NewReminderTaskDlg::onChangeCurrentRow(int row)
{
    m_errors->clear();
    setTaskButtons(row);
    // Back to "Disable" first, since the last row may have been a disabled task. The branch for
    // such tasks below switches over again.
    m_commentButton->setIcon(createIcon(QStringLiteral(":/TaskComment")));
    m_commentAction->setText(tr("Disable task"));
    m_commentAction->addToolTipWidget(m_commentButton, tr("Disable task"));
    if (m_taskList->count() == 0)
        return;

    TaskRecord record;
    record.reset();
    // The record starts from what the widgets show, so a field that the parser does not set keeps
    // its present value when the widgets are filled again.
    fillRecord(record);

    const QListWidgetItem *item = row >= 0 ? m_taskList->item(row) : nullptr;
    QString line = item ? item->text() : QString();
    if (line.isEmpty())
        return;
    // A line that starts like this holds data and no task. It cannot be moved, disabled, changed
    // or deleted here, by button or by key, and the widgets keep what they showed.
    if (line.startsWith(dataTagStart)) {
        for (QWidget *widget :
             std::initializer_list<QWidget *>{m_commentButton, m_change, m_deleteButton, m_upButton, m_downButton})
            widget->setEnabled(false);
        for (QAction *action : {m_commentAction, m_deleteAction, m_upAction, m_downAction})
            action->setEnabled(false);
        return;
    }
    if (line.startsWith(commentMark)) {
        m_commentButton->setIcon(createIcon(QStringLiteral(":/TaskUncomment")));
        m_commentAction->setText(tr("Enable task"));
        m_commentAction->addToolTipWidget(m_commentButton, tr("Enable task"));
        // The slashes go before parsing, so that a disabled task still shows its details.
        line = withoutCommentMarks(line);
    }
    // A line with an error fills the widgets too, with whatever the record holds by then, while
    // the message says what went wrong.
    if (m_reminder->parseTaskLine(line, &record) < 0)
        m_errors->setPlainText(m_reminder->errorText());
    fillWidgets(record);
}

// Builds a line from the widgets and inserts it above the current one. With tasks A and B and the
// cursor on B, the new line takes row 1 and B moves to row 2. If the record gives no line, it
// shows an error and returns false with the list untouched, which changeTaskOnTasks() relies on.
bool NewReminderTaskDlg::addTask()
{
    TaskRecord record;
    record.reset();
    fillRecord(record);
    QString line;
    const int result = formatTaskLine(record, line);
    if (result == -1) {
        showError(tr("Year must be BLANK"));
        return false;
    }
    if (result != 0) {
        showError(tr("Unknown error"));
        return false;
    }
    // An empty list has no current row and gives -1, which becomes 0 here.
    const int row = qMax(m_taskList->currentRow(), 0);
    m_taskList->insertItem(row, line);
    m_taskList->setCurrentRow(row);
    markChanged();
    return true;
}

void NewReminderTaskDlg::addTaskToTasks()
{
    addTask();
}

// Adds the new line first and removes the old one only after that worked, so a refused entry loses
// nothing.
void NewReminderTaskDlg::changeTaskOnTasks()
{
    const int row = qMax(m_taskList->currentRow(), 0);
    if (!addTask())
        return;
    // The new line has pushed the old one down by one. takeItem() hands the item over to the
    // caller, so it must be deleted here.
    delete m_taskList->takeItem(row + 1);
    // The row was refreshed while the old line was still in the list. With a single task there
    // were two lines then and "down" was enabled; now there is one, and it must be off.
    onChangeCurrentRow(row);
}

// Later calls change nothing, so the title is set only at the first change.
void NewReminderTaskDlg::markChanged()
{
    if (m_changed)
        return;
    m_changed = true;
    setWindowTitle(title());
}

// Takes out the lower line and puts it in above the other. This swaps them only if the rows are
// neighbours and first is the upper one, as both callers pass them.
void NewReminderTaskDlg::swapRows(int first, int second)
{
    QListWidgetItem *lower = m_taskList->takeItem(second);
    m_taskList->insertItem(first, lower);
    markChanged();
}

void NewReminderTaskDlg::taskUpAct()
{
    const int row = m_taskList->currentRow();
    if (row <= 0)
        return;
    swapRows(row - 1, row);
    m_taskList->setCurrentRow(row - 1);
    // The task's place in the list decides which moves are left, so the buttons are set for the
    // row it has now.
    setTaskButtons(row - 1);
}

void NewReminderTaskDlg::taskDnAct()
{
    const int row = m_taskList->currentRow();
    if (row < 0 || row >= m_taskList->count() - 1)
        return;
    swapRows(row, row + 1);
    m_taskList->setCurrentRow(row + 1);
    // The line that swapRows() takes out is the one below, so the current task slides to the new
    // row by itself. Setting that row then changes nothing and emits no signal, and without this
    // call the buttons would stay as they were for the old place.
    setTaskButtons(row + 1);
}

void NewReminderTaskDlg::taskDelAct()
{
    const int row = m_taskList->currentRow();
    if (row < 0)
        return;
    delete m_taskList->takeItem(row);
    markChanged();
    // The row number can be the same as before while another task now stands there, so the widgets
    // are refreshed by hand.
    onChangeCurrentRow(m_taskList->currentRow());
}

void NewReminderTaskDlg::taskCommentAct()
{
    QListWidgetItem *item = m_taskList->currentItem();
    if (!item)
        return;
    const QString text = item->text();
    // Disabling adds one pair of slashes, and enabling removes all leading pairs.
    item->setText(text.startsWith(commentMark) ? withoutCommentMarks(text) : commentMark + text);
    markChanged();
    // A new text in the same row emits no row signal, and the button must now offer the opposite.
    onChangeCurrentRow(m_taskList->currentRow());
}

void NewReminderTaskDlg::weekendAct()
{
    for (int i = 0; i < 7; ++i)
        m_weekdays[i]->setChecked(i >= 5);
}

void NewReminderTaskDlg::workdayAct()
{
    for (int i = 0; i < 7; ++i)
        m_weekdays[i]->setChecked(i < 5);
}

void NewReminderTaskDlg::curTimeToTime()
{
    // Read once for both boxes. Two readings around a full hour could give the hour of one and the
    // minute of the other, such as 10:00 instead of 10:59 or 11:00.
    const QTime now = reminderNow().time();
    m_alarmHour->setValue(now.hour());
    m_alarmMinute->setValue(now.minute());
}

void NewReminderTaskDlg::curTimeToStartTime()
{
    const QTime now = reminderNow().time();
    m_startHour->setValue(now.hour());
    m_startMinute->setValue(now.minute());
}

void NewReminderTaskDlg::curTimeToEndTime()
{
    const QTime now = reminderNow().time();
    m_endHour->setValue(now.hour());
    m_endMinute->setValue(now.minute());
}

void NewReminderTaskDlg::setComboDate(QComboBox *year, QComboBox *month, QComboBox *day, const QDate &date,
                                      bool withDash)
{
    setYearCombo(year, date.year(), withDash);
    // With the dash the month number is the index itself, May at 5. Without it May stands at 4.
    setComboIndex(month, date.month() - (withDash ? 0 : 1));
    setComboIndex(day, date.day() - 1);
}

// A dash counts as 0 and so makes the date invalid, as does a day that the month does not have.
// chooseDate() then starts from today.
QDate NewReminderTaskDlg::comboDate(QComboBox *year, QComboBox *month, QComboBox *day) const
{
    return QDate(year->currentText().toInt(), month->currentText().toInt(), day->currentIndex() + 1);
}

void NewReminderTaskDlg::curDateToDate()
{
    setComboDate(m_dateYear, m_dateMonth, m_dateDay, reminderNow().date(), true);
}

void NewReminderTaskDlg::curDateToDailyDate()
{
    setComboDate(m_fromYear, m_fromMonth, m_fromDay, reminderNow().date(), false);
}

// Runs the date dialog and returns the chosen day, or an invalid date if it was cancelled. The
// dialog is created at the first use and kept for the next.
QDate NewReminderTaskDlg::chooseDate(const QDate &shown)
{
    if (!m_dateDialog)
        m_dateDialog = new DateDlg(this);
    m_dateDialog->setSelectedDate(shown.isValid() ? shown : reminderNow().date());
    // exec() runs an event loop in which much can happen, so the pointer is tested again before
    // the date is read.
    if (m_dateDialog->exec() != QDialog::Accepted || !m_dateDialog)
        return QDate();
    return m_dateDialog->selectedDate();
}

void NewReminderTaskDlg::selectDate()
{
    const QDate date = chooseDate(comboDate(m_dateYear, m_dateMonth, m_dateDay));
    // After a cancel the lists keep their date.
    if (date.isValid())
        setComboDate(m_dateYear, m_dateMonth, m_dateDay, date, true);
}

void NewReminderTaskDlg::selectDailyDate()
{
    const QDate date = chooseDate(comboDate(m_fromYear, m_fromMonth, m_fromDay));
    if (date.isValid())
        setComboDate(m_fromYear, m_fromMonth, m_fromDay, date, false);
}

void NewReminderTaskDlg::setButtonApplyInFocus()
{
    m_add->setFocus(Qt::OtherFocusReason);
}

void NewReminderTaskDlg::setButtonStoreInFocus()
{
    m_store->setFocus(Qt::OtherFocusReason);
}

// Enter in the message field only moves the focus to "Add". The next Enter presses it, and that
// click moves the focus on to "Store", so a task can be entered and stored with this key alone.
bool NewReminderTaskDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_message && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            setButtonApplyInFocus();
            // Stops the key here; otherwise the dialog would press its default button as well.
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

void NewReminderTaskDlg::reject()
{
    // Cancel and Escape both come through here. If the user does not agree to discard, the dialog
    // stays open with its edits.
    if (m_changed && !askQuestion(tr("Tasks are changed. All changes will be lost. Discard changes?"), this))
        return;
    Dialog::reject();
}

void NewReminderTaskDlg::showEvent(QShowEvent *event)
{
    // Each show starts a new round of editing, so the list as it stands counts as unchanged.
    if (m_changed) {
        m_changed = false;
        setWindowTitle(title());
    }
    Dialog::showEvent(event);
    if (!m_pendingTaskLine.isEmpty()) {
        const QString line = m_pendingTaskLine;
        // Cleared before the report opens, so that another show event while it is up does not
        // report the same line twice.
        m_pendingTaskLine.clear();
        showReport(tr("Message"), tr("Task\n\"%1\"\nnot found").arg(line), this, false, ReportWarningKind);
    }
}

void NewReminderTaskDlg::resizeEvent(QResizeEvent *event)
{
    Dialog::resizeEvent(event);
    // Keeps the height for the next dialog, whose constructor reads it. The width is fixed and
    // needs no storing.
    reminderWindowState().taskDialogHeight = height();
}
