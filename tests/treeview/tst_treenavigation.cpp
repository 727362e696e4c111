/*
 * These tests drive the tree view by scripted commands, direct calls and simulated mouse and key
 * events, and check which theme becomes current, what the rows show and what the document stores.
 * Each test function builds its own CommandFixture, so no tree, history or mark passes from one to
 * the next. Where the view would act on a timer, the test calls the function the timer runs, so
 * nothing depends on real waiting. Many tests end with checkRows, which compares the rows with the
 * document after the move.
 */
#include "treecommandtesthelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

using namespace TreeTest;

namespace {

// Records the key presses that reach an object.
struct KeyRecorder : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The cast below is valid only for key events, so the type is tested first.
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        // False lets the event go on to its object, so recording does not change what happens.
        return false;
    }
    QList<int> keys;
};

// As the system delivers one: a click, then the second press as a double click.
void doubleClick(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestTreeNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QmrTest::env().clearRecords(); }

    void downAndUpFollowTheShownRows_data();
    void downAndUpFollowTheShownRows();
    void siblingCommands_data();
    void siblingCommands();
    void lastChangedIsTheLastRenamed();
    void historyWalksBackAndForward();
    void historyWaitsForTheUserToStay();
    void markAndNextLink();
    void markingThemes_data();
    void markingThemes();
    void hoverTexts_data();
    void hoverTexts();
    void indexingNumbersTheRows();
    void keysOfTheTree();
    void renameStoresOnlyAChange_data();
    void renameStoresOnlyAChange();
    void escapeCancelsTheRename();
    void resizingKeepsTheTypedName();
    void renameBoxCoversTheName();
    void slowSecondClickRenames_data();
    void slowSecondClickRenames();
    void doubleClickOnTheRootTogglesTheTree();
};

void TestTreeNavigation::initTestCase()
{
    // Needed before Qt can store this pointer type in a QVariant, as the signal spies below do
    // with signal arguments.
    qRegisterMetaType<QuillItem *>();
    pinLook();
    registerTreeCommands();
}

void TestTreeNavigation::downAndUpFollowTheShownRows_data()
{
    // Setup is a list of open:name and close:name steps, done in order. The tree is the usual
    // fixture with a21 added under a2.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("to");
    QTest::newRow("down into an open theme") << "open:A" << "A" << true << "a1";
    QTest::newRow("down past a closed theme") << "open:A close:A" << "A" << true << "B";
    QTest::newRow("down past a theme never opened") << "" << "A" << true << "B";
    // a3 has no next sibling, so the move climbs to A and takes A's next sibling, B. In the next
    // row a21 climbs only one level, to a3.
    QTest::newRow("down from a branch's last theme") << "open:A open:a2" << "a3" << true << "B";
    QTest::newRow("down from a deeper last theme") << "open:A open:a2" << "a21" << true << "a3";
    QTest::newRow("down from the very last theme") << "" << "D" << true << "D";
    QTest::newRow("down from the root") << "" << "<root>" << true << "Trash";
    // The row under the link L stands for the same theme b1 that lies under B, so the expected
    // theme is found by that name.
    QTest::newRow("down into a link's shown children") << "open:C open:L" << "L" << true << "b1";
    // a3 is opened but has no children, and a2 is closed again, so the last row shown above B is
    // a3 itself.
    QTest::newRow("up into an open sibling's deepest row") << "open:A open:a2 close:a2 open:a3" << "B" << false
                                                           << "a3";
    QTest::newRow("up into an open branch") << "open:A open:a2" << "a3" << false << "a21";
    QTest::newRow("up past a closed sibling") << "open:A close:A" << "B" << false << "A";
    QTest::newRow("up to the parent") << "open:A" << "a1" << false << "A";
    QTest::newRow("up from the first theme") << "" << "Trash" << false << "<root>";
}

void TestTreeNavigation::downAndUpFollowTheShownRows()
{
    QFETCH(QString, setup);
    QFETCH(QString, from);
    QFETCH(bool, down);
    QFETCH(QString, to);
    CommandFixture f;
    // A second level below A lets the rows tell climbing one level from climbing two.
    f.add(f.find("a2"), QStringLiteral("a21"));
    f.view->dataChangedLLV();
    for (const QString &step : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Selecting comes first because the next line expands or closes the current row. The name
        // is what follows the first colon: open:a2 gives a2.
        QVERIFY(f.select(step.section(QLatin1Char(':'), 1)));
        f.view->currentVisualItem()->setExpanded(step.startsWith(QLatin1String("open")));
    }
    QVERIFY(f.select(from));
    if (down)
        f.view->moveCurrentDown();
    else
        f.view->moveCurrentUp();
    QCOMPARE(f.view->currentTheme(), f.find(to));
    QCOMPARE(checkRows(*f.view), QString());
}

