/*
 * Keeps one linked list of tasks, sorted by date and time behind an empty sentinel node, and runs
 * each document's reminders from it. setScheduler fixes a reference moment and has the text
 * parsed; planFirstOccurrence turns a parsed node into a list entry. A tick in iterate re-plans on
 * a new day, then checkDueTasks takes due nodes off the front, logs them, advances them and sorts
 * them back in. Log lines and m_messages grow together, so a line number in the log finds its task
 * text. m_busy is raised during this work, and a tick that finds it raised does nothing.
 */
#include "reminder.h"

#include "diagnostics.h"
#include "logdialog.h"
#include "qmr.h"
#include "reminderclock.h"
#include "reminderfloatingbutton.h"
#include "remindersound.h"
#include "settings.h"
#include "stringlist.h"
#include "textutils.h"

#include <QApplication>
#include <QWidget>

#include <limits>

namespace {

// Stored as the entry of an expired delay's log line; gotoTaskInTree compares with it to tell such
// a line from a task.
const char delayMarkerText[] = "_______________DELAY_____________";
const int minutesPerDay = 1440;
// More new lines than this make the log ask before it opens.
const int linesWithoutQuestion = 20;
// Any mode but 0 and 1: the log shows the text as it is, never as markup.
const int plainTextMode = 2;
// Months and years tried before a date that never comes is given up.
const int monthsToSearch = 48;
// Eight years are needed for 29 February: after 2096 the next one is in 2104, because 2100 is no
// leap year.
const int yearsToSearch = 8;

// Seconds are dropped, so 23:59:59 becomes 1439, the last minute of the day.
int minutesOf(const QTime &time)
{
    return time.hour() * 60 + time.minute();
}

// Takes 0 to 1439 only, since QTime has no hour 24; callers move whole days into the date first.
QTime timeOfMinutes(qint64 minutes)
{
    return QTime(int(minutes / 60), int(minutes % 60));
}

// Includes the given moment, while isBefore leaves it out: a task for 10:00 checked at 10:00 is
// due but not missed.
bool isDueBy(const Reminder::ReminderNode *node, const QDate &date, const QTime &time)
{
    return node->dueDate < date || (node->dueDate == date && node->dueTime <= time);
}

bool isBefore(const Reminder::ReminderNode *node, const QDate &date, const QTime &time)
{
    return node->dueDate < date || (node->dueDate == date && node->dueTime < time);
}

// Strict, so that insertOrdered puts a new node behind those with the same moment.
bool isLater(const Reminder::ReminderNode *node, const Reminder::ReminderNode *than)
{
    return node->dueDate > than->dueDate || (node->dueDate == than->dueDate && node->dueTime > than->dueTime);
}

// A node's destructor does not free its successor, so the link is read before the node goes.
void deleteChain(Reminder::ReminderNode *first)
{
    while (first) {
        Reminder::ReminderNode *next = first->next;
        delete first;
        first = next;
    }
}

// The same day of a later month, or of a later year when the month is written.
QDate laterDateOf(const QDate &from, int day, int month, int tries)
{
    // Counting starts from the first of the month because addMonths shortens days that do not fit.
    // From 31 January with day 31, the first try (31 February) is invalid and the second gives 31
    // March.
    for (int i = 1; i <= tries; ++i) {
        QDate date;
        if (month == 0) {
            const QDate first = QDate(from.year(), from.month(), 1).addMonths(i);
            date = QDate(first.year(), first.month(), day);
        } else {
            date = QDate(from.year() + i, month, day);
        }
        if (date.isValid())
            return date;
    }
    // An invalid date tells the caller that none was found within the tries.
    return QDate();
}

QString occurrenceText(const QDate &date, const QTime &time)
{
    return zeroFillBlanks(QString::asprintf("%2i.%2i.%i %2i:%2i", date.day(), date.month(), date.year(),
                                            time.hour(), time.minute()),
                          QStringLiteral(".:"));
}

} // namespace

// One state for all reminders of the process, made on the first call.
ReminderWindowState &reminderWindowState()
{
    static ReminderWindowState state;
    return state;
}

