/*
 * Records changes as actions on two stacks and plays them back in whole steps. A step is one
 * action pushed at depth 0, or a series framed by a begin and an end marker. Series nest through
 * m_depth, and just the outermost pair pushes markers; pushAction files what comes between. Undo
 * and redo move the actions from one stack to the other and keep the step and action counters in
 * line with them. A size cap drops the oldest steps, and a watchdog timer turns window updates
 * back on when a watched series runs too long.
 */
#include "undoredo.h"

#include "action.h"
#include "diagnostics.h"
#include "documentwindow.h"
#include "limbotree.h"
#include "quilldata.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>
#include <QVarLengthArray>

namespace {

// The units whose last touched item a theme is, by theme. A theme that is
// destroyed is looked up here alone: the cost does not grow with the units
// of the process, which the companion documents keep alive.
using TouchingUnits = QVarLengthArray<UndoRedo *, 1>;
QHash<const QuillItem *, TouchingUnits> &touchingUnits()
{
    static QHash<const QuillItem *, TouchingUnits> units;
    return units;
}

void releaseTouch(const QuillItem *item, UndoRedo *unit)
{
    auto found = touchingUnits().find(item);
    if (found == touchingUnits().end())
        return;
    TouchingUnits &units = found.value();
    for (int i = 0; i < units.size(); ++i) {
        if (units.at(i) == unit) {
            units.remove(i);
            break;
        }
    }
    if (units.isEmpty())
        touchingUnits().erase(found);
}

bool isBeginAct(const Action *action)
{
    return action && action->kind() == ActionKind::BeginAct;
}

bool isEndAct(const Action *action)
{
    return action && action->kind() == ActionKind::EndAct;
}

} // namespace

URStack::~URStack()
{
    deleteAll();
}

// The size is added here and subtracted in pop and takeBottom, so an action's size() must not
// change while it is on the stack.
void URStack::push(std::unique_ptr<Action> action)
{
    m_totalSize += action->size();
    m_actions.push_back(std::move(action));
}

std::unique_ptr<Action> URStack::pop()
{
    if (m_actions.empty())
        return nullptr;
    std::unique_ptr<Action> action = std::move(m_actions.back());
    m_actions.pop_back();
    m_totalSize -= action->size();
    // The cursor stood on the popped action; -1 makes next() start from the top again.
    if (m_cursor >= count())
        m_cursor = -1;
    return action;
}

Action *URStack::top() const
{
    return m_actions.empty() ? nullptr : m_actions.back().get();
}

Action *URStack::bottom() const
{
    return m_actions.empty() ? nullptr : m_actions.front().get();
}

std::unique_ptr<Action> URStack::takeBottom()
{
    if (m_actions.empty())
        return nullptr;
    std::unique_ptr<Action> action = std::move(m_actions.front());
    m_actions.pop_front();
    m_totalSize -= action->size();
    m_cursor = -1;
    return action;
}

Action *URStack::at(int index) const
{
    return index >= 0 && index < count() ? m_actions[size_t(index)].get() : nullptr;
}

void URStack::resetCursor()
{
    m_cursor = count() - 1;
}

// Steps down before it reads. With three actions, a call after resetCursor returns index 1, the
// one below the top, while a call with the cursor at -1 returns index 2. After the null at the
// bottom the walk starts over.
Action *URStack::next()
{
    if (m_cursor < 0)
        m_cursor = count();
    --m_cursor;
    return m_cursor >= 0 ? m_actions[size_t(m_cursor)].get() : nullptr;
}

void URStack::deleteAll()
{
    // Taken off first: a destructor that looks at the stack sees it empty.
    std::deque<std::unique_ptr<Action>> actions;
    actions.swap(m_actions);
    m_totalSize = 0;
    m_cursor = -1;
    // The newest goes first.
    while (!actions.empty())
        actions.pop_back();
}

UndoRedo::UndoRedo(QuillData *owner)
    : QObject(owner)
    , m_owner(owner)
{
}

UndoRedo::~UndoRedo()
{
    clear();
    delete m_watchdog;
    // Takes this unit out of the shared table; otherwise forgetTheme would later write through a
    // dangling pointer.
    setLastTouchedItem(nullptr);
}

void UndoRedo::setLastTouchedItem(QuillItem *item)
{
    if (item == m_lastTouchedItem)
        return;
    if (m_lastTouchedItem)
        releaseTouch(m_lastTouchedItem, this);
    m_lastTouchedItem = item;
    if (item)
        touchingUnits()[item].append(this);
}

