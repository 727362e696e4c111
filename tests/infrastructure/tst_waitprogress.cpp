/*
 * Checks beginWait and endWait, which set and remove the wait cursor and run a window's progress
 * bar, and the WaitProgress object that moves the bar. ProgressWindow counts how often its bar is
 * shown and hidden. The tests nest the calls, pass a null window or one without a bar, and delete
 * a window while its indicator runs. Override cursors belong to the whole application, so a begin
 * without its end would reach into the next test.
 */
#include "qmrtest.h"

#include "applicationservices.h"
#include "waitprogress.h"

#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>

namespace {

// A main window with a status-bar progress bar in a container, as the
// program's main window has; the container's width shows or hides the bar.
class ProgressWindow : public QMainWindow, public MainWindowHost
{
public:
    // Without a bar both pointers stay null, progressBar() returns null, and showing or hiding
    // only counts.
    explicit ProgressWindow(bool withBar)
    {
        if (withBar) {
            container = new QWidget(this);
            bar = new QProgressBar(container);
            // No layout sizes the bar, and showProgress() copies this width to the container,
            // which goes from 0 to 120.
            bar->resize(120, 16);
            container->setFixedWidth(0);
        }
    }

    QString dataFilePath() const override { return QString(); }
    QProgressBar *progressBar() const override { return bar; }
    void showProgress() override
    {
        ++shown;
        if (container)
            container->setFixedWidth(bar->width());
    }
    void hideProgress() override
    {
        ++hidden;
        if (container)
            container->setFixedWidth(0);
    }

    QWidget *container = nullptr;
    QProgressBar *bar = nullptr;
    int shown = 0;
    int hidden = 0;
};

// Qt doesn't tell how many override cursors are set, so this pops them all and pushes as many
// back: after two waits it pops two, pushes two and returns 2. The ones put back are wait cursors,
// whatever they were before.
int overrideCursorDepth()
{
    int depth = 0;
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++depth;
    }
    for (int i = 0; i < depth; ++i)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    return depth;
}

} // namespace

class TestWaitProgress : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void runsTheBarOfTheWindow();
    void barWrapsAtTheMaximum();
    void nullWindowGetsOnlyTheCursor();
    void windowWithoutBarGetsOnlyTheCursor();
    void pairedCallsLeaveNoCursor();
    void secondBeginRestartsTheFirstIndicator();
    void closedWindowStopsTheIndicator();
    void indicatorOfAClosedWindowDoesNothing();
};

// Qt Test calls this after each test function. A failed check leaves its function before
// endWait(), and the cursor left behind would spoil the next test's depth.
void TestWaitProgress::cleanup()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestWaitProgress::runsTheBarOfTheWindow()
{
    ProgressWindow window(true);
    // Values unlike the expected 0, 100 and 0 prove that beginWait() sets them.
    window.bar->setRange(5, 9);
    window.bar->setValue(7);

    beginWait(&window);
    QCOMPARE(window.bar->minimum(), 0);
    QCOMPARE(window.bar->maximum(), 100);
    QCOMPARE(window.bar->value(), 0);
    QCOMPARE(window.shown, 1);
    QCOMPARE(window.container->width(), 120);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // The macro processes events while it waits, so the bar can move with no call from the test.
    QTRY_VERIFY_WITH_TIMEOUT(window.bar->value() >= 2, 2000);

    endWait();
    QCOMPARE(window.hidden, 1);
    QCOMPARE(window.container->width(), 0);
    QVERIFY(!QApplication::overrideCursor());
    const int stoppedAt = window.bar->value();
    QTest::qWait(250);
    QCOMPARE(window.bar->value(), stoppedAt);
}

void TestWaitProgress::barWrapsAtTheMaximum()
{
    ProgressWindow window(true);
    WaitProgress progress(&window);
    progress.run();
    // The three steps give 100, 0 and 1: the maximum itself is shown before the bar wraps.
    window.bar->setValue(99);

    progress.nextTime();
    QCOMPARE(window.bar->value(), 100);
    progress.nextTime();
    QCOMPARE(window.bar->value(), 0);
    progress.nextTime();
    QCOMPARE(window.bar->value(), 1);
}

void TestWaitProgress::nullWindowGetsOnlyTheCursor()
{
    beginWait(nullptr);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    endWait();
    QVERIFY(!QApplication::overrideCursor());
}

void TestWaitProgress::windowWithoutBarGetsOnlyTheCursor()
{
    ProgressWindow window(false);
    beginWait(&window);
    QCOMPARE(window.shown, 0);
    QCOMPARE(overrideCursorDepth(), 1);

    endWait();
    QVERIFY(!QApplication::overrideCursor());
}

void TestWaitProgress::pairedCallsLeaveNoCursor()
{
    ProgressWindow window(true);
    beginWait(&window);
    beginWait(&window);
    QCOMPARE(overrideCursorDepth(), 2);

    endWait();
    // The first end already hides the bar, though one wait is still open; only the cursors are
    // counted in pairs. The second end takes the last cursor and doesn't hide the bar again.
    QCOMPARE(window.hidden, 1);
    QCOMPARE(overrideCursorDepth(), 1);
    const int stoppedAt = window.bar->value();
    QTest::qWait(250);
    QCOMPARE(window.bar->value(), stoppedAt);

    endWait();
    QCOMPARE(window.hidden, 1);
    QCOMPARE(overrideCursorDepth(), 0);
}

void TestWaitProgress::secondBeginRestartsTheFirstIndicator()
{
    ProgressWindow first(true);
    ProgressWindow second(true);
    beginWait(&first);
    QTRY_VERIFY_WITH_TIMEOUT(first.bar->value() >= 2, 2000);

    beginWait(&second);
    // The running indicator stays with its first window: that bar restarts at 0 and is shown
    // again, while the second window gets no call.
    QCOMPARE(first.bar->value(), 0);
    QCOMPARE(first.shown, 2);
    QCOMPARE(second.shown, 0);

    endWait();
    endWait();
    QCOMPARE(first.hidden, 1);
    QCOMPARE(second.hidden, 0);
}

void TestWaitProgress::closedWindowStopsTheIndicator()
{
    auto *window = new ProgressWindow(true);
    beginWait(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->bar->value() >= 1, 2000);

    // The long operation lets the event loop run, and the user closes the window.
    delete window;
    // Events run here with the bar gone, so an indicator still moving it would use freed memory.
    QTest::qWait(300);

    endWait();
    QVERIFY(!QApplication::overrideCursor());

    // A later wait for another window starts an indicator of its own.
    ProgressWindow next(true);
    beginWait(&next);
    QCOMPARE(next.shown, 1);
    endWait();
    QCOMPARE(next.hidden, 1);
}

void TestWaitProgress::indicatorOfAClosedWindowDoesNothing()
{
    QPointer<ProgressWindow> window = new ProgressWindow(true);
    WaitProgress progress(window);
    progress.run();
    delete window.data();

    // The indicator outlives its window here, so none of these calls, nor the wait after them, may
    // touch the deleted bar.
    progress.nextTime();
    progress.run();
    progress.stop();
    QTest::qWait(250);
    QVERIFY(window.isNull());
}

QMR_TEST_MAIN(TestWaitProgress)
#include "tst_waitprogress.moc"
