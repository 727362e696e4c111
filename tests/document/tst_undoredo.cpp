/*
 * Drives the undo/redo unit of a recording document through series, undo, redo, trimming, clearing
 * and misuse, and checks the stacks, the counters and the restored field value after each. A test
 * builds its own Fixture, changes one integer field through it and reads the unit's state back. A
 * series is held on the stack as a Begin marker, its changes and an End marker, which count as one
 * step. The boxes reported and the debug log switch are global, so they are reset around each
 * test.
 */
#include "qmrtest.h"

#include "debuglog.h"
#include "documenttesthelpers.h"

using namespace DocTest;

namespace {

// A recording document with one theme whose cursor field the steps change:
// each change is one ChangeIntFieldQI of 40 size units.
struct Fixture
{
    // The theme is built and inserted while recording is still off, so both stacks start empty and
    // the field starts at 0. The tests count steps and actions from there, which fails if
    // recording is switched on earlier.
    explicit Fixture(QWidget *window = nullptr)
        : doc(window, nullptr, nullptr)
    {
        theme = new QuillItem(&doc);
        theme->setTextUR(QuillItem::colName, QStringLiteral("theme"));
        doc.root()->insertUR(theme);
        doc.setUndoRedoEnabled(true);
        unit = doc.undoRedo();
    }
    void change(int value) { theme->setInt(QuillItem::colCursorPosition, value); }
    int value() const { return theme->getInt(QuillItem::colCursorPosition); }
    // Records the values as one step: series({1, 2}) leaves Begin, two changes and End, four
    // actions in all, and the field at 2.
    void series(std::initializer_list<int> values)
    {
        unit->beginSeries(false);
        for (int v : values)
            change(v);
        unit->endSeries(false);
    }

