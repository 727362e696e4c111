/*
 * Drives a document object through its public calls and checks the tree, the undo history, the
 * emitted signals and the message boxes that result. Tests build either a bare document without a
 * window or a fixture whose window and settings also bring a Trash, a companion and reminder
 * schedulers. Shared test state lives in the environment object: boxes are recorded there, and
 * yes/no answers must be queued before the call that asks for them. Many tests compare a text dump
 * of the tree taken before a command with one taken after undo, so fixture themes are created
 * before undo recording is switched on.
 */
#include "qmrtest.h"

#include "documenthost.h"
#include "documentview.h"
#include "documenttesthelpers.h"
#include "recordingreminder.h"
#include "settings.h"

#include <QSignalSpy>

#include <memory>

using namespace DocTest;

namespace {

// Hands back the pointer it was built with and owns nothing. The tests tell views apart by
// address, so two instances on the same document count as different views.
class FakeView : public DocumentView
{
public:
    explicit FakeView(QuillData *doc = nullptr) : m_doc(doc) {}
    QuillData *document() const override { return m_doc; }

private:
    QuillData *m_doc;
};

// A document with a main window and settings: it has a Trash, a companion and schedulers.
struct WindowFixture
{
    // The document receives the addresses of the window and the settings, so both have to outlive
    // it. The member order below guarantees this: doc is declared last, hence built last and
    // destroyed first.
    WindowFixture()
        : doc(&window, nullptr, &settings)
    {
    }
    // The cast works because the recording factory is installed before the tests run. It gives
    // null when the document has no reminder, so a test for that case asks the document directly.
    RecordingReminder *reminder() const { return dynamic_cast<RecordingReminder *>(doc.reminder()); }
    RecordingReminder *dateReminder() const { return dynamic_cast<RecordingReminder *>(doc.dateReminder()); }

    FakeMainWindow window;
    Settings settings;
    QuillData doc;
};

// New children go to the front of the parent's list, so names come out in reverse order of
// creation: creating "link", "mark" and "last" yields "last", "mark", "link". Expected lists and
// sibling checks in the tests depend on this.
QuillItem *child(QuillData &doc, QuillItem *parent, const QString &itemName)
{
    return doc.createTopChild(parent, itemName, QString());
}

// Ties a theme to a mark by number: the mark carries a positive number and its links carry the
// same number negated. In a new document the first mark gets 1 and its link -1. A second call with
// the same mark reuses the 1, so that theme becomes -1 as well.
void link(QuillData &doc, QuillItem *mark, QuillItem *theme)
{
    int number = mark->getMarkLinkId();
    // Zero means that the mark is not registered yet. Passing 0 to the insert lets the storage
    // choose the number, which is then written back to the theme so that both sides agree.
    if (number <= 0) {
        number = doc.storage().insert(mark, nullptr, 0);
        doc.setMarkLinkId(mark, number);
    }
    doc.storage().insert(theme, nullptr, -number);
    doc.setMarkLinkId(theme, -number);
}

// Matches by substring, so a short fragment also counts boxes with a longer name around it. Boxes
// add up from the start of the current test or data row.
int countBoxes(const QString &fragment)
{
    int count = 0;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        count += box.text.contains(fragment) ? 1 : 0;
    return count;
}

} // namespace

class TestQuillData : public QObject
{
    Q_OBJECT

private slots:
    // The factory has to be in place before a document with a window is built, since the
    // schedulers already exist when the constructor returns.
    void initTestCase() { installRecordingReminders(); }
    // Runs before each test function and each data row, so box counts start from zero and no row
    // sees the boxes of the row before.
    void init() { QmrTest::env().clearRecords(); }

    void documentWithoutWindow();
    void documentWithWindow_data();
    void documentWithWindow();
    void bracketSignals_data();
    void bracketSignals();
    void innerBracketAsksNothing();
    void closingAtDepthZeroReports();
    void dataChangedOnlyWhenIdle();
    void viewRegistration();
    void changeOfViewClearsTheHistory();
    void changeOfViewWaitsForTheOpenSeries();
    void goneViewIsNoLongerCurrent();
    void resetDropsTheHistoryFirst_data();
    void resetDropsTheHistoryFirst();
    void viewLockedDuringTheResetKeepsTheNextStep();
    void undoClosesLeavesInsideABracket();
    void siblingsAtTheEnds();
    void newItemCountsThemes();
    void editorAnswersForItsTheme();
    void pictureDirName_data();
    void pictureDirName();
    void settingsErrorIsCritical();
    void timerTicksTheReminder_data();
    void timerTicksTheReminder();
    void reminderHooks();
    void noFactoryNoSchedulers();
    void deleteMovesIntoTheTrash();
    void trashAndItsAncestorsStay();
    void deleteFromTheTrashAsksOnce_data();
    void deleteFromTheTrashAsksOnce();
    void deletedMarkAsksAboutItsLinks_data();
    void deletedMarkAsksAboutItsLinks();
    void markAndItsLinkAsSiblings();
    void oneUndoBringsTheBranchBack();
    void movesRefuseAMissingParent();
    void formerLinkDropsItsFirstChild();
};

