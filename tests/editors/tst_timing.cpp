/*
 * Tests a timing that writes lines of text about started, paused and stopped work, along with its
 * actions, toolbar, message boxes, time display and shortcut key. Most tests build a fixture with
 * its own window, settings and settable clock, play a script of short text steps through it, and
 * compare the collected lines, signals or widget state with a table row. Time moves only when a
 * script or test advances the clock, so the expected times are exact. Two tests build the timing
 * directly, to vary its owner, menu and settings. The last one needs real, active windows.
 */
#include "qmrtest.h"

#include "qmrtoolbar.h"
#include "settingid.h"
#include "settings.h"
#include "tabletesthelpers.h"
#include "textutils.h"
#include "timing.h"
#include "timingclock.h"
#include "timingtesthelpers.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>

#include <memory>

namespace {

using TimingTest::TestClock;

// A main window that makes its own toolbars, as the program's main window does.
class ToolBarWindow : public QMainWindow, public ToolBarHost
{
public:
    // Records each title before making the bar, so a test can check both that the timing asked its
    // owner for a toolbar and how often. The window is the bar's parent and therefore deletes it.
    QMRToolBar *createToolBar(const QString &title) override
    {
        titles << title;
        auto *bar = new QMRToolBar(title, this);
        addToolBar(bar);
        return bar;
    }
    QStringList titles;
};

// A timing in a window of its own (a Leaf's unless told otherwise), with fresh
// settings and the test's clock; its lines are collected, no box shown before counts.
struct Fixture
{
    // The order matters. Key actions are registered and settings reset before the timing is built,
    // and the clock is installed before a step can ask for the time. Clearing the records comes
    // last, so boxes shown during construction do not reach a test's comparison.
    explicit Fixture(bool inLeaf = true, bool withSettings = true)
    {
        TableTest::registerKeyActions();
        QmrTest::env().resetSettings();
        if (withSettings)
            settings = std::make_unique<Settings>();
        menu = window.menuBar()->addMenu(QStringLiteral("&Timing"));
        timing = std::make_unique<Timing>(settings.get(), &window, menu, inLeaf);
        timing->setClock(&clock);
        QObject::connect(timing.get(), &Timing::needAppendString, [this](const QString &line) { lines << line; });
        QmrTest::env().clearRecords();
    }

    // One step of a script: "on", "off", "start" (start, pause or continue), "stop", "wait N"
    // (time passes), "set N" (the wall clock is set by hand), "tick" (the timer's second).
    void run(const QString &step)
    {
        // A step is split at spaces, so "wait" and "set" must carry a whole number of seconds as
        // second word. An unknown step fails the test, but QFAIL returns from this function only,
        // and runAll goes on to the next step.
        const QStringList words = step.split(QLatin1Char(' '));
        // The switch goes through the checkable action, whose toggled signal fires only on a
        // change. An "off" while already off therefore does nothing.
        if (words.first() == QLatin1String("on"))
            timing->enableAction()->setChecked(true);
        else if (words.first() == QLatin1String("off"))
            timing->enableAction()->setChecked(false);
        else if (words.first() == QLatin1String("start"))
            press(timing->startPauseAction());
        else if (words.first() == QLatin1String("stop"))
            press(timing->stopAction());
        else if (words.first() == QLatin1String("wait"))
            clock.advance(words.at(1).toInt());
        else if (words.first() == QLatin1String("tick"))
            timing->timeout();
        else if (words.first() == QLatin1String("set"))
            clock.wall = clock.wall.addSecs(words.at(1).toInt());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }

    // As the user can: a disabled command is not there to choose.
    static void press(QAction *action)
    {
        // Without this check a script could reach states no user can. The row that sends "start"
        // and "stop" to a disabled timing relies on it.
        if (action->isEnabled())
            action->trigger();
    }

    void runAll(const QStringList &steps)
    {
        for (const QString &step : steps)
            run(step);
    }

    // Members are destroyed in reverse order, so the timing goes before the settings, window and
    // clock whose raw pointers it was given. Keep it declared after them.
    TestClock clock;
    QMainWindow window;
    QMenu *menu = nullptr;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Timing> timing;
    QStringList lines;
};

} // namespace

// Qt Test calls each private slot as a test; one ending in _data fills the table for its namesake,
// which then runs once per row.
class TestTiming : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void states_data();
    void states();
    void activationBox_data();
    void activationBox();
    void timeBar_data();
    void timeBar();
    void toolBarAndMenu();
    void withoutOwnerOrMenu();
    void aKeyDrivesTheTimingOfItsWindow();
};