void UndoRedo::forgetTheme(const QuillItem *item)
{
    const auto found = touchingUnits().constFind(item);
    if (found == touchingUnits().constEnd())
        return;
    // The member is written directly, since setLastTouchedItem would change the list that this
    // loop walks.
    for (UndoRedo *unit : found.value())
        unit->m_lastTouchedItem = nullptr;
    touchingUnits().erase(found);
}

bool UndoRedo::isWatchdogRunning() const
{
    return m_watchdog && m_watchdog->isActive();
}

// Listeners hear of a series only when the depth leaves or reaches 0; a step from 1 to 2 is
// silent.
void UndoRedo::setDepth(int depth)
{
    const bool wasOpen = m_depth > 0;
    m_depth = depth;
    const bool isOpen = m_depth > 0;
    if (!wasOpen && isOpen)
        noteSeriesOpened();
    else if (wasOpen && !isOpen)
        noteSeriesClosed();
}

Action *UndoRedo::firstMarkerFromTop() const
{
    for (int i = m_undoStack.count() - 1; i >= 0; --i) {
        Action *action = m_undoStack.at(i);
        if (action->isSeriesMarker())
            return action;
    }
    return nullptr;
}

void UndoRedo::reportBrokenStack()
{
    showReport(tr("Non-fatal error"), tr("Undo/Redo error. Undo/Redo unit will be reset. Mail to developers."),
               nullptr, false, ReportCriticalKind);
}

void UndoRedo::openRecordedSeries()
{
    auto begin = std::make_unique<BeginAct>(this);
    begin->redo();
    // At depth 0 pushAction counts the begin as a step itself. At a greater depth it counts it
    // into m_seriesLength instead, so the step is added here and the length is reset below.
    if (Action *pushed = pushAction(std::move(begin))) {
        m_openBegin = pushed;
        // Pushed inside an open series after its history was dropped: still a step.
        if (m_depth > 0)
            ++m_undoSteps;
    }
    m_seriesLength = 0;
}

int UndoRedo::beginSeries(bool watch)
{
    if (m_watchdog && m_watchdog->isActive())
        m_watchdog->start();
    if (m_depth == 0 && watch) {
        // Pending events run while the depth is still 0 and before updates go off, so a handler
        // may open and close a series of its own here.
        QCoreApplication::processEvents();
        setUpdatesWatch(false);
    }
    if (m_depth == 0 && m_enabled) {
        if (isBeginAct(firstMarkerFromTop())) {
            // A series was left open.
            reportBrokenStack();
            clear();
        }
        openRecordedSeries();
    }
    // Raised after the begin marker is pushed, because pushAction counts a new step only at depth
    // 0.
    setDepth(m_depth + 1);
    return m_depth;
}

void UndoRedo::endSeries(bool watch)
{
    if (m_depth == 1) {
        if (m_enabled) {
            Action *marker = firstMarkerFromTop();
            if (isBeginAct(marker)) {
                // The end is pushed while the depth is still 1, so it adds no second step. It
                // carries the length without the markers: three recorded actions give a length of
                // 3, five actions on the stack and one step.
                auto end = std::make_unique<EndAct>(m_seriesLength, this);
                end->redo();
                pushAction(std::move(end));
            } else if (marker || m_seriesLength > 0) {
                // The series has no beginning. The end is not pushed onto the
                // emptied stack: it would stand there without its beginning.
                reportBrokenStack();
                dropBothStacks();
            }
            m_openBegin = nullptr;
            m_seriesLength = 0;
        }
        closeLevel();
    } else if (m_depth > 1) {
        closeLevel();
    } else {
        assertReport(false, 13011, QStringLiteral("UndoRedo::endSeries"));
    }
    if (watch && m_depth == 0)
        setUpdatesWatch(true);
}

void UndoRedo::closeLevel()
{
    setDepth(m_depth - 1);
    if (m_depth == 0) {
        m_openBegin = nullptr;
        // A clear requested inside the series waits for this point, as clear expects depth 0.
        if (m_clearPending) {
            clear();
            m_clearPending = false;
        }
    }
}

void UndoRedo::dropRedoHistory()
{
    m_redoStack.deleteAll();
    m_redoSteps = 0;
    m_redoActions = 0;
    sweepLimboTree();
}