void TestQuillData::documentWithoutWindow()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QCOMPARE(doc.editDepth(), 0);
    QVERIFY(!doc.isUndoRedoEnabled());
    QCOMPARE(doc.modifiedState(), 0);
    QVERIFY(doc.root());
    QCOMPARE(name(doc.root()), QStringLiteral("/"));
    QVERIFY(doc.root()->getText(QuillItem::colText).isEmpty());
    // The root counts as a theme, so a new document starts at 1 and not at 0.
    QCOMPARE(doc.itemCounter(), 1);
    QCOMPARE(doc.getDateCreation(doc.root()), QDate::currentDate());
    QVERIFY(!doc.companion());
    QVERIFY(!doc.trashItem());
    QVERIFY(!doc.isTrashEnabled());
    QVERIFY(!doc.reminder());
    QCOMPARE(doc.currentView(), nullptr);
    QCOMPARE(doc.getUndoStepCount(), 0);
    QCOMPARE(doc.reminderThemeName(), QStringLiteral("__reminder"));
    QCOMPARE(doc.settingsThemeName(), QStringLiteral("__settings"));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillData::documentWithWindow_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<int>("trashSetting");
    QTest::addColumn<bool>("hasTrash");
    QTest::newRow("Trash on") << true << 1 << true;
    QTest::newRow("Trash off") << true << 0 << false;
    // The Trash setting is 1 here but never reaches the document, which gets a null settings
    // pointer. A window alone therefore does not bring a Trash.
    QTest::newRow("no settings") << false << 1 << false;
}

void TestQuillData::documentWithWindow()
{
    QFETCH(bool, withSettings);
    QFETCH(int, trashSetting);
    QFETCH(bool, hasTrash);
    FakeMainWindow window;
    Settings settings;
    // The value has to be set before the document is built, because the Trash is expected as soon
    // as the constructor returns.
    settings.setIValue(sidTrashEnable, trashSetting);
    QuillData doc(&window, nullptr, withSettings ? &settings : nullptr);
    QCOMPARE(doc.isTrashEnabled(), hasTrash);
    QCOMPARE(doc.trashItem() != nullptr, hasTrash);
    if (hasTrash) {
        QCOMPARE(doc.root()->firstChild(), doc.trashItem());
        QCOMPARE(name(doc.trashItem()), QStringLiteral("Trash"));
        QVERIFY(doc.trashItem()->isTrash());
        QCOMPARE(doc.trashItem()->getText(QuillItem::colText), QLatin1String(trashMarker));
        // Two themes: the root and the Trash. Although the Trash is inserted into the tree, the
        // checks below expect neither an undo step nor an open edit level from it.
        QCOMPARE(doc.itemCounter(), 2);
    }
    QCOMPARE(doc.getUndoStepCount(), 0);
    QCOMPARE(doc.editDepth(), 0);
    // The companion is itself a document, but without a companion or Trash of its own, which ends
    // the nesting after one level. Its QObject parent is the host object and not the document it
    // accompanies.
    QuillData *companion = doc.companion();
    QVERIFY(companion);
    QCOMPARE(companion->parent(), documentHostObject());
    QVERIFY(!companion->settingsThemeEnabled());
    QVERIFY(!companion->reminderThemeEnabled());
    QVERIFY(!companion->companion());
    QVERIFY(!companion->trashItem());
    QVERIFY(doc.settingsThemeEnabled());
    QVERIFY(doc.reminder());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillData::bracketSignals_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("stores");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("modifications");
    // "(" opens a level, ")" closes it modified, "]" closes it unmodified, "L" sets loading.
    QTest::newRow("one modified level") << "()" << 1 << 1 << 1;
    // The outer opening asks for the editor text once. Both closings report a modification, but
    // dataChanged waits until the depth is back at zero, which gives 1, 1 and 2.
    QTest::newRow("two nested modified levels") << "(())" << 1 << 1 << 2;
    QTest::newRow("unmodified level") << "(]" << 1 << 0 << 0;
    // The flag of the outermost closing decides about dataChanged. The inner level still reports
    // its modification, but since the outer one closes unmodified there is no dataChanged.
    QTest::newRow("modified inside unmodified") << "(()]" << 1 << 0 << 1;
    QTest::newRow("two brackets in turn") << "()()" << 2 << 2 << 2;
    // Loading silences dataChanged and dataModified, while the request to store the editor text
    // still goes out.
    QTest::newRow("while loading") << "L(())" << 1 << 0 << 0;
}

