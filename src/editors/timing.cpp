/*
 * Keeps a run in three states, held in m_startTime and m_running: there is no run while
 * m_startTime is invalid, else it counts or is paused. Starting, pausing and stopping change
 * m_running and then call startPauseTimingToggled, which brings the actions, the signals and the
 * written lines in step with it. Clock times in the lines come from now(), durations from
 * steadyMSecs(). A timer recomputes the total and refreshes TimeBarWidget, which reads the time
 * back from its Timing.
 */
#include "timing.h"

#include "diagnostics.h"
#include "keyaction.h"
#include "qmr.h"
#include "qmraction.h"
#include "qmrtoolbar.h"
#include "qmyboxlayout.h"
#include "settingid.h"
#include "settings.h"
#include "stringtree.h"
#include "textutils.h"
#include "timingclock.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>

namespace {

const int tickMSecs = 1000;
const int toolBarIconSide = 16;
const qint64 secondsPerDay = 24 * 3600;

// "09:05": hours and minutes, blanks filled with zeros.
QString hoursMinutesText(int hours, int minutes, const char *pattern)
{
    // With "%2i:%2i", 9 and 5 print as " 9: 5" and become "09:05"; a plain "%i" leaves the hours
    // unpadded, as in "0:50".
    return zeroFillBlanks(QString::asprintf(pattern, hours, minutes));
}

QString hoursMinutesText(const QDateTime &time)
{
    return hoursMinutesText(time.time().hour(), time.time().minute(), "%2i:%2i");
}

} // namespace

ToolBarHost::~ToolBarHost() = default;

Timing::Timing(Settings *settings, QObject *owner, QWidget *menu, bool inLeaf)
    : m_settings(settings)
    , m_inLeaf(inLeaf)
    , m_clock(systemTimingClock())
{
    m_enableAction = makeAction("TimingEnable");
    m_enableAction->setCheckable(true);
    m_enableAction->setText(tr("&Enable"));
    m_enableAction->setStatusTip(inLeaf ? tr("Enable timing") : tr("Enable timing with result in the current text"));
    connectAssert(bool(connect(m_enableAction, &QAction::toggled, this, &Timing::timingToggled)), 11008, "Timing");

    m_timer.setInterval(tickMSecs);

    m_startPauseAction = makeAction("TimingStartPause");
    m_startPauseAction->setEnabled(false);
    m_stopAction = makeAction("TimingStop");
    m_stopAction->setText(tr("Stop"));
    m_stopAction->setIcon(QStringLiteral(":/Stop"));
    m_stopAction->setStatusTip(tr("Stop timing"));
    m_stopAction->setEnabled(false);
    m_stopAction->setBaseToolTip(tr("Stop"));
    connectAssert(bool(connect(m_startPauseAction, &QAction::triggered, this, &Timing::startPauseTimingActivated)),
                  11009, "Timing");
    connectAssert(bool(connect(m_stopAction, &QAction::triggered, this, &Timing::stopTiming)), 11010, "Timing");
    connectAssert(bool(connect(&m_timer, &QTimer::timeout, this, &Timing::timeout)), 11011, "Timing");

    assertReport(owner != nullptr, 19001, QStringLiteral("Timing1"));
    QMRToolBar *bar = nullptr;
    // A host is asked first, because it may be a QMainWindow too and would then get a toolbar it
    // did not make itself. With an owner of neither kind there is no toolbar, which is why later
    // uses test m_toolBar.
    if (auto *host = dynamic_cast<ToolBarHost *>(owner)) {
        bar = host->createToolBar(tr("Timing"));
    } else if (auto *window = qobject_cast<QMainWindow *>(owner)) {
        bar = new QMRToolBar(tr("Timing"), window);
        window->addToolBar(Qt::TopToolBarArea, bar);
    }
    m_toolBar = bar;
    if (bar) {
        bar->setObjectName(QStringLiteral("Timing"));
        bar->setIconSize(QSize(toolBarIconSide, toolBarIconSide));
        bar->setEnabled(false);
        bar->hide();
        bar->addAction(m_startPauseAction);
        bar->addAction(m_stopAction);
    }

    assertReport(menu != nullptr, 19002, QStringLiteral("Timing2"));
    if (menu) {
        for (QAction *action : {static_cast<QAction *>(m_enableAction), static_cast<QAction *>(m_startPauseAction),
                                static_cast<QAction *>(m_stopAction)})
            menu->addAction(action);
    }

    m_running = false;
    m_startTime = QDateTime();
    // Gives the start action its first text and icon through the branch for no run; both actions
    // must exist by now.
    startPauseTimingToggled();
}

