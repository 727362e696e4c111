/*
 * Tests single rows of the tree and the free functions around them: neighbours, moving, link
 * cycles, colouring, branch membership and theme lists. The tests with a view build the document
 * from a shape such as "A(a,b)", make the view, and then expand or validate until the rows they
 * want exist. Reported errors are read from the boxes the test environment records, so their
 * number and order count. The record is emptied before each test and each data row, which keeps
 * one case from spoiling the next.
 */
#include "qmrtest.h"

#include "treeviewtesthelpers.h"

using namespace TreeTest;

class TestColorLinkListViewItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A QSignalSpy can store signal arguments of this pointer type once it is registered.
        qRegisterMetaType<ColorLinkListViewItem *>();
        pinLook();
    }
    void init() { QmrTest::env().clearRecords(); }

    void siblingsAtTheEnds_data();
    void siblingsAtTheEnds();
    void siblingsOfARowOutsideATree();
    void moveToIndexKeepsCurrentAndOpenRows_data();
    void moveToIndexKeepsCurrentAndOpenRows();
    void moveToALargerIndexIsReported();
    void linkCycles_data();
    void linkCycles();
    void themeLists();
    void markingTwiceKeepsTheSavedColour();
    void rowsInOwnBranch();
};

void TestColorLinkListViewItem::siblingsAtTheEnds_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("last");
    // A dash stands for no row, the empty string for the root row. The last sibling may be the row
    // itself: for c, the last of a, b, c, it is c.
    QTest::newRow("first child") << "a" << "-" << "b" << "c";
    QTest::newRow("middle child") << "b" << "a" << "c" << "c";
    QTest::newRow("last child") << "c" << "b" << "-" << "c";
    // The root has no neighbours, yet it is its own last sibling.
    QTest::newRow("the root row") << "" << "-" << "-" << "";
}

void TestColorLinkListViewItem::siblingsAtTheEnds()
{
    QFETCH(QString, row);
    QFETCH(QString, previous);
    QFETCH(QString, next);
    QFETCH(QString, last);
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A(a,b,c)"));
    f.makeView();
    // The rows a, b and c come into being here; until then A holds a placeholder.
    f.row("A")->setExpanded(true);
    ColorLinkListViewItem *item = row.isEmpty() ? f.view->rootItem() : f.row(row);
    const auto nameOf = [&](const ColorLinkListViewItem *sibling) {
        if (!sibling)
            return QStringLiteral("-");
        // The root is recognised by its pointer, because the data names it with an empty string
        // and not with its text.
        return sibling == f.view->rootItem() ? QString() : sibling->text(0);
    };
    QCOMPARE(nameOf(item->prevSibling()), previous);
    QCOMPARE(nameOf(item->nextSibling()), next);
    QCOMPARE(nameOf(item->lastSibling()), last);
    // Reaching the end of a row of siblings is an ordinary answer and raises no box, unlike asking
    // a row that is in no tree.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestColorLinkListViewItem::siblingsOfARowOutsideATree()
{
    // The cast picks the constructor that takes a tree widget; the null leaves the row outside any
    // tree.
    ColorLinkListViewItem loose(static_cast<QTreeWidget *>(nullptr));
    QCOMPARE(loose.prevSibling(), nullptr);
    QCOMPARE(loose.nextSibling(), nullptr);
    QCOMPARE(loose.lastSibling(), nullptr);
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    // Each of the three calls reports once, and the boxes lie in the order of the calls, so
    // reordering the calls above would break the indexes below.
    QCOMPARE(boxes.size(), 3);
    QVERIFY(boxes.at(0).text.contains(QStringLiteral("24003")));
    QVERIFY(boxes.at(1).text.contains(QStringLiteral("24013")));
    QVERIFY(boxes.at(2).text.contains(QStringLiteral("24006")));
}

void TestColorLinkListViewItem::moveToIndexKeepsCurrentAndOpenRows_data()
{
    QTest::addColumn<QString>("moved");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("order");
    // Indexes count the Trash, which stands at 0: C moves from 3 to 1 and lands before A.
    QTest::newRow("another row") << "C" << 1 << QStringList({"Trash", "C", "A", "B"});
    // A moves from 1 to 0 and takes the current row x, two levels below it, along.
    QTest::newRow("the branch of the current row") << "A" << 0 << QStringList({"A", "Trash", "B", "C"});
}

void TestColorLinkListViewItem::moveToIndexKeepsCurrentAndOpenRows()
{
    QFETCH(QString, moved);
    QFETCH(int, index);
    QFETCH(QStringList, order);
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A(a1(x),a2(y)),B,C"));
    f.makeView();
    f.row("A")->setExpanded(true);
    f.row("a1")->setExpanded(true);
    QVERIFY(f.view->setCurrentItem(f.row("x")));
    // Set up after x became current, so that it counts the move's signals alone.
    QSignalSpy changes(f.view.get(), &LinkListView::themeChanged);
    f.row(moved)->moveToIndex(index);
    QCOMPARE(rowNames(f.view->rootItem()), order);
    QCOMPARE(f.view->currentVisualItem(), f.row("x"));
    QCOMPARE(f.view->currentTheme(), f.find("x"));
    // Taking an item out of a QTreeWidget can shift the current row and closes the rows in its
    // branch. The move has to restore both without announcing a change of theme on the way.
    QCOMPARE(changes.count(), 0);
    QVERIFY(f.row("A")->isExpanded());
    QVERIFY(f.row("a1")->isExpanded());
    // Has a child but was closed before, so restoring must not open it.
    QVERIFY(!f.row("a2")->isExpanded());
}

void TestColorLinkListViewItem::moveToALargerIndexIsReported()
{
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A,B"));
    f.makeView();
    // With the Trash at 0, A stands at 1 and B at 2, so 2 is beyond A's own place. The row still
    // moves, behind B, and a single box tells of it.
    f.row("A")->moveToIndex(2);
    QCOMPARE(rowNames(f.view->rootItem()), QStringList({"Trash", "B", "A"}));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QStringLiteral("moveToIndex")));
}