void TestQuillData::bracketSignals()
{
    QFETCH(QString, script);
    QFETCH(int, stores);
    QFETCH(int, changes);
    QFETCH(int, modifications);
    QuillData doc(nullptr, nullptr, nullptr);
    QSignalSpy stored(&doc, &QuillData::storeEditBoxTextSignal);
    QSignalSpy changed(&doc, &QuillData::dataChanged);
    QSignalSpy status(&doc, &QuillData::needUpdateStatusBar);
    QSignalSpy modified(&doc, &QuillData::dataModified);
    // Any character other than "L" and "(" closes a level, and only ")" closes it as modified. A
    // script must balance its brackets, or the final check for a finished edit fails.
    for (const QChar c : script) {
        if (c == QLatin1Char('L'))
            doc.setLoading(true);
        else if (c == QLatin1Char('('))
            doc.beginEditTree();
        else
            doc.endEditTree(c == QLatin1Char(')'));
    }
    QCOMPARE(stored.count(), stores);
    QCOMPARE(changed.count(), changes);
    // The status bar signal goes together with dataChanged, so both share one expected column.
    QCOMPARE(status.count(), changes);
    QCOMPARE(modified.count(), modifications);
    QVERIFY(doc.isEditTreeFinished());
}

void TestQuillData::innerBracketAsksNothing()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.beginEditTree();
    doc.beginEditTree();
    // The spy is attached at depth two, so it sees the third opening alone and not the request
    // made by the first one.
    QSignalSpy stored(&doc, &QuillData::storeEditBoxTextSignal);
    doc.beginEditTree();
    QCOMPARE(stored.count(), 0);
    QCOMPARE(doc.editDepth(), 3);
    // Three openings need three closings, so that the document is not destroyed with an edit still
    // open.
    for (int i = 0; i < 3; ++i)
        doc.endEditTree(false);
}

void TestQuillData::closingAtDepthZeroReports()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QSignalSpy modified(&doc, &QuillData::dataModified);
    // A closing without an opening is reported in a box and otherwise ignored. The depth stays at
    // 0 instead of becoming -1, which would upset the next bracket.
    doc.endEditTree(true);
    QCOMPARE(modified.count(), 0);
    QCOMPARE(doc.editDepth(), 0);
    QCOMPARE(countBoxes(QStringLiteral("endEditTree()")), 1);
}

void TestQuillData::dataChangedOnlyWhenIdle()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QSignalSpy changed(&doc, &QuillData::dataChanged);
    doc.emitDataChangedIfIdle();
    QCOMPARE(changed.count(), 1);
    doc.beginEditTree();
    // At depth one the call emits nothing. The closing below is unmodified and so would not make
    // up for it.
    doc.emitDataChangedIfIdle();
    QCOMPARE(changed.count(), 1);
    doc.endEditTree(false);
}

void TestQuillData::viewRegistration()
{
    QuillData doc(nullptr, nullptr, nullptr);
    FakeView first(&doc);
    FakeView second(&doc);
    doc.registerLLV(&first);
    doc.registerLLV(&first);
    doc.registerLLV(nullptr);
    QCOMPARE(doc.views().size(), 1);
    // Of the three calls one registers the view, and the repeated and the null pointer add no
    // entry. This count has to be taken before unregisterLLV is tried, because that name contains
    // "registerLLV" and its box would be counted here too.
    QCOMPARE(countBoxes(QStringLiteral("registerLLV")), 1);
    doc.unregisterLLV(&second);
    QCOMPARE(countBoxes(QStringLiteral("unregisterLLV")), 1);
    doc.unregisterLLV(&first);
    QVERIFY(doc.views().isEmpty());
}

void TestQuillData::changeOfViewClearsTheHistory()
{
    QuillData doc(nullptr, nullptr, nullptr);
    FakeView first(&doc);
    FakeView second(&doc);
    doc.setUndoRedoEnabled(true);
    child(doc, doc.root(), QStringLiteral("a"));
    // Going from no view to the first one is already a change, so the step for "a" is dropped.
    QCOMPARE(doc.setCurrentView(&first), doc.undoRedo());
    QCOMPARE(doc.getUndoStepCount(), 0);
    child(doc, doc.root(), QStringLiteral("b"));
    // Setting the same view again or passing null is not a change: the step for "b" survives and
    // the first view stays current.
    doc.setCurrentView(&first);
    doc.setCurrentView(nullptr);
    QCOMPARE(doc.getUndoStepCount(), 1);
    QCOMPARE(doc.currentView(), &first);
    doc.setCurrentView(&second);
    QCOMPARE(doc.getUndoStepCount(), 0);
    QCOMPARE(doc.currentView(), &second);
}

