/*
 * Drives cut, copy, paste, link and delete in the tree view through short text scripts, then
 * compares the tree, the message boxes and the marks with expected text. Each test builds its own
 * CommandFixture, whose tree starts as Trash,A(a1,a2,a3),B(b1),C(L),D with L a link to B. An empty
 * string from f.run() is taken as success. Answers to questions are queued as yes or no steps, so
 * they stand before the command that asks. The clipboard outlives a fixture, which is why it is
 * emptied before each test.
 */
#include "treecommandtesthelpers.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace TreeTest;

namespace {

// The clipboard belongs to QGuiApplication, so callers must not delete it, and it can be asked for
// only while the application object exists.
QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a test with its table by
// the _data suffix, so renaming one of the two without the other leaves the test without rows.
class TestTreeClipboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void copyKeepsTheBranchAsItWas();
    void statusTextShowsCutAndCopy_data();
    void statusTextShowsCutAndCopy();
    void cutIntoItsOwnBranchIsRefused();
    void pasteLinkAfterCutAndPaste();
    void markedThemesAsLinks_data();
    void markedThemesAsLinks();
    void clipboardCopyPastesInAnotherDocument();
    void clipboardPasteTakesOnlyBranchText_data();
    void clipboardPasteTakesOnlyBranchText();
    void declinedClipboardCopyKeepsTheMarks_data();
    void declinedClipboardCopyKeepsTheMarks();
    void declinedDeleteKeepsTheRows();
    void deleteAsksAboutOpenLeaves_data();
    void deleteAsksAboutOpenLeaves();
    void clearTrashAsksAboutOpenLeaves_data();
    void clearTrashAsksAboutOpenLeaves();
    void deleteForGoodAsksAboutTheLeavesOfLinks_data();
    void deleteForGoodAsksAboutTheLeavesOfLinks();
    void deleteOnTheTrashClearsIt_data();
    void deleteOnTheTrashClearsIt();
    void deleteMarkedThemes();
    void goToTrashOpensIt();
};

// Runs once. The commands must be registered before the first fixture looks them up by name.
void TestTreeClipboard::initTestCase()
{
    qRegisterMetaType<QuillItem *>();
    pinLook();
    registerTreeCommands();
}

// Runs before each test and again before each data row, so boxes or clipboard text left by one row
// cannot satisfy the checks of the next.
void TestTreeClipboard::init()
{
    QmrTest::env().clearRecords();
    clipboard()->clear();
}

// A copy is held as text besides the pointer to the copied theme. The paste is built from that
// text, so it shows the theme as it was at the time of Copy.
void TestTreeClipboard::copyKeepsTheBranchAsItWas()
{
    CommandFixture f;
    f.find("a2")->setTextUR(QuillItem::colText, QStringLiteral("two #1"));
    QCOMPARE(f.run("Copy@a2"), QString());
    QCOMPARE(f.view->copyItem(), f.find("a2"));
    QCOMPARE(f.view->copyItemName(), QStringLiteral("a2"));
    // Data-file text of the branch, "#" single as in every text made in memory.
    const QString buffer = f.view->copyBufferText();
    // In the buffer a theme's tag ends in "-->", followed by its name, a line break and its text.
    QVERIFY2(buffer.contains(QStringLiteral("-->a2\ntwo #1")), qPrintable(buffer));
    // A later change of the copied theme does not reach the paste.
    f.find("a2")->setTextUR(QuillItem::colText, QStringLiteral("changed"));
    QCOMPARE(f.run("InsertOrdinar@D"), QString());
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,a2,a3),B(b1),C(L),D(a2)"));
    QCOMPARE(f.find("D")->firstChild()->getText(QuillItem::colText), QStringLiteral("two #1"));
    // Two themes are called a2 now. find() gives the one under A, so the pasted one has to be
    // reached through D.
    QVERIFY(f.find("D")->firstChild() != f.find("a2"));
}

