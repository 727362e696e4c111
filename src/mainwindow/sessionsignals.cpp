/*
 * Turns termination signals into an orderly end of the program. The handler writes one byte into a
 * pipe, a socket notifier wakes readPipe in the event loop, and its signal calls
 * SessionEnd::request, which closes the windows and then quits. While a window defers the end, a
 * timer repeats the request. The handler and the SessionSignals object share the pipe's write end
 * through a global, which is -1 while nothing is caught.
 */
#include "sessionsignals.h"

#include "applicationwindow.h"
#include "crashsave.h"
#include "qmrapplication.h"

#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {

const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t pipeWriteEnd = -1;

void endingSignalHandler(int signalNumber)
{
    // The signal can interrupt code that is about to read errno, and write may change it.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    if (pipeWriteEnd >= 0) {
        // A full pipe already holds a request; this one may go.
        const ssize_t written = ::write(pipeWriteEnd, &number, 1);
        Q_UNUSED(written)
    }
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : endingSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

SessionEndWindow::~SessionEndWindow() = default;

SessionSignals::SessionSignals(QObject *parent)
    : QObject(parent)
{
    int ends[2] = {-1, -1};
    // A second instance finds the write end taken and stays without a notifier. Both ends are
    // non-blocking: the handler cannot hang on a full pipe, and readPipe stops at an empty one.
    if (pipeWriteEnd >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    pipeWriteEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionSignals::readPipe);
    setHandler(endingSignalHandler);
}

SessionSignals::~SessionSignals()
{
    if (!m_notifier)
        return;
    // The default action returns before the pipe closes, so that the handler cannot write to a
    // closed descriptor.
    setHandler(SIG_DFL);
    ::close(pipeWriteEnd);
    pipeWriteEnd = -1;
    ::close(m_readEnd);
}

void SessionSignals::readPipe()
{
    unsigned char numbers[64];
    for (;;) {
        const ssize_t count = ::read(m_readEnd, numbers, sizeof numbers);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}

SessionEnd::SessionEnd(Windows windows, std::function<void()> quit, QObject *parent)
    : QObject(parent)
    , m_windows(std::move(windows))
    , m_quit(std::move(quit))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryMs);
    connect(&m_retry, &QTimer::timeout, this, &SessionEnd::request);
}

bool SessionEnd::request()
{
    // Several signals may arrive in one read; after the first has ended the session, the others do
    // nothing.
    if (m_ended)
        return false;
    const QList<ApplicationWindow *> windows = m_windows();
    // All windows are asked before one is closed, so a busy window never leaves the session half
    // ended.
    for (ApplicationWindow *window : windows) {
        auto *ending = dynamic_cast<SessionEndWindow *>(window);
        // What runs would go on over a closed window: the end waits for it.
        if (ending && ending->isSessionEndDeferred()) {
            m_retry.start();
            return false;
        }
    }
    m_ended = true;
    for (ApplicationWindow *window : windows) {
        if (auto *ending = dynamic_cast<SessionEndWindow *>(window))
            ending->endSession();
        else
            window->widget()->close();
    }
    m_quit();
    return true;
}

void installSafetyHandlers(QMRApplication &app)
{
    CrashSave::installHandlers();
    auto *caught = new SessionSignals(&app);
    auto *end = new SessionEnd([&app] { return app.windowList(); }, [&app] { app.quit(); }, &app);
    QObject::connect(caught, &SessionSignals::received, end, &SessionEnd::request);
    QTimer::singleShot(0, &app, &CrashSave::showEarlierReport);
}