Action *UndoRedo::pushAction(std::unique_ptr<Action> action)
{
    if (!action || !m_enabled)
        return nullptr;
    // A new change ends the redo history; a bare series marker does not, so
    // that a series that records nothing keeps it.
    if (!m_redoStack.isEmpty() && !action->isSeriesMarker())
        dropRedoHistory();
    if (isEndAct(action.get()) && isBeginAct(m_undoStack.top())) {
        // The series recorded nothing: it leaves no trace.
        const std::unique_ptr<Action> begin = m_undoStack.pop();
        if (begin.get() == m_openBegin)
            m_openBegin = nullptr;
        // Takes back what the push of the begin counted; the end itself was never counted.
        --m_undoActions;
        --m_undoSteps;
        return nullptr;
    }
    // The cap is tested before the push, so the new action's own size weighs only from the next
    // push on.
    trimUndoStack();
    Action *pushed = action.get();
    if (m_depth == 0) {
        ++m_undoSteps;
        // Undo and redo move the same object, so trimOldestSteps can still tell a lone step from a
        // stray action of a series.
        pushed->m_standaloneStep = !pushed->isSeriesMarker();
    } else {
        ++m_seriesLength;
    }
    m_undoStack.push(std::move(action));
    ++m_undoActions;
    return pushed;
}

// Only whole steps go, the oldest first: half a series would undo only its
// newer half. The open series is never cut; when it alone is over the cap the
// history is cleared once it closes.
void UndoRedo::trimUndoStack()
{
    const int actionsBefore = m_undoActions;
    trimOldestSteps();
    // Themes that only the trimmed steps kept go too, or the cap would bound
    // the actions but not the deleted branches they held.
    if (m_undoActions != actionsBefore)
        sweepLimboTree();
}

void UndoRedo::trimOldestSteps()
{
    while (m_undoStack.totalSize() > m_sizeLimit && !m_undoStack.isEmpty()) {
        Action *oldest = m_undoStack.bottom();
        if (oldest == m_openBegin) {
            requestClear();
            return;
        }
        if (isBeginAct(oldest)) {
            m_undoStack.takeBottom();
            // Begin, A, B, End makes removed 4 and takes off one step. A second begin met before
            // an end stays, as it starts another step.
            int removed = 1;
            while (Action *action = m_undoStack.bottom()) {
                if (isBeginAct(action))
                    break;
                // Asked before takeBottom, whose discarded result destroys the action.
                const bool end = isEndAct(action);
                m_undoStack.takeBottom();
                ++removed;
                if (end)
                    break;
            }
            --m_undoSteps;
            m_undoActions -= removed;
        } else if (isEndAct(oldest) || oldest->m_standaloneStep) {
            // A standalone action is a step; an end without its beginning is none.
            if (oldest->m_standaloneStep)
                --m_undoSteps;
            m_undoStack.takeBottom();
            --m_undoActions;
        } else {
            // Actions of a series that was opened while recording was off:
            // they belong to the open series.
            requestClear();
            return;
        }
    }
}

void UndoRedo::undo()
{
    assertReport(m_depth == 0, 13007, QStringLiteral("UndoRedo::undo"));
    m_idle = false;
    std::unique_ptr<Action> action = m_undoStack.pop();
    if (!action) {
        m_idle = true;
        return;
    }
    if (!isEndAct(action.get())) {
        action->undo();
        m_redoStack.push(std::move(action));
        --m_undoSteps;
        ++m_redoSteps;
        --m_undoActions;
        ++m_redoActions;
        m_idle = true;
        return;
    }
    // The end lies on top, so the series is undone down to its begin. For Begin, A, B, End the
    // length is 2 and moved becomes 4; the redo stack then has End at the bottom and Begin on top,
    // the order in which redo needs them.
    const int length = static_cast<EndAct *>(action.get())->seriesLength();
    action->undo();
    m_redoStack.push(std::move(action));
    int moved = 1;
    for (;;) {
        std::unique_ptr<Action> next = m_undoStack.pop();
        if (!next) {
            assertReport(false, 13008, QStringLiteral("UndoRedo::undo"));
            break;
        }
        const bool begin = isBeginAct(next.get());
        if (begin)
            static_cast<BeginAct *>(next.get())->setSeriesLength(length);
        next->undo();
        m_redoStack.push(std::move(next));
        ++moved;
        if (begin)
            break;
    }
    // The counters follow what moved, so they stay true even for a broken series.
    --m_undoSteps;
    ++m_redoSteps;
    m_undoActions -= moved;
    m_redoActions += moved;
    m_idle = true;
}