// The status is the current theme's name, followed in brackets by what waits for a paste: a name
// for a single theme, a count for marked ones. The latest cut or copy wins, so Copy@a1 followed by
// Cut@a2 shows only a2.
void TestTreeClipboard::statusTextShowsCutAndCopy_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing cut or copied") << "go@a2" << "a2";
    QTest::newRow("one theme copied") << "Copy@a2 go@D" << "D[for copy - a2]";
    QTest::newRow("one theme cut") << "Cut@a2 go@D" << "D[for cut - a2]";
    QTest::newRow("marked themes copied") << "mark@a1 mark@a3 yes Copy@D" << "D[for copy - 2 themes]";
    QTest::newRow("marked themes cut") << "mark@a1 mark@a2 mark@a3 yes Cut@D" << "D[for cut - 3 themes]";
    QTest::newRow("cut after copy") << "Copy@a1 Cut@a2 go@D" << "D[for cut - a2]";
    // A declined question leaves nothing to paste, not even D, the theme the command was given.
    QTest::newRow("declined cut of marks") << "mark@a1 no Cut@D" << "D";
}

void TestTreeClipboard::statusTextShowsCutAndCopy()
{
    QFETCH(QString, script);
    QFETCH(QString, status);
    CommandFixture f;
    QCOMPARE(f.run(script), QString());
    QCOMPARE(f.view->getStatusText(), status);
}

// Pasting A into its own child a1 would make A a descendant of itself. The refusal must change
// neither the tree nor the pending cut.
void TestTreeClipboard::cutIntoItsOwnBranchIsRefused()
{
    CommandFixture f;
    QCOMPARE(f.run("Cut@A Paste@a1"), QString());
    QCOMPARE(f.boxTexts(), QStringList({"Cannot do it"}));
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,a2,a3),B(b1),C(L),D"));
    // The cut stays for a paste elsewhere.
    QCOMPARE(f.view->cutItem(), f.find("A"));
    QCOMPARE(f.run("Paste@D"), QString());
    QCOMPARE(f.tree(), QStringLiteral("Trash,B(b1),C(L),D(A(a1,a2,a3))"));
    QCOMPARE(checkRows(*f.view), QString());
}

// Pasting a cut theme ends the cut and makes the moved theme the copied one, so a link to it can
// follow without another Copy.
void TestTreeClipboard::pasteLinkAfterCutAndPaste()
{
    CommandFixture f;
    QCOMPARE(f.run("Cut@a2 Paste@D PasteLinkTheme@B"), QString());
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,a3),B(b1,a2),C(L),D(a2)"));
    // D was empty and B held only b1, so the moved theme is D's first child and the link is B's
    // last.
    QuillItem *moved = f.find("D")->firstChild();
    QuillItem *link = f.find("B")->lastChild();
    QVERIFY(link->isLink());
    QCOMPARE(f.doc.findMark(link), moved);
    QCOMPARE(f.view->cutItem(), nullptr);
    QCOMPARE(f.view->copyItem(), moved);
}

// The order follows from placing the links one by one at the same spot. Into the top each new link
// goes before the last one, giving a3,a2,a1; above D each lands directly before D, giving
// a1,a2,a3,D; below D each lands directly after it, giving D,a3,a2,a1.
void TestTreeClipboard::markedThemesAsLinks_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("tree");
    QTest::newRow("link (into, bottom)") << "InsertLink@D" << "Trash,A(a1,a2,a3),B(b1),C(L),D(a1,a2,a3)";
    QTest::newRow("into, bottom") << "InsertLinkIntoBottom@D" << "Trash,A(a1,a2,a3),B(b1),C(L),D(a1,a2,a3)";
    QTest::newRow("into, top") << "InsertLinkIntoTop@D" << "Trash,A(a1,a2,a3),B(b1),C(L),D(a3,a2,a1)";
    QTest::newRow("above") << "InsertLinkAbove@D" << "Trash,A(a1,a2,a3),B(b1),C(L),a1,a2,a3,D";
    QTest::newRow("below") << "InsertLinkBelow@D" << "Trash,A(a1,a2,a3),B(b1),C(L),D,a3,a2,a1";
}

