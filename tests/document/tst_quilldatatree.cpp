/*
 * Checks the changes a document makes to its theme tree: inserting, moving, pasting, linking,
 * sorting and switching the Trash on and off. Trees are written as text, with children in brackets
 * after a name, built by buildShape() and read back by shape(). Changes that should succeed mostly
 * run inside undoRoundTrip(), which returns an empty text if there was no problem. Changes that
 * should be refused are checked by an unchanged dumpTree(), an undo count of zero, and the boxes
 * shown. Documents made with three null pointers have no Trash, while a WindowDocument has one as
 * the first child of its root.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"
#include "textutils.h"

#include <QDateTime>

using namespace DocTest;

namespace {

// Compares the whole text, so a box with another message is not counted by accident.
int countBoxes(const QString &text)
{
    int count = 0;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        count += box.text == text ? 1 : 0;
    return count;
}

// Has to match the text of the document's refusal box exactly, because countBoxes() looks for
// equality.
const char cannotDoItText[] = "Cannot do it";

} // namespace

class TestQuillDataTree : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void createdThemeRecordsInOrder();
    void insertAboveAndBelow_data();
    void insertAboveAndBelow();
    void insertedThemeIsNamedByTheClock();
    void moves_data();
    void moves();
    void refusedMovesChangeNothing_data();
    void refusedMovesChangeNothing();
    void closedEncryptedBorderIsSilent();
    void moveChildrenInto();
    void pasteList();
    void pasteListDropsStaleAndNestedEntries();
    void pasteListIntoItsOwnBranch();
    void insertLinks_data();
    void insertLinks();
    void insertLinksToALink();
    void sortChildren_data();
    void sortChildren();
    void trashSwitchedOff_data();
    void trashSwitchedOff();
    void trashSwitchedOnIsNoUndoStep();
};

// Looks at the recorded actions one by one rather than at the tree.
void TestQuillDataTree::createdThemeRecordsInOrder()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    doc.createTopChild(doc.root(), QStringLiteral("n"), QStringLiteral("t"));
    const URStack &stack = doc.undoRedo()->undoStack();
    QList<ActionKind> kinds;
    for (int i = 0; i < stack.count(); ++i)
        kinds.append(stack.at(i)->kind());
    // The insertion comes first, then the counter, then the fields: two strings, as two were
    // given, and one number. BeginAct and EndAct enclose them, so that a single undo takes back
    // the lot.
    QCOMPARE(kinds, (QList<ActionKind>{ActionKind::BeginAct, ActionKind::InsertQI, ActionKind::IncItemCounterQD,
                                       ActionKind::ChangeStringFieldQI, ActionKind::ChangeStringFieldQI,
                                       ActionKind::ChangeIntFieldQI, ActionKind::EndAct}));
}

void TestQuillDataTree::insertAboveAndBelow_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("above");
    QTest::addColumn<QString>("expected");
    // The new theme has no name, so it shows up as an empty entry: ",A,B,C" has it in front of A.
    QTest::newRow("above the first child") << "A" << true << ",A,B,C";
    QTest::newRow("above the second child") << "B" << true << "A,,B,C";
    QTest::newRow("below the first child") << "A" << false << "A,,B,C";
    QTest::newRow("below the last child") << "C" << false << "A,B,C,";
}

void TestQuillDataTree::insertAboveAndBelow()
{
    QFETCH(QString, at);
    QFETCH(bool, above);
    QFETCH(QString, expected);
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    // With 0 a new theme gets an empty name, which the expected shapes rely on; with 1 it would be
    // named by the clock.
    fixture.settings.setIValue(sidmnDefaultThemesName, 0);
    QuillItem *parent = appendTheme(doc, doc.root(), QStringLiteral("P"));
    parent->setIntUR(QuillItem::colTypeFlags, TextRich);
    buildShape(doc, parent, QStringLiteral("A,B,C"));
    // Set inside the lambda but used after the round trip, so undo and redo have to bring back the
    // same object, not a copy.
    QuillItem *created = nullptr;
    const QString problem = undoRoundTrip(doc, [&] {
        QuillItem *theme = findByName(doc, at);
        created = above ? doc.insertThemeAbove(theme) : doc.insertThemeBelow(theme);
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(shape(parent), expected);
    QCOMPARE(created->parent(), parent);
    // The test gives the new theme no type itself; it has to arrive with the one set on the
    // parent.
    QCOMPARE(created->getInt(QuillItem::colTypeFlags), int(TextRich));
    // The root has no parent to hold a sibling, so the call returns null.
    QCOMPARE(doc.insertThemeAbove(doc.root()), static_cast<QuillItem *>(nullptr));
}

void TestQuillDataTree::insertedThemeIsNamedByTheClock()
{
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    fixture.settings.setIValue(sidmnDefaultThemesName, 1);
    QuillItem *theme = appendTheme(doc, doc.root(), QStringLiteral("A"));
    // The clock is read before and after the insertion. If the shown time changes in between, the
    // name equals one of the two readings, and both are accepted.
    const QString earliest = dateTimeText(QDateTime::currentDateTime());
    QuillItem *below = doc.insertThemeBelow(theme);
    const QString latest = dateTimeText(QDateTime::currentDateTime());
    QVERIFY2(name(below) == earliest || name(below) == latest, qPrintable(name(below)));
    QCOMPARE(below->prevSibling(), theme);
    // Insertion and naming make one step together, and appendTheme() before them left none.
    QCOMPARE(doc.getUndoStepCount(), 1);
}

void TestQuillDataTree::moves_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("expected");
    const QString tree = QStringLiteral("A(a1,a2,a3),B(b1),C");
    QTest::newRow("up: the second child becomes the first") << tree << "up" << "a2" << "" << "A(a2,a1,a3),B(b1),C";
    QTest::newRow("up: the third child") << tree << "up" << "a3" << "" << "A(a1,a3,a2),B(b1),C";
    QTest::newRow("down") << tree << "down" << "a1" << "" << "A(a2,a1,a3),B(b1),C";
    QTest::newRow("left after the parent") << tree << "left" << "b1" << "" << "A(a1,a2,a3),B,b1,C";
    QTest::newRow("left ahead of the parent") << tree << "left before" << "b1" << "" << "A(a1,a2,a3),b1,B,C";
    // A is the first child behind the Trash, so a2 has to land between the two and not in front of
    // the Trash.
    QTest::newRow("left ahead of a parent after the Trash")
        << tree << "left before" << "a2" << "" << "a2,A(a1,a3),B(b1),C";
    // Here the parent a1 has no sibling before it, so x becomes the first child of A.
    QTest::newRow("left ahead of a first parent") << "A(a1(x),a2)" << "left before" << "x" << "" << "A(x,a1,a2)";
    // Moving right puts a new nameless theme in a2's place and makes a2 its child, shown as
    // "(a2)".
    QTest::newRow("right wraps the theme") << tree << "right" << "a2" << "" << "A(a1,(a2),a3),B(b1),C";
    QTest::newRow("right wraps a first child") << tree << "right" << "a1" << "" << "A((a1),a2,a3),B(b1),C";
    // The moved theme becomes the first child of its target, ahead of a1.
    QTest::newRow("into another theme") << tree << "into" << "C" << "A" << "A(C,a1,a2,a3),B(b1)";
    // The target is already the parent, so the move just brings a3 to the front.
    QTest::newRow("into its own parent's mark") << tree << "into" << "a3" << "A" << "A(a3,a1,a2),B(b1),C";
    // The children follow directly behind A and keep their order.
    QTest::newRow("children become siblings") << tree << "children out" << "A" << "" << "A,a1,a2,a3,B(b1),C";
    // The siblings A and C go in front of B's own child b1, in their old order. The enclosing P
    // keeps the Trash from being one of the siblings.
    QTest::newRow("siblings move in")
        << "P(A(a1,a2,a3),B(b1),C)" << "siblings in" << "B" << "" << "P(B(A(a1,a2,a3),C,b1))";
    QTest::newRow("siblings move in behind a last child")
        << "P(A,B(b1),C)" << "siblings in" << "C" << "" << "P(C(A,B(b1)))";
}

void TestQuillDataTree::moves()
{
    QFETCH(QString, start);
    QFETCH(QString, operation);
    QFETCH(QString, theme);
    QFETCH(QString, other);
    QFETCH(QString, expected);
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    fixture.settings.setIValue(sidmnDefaultThemesName, 0);
    buildShape(doc, doc.root(), start);
    // The subject is looked up before the change, so the lambda works with the pointer and not
    // with a name.
    QuillItem *subject = findByName(doc, theme);
    QuillItem *target = other.isEmpty() ? nullptr : findByName(doc, other);
    const QString problem = undoRoundTrip(doc, [&] {
        // A failing QVERIFY in here ends just the lambda, but the test still counts as failed.
        if (operation == "up")
            doc.moveItemUp(subject);
        else if (operation == "down")
            doc.moveItemDown(subject);
        else if (operation == "left")
            doc.moveItemLeft(subject, subject->parent(), false);
        else if (operation == "left before")
            doc.moveItemLeft(subject, subject->parent(), true);
        else if (operation == "right")
            QVERIFY(doc.moveItemRight(subject));
        else if (operation == "into")
            QVERIFY(doc.moveItemInto(subject, target));
        else if (operation == "children out")
            QVERIFY(doc.allChildrenAsSibling(subject));
        else if (operation == "siblings in")
            doc.menuAllSiblingsInto(subject);
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The Trash stays the first child of the root.
    QCOMPARE(shape(doc.root()), QStringLiteral("Trash,") + expected);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
}

// The column "told" separates two sorts of refusal: moves at the edge of a list, which have
// nowhere to go, pass silently, while impossible targets bring one box.
void TestQuillDataTree::refusedMovesChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("told");
    QTest::newRow("up: the first child") << "up" << "a1" << "" << false;
    QTest::newRow("down: the last child") << "down" << "a2" << "" << false;
    QTest::newRow("left: a child of the root") << "left" << "A" << "" << false;
    QTest::newRow("into its own descendant") << "into" << "A" << "a1" << true;
    QTest::newRow("into itself") << "into" << "A" << "A" << true;
    // The link stands for a1, which lies inside A, so the move would put A into its own branch.
    QTest::newRow("into a link to its descendant") << "into" << "A" << "link" << true;
    QTest::newRow("children of a link become siblings") << "children out" << "link" << "" << true;
    // "/" is this table's sign for the root, which the test turns into doc.root().
    QTest::newRow("children of the root become siblings") << "children out" << "/" << "" << true;
}

void TestQuillDataTree::refusedMovesChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, theme);
    QFETCH(QString, other);
    QFETCH(bool, told);
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    buildShape(doc, doc.root(), QStringLiteral("A(a1,a2),link"));
    registerAs(doc, findByName(doc, QStringLiteral("a1")), 1);
    registerAs(doc, findByName(doc, QStringLiteral("link")), -1);
    QuillItem *subject = theme == "/" ? doc.root() : findByName(doc, theme);
    QuillItem *target = other.isEmpty() ? nullptr : findByName(doc, other);
    // Taken after the mark and the link are registered, so that a later difference can only come
    // from the operation.
    const QString before = dumpTree(&doc);
    if (operation == "up")
        doc.moveItemUp(subject);
    else if (operation == "down")
        doc.moveItemDown(subject);
    else if (operation == "left")
        doc.moveItemLeft(subject, subject->parent(), false);
    else if (operation == "into")
        QVERIFY(!doc.moveItemInto(subject, target));
    else if (operation == "children out")
        QVERIFY(!doc.allChildrenAsSibling(subject));
    QCOMPARE(dumpTree(&doc), before);
    // Recording was on already while the tree was built, so zero also shows that the building
    // helpers leave no step.
    QCOMPARE(doc.getUndoStepCount(), 0);
    QCOMPARE(countBoxes(QLatin1String(cannotDoItText)), told ? 1 : 0);
}

// Nothing may cross the border of a closed encrypted theme in either direction. In contrast to the
// refusals above, no box is shown.
void TestQuillDataTree::closedEncryptedBorderIsSilent()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    buildShape(doc, doc.root(), QStringLiteral("coded(1),A,B"));
    QuillItem *coded = findByName(doc, QStringLiteral("coded"));
    // The text starts with the marker of encrypted content, and the coded flag is set to go with
    // it. The child "1" is the placeholder inside.
    coded->setTextUR(QuillItem::colText, QLatin1String(codedMarker) + QStringLiteral("\n00\n<!--END-->"));
    coded->setCoded(true);
    QuillItem *placeholder = findByName(doc, QStringLiteral("1"));
    QuillItem *a = findByName(doc, QStringLiteral("A"));
    const QString before = dumpTree(&doc);
    // Four different entry points are tried, because a check missing in one of them would be
    // enough to break the border.
    QVERIFY(!doc.moveItemInto(a, placeholder));
    QVERIFY(!doc.takeItemAndInsertItem(placeholder, a));
    QVERIFY(!doc.moveItem(placeholder, a));
    // The result is not looked at here, so the unchanged dump below is what proves the refusal.
    doc.moveItemLeft(placeholder, coded, false);
    QCOMPARE(dumpTree(&doc), before);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
}

void TestQuillDataTree::moveChildrenInto()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    buildShape(doc, doc.root(), QStringLiteral("from(x,y,z),to(t)"));
    QuillItem *from = findByName(doc, QStringLiteral("from"));
    QuillItem *to = findByName(doc, QStringLiteral("to"));
    const QString problem = undoRoundTrip(doc, [&] { QVERIFY(doc.moveChildrenInto(from, to)); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Each child goes to the front of the target in turn: x gives x,t, then y gives y,x,t, then z
    // gives z,y,x,t. The order of the moved children is therefore reversed.
    QCOMPARE(shape(doc.root()), QString("from,to(z,y,x,t)"));
    // The source is empty after the first move, so there is nothing left to move and the answer is
    // false.
    QVERIFY(!doc.moveChildrenInto(from, to));
    QVERIFY(!doc.moveChildrenInto(nullptr, to));
    QVERIFY(!doc.moveChildrenInto(to, nullptr));
}

void TestQuillDataTree::pasteList()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    // B is nested in x, so the list gathers themes from different levels. x itself is not marked
    // and stays behind without its child.
    buildShape(doc, doc.root(), QStringLiteral("A,x(B),C,target(old1,old2)"));
    MarkedTreeItemList marked{findByName(doc, QStringLiteral("A")), findByName(doc, QStringLiteral("B")),
                              findByName(doc, QStringLiteral("C"))};
    const QString problem =
        undoRoundTrip(doc, [&] { doc.pasteList(&marked, findByName(doc, QStringLiteral("target"))); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(shape(doc.root()), QString("x,target(A,B,C,old1,old2)"));
    // A paste that succeeds empties the list; a refused one leaves it as it was, as
    // pasteListIntoItsOwnBranch() checks.
    QVERIFY(marked.isEmpty());
}

void TestQuillDataTree::pasteListDropsStaleAndNestedEntries()
{
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("A(a1),gone,B,target"));
    QuillItem *gone = findByName(doc, QStringLiteral("gone"));
    // Deleted without recording: the pointer in the list is left dangling.
    doc.deleteForever(gone, false);
    QuillItem *a = findByName(doc, QStringLiteral("A"));
    QuillItem *b = findByName(doc, QStringLiteral("B"));
    // Made for this document but not hung into its tree, so the check has to go by membership in
    // the tree and not by the owner.
    QuillItem *outsider = new QuillItem(&doc);
    // Besides A and B the list has a child of A, a dangling pointer, A a second time, a theme
    // outside the tree and null.
    MarkedTreeItemList marked{findByName(doc, QStringLiteral("a1")), gone, a, b, a, outsider, nullptr};
    // a1 is dropped because it moves along with A, and the repeated A counts once. The dangling
    // pointer may only be compared with addresses from the tree; reading through it would be
    // undefined behaviour.
    QCOMPARE(doc.checkedMarkedList(marked), (MarkedTreeItemList{a, b}));
    // Switched on only now, since the deletion above had to go unrecorded.
    doc.setUndoRedoEnabled(true);
    doc.pasteList(&marked, findByName(doc, QStringLiteral("target")));
    QCOMPARE(shape(doc.root()), QString("target(A(a1),B)"));
    QCOMPARE(checkConsistency(&doc), QString());
    // The outsider was not pasted, so no tree owns it and the test has to delete it.
    delete outsider;
}

void TestQuillDataTree::pasteListIntoItsOwnBranch()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    buildShape(doc, doc.root(), QStringLiteral("A(a1),B,link"));
    registerAs(doc, findByName(doc, QStringLiteral("a1")), 1);
    registerAs(doc, findByName(doc, QStringLiteral("link")), -1);
    const QString before = dumpTree(&doc);
    // Three targets inside the branch of A: its child, a link to that child, and A itself.
    for (const char *target : {"a1", "link", "A"}) {
        // B alone could move to these places, but the list is refused as a whole and keeps its two
        // entries. It is made anew for each target.
        MarkedTreeItemList marked{findByName(doc, QStringLiteral("B")), findByName(doc, QStringLiteral("A"))};
        doc.pasteList(&marked, findByName(doc, QString::fromLatin1(target)));
        QCOMPARE(marked.size(), 2);
    }
    QCOMPARE(dumpTree(&doc), before);
    QCOMPARE(countBoxes(QLatin1String(cannotDoItText)), 3);
    QCOMPARE(doc.getUndoStepCount(), 0);
}

void TestQuillDataTree::insertLinks_data()
{
    QTest::addColumn<int>("placement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as the last child") << int(QuillData::LinkAsLastChild) << "S,T(t1,t2,l1,l2),U";
    // The links are put in one after the other, and each goes to the very front: first l1, then l2
    // ahead of it. That is why the order turns round.
    QTest::newRow("as the first child") << int(QuillData::LinkAsFirstChild) << "S,T(l2,l1,t1,t2),U";
    QTest::newRow("as the last child, code 2") << int(QuillData::LinkAsLastChildToo) << "S,T(t1,t2,l1,l2),U";
    // Each link goes directly above T, so l2 lands between l1 and T. Below T the same rule gives
    // l2 before l1.
    QTest::newRow("above the target") << int(QuillData::LinkAbove) << "S,l1,l2,T(t1,t2),U";
    QTest::newRow("below the target") << int(QuillData::LinkBelow) << "S,T(t1,t2),l2,l1,U";
}

void TestQuillDataTree::insertLinks()
{
    QFETCH(int, placement);
    QFETCH(QString, expected);
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("S,T(t1,t2),U"));
    QuillItem *source = findByName(doc, QStringLiteral("S"));
    QuillItem *second = findByName(doc, QStringLiteral("U"));
    // The source gets a text and a type so that the links can be seen to show both.
    source->setTextUR(QuillItem::colText, QStringLiteral("shown"));
    source->setIntUR(QuillItem::colTypeFlags, TextRich);
    doc.setUndoRedoEnabled(true);
    QList<QuillItem *> links;
    const QString problem = undoRoundTrip(doc, [&] {
        links = doc.insertLinks({source, second}, {QStringLiteral("l1"), QStringLiteral("l2")},
                                findByName(doc, QStringLiteral("T")), placement);
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(links.size(), 2);
    QCOMPARE(shape(doc.root()), expected);
    // There were no marks before, so the sources are numbered 1 and 2 in list order, and their
    // links carry -1 and -2.
    QCOMPARE(source->getMarkLinkId(), 1);
    QCOMPARE(second->getMarkLinkId(), 2);
    QCOMPARE(links.at(0)->getMarkLinkId(), -1);
    QCOMPARE(links.at(1)->getMarkLinkId(), -2);
    QCOMPARE(doc.findMark(links.at(0)), source);
    QCOMPARE(doc.getDescription(links.at(0)), QString("shown"));
    QCOMPARE(doc.getThemeType(links.at(0)), int(TextRich));
    // The links, the numbers and the mark records belong to one step, so a single undo leaves the
    // storage empty and the source with the number 0.
    doc.undo();
    QCOMPARE(doc.storage().firstRecord(), static_cast<MarkRecord *>(nullptr));
    QCOMPARE(source->getMarkLinkId(), 0);
}

void TestQuillDataTree::insertLinksToALink()
{
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("M,L,T"));
    registerAs(doc, findByName(doc, QStringLiteral("M")), 4);
    registerAs(doc, findByName(doc, QStringLiteral("L")), -4);
    doc.setUndoRedoEnabled(true);
    // A link as the source links to its mark; the root has no place beside it.
    QCOMPARE(doc.insertLinks({findByName(doc, QStringLiteral("L"))}, {}, doc.root(), QuillData::LinkBelow).size(), 0);
    const QList<QuillItem *> links =
        doc.insertLinks({findByName(doc, QStringLiteral("L"))}, {}, findByName(doc, QStringLiteral("T")), 1);
    QCOMPARE(links.size(), 1);
    // No new mark is made: the new link takes the number of the link it came from, and the record
    // for 4 now counts two links.
    QCOMPARE(links.at(0)->getMarkLinkId(), -4);
    // The list of names was empty, and a link without a name in it stays nameless.
    QCOMPARE(name(links.at(0)), QString());
    QCOMPARE(doc.storage().findMarkRecord(4)->linkCount(), 2);
    QCOMPARE(checkConsistency(&doc), QString());
}

void TestQuillDataTree::sortChildren_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("expected");
    // Lowered, "A" and "a" are equal, so they stay in the order they had, and b comes last.
    QTest::newRow("equal after lowering keeps their order") << "b,A,a" << true << "A,a,b";
    // Equal names keep their order here too: A still stands before a. Turning the ascending result
    // round would give c,b,a,A.
    QTest::newRow("descending") << "A,b,a,c" << false << "c,b,A,a";
    QTest::newRow("the first is the smallest already") << "a,c,b" << true << "a,b,c";
    QTest::newRow("the smallest is second") << "c,a,b" << true << "a,b,c";
    // After lowering, e is below z and é is above it by code unit. A sort by locale would place é
    // next to e.
    QTest::newRow("code units, not the locale") << QString::fromUtf8("é,z,E") << true << QString::fromUtf8("E,z,é");
    QTest::newRow("one child") << "x" << true << "x";
    QTest::newRow("reversed") << "e,d,c,b,a" << true << "a,b,c,d,e";
}

void TestQuillDataTree::sortChildren()
{
    QFETCH(QString, children);
    QFETCH(bool, ascending);
    QFETCH(QString, expected);
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *parent = appendTheme(doc, doc.root(), QStringLiteral("P"));
    buildShape(doc, parent, children);
    doc.setUndoRedoEnabled(true);
    // Children already in order must leave no undo step, so this case is checked without the round
    // trip.
    if (children == expected) {
        doc.sortChildren(parent, ascending);
        QCOMPARE(doc.getUndoStepCount(), 0);
        return;
    }
    const QString problem = undoRoundTrip(doc, [&] {
        // sortChildren() runs between beginEditTree() and endEditTree(), so that its moves are
        // taken back together.
        doc.beginEditTree();
        doc.sortChildren(parent, ascending);
        doc.endEditTree(true);
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(shape(parent), expected);
}

void TestQuillDataTree::trashSwitchedOff_data()
{
    QTest::addColumn<bool>("withThemes");
    QTest::newRow("an empty Trash goes") << false;
    QTest::newRow("a Trash with themes stays as a theme") << true;
}

void TestQuillDataTree::trashSwitchedOff()
{
    QFETCH(bool, withThemes);
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    QuillItem *trash = doc.trashItem();
    QVERIFY(trash);
    if (withThemes)
        appendTheme(doc, trash, QStringLiteral("deleted"));
    const QString problem = undoRoundTrip(doc, [&] { doc.setTrashEnabled(false); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The round trip ran with the setting still on; the test turns it off by hand afterwards to
    // match the document.
    fixture.settings.setIValue(sidTrashEnable, 0);
    QCOMPARE(doc.trashItem(), static_cast<QuillItem *>(nullptr));
    // With themes inside, the Trash loses its role but keeps its name, its place and its children.
    QCOMPARE(shape(doc.root()), withThemes ? QString("Trash(deleted)") : QString());
    QCOMPARE(checkConsistency(&doc), QString());
    // Switching it off again does nothing.
    doc.setTrashEnabled(false);
    // The repeated call adds nothing to the one step left by the round trip.
    QCOMPARE(doc.getUndoStepCount(), 1);
}

// Gives up the Trash, makes a new one and then undoes whatever is recorded, which must not remove
// the new one.
void TestQuillDataTree::trashSwitchedOnIsNoUndoStep()
{
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    doc.setTrashEnabled(false);
    fixture.settings.setIValue(sidTrashEnable, 0);
    doc.createTopChild(doc.root(), QStringLiteral("A"), QString());
    // Read before the Trash is switched on again; the count has to be the same afterwards.
    const int steps = doc.getUndoStepCount();
    doc.setTrashEnabled(true);
    fixture.settings.setIValue(sidTrashEnable, 1);
    QVERIFY(doc.trashItem());
    QVERIFY(doc.trashItem()->isTrash());
    QCOMPARE(doc.trashItem()->parent(), doc.root());
    // No undo takes the Trash away while the document still counts on it.
    QCOMPARE(doc.getUndoStepCount(), steps);
    while (doc.getUndoStepCount() > 0)
        doc.undo();
    QCOMPARE(doc.trashItem()->parent(), doc.root());
    // The Trash given up comes back as an ordinary theme in front of the new one.
    QCOMPARE(shape(doc.root()), QString("Trash,Trash"));
    // The old Trash came back at the front, so the document's current one is the last child.
    QCOMPARE(doc.root()->lastChild(), doc.trashItem());
}

QMR_TEST_MAIN(TestQuillDataTree)
#include "tst_quilldatatree.moc"