    QuillData doc;
    QuillItem *theme = nullptr;
    UndoRedo *unit = nullptr;
};

// What one action adds to the stack's totalSize(). A series of one change is 2 * 32 + 40 = 104
// units and one of three is 184. The size limits of 560, 300 and 100 in the trim tests are chosen
// from these sizes, so they have to be worked out again if an action grows.
const int changeSize = 40;
const int markerSize = 32;

// Every series on the stack, from its beginning to its end, is whole.
bool stepsAreWhole(const URStack &stack)
{
    // Markers must alternate, starting with a Begin. Begin, change, End passes; change, End fails
    // because its beginning was cut off. Actions outside a series pass, and a series still open at
    // the top makes the result false.
    bool open = false;
    for (int i = 0; i < stack.count(); ++i) {
        const ActionKind kind = stack.at(i)->kind();
        if (kind == ActionKind::BeginAct) {
            if (open)
                return false;
            open = true;
        } else if (kind == ActionKind::EndAct) {
            if (!open)
                return false;
            open = false;
        }
    }
    return !open;
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init() before and cleanup()
// after each one and each data row. A slot ending in _data supplies the rows of the test of the
// same name.
class TestUndoRedo : public QObject
{
    Q_OBJECT

private slots:
    // Many tests compare the exact number of boxes, so those of the test before must be gone.
    void init() { QmrTest::env().clearRecords(); }
    // QCOMPARE and QVERIFY leave the test function at the first failure. The switch is therefore
    // turned off here, where it happens after a failed test too.
    void cleanup() { setDebugLogActive(false); }

    void seriesIsOneStep_data();
    void seriesIsOneStep();
    void emptySeriesLeavesNoTrace();
    void emptyStacksOnlyToggleIdle();
    void firstRealActionDropsTheRedoHistory();
    void nestedSeriesRecordOneStep();
    void recordingOffRefusesEverything();
    void stackWalksFromTheTop();
    void trimDropsWholeOldestSteps();
    void trimNeverCutsTheOpenSeries();
    void trimDropsStandaloneActionsOneStepEach();
    void clearEmptiesBothStacks();
    void endSeriesWithoutSeriesReports();
    void requestClearWaitsForTheOutermostSeries();
    void seriesLeftOpenIsReported();
    void seriesWithoutBeginningIsReported();
    void discardKeepsTheOpenSeriesWhole();
    void watchdogWarnsOnceAndRestoresUpdates();
    void pausedWatchdogStaysQuiet();
    void checksumWaitsForTheDebugLog();
    void checksumMismatchShowsOnlyWithTheDebugLog_data();
    void checksumMismatchShowsOnlyWithTheDebugLog();
};

void TestUndoRedo::seriesIsOneStep_data()
{
    QTest::addColumn<int>("actions");
    QTest::newRow("one action") << 1;
    QTest::newRow("three actions") << 3;
}

void TestUndoRedo::seriesIsOneStep()
{
    QFETCH(int, actions);
    Fixture f;
    f.unit->beginSeries(false);
    for (int i = 1; i <= actions; ++i)
        f.change(i);
    f.unit->endSeries(false);
    QCOMPARE(f.unit->undoSteps(), 1);
    // The two extra actions are the Begin and End markers.
    QCOMPARE(f.unit->undoActions(), actions + 2);
    QCOMPARE(f.unit->undoStack().totalSize(), qint64(2 * markerSize + actions * changeSize));
    f.unit->undo();
    QCOMPARE(f.value(), 0);
    QCOMPARE(f.unit->undoSteps(), 0);
    QCOMPARE(f.unit->undoActions(), 0);
    QCOMPARE(f.unit->redoSteps(), 1);
    QCOMPARE(f.unit->redoActions(), actions + 2);
    // Undo takes actions from the top down, so End moves to the redo stack first and Begin last.
    // Redo then meets Begin first and replays the changes in their old order.
    QCOMPARE(f.unit->redoStack().top()->kind(), ActionKind::BeginAct);
    f.unit->redo();
    QCOMPARE(f.value(), actions);
    QCOMPARE(f.unit->undoSteps(), 1);
    QCOMPARE(f.unit->undoActions(), actions + 2);
    QCOMPARE(f.unit->redoActions(), 0);
    QCOMPARE(checkUndoUnit(f.unit), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestUndoRedo::emptySeriesLeavesNoTrace()
{
    Fixture f;
    f.series({1});
    f.series({2});
    // Leaves series 1 to undo and series 2 to redo, so the empty series below could damage either
    // stack.
    f.unit->undo();
    const int undoActions = f.unit->undoActions();
    f.unit->beginSeries(false);
    f.unit->endSeries(false);
    QCOMPARE(f.unit->undoActions(), undoActions);
    QCOMPARE(f.unit->undoSteps(), 1);
    QCOMPARE(f.unit->redoSteps(), 1);
    QCOMPARE(f.unit->redoActions(), 3);
    // The redo history outlived the empty series, so the value 2 can still be brought back.
    f.unit->redo();
    QCOMPARE(f.value(), 2);
    QCOMPARE(checkUndoUnit(f.unit), QString());
}

void TestUndoRedo::emptyStacksOnlyToggleIdle()
{
    Fixture f;
    f.unit->undo();
    f.unit->redo();
    QVERIFY(f.unit->isIdle());
    QCOMPARE(f.unit->undoSteps() + f.unit->redoSteps() + f.unit->undoActions() + f.unit->redoActions(), 0);
}

void TestUndoRedo::firstRealActionDropsTheRedoHistory()
{
    Fixture f;
    f.series({1});
    f.unit->undo();
    f.unit->beginSeries(false);
    // Opening a series is not yet a change, so the redo step is still there. It goes with the
    // first action that follows, which is what lets an empty series keep the history.
    QCOMPARE(f.unit->redoSteps(), 1);
    f.change(5);
    QCOMPARE(f.unit->redoSteps(), 0);
    QCOMPARE(f.unit->redoActions(), 0);
    QVERIFY(f.unit->redoStack().isEmpty());
    f.unit->endSeries(false);
    QCOMPARE(checkUndoUnit(f.unit), QString());
}

void TestUndoRedo::nestedSeriesRecordOneStep()
{
    Fixture f;
    QCOMPARE(f.unit->beginSeries(false), 1);
    // The inner series only raises the depth. The stack gets one Begin and one End for the outer
    // pair, so with the two changes there are 4 actions.
    QCOMPARE(f.unit->beginSeries(false), 2);
    f.change(1);
    f.unit->endSeries(false);
    f.change(2);
    f.unit->endSeries(false);
    QCOMPARE(f.unit->depth(), 0);
    QCOMPARE(f.unit->undoSteps(), 1);
    QCOMPARE(f.unit->undoActions(), 4);
    int markers = 0;
    for (int i = 0; i < f.unit->undoStack().count(); ++i)
        markers += f.unit->undoStack().at(i)->isSeriesMarker() ? 1 : 0;
    QCOMPARE(markers, 2);
    f.unit->undo();
    QCOMPARE(f.value(), 0);
}

void TestUndoRedo::recordingOffRefusesEverything()
{
    Fixture f;
    f.doc.setUndoRedoEnabled(false);
    QCOMPARE(f.unit->pushAction(std::make_unique<BeginAct>(f.unit)), nullptr);
    // The helper functions leave the depth at 0 while recording is off, and the change still
    // reaches the field without being recorded.
    beginUndoSeries(f.unit, false);
    QCOMPARE(f.unit->depth(), 0);
    f.change(4);
    endUndoSeries(f.unit, false);
    QCOMPARE(f.value(), 4);
    QCOMPARE(f.unit->undoActions(), 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestUndoRedo::stackWalksFromTheTop()
{
    Fixture f;
    f.series({1, 2});
    // undoStack() gives a const reference, while walking moves the stack's own cursor.
    URStack &stack = const_cast<URStack &>(f.unit->undoStack());
    stack.resetCursor();
    // After a reset the walk starts just below the top: of the four actions 0 to 3 it gives 2, 1
    // and 0. A null marks the end, and the call after it starts over at the top, 3.
    QCOMPARE(stack.next(), stack.at(2));
    QCOMPARE(stack.next(), stack.at(1));
    QCOMPARE(stack.next(), stack.at(0));
    QCOMPARE(stack.next(), nullptr);
    QCOMPARE(stack.next(), stack.at(3));
}

void TestUndoRedo::trimDropsWholeOldestSteps()
{
    Fixture f;
    // A long series is 2 markers and 3 changes: 184 units; three fit in 560.
    // The last, short series would leave the oldest one cut in half if the
    // trim took single actions.
    f.unit->setSizeLimit(560);
    const int seriesCount = 6;
    for (int series = 1; series <= seriesCount; ++series) {
        if (series < seriesCount)
            f.series({series * 10 + 1, series * 10 + 2, series * 10 + 3});
        else
            f.series({series * 10 + 1});
        // Checked after each series, since a trim that upsets the counters could be hidden by a
        // later one.
        QCOMPARE(checkUndoUnit(f.unit), QString());
    }
    const URStack &stack = f.unit->undoStack();
    QCOMPARE(stack.bottom()->kind(), ActionKind::BeginAct);
    QVERIFY(stepsAreWhole(stack));
    const int kept = f.unit->undoSteps();
    QVERIFY(kept >= 3 && kept < seriesCount);
    // Undoing all that is left ends where the oldest kept series began.
    for (int i = 0; i < kept; ++i)
        f.unit->undo();
    // If three series are kept, 4 to 6, undoing them leads back to the last value of series 3: (6
    // - 3) * 10 + 3 = 33.
    QCOMPARE(f.value(), (seriesCount - kept) * 10 + 3);
    QCOMPARE(checkUndoUnit(f.unit), QString());
}

void TestUndoRedo::trimNeverCutsTheOpenSeries()
{
    Fixture f;
    // The closed series takes 104 units. The open one grows to 32 + 10 * 40 = 432, over the limit
    // by itself, so dropping the older step can't be enough.
    f.unit->setSizeLimit(300);
    f.series({1});
    f.unit->beginSeries(false);
    for (int i = 0; i < 10; ++i) {
        f.change(100 + i);
        // The older step may go; nothing of the open series does.
        int fromOpenSeries = 0;
        for (int j = 0; j < f.unit->undoStack().count(); ++j)
            fromOpenSeries += f.unit->undoStack().at(j)->kind() == ActionKind::ChangeIntFieldQI ? 1 : 0;
        // The count takes in the older series' change as long as that step is on the stack, hence
        // at least i + 1 and not exactly that.
        QVERIFY(fromOpenSeries >= i + 1);
    }
    QCOMPARE(f.unit->undoStack().bottom()->kind(), ActionKind::BeginAct);
    QCOMPARE(f.unit->undoSteps(), 1);
    // An open series can't be dropped, so the clearing is put off until it ends.
    QVERIFY(f.unit->isClearPending());
    f.unit->endSeries(false);
    // The series alone is over the cap: the history is cleared once it closed.
    QVERIFY(f.unit->undoStack().isEmpty());
    QCOMPARE(f.unit->undoSteps(), 0);
    QVERIFY(!f.unit->isClearPending());
    QCOMPARE(f.value(), 109);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestUndoRedo::trimDropsStandaloneActionsOneStepEach()
{
    Fixture f;
    f.unit->setSizeLimit(100);
    for (int i = 1; i <= 5; ++i)
        f.change(i);
    // Without a series around it, a change is a step of its own and has no markers. The three kept
    // ones make 120 units, so the limit of 100 is not a strict ceiling for the total size.
    QCOMPARE(f.unit->undoSteps(), 3);
    QCOMPARE(f.unit->undoActions(), 3);
    QCOMPARE(checkUndoUnit(f.unit), QString());
    for (int i = 0; i < 3; ++i)
        f.unit->undo();
    // The changes to 3, 4 and 5 were kept, and undoing them stops at the 2 that stood before.
    QCOMPARE(f.value(), 2);
}

void TestUndoRedo::clearEmptiesBothStacks()
{
    Fixture f;
    f.series({1, 2});
    f.series({3});
    f.unit->undo();
    f.unit->clear();
    QCOMPARE(f.unit->undoStack().totalSize(), qint64(0));
    QCOMPARE(f.unit->redoStack().totalSize(), qint64(0));
    QCOMPARE(f.unit->undoSteps() + f.unit->redoSteps() + f.unit->undoActions() + f.unit->redoActions(), 0);
    // Clearing forgets the history and leaves the data as the last undo left it.
    QCOMPARE(f.value(), 2);
}

void TestUndoRedo::endSeriesWithoutSeriesReports()
{
    Fixture f;
    f.unit->endSeries(false);
    // The surplus end must not take the depth below zero, or the next series would not count as
    // the outermost.
    QCOMPARE(f.unit->depth(), 0);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("A13011")));
}

void TestUndoRedo::requestClearWaitsForTheOutermostSeries()
{
    Fixture f;
    f.series({1});
    f.unit->beginSeries(false);
    f.change(2);
    f.unit->requestClear();
    QVERIFY(f.unit->isClearPending());
    QCOMPARE(f.unit->undoSteps(), 2);
    // The end of a nested series brings the depth from 2 to 1, which must not set off the waiting
    // clear.
    f.unit->beginSeries(false);
    f.unit->endSeries(false);
    QCOMPARE(f.unit->undoSteps(), 2);
    f.unit->endSeries(false);
    QVERIFY(f.unit->undoStack().isEmpty());
    QVERIFY(!f.unit->isClearPending());
    QCOMPARE(f.value(), 2);
}

void TestUndoRedo::seriesLeftOpenIsReported()
{
    Fixture f;
    f.unit->beginSeries(false);
    f.change(1);
    // An End marker can't be pushed while recording is off, so the stack keeps a Begin without its
    // End. The next beginSeries() finds it, reports it and resets the unit.
    f.doc.setUndoRedoEnabled(false);
    f.unit->endSeries(false);
    f.doc.setUndoRedoEnabled(true);
    f.unit->beginSeries(false);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).title, QStringLiteral("Non-fatal error"));
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).text,
             QStringLiteral("Undo/Redo error. Undo/Redo unit will be reset. Mail to developers."));
    f.change(2);
    f.unit->endSeries(false);
    QCOMPARE(f.unit->undoSteps(), 1);
    // Begin, the change to 2 and End: the change to 1 went with the reset.
    QCOMPARE(f.unit->undoActions(), 3);
    QCOMPARE(checkUndoUnit(f.unit), QString());
}

void TestUndoRedo::seriesWithoutBeginningIsReported()
{
    Fixture f;
    f.series({1});
    f.doc.setUndoRedoEnabled(false);
    // The reverse case: the beginning falls into the time without recording, the change and the
    // end do not.
    f.unit->beginSeries(false);
    f.doc.setUndoRedoEnabled(true);
    f.change(2);
    f.unit->endSeries(false);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).title, QStringLiteral("Non-fatal error"));
    // The end is not left on the emptied stack without its beginning.
    QVERIFY(f.unit->undoStack().isEmpty());
    QCOMPARE(f.unit->depth(), 0);
    QCOMPARE(checkUndoUnit(f.unit), QString());
    f.series({3});
    f.unit->undo();
    // The change to 2 lost its history but not its effect, so undoing the new series returns to 2
    // and not to 1.
    QCOMPARE(f.value(), 2);
}

