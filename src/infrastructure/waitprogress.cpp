/*
 * Shows a cycling progress bar and a wait cursor during long work. beginWait creates the single
 * shared WaitProgress, whose timer moves the window's bar, and endWait destroys it, which stops
 * the timer and hides the bar.
 */
#include "waitprogress.h"

#include "applicationservices.h"
#include "qmr.h"

#include <QApplication>
#include <QProgressBar>
#include <QWidget>

#include <memory>

namespace {

const int stepInterval = 100;
const int barMaximum = 100;

std::unique_ptr<WaitProgress> currentWait;

} // namespace

WaitProgress::WaitProgress(MainWindowHost *window, QObject *parent)
    : QObject(parent)
    , m_window(dynamic_cast<QWidget *>(window))
{
    m_timer.setInterval(stepInterval);
    assertReport(bool(connect(&m_timer, &QTimer::timeout, this, &WaitProgress::nextTime)), 1001,
                 QStringLiteral("WaitProgress::start"));
}

WaitProgress::~WaitProgress()
{
    stop();
}

MainWindowHost *WaitProgress::host() const
{
    return dynamic_cast<MainWindowHost *>(m_window.data());
}

QProgressBar *WaitProgress::bar() const
{
    const MainWindowHost *window = host();
    return window ? window->progressBar() : nullptr;
}

void WaitProgress::run()
{
    QProgressBar *progress = bar();
    if (!progress)
        return;
    progress->reset();
    progress->setRange(0, barMaximum);
    progress->setValue(0);
    host()->showProgress();
    m_timer.start(stepInterval);
}

void WaitProgress::nextTime()
{
    // The bar is looked up anew on each tick, and the timer ends itself once there is none. At 100
    // ms a step, 0 to 100 takes ten seconds before starting over.
    QProgressBar *progress = bar();
    if (!progress) {
        m_timer.stop();
        return;
    }
    if (progress->value() >= progress->maximum())
        progress->setValue(0);
    else
        progress->setValue(progress->value() + 1);
}

void WaitProgress::stop()
{
    m_timer.stop();
    if (MainWindowHost *window = host())
        window->hideProgress();
}

void beginWait(MainWindowHost *window)
{
    // While a wait is running its bar restarts in the first window and the window given here is
    // ignored. The cursor is stacked on each call, so each needs its own endWait.
    if (currentWait) {
        currentWait->run();
    } else if (window) {
        currentWait = std::make_unique<WaitProgress>(window);
        currentWait->run();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void endWait()
{
    // Deleting stops it.
    currentWait.reset();
    QApplication::restoreOverrideCursor();
}