void TestColorLinkListViewItem::linkCycles_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("cycle");
    QTest::newRow("ordinary row") << "o" << false;
    QTest::newRow("link below its mark") << "L1" << true;
    QTest::newRow("link below another link of its mark") << "L3" << true;
    QTest::newRow("link elsewhere") << "L2" << false;
    QTest::newRow("the mark itself") << "M" << false;
}

void TestColorLinkListViewItem::linkCycles()
{
    QFETCH(QString, row);
    QFETCH(bool, cycle);
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("M(o(L1)),H(L2)"));
    // Here 1 registers the mark and -1 a link to it.
    DocTest::registerAs(f.doc, f.find("M"), 1);
    DocTest::registerAs(f.doc, f.find("L1"), -1);
    DocTest::registerAs(f.doc, f.find("L2"), -1);
    QuillItem *third = f.add(f.find("o"), QStringLiteral("L3"));
    DocTest::registerAs(f.doc, third, -1);
    f.makeView();
    f.row("H")->setExpanded(true);
    // L3 shows up below the link row L2 once L2 shows the mark's children.
    f.row("L2")->setExpanded(true);
    // The row of o now hangs below L2, so L1 and L3 appear under a link of their mark and not
    // under the row of M. They count as cycles all the same: opening either would have to show o
    // inside o.
    f.row("o")->setExpanded(true);
    ColorLinkListViewItem *item = f.row(row);
    // Makes sure the expansions above really produced the row before it is used.
    QVERIFY(item);
    QCOMPARE(item->isInLinkCycle(), cycle);
    QCOMPARE(checkRows(*f.view), QString());
}

void TestColorLinkListViewItem::themeLists()
{
    QuillItem a;
    QuillItem b;
    QList<QuillItem *> list;
    addToItemList(list, &a);
    // Adding a theme that is already listed changes nothing.
    addToItemList(list, &a);
    addToItemList(list, &b);
    QCOMPARE(list, (QList<QuillItem *>{&a, &b}));
    // A plain append goes round that check and leaves a in the list twice; the removal takes both
    // and returns 2.
    list.append(&a);
    QCOMPARE(removeFromItemList(list, &a), 2);
    QCOMPARE(list, QList<QuillItem *>{&b});
    QCOMPARE(removeFromItemList(list, &a), 0);
    // A null list is accepted. The next call may empty the list but must not delete its themes, as
    // b lives on the stack.
    clearItemListChecked(nullptr);
    clearItemListChecked(&list);
    QVERIFY(list.isEmpty());
}

void TestColorLinkListViewItem::markingTwiceKeepsTheSavedColour()
{
    TreeFixture f(false);
    f.add(f.doc.root(), QStringLiteral("A"));
    f.makeView();
    ColorLinkListViewItem *row = f.row("A");
    // Kept as a QVariant, so that "no colour of its own" is compared as well as a set colour.
    const QVariant plain = row->data(0, Qt::ForegroundRole);
    row->setColored(true);
    // The second call must not save the mark colour as the row's own, or switching off would leave
    // the row marked.
    row->setColored(true);
    row->setColored(false);
    QVERIFY(!row->isColored());
    QCOMPARE(row->data(0, Qt::ForegroundRole), plain);
}

void TestColorLinkListViewItem::rowsInOwnBranch()
{
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A(B(C)),D"));
    f.makeView();
    // Makes the rows of A and B on the way to C, which the row lookups below rely on.
    ColorLinkListViewItem *c = f.view->validateItem(f.find("C"), LinkListView::MakeRow);
    // A theme counts as part of its own branch.
    QVERIFY(isInOwnBranch(c, f.find("C")));
    QVERIFY(isInOwnBranch(c, f.find("A")));
    QVERIFY(!isInOwnBranch(c, f.find("D")));
    // A null row or a null branch gives false, so callers may pass a lookup that found nothing.
    QVERIFY(!isInOwnBranch(nullptr, f.find("A")));
    QVERIFY(isRowInBranch(c, f.row("B")));
    QVERIFY(!isRowInBranch(c, nullptr));
    // Row against row this time, and in one direction: the ancestor is the object, the descendant
    // the argument.
    QVERIFY(f.row("A")->isAncestorOf(c));
    QVERIFY(!c->isAncestorOf(f.row("A")));
}

// The Q_OBJECT class is defined in a source file, so the moc output has to be included after it.
QMR_TEST_MAIN(TestColorLinkListViewItem)
#include "tst_colorlinklistviewitem.moc"
