/*
 * Checks what LinkListView does to the QuillData document behind it: who owns the document, when
 * the view registers and becomes the current one, how it holds the mutex, and when the undo
 * history is dropped. A view takes the document with lockData() and gives it back with
 * unlockData(). Calls such as undo() or setUndoRedoEnabled() do this themselves, which is why many
 * tests end by checking that the mutex is free. The later tests cover the undo question about open
 * leaves, settings errors, row changes and the rename box. Message boxes go to a shared presenter
 * in QmrTest::env(), which records them and takes queued answers.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"
#include "linklistview.h"
#include "linklistviewwidget.h"
#include "nameeditor.h"
#include "settings.h"
#include "treeviewtesthelpers.h"

#include <memory>

using namespace DocTest;
using TreeTest::mutexIsFree;

class TestLinkListView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so box counts start at zero
    // every time.
    void init() { QmrTest::env().clearRecords(); }

    void viewWithoutDocumentOwnsOne();
    void givenDocumentOutlivesTheView();
    void lockIsHeldByTheOutermostCall();
    void secondViewClearsTheHistory();
    void comingAndGoingViewsKeepTheHistory();
    void viewOfARootlessDocumentUnregisters();
    void documentWithoutRootCannotBeLocked();
    void menuDeleteUndoRedoClearsTheHistory();
    void menuDeleteUndoRedoWaitsForTheOpenSeries();
    void undoAsksAboutOpenLeaves_data();
    void undoAsksAboutOpenLeaves();
    void invalidSettingsReachTheDocument();
    void paneAndTickOnlyWithAMainWindow();
    void userMovesTheCurrentRow();
    void renameBoxIsMadeHiddenAndClosedKeepingTheName();
};

// Without a given document the view makes one and registers with it. That document dies with the
// view.
void TestLinkListView::viewWithoutDocumentOwnsOne()
{
    auto view = std::make_unique<LinkListView>(nullptr, nullptr, nullptr, nullptr);
    // A QPointer turns null when its object is destroyed, so the last check can prove the deletion
    // without touching freed memory.
    QPointer<QuillData> doc = view->quillData();
    QVERIFY(doc);
    QCOMPARE(view->document(), doc.data());
    QVERIFY(doc->views().contains(view.get()));
    QVERIFY(!doc->companion());
    QVERIFY(!doc->trashItem());
    QVERIFY(!view->isDataLocked());
    view.reset();
    QVERIFY(!doc);
}

// The document is declared outside the inner block, so the view dies first. Its destructor has to
// take it off the list of views and reset the current view, or the document would keep dangling
// pointers.
void TestLinkListView::givenDocumentOutlivesTheView()
{
    QuillData doc(nullptr, nullptr, nullptr);
    {
        LinkListView view(nullptr, &doc, nullptr, nullptr);
        QCOMPARE(doc.views().size(), 1);
        // Registering is no lock: the view becomes current when it first locks.
        QCOMPARE(doc.currentView(), nullptr);
        view.lockData();
        view.unlockData();
        QCOMPARE(doc.currentView(), &view);
    }
    QVERIFY(doc.views().isEmpty());
    QCOMPARE(doc.currentView(), nullptr);
    QVERIFY(mutexIsFree(doc));
}

// The hold is a flag and not a counter. Two lockData() calls followed by one unlockData() leave
// the document free, so code that locks inside an existing hold must not unlock on its own.
void TestLinkListView::lockIsHeldByTheOutermostCall()
{
    QuillData doc(nullptr, nullptr, nullptr);
    LinkListView view(nullptr, &doc, nullptr, nullptr);
    QVERIFY(mutexIsFree(doc));
    view.setUndoRedoEnabled(true);
    QVERIFY(!view.isDataLocked());
    QVERIFY(mutexIsFree(doc));
    QCOMPARE(view.lockData(), &doc);
    QVERIFY(view.isDataLocked());
    QVERIFY(!mutexIsFree(doc));
    // A forwarding call inside the hold leaves it held.
    view.setUndoRedoEnabled(false);
    // This call locks for itself when nothing is held. Here it finds the hold already taken and
    // must not release it on return, or the caller would go on working without the mutex.
    view.menuDeleteUndoRedo();
    QVERIFY(view.isDataLocked());
    QVERIFY(!mutexIsFree(doc));
    view.lockData();
    view.unlockData();
    QVERIFY(!view.isDataLocked());
    QVERIFY(mutexIsFree(doc));
    // Nothing is held at this point, and the call must then leave the mutex alone.
    view.unlockDataIfLocked();
    QVERIFY(mutexIsFree(doc));
    // The value set inside the hold did reach the document.
    QVERIFY(!doc.isUndoRedoEnabled());
}

// The undo history belongs to the current view. When another view locks, it becomes current and
// the recorded steps are dropped, even if it changes nothing.
void TestLinkListView::secondViewClearsTheHistory()
{
    QuillData doc(nullptr, nullptr, nullptr);
    LinkListView first(nullptr, &doc, nullptr, nullptr);
    LinkListView second(nullptr, &doc, nullptr, nullptr);
    first.setUndoRedoEnabled(true);
    if (QuillData *locked = first.lockData())
        locked->createTopChild(locked->root(), QStringLiteral("a"), QString());
    first.unlockData();
    QCOMPARE(doc.getUndoStepCount(), 1);
    // Locking again from the same view is no change of view, so the one step stays.
    first.lockData();
    first.unlockData();
    QCOMPARE(doc.getUndoStepCount(), 1);
    second.lockData();
    second.unlockData();
    QCOMPARE(doc.getUndoStepCount(), 0);
    QCOMPARE(doc.currentView(), &second);
}

// The counterpart to the test above: a second view that is made and destroyed without ever locking
// neither becomes current nor costs the first view its history.
void TestLinkListView::comingAndGoingViewsKeepTheHistory()
{
    QuillData doc(nullptr, nullptr, nullptr);
    LinkListView first(nullptr, &doc, nullptr, nullptr);
    first.setUndoRedoEnabled(true);
    if (QuillData *locked = first.lockData())
        locked->createTopChild(locked->root(), QStringLiteral("a"), QString());
    first.unlockData();
    {
        LinkListView second(nullptr, &doc, nullptr, nullptr);
        QCOMPARE(doc.getUndoStepCount(), 1);
        QCOMPARE(doc.currentView(), &first);
    }
    QCOMPARE(doc.getUndoStepCount(), 1);
    QCOMPARE(doc.currentView(), &first);
    QCOMPARE(doc.views().size(), 1);
    QVERIFY(mutexIsFree(doc));
}

// A document without a root refuses to be locked, yet the destructor must still unregister the
// view, and do so without showing a message.
void TestLinkListView::viewOfARootlessDocumentUnregisters()
{
    QuillData doc(nullptr, nullptr, nullptr);
    {
        LinkListView view(nullptr, &doc, nullptr, nullptr);
        // Makes this view the current one, so that the destructor has a current view to reset.
        view.lockData();
        view.unlockData();
        doc.deleteThemeWithoutSubthemes(doc.root());
        QVERIFY(!doc.root());
    }
    QVERIFY(doc.views().isEmpty());
    QCOMPARE(doc.currentView(), nullptr);
    QVERIFY(mutexIsFree(doc));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// lockData() returns null when there is no root, so callers must test the result before using it.
// lockFailed() reports the last attempt and is reset by the next lock that succeeds.
void TestLinkListView::documentWithoutRootCannotBeLocked()
{
    QuillData doc(nullptr, nullptr, nullptr);
    LinkListView view(nullptr, &doc, nullptr, nullptr);
    doc.deleteThemeWithoutSubthemes(doc.root());
    QVERIFY(!doc.root());
    QCOMPARE(view.lockData(), nullptr);
    QVERIFY(view.lockFailed());
    QVERIFY(!view.isDataLocked());
    // Forwarding calls that cannot lock return without effect: undo/redo is still off afterwards.
    view.undo();
    view.setUndoRedoEnabled(true);
    QVERIFY(!doc.isUndoRedoEnabled());
    // Gives the document a root again, after which the same view can lock it.
    doc.initPermanent();
    QCOMPARE(view.lockData(), &doc);
    QVERIFY(!view.lockFailed());
    view.unlockData();
}

void TestLinkListView::menuDeleteUndoRedoClearsTheHistory()
{
    QuillData doc(nullptr, nullptr, nullptr);
    LinkListView view(nullptr, &doc, nullptr, nullptr);
    view.setUndoRedoEnabled(true);
    doc.createTopChild(doc.root(), QStringLiteral("a"), QString());
    doc.createTopChild(doc.root(), QStringLiteral("b"), QString());
    // Two steps are recorded and one is undone, which leaves one step on each side. The clearing
    // is thus checked for undo and redo alike.
    view.undo();
    QCOMPARE(doc.getUndoStepCount(), 1);
    QCOMPARE(doc.getRedoStepCount(), 1);
    view.menuDeleteUndoRedo();
    QCOMPARE(doc.getUndoStepCount() + doc.getRedoStepCount(), 0);
    QVERIFY(!view.isDataLocked());
}

void TestLinkListView::menuDeleteUndoRedoWaitsForTheOpenSeries()
{
    // An operation of the document asks for it while its series is open.
    QuillData doc(nullptr, nullptr, nullptr);
    LinkListView view(nullptr, &doc, nullptr, nullptr);
    view.setUndoRedoEnabled(true);
    QuillItem *a = doc.createTopChild(doc.root(), QStringLiteral("a"), QString());
    doc.beginEditTree();
    doc.beginUndoSeries();
    QuillItem *b = doc.createTopChild(doc.root(), QStringLiteral("b"), QString());
    // Clearing now would pull the history away from under a series that is still recording. The
    // request is kept instead: the depth stays 1, and the steps go once the series has ended.
    view.menuDeleteUndoRedo();
    QCOMPARE(doc.undoRedo()->depth(), 1);
    QVERIFY(doc.takeItemAndInsertItem(b, a));
    doc.endUndoSeries();
    doc.endEditTree(true);
    QCOMPARE(doc.getUndoStepCount() + doc.getRedoStepCount(), 0);
    // Only the history is lost. The edits made in the series, before and after the request, remain
    // in the tree.
    QCOMPARE(childNames(a), QStringList({"b"}));
    QCOMPARE(checkConsistency(&doc), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestLinkListView::undoAsksAboutOpenLeaves_data()
{
    QTest::addColumn<QString>("leaves");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("undone");
    // No question is expected in this row, so its answer is queued but has no say in the result.
    QTest::newRow("no leaves") << "" << false << false << true;
    QTest::newRow("leaves, closed") << "3, " << true << true << true;
    QTest::newRow("leaves, kept") << "3, " << false << true << false;
}

void TestLinkListView::undoAsksAboutOpenLeaves()
{
    QFETCH(QString, leaves);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, undone);
    FakeMainWindow window;
    window.openLeaves = leaves;
    // The view gets a window but no document, so it works on one of its own, fetched below.
    LinkListView view(&window, nullptr, nullptr, nullptr);
    QuillData *doc = view.quillData();
    view.setUndoRedoEnabled(true);
    doc->createTopChild(doc->root(), QStringLiteral("a"), QString());
    // The answer has to be queued before undo(), because the question is asked and answered within
    // that call.
    QmrTest::env().presenter.yesNoAnswers.enqueue(answer);
    view.undo();
    QCOMPARE(QmrTest::env().presenter.boxes.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(QmrTest::env().presenter.boxes.at(0).text,
                 QStringLiteral("Need close leaves: 3, .  It close leaves WITHOUT saving changes. Close leaves "
                                "WITHOUT saving changes?"));
    QCOMPARE(doc->root()->childCount(), undone ? 0 : 1);
    // A refused undo stops after one flush, the one that lists the leaves. An undo that goes ahead
    // makes a second one that closes them without saving, even when none were open.
    QCOMPARE(window.flushes.size(), undone ? 2 : 1);
    QCOMPARE(window.flushes.last().second,
             int(undone ? DocumentWindow::LeafCloseWithoutSaving : DocumentWindow::LeafList));
    if (undone) {
        // The window's list of leaves was set once for the whole test, so redo() may ask the same
        // question again.
        QmrTest::env().presenter.yesNoAnswers.enqueue(true);
        view.redo();
        QCOMPARE(doc->root()->childCount(), 1);
    }
    QVERIFY(!view.isDataLocked());
}

// The view is handed the Settings object, and a signal from it must end in exactly one message
// box.
void TestLinkListView::invalidSettingsReachTheDocument()
{
    Settings settings;
    LinkListView view(nullptr, nullptr, nullptr, &settings);
    emit settings.invalidSettings(QStringLiteral("Invalid setting x"));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).title, QStringLiteral("Errors in settings"));
}

// Without a main window there is no pane. With one, the pane is put into the given parent and the
// view into the pane, so the view's parent is not the widget passed to the constructor.
void TestLinkListView::paneAndTickOnlyWithAMainWindow()
{
    LinkListView bare(nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(bare.typePane(), nullptr);
    QWidget parent;
    FakeMainWindow window;
    LinkListView view(&window, nullptr, &parent, nullptr);
    QVERIFY(view.typePane());
    QCOMPARE(view.typePane()->parentWidget(), &parent);
    QCOMPARE(view.parentWidget(), view.typePane());
}

void TestLinkListView::userMovesTheCurrentRow()
{
    // QSignalSpy stores arguments as QVariant, which needs this pointer type registered before
    // value() can read it back.
    qRegisterMetaType<ColorLinkListViewItem *>();
    TreeTest::TreeFixture f(false);
    QuillItem *a = f.add(f.doc.root(), QStringLiteral("A"));
    QuillItem *b = f.add(f.doc.root(), QStringLiteral("B"));
    f.makeView();
    QSignalSpy changes(f.view.get(), &LinkListView::themeChanged);
    // As a click or an arrow key does it: the tree's own current row.
    f.view->QTreeWidget::setCurrentItem(f.row("A"));
    f.view->QTreeWidget::setCurrentItem(f.row("B"));
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.last().first().value<ColorLinkListViewItem *>(), f.row("B"));
    QCOMPARE(f.view->currentTheme(), b);
    // Going from A to B leaves A as the previous item.
    QCOMPARE(f.view->getPreviousItem(), a);
    MarkedTreeItemList gone{a};
    f.doc.deleteItems(&gone, true);
    // The view keeps a pointer to the previous item, so deleting that item has to clear it.
    QCOMPARE(f.view->getPreviousItem(), nullptr);
}

void TestLinkListView::renameBoxIsMadeHiddenAndClosedKeepingTheName()
{
    LinkListView view(nullptr, nullptr, nullptr, nullptr);
    NameEditor *editor = view.nameEditor();
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("newNameEditBox"));
    QCOMPARE(editor->parentWidget(), &view);
    QVERIFY(editor->isHidden());
    QSignalSpy states(&view, &LinkListView::changeThemeNameEditState);
    view.closeNameEditor();
    // The box is still hidden, so closing it must send no signal.
    QCOMPARE(states.count(), 0);
    // A child widget becomes visible only when its parent is shown, so showing the editor alone
    // would not be enough.
    view.show();
    editor->setText(QStringLiteral("typed"));
    editor->show();
    QSignalSpy accepted(editor, &NameEditor::accept);
    view.closeNameEditor();
    // Closing an open box accepts the typed text rather than discarding it, and does so once. The
    // state signal then reports false.
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.first().first().toString(), QStringLiteral("typed"));
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.first().first().toBool(), false);
    QVERIFY(editor->isHidden());
}

// The class with Q_OBJECT is defined in this .cpp file, so its moc file has to be included here,
// after the class.
QMR_TEST_MAIN(TestLinkListView)
#include "tst_linklistview.moc"
