/*
 * Checks how a branch loaded from a file is merged into an open document. The tests read text
 * records into a document and into a parentless theme, call mergeBranch, and compare the result as
 * a shape string, a full dump, or an item count. Loaded themes that match existing ones are
 * dropped, the rest move in, and links must end up at the surviving mark. Where recording is on,
 * undo and redo must lead back to the same dumps. The loaded theme has to be filled before the
 * merge, because the merge uses it up.
 */
#include "qmrtest.h"

#include "branchtesthelpers.h"
#include "datafiletesthelpers.h"

using namespace BranchTest;
using namespace DocTest;

namespace {

// A branch read into a detached theme, as the main window loads a file to merge.
QuillItem *loadDetached(QuillData &doc, const QString &records)
{
    // The new item gets no parent, so it stays outside the tree until mergeBranch receives it. A
    // failed load only warns and still returns the item; the caller notices it through its later
    // comparisons.
    QuillItem *loaded = doc.newItem();
    if (!loadUnder(doc, loaded, records))
        qWarning("the loaded branch did not load");
    return loaded;
}

// Owns the document of one test. Recording is on from the start, so tests that want none switch it
// off themselves. The destructor body runs before the member is destroyed, so clearAll still works
// on a whole document.
struct MergeDocument
{
    MergeDocument() { doc.setUndoRedoEnabled(true); }
    ~MergeDocument() { doc.clearAll(); }
    QuillData doc{nullptr, nullptr, nullptr};
};

} // namespace

class TestBranchMerge : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row as well, so the message boxes counted in a test come
    // from that row alone.
    void init() { QmrTest::env().clearRecords(); }

    void mergesUnderOneUndoStep_data();
    void mergesUnderOneUndoStep();
    void loadedThemeGoesForGood();
    void loadedLinkFollowsTheMatchedMark_data();
    void loadedLinkFollowsTheMatchedMark();
    void matchedLinkStaysWhereItIs();
    void linkToTheLoadedTopThemeIsKept_data();
    void linkToTheLoadedTopThemeIsKept();
    void refusesToMergeIntoAClosedBranch();
    void withoutTargetTheLoadedThemeIsOnlyDeleted();
    void refusesToMergeTheTreeIntoItself();
    void mergesWithoutRecording();
    void mergesAVeryDeepChain_data();
    void mergesAVeryDeepChain();
    void mergedThemesBelongToTheDocumentAfterUndoAndRedo_data();
    void mergedThemesBelongToTheDocumentAfterUndoAndRedo();
};

// In the records the number is the level, the rest of the line the name, and the following lines
// the text. In the expected shape "A:a(a1),B" means A with text "a" and child a1, then B without
// text.
void TestBranchMerge::mergesUnderOneUndoStep_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("expected");

    const QString ab = QStringLiteral("<!--1-->A\na\n<!--2-->a1\n<!--1-->B\n");
    QTest::newRow("the same branch moves nothing") << ab << ab << "A:a(a1),B";
    // Name and text must both agree: the loaded A with "other" finds no partner and moves in above
    // A:a, while B is matched and dropped.
    QTest::newRow("another text makes a new theme")
        << ab << "<!--1-->A\nother\n<!--1-->B\n"
        << "A:other,A:a(a1),B";
    // Each new theme goes to the first place: C gives "C,A,B", then D gives "D,C,A,B".
    QTest::newRow("new themes arrive at the top in reverse order")
        << ab << "<!--1-->C\n<!--1-->D\n<!--1-->B\n"
        << "D,C,A:a(a1),B";
    QTest::newRow("two top themes are matched as children of the target")
        << ab << "<!--1-->A\na\n<!--2-->a2\n<!--1-->B\n<!--2-->b1\n"
        << "A:a(a2,a1),B(b1)";
    // A single top theme stands for the target itself, so "Top" does not appear in the result. Its
    // child A is matched with the existing A and hands over a2; C is new.
    QTest::newRow("one top theme gives its children to the target")
        << ab << "<!--1-->Top\n<!--2-->A\na\n<!--3-->a2\n<!--2-->C\n"
        << "C,A:a(a2,a1),B";
    QTest::newRow("matching goes down every level")
        << "<!--1-->A\n<!--2-->a1\n<!--3-->x\n<!--1-->B\n" << "<!--1-->A\n<!--2-->a1\n<!--3-->y\n<!--1-->B\n"
        << "A(a1(y,x)),B";
    // The loaded A shares r with the second A and nothing with the first, so "new" goes to the
    // second. Z is there as another top theme: with A alone, A would stand for the target and its
    // children would be matched against the top level.
    QTest::newRow("of two equal candidates the better subtree wins")
        << "<!--1-->A\n<!--2-->p\n<!--1-->A\n<!--2-->r\n<!--2-->s\n"
        << "<!--1-->A\n<!--2-->r\n<!--2-->new\n<!--1-->Z\n"
        << "Z,A(p),A(new,r,s)";
    // The loaded z agrees with neither p nor q, so both candidates weigh the same and the first A
    // receives it.
    QTest::newRow("of two equal candidates without difference the first wins")
        << "<!--1-->A\n<!--2-->p\n<!--1-->A\n<!--2-->q\n" << "<!--1-->A\n<!--2-->z\n<!--1-->Z\n"
        << "Z,A(z,p),A(q)";
    // One loaded A takes the existing A. The other finds no free partner and moves in as a new
    // theme, which leaves two of them before B.
    QTest::newRow("each existing theme takes one loaded theme")
        << "<!--1-->A\n<!--1-->B\n" << "<!--1-->A\n<!--1-->A\n"
        << "A,A,B";
    // The first A agrees in p and, one level lower, in deep; the second agrees in p and q directly
    // below it. The second wins although both have two agreements, and then gets "deep" under its
    // own p.
    QTest::newRow("a deeper agreement weighs less than one at the top")
        << "<!--1-->A\n<!--2-->p\n<!--3-->deep\n<!--1-->A\n<!--2-->p\n<!--2-->q\n"
        << "<!--1-->A\n<!--2-->p\n<!--3-->deep\n<!--2-->q\n<!--1-->Z\n"
        << "Z,A(p(deep)),A(p(deep),q)";
}