void TestTiming::lines_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");

    // The clock starts at 09:05. Ten minutes of work end at 09:15, a five minute pause leads to
    // 09:20, and twenty more minutes end at 09:40. Pauses are left out of the total: 10 + 20 = 30
    // minutes.
    QTest::newRow("start, pause, continue, stop")
        << QStringList{"on", "start", "wait 600", "start", "wait 300", "start", "wait 1200", "stop"}
        << QStringList{"Timing is started at 09:05", "09:05 - 09:15", "09:20 - 09:40", "Total time sum is 0:30"};
    // 90 seconds are one and a half minutes; the half is dropped, not rounded up.
    QTest::newRow("the total counts whole minutes")
        << QStringList{"on", "start", "wait 90", "stop"}
        << QStringList{"Timing is started at 09:05", "09:05 - 09:06", "Total time sum is 0:01"};
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, so the end is 10:07 and the seconds vanish
    // from the total.
    QTest::newRow("hours and minutes")
        << QStringList{"on", "start", "wait 3725", "stop"}
        << QStringList{"Timing is started at 09:05", "09:05 - 10:07", "Total time sum is 1:02"};
    // Switching off ends a running count as a stop does, with both the interval line and the
    // total.
    QTest::newRow("switched off while counting")
        << QStringList{"on", "start", "wait 120", "off"}
        << QStringList{"Timing is started at 09:05", "09:05 - 09:07", "Total time sum is 0:02"};
    // The interval line was already written at the pause, so switching off adds just the total.
    // The 600 paused seconds do not count.
    QTest::newRow("switched off while paused gives the stop line only")
        << QStringList{"on", "start", "wait 120", "start", "wait 600", "off"}
        << QStringList{"Timing is started at 09:05", "09:05 - 09:07", "Total time sum is 0:02"};
    QTest::newRow("no run, no lines") << QStringList{"on", "stop", "off"} << QStringList();
    QTest::newRow("disabled timing does nothing") << QStringList{"start", "stop"} << QStringList();
    // The second total is again 0:01, not 0:02: the sum is cleared between runs.
    QTest::newRow("a new run starts again at nothing")
        << QStringList{"on", "start", "wait 60", "stop", "wait 60", "start", "wait 60", "stop"}
        << QStringList{"Timing is started at 09:05", "09:05 - 09:06", "Total time sum is 0:01",
                       "Timing is started at 09:07", "09:07 - 09:08", "Total time sum is 0:01"};
    // The clock reaches 09:10, is set back to 08:10 and ends at 08:15. The interval line shows
    // those wall times, but the total is the 300 + 300 seconds that passed, 0:10. A sum taken from
    // wall times would be negative here.
    QTest::newRow("the clock set back during a run leaves the sum alone")
        << QStringList{"on", "start", "wait 300", "set -3600", "wait 300", "stop"}
        << QStringList{"Timing is started at 09:05", "09:05 - 08:15", "Total time sum is 0:10"};
}

void TestTiming::lines()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);

    Fixture f;
    f.runAll(steps);
    QCOMPARE(f.lines, lines);
    // The fixture is a leaf's by default, and there no step may show a box.
    QCOMPARE(EditorTest::shownBoxes(), QStringList());
}

void TestTiming::states_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("startPause");   // its text, "-" when disabled
    QTest::addColumn<bool>("stopEnabled");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<bool>("working");
    QTest::addColumn<QStringList>("emitted");

    QTest::newRow("disabled") << QStringList() << "-" << false << false << false << QStringList();
    // Enabling reports "started 0" before "enabled 1", and the rows below fix this order too.
    QTest::newRow("enabled, idle") << QStringList{"on"} << "Start" << false << true << false
                                   << QStringList{"started 0", "enabled 1"};
    QTest::newRow("running") << QStringList{"on", "start"} << "Pause" << true << true << true
                             << QStringList{"started 0", "enabled 1", "started 1"};
    // A paused timing still counts as working; only a stop or switching off ends that.
    QTest::newRow("paused") << QStringList{"on", "start", "start"} << "Continue" << true << true << true
                            << QStringList{"started 0", "enabled 1", "started 1", "paused"};
    // Stopping a running timing passes through the pause first, hence "paused" before "started 0".
    QTest::newRow("stopped") << QStringList{"on", "start", "stop"} << "Start" << false << true << false
                             << QStringList{"started 0", "enabled 1", "started 1", "paused", "started 0"};
    QTest::newRow("switched off while running")
        << QStringList{"on", "start", "off"} << "-" << false << false << false
        << QStringList{"started 0", "enabled 1", "started 1", "paused", "started 0", "enabled 0"};
}