void TestTreeNavigation::siblingCommands_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("current");
    QTest::newRow("first sibling") << "FirstSiblingTheme@a2" << "a1";
    QTest::newRow("last sibling") << "LastSiblingTheme@a2" << "a3";
    // The root has no siblings, so the command must leave it current.
    QTest::newRow("first sibling of the root") << "FirstSiblingTheme@<root>" << "<root>";
    QTest::newRow("last sibling at the top") << "LastSiblingTheme@B" << "D";
}

void TestTreeNavigation::siblingCommands()
{
    QFETCH(QString, script);
    QFETCH(QString, current);
    CommandFixture f;
    QCOMPARE(f.run(script), QString());
    QCOMPARE(f.view->currentTheme(), f.find(current));
    // From here on the check is the same for every row: up from a2 gives a1, a second up stays
    // there because a1 is the first child, and down returns to a2.
    QCOMPARE(f.run("go@a2"), QString());
    f.view->moveCurrentToSiblingUp();
    QCOMPARE(f.currentName(), QStringLiteral("a1"));
    f.view->moveCurrentToSiblingUp();
    QCOMPARE(f.currentName(), QStringLiteral("a1"));
    f.view->moveCurrentToSiblingDown();
    QCOMPARE(f.currentName(), QStringLiteral("a2"));
}