void TestBranchMerge::mergesUnderOneUndoStep()
{
    QFETCH(QString, existing);
    QFETCH(QString, loaded);
    QFETCH(QString, expected);
    MergeDocument m;
    QuillData &doc = m.doc;
    QVERIFY(loadUnder(doc, doc.root(), existing));
    QuillItem *branch = loadDetached(doc, loaded);
    // The helper reports a difference as text and an empty string on success. The shape compared
    // below is the merged one, so the document must be in that state again when the helper
    // returns.
    const QString problem = undoRoundTrip(doc, [&] { doc.mergeBranch(doc.root(), branch); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(shapeWithTexts(doc.root()), expected);
    QCOMPARE(checkConsistency(&doc), QString());
}

void TestBranchMerge::loadedThemeGoesForGood()
{
    MergeDocument m;
    QuillData &doc = m.doc;
    QVERIFY(loadUnder(doc, doc.root(), QStringLiteral("<!--1-->A\n")));
    QuillItem *branch = loadDetached(doc, QStringLiteral("<!--1-->A\n<!--1-->B\n"));
    // Taken after the load, so the count already includes the loaded theme and its A and B.
    const int counter = doc.itemCounter();
    doc.mergeBranch(doc.root(), branch);
    // The loaded theme and its matched A are gone; B moved in.
    QCOMPARE(doc.itemCounter(), counter - 2);
    QCOMPARE(doc.findItem(branch), nullptr);
    QCOMPARE(shape(doc.root()), QStringLiteral("B,A"));
    // The history that held the loaded theme is still whole.
    doc.undo();
    QCOMPARE(shape(doc.root()), QStringLiteral("A"));
    QCOMPARE(doc.itemCounter(), counter);
    doc.redo();
    QCOMPARE(shape(doc.root()), QStringLiteral("B,A"));
    // Called here and once more by the destructor of MergeDocument, because the limbo can be
    // counted only while the test is still running.
    doc.clearAll();
    QCOMPARE(limboCount(), 0);
}

void TestBranchMerge::loadedLinkFollowsTheMatchedMark_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("linkPath");
    QTest::addColumn<QString>("expected");
    // The loaded M equals the existing M and is dropped, so L2 loses the mark it was loaded with
    // and has to be tied to the existing one.
    QTest::newRow("a new link at the top")
        << "<!--1mark1-->M\nthe mark\n<!--1link1-->L2\n" << "L2" << "L2,M:the mark,L";
    QTest::newRow("a link inside a new theme")
        << "<!--1mark1-->M\nthe mark\n<!--1-->N\n<!--2link1-->L2\n" << "N/L2" << "N(L2),M:the mark,L";
}

void TestBranchMerge::loadedLinkFollowsTheMatchedMark()
{
    QFETCH(QString, loaded);
    QFETCH(QString, linkPath);
    QFETCH(QString, expected);
    MergeDocument m;
    QuillData &doc = m.doc;
    QVERIFY(loadUnder(doc, doc.root(), QStringLiteral("<!--1mark1-->M\nthe mark\n<!--1link1-->L\n")));
    QuillItem *mark = childNamed(doc.root(), QStringLiteral("M"));
    QVERIFY(mark && mark->isMark());
    QuillItem *branch = loadDetached(doc, loaded);
    // The loaded marks are registered while they wait outside the tree, before and after undo.
    const QString before = dumpTree(&doc);
    doc.mergeBranch(doc.root(), branch);
    const QString after = dumpTree(&doc);
    QCOMPARE(checkConsistency(&doc), QString());
    doc.undo();
    QCOMPARE(dumpTree(&doc), before);
    doc.redo();
    QCOMPARE(dumpTree(&doc), after);
    QCOMPARE(shapeWithTexts(doc.root()), expected);
    QuillItem *link = doc.root();
    // Walks down by name: "N/L2" goes from the root to N and from there to L2.
    for (const QString &part : linkPath.split(QLatin1Char('/')))
        link = childNamed(link, part);
    QVERIFY(link && link->isLink());
    QCOMPARE(doc.findMark(link), mark);
    // A link carries the number of its mark with the sign turned: for a mark with 5 the link must
    // hold -5.
    QCOMPARE(link->getMarkLinkId(), -mark->getMarkLinkId());
    QCOMPARE(checkConsistency(&doc), QString());
}

void TestBranchMerge::linkToTheLoadedTopThemeIsKept_data()
{
    QTest::addColumn<bool>("targetIsMark");
    QTest::newRow("a mark as target takes the link") << true;
    QTest::newRow("a plain target turns it into a theme") << false;
}

void TestBranchMerge::linkToTheLoadedTopThemeIsKept()
{
    QFETCH(bool, targetIsMark);
    MergeDocument m;
    QuillData &doc = m.doc;
    // "Top" is the only loaded top theme, so it is not moved in, yet the link two levels below it
    // points to it. The target has to take its place as mark, which works only if the target is a
    // mark already.
    QVERIFY(loadUnder(doc, doc.root(),
                      targetIsMark ? QStringLiteral("<!--1mark1-->T\n<!--1link1-->TL\n") : QStringLiteral("<!--1-->T\n")));
    QuillItem *target = childNamed(doc.root(), QStringLiteral("T"));
    QuillItem *branch = loadDetached(doc, QStringLiteral("<!--1mark1-->Top\n<!--2-->New\n<!--3link1-->Back to top\n"));
    const QString before = dumpTree(&doc);
    doc.mergeBranch(target, branch);
    QCOMPARE(checkConsistency(&doc), QString());
    QuillItem *back = childNamed(childNamed(target, QStringLiteral("New")), QStringLiteral("Back to top"));
    QVERIFY(back);
    // The theme "Back to top" is kept in both rows; without a mark to point to, it just stops
    // being a link.
    QCOMPARE(back->isLink(), targetIsMark);
    if (targetIsMark)
        QCOMPARE(doc.findMark(back), target);
    const QString after = dumpTree(&doc);
    doc.undo();
    QCOMPARE(dumpTree(&doc), before);
    doc.redo();
    QCOMPARE(dumpTree(&doc), after);
    QCOMPARE(checkConsistency(&doc), QString());
}

// A closed branch holds its content as coded text, so new children must not be put under it. The
// refusal is one message box and an unchanged tree.
void TestBranchMerge::refusesToMergeIntoAClosedBranch()
{
    MergeDocument m;
    QuillData &doc = m.doc;
    QVERIFY(loadUnder(doc, doc.root(), QStringLiteral("<!--1-->Secret\n<!--2-->7\n")));
    QuillItem *secret = childNamed(doc.root(), QStringLiteral("Secret"));
    const QString closedText = QLatin1String(codedMarker) + QStringLiteral("\n0A3AEA4140A9BA94\n<!--END-->");
    // The closed state is built by hand from the flag and a text that begins with the marker; no
    // password is involved. The dump is taken after both, and before the branch to merge is
    // loaded.
    secret->setCoded(true);
    secret->setTextUR(QuillItem::colText, closedText);
    const QString before = dumpTree(&doc);
    doc.mergeBranch(secret, loadDetached(doc, QStringLiteral("<!--1-->New note\nimportant\n<!--1-->2025\n")));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.first().text, QStringLiteral("Cannot do it"));
    QCOMPARE(dumpTree(&doc), before);
    QCOMPARE(checkConsistency(&doc), QString());
}

