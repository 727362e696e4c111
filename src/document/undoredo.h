#pragma once

// The undo unit of one document: two stacks of actions, the series that make
// one user command one step, the counters the main window shows, the cap on
// the memory of the history and the watchdog of long watched series.

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <deque>
#include <memory>

class Action;
class QTimer;
class QuillData;
class QuillItem;

// A stack of actions that owns them; its top is the newest. The bottom can be
// taken in O(1), for the trim of the oldest steps. What it hands out by raw
// pointer it keeps.
class URStack
{
public:
    URStack() = default;
    virtual ~URStack();
    URStack(const URStack &) = delete;
    URStack &operator=(const URStack &) = delete;

    void push(std::unique_ptr<Action> action);
    std::unique_ptr<Action> pop();
    Action *top() const;
    Action *bottom() const;
    std::unique_ptr<Action> takeBottom();
    // Index 0 is the bottom.
    Action *at(int index) const;
    int count() const { return int(m_actions.size()); }
    bool isEmpty() const { return m_actions.empty(); }
    qint64 totalSize() const { return m_totalSize; }

    // A walk from the top towards the bottom.
    void resetCursor();
    Action *next();

    void deleteAll();

private:
    std::deque<std::unique_ptr<Action>> m_actions;
    int m_cursor = -1;
    qint64 m_totalSize = 0;
};

class UndoRedo : public QObject
{
    Q_OBJECT
public:
    // About 100 MB of recorded data.
    static constexpr qint64 historySizeLimit = 100000000;
    static constexpr int watchdogInterval = 500;

    explicit UndoRedo(QuillData *owner);
    ~UndoRedo() override;

    int beginSeries(bool watch);
    void endSeries(bool watch);
    // Takes the action over; returns it, or null when it was refused and has gone.
    Action *pushAction(std::unique_ptr<Action> action);
    void undo();
    void redo();
    void clear();
    void requestClear();
    // Drops both stacks at once, before a change that is not recorded
    // destroys themes that actions point at. An open series stays open and
    // goes on recording from a new beginning.
    void discardHistory();
    bool pauseWatchdog(bool pause);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isIdle() const { return m_idle; }
    int depth() const { return m_depth; }
    bool isClearPending() const { return m_clearPending; }
    int undoSteps() const { return m_undoSteps; }
    int redoSteps() const { return m_redoSteps; }
    int undoActions() const { return m_undoActions; }
    int redoActions() const { return m_redoActions; }
    int seriesLength() const { return m_seriesLength; }
    QuillData *owner() const { return m_owner; }
    const URStack &undoStack() const { return m_undoStack; }
    const URStack &redoStack() const { return m_redoStack; }
    bool isWatchdogRunning() const;

    QuillItem *lastTouchedItem() const { return m_lastTouchedItem; }
    void setLastTouchedItem(QuillItem *item);

    // The cap of the undo history in size units; tests lower it.
    qint64 sizeLimit() const { return m_sizeLimit; }
    void setSizeLimit(qint64 limit) { m_sizeLimit = limit; }

    // Every unit forgets a theme that is being destroyed as its last touched
    // item; the cost is that of the units that point at it.
    static void forgetTheme(const QuillItem *item);

public slots:
    void setUpdatesEnabledOnTimer();

private:
    void setDepth(int depth);
    void closeLevel();
    void trimUndoStack();
    void trimOldestSteps();
    void dropRedoHistory();
    void dropBothStacks();
    void openRecordedSeries();
    Action *firstMarkerFromTop() const;
    void reportBrokenStack();
    void setUpdatesWatch(bool stop);
    void switchWindowUpdates(bool on);

    bool m_clearPending = false;
    bool m_enabled = true;
    int m_depth = 0;
    bool m_idle = true;
    int m_undoSteps = 0;
    int m_redoSteps = 0;
    int m_undoActions = 0;
    int m_redoActions = 0;
    int m_seriesLength = 0;
    QuillData *m_owner;
    URStack m_undoStack;
    URStack m_redoStack;
    QPointer<QTimer> m_watchdog;
    QuillItem *m_lastTouchedItem = nullptr;
    // The beginning of the open series, which the trim never cuts.
    Action *m_openBegin = nullptr;
    qint64 m_sizeLimit = historySizeLimit;
};

// Stops a unit recording for as long as it lives and gives back the state it
// found on every way out. Nothing happens without a unit.
class RecordingPause
{
public:
    explicit RecordingPause(UndoRedo *unit)
        : m_unit(unit)
        , m_wasRecording(unit && unit->isEnabled())
    {
        if (m_unit)
            m_unit->setEnabled(false);
    }
    ~RecordingPause()
    {
        if (m_unit)
            m_unit->setEnabled(m_wasRecording);
    }
    RecordingPause(const RecordingPause &) = delete;
    RecordingPause &operator=(const RecordingPause &) = delete;

private:
    UndoRedo *m_unit;
    bool m_wasRecording;
};

// The series of every caller: nothing without a unit or while it does not record.
void beginUndoSeries(UndoRedo *unit, bool watch);
void endUndoSeries(UndoRedo *unit, bool watch);