Timing::~Timing() = default;

QmrAction *Timing::makeAction(const char *name)
{
    QmrAction *action = createAction(this, QLatin1String(name), kacGlobal);
    // An unregistered name gives the shared inert action, which is not ours to change.
    if (action == dummyAction())
        action = new QmrAction(QString(), this);
    // Every window has a timing of its own: a key drives the one of the window it is pressed in.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

void Timing::setClock(TimingClock *clock)
{
    // The clock is not deleted here, so it must outlive its use. Change it only between runs:
    // m_startSteady is a reading of the clock that began the stretch.
    m_clock = clock ? clock : systemTimingClock();
}

QToolBar *Timing::toolBar() const
{
    return m_toolBar;
}

QAction *Timing::enableAction() const
{
    return m_enableAction;
}

QAction *Timing::startPauseAction() const
{
    return m_startPauseAction;
}

QAction *Timing::stopAction() const
{
    return m_stopAction;
}

QString Timing::format(int settingId, const QString &fallback) const
{
    // The fallback serves only when there are no settings at all; an empty setting does not bring
    // it in.
    if (!m_settings)
        return fallback;
    // Settings keep their texts with escapes.
    int position = 0;
    int errorPosition = -1;
    return unescapeString(m_settings->sValue(settingId), position, errorPosition);
}

qint64 Timing::stretchSeconds() const
{
    // Whole seconds, cut off: a stretch of 2999 ms counts as 2, so a pause drops the fraction.
    return (m_clock->steadyMSecs() - m_startSteady) / 1000;
}

void Timing::timingToggled(bool on)
{
    if (on) {
        // Without settings the fallbacks apply, so nothing is missing; one non-empty format is
        // enough to omit the warning. Timing is switched on either way.
        const bool formatsMissing = m_settings && m_settings->sValue(sidtmStartString).isEmpty()
                                    && m_settings->sValue(sidtmPauseString).isEmpty()
                                    && m_settings->sValue(sidtmStopString).isEmpty();
        if (!m_inLeaf) {
            const QString warning =
                formatsMissing ? tr("\n\nNo valid timing string in settings! Nothing will be written") : QString();
            showReport(tr("Timing is activated!"),
                       tr("Timing is activated.%1").arg(tr(" Log of using will append to current theme.%1").arg(warning)),
                       nullptr, false, ReportInformationKind);
        }
        if (m_toolBar)
            m_toolBar->show();
        m_running = false;
        startPauseTimingToggled();
        // Ticks even while no run counts, so that the time bar also keeps the clock current.
        m_timer.start();
    } else {
        m_timer.stop();
        if (m_timeBar)
            m_timeBar->update(QPalette());
        // The stop action is enabled from the first start until stopTiming, so this test means
        // that a run exists; switching off ends it with its final lines.
        if (m_stopAction->isEnabled())
            stopTiming();
        if (m_toolBar)
            m_toolBar->hide();
    }
    if (m_toolBar)
        m_toolBar->setEnabled(on);
    m_startPauseAction->setEnabled(on);
    emit isEnabled(on);
}

void Timing::disableTiming()
{
    timingToggled(false);
}

void Timing::startPauseTimingActivated()
{
    m_running = !m_running;
    startPauseTimingToggled();
}

void Timing::startPauseTimingToggled()
{
    // During a run, call this only after m_running has changed: a second call while paused would
    // write a pause line and add the stretch again.
    const QDateTime now = m_clock->now();
    if (m_running) {
        m_startPauseAction->setIcon(QStringLiteral(":/Pause"));
        m_stopAction->setEnabled(true);
        m_startPauseAction->setText(tr("Pause"));
        m_startPauseAction->setStatusTip(tr("Pause timing"));
        m_startPauseAction->setBaseToolTip(tr("Pause"));
        // Only the first start writes this line. A continue finds the old start time still valid
        // and just replaces it, so that a pause line spans its own stretch: start 09:05, pause
        // 09:40, continue 10:00, pause 10:15 give "09:05 - 09:40" and "10:00 - 10:15".
        if (!m_startTime.isValid())
            emit needAppendString(format(sidtmStartString, QStringLiteral("%1")).arg(hoursMinutesText(now)));
        m_startTime = now;
        m_startSteady = m_clock->steadyMSecs();
        // Shows the run at once instead of a second later; it needs both start values set above.
        timeout();
        emit isStarted(true);
        return;
    }
    m_startPauseAction->setIcon(QStringLiteral(":/Start"));
    if (!m_startTime.isValid()) {
        emit isStarted(false);
        m_startPauseAction->setText(tr("Start"));
        m_startPauseAction->setStatusTip(tr("Start timing"));
        m_startPauseAction->setBaseToolTip(tr("Start"));
        return;
    }
    m_startPauseAction->setText(tr("Continue"));
    m_startPauseAction->setStatusTip(tr("Continue timing"));
    m_startPauseAction->setBaseToolTip(tr("Continue"));
    emit isPaused();
    m_stopAction->setEnabled(true);
    const QString line =
        format(sidtmPauseString, QStringLiteral("%1 - %2 ")).arg(hoursMinutesText(m_startTime)).arg(hoursMinutesText(now));
    emit needAppendString(line);
    // The ended stretch joins the sum, to which the ticks after a continue add only the new
    // stretch.
    m_accumulatedSeconds += int(stretchSeconds());
}

void Timing::stopTiming()
{
    // A counting run is paused first, which writes its last pause line and adds the open stretch
    // to the sum used below; a paused run has done both already.
    if (m_running) {
        m_running = false;
        startPauseTimingToggled();
    }
    if (m_startTime.isValid()) {
        // 3725 accumulated seconds give 1 hour and 125 / 60 = 2 minutes, written "1:02" by
        // default; the remaining 5 seconds are dropped.
        const int hours = m_accumulatedSeconds / 3600;
        const int minutes = m_accumulatedSeconds % 3600 / 60;
        emit needAppendString(format(sidtmStopString, QStringLiteral("%1")).arg(hoursMinutesText(hours, minutes, "%i:%2i")));
    }
    m_stopAction->setEnabled(false);
    m_accumulatedSeconds = 0;
    m_totalSeconds = 0;
    // Must be cleared before the call below, which then takes the branch for no run; with a valid
    // time it would write another pause line.
    m_startTime = QDateTime();
    m_running = false;
    startPauseTimingToggled();
}

void Timing::timeout()
{
    // The extra second keeps the total above 0 from the first call on, since 0 tells the time bar
    // that there is no run. While paused, the last total stays.
    if (isCounting())
        m_totalSeconds = m_accumulatedSeconds + stretchSeconds() + 1;
    if (m_toolBar && m_timeBar) {
        m_timeBar->setFixedWidth(QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("00:00")));
        m_timeBar->update(m_toolBar->palette());
    }
    emit timeChanged();
}