// The list is written by hand because the period part needs a deep copy. A field added to the
// class must be added here too, or the copies used for today's list run with its default.
Reminder::ReminderNode::ReminderNode(const ReminderNode &other)
    : stale(other.stale)
    , dueDate(other.dueDate)
    , anchorDate(other.anchorDate)
    , dueTime(other.dueTime)
    , sound(other.sound)
    , popup(other.popup)
    , message(other.message)
    , periodSpec(other.periodSpec ? std::make_unique<PeriodSpec>(*other.periodSpec) : nullptr)
    , day(other.day)
    , month(other.month)
    , year(other.year)
    , weekdays(other.weekdays)
    , dailyPeriod(other.dailyPeriod)
    , sourceLine(other.sourceLine)
{
}

Reminder::ReminderNode::~ReminderNode() = default;

// The source line and the stale mark are left out on purpose: the comparison recognises a task
// whose line is worded differently but means the same.
bool Reminder::ReminderNode::sameTask(const ReminderNode &o) const
{
    if (dueDate != o.dueDate || anchorDate != o.anchorDate || dueTime != o.dueTime || sound != o.sound
        || popup != o.popup || message != o.message || weekdays != o.weekdays || dailyPeriod != o.dailyPeriod)
        return false;
    // Two tasks without a period part match here; one with and one without do not.
    if (!periodSpec || !o.periodSpec)
        return !periodSpec && !o.periodSpec;
    const PeriodSpec &a = *periodSpec;
    const PeriodSpec &b = *o.periodSpec;
    return a.start == b.start && a.end == b.end && a.offset == b.offset && a.period == b.period;
}

bool Reminder::ReminderNode::isWeekly() const
{
    for (bool day : weekdays) {
        if (day)
            return true;
    }
    return false;
}

// A secondary shares the master's log and message list, so both write entries in the order of the
// log's lines. The log is held by a QPointer, which turns null if the dialog is destroyed
// elsewhere; hence the null checks throughout.
Reminder::Reminder(QWidget *, Settings *settings, Reminder *master)
    : m_settings(settings)
    , m_head(std::make_unique<ReminderNode>())
{
    if (master) {
        m_secondary = true;
        m_logDialog = master->m_logDialog;
        m_messages = master->m_messages;
    } else {
        const ReminderWindowState &state = reminderWindowState();
        // Task messages come from files: the log shows them as text, without
        // the substitution table, so that nothing in them turns into markup.
        m_logDialog = new LogDialog(tr("Reminder messages"), nullptr, tr("Today tasks"), state.logWidth,
                                    state.logHeight, QString(), nullptr);
        m_ownsLog = true;
        m_messages = std::make_shared<StringList>();
    }
    if (m_logDialog) {
        m_logDialog->setNavigationEnabled(true);
        m_logDialog->setMarkNewLines(true);
    }
    // Only the main reminder listens to the log. If a secondary connected as well, one click on a
    // line would be handled twice.
    if (!master && m_logDialog) {
        connectAssert(bool(connect(m_logDialog, SIGNAL(needGoToLine(int, bool)), this, SLOT(gotoTaskInTree(int)))),
                      4003, "Reminder::Reminder2");
        connectAssert(bool(connect(m_logDialog, SIGNAL(userButtonReleased()), this, SLOT(onTodayTasksButton()))),
                      4005, "Reminder::Reminder4");
        connectAssert(bool(connect(m_logDialog, SIGNAL(cleared()), this, SLOT(whenLogCleared()))), 4004,
                      "Reminder::Reminder3");
        // With a direct connection the size is read before the emitting call goes on, while the
        // window still has it.
        connectAssert(bool(connect(m_logDialog, SIGNAL(needSaveState()), this, SLOT(saveLogState()),
                                   Qt::DirectConnection)),
                      0, "Reminder::Reminder5");
    }
}

// The order matters: the log is cleared while it still exists, and the button's place is read
// before the button is deleted. A secondary deletes no log.
Reminder::~Reminder()
{
    clear(true);
    recordSpritePosition();
    delete m_floatingButton;
    if (m_ownsLog)
        delete m_logDialog;
}