void TestTreeClipboard::markedThemesAsLinks()
{
    QFETCH(QString, command);
    QFETCH(QString, tree);
    CommandFixture f;
    QCOMPARE(f.run("mark@a1 mark@a2 mark@a3 yes Copy@D"), QString());
    QCOMPARE(f.view->copyCount(), 3);
    QVERIFY(f.view->markedThemes().isEmpty());
    // Marked themes are linked only through the popup.
    QCOMPARE(f.run("PasteLinkTheme@D"), QString());
    // The boxes add up over the runs of one fixture, so the question of the earlier Copy is still
    // the first entry.
    QCOMPARE(f.boxTexts(), QStringList({"Copy marked themes?", "Cannot do it"}));
    QCOMPARE(f.run(command), QString());
    QCOMPARE(f.tree(), tree);
    for (const char *marked : {"a1", "a2", "a3"})
        QVERIFY(f.find(marked)->isMark());
    QCOMPARE(checkRows(*f.view), QString());
    QCOMPARE(DocTest::checkConsistency(&f.doc), QString());
    // One undo must take back all three links and also the marks they made of a1, a2 and a3,
    // leaving B and L as the only pair in the registry.
    f.view->undo();
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,a2,a3),B(b1),C(L),D"));
    QCOMPARE(f.registry(), QStringLiteral("1 M=B L=L"));
}

void TestTreeClipboard::clipboardCopyPastesInAnotherDocument()
{
    // Another running program has a document of its own and reads the same clipboard.
    CommandFixture first;
    // The line break, the single and double "#" and the tab are characters that a text format may
    // have to escape; all must come back unchanged in the second document.
    first.find("a2")->setTextUR(QuillItem::colText, QStringLiteral("two\n#1 ## and a tab\there"));
    first.add(first.find("a2"), QStringLiteral("a21"), QStringLiteral("deeper"));
    QCOMPARE(first.run("CopyThemesToClipboard@a2"), QString());
    CommandFixture second;
    QCOMPARE(second.run("PasteThemesFromClipboard@D"), QString());
    QCOMPARE(second.tree(), QStringLiteral("Trash,A(a1,a2,a3),B(b1),C(L),D(a2(a21))"));
    QuillItem *pasted = second.find("D")->firstChild();
    QCOMPARE(pasted->getText(QuillItem::colText), first.find("a2")->getText(QuillItem::colText));
    QCOMPARE(pasted->firstChild()->getText(QuillItem::colText), QStringLiteral("deeper"));
    QCOMPARE(checkRows(*second.view), QString());
    QCOMPARE(DocTest::checkConsistency(&second.doc), QString());
}

// Text is accepted when it starts with a theme's tag, or with a table headers line that a theme
// follows. The levels 0 and 1 both do as a start. Other text must be refused as a whole, even when
// a good theme comes later in it.
void TestTreeClipboard::clipboardPasteTakesOnlyBranchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("plain words") << "plain words" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("text before the first tag") << "words\n<!--1-->x\n" << false;
    QTest::newRow("a whole data file with its header")
        << "<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--1-->x\n" << false;
    QTest::newRow("header lines only") << "<!--|TableHeaders=-->\n" << false;
    QTest::newRow("a broken tag") << "<!--1[32.13.2020-->x\n" << false;
    QTest::newRow("a negative level") << "<!---1-->x\n" << false;
    QTest::newRow("a branch") << "<!--0-->x\ntext\n<!--1-->y\n" << true;
    QTest::newRow("a branch after table headers") << "<!--|TableHeaders=-->\n<!--1-->x\n" << true;
    // Pads a valid branch to one character beyond the limit. The first line has 10 characters, so
    // a limit of N adds N - 10 + 1 letters and gives N + 1 in all. Only the size can then be the
    // cause of the refusal.
    QString large = QStringLiteral("<!--1-->x\n");
    large += QString(LinkListView::clipboardPasteLimit() - large.size() + 1, QLatin1Char('a'));
    QTest::newRow("a branch beyond the size limit") << large << false;
}