void TestUndoRedo::discardKeepsTheOpenSeriesWhole()
{
    Fixture f;
    f.series({1});
    f.unit->beginSeries(false);
    f.change(2);
    f.unit->discardHistory();
    QCOMPARE(f.unit->undoSteps(), 1);
    // Only the Begin marker of the open series stays, so that the coming End has its partner.
    QCOMPARE(f.unit->undoStack().count(), 1);
    f.change(3);
    f.unit->endSeries(false);
    QCOMPARE(f.unit->undoActions(), 3);
    QCOMPARE(checkUndoUnit(f.unit), QString());
    f.unit->undo();
    // The discarded change to 2 can no longer be undone, so this is as far back as the step goes.
    QCOMPARE(f.value(), 2);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestUndoRedo::watchdogWarnsOnceAndRestoresUpdates()
{
    // Declared before the fixture so that it is destroyed after the document that was given a
    // pointer to it.
    FakeMainWindow window;
    Fixture f(&window);
    f.unit->beginSeries(true);
    QCOMPARE(window.updates, QList<bool>({false}));
    QVERIFY(f.unit->isWatchdogRunning());
    // qWait() runs the event loop, without which the watchdog's timer could not fire. The extra
    // 300 ms leave room for a late timer.
    QTest::qWait(UndoRedo::watchdogInterval + 300);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).text, QStringLiteral("Too long operation. May be error in program."));
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).kind, int(ReportWarningKind));
    // The window is unfrozen when the warning comes, without waiting for the series to end.
    QCOMPARE(window.updates, QList<bool>({false, true}));
    QVERIFY(!f.unit->isWatchdogRunning());
    // A second full interval with the series still open shows that the warning is not repeated.
    QTest::qWait(UndoRedo::watchdogInterval + 100);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    f.unit->endSeries(true);
    QCOMPARE(window.updates.last(), true);
}