// Loads the same records twice, so everything has a partner. The pointer comparison proves that
// the existing link object stayed, which equal names alone would not show.
void TestBranchMerge::matchedLinkStaysWhereItIs()
{
    MergeDocument m;
    QuillData &doc = m.doc;
    const QString records = QStringLiteral("<!--1mark1-->M\nthe mark\n<!--1-->N\n<!--2link1-->L\n");
    QVERIFY(loadUnder(doc, doc.root(), records));
    QuillItem *link = childNamed(childNamed(doc.root(), QStringLiteral("N")), QStringLiteral("L"));
    QVERIFY(link && link->isLink());
    QuillItem *branch = loadDetached(doc, records);
    doc.mergeBranch(doc.root(), branch);
    QCOMPARE(shapeWithTexts(doc.root()), QStringLiteral("M:the mark,N(L)"));
    QCOMPARE(childNamed(childNamed(doc.root(), QStringLiteral("N")), QStringLiteral("L")), link);
    // The loaded mark and link left the registry with the loaded theme.
    QVERIFY(dumpRegistry(doc.storage()).startsWith(QStringLiteral("1 M=M L=L")));
    QCOMPARE(checkConsistency(&doc), QString());
}

void TestBranchMerge::withoutTargetTheLoadedThemeIsOnlyDeleted()
{
    MergeDocument m;
    QuillData &doc = m.doc;
    QVERIFY(loadUnder(doc, doc.root(), QStringLiteral("<!--1-->A\n")));
    // Taken before the load, so an equal count at the end means that the loaded theme went
    // together with its children.
    const int counter = doc.itemCounter();
    QuillItem *branch = loadDetached(doc, QStringLiteral("<!--1mark1-->M\n<!--1link1-->L\n"));
    doc.mergeBranch(nullptr, branch);
    QCOMPARE(doc.findItem(branch), nullptr);
    QCOMPARE(shape(doc.root()), QStringLiteral("A"));
    QCOMPARE(doc.itemCounter(), counter);
    // No record keeps a loaded mark or link.
    QCOMPARE(checkConsistency(&doc), QString());
}

