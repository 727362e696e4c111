/*
 * Runs the delete operations of a QuillData document on small trees and compares the outcome with
 * shape strings such as "Trash(C,A(a1)),B". A test builds its tree with buildShape, gives marks
 * and links their numbers with registerAs, queues the yes/no answers, runs the delete and then
 * checks the tree, the registry and the boxes shown. The presenter that holds answers and boxes is
 * shared through QmrTest::env(), so answers must be queued before the call that asks. On a bare
 * QuillData the undo recording is switched on after the setup, so that an undo covers the delete
 * alone.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"

using namespace DocTest;

namespace {

// countBoxes compares whole strings with these two, so a question reworded in the program counts
// as zero here.
const char foreverQuestion[] = "Some themes will be removed forever! Continue?";
const char linksQuestion[] = "Marks will be deleted. Delete their Links?";

// Counts the boxes whose full text equals the argument. Boxes with other texts are ignored, so a
// test that must rule those out checks presenter.boxes.size() as well.
int countBoxes(const char *text)
{
    int count = 0;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        count += box.text == QLatin1String(text) ? 1 : 0;
    return count;
}

// Replies sit in a queue: one call here serves one question, and several calls must follow the
// order in which the questions come.
void answer(bool yes)
{
    QmrTest::env().presenter.yesNoAnswers.enqueue(yes);
}

} // namespace

// QtTest finds the slots by name. A slot ending in _data supplies the rows for the slot with the
// same name without the ending, so the two must be renamed together.
class TestQuillDataDelete : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row; without it the boxes of one row would be
    // counted in the next.
    void init() { QmrTest::env().clearRecords(); }

    void listIntoTheTrashIsOneStep();
    void listInsideTheTrashAsksOnce_data();
    void listInsideTheTrashAsksOnce();
    void listSkipsStaleNestedAndDeletedEntries_data();
    void listSkipsStaleNestedAndDeletedEntries();
    void deleteChildrenKeepsTheRefused();
    void clearTrash_data();
    void clearTrash();
    void deleteForeverOfTheRootAsksNothing();
    void moveOutMarksAndLinks();
    void linkAboveItsOwnMark_data();
    void linkAboveItsOwnMark();
    void trashTakenOutByAnUndo();
    void linksOfAMarkEnd();
    void firstChildOfAnEndingLinkLeavesTheRegistry_data();
    void firstChildOfAnEndingLinkLeavesTheRegistry();
    void deepChain_data();
    void deepChain();
};

void TestQuillDataDelete::listIntoTheTrashIsOneStep()
{
    // The document of this fixture has a Trash below its root, which turns a delete into a move.
    // The tests on a bare QuillData have no Trash, and there a deleted theme is gone at once.
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    buildShape(doc, doc.root(), QStringLiteral("A(a1),B,C"));
    MarkedTreeItemList list{findByName(doc, QStringLiteral("A")), findByName(doc, QStringLiteral("C"))};
    // The round trip returns an empty string when all went well and otherwise a text saying what
    // differed. It ends with the action applied, since the checks after it expect the tree as the
    // delete leaves it.
    const QString problem = undoRoundTrip(doc, [&] { doc.deleteItems(&list, false); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Each goes in as the Trash's first child.
    QCOMPARE(shape(doc.root()), QString("Trash(C,A(a1)),B"));
    // The list is passed by pointer and comes back empty, so the caller is not left with pointers
    // to themes that were just deleted.
    QVERIFY(list.isEmpty());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataDelete::listInsideTheTrashAsksOnce_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes removes all three") << true;
    QTest::newRow("no keeps all three") << false;
}

void TestQuillDataDelete::listInsideTheTrashAsksOnce()
{
    QFETCH(bool, yes);
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    buildShape(doc, doc.trashItem(), QStringLiteral("x,y(y1),z"));
    MarkedTreeItemList list{findByName(doc, QStringLiteral("x")), findByName(doc, QStringLiteral("y")),
                            findByName(doc, QStringLiteral("z"))};
    // One reply is queued for three themes, so the answer to the first question has to hold for
    // the rest of the list.
    answer(yes);
    // A refused delete leaves the tree as it was and gives the round trip nothing to undo, so it
    // is called directly.
    if (yes) {
        const QString problem = undoRoundTrip(doc, [&] { doc.deleteItems(&list, false); });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else {
        doc.deleteItems(&list, false);
    }
    QCOMPARE(countBoxes(foreverQuestion), 1);
    QCOMPARE(shape(doc.root()), yes ? QString("Trash") : QString("Trash(x,y(y1),z)"));
    QCOMPARE(checkConsistency(&doc), QString());
}

void TestQuillDataDelete::listSkipsStaleNestedAndDeletedEntries_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("recording") << true;
    QTest::newRow("not recording") << false;
}

void TestQuillDataDelete::listSkipsStaleNestedAndDeletedEntries()
{
    QFETCH(bool, recording);
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("M(m1),gone,L1,L2,keep"));
    QuillItem *mark = findByName(doc, QStringLiteral("M"));
    // A positive number makes the theme a mark, and the same number negated makes a link to it: 1
    // here belongs with the two -1 below.
    registerAs(doc, mark, 1);
    registerAs(doc, findByName(doc, QStringLiteral("L1")), -1);
    registerAs(doc, findByName(doc, QStringLiteral("L2")), -1);
    QuillItem *gone = findByName(doc, QStringLiteral("gone"));
    // Comes before recording is set, so it adds no step to the count at the end. The pointer is
    // stale from here on and goes into the list only to be skipped.
    doc.deleteForever(gone, false);
    doc.setUndoRedoEnabled(recording);
    // The links go with their mark before their turn comes; the nested
    // entry and the stale one are never followed.
    MarkedTreeItemList list{mark,
                            findByName(doc, QStringLiteral("m1")),
                            gone,
                            findByName(doc, QStringLiteral("L2")),
                            findByName(doc, QStringLiteral("L1")),
                            mark};
    answer(true);
    doc.deleteItems(&list, true);
    QCOMPARE(countBoxes(linksQuestion), 1);
    // Together with the count above, this says the links question was the one box shown, although
    // the mark stands in the list twice and has two links.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(shape(doc.root()), QString("keep"));
    QCOMPARE(doc.storage().recordCount(), 0);
    QCOMPARE(checkConsistency(&doc), QString());
    // The mark, its links and the nested theme go in a single step, so one undo would cover the
    // whole list.
    QCOMPARE(doc.getUndoStepCount(), recording ? 1 : 0);
}

void TestQuillDataDelete::deleteChildrenKeepsTheRefused()
{
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    buildShape(doc, doc.root(), QStringLiteral("A,B(b1),C"));
    // Holds the reply to the forever question across several deletes; -1 means nothing has been
    // answered yet.
    int foreverAnswer = -1;
    // Starts as true so that the false checked below must come from the call.
    bool result = true;
    // The Trash refuses to go into itself; the others go into it in turn.
    const QString problem =
        undoRoundTrip(doc, [&] { result = doc.deleteChildren(doc.root(), true, &foreverAnswer); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(!result);
    // Each theme enters as the first child, so the order A, B, C comes out reversed.
    QCOMPARE(shape(doc.root()), QString("Trash(C,B(b1),A)"));
    // A has no children, so there is nothing to delete and the result is false. A lies in the
    // Trash by now, yet no question is asked and the answer stays at -1.
    QVERIFY(!doc.deleteChildren(findByName(doc, QStringLiteral("A")), true, &foreverAnswer));
    QCOMPARE(foreverAnswer, -1);
}

void TestQuillDataDelete::clearTrash_data()
{
    QTest::addColumn<bool>("linksToo");
    QTest::newRow("the links outside go too") << true;
    QTest::newRow("the links outside stay") << false;
}

void TestQuillDataDelete::clearTrash()
{
    QFETCH(bool, linksToo);
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    // Mark 1 gets one link inside the Trash and one outside. L goes with the Trash whatever the
    // reply; only the theme outside depends on it.
    buildShape(doc, doc.trashItem(), QStringLiteral("M(m1),L,x"));
    buildShape(doc, doc.root(), QStringLiteral("outside"));
    registerAs(doc, findByName(doc, QStringLiteral("M")), 1);
    registerAs(doc, findByName(doc, QStringLiteral("L")), -1);
    registerAs(doc, findByName(doc, QStringLiteral("outside")), -1);
    answer(linksToo);
    const QString problem = undoRoundTrip(doc, [&] { doc.clearTrash(); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The tree view asks before; here only the links are asked about, once.
    QCOMPARE(countBoxes(foreverQuestion), 0);
    QCOMPARE(countBoxes(linksQuestion), 1);
    QCOMPARE(shape(doc.root()), linksToo ? QString("Trash") : QString("Trash,outside"));
    QCOMPARE(doc.storage().recordCount(), 0);
    // The reply about links is back at 0 once the run is over, so it does not decide a later
    // delete.
    QCOMPARE(doc.deleteLinksAnswer(), 0);
    // A link that stays has no mark left to name, so it becomes an ordinary theme, which is number
    // 0.
    if (!linksToo)
        QCOMPARE(findByName(doc, QStringLiteral("outside"))->getMarkLinkId(), 0);
}

void TestQuillDataDelete::deleteForeverOfTheRootAsksNothing()
{
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("M(m1),L"));
    registerAs(doc, findByName(doc, QStringLiteral("M")), 1);
    registerAs(doc, findByName(doc, QStringLiteral("L")), -1);
    // With true as the second argument the links go without a question, so no reply is queued
    // although M has a link.
    QVERIFY(doc.deleteForever(doc.root(), true));
    // The root itself is gone and root() returns null, so the tree cannot be compared by shape
    // after this.
    QCOMPARE(doc.root(), static_cast<QuillItem *>(nullptr));
    QCOMPARE(doc.storage().recordCount(), 0);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataDelete::moveOutMarksAndLinks()
{
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("branch(plain(M(m1),deep(L2)),L1),rescue,mark2,link3"));
    QuillItem *branch = findByName(doc, QStringLiteral("branch"));
    QuillItem *rescue = findByName(doc, QStringLiteral("rescue"));
    QuillItem *mark = findByName(doc, QStringLiteral("M"));
    branch->setTextUR(QuillItem::colText, QStringLiteral("branch text"));
    mark->setTextUR(QuillItem::colText, QStringLiteral("mark text"));
    // Mark 1 is inside the branch with its link outside, and mark 2 is outside with both links
    // inside, so the pairs are split across the border in both directions.
    registerAs(doc, mark, 1);
    registerAs(doc, findByName(doc, QStringLiteral("link3")), -1);
    registerAs(doc, findByName(doc, QStringLiteral("mark2")), 2);
    registerAs(doc, findByName(doc, QStringLiteral("L1")), -2);
    registerAs(doc, findByName(doc, QStringLiteral("L2")), -2);
    doc.setUndoRedoEnabled(true);
    const QString problem = undoRoundTrip(doc, [&] { doc.moveOutMarksAndLinks(branch, rescue); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The deepest leave first, each as the rescue's first child; the others
    // are gone, the theme stays with an empty text.
    QCOMPARE(shape(doc.root()), QString("branch,rescue(L1,L2,M),mark2,link3"));
    QCOMPARE(branch->getText(QuillItem::colText), QString());
    // A moved mark keeps its number but loses its text, and its ordinary child m1 does not come
    // along.
    QCOMPARE(mark->getText(QuillItem::colText), QString());
    QCOMPARE(mark->getMarkLinkId(), 1);
    QCOMPARE(findByName(doc, QStringLiteral("L2"))->getMarkLinkId(), -2);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(doc.deleteLinksAnswer(), 0);
}

void TestQuillDataDelete::linkAboveItsOwnMark_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("linksToo");
    QTest::newRow("recording, links go") << true << true;
    QTest::newRow("recording, links stay") << true << false;
    QTest::newRow("not recording, links go") << false << true;
    QTest::newRow("not recording, links stay") << false << false;
}

void TestQuillDataDelete::linkAboveItsOwnMark()
{
    QFETCH(bool, recording);
    QFETCH(bool, linksToo);
    // A link holding a branch of its own (lost data of a damaged file), with
    // the link's mark inside that branch: deleting the branch reaches the
    // link again, which must not delete the branch a second time.
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("link(P(M,x),y),other"));
    QuillItem *linkTheme = findByName(doc, QStringLiteral("link"));
    registerAs(doc, findByName(doc, QStringLiteral("M")), 1);
    registerAs(doc, linkTheme, -1);
    doc.setUndoRedoEnabled(recording);
    const QString before = dumpTree(&doc);
    answer(linksToo);
    QVERIFY(doc.deleteForever(findByName(doc, QStringLiteral("P")), false));
    QCOMPARE(countBoxes(linksQuestion), 1);
    QCOMPARE(checkConsistency(&doc), QString());
    QCOMPARE(doc.storage().recordCount(), 0);
    // Either way the link turns ordinary and keeps the rest of what it held:
    // its own delete stops at the branch whose delete is running.
    QCOMPARE(shape(doc.root()), QString("link(y),other"));
    QCOMPARE(linkTheme->getMarkLinkId(), 0);
    if (recording) {
        // One undo must bring back the whole tree, including the link number that was cleared
        // while the branch was being deleted.
        doc.undo();
        QCOMPARE(dumpTree(&doc), before);
        QCOMPARE(checkConsistency(&doc), QString());
    }
}

void TestQuillDataDelete::trashTakenOutByAnUndo()
{
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    QuillItem *holder = doc.createTopChild(doc.root(), QStringLiteral("holder"), QString());
    QuillItem *trash = doc.trashItem();
    // The Trash moves below the holder, so taking the holder out next removes both from the tree.
    doc.takeItemAndInsertItem(trash, holder);
    // Taken out with the Trash in it, the holder waits for an undo outside the tree.
    doc.takeItem(holder);
    QVERIFY(isInLimbo(holder));
    // trashItem() still returns the Trash while it is outside the tree. A delete therefore has to
    // look at where the Trash stands, not just whether there is one.
    QCOMPARE(doc.trashItem(), trash);
    QuillItem *theme = doc.createTopChild(doc.root(), QStringLiteral("theme"), QString());
    int foreverAnswer = -1;
    // Nothing goes into a Trash outside the tree.
    QVERIFY(doc.deleteItem(theme, true, &foreverAnswer));
    // The holder is outside with the Trash and the theme was deleted for good, so the root has no
    // child left.
    QCOMPARE(shape(doc.root()), QString());
    QCOMPARE(checkConsistency(&doc), QString());
}

void TestQuillDataDelete::linksOfAMarkEnd()
{
    // A damaged registry: the link's own number names another mark, so its
    // delete cannot drop the entry that keeps coming back.
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("M,L"));
    QuillItem *linkTheme = findByName(doc, QStringLiteral("L"));
    registerAs(doc, findByName(doc, QStringLiteral("M")), 1);
    // Entry and column are written separately to make them disagree: the registry lists L under
    // mark 1, while L itself carries -2.
    doc.storage().insertUR(linkTheme, -1);
    linkTheme->setIntUR(QuillItem::colMarkLinkId, -2);
    doc.setUndoRedoEnabled(true);
    answer(true);
    QVERIFY(doc.deleteForever(findByName(doc, QStringLiteral("M")), false));
    QCOMPARE(countBoxes(linksQuestion), 1);
    // The first box is the links question, the second the message with the code checked below. The
    // delete reports the entry it cannot drop and ends instead of trying it again and again.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 2);
    QVERIFY(QmrTest::env().presenter.boxes.at(1).text.contains(QLatin1String("A18071")));
    QCOMPARE(doc.root()->childCount(), 0);
}

void TestQuillDataDelete::firstChildOfAnEndingLinkLeavesTheRegistry_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("deleteLinks");
    QTest::addColumn<int>("innerNumber");
    QTest::addColumn<QString>("after");
    for (const bool recording : {true, false}) {
        const QByteArray mode = recording ? ", recording" : ", not recording";
        // Mark 1 and its link L both go, and inner goes with L, so only K is left. In the next row
        // L stays but loses inner, giving "L,K"; with inner as mark 3 it is kept, giving
        // "L(inner),K".
        QTest::newRow("links deleted, link child" + mode) << recording << true << -2 << "K";
        QTest::newRow("links kept, link child" + mode) << recording << false << -2 << "L,K";
        QTest::newRow("links kept, mark child" + mode) << recording << false << 3 << "L(inner),K";
    }
}

// The deleted mark's link turns ordinary and loses its first child, which
// must take its registry entry along; a mark there stays.
void TestQuillDataDelete::firstChildOfAnEndingLinkLeavesTheRegistry()
{
    QFETCH(bool, recording);
    QFETCH(bool, deleteLinks);
    QFETCH(int, innerNumber);
    QFETCH(QString, after);
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("M,L(inner),K"));
    registerAs(doc, findByName(doc, QStringLiteral("M")), 1);
    registerAs(doc, findByName(doc, QStringLiteral("L")), -1);
    registerAs(doc, findByName(doc, QStringLiteral("K")), 2);
    QuillItem *inner = findByName(doc, QStringLiteral("inner"));
    registerAs(doc, inner, innerNumber);
    doc.setUndoRedoEnabled(recording);
    const QString before = shape(doc.root());
    if (!deleteLinks)
        answer(false);
    QVERIFY(doc.deleteForever(findByName(doc, QStringLiteral("M")), deleteLinks));
    QCOMPARE(shape(doc.root()), after);
    QCOMPARE(checkConsistency(&doc), QString());
    // The last link of K gone, K is an ordinary theme and its record gone too.
    const MarkRecord *record = doc.storage().findMarkRecord(qAbs(innerNumber));
    // Either outcome is right for a link: the record is gone, or it exists and no longer lists
    // inner.
    if (innerNumber < 0)
        QVERIFY(!record || !record->findLink(inner));
    else
        QVERIFY(record && record->mark == inner);
    if (recording) {
        doc.undo();
        QCOMPARE(shape(doc.root()), before);
        QCOMPARE(checkConsistency(&doc), QString());
    }
    QCOMPARE(countBoxes(linksQuestion), deleteLinks ? 0 : 1);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), deleteLinks ? 0 : 1);
}

void TestQuillDataDelete::deepChain_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("recording") << true;
    QTest::newRow("not recording") << false;
}

// Children go before their parent, one level of the delete per level of the tree.
void TestQuillDataDelete::deepChain()
{
    QFETCH(bool, recording);
    QuillData doc(nullptr, nullptr, nullptr);
    // After the loop node is the deepest theme, named "4999", with 4999 themes above it up to the
    // root's child "0".
    QuillItem *node = doc.root();
    for (int i = 0; i < 5000; ++i)
        node = appendTheme(doc, node, QString::number(i));
    doc.setUndoRedoEnabled(recording);
    const int counter = doc.itemCounter();
    QVERIFY(doc.deleteForever(doc.root()->firstChild(), false));
    QCOMPARE(doc.root()->childCount(), 0);
    QCOMPARE(doc.itemCounter(), counter - 5000);
    if (recording) {
        doc.undo();
        // From "4999" two steps up lead to "4997". The pointer can be used again because the undo
        // brings back the same theme; without recording it is stale and is not touched.
        QCOMPARE(node->parent()->parent()->getText(QuillItem::colName), QString("4997"));
        QCOMPARE(checkConsistency(&doc), QString());
    }
}

QMR_TEST_MAIN(TestQuillDataDelete)
#include "tst_quilldatadelete.moc"
