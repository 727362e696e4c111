#pragma once

// Timing of work: a line when a run starts, one at every pause and one with
// the total when it stops, formed from three settings and handed out by
// needAppendString to whoever owns the timing. TimeBarWidget shows the time
// of the run, or the clock while there is none.

#include <QDateTime>
#include <QLabel>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QTimer>

class QAction;
class QMRToolBar;
class QmrAction;
class QToolBar;
class QWidget;
class Settings;
class TimeBarWidget;
class TimingClock;

// A window that makes and keeps its own toolbars: the main window does, so
// that their placement is saved with its state.
class ToolBarHost
{
public:
    virtual ~ToolBarHost();
    virtual QMRToolBar *createToolBar(const QString &title) = 0;
};

class Timing : public QObject
{
    Q_OBJECT
public:
    // owner: the window that gets the "Timing" toolbar; menu: where the three commands go.
    Timing(Settings *settings, QObject *owner, QWidget *menu, bool inLeaf);
    ~Timing() override;

    TimeBarWidget *createTimeBar(QWidget *parent);
    void updateFace();
    // A run exists: it counts or is paused.
    bool isWorking() const { return m_startTime.isValid(); }
    bool isCounting() const { return m_running && m_startTime.isValid(); }
    // What the time bar shows: the seconds of the run, refreshed every second while it counts.
    qint64 totalSeconds() const { return m_totalSeconds; }

    // Null gives the system's clock back.
    void setClock(TimingClock *clock);
    TimingClock *clock() const { return m_clock; }

    QToolBar *toolBar() const;
    QAction *enableAction() const;
    QAction *startPauseAction() const;
    QAction *stopAction() const;

signals:
    void needAppendString(const QString &line);
    void isEnabled(bool enabled);
    void isStarted(bool started);
    void isPaused();
    void timeChanged();

public slots:
    void startPauseTimingToggled();
    void startPauseTimingActivated();
    void stopTiming();
    void timeout();
    void timingToggled(bool on);
    void disableTiming();

private:
    QmrAction *makeAction(const char *name);
    QString format(int settingId, const QString &fallback) const;
    // Seconds of the stretch that began at the last start or continue.
    qint64 stretchSeconds() const;

    Settings *m_settings;
    bool m_inLeaf;
    QPointer<QToolBar> m_toolBar;
    QmrAction *m_enableAction = nullptr;
    QmrAction *m_startPauseAction = nullptr;
    QmrAction *m_stopAction = nullptr;
    QPointer<TimeBarWidget> m_timeBar;
    bool m_running = false;
    QDateTime m_startTime;
    qint64 m_startSteady = 0;
    QTimer m_timer;
    int m_accumulatedSeconds = 0;
    qint64 m_totalSeconds = 0;
    TimingClock *m_clock;
};

class TimeBarWidget : public QLabel
{
    Q_OBJECT
public:
    explicit TimeBarWidget(QWidget *parent = nullptr);

    void setTiming(Timing *timing);
    // "hh:mm" of the run, or of the clock while there is none; sets the tooltip on the way.
    QString timeText();

    using QLabel::update;

public slots:
    // The time and its colour: dark red while the run counts, blue while it is paused.
    void update(const QPalette &base);

private:
    QPointer<Timing> m_timing;
};