void TestQuillData::changeOfViewWaitsForTheOpenSeries()
{
    QuillData doc(nullptr, nullptr, nullptr);
    FakeView first(&doc);
    FakeView second(&doc);
    doc.setUndoRedoEnabled(true);
    doc.setCurrentView(&first);
    QuillItem *from = child(doc, doc.root(), QStringLiteral("from"));
    QuillItem *to = child(doc, doc.root(), QStringLiteral("to"));
    QuillItem *moved = child(doc, from, QStringLiteral("moved"));
    // A move as an operation makes it: the take, then, after a signal that
    // another view may answer by locking the document, the insert.
    doc.beginEditTree();
    doc.beginUndoSeries();
    from->takeItem(moved);
    // The view changes while the moved theme has no parent and is held by the recorded take.
    // Clearing the history now would pull the actions from under a half-finished move, so the
    // clearing is put off and the steps must still be there.
    doc.setCurrentView(&second);
    QVERIFY(isInLimbo(moved));
    QVERIFY(moved->actionReferences() > 0);
    QVERIFY(doc.getUndoStepCount() > 0);
    to->insert(moved);
    doc.endUndoSeries();
    // The operation's bracket is still open.
    QVERIFY(doc.getUndoStepCount() > 0);
    // Closing the outermost bracket carries out the postponed clearing. By then the theme has its
    // new parent, so the history can go without touching the tree.
    doc.endEditTree(true);
    QCOMPARE(doc.getUndoStepCount(), 0);
    QCOMPARE(moved->parent(), to);
    QCOMPARE(checkConsistency(&doc), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillData::goneViewIsNoLongerCurrent()
{
    QuillData doc(nullptr, nullptr, nullptr);
    // The view is held by pointer so that it can be registered, made current and then taken out
    // while still alive. Unregistering must also reset the current view, or the document would
    // keep the address of a view about to be destroyed.
    auto view = std::make_unique<FakeView>(&doc);
    doc.registerLLV(view.get());
    doc.setCurrentView(view.get());
    doc.unregisterLLV(view.get());
    QCOMPARE(doc.currentView(), nullptr);
}

void TestQuillData::resetDropsTheHistoryFirst_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("clear") << false;
    QTest::newRow("clearAll") << true;
}

void TestQuillData::resetDropsTheHistoryFirst()
{
    QFETCH(bool, all);
    WindowFixture f;
    QuillData &doc = f.doc;
    doc.setUndoRedoEnabled(true);
    // The baseline is taken before the test creates or removes themes, so a later match shows that
    // the reset released what the history was holding.
    const int waiting = limboCount();
    QuillItem *x = child(doc, doc.root(), QStringLiteral("x"));
    QuillItem *y = child(doc, x, QStringLiteral("y"));
    child(doc, y, QStringLiteral("z"));
    QuillItem *w = child(doc, doc.root(), QStringLiteral("w"));
    link(doc, x, w);
    // This builds a history with both directions filled: a deleted branch on the undo side and,
    // after the undo below, the move of a link into the Trash on the redo side. The reset must
    // drop both, including themes that only the history refers to.
    doc.deleteForever(y, true);
    doc.takeItemAndInsertItem(w, doc.trashItem());
    doc.undo();
    QVERIFY(doc.getRedoStepCount() > 0);
    QSignalSpy cleared(&doc, &QuillData::cleared);
    QSignalSpy modified(&doc, &QuillData::dataModified);
    if (all)
        doc.clearAll();
    else
        doc.clear();
    QCOMPARE(cleared.count(), 1);
    // A reset announces itself by the cleared signal and does not count as a modification.
    QCOMPARE(modified.count(), 0);
    QCOMPARE(doc.getUndoStepCount() + doc.getRedoStepCount(), 0);
    QCOMPARE(childNames(doc.root()), QStringList({"Trash"}));
    QCOMPARE(doc.root()->firstChild(), doc.trashItem());
    // Root and Trash again: the counter starts over instead of running on from the deleted themes.
    QCOMPARE(doc.itemCounter(), 2);
    QCOMPARE(doc.storage().recordCount(), 0);
    QCOMPARE(limboCount(), waiting);
    QCOMPARE(doc.currentView(), nullptr);
    QVERIFY(doc.isUndoRedoEnabled());
    // The two resets differ here: clearAll also removes the reminder, while clear keeps it.
    QCOMPARE(all, doc.reminder() == nullptr);
    QCOMPARE(doc.companion()->root()->childCount(), 0);
    QCOMPARE(checkConsistency(&doc), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillData::viewLockedDuringTheResetKeepsTheNextStep()
{
    // A view answers the reset's update of the new root by locking the document.
    QuillData doc(nullptr, nullptr, nullptr);
    FakeView view(&doc);
    doc.registerLLV(&view);
    doc.setUndoRedoEnabled(true);
    // The slot runs in the middle of clear(), when the new root is announced as a whole. The
    // condition limits it to that moment, so the later child creation can leave the current view
    // unset.
    QObject::connect(&doc, &QuillData::internalUpdateTheme, [&doc, &view](QuillItem *theme, QuillItem::Columns column) {
        if (theme == doc.root() && column == QuillItem::colWholeTheme)
            doc.setCurrentView(&view);
    });
    child(doc, doc.root(), QStringLiteral("old"));
    doc.clear();
    // The view set during the reset does not last beyond it. If a postponed clearing were left
    // over, the next command would lose its undo step, which the count of 1 below rules out.
    QCOMPARE(doc.currentView(), nullptr);
    child(doc, doc.root(), QStringLiteral("first command"));
    QCOMPARE(doc.getUndoStepCount(), 1);
    // The view is declared after the document and so is destroyed before it. Unregistering keeps
    // its address from staying in the list.
    doc.unregisterLLV(&view);
}

void TestQuillData::undoClosesLeavesInsideABracket()
{
    WindowFixture f;
    f.doc.setUndoRedoEnabled(true);
    child(f.doc, f.doc.root(), QStringLiteral("a"));
    // The spies are created after the child, so the signals of its own creation are not counted.
    QSignalSpy changed(&f.doc, &QuillData::dataChanged);
    QSignalSpy stored(&f.doc, &QuillData::storeEditBoxTextSignal);
    f.doc.undo();
    QCOMPARE(f.window.flushes.size(), 1);
    // The window is told once, for the root, to close open leaves without saving, since an
    // editor's text could belong to a theme that the undo removes. The undo runs inside one edit
    // bracket, hence one dataChanged and one store request.
    QCOMPARE(f.window.flushes.at(0).first, f.doc.root());
    QCOMPARE(f.window.flushes.at(0).second, int(DocumentWindow::LeafCloseWithoutSaving));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(stored.count(), 1);
    QCOMPARE(childNames(f.doc.root()), QStringList({"Trash"}));
    f.doc.redo();
    QCOMPARE(f.window.flushes.size(), 2);
    QCOMPARE(childNames(f.doc.root()), QStringList({"a", "Trash"}));
}

void TestQuillData::siblingsAtTheEnds()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *a = child(doc, doc.root(), QStringLiteral("a"));
    QuillItem *b = child(doc, doc.root(), QStringLiteral("b"));
    QuillItem *lone = child(doc, a, QStringLiteral("lone"));
    // The later child stands in front, so the order is b, a. A theme without siblings answers with
    // itself, and so does the root, which has no parent to search.
    QCOMPARE(doc.firstSibling(a), b);
    QCOMPARE(doc.lastSibling(b), a);
    QCOMPARE(doc.firstSibling(lone), lone);
    QCOMPARE(doc.lastSibling(lone), lone);
    QCOMPARE(doc.firstSibling(doc.root()), doc.root());
    QCOMPARE(doc.lastSibling(doc.root()), doc.root());
}

void TestQuillData::newItemCountsThemes()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *item = doc.newItem();
    // The counter rises on creation, although the theme is not in the tree yet.
    QCOMPARE(doc.itemCounter(), 2);
    QVERIFY(!item->parent());
    QCOMPARE(item->owner(), &doc);
    QCOMPARE(name(item), QStringLiteral("/"));
    QCOMPARE(doc.getDateCreation(item), QDate::currentDate());
    // A theme that was never inserted belongs to the caller. Deleting it does not lower the
    // counter, which is why the next increment returns 3 and not 2.
    delete item;
    doc.setUndoRedoEnabled(true);
    QCOMPARE(doc.incItemCounter(), 3);
    QCOMPARE(doc.decItemCounter(), 2);
    QCOMPARE(doc.getUndoStepCount(), 2);
    // The counter changes are undo steps of their own. The first undo reverts the decrement, 2 to
    // 3, and the second reverts the increment, 3 to 2.
    doc.undo();
    doc.undo();
    QCOMPARE(doc.itemCounter(), 2);
}

void TestQuillData::editorAnswersForItsTheme()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *shown = child(doc, doc.root(), QStringLiteral("shown"));
    QuillItem *other = child(doc, doc.root(), QStringLiteral("other"));
    QuillItem *linkTheme = child(doc, doc.root(), QStringLiteral("link"));
    shown->setTextUR(QuillItem::colText, QStringLiteral("stored"));
    other->setTextUR(QuillItem::colText, QStringLiteral("other text"));
    link(doc, other, linkTheme);
    linkTheme->setTextUR(QuillItem::colText, QStringLiteral("own text of the link"));
    int asked = 0;
    // The document asks by signal, and the slot replies by calling back before the signal returns.
    // Leaving the question unanswered means that the theme is not in the editor, so the stored
    // text is used.
    connect(&doc, &QuillData::needEditedDescription, &doc, [&](QuillItem *theme) {
        ++asked;
        if (theme == shown)
            doc.setEditedDescription(QStringLiteral("in the editor"));
    });
    QCOMPARE(doc.getItemDescription(shown, true), QStringLiteral("in the editor"));
    QCOMPARE(doc.getItemDescription(shown, false), QStringLiteral("stored"));
    QCOMPARE(doc.getItemDescription(other, true), QStringLiteral("other text"));
    // Three calls but two questions: with the flag off, the stored text is read without asking.
    QCOMPARE(asked, 2);
    // For a link no question is asked even with the flag on, and the text returned is the link's
    // own, not that of its mark.
    QCOMPARE(doc.getItemDescription(linkTheme, true), QStringLiteral("own text of the link"));
    QCOMPARE(asked, 2);
    QCOMPARE(doc.getItemDescription(nullptr, true), QString());
}

