#pragma once

// The busy indicator of long operations on the GUI thread: the main window's
// progress bar runs 0..100 and round again, one step each 100 ms, and the
// wait cursor shows. It tells that the program works, not how far.

#include <QObject>
#include <QPointer>
#include <QTimer>

class MainWindowHost;
class QProgressBar;
class QWidget;

class WaitProgress : public QObject
{
    Q_OBJECT
public:
    explicit WaitProgress(MainWindowHost *window, QObject *parent = nullptr);
    ~WaitProgress() override;

    // Restarts the bar from 0; nothing when the window has no bar.
    void run();
    void stop();

public slots:
    void nextTime();

private:
    // Null once the window is gone: the long operation lets the event loop
    // run, and the user may close the window meanwhile.
    MainWindowHost *host() const;
    QProgressBar *bar() const;

    QPointer<QWidget> m_window;
    QTimer m_timer;
};

// Starts the indicator for the window, or restarts the running one, and
// pushes the wait cursor; a null window gets the cursor only. Each call must
// be paired with one endWait, which stops the indicator and pops the cursor.
void beginWait(MainWindowHost *window);
void endWait();
