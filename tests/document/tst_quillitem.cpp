/*
 * Exercises QuillItem, the tree node of a QuillData document, both standing alone and inside a
 * document: its integer fields and flag bits, navigation by sibling and by index, structural
 * changes, undo recording and destruction. A test builds its own themes, acts on them and reads
 * the result back. Refused or wrong calls are observed through the boxes that the shared
 * QmrTest::env() presenter collects, so box counts and their order are part of what is checked.
 * Tests of recording switch undo on only after their themes are in place, which keeps the setup
 * out of the history they count. Several structural tests finish with checkConsistency(), where an
 * empty string means that no problem was found.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"

#include <QRandomGenerator>

#include <memory>
#include <vector>

using namespace DocTest;

namespace {

// A document without window: root "/" with the children named.
struct Fixture
{
    // The tests rely on the root starting without children: the first theme added must be sibling
    // number 1, so a document that came with a Trash would shift their numbers.
    Fixture()
        : doc(nullptr, nullptr, nullptr)
    {
    }
    // Appends at the end, so the order of calls is the sibling order. The tree keeps the theme; a
    // test deletes one itself only after taking it out again.
    QuillItem *add(QuillItem *parent, const QString &itemName) { return appendTheme(doc, parent, itemName); }
    QuillData doc;
};

} // namespace

class TestQuillItem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every data row as well, so a box count in one row never includes
    // boxes of the row before.
    void init() { QmrTest::env().clearRecords(); }

    void newThemeIsPlainWithEmptyFields();
    void fieldOutsideTheRangeReports_data();
    void fieldOutsideTheRangeReports();
    void typeFieldReadsOnlyTheKind();
    void typeChangeKeepsTheFlagsUnderUndo();
    void tableTypeMakesATableRecord();
    void temporaryBits_data();
    void temporaryBits();
    void navigationOfFirstChildAndRoot();
    void lastSiblingOfRootReports();
    void findThemeByPath_data();
    void findThemeByPath();
    void indexAccessAgreesWithTheListThroughChanges();
    void insertAndTakeSetParentAndOwner();
    void takeOfAStrangerDoesNothing();
    void insertIntoOwnBranchIsRefused();
    void moveUrPlacesAfterTheTarget();
    void moveItemRefusesAMissingParent_data();
    void moveItemRefusesAMissingParent();
    void recordingFormsUseTheOwnersUnit_data();
    void recordingFormsUseTheOwnersUnit();
    void branchQueries();
    void tableRecordAccessors();
    void destroyingAThemeWithChildrenReportsOnce();
    void destroyedThemeIsNoLongerLastTouched();
    void themesMadeTogetherHaveTheirOwnStamps();
    void destroyedThemeLeavesEveryUnit_data();
    void destroyedThemeLeavesEveryUnit();
};

void TestQuillItem::newThemeIsPlainWithEmptyFields()
{
    QuillItem item;
    QCOMPARE(item.getInt(QuillItem::colTypeFlags), int(TextPlain));
    // The fields run from -1 down to -14; 0 and -15, the nearest values outside, are covered by
    // the range test. The type field is left out because its default is TextPlain.
    for (int field = -1; field >= -14; --field) {
        if (field != QuillItem::colTypeFlags)
            QCOMPARE(item.getInt(field), 0);
    }
    QVERIFY(!item.owner());
    QVERIFY(!item.parent());
    QVERIFY(!item.hasTableData());
    QCOMPARE(item.childCount(), 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillItem::fieldOutsideTheRangeReports_data()
{
    QTest::addColumn<int>("field");
    // 0 and -15 lie one step beyond each end of the valid range, so an off-by-one in either bound
    // shows up here.
    QTest::newRow("field 0") << 0;
    QTest::newRow("field -15") << -15;
    QTest::newRow("field 5") << 5;
}

void TestQuillItem::fieldOutsideTheRangeReports()
{
    QFETCH(int, field);
    QuillItem item;
    QCOMPARE(item.getInt(field), 0);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("getInt")));
    // The boxes add up within the test: the read above left box 0, and this write must add box 1
    // instead of storing the 7 somewhere.
    item.setIntUR(field, 7);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 2);
    QVERIFY(QmrTest::env().presenter.boxes.at(1).text.contains(QLatin1String("setIntUR")));
}

void TestQuillItem::typeFieldReadsOnlyTheKind()
{
    QuillItem item;
    // Kind and flags share one integer. getInt() gives back the kind alone, while rawInt() shows
    // the whole value: after the two flag setters below it goes from TextRich | flagTrash to
    // TextRich | flagCoded, with the kind untouched.
    item.setIntUR(QuillItem::colTypeFlags, TextRich | flagTrash);
    QCOMPARE(item.getInt(QuillItem::colTypeFlags), int(TextRich));
    QVERIFY(item.isTrash());
    QVERIFY(!item.isCoded());
    item.setCoded(true);
    item.setTrash(false);
    QCOMPARE(item.rawInt(QuillItem::colTypeFlags), TextRich | flagCoded);
}

void TestQuillItem::typeChangeKeepsTheFlagsUnderUndo()
{
    Fixture f;
    QuillItem *branch = f.add(f.doc.root(), QStringLiteral("coded"));
    // Set before recording starts, so the history holds just the type change and one undo() cannot
    // take the coded flag away.
    branch->setCoded(true);
    f.doc.setUndoRedoEnabled(true);
    // The value passed carries no flags, yet the coded bit has to survive the change, its undo and
    // its redo. Storing the bare kind would lose the mark of an encrypted branch.
    branch->setInt(QuillItem::colTypeFlags, TextTable);
    QCOMPARE(branch->getInt(QuillItem::colTypeFlags), int(TextTable));
    QVERIFY(branch->isCoded());
    f.doc.undo();
    QCOMPARE(branch->getInt(QuillItem::colTypeFlags), int(TextPlain));
    QVERIFY(branch->isCoded());
    f.doc.redo();
    QCOMPARE(branch->rawInt(QuillItem::colTypeFlags), TextTable | flagCoded);
}

void TestQuillItem::tableTypeMakesATableRecord()
{
    QuillItem item;
    // Changing the type creates the table record as a side effect, without any table setter being
    // called.
    item.setInt(QuillItem::colTypeFlags, TextTable);
    QVERIFY(item.hasTableData());
    QCOMPARE(item.tableHeader(), QString(QLatin1String("")));
    // QCOMPARE cannot tell a null string from an empty one, because QString treats them as equal,
    // so the header being non-null needs its own check.
    QVERIFY(!item.tableHeader().isNull());
    QVERIFY(item.tableColumnsWidth().isEmpty());
}

void TestQuillItem::temporaryBits_data()
{
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("reports");
    QTest::newRow("bit 0") << 0 << false;
    QTest::newRow("bit 7") << 7 << false;
    // Bits 0 to 7 are usable; 8 and -1 are the nearest values outside.
    QTest::newRow("bit 8") << 8 << true;
    QTest::newRow("bit -1") << -1 << true;
}

void TestQuillItem::temporaryBits()
{
    QFETCH(int, bit);
    QFETCH(bool, reports);
    QuillItem item;
    item.setTemporaryBit(bit, true);
    QCOMPARE(item.getTemporaryInt(bit), reports ? 0 : 1);
    // Bit 7 gives 1 << 7, that is 128, with no other bit set. For bit -1 the conditional also
    // keeps the shift from being evaluated, since shifting by a negative count is undefined.
    QCOMPARE(item.rawInt(QuillItem::colTemporary), reports ? 0 : 1 << bit);
    // A bad bit is reported twice, once by the setter and once by the getter; rawInt() adds no
    // box.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), reports ? 2 : 0);
}

void TestQuillItem::navigationOfFirstChildAndRoot()
{
    Fixture f;
    QuillItem *a = f.add(f.doc.root(), QStringLiteral("a"));
    QuillItem *b = f.add(f.doc.root(), QStringLiteral("b"));
    // Sibling numbers count from 1, unlike the index of child(), which counts from 0. The root has
    // no siblings and answers -1 without a box.
    QCOMPARE(a->siblingNumber(), 1);
    QCOMPARE(b->siblingNumber(), 2);
    QCOMPARE(f.doc.root()->siblingNumber(), -1);
    QCOMPARE(a->prevSibling(), nullptr);
    QCOMPARE(b->prevSibling(), a);
    QCOMPARE(a->nextSibling(), b);
    QCOMPARE(b->nextSibling(), nullptr);
    QCOMPARE(a->lastSibling(), b);
    // Being first or last is an ordinary answer and stays silent. Checking this before the root is
    // asked ties the single box below to prevSibling() on the root.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(f.doc.root()->prevSibling(), nullptr);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("prevSibling")));
}

void TestQuillItem::lastSiblingOfRootReports()
{
    Fixture f;
    // The root has no parent whose last child could be looked up, so the answer is null together
    // with one box.
    QCOMPARE(f.doc.root()->lastSibling(), nullptr);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("lastSibling")));
}

void TestQuillItem::findThemeByPath_data()
{
    // Start theme S with children A (B, C under it), a second A (with D) and X.
    QTest::addColumn<QString>("path");
    // An empty string stands for a null result, so a row that expects nothing needs no extra
    // column.
    QTest::addColumn<QString>("expected");
    QTest::newRow("two names") << QStringLiteral("A\\B") << QStringLiteral("B");
    QTest::newRow("one name") << QStringLiteral("X") << QStringLiteral("X");
    // The search enters the first A, which holds B and C, and does not go back to try the second
    // A, where D is.
    QTest::newRow("only the first of two equal names is searched") << QStringLiteral("A\\D") << QString();
    QTest::newRow("missing last name") << QStringLiteral("A\\Z") << QString();
    // No child of the start theme is called "C:", so that name is passed over; then A matches and
    // C is found below it.
    QTest::newRow("leading name matching nothing is skipped") << QStringLiteral("C:\\A\\C") << QStringLiteral("C");
    QTest::newRow("nothing found") << QStringLiteral("Q\\R") << QString();
    QTest::newRow("empty path") << QString() << QString();
    // Skipping applies only before the first match. X is found here, but it has no child Y, so the
    // result is null and not X.
    QTest::newRow("name below a leaf") << QStringLiteral("X\\Y") << QString();
}

void TestQuillItem::findThemeByPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    Fixture f;
    QuillItem *start = f.add(f.doc.root(), QStringLiteral("S"));
    QuillItem *a = f.add(start, QStringLiteral("A"));
    f.add(a, QStringLiteral("B"));
    f.add(a, QStringLiteral("C"));
    QuillItem *secondA = f.add(start, QStringLiteral("A"));
    f.add(secondA, QStringLiteral("D"));
    f.add(start, QStringLiteral("X"));
    // The start theme is not part of the path: the first name is looked for among its children.
    QuillItem *found = QuillItem::findThemeByPath(start, path);
    QCOMPARE(found ? name(found) : QString(), expected);
}

void TestQuillItem::indexAccessAgreesWithTheListThroughChanges()
{
    Fixture f;
    QuillItem *parent = f.add(f.doc.root(), QStringLiteral("parent"));
    // A plain vector repeats every change made to the child list, so index lookups can be compared
    // with an independent answer.
    std::vector<QuillItem *> model;
    for (int i = 0; i < 300; ++i)
        model.push_back(f.add(parent, QString::number(i)));
    // The fixed seed makes every run perform the same changes, so a failure can be repeated.
    QRandomGenerator random(17);
    int serial = 300;
    for (int round = 0; round < 400; ++round) {
        // A structural change, then walks by index in several orders.
        const int choice = int(random.bounded(9));
        // The bound is never zero: choice 1 removes only from more than ten themes, and choices 7
        // and 8 need a neighbour on both sides, which leaves at least two.
        const int at = int(random.bounded(int(model.size())));
        // When the position is at either end, choices 5 to 8 fall through to the last branch and
        // insert at the index, as choices 3 and 4 do.
        if (choice >= 5 && at > 0 && at + 1 < int(model.size())) {
            // A change right next to the theme just looked up, which keeps the cursor.
            QCOMPARE(parent->child(at), model[size_t(at)]);
            if (choice == 5 || choice == 6) {
                auto *item = new QuillItem(&f.doc);
                item->setTextUR(QuillItem::colName, QString::number(serial++));
                // Right before it, or right after it.
                const int afterAt = choice == 5 ? at - 1 : at;
                // moveUR() accepts a theme that has no parent yet, where moveItem() refuses one.
                // With at = 4, choice 5 places it after index 3, so it becomes 4 and the theme
                // looked up moves to 5; choice 6 places it after index 4, so it becomes 5.
                item->moveUR(model[size_t(afterAt)]);
                model.insert(model.begin() + afterAt + 1, item);
            } else {
                const int goneAt = choice == 7 ? at - 1 : at + 1;
                QuillItem *item = model[size_t(goneAt)];
                // The theme is unlinked before it is deleted; after takeUR() it is the caller's to
                // free.
                parent->takeUR(item);
                model.erase(model.begin() + goneAt);
                delete item;
            }
        } else if (choice == 0) {
            auto *item = new QuillItem(&f.doc);
            item->setTextUR(QuillItem::colName, QString::number(serial++));
            // insertUR() puts the theme in front of all the other children, hence the insertion at
            // the beginning of the model.
            parent->insertUR(item);
            model.insert(model.begin(), item);
        } else if (choice == 1 && model.size() > 10) {
            QuillItem *item = model[size_t(at)];
            parent->takeUR(item);
            model.erase(model.begin() + at);
            delete item;
        } else if (choice == 2) {
            QuillItem *item = model[size_t(at)];
            QuillItem *after = model[size_t(random.bounded(int(model.size())))];
            // The second draw can hit the same theme, and a move after itself has no place to go,
            // so that round changes nothing.
            if (after != item) {
                item->moveUR(after);
                model.erase(model.begin() + at);
                // The target is searched again because the erase may have shifted it. Moving index
                // 2 after index 5: the target is at 4 once the theme is out, and the theme goes to
                // 5.
                const auto afterAt = std::find(model.begin(), model.end(), after);
                model.insert(afterAt + 1, item);
            }
        } else {
            auto *item = new QuillItem(&f.doc);
            item->setTextUR(QuillItem::colName, QString::number(serial++));
            parent->insertAt(at, item);
            model.insert(model.begin() + at, item);
        }
        QCOMPARE(parent->childCount(), int(model.size()));
        const int count = int(model.size());
        // Drawn from the count after the change, so one index is looked up directly behind each
        // edit, in both directions: index to theme and theme to number.
        const int probe = int(random.bounded(count));
        QCOMPARE(parent->child(probe), model[size_t(probe)]);
        QCOMPARE(model[size_t(probe)]->siblingNumber(), probe + 1);
        // Ten of the 400 rounds walk the whole list, forwards by index and then backwards by
        // sibling number, so a remembered position has to follow both directions.
        if (round % 40 == 0) {
            for (int i = 0; i < count; ++i)
                QCOMPARE(parent->child(i), model[size_t(i)]);
            for (int i = count - 1; i >= 0; --i)
                QCOMPARE(model[size_t(i)]->siblingNumber(), i + 1);
        }
    }
    // An index outside the list gives null at both ends, also after this many changes.
    QCOMPARE(parent->child(-1), nullptr);
    QCOMPARE(parent->child(int(model.size())), nullptr);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestQuillItem::insertAndTakeSetParentAndOwner()
{
    Fixture f;
    QuillItem *parent = f.add(f.doc.root(), QStringLiteral("parent"));
    // Lives on the stack and starts without an owner. It must be out of the tree again before the
    // function returns, or the document would still point at it.
    QuillItem child;
    // The bit is set before each of the two operations to prove that insertUR() and takeUR() both
    // clear it on the parent.
    parent->willInsertAfterTakeChild(true);
    parent->insertUR(&child);
    QCOMPARE(child.parent(), parent);
    // Insertion hands the parent's document to the child, and takeUR() below removes it again
    // together with the parent.
    QCOMPARE(child.owner(), &f.doc);
    QCOMPARE(parent->firstChild(), &child);
    QCOMPARE(parent->getTemporaryInt(QuillItem::bitWillInsertAfterTakeChild), 0);
    parent->willInsertAfterTakeChild(true);
    parent->takeUR(&child);
    QVERIFY(!child.parent());
    QVERIFY(!child.owner());
    QCOMPARE(parent->childCount(), 0);
    QCOMPARE(parent->getTemporaryInt(QuillItem::bitWillInsertAfterTakeChild), 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillItem::takeOfAStrangerDoesNothing()
{
    Fixture f;
    QuillItem *a = f.add(f.doc.root(), QStringLiteral("a"));
    QuillItem *b = f.add(f.doc.root(), QStringLiteral("b"));
    QuillItem *a1 = f.add(a, QStringLiteral("a1"));
    // a1 is a child of a, so b has nothing to take; unlinking it anyway would damage the list and
    // count of a.
    b->takeUR(a1);
    QCOMPARE(a1->parent(), a);
    QCOMPARE(a->childCount(), 1);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestQuillItem::insertIntoOwnBranchIsRefused()
{
    Fixture f;
    QuillItem *a = f.add(f.doc.root(), QStringLiteral("a"));
    QuillItem *a1 = f.add(a, QStringLiteral("a1"));
    // Putting a below its own child would cut both off from the root in a loop. This and the
    // insertion into itself are each refused with one box.
    a1->insertUR(a);
    a->insertUR(a);
    QCOMPARE(a->parent(), f.doc.root());
    QCOMPARE(a1->childCount(), 0);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 2);
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestQuillItem::moveUrPlacesAfterTheTarget()
{
    Fixture f;
    QuillItem *a = f.add(f.doc.root(), QStringLiteral("a"));
    QuillItem *b = f.add(f.doc.root(), QStringLiteral("b"));
    QuillItem *c = f.add(f.doc.root(), QStringLiteral("c"));
    QuillItem *b1 = f.add(b, QStringLiteral("b1"));
    a->moveUR(c);
    QCOMPARE(childNames(f.doc.root()), QStringList({"b", "c", "a"}));
    // The target decides the parent too: c leaves the root and becomes a child of b, right after
    // b1.
    c->moveUR(b1);
    QCOMPARE(childNames(b), QStringList({"b1", "c"}));
    QCOMPARE(c->owner(), &f.doc);
    // No place after a detached theme, after itself or inside its own branch.
    QuillItem detached;
    b->moveUR(&detached);
    b->moveUR(b);
    b->moveUR(b1);
    QCOMPARE(childNames(f.doc.root()), QStringList({"b", "a"}));
    QCOMPARE(checkConsistency(&f.doc), QString());
}

void TestQuillItem::moveItemRefusesAMissingParent_data()
{
    QTest::addColumn<bool>("themeDetached");
    QTest::newRow("target without parent") << false;
    QTest::newRow("theme without parent") << true;
}

void TestQuillItem::moveItemRefusesAMissingParent()
{
    QFETCH(bool, themeDetached);
    Fixture f;
    QuillItem *a = f.add(f.doc.root(), QStringLiteral("a"));
    // Still owned by the test, which holds because the refused move must leave it outside the
    // tree. Declared after the fixture, it is destroyed before its document.
    auto detached = std::make_unique<QuillItem>(&f.doc);
    f.doc.setUndoRedoEnabled(true);
    const QString before = dumpTree(&f.doc);
    if (themeDetached)
        detached->moveItem(a);
    else
        a->moveItem(detached.get());
    QCOMPARE(dumpTree(&f.doc), before);
    QVERIFY(!detached->parent());
    // A refusal must not leave an empty or half-done step behind: the dump is the same, no action
    // is counted, and one box names the call.
    QCOMPARE(f.doc.getUndoActionCount(), 0);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("moveItem")));
}

void TestQuillItem::recordingFormsUseTheOwnersUnit_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("kind");
    // These numbers have to match the cases of the switch in the test, where field is the default.
    const int insert = 0, take = 1, move = 2, text = 3, field = 4;
    QTest::newRow("insert, recording") << true << insert << int(ActionKind::InsertQI);
    QTest::newRow("take, recording") << true << take << int(ActionKind::TakeQI);
    QTest::newRow("move, recording") << true << move << int(ActionKind::MoveQI);
    QTest::newRow("text, recording") << true << text << int(ActionKind::ChangeStringFieldQI);
    QTest::newRow("field, recording") << true << field << int(ActionKind::ChangeIntFieldQI);
    // The -1 is a filler: the kind is compared only in the recording rows.
    QTest::newRow("insert, not recording") << false << insert << -1;
    QTest::newRow("take, not recording") << false << take << -1;
    QTest::newRow("move, not recording") << false << move << -1;
    QTest::newRow("text, not recording") << false << text << -1;
    QTest::newRow("field, not recording") << false << field << -1;
}

void TestQuillItem::recordingFormsUseTheOwnersUnit()
{
    QFETCH(bool, recording);
    QFETCH(int, operation);
    QFETCH(int, kind);
    Fixture f;
    QuillItem *a = f.add(f.doc.root(), QStringLiteral("a"));
    QuillItem *b = f.add(f.doc.root(), QStringLiteral("b"));
    f.doc.setUndoRedoEnabled(recording);
    // Made in every row but inserted only by the first operation; freshInserted remembers whether
    // the document has taken it over or the test must delete it.
    auto *fresh = new QuillItem(&f.doc);
    bool freshInserted = false;
    switch (operation) {
    case 0:
        f.doc.root()->insert(fresh);
        freshInserted = true;
        QCOMPARE(f.doc.root()->firstChild(), fresh);
        break;
    case 1:
        f.doc.root()->takeItem(a);
        QCOMPARE(f.doc.root()->childCount(), 1);
        break;
    case 2:
        a->moveItem(b);
        QCOMPARE(childNames(f.doc.root()), QStringList({"b", "a"}));
        break;
    case 3:
        a->setText(QuillItem::colName, QStringLiteral("renamed"), true);
        QCOMPARE(name(a), QStringLiteral("renamed"));
        break;
    default:
        a->setInt(QuillItem::colCursorPosition, 9);
        QCOMPARE(a->getInt(QuillItem::colCursorPosition), 9);
        break;
    }
    UndoRedo *unit = f.doc.undoRedo();
    // One call gives exactly one action when recording is on and none when it is off, while the
    // change to the tree is checked in the switch either way.
    QCOMPARE(unit->undoActions(), recording ? 1 : 0);
    if (recording)
        QCOMPARE(int(unit->undoStack().top()->kind()), kind);
    if (recording) {
        // After the undo the same three checks fit all five operations, since each of them must
        // lead back to the start. An inserted theme is then out of the tree but left to the
        // history, so the test does not delete it.
        f.doc.undo();
        QCOMPARE(childNames(f.doc.root()), QStringList({"a", "b"}));
        QCOMPARE(name(a), QStringLiteral("a"));
        QCOMPARE(a->getInt(QuillItem::colCursorPosition), 0);
        f.doc.undoRedo()->clear();
    }
    // Only an unrecorded take leaves the theme with nobody to hold it; a recorded one has been put
    // back by the undo.
    if (operation == 1 && !recording)
        delete a;
    if (!freshInserted)
        delete fresh;
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
}

void TestQuillItem::branchQueries()
{
    Fixture f;
    QuillItem *a = f.add(f.doc.root(), QStringLiteral("a"));
    QuillItem *a1 = f.add(a, QStringLiteral("a1"));
    QuillItem *a11 = f.add(a1, QStringLiteral("a11"));
    QuillItem *b = f.add(f.doc.root(), QStringLiteral("b"));
    QVERIFY(a->isAncestorOf(a11));
    QVERIFY(f.doc.root()->isAncestorOf(b));
    // isAncestorOf() is strict and excludes the theme itself, while findInBranch() below counts it
    // as part of its own branch. Both take null as a theme that is not there.
    QVERIFY(!a->isAncestorOf(a));
    QVERIFY(!a->isAncestorOf(b));
    QVERIFY(!a->isAncestorOf(nullptr));
    QCOMPARE(a->findInBranch(a11), a11);
    QCOMPARE(a->findInBranch(a), a);
    QCOMPARE(a->findInBranch(b), nullptr);
    QCOMPARE(a->findInBranch(nullptr), nullptr);
    QCOMPARE(QuillItem::childByName(a, QStringLiteral("a1")), a1);
    // Names are compared with case, and a null parent simply has no such child.
    QCOMPARE(QuillItem::childByName(a, QStringLiteral("A1")), nullptr);
    QCOMPARE(QuillItem::childByName(nullptr, QStringLiteral("a1")), nullptr);
    // A theme that is not a link is its own mark.
    QCOMPARE(a11->findMark(), a11);
}

void TestQuillItem::tableRecordAccessors()
{
    QuillItem item;
    QCOMPARE(item.tableHeader(), QString(QLatin1String("")));
    QVERIFY(item.tableColumnsWidth().isEmpty());
    // Without a table record the header reads as empty in silence; only asking for the widths is
    // reported.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("tableColumnsWidth")));
    item.setTableHeader(QStringLiteral("money"));
    QCOMPARE(item.tableHeader(), QStringLiteral("money"));
    const QList<int> widths{40, -1, 80};
    item.setTableColumnsWidth(widths);
    QCOMPARE(item.tableColumnsWidth(), widths);
    // The argument is the list inside the item's own record. A setter that cleared or replaced the
    // record before copying would lose the widths here.
    item.setTableColumnsWidth(item.tableData()->columnsWidth);
    QCOMPARE(item.tableColumnsWidth(), widths);
    item.reset();
    QVERIFY(!item.hasTableData());
}

void TestQuillItem::destroyingAThemeWithChildrenReportsOnce()
{
    // Two parents are destroyed with a child inside, but the box appears only for the first.
    for (int i = 0; i < 2; ++i) {
        auto *parent = new QuillItem;
        // On the stack, so a parent that deleted its children would free memory that is not on the
        // heap.
        QuillItem child;
        parent->insertUR(&child);
        delete parent;
        // The child is left to the caller, without a parent that is gone.
        QVERIFY(!child.parent());
    }
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).text, QStringLiteral("Will be deleted not empty branch(s)"));
}

// The clipboard's listening tells its target from a theme made later at the
// same address by the stamp: themes made in one instant must differ.
void TestQuillItem::themesMadeTogetherHaveTheirOwnStamps()
{
    Fixture f;
    QSet<quint64> stamps;
    QuillItem *first = f.doc.newItem();
    const quint64 stamp = first->stamp();
    stamps.insert(stamp);
    first->setIntUR(QuillItem::colCursorPosition, 3);
    first->setTextUR(QuillItem::colName, QStringLiteral("renamed"));
    // The stamp belongs to the theme and not to its content, so changing fields leaves it alone.
    QCOMPARE(first->stamp(), stamp);
    delete first;
    for (int i = 0; i < 100; ++i) {
        QuillItem *made = f.doc.newItem();
        stamps.insert(made->stamp());
        // Deleted at once, so that the next theme may well get the same address and only the stamp
        // can tell them apart. One stamp from before the loop and 100 from it make 101.
        delete made;
    }
    QCOMPARE(stamps.size(), 101);
}

void TestQuillItem::destroyedThemeIsNoLongerLastTouched()
{
    Fixture f;
    QuillItem *made = f.doc.newItem();
    f.doc.setLastTouchedItem(made);
    QCOMPARE(f.doc.lastTouchedItem(), made);
    // The theme has no parent, so it can be deleted directly; the document must drop its pointer
    // instead of returning a dangling one.
    delete made;
    QCOMPARE(f.doc.lastTouchedItem(), nullptr);
}

void TestQuillItem::destroyedThemeLeavesEveryUnit_data()
{
    QTest::addColumn<bool>("secondUnit");
    QTest::addColumn<bool>("secondGoesFirst");
    QTest::addColumn<bool>("touchMovesOn");
    QTest::newRow("two units touched it") << true << false << false;
    QTest::newRow("the other unit went before the theme") << true << true << false;
    QTest::newRow("the touch moved on to another theme") << false << false << true;
}

// Each unit that points at a theme forgets it when it is destroyed, and only
// those: a unit that went before it, or moved on, is not reached.
void TestQuillItem::destroyedThemeLeavesEveryUnit()
{
    QFETCH(bool, secondUnit);
    QFETCH(bool, secondGoesFirst);
    QFETCH(bool, touchMovesOn);
    Fixture f;
    QuillItem *theme = appendTheme(f.doc, f.doc.root(), QStringLiteral("theme"));
    QuillItem *other = appendTheme(f.doc, f.doc.root(), QStringLiteral("other"));
    f.doc.setLastTouchedItem(theme);
    // Made in every row, but it points at the theme only when secondUnit is set.
    auto second = std::make_unique<QuillData>(nullptr, nullptr, nullptr);
    if (secondUnit)
        second->setLastTouchedItem(theme);
    // A unit that goes first must withdraw from the theme, or the theme's destruction would reach
    // into a unit that no longer exists.
    if (secondGoesFirst)
        second.reset();
    if (touchMovesOn)
        f.doc.setLastTouchedItem(other);
    f.doc.root()->takeUR(theme);
    delete theme;
    // With the touch moved on, the theme's end must not clear the pointer to the other one.
    QCOMPARE(f.doc.lastTouchedItem(), touchMovesOn ? other : nullptr);
    // The pointer is null in the row where the second unit went first, so there is nothing left to
    // ask.
    if (secondUnit && second)
        QCOMPARE(second->lastTouchedItem(), nullptr);
}

QMR_TEST_MAIN(TestQuillItem)
#include "tst_quillitem.moc"