// Both calls would put a theme below its own descendant: the root under a1, then A under its child
// a1. They must return without touching the tree.
void TestBranchMerge::refusesToMergeTheTreeIntoItself()
{
    MergeDocument m;
    QuillData &doc = m.doc;
    QVERIFY(loadUnder(doc, doc.root(), QStringLiteral("<!--1-->A\n<!--2-->a1\n")));
    QuillItem *a = childNamed(doc.root(), QStringLiteral("A"));
    const QString before = dumpTree(&doc);
    doc.mergeBranch(a->firstChild(), doc.root());
    doc.mergeBranch(a->firstChild(), a);
    QCOMPARE(dumpTree(&doc), before);
}

void TestBranchMerge::mergesWithoutRecording()
{
    MergeDocument m;
    QuillData &doc = m.doc;
    // Overrides what MergeDocument switched on, before the first load, so the step count can be
    // compared with zero.
    doc.setUndoRedoEnabled(false);
    QVERIFY(loadUnder(doc, doc.root(), QStringLiteral("<!--1-->A\n<!--2-->a1\n")));
    QuillItem *branch = loadDetached(doc, QStringLiteral("<!--1-->A\n<!--2-->a2\n<!--1-->B\n"));
    doc.mergeBranch(doc.root(), branch);
    QCOMPARE(shape(doc.root()), QStringLiteral("B,A(a2,a1)"));
    QCOMPARE(doc.getUndoStepCount(), 0);
    QCOMPARE(checkConsistency(&doc), QString());
}

void TestBranchMerge::mergesAVeryDeepChain_data()
{
    QTest::addColumn<bool>("twins");
    QTest::newRow("one candidate on every level") << false;
    // Every level weighs its two candidates by their branches, down to the bottom.
    QTest::newRow("a twin leaf beside every level") << true;
}

