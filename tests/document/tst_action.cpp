/*
 * Checks that recorded changes of a document can be undone and redone exactly, and that themes
 * taken out of the tree live as long as an action still refers to them. The table tests share
 * prepare(), which sets up the registry, and perform(), which makes one recorded change;
 * topAction() then picks the action this left on the stack. The first tests compare dumps of the
 * tree or the registry around undo and redo. The later ones follow taken themes into the limbo
 * tree and watch their reference counts until a sweep destroys them.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"

#include <QSignalSpy>

using namespace DocTest;

namespace {

// A recording document: "/" with A (A1, A2), B and C.
struct Fixture
{
    // Recording is switched on only after the tree stands, and the undo unit is fetched after
    // that, so the history under test holds the test's own steps and not those of the setup.
    Fixture()
        : doc(nullptr, nullptr, nullptr)
    {
        a = add(doc.root(), QStringLiteral("A"));
        a1 = add(a, QStringLiteral("A1"));
        a2 = add(a, QStringLiteral("A2"));
        b = add(doc.root(), QStringLiteral("B"));
        c = add(doc.root(), QStringLiteral("C"));
        doc.setUndoRedoEnabled(true);
        unit = doc.undoRedo();
    }
    QuillItem *add(QuillItem *parent, const QString &itemName) { return appendTheme(doc, parent, itemName); }
    // A mark is registered under its positive number and its link under the same number negated:
    // a, b and 1 give A the id 1 and B the id -1. A null link registers the mark alone.
    void markAndLink(QuillItem *mark, QuillItem *link, int number)
    {
        registerAs(doc, mark, number);
        if (link)
            registerAs(doc, link, -number);
    }
    QuillItem *byName(const QString &wanted) { return findByName(doc, wanted); }

    QuillData doc;
    QuillItem *a, *a1, *a2, *b, *c;
    UndoRedo *unit = nullptr;
};

// The values travel through the test tables as int and are compared as int in prepare() and
// perform().
enum Case {
    ModificationDate,
    CreationDate,
    CursorPosition,
    ScrollPosition,
    TypeField,
    NameText,
    DescriptionText,
    InsertTheme,
    TakeMiddleChild,
    TakeFirstChild,
    MoveAmongSiblings,
    MoveToAnotherParent,
    IncCounter,
    DecCounter,
    InsertMark,
    InsertLink,
    DeleteLink,
    ReplaceMark
};

// What the registry cases find in place before their change.
void prepare(Fixture &f, int which)
{
    if (which == InsertLink || which == ReplaceMark)
        f.markAndLink(f.a, nullptr, 1);
    else if (which == DeleteLink)
        f.markAndLink(f.a, f.b, 1);
}

// Makes one change that a single undo() must take back. prepare() has to run first: InsertLink and
// ReplaceMark need mark 1 on A, and DeleteLink needs B registered as the link of that mark.
void perform(Fixture &f, int which)
{
    switch (which) {
    case ModificationDate:
        f.a->setInt(QuillItem::colDateModification, 5);
        break;
    case CreationDate:
        f.a->setInt(QuillItem::colDateCreation, 3);
        break;
    case CursorPosition:
        f.a->setInt(QuillItem::colCursorPosition, 7);
        break;
    case ScrollPosition:
        f.a->setInt(QuillItem::colScrollPosition, 9);
        break;
    case TypeField:
        f.a->setInt(QuillItem::colTypeFlags, TextRich);
        break;
    case NameText:
        f.a->setText(QuillItem::colName, QStringLiteral("A renamed"), true);
        break;
    case DescriptionText:
        f.a->setText(QuillItem::colText, QStringLiteral("some text"), true);
        break;
    case InsertTheme: {
        auto *item = new QuillItem(&f.doc);
        item->setTextUR(QuillItem::colName, QStringLiteral("N"));
        f.doc.root()->insert(item);
        break;
    }
    case TakeMiddleChild:
        f.doc.root()->takeItem(f.b);
        break;
    case TakeFirstChild:
        f.a->takeItem(f.a1);
        break;
    case MoveAmongSiblings:
        f.a->moveItem(f.c);
        break;
    case MoveToAnotherParent:
        f.b->moveItem(f.a1);
        break;
    case IncCounter:
        f.doc.incItemCounter();
        break;
    case DecCounter:
        f.doc.decItemCounter();
        break;
    case InsertMark:
        // Number 0 asks the registry to choose a free number for a new mark. The next case passes
        // -1, which makes B a link to mark 1.
        f.doc.storage().insert(f.a, f.unit, 0);
        break;
    case InsertLink:
        f.doc.storage().insert(f.b, f.unit, -1);
        break;
    case DeleteLink: {
        // This action is built by hand, so it has to be carried out with redo() before it is
        // handed over. The move gives up ownership, and the action must not be used after that
        // line.
        auto action = std::make_unique<DeleteMarkLinkAct>(-1, &f.doc.storage(), f.b, f.unit);
        action->redo();
        pushOrDiscard(f.unit, std::move(action));
        break;
    }
    case ReplaceMark:
        f.doc.storage().replaceMarkItem(1, f.unit, f.a, f.b);
        break;
    }
}

// The newest action that is not a series marker.
const Action *topAction(const UndoRedo *unit)
{
    // Walks down from the newest entry, because a series leaves its end marker above the change it
    // encloses. Returns null when the stack is empty or holds nothing but markers.
    for (int i = unit->undoStack().count() - 1; i >= 0; --i) {
        if (!unit->undoStack().at(i)->isSeriesMarker())
            return unit->undoStack().at(i);
    }
    return nullptr;
}

} // namespace

class TestAction : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void redoUndoRedo_data();
    void redoUndoRedo();
    void sizes_data();
    void sizes();
    void replaceTwiceEndsWhereItStarted();
    void insertedMarkKeepsItsNumber();
    void refusedMarkLeavesNothingToUndo();
    void snapshotsRestoreTheRegistry();
    void undoneTakeReturnsToItsPlace_data();
    void undoneTakeReturnsToItsPlace();
    void undoneTakeRestoresTheRecordingState();
    void releasedThemeIsSwept_data();
    void releasedThemeIsSwept();
    void themeHeldByTwoActionsOutlivesTheFirst();
    void sweepWaitsForTheOpenSeries();
    void sweepAsksNothingAndLeavesTheRegistries();
    void limboTreeGoesWithTheLastAction();
};

void TestAction::redoUndoRedo_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("modifies");
    QTest::addColumn<QString>("touchedByUndo");
    QTest::addColumn<QString>("touchedByRedo");
    // The last two arguments name the theme that undo and redo must report as last touched;
    // modifies tells whether each of them emits dataModified once or not at all.
    const auto row = [](const char *rowName, Case which, ActionKind kind, bool modifies, const char *undoFocus,
                        const char *redoFocus) {
        QTest::newRow(rowName) << int(which) << int(kind) << modifies << QString::fromLatin1(undoFocus)
                               << QString::fromLatin1(redoFocus);
    };
    // Before each undo and redo the last touched theme is C, which the action does not touch.
    row("modification date", ModificationDate, ActionKind::ChangeIntFieldQI, true, "A", "A");
    row("creation date", CreationDate, ActionKind::ChangeIntFieldQI, true, "A", "A");
    row("cursor position", CursorPosition, ActionKind::ChangeIntFieldQI, false, "A", "A");
    row("scroll position", ScrollPosition, ActionKind::ChangeIntFieldQI, false, "A", "A");
    row("type", TypeField, ActionKind::ChangeIntFieldQI, false, "A", "A");
    // Both names mean the same theme. The name is read after the step, so it is the old one after
    // the undo and the new one after the redo.
    row("name", NameText, ActionKind::ChangeStringFieldQI, true, "A", "A renamed");
    row("text", DescriptionText, ActionKind::ChangeStringFieldQI, true, "A", "A");
    // The focus goes to a theme that is in the tree after the step: N is gone once its insert is
    // undone, so its parent, the root, is touched instead. A take works the other way round, with
    // the taken theme after undo and its old parent after redo.
    row("insert", InsertTheme, ActionKind::InsertQI, true, "/", "N");
    row("take a middle child", TakeMiddleChild, ActionKind::TakeQI, true, "B", "/");
    row("take a first child", TakeFirstChild, ActionKind::TakeQI, true, "A1", "A");
    // For both moves the touched theme is the one whose moveItem() was called, in either
    // direction.
    row("move among siblings", MoveAmongSiblings, ActionKind::MoveQI, true, "A", "A");
    row("move to another parent", MoveToAnotherParent, ActionKind::MoveQI, true, "B", "B");
    // The counters belong to the document and name no theme, so C, set by the test before each
    // step, stays the last touched one.
    row("counter up", IncCounter, ActionKind::IncItemCounterQD, false, "C", "C");
    row("counter down", DecCounter, ActionKind::DecItemCounterQD, false, "C", "C");
    row("new mark", InsertMark, ActionKind::InsertMarkLinkAct, false, "A", "A");
    row("new link", InsertLink, ActionKind::InsertMarkLinkAct, false, "B", "B");
    row("deleted link", DeleteLink, ActionKind::DeleteMarkLinkAct, false, "B", "B");
    row("replaced mark", ReplaceMark, ActionKind::ReplaceMarkLinkAct, false, "C", "C");
}

void TestAction::redoUndoRedo()
{
    QFETCH(int, which);
    QFETCH(int, kind);
    QFETCH(bool, modifies);
    QFETCH(QString, touchedByUndo);
    QFETCH(QString, touchedByRedo);
    Fixture f;
    prepare(f, which);
    const QString before = dumpTree(&f.doc);
    perform(f, which);
    const QString after = dumpTree(&f.doc);
    // Without this check a case that changed nothing would pass all the comparisons below.
    QVERIFY(after != before);
    QCOMPARE(int(topAction(f.unit)->kind()), kind);

    // The spy is created after the change itself, so it counts only what undo and redo emit.
    QSignalSpy modified(&f.doc, &QuillData::dataModified);
    f.unit->setLastTouchedItem(f.c);
    f.unit->undo();
    QCOMPARE(dumpTree(&f.doc), before);
    QCOMPARE(name(f.unit->lastTouchedItem()), touchedByUndo);
    QCOMPARE(modified.count(), modifies ? 1 : 0);

    f.unit->setLastTouchedItem(f.c);
    f.unit->redo();
    QCOMPARE(dumpTree(&f.doc), after);
    QCOMPARE(name(f.unit->lastTouchedItem()), touchedByRedo);
    // The count runs on from the undo: one signal from there and one from the redo make 2.
    QCOMPARE(modified.count(), modifies ? 2 : 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// These sizes are what the undo unit adds up against its size limit, so the arithmetic in
// releasedThemeIsSwept depends on them. The string case comes to 32 + 2 * 10 = 52.
void TestAction::sizes_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("size");
    QTest::newRow("int field") << int(CursorPosition) << 40;
    // 32 and two bytes for each character of the old text "A" and the new "A renamed".
    QTest::newRow("string field") << int(NameText) << 32 + 2 * (1 + 9);
    QTest::newRow("insert") << int(InsertTheme) << 32;
    QTest::newRow("take") << int(TakeMiddleChild) << 36;
    QTest::newRow("move") << int(MoveAmongSiblings) << 40;
    QTest::newRow("counter up") << int(IncCounter) << 32;
    QTest::newRow("counter down") << int(DecCounter) << 32;
    QTest::newRow("mark") << int(InsertMark) << 40;
    QTest::newRow("deleted link") << int(DeleteLink) << 40;
    QTest::newRow("replaced mark") << int(ReplaceMark) << 40;
}

void TestAction::sizes()
{
    QFETCH(int, which);
    QFETCH(int, size);
    Fixture f;
    prepare(f, which);
    perform(f, which);
    QCOMPARE(topAction(f.unit)->size(), size);
    // The markers of a series count too: a series around one integer field change weighs 32 + 40 +
    // 32 = 104.
    QCOMPARE(BeginAct(nullptr).size(), 32);
    QCOMPARE(EndAct(0, nullptr).size(), 32);
    QCOMPARE(EndAct(0, nullptr).name(), QStringLiteral("End"));
}

void TestAction::replaceTwiceEndsWhereItStarted()
{
    Fixture f;
    f.markAndLink(f.a, nullptr, 1);
    f.doc.storage().replaceMarkItem(1, f.unit, f.a, f.b);
    QCOMPARE(f.doc.storage().markItem(1), f.b);
    // Two rounds show that the action can swap the mark between A and B repeatedly without
    // drifting; the last undo must still end at A.
    for (int i = 0; i < 2; ++i) {
        f.unit->undo();
        QCOMPARE(f.doc.storage().markItem(1), f.a);
        f.unit->redo();
        QCOMPARE(f.doc.storage().markItem(1), f.b);
    }
    f.unit->undo();
    QCOMPARE(f.doc.storage().markItem(1), f.a);
}

void TestAction::insertedMarkKeepsItsNumber()
{
    Fixture f;
    f.markAndLink(f.c, nullptr, 1);
    // C holds number 1, so the free number chosen for A is 2, and insert() returns it.
    QCOMPARE(f.doc.storage().insert(f.a, f.unit, 0), 2);
    f.unit->undo();
    QCOMPARE(f.doc.storage().markItem(2), nullptr);
    // A lower number is free now; the redo uses the number it fixed.
    f.doc.storage().delUR(1, f.c);
    f.unit->redo();
    QCOMPARE(f.doc.storage().markItem(2), f.a);
    QCOMPARE(f.doc.storage().markItem(1), nullptr);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestAction::refusedMarkLeavesNothingToUndo()
{
    Fixture f;
    f.markAndLink(f.c, nullptr, 1);
    // Number 1 is already held by C, so insert() refuses with 0. The undo that follows must then
    // find nothing that would take the number away from C.
    QCOMPARE(f.doc.storage().insert(f.a, f.unit, 1), 0);
    f.unit->undo();
    QCOMPARE(f.doc.storage().markItem(1), f.c);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestAction::snapshotsRestoreTheRegistry()
{
    Fixture f;
    f.markAndLink(f.a, f.b, 3);
    MLStorage &storage = f.doc.storage();
    const QString original = dumpRegistry(storage);
    // The constructor takes the snapshot, so it has to run before the changes below, and the one
    // of the SaveAfter action after them.
    SaveBeforeActionMLStorage before(&storage, f.unit);
    // 40, 20 for each record and the head, 8 for each link; 28 of its own.
    QCOMPARE(before.size(), 40 + 20 * 2 + 8 + 28);
    QCOMPARE(before.kind(), ActionKind::SaveBeforeActionMLStorage);
    // Neither of these two calls is recorded, as the empty undo stack at the end shows. B loses
    // its link to mark 3, and C becomes a mark under a number the registry picks.
    storage.delUR(-3, f.b);
    storage.insertUR(f.c, 0);
    SaveAfterActionMLStorage after(&storage, f.unit);
    const QString changed = dumpRegistry(storage);
    // Each snapshot works in one direction only: redo of the before snapshot leaves the registry
    // as it is and its undo writes the original back, while for the after snapshot undo does
    // nothing and redo writes the changed state.
    before.redo();
    QCOMPARE(dumpRegistry(storage), changed);
    before.undo();
    QCOMPARE(dumpRegistry(storage), original);
    QVERIFY(f.unit->isEnabled());
    after.undo();
    QCOMPARE(dumpRegistry(storage), original);
    after.redo();
    QCOMPARE(dumpRegistry(storage), changed);
    QVERIFY(f.unit->undoStack().isEmpty());
}

void TestAction::undoneTakeReturnsToItsPlace_data()
{
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("first child") << QStringLiteral("A") << QStringList({"A", "B", "C"});
    QTest::newRow("middle child") << QStringLiteral("B") << QStringList({"A", "B", "C"});
    QTest::newRow("last child") << QStringLiteral("C") << QStringList({"A", "B", "C"});
}

// The undo must restore the position among the siblings as well as the parent, and the theme has
// to belong to the document again instead of the limbo tree.
void TestAction::undoneTakeReturnsToItsPlace()
{
    QFETCH(QString, taken);
    QFETCH(QStringList, order);
    Fixture f;
    QuillItem *theme = f.byName(taken);
    f.doc.root()->takeItem(theme);
    QVERIFY(isInLimbo(theme));
    f.unit->undo();
    QStringList names;
    for (QuillItem *child = f.doc.root()->firstChild(); child; child = child->nextSibling())
        names.append(name(child));
    QCOMPARE(names, order);
    QCOMPARE(theme->owner(), &f.doc);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestAction::undoneTakeRestoresTheRecordingState()
{
    Fixture f;
    f.doc.root()->takeItem(f.b);
    // Recording is off when the undo runs. The undo has to leave it off and not turn it on as a
    // side effect of finishing.
    f.doc.setUndoRedoEnabled(false);
    f.unit->undo();
    QCOMPARE(f.b->parent(), f.doc.root());
    QVERIFY(!f.doc.isUndoRedoEnabled());
}

void TestAction::releasedThemeIsSwept_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("childrenLeft");
    // The second column counts the children of the root afterwards: with A taken, B and C are
    // left, and with the insert of N undone the three original themes are.
    QTest::newRow("take trimmed") << 0 << 2;
    QTest::newRow("insert dropped with the redo history") << 1 << 3;
    QTest::newRow("take cleared") << 2 << 2;
}

void TestAction::releasedThemeIsSwept()
{
    QFETCH(int, how);
    QFETCH(int, childrenLeft);
    Fixture f;
    QuillItem *waiting = f.a;
    if (how == 1) {
        // N is inserted, and the insert undone: N waits while the insert is on the redo stack.
        waiting = new QuillItem(&f.doc);
        f.doc.root()->insert(waiting);
        f.unit->undo();
    } else {
        // A goes with its children A1 and A2.
        f.doc.root()->takeItem(f.a);
    }
    QVERIFY(isInLimbo(waiting));
    // The one action that can bring the theme back holds the only reference; once it is destroyed,
    // nothing keeps the theme.
    QCOMPARE(waiting->actionReferences(), 1);
    const int before = limboCount();
    if (how == 0) {
        // The take (36) and a new series (104) are over the cap of 100: pushing
        // the series' end trims the take, and the sweep follows the close.
        f.unit->setSizeLimit(100);
        f.unit->beginSeries(false);
        // This change weighs 40, and the two markers around it 32 each, which makes the 104 of the
        // new series.
        f.c->setInt(QuillItem::colCursorPosition, 1);
        f.unit->endSeries(false);
        QCOMPARE(f.unit->undoSteps(), 1);
    } else if (how == 1) {
        // A new change empties the redo stack, and with it goes the undone insert that held N.
        f.c->setInt(QuillItem::colCursorPosition, 1);
    } else {
        f.unit->clear();
    }
    // A goes together with A1 and A2, yet the count falls by one: a waiting branch counts once,
    // whatever it holds.
    QCOMPARE(limboCount(), before - 1);
    QCOMPARE(f.doc.root()->childCount(), childrenLeft);
    QCOMPARE(checkConsistency(&f.doc), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestAction::themeHeldByTwoActionsOutlivesTheFirst()
{
    Fixture f;
    // N is inserted in one step and taken out again in the next.
    auto *n = new QuillItem(&f.doc);
    n->setTextUR(QuillItem::colName, QStringLiteral("N"));
    f.doc.beginUndoSeries();
    f.doc.root()->insert(n);
    f.doc.endUndoSeries();
    f.doc.beginUndoSeries();
    f.doc.root()->takeItem(n);
    f.doc.endUndoSeries();
    // The insert and the take each hold N, so dropping one of them must not free it.
    QCOMPARE(n->actionReferences(), 2);
    // The cap drops the older step with its insert: N must wait for the take.
    f.unit->setSizeLimit(100);
    f.c->setInt(QuillItem::colCursorPosition, 1);
    // The two steps left are the take of N and this cursor change, which is why two undos below
    // bring N back.
    QCOMPARE(f.unit->undoSteps(), 2);
    QCOMPARE(n->actionReferences(), 1);
    sweepLimboTree();
    QVERIFY(isInLimbo(n));
    // A theme without references has -1 in its cursor position, as sweepWaitsForTheOpenSeries
    // shows. Any other value here means N has not been released.
    QVERIFY(n->getInt(QuillItem::colCursorPosition) != -1);
    f.unit->undo();
    f.unit->undo();
    QCOMPARE(f.doc.root()->firstChild(), n);
    QCOMPARE(name(n), QStringLiteral("N"));
    QCOMPARE(checkConsistency(&f.doc), QString());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestAction::sweepWaitsForTheOpenSeries()
{
    Fixture f;
    f.doc.beginUndoSeries();
    f.doc.root()->takeItem(f.a);
    f.doc.endUndoSeries();
    f.doc.beginUndoSeries();
    // Dropping the history destroys the take and releases A, but the series opened just before
    // holds back the sweep, even the explicit one below.
    f.unit->discardHistory();
    // Released, but a series is open: the theme may still be in use.
    QVERIFY(isInLimbo(f.a));
    QCOMPARE(f.a->actionReferences(), 0);
    QCOMPARE(f.a->getInt(QuillItem::colCursorPosition), -1);
    const int waiting = limboCount();
    sweepLimboTree();
    QCOMPARE(limboCount(), waiting);
    QVERIFY(isInLimbo(f.a));
    // Closing the series runs the sweep that was held back, so A goes now without another call.
    f.doc.endUndoSeries();
    QCOMPARE(limboCount(), waiting - 1);
}

void TestAction::sweepAsksNothingAndLeavesTheRegistries()
{
    Fixture f;
    // A was a mark: its number stays in its field while it waits.
    f.a->setIntUR(QuillItem::colMarkLinkId, 1);
    f.a1->setIntUR(QuillItem::colMarkLinkId, -2);
    f.doc.root()->takeItem(f.a);
    // A guarded pointer, because the limbo tree may be destroyed along with its last theme. The
    // check near the end therefore accepts either a tree that is gone or one with an empty
    // registry.
    QPointer<QuillData> limbo = existingLimboTree();
    QVERIFY(limbo);
    const int waiting = limboCount();
    QSignalSpy limboIds(&limbo->storage(), &MLStorage::idChanged);
    QSignalSpy documentIds(&f.doc.storage(), &MLStorage::idChanged);
    f.unit->clear();
    QCOMPARE(limboCount(), waiting - 1);
    // The ids were written straight into the fields and never registered, so destroying the themes
    // must not report a change of id in either registry.
    QCOMPARE(limboIds.count(), 0);
    QCOMPARE(documentIds.count(), 0);
    QVERIFY(!limbo || limbo->storage().recordCount() == 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestAction::limboTreeGoesWithTheLastAction()
{
    {
        Fixture f;
        f.doc.root()->takeItem(f.b);
        QVERIFY(existingLimboTree());
        QVERIFY(Action::liveCount() > 0);
    }
    // The inner document is gone with its history, so no action is left and the limbo tree is
    // removed with the last one. The second fixture shows that a new tree is made when it is
    // needed again.
    QCOMPARE(Action::liveCount(), 0);
    QVERIFY(!existingLimboTree());
    Fixture f;
    f.doc.root()->takeItem(f.b);
    QVERIFY(existingLimboTree());
    QVERIFY(isInLimbo(f.b));
}

QMR_TEST_MAIN(TestAction)
#include "tst_action.moc"