void TestQuillData::pictureDirName_data()
{
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored");
    QTest::newRow("file base folder") << "\"<FileBase>.files\"" << true << "<FileBase>.files";
    QTest::newRow("subfolder") << "\"pictures/2024\"" << true << "pictures/2024";
    // An empty name between quotes is valid and replaces the old value. In the refused rows the
    // empty last column is a filler, as the test then expects the earlier value.
    QTest::newRow("empty name") << "\"\"" << true << "";
    QTest::newRow("no quotes") << "pictures" << false << "";
    QTest::newRow("one quote only") << "\"pictures" << false << "";
    QTest::newRow("parent folder") << "\"../elsewhere\"" << false << "";
    // Backslashes separate folders just as slashes do, so a step to the parent folder is found
    // inside the path as well as at its start.
    QTest::newRow("parent folder inside") << "\"a\\..\\..\\b\"" << false << "";
    QTest::newRow("absolute path") << "\"/etc\"" << false << "";
    QTest::newRow("drive") << "\"C:\\pictures\"" << false << "";
    QTest::newRow("control character") << "\"a\nb\"" << false << "";
}

void TestQuillData::pictureDirName()
{
    QFETCH(QString, quoted);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    QmrTest::env().resetSettings();
    Settings settings;
    // A known earlier value makes a refusal visible: it has to survive unchanged, and no box may
    // appear.
    settings.setSValue(sidDescriptionPictureDirName, QStringLiteral("before"));
    QuillData doc(nullptr, nullptr, &settings);
    QCOMPARE(doc.setPictureDirName(quoted), accepted);
    const QString now = settings.sValue(sidDescriptionPictureDirName);
    QCOMPARE(now, accepted ? stored : QStringLiteral("before"));
    // The getter returns the name in quotes, the same form that the setter takes.
    QCOMPARE(doc.quotedPictureDirName(), QLatin1Char('"') + now + QLatin1Char('"'));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillData::settingsErrorIsCritical()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.settingsError(QStringLiteral("Invalid setting x"));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).title, QStringLiteral("Errors in settings"));
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).text, QStringLiteral("Invalid setting x"));
    // The message passes through unchanged. The fixed title and the critical kind are added by the
    // document.
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).kind, int(ReportCriticalKind));
}