void TestTiming::states()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, startPause);
    QFETCH(bool, stopEnabled);
    QFETCH(bool, barShown);
    QFETCH(bool, working);
    QFETCH(QStringList, emitted);

    Fixture f;
    QStringList seen;
    // The three signals go into one list, so their order relative to each other is tested. They
    // are connected after construction and before the steps, so only what the script causes is
    // seen.
    QObject::connect(f.timing.get(), &Timing::isEnabled, [&seen](bool on) { seen << QStringLiteral("enabled %1").arg(on); });
    QObject::connect(f.timing.get(), &Timing::isStarted, [&seen](bool on) { seen << QStringLiteral("started %1").arg(on); });
    QObject::connect(f.timing.get(), &Timing::isPaused, [&seen] { seen << QStringLiteral("paused"); });
    f.runAll(steps);
    QAction *action = f.timing->startPauseAction();
    QCOMPARE(action->isEnabled() ? action->text() : QStringLiteral("-"), startPause);
    QCOMPARE(f.timing->stopAction()->isEnabled(), stopEnabled);
    QToolBar *bar = f.timing->toolBar();
    QVERIFY(bar);
    // isHidden is used because the window is never shown: isVisible would be false for every row.
    QCOMPARE(!bar->isHidden(), barShown);
    QCOMPARE(bar->isEnabled(), barShown);
    QCOMPARE(f.timing->isWorking(), working);
    QCOMPARE(seen, emitted);
}

void TestTiming::activationBox_data()
{
    QTest::addColumn<bool>("inLeaf");
    QTest::addColumn<bool>("formats");
    QTest::addColumn<QStringList>("boxes");

    const QString shown = QStringLiteral("Timing is activated!: Timing is activated. Log of using will append to current theme.");
    QTest::newRow("main window") << false << true << QStringList{shown};
    // The warning is added to the same box, not shown in a second one.
    QTest::newRow("main window without formats")
        << false << false
        << QStringList{shown + QStringLiteral("\n\nNo valid timing string in settings! Nothing will be written")};
    QTest::newRow("leaf") << true << true << QStringList();
    QTest::newRow("leaf without formats") << true << false << QStringList();
}

void TestTiming::activationBox()
{
    QFETCH(bool, inLeaf);
    QFETCH(bool, formats);
    QFETCH(QStringList, boxes);

    Fixture f(inLeaf);
    // The formats are emptied after the timing was built, so this passes only if it reads them
    // from the settings later than in its constructor.
    if (!formats) {
        for (const int id : {sidtmStartString, sidtmPauseString, sidtmStopString})
            f.settings->setSValue(id, QString());
    }
    QSignalSpy enabled(f.timing.get(), &Timing::isEnabled);
    f.run(QStringLiteral("on"));
    QCOMPARE(EditorTest::shownBoxes(), boxes);
    // Switching on must announce itself exactly once, box or no box.
    QCOMPARE(enabled.count(), 1);
    // Empty formats still give their (empty) lines; the owner drops them.
    f.runAll({"start", "wait 60", "stop"});
    QCOMPARE(f.lines.size(), 3);
    if (!formats)
        QCOMPARE(f.lines, (QStringList{QString(), QString(), QString()}));
}

void TestTiming::timeBar_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QColor>("colour");   // invalid: the caller's palette

    const QString today = dateText(QDate(2024, 3, 8));
    QTest::newRow("no run shows the clock") << QStringList{"on"} << "09:05" << today << QColor();
    // 59 seconds already show 00:01, while the log lines would still count zero whole minutes.
    QTest::newRow("a minute shows a second early")
        << QStringList{"on", "start", "wait 59"} << "00:01" << "Timing works 0 day(s)" << QColor(Qt::darkRed);
    // 150 seconds show as 00:02, and the 600 seconds of pause leave that unchanged.
    QTest::newRow("paused") << QStringList{"on", "start", "wait 150", "tick", "start", "wait 600"} << "00:02"
                            << "Timing works 0 day(s)" << QColor(Qt::blue);
    // 90000 seconds are 25 hours. The hours run past 24 instead of wrapping, and the tooltip gives
    // the one full day.
    QTest::newRow("more than a day") << QStringList{"on", "start", "wait 90000"} << "25:00"
                                     << "Timing works 1 day(s)" << QColor(Qt::darkRed);
    // 600 + 60 seconds after 09:05 is 09:16, so the display is back on the wall clock.
    QTest::newRow("after a stop the clock again")
        << QStringList{"on", "start", "wait 600", "stop", "wait 60"} << "09:16" << today << QColor();
}

void TestTiming::timeBar()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QColor, colour);

    Fixture f;
    TimeBarWidget *bar = f.timing->createTimeBar(f.window.statusBar());
    QPalette base;
    // Green is none of the timing's own colours, so finding it proves that the caller's palette
    // came through.
    base.setColor(QPalette::WindowText, Qt::green);
    f.runAll(steps);
    // The script may end with a "wait", which moves the clock but does not refresh the display;
    // this tick does.
    f.timing->timeout();
    bar->update(base);
    QCOMPARE(bar->text(), text);
    QCOMPARE(bar->toolTip(), toolTip);
    QCOMPARE(bar->palette().color(QPalette::Active, QPalette::WindowText),
             colour.isValid() ? colour : QColor(Qt::green));
    // The timing keeps the bar it made as wide as "00:00".
    QCOMPARE(bar->width(), QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("00:00")));

    // A bar bound by its owner follows the same timing.
    TimeBarWidget other;
    other.setTiming(f.timing.get());
    QCOMPARE(other.timeText(), text);
    // A bar with no timing bound must give an empty text.
    QCOMPARE(TimeBarWidget().timeText(), QString());
}