void Reminder::setLogModal(bool modal)
{
    // A secondary scheduler shares its master's log and leaves it as it is.
    if (m_logDialog && !m_secondary)
        m_logDialog->setModal(modal);
}

LogDialog *Reminder::logDialog() const
{
    return m_logDialog;
}

ReminderFloatingButton *Reminder::floatingButton() const
{
    return m_floatingButton;
}

QString Reminder::delayMarker()
{
    return QLatin1String(delayMarkerText);
}

int Reminder::taskCount() const
{
    int count = 0;
    for (const ReminderNode *node = m_head->next; node; node = node->next)
        ++count;
    return count;
}

// Date and time come from one clock reading, so they cannot fall on two sides of midnight.
// m_currentMinute drops the seconds to compare with due times in whole minutes.
void Reminder::refreshNow()
{
    const QDateTime now = reminderNow();
    m_currentTime = now.time();
    m_currentMinute = QTime(m_currentTime.hour(), m_currentTime.minute());
    m_currentDate = now.date();
}

// The reference moment is never later than now. A missing or future date gives the present, and a
// past date without a time starts at midnight. For today the earlier time counts: at 10:30, a
// given 00:00 stays 00:00 but 12:00 becomes 10:30.
int Reminder::setScheduler(const QString &text, const QDate &date, const QTime &time, bool)
{
    debugTrace(QStringLiteral("set sheduler"));
    ++m_busy;
    refreshNow();
    if (!date.isValid() || date > m_currentDate) {
        m_referenceDate = m_currentDate;
        m_referenceTime = m_currentTime;
    } else if (date < m_currentDate) {
        m_referenceDate = date;
        m_referenceTime = time.isValid() ? time : QTime(0, 0);
    } else {
        m_referenceDate = date;
        m_referenceTime = time.isValid() && time < m_currentTime ? time : m_currentTime;
    }
    m_taskText = text;
    m_parseBuffer = text;
    m_lastParseResult = parseScheduler(nullptr);
    m_parseBuffer.clear();
    // Marks the day as planned, so that iterate does not plan again until the date changes.
    m_planDate = m_currentDate;
    --m_busy;
    debugTrace(QStringLiteral("end set sheduler"));
    return m_lastParseResult;
}

