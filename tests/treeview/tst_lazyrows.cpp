/*
 * Checks that the view makes rows on demand and keeps them in line with the document while
 * branches open and close, links share children, themes are enciphered, deleted, undone or loaded,
 * and a second view looks on. A placeholder, "*" in rowNames, stands for children whose rows are
 * not made yet; opening the row replaces it. For that reason tests open levels from the top down,
 * or validate a deep theme, before they ask for its row. Most finish with checkRows, which covers
 * the whole tree and the index, not just the rows the test touched.
 */
#include "qmrtest.h"

#include "treeviewtesthelpers.h"

#include "keyaction.h"
#include "linklistviewwidget.h"
#include "settingid.h"
#include "themeicons.h"
#include "undoredo.h"
#include "userevent.h"

#include <QAction>
#include <QToolButton>

using namespace TreeTest;
using DocTest::registerAs;

class TestLazyRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QmrTest::env().clearRecords(); }

    void openingTheRootMakesOneLevel();
    void validateMakesThePathOnly_data();
    void validateMakesThePathOnly();
    void linkRowTakesTheMarksChildren();
    void linkInsideItsMarksBranchStaysClosed();
    void closedEncryptedRowAsksForThePassword_data();
    void closedEncryptedRowAsksForThePassword();
    void deletedThemesTakeTheirRows_data();
    void deletedThemesTakeTheirRows();
    void undoTakesRowsOfCollapsedBranches();
    void aSecondViewKeepsTheFirstViewsHistory();
    void lockIsHeldUntilTheBracketCloses();
    void lookupsUseTheIndex();
    void collapsingAnAncestorMakesItCurrent();
    void expandAllLeavesLinksClosed();
    void collapseAllKeepsTheRootOpen();
    void expandCommandOpensTheCurrentRow();
    void typeButtonsSetTheKind_data();
    void typeButtonsSetTheKind();
    void typeButtonToolTipFollowsTheShortcut();
    void markedThemesAreRed();
    void indexingNumbersTheRows();
    void ensureVisibleEventScrollsToTheTheme();
    void clearLeavesAFreshRoot();
    void loadedFileShowsItsRows();
};

void TestLazyRows::initTestCase()
{
    // Needed by the spy on itemWillRemoved, whose argument is read back as a QuillItem pointer.
    qRegisterMetaType<QuillItem *>();
    pinLook();
    // Done before the first view is made, so that its actions find their texts and keys.
    TreeWidget::registerKeyActions();
    LinkListView::registerKeyActions();
}

void TestLazyRows::openingTheRootMakesOneLevel()
{
    TreeFixture f(false);
    QuillItem *a = f.add(f.doc.root(), "A");
    f.add(a, "a1");
    f.add(f.doc.root(), "B");
    f.makeView();
    // The Trash, A with an arrow for its child, B without one.
    QCOMPARE(rowNames(f.view->rootItem()), QStringList({"Trash", "A", "B"}));
    // A has a child, so it gets one placeholder; B has none and stays empty.
    QCOMPARE(rowNames(f.row("A")), QStringList({"*"}));
    QCOMPARE(rowNames(f.row("B")), QStringList());
    QVERIFY(f.view->rootItem()->isExpanded());
    // The root, the Trash, A and B. The placeholder is not indexed, and a1 has no row yet.
    QCOMPARE(f.view->indexedRowCount(), 4);
    QCOMPARE(f.view->currentTheme(), f.doc.root());
    QCOMPARE(checkRows(*f.view), QString());
    // Binding made the view no current view: nothing of another view's history goes.
    QCOMPARE(f.doc.currentView(), nullptr);
}

void TestLazyRows::validateMakesThePathOnly_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("childRows");
    // This mode makes nothing, and D lies below closed levels, so the result is null and the
    // expected child rows are not looked at.
    QTest::newRow("find only") << int(LinkListView::FindOnly) << false << QStringList();
    // Asking for the row alone still gives D its real child rows: the names are d1 and d2, not
    // "*".
    QTest::newRow("make the row") << int(LinkListView::MakeRow) << true << QStringList({"d1", "d2"});
    QTest::newRow("make child rows") << int(LinkListView::MakeChildRows) << true << QStringList({"d1", "d2"});
    QTest::newRow("make owned child rows") << int(LinkListView::MakeOwnedChildRows) << true
                                           << QStringList({"d1", "d2"});
}