void TestTiming::toolBarAndMenu()
{
    TableTest::registerKeyActions();
    QmrTest::env().clearRecords();
    ToolBarWindow window;
    QMenu menu;
    Timing timing(nullptr, &window, &menu, false);
    // One title means the owner was asked for exactly one toolbar.
    QCOMPARE(window.titles, QStringList{"Timing"});
    QToolBar *bar = timing.toolBar();
    QVERIFY(bar);
    QCOMPARE(bar->objectName(), QStringLiteral("Timing"));
    QCOMPARE(bar->actions(), (QList<QAction *>{timing.startPauseAction(), timing.stopAction()}));
    QCOMPARE(menu.actions(),
             (QList<QAction *>{timing.enableAction(), timing.startPauseAction(), timing.stopAction()}));
    QVERIFY(bar->isHidden());
    QVERIFY(!bar->isEnabled());

    // Without settings the built-in formats serve.
    TestClock clock;
    timing.setClock(&clock);
    QStringList lines;
    QObject::connect(&timing, &Timing::needAppendString, [&lines](const QString &line) { lines << line; });
    timing.timingToggled(true);
    timing.startPauseTimingActivated();
    clock.advance(60);
    timing.stopTiming();
    // The trailing space in the second line belongs to the built-in format.
    QCOMPARE(lines, (QStringList{"09:05", "09:05 - 09:06 ", "0:01"}));
    // Called directly, the switch leaves the check state of the enable action alone.
    QVERIFY(!timing.enableAction()->isChecked());
    // Called directly because the enable action was never checked: unchecking it would change
    // nothing and send no signal.
    timing.disableTiming();
    QVERIFY(bar->isHidden());
}

void TestTiming::withoutOwnerOrMenu()
{
    TableTest::registerKeyActions();
    QmrTest::env().clearRecords();
    {
        Timing timing(nullptr, nullptr, nullptr, true);
        // The size is compared first, since a failed QCOMPARE returns and so keeps the two at()
        // calls below in range.
        QCOMPARE(EditorTest::shownBoxes().size(), 2);
        QVERIFY(EditorTest::shownBoxes().at(0).contains(QStringLiteral("A19001")));
        QVERIFY(EditorTest::shownBoxes().at(1).contains(QStringLiteral("A19002")));
        // Without a toolbar the timing still works from its actions.
        QStringList lines;
        QObject::connect(&timing, &Timing::needAppendString, [&lines](const QString &line) { lines << line; });
        timing.enableAction()->setChecked(true);
        timing.startPauseAction()->trigger();
        timing.updateFace();
        // With no parent to delete it, the bar is owned here. Being declared after the timing, it
        // is destroyed before it.
        const std::unique_ptr<TimeBarWidget> bar(timing.createTimeBar(nullptr));
        timing.timeout();
        timing.enableAction()->setChecked(false);
        // The start gives one line, and switching off while running gives the interval and the
        // total.
        QCOMPARE(lines.size(), 3);
    }
}

void TestTiming::aKeyDrivesTheTimingOfItsWindow()
{
    Fixture first;
    Fixture second;
    // The key is assigned after both timings exist, so it has to reach actions that are already
    // made.
    QVERIFY(setKeyActionKeys(QStringLiteral("TimingStartPause"), {QKeySequence(Qt::Key_F9)}, kacGlobal));
    first.run(QStringLiteral("on"));
    // The second timing is enabled too; a disabled one would ignore the key anyway, and its empty
    // list would prove nothing.
    second.run(QStringLiteral("on"));
    first.window.show();
    second.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second.window));
    // The second window was shown last and may hold the focus, so the first is activated and
    // waited for before the key is sent.
    first.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&first.window));
    QTest::keyClick(first.window.menuBar(), Qt::Key_F9);
    QCOMPARE(first.lines, QStringList{"Timing is started at 09:05"});
    QCOMPARE(second.lines, QStringList());
    // Takes the key away again, so that F9 does not stay bound after this test.
    QVERIFY(setKeyActionKeys(QStringLiteral("TimingStartPause"), {}, kacGlobal));
}

// The moc output is included below because the Q_OBJECT class is defined in a source file, not a
// header.
QMR_TEST_MAIN(TestTiming)
#include "tst_timing.moc"