void TestBranchMerge::mergesAVeryDeepChain()
{
    // Deeper than any call stack could follow one level per call.
    const int depth = 100000;
    QFETCH(bool, twins);
    // Builds one record line: level 2 and name "A" give "<!--2-->A" and a line end.
    const auto record = [](int level, const QString &themeName) {
        return QStringLiteral("<!--%1-->%2\n").arg(level).arg(themeName);
    };
    QString existing;
    QString loaded = record(1, QStringLiteral("Top"));
    // The loaded chain lies one level deeper because "Top" stands for the root. With a depth of 3
    // the document has A on levels 1 to 3, the loaded branch has A on 2 to 4 and "new" on 5.
    for (int level = 1; level <= depth; ++level) {
        existing += record(level, QStringLiteral("A"));
        loaded += record(level + 1, QStringLiteral("A"));
    }
    loaded += record(depth + 2, QStringLiteral("new"));
    // Each twin follows the chain on its level: the chain wins their tie.
    for (int level = depth; twins && level >= 1; --level)
        existing += record(level, QStringLiteral("A"));
    MergeDocument m;
    QuillData &doc = m.doc;
    doc.setUndoRedoEnabled(false);
    QVERIFY(loadUnder(doc, doc.root(), existing));
    QuillItem *branch = loadDetached(doc, loaded);
    const int counter = doc.itemCounter();
    doc.mergeBranch(doc.root(), branch);
    // The chain was matched level by level: only "new" moved in, at the bottom.
    QuillItem *bottom = doc.root();
    int levels = 0;
    while (QuillItem *first = bottom->firstChild()) {
        // With twins, a chain theme and its twin share a parent from the root down to the last A
        // but one. The last A has "new" as its single child.
        QCOMPARE(bottom->childCount(), twins && levels < depth ? 2 : 1);
        bottom = first;
        ++levels;
    }
    QCOMPARE(levels, depth + 1);
    QCOMPARE(name(bottom), QStringLiteral("new"));
    // The loaded theme, its top theme and the loaded chain are gone.
    QCOMPARE(doc.itemCounter(), counter - depth - 2);
    QCOMPARE(doc.findItem(branch), nullptr);
}

void TestBranchMerge::mergedThemesBelongToTheDocumentAfterUndoAndRedo_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("deep");
    // Here "Top" stands for the root and B moves in with its chain; in the next row L is a second
    // top theme, so "Top" moves in too and C must stay its mark.
    QTest::newRow("a chain under one top theme") << "<!--1-->Top\n<!--2-->B\n<!--3-->C\n<!--4-->D\n" << "D";
    QTest::newRow("a chain with a mark under two top themes")
        << "<!--1-->Top\n<!--2-->B\n<!--3mark1-->C\n<!--4-->D\n<!--1link1-->L\n" << "C";
}

// The load into the detached theme and the merge are two steps; both undone
// and redone, the merged themes are the document's again: their edits are
// recorded, and their marks outlive the history.
void TestBranchMerge::mergedThemesBelongToTheDocumentAfterUndoAndRedo()
{
    QFETCH(QString, loaded);
    QFETCH(QString, deep);
    MergeDocument m;
    QuillData &doc = m.doc;
    QuillItem *branch = doc.newItem();
    // Taken after newItem and before the load, so two undo calls must lead exactly back to this
    // count.
    const int stepsBefore = doc.getUndoStepCount();
    QVERIFY(loadUnder(doc, branch, loaded));
    doc.mergeBranch(doc.root(), branch);
    const QString merged = dumpTree(&doc);
    doc.undo();
    doc.undo();
    QCOMPARE(doc.getUndoStepCount(), stepsBefore);
    doc.redo();
    doc.redo();
    QCOMPARE(dumpTree(&doc), merged);
    QCOMPARE(checkConsistency(&doc), QString());
    QuillItem *theme = findByName(doc, deep);
    QVERIFY(theme);
    QCOMPARE(theme->owner(), &doc);
    const int steps = doc.getUndoStepCount();
    // The edit is wrapped in a series so that it counts as one step. A theme that no longer
    // belonged to the document would be renamed without adding one.
    doc.beginUndoSeries();
    theme->setText(QuillItem::colName, QStringLiteral("renamed"), true);
    doc.endUndoSeries();
    QCOMPARE(doc.getUndoStepCount(), steps + 1);
    // Once the history is gone the limboTree may go too; the marks are read from the document.
    doc.undoRedo()->clear();
    for (QuillItem *node = doc.root(); node; node = node->nextInBranch(doc.root()))
        doc.findMark(node);
    QCOMPARE(checkConsistency(&doc), QString());
}

QMR_TEST_MAIN(TestBranchMerge)
#include "tst_branchmerge.moc"