void TestTreeClipboard::clipboardPasteTakesOnlyBranchText()
{
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    CommandFixture f;
    clipboard()->setText(text);
    // Taken before the paste, so that a refused one can be shown to have left the document as it
    // was.
    const QString before = DocTest::dumpTree(&f.doc);
    QCOMPARE(f.run("PasteThemesFromClipboard@D"), QString());
    if (pasted) {
        QCOMPARE(f.boxTexts(), QStringList());
        QCOMPARE(f.find("D")->firstChild()->getText(QuillItem::colName), QStringLiteral("x"));
        QCOMPARE(checkRows(*f.view), QString());
        return;
    }
    // Nothing else is read as the text of the theme pasted into.
    QCOMPARE(f.boxTexts(), QStringList({"Cannot do it"}));
    QCOMPARE(DocTest::dumpTree(&f.doc), before);
}

void TestTreeClipboard::declinedClipboardCopyKeepsTheMarks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("declined") << false;
    QTest::newRow("accepted") << true;
}

void TestTreeClipboard::declinedClipboardCopyKeepsTheMarks()
{
    QFETCH(bool, answer);
    CommandFixture f;
    // A known text on the clipboard tells whether the command wrote to it: it must survive a "no"
    // and be replaced after a "yes".
    clipboard()->setText(QStringLiteral("before"));
    QCOMPARE(f.run(QStringLiteral("mark@a1 mark@a3 %1 CopyThemesToClipboard@D").arg(answer ? "yes" : "no")),
             QString());
    QCOMPARE(f.boxTexts(), QStringList({"Copy marked themes to clipboard?"}));
    QCOMPARE(f.view->markedThemes().size(), answer ? 0 : 2);
    QCOMPARE(f.row("a1")->isColored(), !answer);
    QCOMPARE(clipboard()->text() == QLatin1String("before"), !answer);
    if (answer) {
        // The name a1 must end its line, while a3 is looked for without a line break, so the check
        // also holds if a3 is the end of the text.
        QVERIFY(clipboard()->text().contains(QLatin1String("-->a1\n")));
        QVERIFY(clipboard()->text().contains(QLatin1String("-->a3")));
    }
}

void TestTreeClipboard::declinedDeleteKeepsTheRows()
{
    CommandFixture f;
    // The first delete only moves a2 to the Trash and asks nothing. The second one finds it there,
    // and its "no" must leave row and current theme in place.
    QCOMPARE(f.run("Delete@a2"), QString());
    // A theme of the Trash goes for good, which the document asks about first.
    QCOMPARE(f.run("no Delete@a2"), QString());
    QCOMPARE(f.boxTexts(), QStringList({"Some themes will be removed forever! Continue?"}));
    QCOMPARE(f.tree(), QStringLiteral("Trash(a2),A(a1,a3),B(b1),C(L),D"));
    QVERIFY(f.row("a2"));
    QCOMPARE(f.currentName(), QStringLiteral("a2"));
    QCOMPARE(checkRows(*f.view), QString());
}

// The leaves column is the list of open Leaf windows as the fixture's window reports it. An empty
// list brings no question, so that row deletes A although its answer is no.
void TestTreeClipboard::deleteAsksAboutOpenLeaves_data()
{
    QTest::addColumn<QString>("leaves");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("tree");
    QTest::newRow("no leaves") << "" << false << "Trash(A(a1,a2,a3)),B(b1),C(L),D";
    QTest::newRow("leaves closed") << "2, " << true << "Trash(A(a1,a2,a3)),B(b1),C(L),D";
    QTest::newRow("leaves kept") << "2, " << false << "Trash,A(a1,a2,a3),B(b1),C(L),D";
}