// Takes over the node. The result is the node now in the list, which may be a different one, or
// null when the task has no date left; in both cases the passed node is deleted and must not be
// used again.
Reminder::ReminderNode *Reminder::planFirstOccurrence(ReminderNode *node)
{
    // A line already in the list keeps its running plan. Clearing the stale mark shows that the
    // text still holds it; a second identical line adds no second task.
    for (ReminderNode *existing = m_head->next; existing; existing = existing->next) {
        if (existing->sourceLine == node->sourceLine) {
            existing->stale = false;
            delete node;
            return existing;
        }
    }

    const QDate referenceDate = m_referenceDate.isValid() ? m_referenceDate : m_currentDate;
    const QTime referenceTime = m_referenceTime.isValid() ? m_referenceTime : m_currentTime;
    const bool dated = node->isWeekly() || node->dailyPeriod > 0 || node->day > 0;
    PeriodSpec *spec = node->periodSpec.get();
    // Days after the reference day that the computed first ring falls on.
    qint64 daysLater = 0;
    bool todayOver = false;
    if (spec) {
        // A task tied to certain days must not run over into the next one, so a missing end
        // becomes the day's last minute.
        if (dated && !spec->end.isValid())
            spec->end = QTime(23, 59, 59);
        // Minutes from midnight. Start 8:00 with offset 10 gives 490; at a reference of 9:15 (555)
        // and period 30 the last ring lies 65 % 30 = 5 minutes back, so the next comes at 555 + 25
        // = 580, or 9:40. If the end has already passed, first stays as it is and counts as over
        // below.
        qint64 first = minutesOf(spec->start) + spec->offset;
        const qint64 reference = minutesOf(referenceTime);
        if (first < reference && !(spec->end.isValid() && minutesOf(spec->end) < reference)) {
            const qint64 behind = (reference - first) % spec->period;
            // A ring exactly at the reference moment is still to come.
            const bool onTheMinute = referenceTime == QTime(referenceTime.hour(), referenceTime.minute());
            // The same task at 9:10:00 rings at once, but at 9:10:20 that ring has gone by and the
            // next is 9:40.
            first = behind == 0 && onTheMinute ? reference : reference + (spec->period - behind);
        }
        // The sum can pass midnight: start 0:00, period 45 and reference 23:50 give 1440, which is
        // one day later at 0:00.
        daysLater = first / minutesPerDay;
        first %= minutesPerDay;
        node->dueTime = timeOfMinutes(first);
        todayOver = spec->end.isValid() && (daysLater > 0 || first > minutesOf(spec->end));
    }
    // True when the reference day offers no further ring, so a day rule must choose a later day.
    const bool earlierThanReference = todayOver || node->dueTime < referenceTime;

    if (node->isWeekly()) {
        const int weekday = referenceDate.dayOfWeek();
        if (node->weekdays[weekday - 1] && !earlierThanReference) {
            node->dueDate = referenceDate;
        } else {
            // Weekdays count from Monday as 0. Going up to 7 reaches the same weekday again: a
            // Wednesday-only task that is over on Wednesday is found at i = 7, a week later.
            for (int i = 1; i <= 7; ++i) {
                if (node->weekdays[(weekday - 1 + i) % 7]) {
                    node->dueDate = referenceDate.addDays(i);
                    break;
                }
            }
        }
    } else if (node->dailyPeriod > 0) {
        // Steps are counted from the anchor date. With a period of 3 and 7 days gone, 7 % 3 = 1,
        // so the next date is 2 days on, day 9 from the anchor.
        const qint64 n = node->dailyPeriod;
        const qint64 days = node->anchorDate.daysTo(referenceDate);
        if (days < 0)
            node->dueDate = node->anchorDate;
        else if (days % n != 0)
            node->dueDate = referenceDate.addDays(n - days % n);
        else
            node->dueDate = earlierThanReference ? referenceDate.addDays(n) : referenceDate;
    } else if (spec && !spec->end.isValid() && daysLater > 0 && node->dueDate <= referenceDate) {
        // A task without an end that runs on past midnight rings on at the
        // computed time of the next day.
        node->dueDate = referenceDate.addDays(daysLater);
        // Returns here because the common ending below would put the written start in place of the
        // computed time.
        return insertOrdered(node, nullptr);
    } else {
        // Moves the date forward until it lies after the reference day, or on it with a ring still
        // to come.
        for (;;) {
            if (node->dueDate > referenceDate) {
                if (spec)
                    node->dueTime = spec->start;
                break;
            }
            if (node->dueDate == referenceDate && !earlierThanReference)
                break;
            // A task without a written day moves on by one day. One with a written year has no
            // later date, so next stays invalid and the node is dropped.
            QDate next;
            if (node->day == 0)
                next = node->dueDate.addDays(1);
            else if (node->year == 0)
                next = laterDateOf(node->dueDate, node->day, node->month,
                                   node->month == 0 ? monthsToSearch : yearsToSearch);
            if (!next.isValid()) {
                delete node;
                return nullptr;
            }
            node->dueDate = next;
        }
        return insertOrdered(node, nullptr);
    }
    // The time computed above holds for the reference day only. If it gave 9:40 on Wednesday but
    // the task's next day is Friday, Friday begins at the written start.
    if (spec && node->dueDate != referenceDate)
        node->dueTime = spec->start;
    return insertOrdered(node, nullptr);
}

// The search begins behind the given node, or behind the live list's sentinel when none is given;
// that node must not be later than the new one. As with planning, the passed node may be deleted
// in favour of an existing one, so use the returned pointer.
Reminder::ReminderNode *Reminder::insertOrdered(ReminderNode *node, ReminderNode *after)
{
    ReminderNode *previous = after ? after : m_head.get();
    while (ReminderNode *current = previous->next) {
        if (isLater(current, node))
            break;
        if (current->stale && current->dueDate == node->dueDate && current->dueTime == node->dueTime
            && current->sameTask(*node)) {
            // The same task under an edited line: it keeps its plan and takes the new line.
            current->stale = false;
            current->sourceLine = node->sourceLine;
            delete node;
            return current;
        }
        previous = current;
    }
    // Reached behind all nodes with the same moment, so tasks due together keep the order in which
    // they were inserted.
    node->next = previous->next;
    previous->next = node;
    return node;
}