void TestQuillData::timerTicksTheReminder_data()
{
    QTest::addColumn<bool>("editOpen");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("ticks");
    QTest::newRow("idle") << false << false << 1;
    // An open edit or a locked reminder suppresses the tick, each on its own.
    QTest::newRow("edit open") << true << false << 0;
    QTest::newRow("reminder locked") << false << true << 0;
}

void TestQuillData::timerTicksTheReminder()
{
    QFETCH(bool, editOpen);
    QFETCH(bool, locked);
    QFETCH(int, ticks);
    WindowFixture f;
    f.window.reminderLocked = locked;
    if (editOpen)
        f.doc.beginEditTree();
    // The timer slot is called directly, so the test does not wait for real time. The date
    // scheduler is not ticked by it in any row.
    f.doc.timer1000();
    QCOMPARE(f.reminder()->calls.count(QStringLiteral("iterate")), ticks);
    QCOMPARE(f.dateReminder()->calls.count(QStringLiteral("iterate")), 0);
    if (editOpen)
        f.doc.endEditTree(false);
}

void TestQuillData::reminderHooks()
{
    WindowFixture f;
    RecordingReminder *main = f.reminder();
    RecordingReminder *date = f.dateReminder();
    QVERIFY(main && date);
    // The date scheduler has the main one as its master, while the main one has none.
    QCOMPARE(date->master(), main);
    QCOMPARE(main->master(), nullptr);
    for (RecordingReminder *scheduler : {main, date}) {
        QCOMPARE(scheduler->soundFileName(), QStringLiteral("reminder.wav"));
        QVERIFY(scheduler->calls.contains(QStringLiteral("setSoundOff 0")));
        QCOMPARE(scheduler->spritePosition(), QPoint(100, 100));
        // Drops the calls made while the document was built, so that the lists compared below hold
        // just the calls of this test.
        scheduler->calls.clear();
    }
    f.doc.setReminderSoundOff(true);
    QVERIFY(main->isSoundOff() && date->isSoundOff());
    f.doc.setReminderDelay(5, QStringLiteral("later"));
    f.doc.showReminderLog();
    f.doc.menuAllTodayTasks();
    f.doc.installReminderEventFilter(&f.window);
    // The second showReminderLog comes from menuAllTodayTasks, which first collects the tasks and
    // then shows the log. Sound and event filter go to both schedulers, delay and log to the main
    // one alone.
    QCOMPARE(main->calls, QStringList({"setSoundOff 1", "setDelay 5 later", "showReminderLog", "todayAllTask",
                                       "showReminderLog", "installEventFilters"}));
    QCOMPARE(date->calls, QStringList({"setSoundOff 1", "installEventFilters"}));
}

void TestQuillData::noFactoryNoSchedulers()
{
    // The factory outlasts a single document, so it is put back at the end for the tests that
    // follow. The inner scope destroys the fixture before that happens.
    setReminderSchedulerFactory(nullptr);
    {
        WindowFixture f;
        QVERIFY(!f.doc.reminder());
        QVERIFY(!f.doc.dateReminder());
        // These calls have no scheduler to reach and must simply return.
        f.doc.timer1000();
        f.doc.menuAllTodayTasks();
        f.doc.setReminderSoundOff(true);
    }
    installRecordingReminders();
}