void TestTreeNavigation::lastChangedIsTheLastRenamed()
{
    CommandFixture f;
    // Nothing renamed yet: nothing happens.
    QCOMPARE(f.run("LastChangedTheme@D"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("D"));
    QCOMPARE(f.run("Edit@a2 type:x return"), QString());
    // This change is newer than the rename of a2 to x, yet the command must still go to x.
    QVERIFY(f.view->setDescription(f.find("a3"), QStringLiteral("a text change does not count"), true));
    QCOMPARE(f.run("LastChangedTheme@D"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("x"));
    // A renamed theme that went is no last changed theme.
    QCOMPARE(f.run("yes DeleteForever@x LastChangedTheme@D"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("D"));
}

void TestTreeNavigation::historyWalksBackAndForward()
{
    CommandFixture f;
    QCOMPARE(f.run("go@a1 go@a2 go@a3"), QString());
    QCOMPARE(f.run("back"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("a2"));
    QCOMPARE(f.run("back"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("a1"));
    // Two steps forward lead from a1 over a2 to a3. A third, below, finds no newer entry and must
    // leave a3 current.
    QCOMPARE(f.run("forward forward"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("a3"));
    QCOMPARE(f.run("forward"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("a3"));
    // Going back never adds entries; another theme then drops the newer ones.
    QCOMPARE(f.run("back back go@D forward"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("D"));
    // The history is now a1, D: going to D from a1 dropped a2 and a3. So forward had nowhere to
    // go, and back reaches a1.
    QCOMPARE(f.run("back"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("a1"));
}

void TestTreeNavigation::historyWaitsForTheUserToStay()
{
    CommandFixture f;
    // Set before the first move, so that each move below waits instead of entering its theme at
    // once.
    f.settings.setIValue(sidDescriptionWaitingTime, 700);
    QCOMPARE(f.run("go@a1"), QString());
    // Does by hand what the timer does when the waiting time is over; a1 becomes the first entry.
    f.view->insertCurItemInUsageHistoryList();
    // Passing over themes within the waiting time: only the one the user stays on counts.
    QCOMPARE(f.run("go@a2 go@a3 go@B"), QString());
    QVERIFY(f.view->historyTimer()->isActive());
    QCOMPARE(f.view->historyTimer()->interval(), 700);
    // Only B is current when the time is over, so the history becomes a1, B without a2 and a3.
    f.view->insertCurItemInUsageHistoryList();
    // The timer repeats; the same theme again adds nothing.
    f.view->insertCurItemInUsageHistoryList();
    // Shows both rules at once: an entry for a3 would make back stop there, and a second entry for
    // B would make it stay on B.
    QCOMPARE(f.run("back"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("a1"));
    // The timer can also run out after going back. That must not count as a new visit, which would
    // drop B and leave forward without a target.
    f.view->insertCurItemInUsageHistoryList();
    QCOMPARE(f.run("forward"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("B"));
}

void TestTreeNavigation::markAndNextLink()
{
    CommandFixture f;
    // L is a link to B, so the command goes to B. a1 is no link, and the same command below must
    // leave it current.
    QCOMPARE(f.run("GoToMarkTheme@L"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("B"));
    QCOMPARE(f.run("GoToMarkTheme@a1"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("a1"));
    // The opposite way: from B to the link that points at it. C was not opened before, so its rows
    // must still be right afterwards.
    QCOMPARE(f.run("NextLinkTheme@B"), QString());
    QCOMPARE(f.view->currentTheme(), f.find("L"));
    QCOMPARE(checkRows(*f.view), QString());
}

void TestTreeNavigation::markingThemes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("current");
    QTest::newRow("the last sibling stays current") << "SelectDeselectTheme@a3" << QStringList({"a3"}) << "a3";
    // Marking also moves to the next sibling, which is why the second step needs no name: a1 is
    // marked, a2 becomes current and is marked, and a3 is current at the end.
    QTest::newRow("a run of siblings") << "SelectDeselectTheme@a1 SelectDeselectTheme"
                                       << QStringList({"a1", "a2"}) << "a3";
    QTest::newRow("again unmarks") << "mark@a1 SelectDeselectTheme@a1" << QStringList() << "a2";
    QTest::newRow("the root is never marked") << "SelectDeselectTheme@<root>" << QStringList() << "<root>";
    // The order counts: a2 was marked first and keeps its place, then a1 and a3 are added in tree
    // order.
    QTest::newRow("all children, the marked stay") << "mark@a2 SelectAll@A" << QStringList({"a2", "a1", "a3"})
                                                   << "A";
    QTest::newRow("clear, also in closed branches") << "mark@a1 mark@B go@A ClearSelectedThemes" << QStringList()
                                                    << "A";
}

void TestTreeNavigation::markingThemes()
{
    QFETCH(QString, script);
    QFETCH(QStringList, marked);
    QFETCH(QString, current);
    CommandFixture f;
    QCOMPARE(f.run(script), QString());
    QStringList names;
    for (QuillItem *theme : f.view->markedThemes())
        names.append(DocTest::name(theme));
    QCOMPARE(names, marked);
    // Must be checked before the rows are, because that part makes the root current.
    QCOMPARE(f.view->currentTheme(), f.find(current));
    // No row stays red that is not marked, also once a closed branch opens again.
    QVERIFY(f.select("<root>"));
    f.row("A")->setExpanded(false);
    f.row("A")->setExpanded(true);
    for (const char *name : {"a1", "a2", "a3", "B", "D"}) {
        // A theme without a row is skipped. For the others the colour must match the mark both
        // ways: marked rows red, unmarked ones not.
        if (ColorLinkListViewItem *row = f.row(name))
            QCOMPARE(row->isColored(), marked.contains(QLatin1String(name)));
    }
}

void TestTreeNavigation::hoverTexts_data()
{
    QTest::addColumn<QString>("themeName");
    // With Ctrl held the tip describes the whole branch, otherwise the link's target or a name
    // that is cut off.
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("tip");
    QTest::newRow("a link") << "L" << false << "Mark - B";
    QTest::newRow("a name that fits") << "a2" << false << "";
    QTest::newRow("a name that does not fit") << "a very long name that the narrow tree cannot show in full" << false
                                              << "a very long name that the narrow tree cannot show in full";
    QTest::newRow("Ctrl: the branch") << "A" << true << "<branch summary>";
}

void TestTreeNavigation::hoverTexts()
{
    QFETCH(QString, themeName);
    QFETCH(bool, ctrl);
    QFETCH(QString, tip);
    CommandFixture f;
    f.add(f.find("D"), QStringLiteral("a very long name that the narrow tree cannot show in full"));
    f.view->dataChangedLLV();
    // Fixes the column at the visible width, so that the long name is sure not to fit, while a2
    // does.
    f.view->setColumnWidth(0, f.view->viewport()->width());
    QVERIFY(f.select(themeName));
    // Moves the selection away again, so that the row under the mouse is not the current one.
    QVERIFY(f.select("<root>"));
    ColorLinkListViewItem *row = f.row(themeName);
    const QPoint at = f.view->visualItemRect(row).center();
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(f.view->viewport(), &move);
    // This signal carries only the row and the column. The state of Ctrl reaches the view with the
    // mouse move, so the move has to be sent first.
    emit f.view->itemEntered(row, 0);
    // The summary depends on the document's contents, so the row holds a placeholder and the text
    // is asked for here. The check on its beginning keeps an empty summary from matching an empty
    // tip.
    if (tip == QLatin1String("<branch summary>")) {
        tip = f.doc.branchSummary(f.find(themeName));
        QVERIFY(tip.startsWith(QLatin1String("Branch size in bytes = ")));
    }
    QCOMPARE(f.view->toolTip(), tip);
    // Qt sends this when the mouse moves onto the empty part of the view; the tip of the last row
    // must not stay.
    emit f.view->viewportEntered();
    QCOMPARE(f.view->toolTip(), QString());
}

void TestTreeNavigation::indexingNumbersTheRows()
{
    CommandFixture f;
    QVERIFY(f.select("a2"));
    f.action("IndexingThemes")->setChecked(true);
    // Numbers count from 1 among siblings, not over all rows: a2 is the second child of A, and D
    // is fifth at the top after Trash, A, B and C.
    QCOMPARE(f.row("a2")->text(0), QStringLiteral("2. a2"));
    QCOMPARE(f.row("D")->text(0), QStringLiteral("5. D"));
    f.action("IndexingThemes")->setChecked(false);
    QCOMPARE(f.row("a2")->text(0), QStringLiteral("a2"));
}

void TestTreeNavigation::keysOfTheTree()
{
    CommandFixture f;
    f.view->setFocus();
    // Space renames.
    QVERIFY(f.select("a2"));
    QTest::keyClick(f.view.get(), Qt::Key_Space);
    QVERIFY(f.view->isNameEditorOpen());
    QCOMPARE(f.view->renamedItem(), f.find("a2"));
    // Closes the box, so that the keys below go to the tree and not into a name.
    QTest::keyClick(f.view->nameEditor(), Qt::Key_Escape);
    // Shift with a letter is no search of the tree.
    QVERIFY(f.select("D"));
    // A search by letter would move from D to A, the theme whose name begins with it.
    QTest::keyClick(f.view.get(), Qt::Key_A, Qt::ShiftModifier);
    QCOMPARE(f.currentName(), QStringLiteral("D"));
    // Left on the root keeps it open.
    QVERIFY(f.select("<root>"));
    // A plain Qt tree view closes an open row on Left, so the view has to hold this key back for
    // the root.
    QTest::keyClick(f.view.get(), Qt::Key_Left);
    QVERIFY(f.view->rootItem()->isExpanded());
    // Ctrl with a key goes on to the window.
    KeyRecorder recorder;
    // A key event the view does not accept is passed on to its parent widgets, so the recorder on
    // the window sees only what the view let through.
    f.window.installEventFilter(&recorder);
    QTest::keyClick(f.view.get(), Qt::Key_B, Qt::ControlModifier);
    // The press of Ctrl itself may be recorded too, so the list is searched and not compared as a
    // whole.
    QVERIFY(recorder.keys.contains(Qt::Key_B));
    // A key the tree knows still moves it.
    QVERIFY(f.select("a1"));
    QTest::keyClick(f.view.get(), Qt::Key_Down);
    QCOMPARE(f.currentName(), QStringLiteral("a2"));
}

void TestTreeNavigation::renameStoresOnlyAChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("steps");
    QTest::newRow("another name") << "new" << "new" << 1;
    QTest::newRow("the same name") << "a2" << "a2" << 0;
    // The name gets a ~ in front, so a user's theme does not carry the name of a system theme.
    QTest::newRow("a system theme's name") << "__reminder" << "~__reminder" << 1;
}

void TestTreeNavigation::renameStoresOnlyAChange()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(int, steps);
    CommandFixture f;
    // Both spies must exist before the script runs, as they record only signals sent after they
    // are made.
    QSignalSpy states(f.view.get(), &LinkListView::changeThemeNameEditState);
    QSignalSpy asks(f.view.get(), &LinkListView::needEditThemeName);
    QCOMPARE(f.run("Edit@a2 type:" + typed + " return"), QString());
    // Found by its place as A's second child, since its name may have changed.
    QCOMPARE(DocTest::name(f.find("A")->child(1)), stored);
    QCOMPARE(f.doc.getUndoStepCount(), steps);
    // One signal when the box opens and one when it closes, also when the name stays the same and
    // nothing is stored.
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(0).first().toBool(), true);
    QCOMPARE(states.at(1).first().toBool(), false);
    QCOMPARE(asks.count(), 1);
    QCOMPARE(f.row(stored)->text(0), stored);
    // A widget has the focus only in an active window, and a test run may not get one, so the
    // focus is required only if the window is active.
    QVERIFY(f.view->hasFocus() || !f.view->window()->isActiveWindow());
}

void TestTreeNavigation::escapeCancelsTheRename()
{
    CommandFixture f;
    QCOMPARE(f.run("Edit@a2 type:new"), QString());
    QTest::keyClick(f.view->nameEditor(), Qt::Key_Escape);
    QVERIFY(!f.view->isNameEditorOpen());
    QVERIFY(f.view->nameEditor()->isHidden());
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,a2,a3),B(b1),C(L),D"));
    // The typed text is dropped without an undo step, so a later undo does not stop at a cancelled
    // rename.
    QCOMPARE(f.doc.getUndoStepCount(), 0);
}

void TestTreeNavigation::resizingKeepsTheTypedName()
{
    CommandFixture f;
    QCOMPARE(f.run("Edit@a2 type:kept"), QString());
    // The new size closes the box as Return would: the typed name is stored, not lost.
    f.view->resize(f.view->width() + 20, f.view->height());
    QVERIFY(!f.view->isNameEditorOpen());
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,kept,a3),B(b1),C(L),D"));
}

void TestTreeNavigation::renameBoxCoversTheName()
{
    CommandFixture f;
    QVERIFY(f.select("a2"));
    // Painting gives the rows their icons; the box starts right of the icon.
    f.view->viewport()->repaint();
    QVERIFY(!f.row("a2")->icon(0).isNull());
    QCOMPARE(f.run("Edit@a2"), QString());
    // Row rectangles are measured from the viewport, the box's geometry from the view around it.
    // Adding the viewport's position makes the two comparable.
    const QRect row = f.view->visualItemRect(f.row("a2")).translated(f.view->viewport()->pos());
    const QRect box = f.view->nameEditor()->geometry();
    QVERIFY(f.view->nameEditor()->isVisible());
    QCOMPARE(box.top(), row.top());
    QCOMPARE(box.left(), row.left() + f.view->iconSize().width() + 6);
    // QRect::right() is left plus width minus one. With a viewport 200 wide and a frame of 1, the
    // expected value is 201.
    QCOMPARE(box.right(), f.view->viewport()->width() + f.view->frameWidth());
    // The whole name is selected, so typing replaces it.
    QCOMPARE(f.view->nameEditor()->selectedText(), QStringLiteral("a2"));
}

void TestTreeNavigation::slowSecondClickRenames_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("a slow second click") << false;
    QTest::newRow("a double click") << true;
}

void TestTreeNavigation::slowSecondClickRenames()
{
    QFETCH(bool, doubleClick);
    CommandFixture f;
    QWidget *viewport = f.view->viewport();
    const QPoint at = f.view->visualItemRect(f.row("D")).center();
    // The first click after the focus came makes the row current and never renames.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(f.currentName(), QStringLiteral("D"));
    // Called at once in place of the timer, to show that the first click left no rename waiting.
    f.view->editItemNameByMouse();
    QVERIFY(!f.view->isNameEditorOpen());
    // The local flag hides the helper function of the same name, so the call below needs the :: in
    // front.
    if (doubleClick) {
        ::doubleClick(viewport, at);
    } else {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    }
    // What the click's timer runs.
    f.view->editItemNameByMouse();
    // The second press of a double click must call off the rename that its first click prepared,
    // so the box opens only after the slow click.
    QCOMPARE(f.view->isNameEditorOpen(), !doubleClick);
}

void TestTreeNavigation::doubleClickOnTheRootTogglesTheTree()
{
    CommandFixture f;
    QWidget *viewport = f.view->viewport();
    const QPoint at = f.view->visualItemRect(f.view->rootItem()).center();
    QVERIFY(f.view->rootItem()->isExpanded());
    // Each double click must toggle exactly once; toggling twice would leave the tree as it was.
    // The root's row is the first one, so the same point hits it with the tree open or closed.
    doubleClick(viewport, at);
    QVERIFY(!f.view->rootItem()->isExpanded());
    doubleClick(viewport, at);
    QVERIFY(f.view->rootItem()->isExpanded());
    QCOMPARE(checkRows(*f.view), QString());
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here as well.
QMR_TEST_MAIN(TestTreeNavigation)
#include "tst_treenavigation.moc"