// Weekly days go before a day period, and that before a written date. On false the date is
// unchanged and the caller has to drop the task, or it would stay due for ever.
bool Reminder::advanceDate(ReminderNode *node) const
{
    if (node->isWeekly()) {
        const int weekday = node->dueDate.dayOfWeek();
        // With Monday and Thursday set and Thursday due, (3 + 4) % 7 = 0 is Monday, four days on.
        // A single weekday comes round at 7.
        for (int i = 1; i <= 7; ++i) {
            if (node->weekdays[(weekday - 1 + i) % 7]) {
                node->dueDate = node->dueDate.addDays(i);
                return true;
            }
        }
    }
    if (node->dailyPeriod > 0) {
        node->dueDate = node->dueDate.addDays(node->dailyPeriod);
        return true;
    }
    if (node->day == 0) {
        node->dueDate = node->dueDate.addDays(1);
        return true;
    }
    // A date written with its year happens once.
    if (node->year != 0)
        return false;
    // A month or a year without that day ends the task until the next plan
    // from the text brings it back on its next date.
    const QDate next = laterDateOf(node->dueDate, node->day, node->month, 1);
    if (!next.isValid())
        return false;
    node->dueDate = next;
    return true;
}

bool Reminder::advanceOccurrence(ReminderNode *node) const
{
    PeriodSpec *spec = node->periodSpec.get();
    if (!spec)
        return advanceDate(node);
    // Added in 64 bits, so that a large period cannot overflow. Due 17:40 with period 30 gives
    // 1090, which is past an end at 18:00 (1080) and moves the task to its next day.
    const qint64 next = minutesOf(node->dueTime) + qint64(spec->period);
    if (spec->end.isValid() && next > minutesOf(spec->end)) {
        // The day's rings are over: the next day begins at the written
        // start, or at midnight when none was written.
        node->dueTime = spec->startGiven ? spec->start : QTime(0, 0);
        return advanceDate(node);
    }
    // Whole days go into the date: 23:50 plus 20 minutes is 1450, one day later at 0:10.
    node->dueDate = node->dueDate.addDays(next / minutesPerDay);
    node->dueTime = timeOfMinutes(next % minutesPerDay);
    return true;
}

// Leaves the node on its first occurrence at or after the present, unless alive turned false. Adds
// to count, so the caller starts it at zero.
void Reminder::skipMissed(ReminderNode *node, const QDate &presentDate, const QTime &presentTime, int &count,
                          QDate &lastDate, QTime &lastTime, bool &alive) const
{
    // Minutes since 1 January of year 1, which makes moments on different days subtractable.
    const qint64 present = qint64(QDate(1, 1, 1).daysTo(presentDate)) * minutesPerDay + minutesOf(presentTime);
    while (alive && isBefore(node, presentDate, presentTime)) {
        if (const PeriodSpec *spec = node->periodSpec.get()) {
            // Rings before the present are counted, not walked one by one.
            qint64 skip = 0;
            const qint64 due = minutesOf(node->dueTime);
            // With an end, the jump goes to the last ring of a past day, and advanceOccurrence
            // then opens the next day. On the present day the rings are stepped singly.
            if (spec->end.isValid()) {
                if (node->dueDate < presentDate)
                    skip = (minutesOf(spec->end) - due) / spec->period;
            } else {
                const qint64 at = qint64(QDate(1, 1, 1).daysTo(node->dueDate)) * minutesPerDay + due;
                // The 1 keeps a ring exactly at the present out. Due 8:00, present 10:00, period
                // 30: (600 - 480 - 1) / 30 = 3 jumps to 9:30, and the step below counts that ring
                // and moves on to 10:00, making four missed.
                skip = (present - at - 1) / spec->period;
            }
            if (skip > 0) {
                const qint64 moved = due + skip * spec->period;
                node->dueDate = node->dueDate.addDays(moved / minutesPerDay);
                node->dueTime = timeOfMinutes(moved % minutesPerDay);
                // Capped so that the increment below still fits into an int.
                count += int(qMin<qint64>(skip, std::numeric_limits<int>::max() - count - 1));
            }
        }
        // Noted before advancing, which overwrites both fields.
        lastDate = node->dueDate;
        lastTime = node->dueTime;
        ++count;
        alive = advanceOccurrence(node);
    }
}