void TestQuillData::deleteMovesIntoTheTrash()
{
    WindowFixture f;
    QuillData &doc = f.doc;
    QuillItem *a = child(doc, doc.root(), QStringLiteral("a"));
    QuillItem *b = child(doc, doc.root(), QStringLiteral("b"));
    doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&doc);
    // -1 stands for "not asked yet". Moving into the Trash can be undone and needs no question, so
    // the value is still -1 afterwards.
    int answer = -1;
    QVERIFY(doc.deleteItem(a, true, &answer));
    QCOMPARE(a->parent(), doc.trashItem());
    QCOMPARE(answer, -1);
    QCOMPARE(doc.getUndoStepCount(), 1);
    doc.undo();
    QCOMPARE(dumpTree(&doc), before);
    // The undo has to restore the position as well as the parent: b was created later and stands
    // in front of a.
    QCOMPARE(b->nextSibling(), a);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillData::trashAndItsAncestorsStay()
{
    WindowFixture f;
    QuillData &doc = f.doc;
    const QString before = dumpTree(&doc);
    int answer = -1;
    QVERIFY(!doc.deleteItem(doc.trashItem(), true, &answer));
    // The root contains the Trash, so deleting it would take the Trash along. Both calls return
    // false without a box and leave the tree as it was.
    QVERIFY(!doc.deleteItem(doc.root(), true, &answer));
    QCOMPARE(dumpTree(&doc), before);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillData::deleteFromTheTrashAsksOnce_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestQuillData::deleteFromTheTrashAsksOnce()
{
    QFETCH(bool, yes);
    WindowFixture f;
    QuillData &doc = f.doc;
    QuillItem *first = child(doc, doc.trashItem(), QStringLiteral("first"));
    QuillItem *second = child(doc, doc.trashItem(), QStringLiteral("second"));
    // One answer is queued for two deletions. The first call asks and stores 1 or 0 in the answer
    // variable, and the second finds it there and does not ask again.
    QmrTest::env().presenter.yesNoAnswers.enqueue(yes);
    int answer = -1;
    QCOMPARE(doc.deleteItem(first, true, &answer), yes);
    QCOMPARE(doc.deleteItem(second, true, &answer), yes);
    QCOMPARE(answer, yes ? 1 : 0);
    QCOMPARE(countBoxes(QStringLiteral("Some themes will be removed forever! Continue?")), 1);
    QCOMPARE(doc.trashItem()->childCount(), yes ? 0 : 2);
}

void TestQuillData::deletedMarkAsksAboutItsLinks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("links go too") << true;
    QTest::newRow("links stay") << false;
}

void TestQuillData::deletedMarkAsksAboutItsLinks()
{
    QFETCH(bool, yes);
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *mark = child(doc, doc.root(), QStringLiteral("mark"));
    QuillItem *first = child(doc, doc.root(), QStringLiteral("first"));
    QuillItem *second = child(doc, doc.root(), QStringLiteral("second"));
    link(doc, mark, first);
    link(doc, mark, second);
    doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&doc);
    QmrTest::env().presenter.yesNoAnswers.enqueue(yes);
    // The return value is true for either answer: the question decides about the links, not about
    // deleting the mark.
    QVERIFY(doc.deleteForever(mark, false));
    QCOMPARE(countBoxes(QStringLiteral("Marks will be deleted. Delete their Links?")), 1);
    QCOMPARE(childNames(doc.root()), yes ? QStringList() : QStringList({"second", "first"}));
    if (!yes) {
        // A link that stays turns into an ordinary theme, so its number goes back to 0. Otherwise
        // it would refer to a mark that is gone.
        QCOMPARE(first->getMarkLinkId(), 0);
        QCOMPARE(second->getMarkLinkId(), 0);
    }
    QCOMPARE(doc.storage().recordCount(), 0);
    // The answer holds for one deletion only and is reset, so that the next one asks afresh.
    QCOMPARE(doc.deleteLinksAnswer(), 0);
    QCOMPARE(checkConsistency(&doc), QString());
    QCOMPARE(doc.getUndoStepCount(), 1);
    doc.undo();
    QCOMPARE(dumpTree(&doc), before);
    QCOMPARE(checkConsistency(&doc), QString());
}