void TestTreeClipboard::deleteAsksAboutOpenLeaves()
{
    QFETCH(QString, leaves);
    QFETCH(bool, answer);
    QFETCH(QString, tree);
    CommandFixture f;
    f.window.openLeaves = leaves;
    QmrTest::env().presenter.yesNoAnswers.enqueue(answer);
    QCOMPARE(f.run("Delete@A"), QString());
    QCOMPARE(f.tree(), tree);
    QCOMPARE(f.boxTexts(), leaves.isEmpty() ? QStringList()
                                            : QStringList({"Need close leaves: 2, .  It close leaves WITHOUT saving "
                                                           "changes. Close leaves WITHOUT saving changes?"}));
    // The window records each flush as a theme and a mode. Listing the open leaves is recorded
    // too, so only the closing mode shows that they were really closed.
    const bool closed = std::any_of(f.window.flushes.cbegin(), f.window.flushes.cend(), [](const auto &flush) {
        return flush.second == DocumentWindow::LeafCloseWithoutSaving;
    });
    QCOMPARE(closed, !leaves.isEmpty() && answer);
    QCOMPARE(checkRows(*f.view), QString());
}

void TestTreeClipboard::clearTrashAsksAboutOpenLeaves_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("tree");
    QTest::newRow("leaves closed") << true << "Trash,A(a1,a3),B(b1),C(L),D";
    QTest::newRow("leaves kept") << false << "Trash(a2),A(a1,a3),B(b1),C(L),D";
}

void TestTreeClipboard::clearTrashAsksAboutOpenLeaves()
{
    // The Trash's themes go for good: an open Leaf window on one would write into a theme that is gone.
    QFETCH(bool, answer);
    QFETCH(QString, tree);
    CommandFixture f;
    // Done before any leaf is reported open, so that this delete asks nothing and the boxes below
    // come from clearing the Trash alone.
    QCOMPARE(f.run("Delete@a2"), QString());
    f.window.openLeaves = QStringLiteral("4, ");
    // Two questions follow each other: the clearing itself is accepted, then the row's answer
    // decides about the leaves.
    QCOMPARE(f.run(QStringLiteral("yes %1 ClearTrashTheme@D").arg(answer ? "yes" : "no")), QString());
    QCOMPARE(f.boxTexts(), QStringList({"Trash will be cleared. Continue?",
                                        "Need close leaves: 4, .  It close leaves WITHOUT saving changes. Close "
                                        "leaves WITHOUT saving changes?"}));
    QCOMPARE(f.tree(), tree);
    // After a "no" the last flush is still the one that listed the leaves, and nothing was closed.
    QCOMPARE(f.window.flushes.last().second,
             int(answer ? DocumentWindow::LeafCloseWithoutSaving : DocumentWindow::LeafList));
    QCOMPARE(checkRows(*f.view), QString());
}

// A mark moved to the Trash still exists, so its link stays and is not asked about. The four ways
// of deleting B for good must ask about L. When C goes, L lies inside the deleted branch and is
// not asked about on its own.
void TestTreeClipboard::deleteForGoodAsksAboutTheLeavesOfLinks_data()
{
    // B is the mark of the link L, which stands under C.
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("trashEnabled");
    QTest::addColumn<bool>("linkAsked");
    QTest::newRow("mark to the Trash") << "Delete@B" << true << false;
    QTest::newRow("mark forever") << "yes DeleteForever@B" << true << true;
    QTest::newRow("mark without a Trash") << "yes Delete@B" << false << true;
    QTest::newRow("mark from the Trash") << "Delete@B yes Delete@B" << true << true;
    QTest::newRow("clear the Trash holding the mark") << "Delete@B yes ClearTrashTheme@D" << true << true;
    QTest::newRow("branch holding the link forever") << "yes DeleteForever@C" << true << false;
}