// The caller owns the result, sentinel included, and frees it with deleteChain.
Reminder::ReminderNode *Reminder::copyTaskList() const
{
    auto *head = new ReminderNode(*m_head);
    ReminderNode *last = head;
    for (const ReminderNode *node = m_head->next; node; node = node->next) {
        last->next = new ReminderNode(*node);
        last = last->next;
    }
    return head;
}

QString Reminder::formatLogLine(int day, int month, int year, int hour, int minute, const QString &text)
{
    return zeroFillBlanks(QString::asprintf("%2i.%2i.%i    %2i:%2i    ", day, month, year, hour, minute),
                          QStringLiteral(".:"))
           + text;
}

// Each log line goes through here with exactly one entry. A line appended elsewhere would shift
// the indexes that gotoTaskInTree uses.
void Reminder::logLine(const QString &entry, const QString &line)
{
    m_messages->append(entry);
    if (m_logDialog)
        m_logDialog->appendMessage(line, plainTextMode);
}

// Uses m_settings unchecked, so callers test it first. Without an existing sound file nothing is
// played.
void Reminder::playSound()
{
    const QString path = resolveExistingFile(m_settings->sValue(sidReminderSoundFile));
    if (!path.isEmpty())
        reminderSoundPlayer()->play(path);
}

void Reminder::checkDueTasks(const QDate &date, const QTime &time, bool live)
{
    ReminderNode *head = live ? m_head.get() : copyTaskList();
    // Occurrences before this moment were missed; they are told in one line per task.
    const QDate presentDate = live ? date : m_currentDate;
    // For a preview the given moment is only how far to look ahead, 23:59:59 for today's list;
    // what counts as missed is still measured from the current minute.
    const QTime presentTime = live ? time : m_currentMinute;
    int count = 0;
    bool soundPlayed = false;
    // The list is sorted, so the first node not yet due ends the pass. The front is read anew each
    // time because an advanced node may be due again: in today's list at 10:00, an hourly task
    // without an end gives 14 lines, 10:00 to 23:00.
    while (ReminderNode *node = head->next) {
        if (!isDueBy(node, date, time))
            break;
        // Taken out before its moment changes; left in place, it would break the order.
        head->next = node->next;
        node->next = nullptr;

        // Kept aside because advancing changes the node, while the log line must show the
        // occurrence that came due.
        const QString entry = node->sourceLine;
        const QString message = node->message;
        const bool sound = node->sound;
        const QDate firstDate = node->dueDate;
        const QTime firstTime = node->dueTime;
        bool alive = true;
        int missed = 0;
        QDate lastDate;
        QTime lastTime;
        if (isBefore(node, presentDate, presentTime))
            skipMissed(node, presentDate, presentTime, missed, lastDate, lastTime, alive);
        else
            alive = advanceOccurrence(node);
        QString text = message;
        // A single missed occurrence needs no remark, as the line already carries its time.
        if (missed > 1)
            text += tr("    [missed %1 times, the last at %2]").arg(missed).arg(occurrenceText(lastDate, lastTime));
        logLine(entry, formatLogLine(firstDate.day(), firstDate.month(), firstDate.year(), firstTime.hour(),
                                     firstTime.minute(), text));
        ++count;
        // One sound per pass, however many tasks ring.
        if (sound && !soundPlayed && !m_soundOff) {
            if (m_settings)
                playSound();
            soundPlayed = true;
        }
        // The pass's own head is given, so a preview's node goes back into the copy and never into
        // the live list.
        if (alive)
            insertOrdered(node, head);
        else
            delete node;
    }
    if (!live)
        deleteChain(head);
    // Signals come last, when the list is whole again, because their receivers may call back into
    // this object.
    if (count > 0) {
        emit ring();
        announce(count);
    }
}