void TestQuillData::markAndItsLinkAsSiblings()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *parent = child(doc, doc.root(), QStringLiteral("parent"));
    QuillItem *linkTheme = child(doc, parent, QStringLiteral("link"));
    QuillItem *mark = child(doc, parent, QStringLiteral("mark"));
    child(doc, parent, QStringLiteral("last"));
    // The link is now the mark's next sibling. Deleting the mark also affects its link, so a walk
    // over the children must not rely on a next pointer fetched earlier.
    link(doc, mark, linkTheme);
    QCOMPARE(childNames(parent), QStringList({"last", "mark", "link"}));
    doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&doc);
    QVERIFY(doc.deleteForever(parent, true));
    QCOMPARE(doc.root()->childCount(), 0);
    QCOMPARE(doc.storage().recordCount(), 0);
    // Five themes were counted before: the root, the parent and its three children. Only the root
    // is left, so none of them may be subtracted twice.
    QCOMPARE(doc.itemCounter(), 1);
    QCOMPARE(checkConsistency(&doc), QString());
    doc.undo();
    QCOMPARE(dumpTree(&doc), before);
    doc.redo();
    QCOMPARE(doc.root()->childCount(), 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillData::oneUndoBringsTheBranchBack()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *branch = child(doc, doc.root(), QStringLiteral("branch"));
    QuillItem *inner = child(doc, branch, QStringLiteral("inner mark"));
    QuillItem *deep = child(doc, inner, QStringLiteral("deep"));
    QuillItem *outside = child(doc, doc.root(), QStringLiteral("outside link"));
    QuillItem *outerMark = child(doc, doc.root(), QStringLiteral("outer mark"));
    QuillItem *innerLink = child(doc, deep, QStringLiteral("inner link"));
    // The two pairs cross the border of the branch in opposite directions: a mark inside with its
    // link outside, and a link inside with its mark outside. Deleting the branch has to loosen
    // both.
    link(doc, inner, outside);
    link(doc, outerMark, innerLink);
    doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&doc);
    // Asked whether the links of the inner mark go too: no.
    QmrTest::env().presenter.yesNoAnswers.enqueue(false);
    QVERIFY(doc.deleteForever(branch, false));
    // One box although two pairs are affected, because the question concerns links of deleted
    // marks. The inner link goes with the branch without being asked about.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    const QString after = dumpTree(&doc);
    QCOMPARE(childNames(doc.root()), QStringList({"outer mark", "outside link"}));
    QCOMPARE(checkConsistency(&doc), QString());
    doc.undo();
    QCOMPARE(dumpTree(&doc), before);
    QCOMPARE(checkConsistency(&doc), QString());
    doc.redo();
    QCOMPARE(dumpTree(&doc), after);
    doc.undo();
    QCOMPARE(dumpTree(&doc), before);
    // Undo and redo replay the recorded decision, so the number of boxes has not grown.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
}

void TestQuillData::movesRefuseAMissingParent()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *a = child(doc, doc.root(), QStringLiteral("a"));
    QuillItem *a1 = child(doc, a, QStringLiteral("a1"));
    QuillItem *b = child(doc, doc.root(), QStringLiteral("b"));
    // Belongs to the document but has no parent. It lives on the stack, so a call that inserted it
    // into the tree would leave the tree with a theme it must not delete.
    QuillItem detached(&doc);
    doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&doc);
    QVERIFY(!doc.takeItemAndInsertItem(&detached, b));
    // A theme cannot go below itself or its own descendant, since that would cut the branch off
    // from the root as a ring.
    QVERIFY(!doc.takeItemAndInsertItem(a, a1));
    QVERIFY(!doc.takeItemAndInsertItem(a, a));
    QVERIFY(!doc.moveItem(&detached, b));
    QVERIFY(!doc.moveItem(b, &detached));
    QVERIFY(!doc.moveItem(a, a1));
    // Moving a theme to itself counts as success, yet changes nothing and leaves no undo step.
    QVERIFY(doc.moveItem(b, b));
    QCOMPARE(dumpTree(&doc), before);
    QVERIFY(!detached.parent());
    QCOMPARE(doc.getUndoStepCount(), 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    // Null arguments are treated differently from impossible moves: besides returning false they
    // are reported, with a separate code for these three calls.
    QVERIFY(!doc.takeItemAndInsertItem(nullptr, b));
    QVERIFY(!doc.takeItemAndInsertItem(a, nullptr));
    QVERIFY(!doc.moveItem(a, nullptr));
    QCOMPARE(countBoxes(QStringLiteral("A18013")), 1);
    QCOMPARE(countBoxes(QStringLiteral("A18014")), 1);
    QCOMPARE(countBoxes(QStringLiteral("A18015")), 1);
    QVERIFY(doc.takeItemAndInsertItem(a1, b));
    QCOMPARE(a1->parent(), b);
    QCOMPARE(checkConsistency(&doc), QString());
}

void TestQuillData::formerLinkDropsItsFirstChild()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *mark = child(doc, doc.root(), QStringLiteral("mark"));
    QuillItem *linkTheme = child(doc, doc.root(), QStringLiteral("link"));
    child(doc, linkTheme, QStringLiteral("second"));
    // Created last, so it is the first child of the link and the one that goes when the link is
    // dissolved.
    child(doc, linkTheme, QStringLiteral("hidden"));
    link(doc, mark, linkTheme);
    // The first mark of a new document has number 1, so its link is found under -1. As this was
    // the only link, the mark loses its number too.
    doc.storage().deleteEntry(-1, nullptr, linkTheme);
    QCOMPARE(linkTheme->getMarkLinkId(), 0);
    QCOMPARE(mark->getMarkLinkId(), 0);
    QCOMPARE(childNames(linkTheme), QStringList({"second"}));
    QCOMPARE(checkConsistency(&doc), QString());
}

QMR_TEST_MAIN(TestQuillData)
#include "tst_quilldata.moc"