void TestLazyRows::validateMakesThePathOnly()
{
    QFETCH(int, mode);
    QFETCH(bool, found);
    QFETCH(QStringList, childRows);
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A(B(C(D(d1,d2),C2),B2),A2),Z"));
    f.makeView();
    // D is four levels down: the children of the root exist already, those of A, B and C have to
    // be made on the way.
    ColorLinkListViewItem *row = f.view->validateItem(f.find("D"), mode);
    QCOMPARE(row != nullptr, found);
    if (found) {
        QCOMPARE(row->quillItem(), f.find("D"));
        QCOMPARE(rowNames(row), childRows);
        // The levels on the way, each with its siblings, and nothing beside them.
        QCOMPARE(rowNames(f.row("C")), QStringList({"D", "C2"}));
        QCOMPARE(rowNames(f.row("C2")), QStringList());
        QCOMPARE(rowNames(f.row("A2")), QStringList());
        QCOMPARE(rowNames(f.row("Z")), QStringList());
    }
    // Holds in the find-only case too, where the tree must be just as it was.
    QCOMPARE(checkRows(*f.view), QString());
    // A theme without a row is a normal answer to find only, not an error to report.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestLazyRows::linkRowTakesTheMarksChildren()
{
    TreeFixture f(false);
    QuillItem *mark = f.add(f.doc.root(), "M");
    f.add(mark, "m1");
    // The inner call returns m2, so m21 becomes its child and gives the moving branch a second
    // level.
    f.add(f.add(mark, "m2"), "m21");
    QuillItem *holder = f.add(f.doc.root(), "H");
    QuillItem *link = f.add(holder, "L");
    registerAs(f.doc, mark, 1);
    registerAs(f.doc, link, -1);
    f.makeView();
    f.row("M")->setExpanded(true);
    f.row("m2")->setExpanded(true);
    QCOMPARE(rowNames(f.row("M")), QStringList({"m1", "m2"}));
    // Puts the current row inside the branch that is about to change places, to show that it
    // survives the move.
    f.view->setCurrentItem(f.row("m21"));
    f.row("H")->setExpanded(true);
    ColorLinkListViewItem *linkRow = f.row("L");
    // L has no children of its own; the placeholder is there because its mark M has some.
    QCOMPARE(rowNames(linkRow), QStringList({"*"}));
    linkRow->setExpanded(true);
    // The same rows, under the link now; the mark's row holds a placeholder.
    QCOMPARE(rowNames(linkRow), QStringList({"m1", "m2"}));
    // Parent, open state and current theme are checked apart, since a rebuild under the link could
    // get the names right and lose the rest.
    QCOMPARE(f.row("m2")->parentItem(), linkRow);
    QVERIFY(f.row("m2")->isExpanded());
    QCOMPARE(rowNames(f.row("M")), QStringList({"*"}));
    // M had to close as well: an open row holding a placeholder would promise children it does not
    // show.
    QVERIFY(!f.row("M")->isExpanded());
    QCOMPARE(f.view->currentTheme(), f.find("m21"));
    QCOMPARE(checkRows(*f.view), QString());
    // The exchange works in both directions: opening the mark takes the rows back and leaves the
    // placeholder with the link.
    f.row("M")->setExpanded(true);
    QCOMPARE(rowNames(f.row("M")), QStringList({"m1", "m2"}));
    QCOMPARE(rowNames(f.row("L")), QStringList({"*"}));
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::linkInsideItsMarksBranchStaysClosed()
{
    TreeFixture f(false);
    QuillItem *mark = f.add(f.doc.root(), "M");
    QuillItem *inner = f.add(mark, "I");
    // The chain is M, I, L with L linking to M, so the children of M would include I, the very row
    // L hangs under.
    QuillItem *link = f.add(inner, "L");
    f.add(mark, "m2");
    registerAs(f.doc, mark, 1);
    registerAs(f.doc, link, -1);
    f.makeView();
    f.row("M")->setExpanded(true);
    f.row("I")->setExpanded(true);
    ColorLinkListViewItem *linkRow = f.row("L");
    QVERIFY(linkRow);
    QVERIFY(linkRow->isInLinkCycle());
    QCOMPARE(f.view->validateItem(link, LinkListView::MakeOwnedChildRows), nullptr);
    linkRow->setExpanded(true);
    QVERIFY(!linkRow->isExpanded());
    // The refused opening has not taken the rows away from the mark.
    QCOMPARE(rowNames(f.row("M")), QStringList({"I", "m2"}));
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::closedEncryptedRowAsksForThePassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opened");
    // An empty answer counts as Cancel, so the theme stays closed.
    QTest::newRow("cancelled") << QString() << false;
    QTest::newRow("right password") << "pw" << true;
}

void TestLazyRows::closedEncryptedRowAsksForThePassword()
{
    QFETCH(QString, password);
    QFETCH(bool, opened);
    Passwords passwords;
    TreeFixture f(false);
    QuillItem *secret = f.add(f.doc.root(), "Secret", "hidden text");
    f.add(secret, "inner");
    // Answers the question asked while enciphering. The answer for the opening is queued further
    // down, so the order of the two matters.
    passwords.answers.enqueue(QStringLiteral("pw"));
    f.doc.menuEncryptDecriptCurrent(secret);
    // As long as the password is remembered the theme is not closed and expanding would ask
    // nothing.
    f.doc.menuForgetPassword();
    QVERIFY(f.doc.isClosedCodedTheme(secret));
    f.makeView();
    // Drops what enciphering may have recorded, so that the count below belongs to the expansion.
    QmrTest::env().clearRecords();
    ColorLinkListViewItem *row = f.row("Secret");
    QCOMPARE(rowNames(row), QStringList({"*"}));
    passwords.answers.enqueue(password);
    row->setExpanded(true);
    // The first attempt opens nothing even with the right password: it deciphers and asks the user
    // to try again. The row is looked up afresh, so the check holds even if deciphering replaced
    // it.
    QVERIFY(!f.row("Secret")->isExpanded());
    QCOMPARE(f.doc.isClosedCodedTheme(secret), !opened);
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(boxes.at(0).text, QStringLiteral("Decryption completed. Try the action again"));
        // Neither the attempt nor the question has moved the current theme to the secret one.
        QCOMPARE(f.view->currentTheme(), f.doc.root());
        // The second attempt finds the theme deciphered and shows its child without another
        // password.
        f.row("Secret")->setExpanded(true);
        QCOMPARE(rowNames(f.row("Secret")), QStringList({"inner"}));
    }
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::deletedThemesTakeTheirRows_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("permanently");
    QTest::addColumn<QString>("nowCurrent");
    // The new current theme is the next sibling, else the previous one, else the parent: without b
    // it is c, without the last child c it is b, without the only child x it is B.
    QTest::newRow("current into the Trash") << "b" << "b" << false << "c";
    QTest::newRow("current for good") << "b" << "b" << true << "c";
    QTest::newRow("last child") << "c" << "c" << true << "b";
    QTest::newRow("only child") << "x" << "x" << true << "B";
    // The current theme goes along with an ancestor, so the choice starts from the deleted B,
    // whose next sibling is C, and not from x.
    QTest::newRow("branch holding the current") << "B" << "x" << true << "C";
    // The current theme is not touched, so it stays.
    QTest::newRow("another theme") << "c" << "b" << true << "b";
}

void TestLazyRows::deletedThemesTakeTheirRows()
{
    QFETCH(QString, deleted);
    QFETCH(QString, current);
    QFETCH(bool, permanently);
    QFETCH(QString, nowCurrent);
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A(a,b(x),c),B(x2),C"));
    f.find("x2")->setTextUR(QuillItem::colName, QStringLiteral("x"));
    // For a moment two themes are called x, so this one is reached through its parent. Afterwards
    // x means the child of B alone, as the data expects.
    f.find("b")->firstChild()->setTextUR(QuillItem::colName, QStringLiteral("bx"));
    f.makeView();
    QSignalSpy removed(f.view.get(), &LinkListView::itemWillRemoved);
    QVERIFY(f.view->setCurrentItem(f.view->validateItem(f.find(current), LinkListView::MakeRow)));
    QuillItem *theme = f.find(deleted);
    MarkedTreeItemList list{theme};
    // Says yes in case the deletion asks for confirmation.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    f.doc.deleteItems(&list, permanently);
    // A theme in the Trash still exists and may keep a row there; one deleted for good may not.
    QVERIFY(!f.view->rowOf(theme) || !permanently);
    QCOMPARE(DocTest::name(f.view->currentTheme()), nowCurrent);
    QVERIFY(removed.count() >= 1);
    // The first signal names the deleted theme itself, also when the current one lay deeper in its
    // branch.
    QCOMPARE(removed.first().first().value<QuillItem *>(), theme);
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::undoTakesRowsOfCollapsedBranches()
{
    TreeFixture f(false);
    QuillItem *a = f.add(f.doc.root(), "A");
    f.add(a, "a1");
    f.makeView();
    // The view's history from here on.
    f.view->lockData();
    f.view->unlockData();
    // Recorded as an undo step; the theme becomes a sibling after a1, with no row yet because A is
    // closed.
    QuillItem *made = f.doc.insertThemeBelow(f.find("a1"));
    made->setTextUR(QuillItem::colName, QStringLiteral("new"));
    f.row("A")->setExpanded(true);
    QVERIFY(f.view->rowOf(made));
    // Collapsing hides the rows of a1 and the new theme but does not remove them, which is what
    // makes the undo below dangerous for them.
    f.row("A")->setExpanded(false);
    // Undo takes the theme out without telling; the collapsed row held it.
    f.view->undo();
    QVERIFY(!f.view->rowOf(made));
    QCOMPARE(checkRows(*f.view), QString());
    // A new edit frees the theme the redo step kept: no row may point at it.
    f.doc.insertThemeBelow(f.find("A"));
    // The redo step is gone and its theme with it, so made must not be followed from here on; only
    // its absence from the rows is checked.
    QCOMPARE(f.doc.getRedoStepCount(), 0);
    f.row("A")->setExpanded(true);
    QCOMPARE(rowNames(f.row("A")), QStringList({"a1"}));
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::aSecondViewKeepsTheFirstViewsHistory()
{
    TreeFixture f;
    // Bound to the same document without window, parent or settings. Declared after f, so it is
    // destroyed first, while the document still exists.
    LinkListView second(nullptr, &f.doc, nullptr, nullptr);
    second.resize(200, 200);
    second.show();
    // Locking the data makes f.view the document's current view, and the undo history belongs to
    // that view.
    f.view->lockData();
    f.view->unlockData();
    f.doc.insertThemeBelow(f.doc.trashItem());
    // The inserted theme is the one step that has to survive what the second view does.
    QCOMPARE(f.doc.getUndoStepCount(), 1);
    // The second view brings its rows in line and paints: that is no use of the document.
    second.viewport()->repaint();
    QApplication::processEvents();
    QCOMPARE(f.doc.getUndoStepCount(), 1);
    // Had painting counted as use, the second view would be current here and the step of the first
    // one lost.
    QCOMPARE(f.doc.currentView(), f.view.get());
    // The Trash and the theme inserted after it: the second view follows the edit although it did
    // not make it.
    QCOMPARE(rowNames(second.rootItem()).size(), 2);
    QCOMPARE(checkRows(second), QString());
}

void TestLazyRows::lockIsHeldUntilTheBracketCloses()
{
    TreeFixture f;
    f.view->beginEditTree();
    // Brackets nest. The lock has to outlast the first end, when one of the two is still open, and
    // go with the second.
    f.view->beginEditTree();
    // These calls need the data locked themselves; inside a bracket they must not release the lock
    // on their return.
    f.view->getThemeType(f.doc.root());
    f.view->validateItem(f.doc.root(), LinkListView::MakeRow);
    QVERIFY(f.view->isDataLocked());
    f.view->endEditTree();
    QVERIFY(f.view->isDataLocked());
    f.view->endEditTree();
    QVERIFY(!f.view->isDataLocked());
    QVERIFY(f.doc.isEditTreeFinished());
    // Outside a bracket the same call leaves no lock behind.
    f.view->getThemeType(f.doc.root());
    QVERIFY(!f.view->isDataLocked());
}

void TestLazyRows::lookupsUseTheIndex()
{
    TreeFixture f(false);
    QuillItem *a = f.add(f.doc.root(), "A");
    QuillItem *b = f.add(a, "b");
    f.makeView();
    // A is still closed, so b has no row, and asking for it makes none.
    QCOMPARE(f.view->rowOf(b), nullptr);
    ColorLinkListViewItem *row = f.view->validateItem(b, LinkListView::MakeRow);
    QCOMPARE(f.view->rowOf(b), row);
    QCOMPARE(f.view->findRowOf(f.view->rootItem(), b), row);
    QCOMPARE(f.view->findRowOf(f.row("A"), b), row);
    // The search covers what lies below the given row, not the row itself.
    QCOMPARE(f.view->findRowOf(row, b), nullptr);
    // A row that goes leaves the index with it.
    f.view->deleteVisualItem(f.row("A"));
    // The row of b went as part of A's branch, so its entry must go too, or the index would point
    // at a deleted row.
    QCOMPARE(f.view->rowOf(b), nullptr);
    QCOMPARE(f.view->rowOf(a), nullptr);
    // The deletion above concerned rows, not themes: A is still in the document, so its row has to
    // be made again before the two agree.
    f.view->updateVisualBranch(f.view->rootItem(), false);
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::collapsingAnAncestorMakesItCurrent()
{
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A(B(c))"));
    f.makeView();
    QVERIFY(f.view->setCurrentItem(f.view->validateItem(f.find("c"), LinkListView::MakeRow)));
    // Opens both levels explicitly, so that closing A really hides the current row c.
    f.row("A")->setExpanded(true);
    f.row("B")->setExpanded(true);
    f.row("A")->setExpanded(false);
    // A itself becomes current, not B, which lies in the closed branch as well.
    QCOMPARE(f.view->currentTheme(), f.find("A"));
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::expandAllLeavesLinksClosed()
{
    TreeFixture f(false);
    // M and its link L lie in different branches, so expanding B meets the link without being
    // inside the mark.
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("M(m1(m11)),B(b1(b11),L)"));
    registerAs(f.doc, f.find("M"), 1);
    registerAs(f.doc, f.find("L"), -1);
    f.makeView();
    QVERIFY(f.view->setCurrentItem(f.row("B")));
    // Works on the branch of the current row, B; M is outside it and stays closed below.
    f.view->menuExpandAll();
    QVERIFY(f.row("B")->isExpanded());
    QVERIFY(f.row("b1")->isExpanded());
    QCOMPARE(rowNames(f.row("b1")), QStringList({"b11"}));
    // Opening the link would pull the children away from the row of M, so expanding a whole branch
    // passes links by.
    QVERIFY(!f.row("L")->isExpanded());
    QCOMPARE(rowNames(f.row("L")), QStringList({"*"}));
    QVERIFY(!f.row("M")->isExpanded());
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::collapseAllKeepsTheRootOpen()
{
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A(a(a1)),B(b)"));
    f.makeView();
    QVERIFY(f.view->setCurrentItem(f.view->rootItem()));
    // The root is current, so this opens the whole tree.
    f.view->menuExpandAll();
    QVERIFY(f.row("A")->isExpanded());
    QVERIFY(f.row("a")->isExpanded());
    QVERIFY(f.row("B")->isExpanded());
    f.view->menuCollapseAll();
    QVERIFY(f.view->rootItem()->isExpanded());
    QVERIFY(!f.row("A")->isExpanded());
    // Inner rows are closed too, so opening A again would show a closed and not with its old
    // state.
    QVERIFY(!f.row("a")->isExpanded());
    QVERIFY(!f.row("B")->isExpanded());
    QCOMPARE(f.view->currentTheme(), f.doc.root());
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::expandCommandOpensTheCurrentRow()
{
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A(a1,a2)"));
    f.makeView();
    QAction *expand = f.view->expandAction();
    QVERIFY(expand);
    QCOMPARE(expand->text(), QStringLiteral("Expand"));
    // Text and key come from the actions registered in initTestCase.
    QCOMPARE(expand->shortcut(), QKeySequence(Qt::Key_Right));
    // The action must be among the widget's own for its key to work there.
    QVERIFY(f.view->actions().contains(expand));
    // The tree's own current row: no rows are made for it.
    f.view->QTreeWidget::setCurrentItem(f.row("A"));
    // Still the placeholder: the base class's function changes the current row without the view's
    // own handling. The command must make the child rows itself.
    QCOMPARE(rowNames(f.row("A")), QStringList({"*"}));
    expand->trigger();
    QVERIFY(f.row("A")->isExpanded());
    QCOMPARE(rowNames(f.row("A")), QStringList({"a1", "a2"}));
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::typeButtonsSetTheKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<bool>("branchQuestion");
    QTest::newRow("plain to rich") << int(TextPlain) << int(TextRich) << false;
    QTest::newRow("plain to table") << int(TextPlain) << int(TextTable) << false;
    // Pressing the button of the kind a theme already has offers to set the whole branch to it;
    // pressing another changes the theme alone, without a question.
    QTest::newRow("rich again: the branch") << int(TextRich) << int(TextRich) << true;
    QTest::newRow("html again: the branch") << int(TextHtml) << int(TextHtml) << true;
}

void TestLazyRows::typeButtonsSetTheKind()
{
    QFETCH(int, kind);
    QFETCH(int, pressed);
    QFETCH(bool, branchQuestion);
    TreeFixture f(false);
    QuillItem *a = f.add(f.doc.root(), "A");
    QuillItem *child = f.add(a, "a1");
    // Set before the view exists, so that the pane starts out with this kind.
    f.doc.setThemeTypeRaw(a, kind);
    f.makeView();
    LinkListViewWidget *pane = f.view->typePane();
    QVERIFY(pane);
    QCOMPARE(f.view->parentWidget(), pane);
    QVERIFY(f.view->setCurrentItem(f.row("A")));
    // Queued in every case, though just the two with a branch question use it.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    pane->typeButton(pressed)->click();
    QCOMPARE(f.doc.getThemeType(a), pressed);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), branchQuestion ? 1 : 0);
    // The child follows when the question was asked and answered yes; otherwise it stays plain.
    QCOMPARE(f.doc.getThemeType(child), branchQuestion ? pressed : int(TextPlain));
    // One click hands the focus to the description once, with or without a question.
    QCOMPARE(f.window.focusRequests, 1);
}

void TestLazyRows::typeButtonToolTipFollowsTheShortcut()
{
    // Belongs to the main window, so initTestCase does not register it. It has to be there before
    // the fixture makes the button.
    KeyAction::addKeyAction(QStringLiteral("ThemeAsTable"), QStringLiteral("Theme as table"),
                            {QKeySequence(QStringLiteral("Ctrl+T"))}, kacMainWindow, kagMainWindow, true);
    TreeFixture f;
    QToolButton *button = f.view->typePane()->typeButton(TextTable);
    // The wording is the button's own, not the action's text "Theme as table"; just the key comes
    // from the action.
    QVERIFY(button->toolTip().contains(QStringLiteral("Set as table")));
    QVERIFY(button->toolTip().contains(QStringLiteral("Ctrl+T")));
    QVERIFY(setKeyActionKeys(QStringLiteral("ThemeAsTable"), {QKeySequence(QStringLiteral("Ctrl+Shift+T"))},
                             kacMainWindow));
    // "Ctrl+T" does not contain the new key text, so an outdated tooltip cannot pass.
    QVERIFY(button->toolTip().contains(QStringLiteral("Ctrl+Shift+T")));
    // A button whose action has no key here shows none.
    QVERIFY(!f.view->typePane()->typeButton(TextRich)->toolTip().contains(QStringLiteral("Ctrl")));
}

void TestLazyRows::markedThemesAreRed()
{
    TreeFixture f(false);
    f.add(f.doc.root(), "A");
    f.makeView();
    ColorLinkListViewItem *row = f.row("A");
    const QVariant before = row->data(0, Qt::ForegroundRole);
    f.view->markedThemes().append(f.find("A"));
    // Appending to the list does not touch the row; its colour has to be brought up to date.
    f.view->updateRowColor(row);
    QVERIFY(row->isColored());
    QCOMPARE(row->foreground(0).color(), QColor(255, 0, 0));
    f.view->markedThemes().clear();
    // The general refresh must also take the colour off rows that are no longer marked, and give
    // back the one they had before.
    f.view->dataChangedLLV();
    QVERIFY(!row->isColored());
    QCOMPARE(row->data(0, Qt::ForegroundRole), before);
}

void TestLazyRows::indexingNumbersTheRows()
{
    TreeFixture f(false);
    f.add(f.doc.root(), "A");
    f.add(f.doc.root(), "B");
    f.makeView();
    f.view->setIndexing(true);
    // Follows each switch of the numbering, so that the row texts are written anew.
    f.view->dataChangedLLV();
    // Numbers count the siblings from 1, the Trash included, so A is 2.
    QCOMPARE(rowNames(f.view->rootItem()), QStringList({"1. Trash", "2. A", "3. B"}));
    f.view->setIndexing(false);
    f.view->dataChangedLLV();
    QCOMPARE(rowNames(f.view->rootItem()), QStringList({"Trash", "A", "B"}));
}

void TestLazyRows::ensureVisibleEventScrollsToTheTheme()
{
    TreeFixture f(false);
    QuillItem *parent = f.doc.root();
    // Each theme is the child of the one before. With the 13 pixel font, 60 levels take at least
    // 780 pixels, more than the window's 600, so the last can be seen only after scrolling.
    for (int i = 0; i < 60; ++i)
        parent = f.add(parent, QStringLiteral("level %1").arg(i));
    f.makeView();
    // Row positions mean something only in a view that has been laid out.
    f.show();
    // The event carries no theme; the view takes it from here when the event arrives, so this must
    // come first.
    f.view->setEnsureVisibleTheme(parent);
    cet_ENSURE_VISIBLE event;
    // Sent, not posted, so it has been handled when the call returns and the row can be asked for
    // at once.
    QCoreApplication::sendEvent(f.view.get(), &event);
    ColorLinkListViewItem *row = f.view->rowOf(parent);
    // The chain was closed, so handling the event also had to make the rows of all levels above.
    QVERIFY(row);
    const QRect rect = f.view->visualItemRect(row);
    QVERIFY(rect.top() >= 0);
    QVERIFY(rect.bottom() <= f.view->viewport()->height());
    // The request is used up, so a later event does not scroll back to the same theme.
    QCOMPARE(f.view->ensureVisibleTheme(), nullptr);
}

void TestLazyRows::clearLeavesAFreshRoot()
{
    TreeFixture f(false);
    f.add(f.add(f.doc.root(), "A"), "a");
    f.makeView();
    f.row("A")->setExpanded(true);
    f.view->clear();
    QVERIFY(f.view->rootItem());
    // The root is read from the document after clearing, so the row must show the root that is
    // valid now.
    QCOMPARE(f.view->rootItem()->quillItem(), f.doc.root());
    // Clearing leaves a usable start, the root with its Trash, and not an empty widget; A and its
    // child are gone.
    QCOMPARE(rowNames(f.view->rootItem()), QStringList({"Trash"}));
    QCOMPARE(f.view->currentTheme(), f.doc.root());
    QVERIFY(!f.view->isDataLocked());
    QCOMPARE(checkRows(*f.view), QString());
}

void TestLazyRows::loadedFileShowsItsRows()
{
    TreeFixture f(false);
    DocTest::buildShape(f.doc, f.doc.root(), QStringLiteral("A(a1,a2),B"));
    f.makeView();
    const QString path = QmrTest::env().tempPath(QStringLiteral("rows.qmr"));
    // Saving returns 0 on success.
    QCOMPARE(f.view->saveDataToFile(path, 0), 0);
    // Made without a document; loading gives it one, which quillData returns below.
    LinkListView reader(nullptr, nullptr, nullptr, nullptr);
    QVERIFY(reader.loadData(path, nullptr, 0, nullptr, nullptr, true) >= 1);
    // Lets events posted during loading run before the rows are looked at.
    QApplication::processEvents();
    QVERIFY(reader.rootItem()->isExpanded());
    QCOMPARE(rowNames(reader.rootItem()), QStringList({"Trash", "A", "B"}));
    // A loaded document gets one level of rows, just like one built in memory: A has its arrow,
    // while a1 and a2 have no rows yet.
    QCOMPARE(rowNames(reader.rowOf(DocTest::findByName(*reader.quillData(), QStringLiteral("A")))),
             QStringList({"*"}));
    QCOMPARE(checkRows(reader), QString());
}

QMR_TEST_MAIN(TestLazyRows)
#include "tst_lazyrows.moc"