// A tick can arrive from an event loop nested in this work, such as an open question. It is
// dropped then, as the list may be half processed.
void Reminder::iterate()
{
    if (m_busy != 0)
        return;
    m_busy = 1;
    refreshNow();
    // A new day is planned whenever the date moved on, also when the minute
    // 00:00 passed while the machine slept, was locked or sat in a dialog.
    if (m_planDate != m_currentDate)
        setScheduler(m_taskText, m_currentDate, QTime(0, 0));
    // Comes after the planning, which starts at 0:00 of the new day. A task for 0:05 is therefore
    // still reported by a first tick at 7:00.
    checkDueTasks(m_currentDate, m_currentMinute, true);

    if (m_delaySeconds > 0) {
        // Measured against the end time, not counted down, so late or lost ticks do not lengthen
        // the delay. The upper bound keeps the rest from growing when the clock is set back.
        m_delaySeconds = int(qBound<qint64>(0, reminderNow().secsTo(m_delayEnd), m_delaySeconds));
        emit needUpdateDelayIcon(m_delaySeconds);
        // Happens once per delay, since the test for a positive rest keeps later ticks out.
        if (m_delaySeconds == 0) {
            const QDate date = m_delayEnd.date();
            const QTime time = m_delayEnd.time();
            logLine(delayMarker(), formatLogLine(date.day(), date.month(), date.year(), time.hour(), time.minute(),
                                                 m_delayText));
            if (!m_soundOff && m_settings)
                playSound();
            emit ring();
            announce(0);
        }
    }
    --m_busy;
}

// Works on a copy, so the listed tasks still ring at their times. The heading and closing lines
// have empty entries, which makes a click on them do nothing.
void Reminder::todayAllTask()
{
    ++m_busy;
    refreshNow();
    logLine(QString(), tr("---------------Today tasks----------------\n"));
    checkDueTasks(m_currentDate, QTime(23, 59, 59), false);
    logLine(QString(), QStringLiteral("------------------------------------------\n"));
    --m_busy;
}

// The former value is restored instead of false, so a nested call does not end the outer one's
// mark early.
void Reminder::onTodayTasksButton()
{
    const bool wasInButton = m_inTodayTasksButton;
    m_inTodayTasksButton = true;
    todayAllTask();
    m_inTodayTasksButton = wasInButton;
}

// Made on first need and then reused. The active window is its parent and destroys it when closing
// for good; the QPointer is then null and the next call makes a new one.
void Reminder::ensureFloatingButton()
{
    if (m_floatingButton)
        return;
    m_floatingButton = new ReminderFloatingButton(QApplication::activeWindow());
    connectAssert(bool(connect(m_floatingButton, SIGNAL(pressed(int)), this, SLOT(popupDlg(int)))), 4001, "a061");
    connectAssert(bool(connect(m_floatingButton, SIGNAL(finished(int)), this, SLOT(deleteFloatingButton()))), 4013,
                  "a0601");
    if (m_logDialog)
        connectAssert(bool(connect(m_logDialog, SIGNAL(hided()), m_floatingButton, SLOT(reject()))), 4002,
                      "Reminder::Reminder1");
}

void Reminder::announce(int count)
{
    if (m_settings && m_settings->iValue(sidReminderSpriteWindow) != 0 && !m_inTodayTasksButton) {
        ensureFloatingButton();
        m_floatingButton->move(m_spritePosition);
        const QPoint size = m_settings->pValue(sidReminderSpriteWindowSize);
        m_floatingButton->setSize(size.x(), size.y());
        m_floatingButton->activate(count);
        return;
    }
    popupDlg(count);
}

