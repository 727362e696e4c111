#pragma once

// SIGTERM, SIGINT and SIGHUP end the session: the system shuts down, the
// terminal closes, the user presses Ctrl+C. They reach the event loop through
// a pipe (their handler only writes the signal's number into it), and there
// every main window closes as a close does, but without a question: a changed
// document goes to its emergency file, never over the document, and the next
// start names that file.

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class ApplicationWindow;
class QMRApplication;
class QSocketNotifier;

// What a main window does when the session ends by a signal.
class SessionEndWindow
{
public:
    virtual ~SessionEndWindow();
    // A load, a save or an autosave is under way: the session end waits for it.
    virtual bool isSessionEndDeferred() const = 0;
    // Closes the window without asking anything; a changed document goes to
    // its emergency file.
    virtual void endSession() = 0;
};

// The signals as events of the event loop.
class SessionSignals : public QObject
{
    Q_OBJECT
public:
    // Catches the signals while it lives; one at a time in a process.
    explicit SessionSignals(QObject *parent = nullptr);
    ~SessionSignals() override;

    bool isCatching() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private slots:
    void readPipe();

private:
    int m_readEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

// Ends the session of every main window once none of them is busy, then the event loop.
class SessionEnd : public QObject
{
    Q_OBJECT
public:
    using Windows = std::function<QList<ApplicationWindow *>()>;
    SessionEnd(Windows windows, std::function<void()> quit, QObject *parent = nullptr);

    // How long it waits before it looks again at a busy window.
    static const int retryMs = 100;

public slots:
    // Now, or as soon as no window is busy; true when it ended the session now.
    bool request();

private:
    Windows m_windows;
    std::function<void()> m_quit;
    QTimer m_retry;
    bool m_ended = false;
};

// The program's handlers for its end: the crash save, the termination
// signals, and the report of an earlier run's emergency saves, shown once the
// event loop runs.
void installSafetyHandlers(QMRApplication &app);