void UndoRedo::redo()
{
    assertReport(m_depth == 0, 13009, QStringLiteral("UndoRedo::redo"));
    m_idle = false;
    std::unique_ptr<Action> action = m_redoStack.pop();
    if (!action) {
        m_idle = true;
        return;
    }
    const bool series = isBeginAct(action.get());
    action->redo();
    // Pushed straight onto the stack: pushAction would drop the redo history that is being
    // replayed and count the action again.
    m_undoStack.push(std::move(action));
    int moved = 1;
    if (series) {
        for (;;) {
            std::unique_ptr<Action> next = m_redoStack.pop();
            if (!next) {
                assertReport(false, 13010, QStringLiteral("UndoRedo::redo"));
                break;
            }
            const bool end = isEndAct(next.get());
            next->redo();
            m_undoStack.push(std::move(next));
            ++moved;
            if (end)
                break;
        }
    }
    ++m_undoSteps;
    --m_redoSteps;
    m_undoActions += moved;
    m_redoActions -= moved;
    m_idle = true;
}

// Leaves m_depth as it is, so it can run inside an open series; clear resets the depth too.
void UndoRedo::dropBothStacks()
{
    m_seriesLength = 0;
    m_undoSteps = m_redoSteps = m_undoActions = m_redoActions = 0;
    m_openBegin = nullptr;
    m_undoStack.deleteAll();
    m_redoStack.deleteAll();
}

void UndoRedo::clear()
{
    assertReport(m_depth == 0, 13012, QStringLiteral("UndoRedo::clear"));
    debugTrace(QStringLiteral("UndoRedo::clear 1"));
    if (m_depth != 0)
        setUpdatesWatch(true);
    debugTrace(QStringLiteral("UndoRedo::clear 2"));
    m_seriesLength = 0;
    debugTrace(QStringLiteral("UndoRedo::clear 3"));
    setDepth(0);
    m_undoSteps = m_redoSteps = m_undoActions = m_redoActions = 0;
    m_openBegin = nullptr;
    debugTrace(QStringLiteral("UndoRedo::clear 4"));
    m_undoStack.deleteAll();
    debugTrace(QStringLiteral("UndoRedo::clear 5"));
    m_redoStack.deleteAll();
    debugTrace(QStringLiteral("UndoRedo::clear 6"));
    // Comes after both stacks are emptied, since a theme is kept while an undo action points at
    // it.
    sweepLimboTree();
    debugTrace(QStringLiteral("UndoRedo::clear 7"));
}

void UndoRedo::discardHistory()
{
    dropBothStacks();
    // The open series gets a fresh begin; without one, endSeries would take the stack for broken
    // once further actions were recorded.
    if (m_depth > 0 && m_enabled)
        openRecordedSeries();
    sweepLimboTree();
}

void UndoRedo::requestClear()
{
    if (m_depth == 0)
        clear();
    else
        m_clearPending = true;
}

// True only when the timer's state changed, so a caller can resume just what it paused itself.
bool UndoRedo::pauseWatchdog(bool pause)
{
    if (!m_watchdog)
        return false;
    if (pause && m_watchdog->isActive()) {
        m_watchdog->stop();
        return true;
    }
    if (!pause && !m_watchdog->isActive()) {
        m_watchdog->start();
        return true;
    }
    return false;
}

void UndoRedo::switchWindowUpdates(bool on)
{
    QWidget *window = m_owner ? m_owner->mainWindow() : nullptr;
    if (DocumentWindow *services = documentWindowOf(window))
        services->setWindowUpdatesEnabled(window, on);
}

void UndoRedo::setUpdatesWatch(bool stop)
{
    if (stop) {
        if (QTimer *timer = m_watchdog) {
            m_watchdog = nullptr;
            // It may be the timer whose timeout runs now.
            timer->stop();
            timer->disconnect(this);
            timer->deleteLater();
        }
        switchWindowUpdates(true);
        return;
    }
    if (!m_watchdog) {
        m_watchdog = new QTimer(this);
        m_watchdog->setInterval(watchdogInterval);
        const bool connected =
            connect(m_watchdog.data(), &QTimer::timeout, this, &UndoRedo::setUpdatesEnabledOnTimer);
        assertReport(connected, 13006, QStringLiteral("UndoRedo::beginSeries"));
        m_watchdog->start();
    }
    switchWindowUpdates(false);
}

// Only the watch ends here. The series stays open and goes on recording, and its endSeries is
// still needed.
void UndoRedo::setUpdatesEnabledOnTimer()
{
    setUpdatesWatch(true);
    showWarning(tr("Too long operation. May be error in program."), nullptr, false);
}

// Does nothing for a null or disabled unit. Recording must be in the same state at both calls of a
// pair, or the depth gets out of step.
void beginUndoSeries(UndoRedo *unit, bool watch)
{
    if (unit && unit->isEnabled())
        unit->beginSeries(watch);
}

void endUndoSeries(UndoRedo *unit, bool watch)
{
    if (unit && unit->isEnabled())
        unit->endSeries(watch);
}