// Opens the log at once, or asks first when many lines are waiting. The count is the number of new
// lines, 0 for an expired delay.
void Reminder::popupDlg(int count)
{
    if (!m_logDialog)
        return;
    // Only a hidden log holds lines back; a shown one has them already.
    if (count > linesWithoutQuestion && m_logDialog->isHidden()) {
        if (!askQuestion(tr("Log has additional %1 lines. Log window may open slowly. Continue to open (yes) or "
                            "remove additional lines (No)?")
                             .arg(count))) {
            // The dropped lines take their entries along, so that every
            // line of the log keeps pointing at its own task.
            const int dropped = qMin(m_logDialog->pendingCount(), m_messages->count());
            // Pending lines are the newest, so entries go from the end: of 120 entries with 25
            // pending, 0 to 94 remain.
            for (int i = 0; i < dropped; ++i)
                m_messages->removeAt(m_messages->count() - 1);
            m_logDialog->clearPending();
            return;
        }
    }
    m_logDialog->popup();
}

// Opens the log without the question popupDlg asks.
void Reminder::showReminderLog()
{
    if (!m_logDialog)
        return;
    if (m_logDialog->isHidden())
        m_logDialog->popup();
    raiseAndActivate(m_logDialog);
}

// The line number is the index into m_messages. Numbers outside the list and lines with an empty
// entry are ignored.
void Reminder::gotoTaskInTree(int line)
{
    if (line < 0 || line >= m_messages->count())
        return;
    const QString entry = m_messages->at(line);
    if (entry.isEmpty())
        return;
    if (entry == delayMarker())
        emit needShowDelayDlg();
    else
        emit needShowTaskByFullText(entry);
}

// Empties the shared list in place. A new list object here would leave a secondary writing into
// the old one.
void Reminder::whenLogCleared()
{
    *m_messages = StringList();
}

// Negative minutes count as 0. Zero stops a running countdown without a log line, because iterate
// acts only on a positive rest; the signal still reports the 0.
void Reminder::setDelay(int minutes, const QString &text)
{
    m_delaySeconds = qMax(0, minutes) * 60;
    m_delayText = text;
    m_delayEnd = reminderNow().addSecs(m_delaySeconds);
    emit needUpdateDelayIcon(m_delaySeconds);
}

void Reminder::saveLogState()
{
    if (!m_logDialog)
        return;
    ReminderWindowState &state = reminderWindowState();
    state.logWidth = m_logDialog->width();
    state.logHeight = m_logDialog->height();
}

// Writes the shared state only when the place changed, and keeps it in m_spritePosition, where
// announce puts the button next time.
void Reminder::recordSpritePosition()
{
    if (!m_floatingButton)
        return;
    const QPoint position = m_floatingButton->pos();
    if (position == m_spritePosition)
        return;
    m_spritePosition = position;
    reminderWindowState().spritePosition = position;
}

// Only the place is recorded when the button finishes; the button itself stays for the next
// announcement.
void Reminder::deleteFloatingButton()
{
    recordSpritePosition();
}

// The sentinel stays, since the other methods rely on m_head. Its link has to be reset or it would
// point to freed nodes.
void Reminder::deleteTasks()
{
    deleteChain(m_head->next);
    m_head->next = nullptr;
}

// A secondary never empties the shared log. The task text goes too, so a new day does not bring
// the tasks back; a running delay is not touched.
void Reminder::clear(bool withLog)
{
    if (withLog && !m_secondary && m_logDialog) {
        m_logDialog->clearPending();
        m_logDialog->clearText();
    }
    deleteTasks();
    m_taskText.clear();
    m_errorText.clear();
}

void Reminder::installEventFilters(QObject *filter)
{
    ++m_busy;
    if (m_logDialog)
        m_logDialog->installEventFilters(filter);
    installEventFilter(filter);
    --m_busy;
}

// A master that is null or of another class becomes null in the cast, and the new reminder then
// gets a log of its own.
void installReminderFactory()
{
    setReminderSchedulerFactory([](QWidget *mainWindow, Settings *settings, ReminderScheduler *master) {
        return std::unique_ptr<ReminderScheduler>(
            std::make_unique<Reminder>(mainWindow, settings, dynamic_cast<Reminder *>(master)));
    });
}