void TestTreeClipboard::deleteForGoodAsksAboutTheLeavesOfLinks()
{
    // A link goes with its mark when the mark is deleted for good: a Leaf
    // window on the link must be asked about with the rest.
    QFETCH(QString, script);
    QFETCH(bool, trashEnabled);
    QFETCH(bool, linkAsked);
    CommandFixture f;
    // With the Trash switched off, a plain Delete removes for good and needs a "yes", so this must
    // be set before the script runs.
    f.settings.setIValue(sidTrashEnable, trashEnabled ? 1 : 0);
    // Fetched before the script, which may delete the link. Afterwards the pointer serves only for
    // comparison and must not be dereferenced.
    QuillItem *link = f.find("L");
    QCOMPARE(f.run(script), QString());
    const bool asked = std::any_of(f.window.flushes.cbegin(), f.window.flushes.cend(), [link](const auto &flush) {
        return flush.first == link && flush.second == DocumentWindow::LeafList;
    });
    QCOMPARE(asked, linkAsked);
    QCOMPARE(checkRows(*f.view), QString());
}

void TestTreeClipboard::deleteOnTheTrashClearsIt_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("delete") << "Delete" << QStringList({"Trash will be cleared. Continue?"});
    QTest::newRow("delete forever") << "DeleteForever"
                                    << QStringList({"Selected theme(s) will be deleted forever. Continue?",
                                                    "Trash will be cleared. Continue?"});
}

// The Trash itself cannot be deleted; both commands empty it instead and keep it as the current
// theme.
void TestTreeClipboard::deleteOnTheTrashClearsIt()
{
    QFETCH(QString, command);
    QFETCH(QStringList, questions);
    CommandFixture f;
    QCOMPARE(f.run("Delete@a1 Delete@a2"), QString());
    // Two answers are queued for both rows, though Delete asks only one question. The comparison
    // of the boxes tells how many were asked.
    QCOMPARE(f.run("yes yes " + command + "@Trash"), QString());
    QCOMPARE(f.boxTexts(), questions);
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a3),B(b1),C(L),D"));
    QCOMPARE(f.currentName(), QStringLiteral("Trash"));
    QCOMPARE(checkRows(*f.view), QString());
    f.view->undo();
    // A deleted theme goes to the top of the Trash, so a2, deleted after a1, stands first again
    // once the clearing is undone.
    QCOMPARE(f.tree(), QStringLiteral("Trash(a2,a1),A(a3),B(b1),C(L),D"));
}

// The marks decide what is deleted, even across two branches, and D, the theme the command was
// given, stays. The themes go to the top of the Trash in turn, a1, a3, b1, which gives b1,a3,a1.
// One question and one undo step cover all three.
void TestTreeClipboard::deleteMarkedThemes()
{
    CommandFixture f;
    QCOMPARE(f.run("mark@a1 mark@a3 mark@b1 yes Delete@D"), QString());
    QCOMPARE(f.boxTexts(), QStringList({"Delete marked themes?"}));
    QCOMPARE(f.tree(), QStringLiteral("Trash(b1,a3,a1),A(a2),B,C(L),D"));
    QVERIFY(f.view->markedThemes().isEmpty());
    QCOMPARE(f.doc.getUndoStepCount(), 1);
    QCOMPARE(checkRows(*f.view), QString());
}

void TestTreeClipboard::goToTrashOpensIt()
{
    CommandFixture f;
    QCOMPARE(f.run("Delete@a2 go@D"), QString());
    // Called directly and not through a script. The Trash must become current and also be
    // expanded, so that a2 can be seen in it.
    f.view->menuGotoTrash();
    QCOMPARE(f.currentName(), QStringLiteral("Trash"));
    QVERIFY(f.row("Trash")->isExpanded());
    QVERIFY(f.row("a2"));
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QMR_TEST_MAIN(TestTreeClipboard)
#include "tst_treeclipboard.moc"