void TestUndoRedo::pausedWatchdogStaysQuiet()
{
    FakeMainWindow window;
    Fixture f(&window);
    f.unit->beginSeries(true);
    // The return value tells whether the call changed anything: pausing twice or resuming twice
    // gives false the second time.
    QVERIFY(f.unit->pauseWatchdog(true));
    QVERIFY(!f.unit->pauseWatchdog(true));
    QTest::qWait(UndoRedo::watchdogInterval + 200);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QVERIFY(f.unit->pauseWatchdog(false));
    QVERIFY(!f.unit->pauseWatchdog(false));
    f.unit->endSeries(true);
    // The series has ended, so there is no paused watchdog left to resume.
    QVERIFY(!f.unit->pauseWatchdog(false));
    QTest::qWait(UndoRedo::watchdogInterval + 200);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestUndoRedo::checksumWaitsForTheDebugLog()
{
    Fixture f;
    // A registered theme gives the registry a checksum other than 0, which the last check relies
    // on.
    f.doc.storage().insertUR(f.theme, 0);
    setDebugLogActive(false);
    f.series({1});
    const auto *begin = static_cast<const BeginAct *>(f.unit->undoStack().bottom());
    QVERIFY(!begin->isChecksumTaken());
    setDebugLogActive(true);
    f.series({2});
    // The first series fills places 0 to 2 with Begin, change and End, so the second one begins at
    // 3.
    const auto *second = static_cast<const BeginAct *>(f.unit->undoStack().at(3));
    QCOMPARE(second->kind(), ActionKind::BeginAct);
    QVERIFY(second->isChecksumTaken());
    // The series changed only a field and not the registry, so the checksum taken at its beginning
    // still equals the current one.
    QCOMPARE(second->checksum(), f.doc.storage().identifierCrc());
    QVERIFY(second->checksum() != 0);
}

void TestUndoRedo::checksumMismatchShowsOnlyWithTheDebugLog_data()
{
    QTest::addColumn<bool>("logOn");
    QTest::newRow("debug log on") << true;
    QTest::newRow("debug log off") << false;
}

void TestUndoRedo::checksumMismatchShowsOnlyWithTheDebugLog()
{
    QFETCH(bool, logOn);
    Fixture f;
    // Has to come before the series, because the checksum is taken when the series begins.
    setDebugLogActive(logOn);
    f.series({1});
    // The registry changes behind the unit's back.
    f.doc.storage().insertUR(f.theme, 0);
    f.unit->undo();
    // The mismatch is only reported: the undo is carried out with the log on or off.
    QCOMPARE(f.value(), 0);
    if (logOn) {
        QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
        QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("BeginAct::undo()")));
    } else {
        QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    }
    f.doc.storage().delUR(1, f.theme);
}

// Q_OBJECT stands in a .cpp file here, so the moc output is included after the class for its
// meta-object code to be compiled.
QMR_TEST_MAIN(TestUndoRedo)
#include "tst_undoredo.moc"