void Timing::updateFace()
{
    if (m_toolBar) {
        const int side = qRound(toolBarIconSide * interfaceScale());
        m_toolBar->setIconSize(QSize(side, side));
    }
    m_stopAction->setIcon(QStringLiteral(":/Stop"));
}

TimeBarWidget *Timing::createTimeBar(QWidget *parent)
{
    // Ticks refresh only the bar made last. The pointer turns null when that bar is deleted, so
    // its parent may go before the timing.
    m_timeBar = new TimeBarWidget(parent);
    m_timeBar->setTiming(this);
    m_timeBar->update(QPalette());
    return m_timeBar;
}

TimeBarWidget::TimeBarWidget(QWidget *parent)
    : QLabel(parent)
{
}

void TimeBarWidget::setTiming(Timing *timing)
{
    m_timing = timing;
    update(QPalette());
}

QString TimeBarWidget::timeText()
{
    if (!m_timing)
        return QString();
    const QDateTime now = m_timing->clock()->now();
    int hours = now.time().hour();
    int minutes = now.time().minute();
    QString tip = dateText(now.date());
    if (const qint64 total = m_timing->totalSeconds()) {
        const qint64 days = total / secondsPerDay;
        tip = tr("Timing works %1 day(s)").arg(days);
        // Hours run on past a day: 90061 seconds are 1 day and 3661 seconds, so 1 + 24 hours and 1
        // minute show as "25:01", with 1 day in the tooltip.
        hours = int(total % secondsPerDay / 3600 + 24 * days);
        minutes = int(total % 3600 / 60);
    }
    setToolTip(tip);
    return QString::asprintf("%2.2i:%2.2i", hours, minutes);
}

void TimeBarWidget::update(const QPalette &base)
{
    if (!m_timing)
        return;
    setText(timeText());
    QPalette palette = base;
    if (m_timing->totalSeconds() != 0) {
        // Set for all three colour groups, so that the colour stays when the window loses focus or
        // the bar is disabled. Without a run the base palette is used unchanged.
        const QBrush brush(m_timing->isCounting() ? Qt::darkRed : Qt::blue);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, QPalette::WindowText, brush);
    }
    setPalette(palette);
}
