/*
 * Drives Leaf windows against a document whose tree is built in memory, and checks what reaches
 * the document, the clipboard and the user when a window is opened, saved, closed, deleted under
 * or undone under. A test builds a Fixture of its own, opens windows, types into them, queues the
 * answers to the questions it expects, and then acts. Afterwards it compares the recorded boxes,
 * the texts sent for saving, the texts stored in the document and the windows still open. Answers
 * have to be queued before the action, because the boxes are answered while it runs. Closed
 * windows have to be deleted before a QPointer to a Leaf says whether the window is gone.
 */
#include "stacktestwindow.h"

#include "editortesthelpers.h"
#include "textbrowser.h"
#include "texteditwrapper.h"
#include "timing.h"
#include "timingclock.h"
#include "timingtesthelpers.h"
#include "undoredo.h"

#include <QClipboard>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextCursor>
#include <QWindow>

namespace {

// %1 takes the Leaf numbers, each followed by a comma and a blank: for windows 2 and 3 it is "2,
// 3, ". The tests compare the whole text, so a change of wording in the program has to be made
// here too.
const char closeLeavesText[] =
    "Need close leaves: %1.  It close leaves WITHOUT saving changes. Close leaves WITHOUT saving changes?";
const char timingQuestion[] = "Timing is currently worked in leaf. It will be stopped. Continue close leaf?";

using TimingTest::TestClock;

// Root: Trash, A, B (the mark of L), C (L), D; every theme has a text of its own.
struct Fixture
{
    // The tree is complete and the link is registered before the window starts. The records are
    // cleared after the start, so nothing shown while starting counts in a test, and the clipboard
    // gets a known text, so that "before" later proves that no edits were rescued to it.
    Fixture()
    {
        StackTest::registerKeyActions();
        TreeTest::pinLook();
        w.add(w.doc.root(), "A", "text of A");
        QuillItem *b = w.add(w.doc.root(), "B", "text of B");
        QuillItem *c = w.add(w.doc.root(), "C", "text of C");
        QuillItem *link = w.add(c, "L");
        w.add(w.doc.root(), "D", "text of D");
        // The ids pair a mark with its link: B gets 1 and L gets -1. L was added without a text,
        // and reading L's text gives B's, "text of B".
        DocTest::registerAs(w.doc, b, 1);
        DocTest::registerAs(w.doc, link, -1);
        w.start();
        QmrTest::env().clearRecords();
        QGuiApplication::clipboard()->setText("before");
    }

    // Reads the document, not a Leaf, so edits that are typed but not yet saved don't show here.
    QString stored(const QString &theme) { return w.doc.getDescription(w.find(theme), false); }

    // Types at the end of the Leaf's text, as the user does.
    static void type(Leaf *leaf, const QString &typed)
    {
        TextEditWrapper *wrapper = leaf->descriptionStack()->currentTextEditWrapper();
        // QVERIFY returns from the function it stands in, so this helper returns void and the
        // calling test goes on, already marked as failed.
        QVERIFY(wrapper);
        QTextCursor cursor = wrapper->textCursor();
        // Keys go in at the cursor. Without this move the typed text could land before "text of
        // A", and the checks on how the stored text begins would fail.
        cursor.movePosition(QTextCursor::End);
        wrapper->setTextCursor(cursor);
        QTest::keyClicks(wrapper->textEdit(), typed);
    }

    // The Leaf's timing runs on the test's clock.
    void startTiming(Leaf *leaf)
    {
        // The clock is replaced before the timing starts, so the start line carries the test's
        // time, 09:05. The 120 seconds added afterwards make a later stop read 09:07, with a sum
        // of 0:02. The Leaf must have a timing: one opened on the HTML page has none, and the
        // pointer is not checked.
        leaf->timing()->setClock(&clock);
        leaf->timing()->timingToggled(true);
        leaf->timing()->startPauseTimingActivated();
        clock.advance(120);
    }

    // Yes/No questions and choices shown, in order: "question: text" or "choice<n>: text" with n buttons.
    static QStringList boxes()
    {
        // The boxes add up until clearRecords is called, so a test that doesn't clear between two
        // actions sees both. A save question with Yes, No and Cancel on A comes out as 'choice3:
        // Save theme "A"?', which lets a test check the number of buttons along with the text.
        QStringList shown;
        for (const QmrTest::ShownBox &box : qAsConst(QmrTest::env().presenter.boxes)) {
            if (box.kind == -1)
                shown << QStringLiteral("question: ") + box.text;
            else if (box.kind == -2)
                shown << QStringLiteral("choice%1: %2").arg(box.buttons.size()).arg(box.text);
            else
                shown << box.title + QStringLiteral(": ") + box.text;
        }
        return shown;
    }

    // Queues the answer to a Yes/No question: yes(false) means No. Answers are taken in the order
    // of the questions, and the choice boxes have a queue of their own, so the two kinds don't
    // disturb each other.
    static void yes(bool answer) { QmrTest::env().presenter.yesNoAnswers.enqueue(answer); }

    // Commands act on the current theme, so the theme is selected first. Windows closed by the
    // command are deleted before this returns, and the caller can check the open ones at once.
    void trigger(const QString &command, const QString &theme)
    {
        QVERIFY(w.select(w.find(theme)));
        QAction *action = w.view->commandAction(command);
        QVERIFY(action);
        action->trigger();
        StackTest::deleteClosedWindows();
    }

    StackTest::StackWindow w;
    TestClock clock;
};

} // namespace

// Qt Test runs the private slots one after another and calls a slot once for each row of the _data
// slot named after it. The Fixture is a local variable, so neither windows nor edits pass from one
// row to the next. The clipboard is shared by the process, which is why the Fixture sets it anew.
class TestLeaf : public QObject
{
    Q_OBJECT

private slots:
    void opensOnThePageOfTheKind_data();
    void opensOnThePageOfTheKind();
    void saveAndCloseMatrix_data();
    void saveAndCloseMatrix();
    void saveSendsOnlyAChangedText();
    void goToThemeSelectsIt();
    void timingLinesReachTheSavedText();
    void changeOfKindIsSavedWithTheText();
    void timingLinesWhileTheHtmlPageIsShown();
    void closeWithoutSavingCalledOff();
    void themeIsCheckedBeforeEveryUse_data();
    void themeIsCheckedBeforeEveryUse();
    void deletionClosesTheLeavesItTouches_data();
    void deletionClosesTheLeavesItTouches();
    void undoAndRedoAskAboutTheOpenLeaves_data();
    void undoAndRedoAskAboutTheOpenLeaves();
    void undoOfALeafsOwnSave();
    void numbersAfterAClose();
    void flushOfABranch_data();
    void flushOfABranch();
    void leafDestroyedWithoutClosing();
};

void TestLeaf::opensOnThePageOfTheKind_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("timing");

    QTest::newRow("plain") << int(BoxPlain) << true;
    QTest::newRow("rich") << int(BoxRich) << true;
    QTest::newRow("table") << int(BoxTable) << true;
    QTest::newRow("HTML has no timing") << int(BoxBrowser) << false;
}

// The timing is decided when the window opens and stays as it was: a window opened on the HTML
// page gets neither the object nor the menu, even after it is switched to plain text.
void TestLeaf::opensOnThePageOfTheKind()
{
    QFETCH(int, box);
    QFETCH(bool, timing);
    Fixture f;
    Leaf *leaf = f.w.openLeaf(f.w.find("A"), box);
    QCOMPARE(Fixture::boxes(), QStringList());
    QCOMPARE(leaf->descriptionStack()->currentDescriptionBox(), box);
    QVERIFY(leaf->text().contains("text of A"));
    // The title is the number, two blanks and the theme's name. A modified window has "* " before
    // the name, as in "1  * A".
    QCOMPARE(leaf->windowTitle(), QString("1  A"));
    QCOMPARE(leaf->size(), QSize(400, 300));
    QCOMPARE(bool(leaf->timing()), timing);
    QStringList menus;
    for (QAction *menu : leaf->menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, timing ? QStringList({"&Actions", "&Type", "&Timing"}) : QStringList({"&Actions", "&Type"}));
    // Loading the text into the page must not count as an edit, or closing an untouched window
    // would ask to save.
    QVERIFY(!leaf->isModified());
    // A later change of kind makes no timing.
    leaf->pressPlain();
    QCOMPARE(bool(leaf->timing()), timing);
    // Choosing a kind is a change to save even in the "plain" row, where the window is on that
    // page already and the text stays the same.
    QVERIFY(leaf->isModified());
    QVERIFY(leaf->windowTitle().startsWith("1  * A"));
}

// Each row is one way to close a window together with the state it is in. The asked column holds
// the expected boxes in order, separated by blanks. It is empty where the window has to close
// without a question.
void TestLeaf::saveAndCloseMatrix_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("alwaysSave");
    QTest::addColumn<bool>("timing");      // a timing runs in the Leaf
    QTest::addColumn<bool>("timingYes");   // the answer to the timing question
    QTest::addColumn<int>("answer");       // the button chosen in the save question, -1 the box closed
    QTest::addColumn<QString>("asked");    // "timing", "save2" (Yes, No), "save3" (Yes, No, Cancel)
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("stays");

    // These are the positions of the buttons in the save question. The value -1 is never queued,
    // so the presenter finds no answer, which stands for a box closed without a choice.
    const int yesButton = 0;
    const int noButton = 1;
    const int cancelButton = 2;
    const int closedBox = -1;
    QTest::newRow("button, unchanged") << "button" << false << false << false << false << closedBox << "" << false
                                       << false;
    QTest::newRow("button, Yes") << "button" << true << false << false << false << yesButton << "save3" << true
                                 << false;
    QTest::newRow("button, No") << "button" << true << false << false << false << noButton << "save3" << false
                                << false;
    QTest::newRow("button, Cancel") << "button" << true << false << false << false << cancelButton << "save3" << false
                                    << true;
    // With Cancel on offer, closing the box counts as Cancel: the window stays. Compare the
    // owner's row below, where there is no Cancel and closing the box counts as No.
    QTest::newRow("button, box closed") << "button" << true << false << false << false << closedBox << "save3"
                                        << false << true;
    QTest::newRow("button, always save") << "button" << true << true << false << false << closedBox << "" << true
                                         << false;
    QTest::newRow("Escape, Yes") << "escape" << true << false << false << false << yesButton << "save3" << true
                                 << false;
    QTest::newRow("Escape, Cancel") << "escape" << true << false << false << false << cancelButton << "save3" << false
                                    << true;
    QTest::newRow("Close, No") << "close" << true << false << false << false << noButton << "save3" << false
                               << false;
    QTest::newRow("Close, always save") << "close" << true << true << false << false << closedBox << "" << true
                                        << false;
    QTest::newRow("close without saving, changed") << "withoutSaving" << true << false << false << false << closedBox
                                                   << "" << false << false;
    // The explicit command wins over the always-save setting: the edits are dropped and nothing is
    // asked.
    QTest::newRow("close without saving, always save")
        << "withoutSaving" << true << true << false << false << closedBox << "" << false << false;
    QTest::newRow("save and close, changed") << "saveAndClose" << true << false << false << false << closedBox << ""
                                             << true << false;
    // Saving sends only a changed text, so this closes the window without a save.
    QTest::newRow("save and close, unchanged") << "saveAndClose" << false << false << false << false << closedBox
                                               << "" << false << false;
    // When the owner closes the window, the question has no Cancel, so the user can't keep the
    // window open from there.
    QTest::newRow("owner closes, Yes") << "ownerClose" << true << false << false << false << yesButton << "save2"
                                       << true << false;
    QTest::newRow("owner closes, box closed is No") << "ownerClose" << true << false << false << false << closedBox
                                                    << "save2" << false << false;
    QTest::newRow("owner closes without saving") << "ownerCloseWithoutSaving" << true << false << false << false
                                                 << closedBox << "" << false << false;
    // No to the timing question ends the close at once. The save question is not reached, and the
    // Yes queued for it is left over.
    QTest::newRow("timing, No keeps all") << "button" << true << false << true << false << yesButton << "timing"
                                          << false << true;
    QTest::newRow("timing, Yes then Yes") << "button" << true << false << true << true << yesButton << "timing save3"
                                          << true << false;
    QTest::newRow("timing, Yes then Cancel") << "button" << true << false << true << true << cancelButton
                                             << "timing save3" << false << true;
    // Nothing was typed, but the lines of the timing are a change in themselves, so always-save
    // stores them.
    QTest::newRow("timing, Yes, always save") << "escape" << false << true << true << true << closedBox << "timing"
                                              << true << false;
    // Dropping the edits doesn't spare the user the timing question, since a running timing would
    // be lost as well.
    QTest::newRow("timing, close without saving") << "withoutSaving" << true << false << true << true << closedBox
                                                  << "timing" << false << false;
    // saveAndClose and the owner's close stop a running timing without asking about it, so no
    // timing answer is queued for them.
    QTest::newRow("timing, save and close") << "saveAndClose" << true << false << true << false << closedBox << ""
                                            << true << false;
    QTest::newRow("timing, owner closes") << "ownerClose" << true << false << true << false << noButton << "save2"
                                          << false << false;
}

// The state is built first and noted, then the records are cleared, and only then are the answers
// queued and the entry used. The expectations split on stays: a window that stays must still hold
// its text and edits, one that goes must have reported it.
void TestLeaf::saveAndCloseMatrix()
{
    QFETCH(QString, entry);
    QFETCH(bool, modified);
    QFETCH(bool, alwaysSave);
    QFETCH(bool, timing);
    QFETCH(bool, timingYes);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(bool, saved);
    QFETCH(bool, stays);
    Fixture f;
    f.w.settings.setIValue(sidLeafAlwaysSave, alwaysSave ? 1 : 0);
    // The QPointer turns null when the window is deleted, which is how the test tells a closed
    // Leaf from one that stayed.
    QPointer<Leaf> leaf = f.w.openLeaf(f.w.find("A"));
    QSignalSpy closedSpy(leaf.data(), &Leaf::closed);
    if (modified)
        Fixture::type(leaf, " typed");
    if (timing)
        f.startTiming(leaf);
    // Noted after the typing and the start of the timing, because the start line modifies the text
    // too.
    const bool changedBefore = leaf->isModified();
    const QString before = leaf->text();
    QmrTest::env().clearRecords();
    // An answer is queued only for the entries that ask about the timing.
    if (timing && entry != "saveAndClose" && !entry.startsWith("owner"))
        Fixture::yes(timingYes);
    if (answer >= 0)
        QmrTest::env().presenter.choiceAnswers.enqueue(answer);

    // Closing the native window takes the path of the title bar's button, through a close event
    // from the window system, unlike a direct call on the widget.
    if (entry == "button")
        leaf->windowHandle()->close();
    else if (entry == "escape")
        QTest::keyClick(leaf->descriptionStack()->currentEditorWidget(), Qt::Key_Escape);
    else if (entry == "close")
        StackTest::commandOf(leaf, "LeafClose")->trigger();
    else if (entry == "withoutSaving")
        StackTest::commandOf(leaf, "LeafCloseWithoutSave")->trigger();
    else if (entry == "saveAndClose")
        leaf->saveAndClose();
    else if (entry == "ownerClose")
        leaf->closeLeaf(false);
    else if (entry == "ownerCloseWithoutSaving")
        leaf->closeLeaf(true);
    else
        QFAIL("unknown entry");
    // A closed window is deleted only here. Without this step the QPointer would still be set, and
    // each closing row would look as if the window had stayed.
    StackTest::deleteClosedWindows();

    QStringList expectedBoxes;
    // "timing save3" gives the timing question and then "choice3: ...", the last character being
    // the number of buttons. Skipping empty parts matters for an empty column: split would
    // otherwise return one empty string, and a box would be expected where none is shown.
    for (const QString &box : asked.split(' ', Qt::SkipEmptyParts)) {
        if (box == "timing")
            expectedBoxes << QStringLiteral("question: ") + timingQuestion;
        else
            expectedBoxes << QStringLiteral("choice%1: Save theme \"A\"?").arg(box.right(1));
    }
    QCOMPARE(Fixture::boxes(), expectedBoxes);
    QCOMPARE(bool(leaf), stays);
    QCOMPARE(f.w.leaves.count(), stays ? 1 : 0);
    if (stays) {
        // Nothing was taken from the window: its text and its edits are as they were, and
        // its timing too, unless the user agreed to stop it.
        const bool stopped = timing && timingYes;
        // Stopping a timing only adds lines at the end, so the old text must remain as the
        // beginning. In "timing, Yes then Cancel" the text has grown, and in "timing, No keeps
        // all" it is the same.
        QCOMPARE(leaf->text().startsWith(before), true);
        QCOMPARE(leaf->text() == before, !stopped);
        QCOMPARE(leaf->isModified(), changedBefore);
        QCOMPARE(leaf->timing() && leaf->timing()->isWorking(), timing && !stopped);
        QCOMPARE(closedSpy.count(), 0);
    } else {
        // saveAndClose reports closed twice, the other ways once. Whoever listens has to bear a
        // second report for the same window.
        QCOMPARE(closedSpy.count(), entry == "saveAndClose" ? 2 : 1);
    }
    if (saved) {
        // One close sends the text once, and what the document holds is exactly what was sent.
        QCOMPARE(f.w.savedTexts.size(), 1);
        QVERIFY(f.stored("A").startsWith(modified ? "text of A typed" : "text of A"));
        QCOMPARE(f.stored("A"), f.w.savedTexts.first());
        // A timing stopped by the close wrote its lines before the text was saved.
        if (timing)
            QVERIFY2(f.stored("A").count('\n') >= 2, qPrintable(f.stored("A")));
    } else {
        QVERIFY(f.w.savedTexts.isEmpty());
        QCOMPARE(f.stored("A"), QString("text of A"));
    }
}

void TestLeaf::saveSendsOnlyAChangedText()
{
    Fixture f;
    Leaf *leaf = f.w.openLeaf(f.w.find("B"));
    // Saving an unchanged text must send nothing, or it would reach the document as an edit.
    StackTest::commandOf(leaf, "LeafSave")->trigger();
    QVERIFY(f.w.savedTexts.isEmpty());

    Fixture::type(leaf, "!");
    QVERIFY(leaf->windowTitle().contains("* B"));
    StackTest::commandOf(leaf, "LeafSave")->trigger();
    QCOMPARE(f.w.savedTexts, QStringList{"text of B!"});
    QCOMPARE(f.stored("B"), QString("text of B!"));
    QVERIFY(!leaf->isModified());
    QCOMPARE(leaf->windowTitle(), QString("1  B"));
    // The owner asks without Cancel and the window stays; with always-save nothing is asked.
    Fixture::type(leaf, "?");
    // Answer 1 is No. askToSave still returns true: the result says that the caller may go on, not
    // that the text was saved, and the edits remain in the window.
    QmrTest::env().presenter.choiceAnswers.enqueue(1);
    QVERIFY(leaf->askToSave());
    QCOMPARE(Fixture::boxes(), QStringList{"choice2: Save theme \"B\"?"});
    QVERIFY(leaf->isModified());
    f.w.settings.setIValue(sidLeafAlwaysSave, 1);
    QVERIFY(leaf->askToSave());
    // Both edits are there: "!" was saved earlier and "?" stayed in the window through the No. The
    // number of boxes is still 1, so this save asked nothing.
    QCOMPARE(f.stored("B"), QString("text of B!?"));
    QCOMPARE(Fixture::boxes().size(), 1);
    QVERIFY(f.w.leaves.contains(leaf));
}

void TestLeaf::goToThemeSelectsIt()
{
    Fixture f;
    // Another theme is made current first, so that finding L current afterwards proves that the
    // command moved the selection.
    QVERIFY(f.w.select(f.w.find("A")));
    Leaf *leaf = f.w.openLeaf(f.w.find("L"));
    QAction *home = StackTest::commandOf(leaf, "LeafGotoTheme");
    QCOMPARE(home->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    home->trigger();
    // The window of a link leads to the link itself, not to the mark B whose text it shows.
    QCOMPARE(f.w.view->currentTheme(), f.w.find("L"));
    QVERIFY(f.w.leaves.contains(leaf));
}

void TestLeaf::timingLinesReachTheSavedText()
{
    // Lines written by the timing alone are text of the theme too.
    Fixture f;
    Leaf *leaf = f.w.openLeaf(f.w.find("A"));
    f.startTiming(leaf);
    // The start line goes on a line of its own below the text. It also makes the window modified
    // without a key being pressed.
    QVERIFY(leaf->text().startsWith("text of A\n"));
    QVERIFY(leaf->isModified());
    QVERIFY(leaf->statusBar()->isVisibleTo(leaf));
    QVERIFY(leaf->windowTitle().startsWith("1 ("));
    leaf->saveAndClose();
    StackTest::deleteClosedWindows();
    const QStringList lines = f.stored("A").split('\n');
    // At least three lines: the text, the one written at the start and the one written when
    // saveAndClose stops the timing.
    QVERIFY2(lines.size() >= 3, qPrintable(f.stored("A")));
    QCOMPARE(lines.first(), QString("text of A"));
    QVERIFY(f.stored("A").contains("09:05"));
    QVERIFY(f.stored("A").contains("09:07"));
}

void TestLeaf::changeOfKindIsSavedWithTheText()
{
    Fixture f;
    Leaf *leaf = f.w.openLeaf(f.w.find("D"));
    // The tab has to come through the change to a table as it is: the text read back from the
    // table page is compared character by character.
    Fixture::type(leaf, "\tcell");
    QmrTest::env().clearRecords();
    StackTest::commandOf(leaf, "ThemeAsTable")->trigger();
    // The text moves to the new page: nothing is lost, so nothing is rescued.
    QCOMPARE(Fixture::boxes(), QStringList());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    QCOMPARE(leaf->descriptionStack()->currentDescriptionBox(), int(BoxTable));
    QCOMPARE(leaf->text(), QString("text of D\tcell"));
    // The new kind stays a change to save, also when the timing's tick asks again.
    leaf->updateDescriptionModified();
    QVERIFY(leaf->isModified());
    StackTest::commandOf(leaf, "LeafSave")->trigger();
    // A single save carries both the kind and the text. If the kind were lost, the theme would
    // open as plain text again although the window had shown a table.
    QCOMPARE(f.w.doc.getThemeType(f.w.find("D")), int(TextTable));
    QCOMPARE(f.stored("D"), QString("text of D\tcell"));
    QVERIFY(!leaf->isModified());
}

void TestLeaf::timingLinesWhileTheHtmlPageIsShown()
{
    // The read-only page cannot take a line: it goes to the theme, and the
    // window's own text keeps it for a later save.
    Fixture f;
    QPointer<Leaf> leaf = f.w.openLeaf(f.w.find("A"));
    f.startTiming(leaf);
    // The timing started on an editable page and goes on running while the page is replaced by the
    // read-only one.
    StackTest::commandOf(leaf, "SetAsHTMLText")->trigger();
    leaf->timing()->stopTiming();
    // The stored text has the sum before any save took place. The window's own text and the page
    // on show have it as well, so all three agree.
    QVERIFY2(f.stored("A").contains("Total time sum is 0:02"), qPrintable(f.stored("A")));
    QVERIFY(leaf->text().contains("Total time sum is 0:02"));
    QVERIFY(leaf->descriptionStack()->textBrowser()->toPlainText().contains("Total time sum is 0:02"));

    // Only the save question is answered here, with Yes. The timing was stopped above, so the
    // close doesn't ask about it.
    QmrTest::env().presenter.choiceAnswers.enqueue(0);
    leaf->close();
    StackTest::deleteClosedWindows();
    QVERIFY(!leaf);
    QCOMPARE(f.w.doc.getThemeType(f.w.find("A")), int(TextHtml));
    // Saving replaces the stored text. The sum, already written to the theme directly, must
    // therefore appear once and not twice.
    QCOMPARE(f.stored("A").count("Total time sum is 0:02"), 1);
    QCOMPARE(f.stored("A").count("Timing is started at 09:05"), 1);
    QVERIFY(f.stored("A").contains("text of A"));
}

void TestLeaf::closeWithoutSavingCalledOff()
{
    // The user called the close off: a later close asks about the edits again.
    Fixture f;
    QPointer<Leaf> leaf = f.w.openLeaf(f.w.find("A"));
    Fixture::type(leaf, " typed");
    f.startTiming(leaf);
    // No to the timing question calls the close off. The wish to close without saving must end
    // with it.
    Fixture::yes(false);
    StackTest::commandOf(leaf, "LeafCloseWithoutSave")->trigger();
    QVERIFY(leaf);
    // The second close is an ordinary one: Yes stops the timing and button 0 saves. Had the
    // earlier wish survived, the save question would be skipped and the stored text would still be
    // "text of A".
    Fixture::yes(true);
    QmrTest::env().presenter.choiceAnswers.enqueue(0);
    leaf->close();
    StackTest::deleteClosedWindows();
    QVERIFY(!leaf);
    QVERIFY(f.stored("A").startsWith("text of A typed\n"));
}

void TestLeaf::themeIsCheckedBeforeEveryUse_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("save") << "save";
    QTest::newRow("close with always-save") << "close";
    QTest::newRow("timing line on the HTML page") << "append";
    QTest::newRow("go to theme") << "home";
}

void TestLeaf::themeIsCheckedBeforeEveryUse()
{
    // A theme that leaves the tree without a word (no delete notice reaches
    // the window) is never written or read through the window again.
    QFETCH(QString, use);
    Fixture f;
    QuillItem *theme = f.w.find("D");
    // The Leaf is made by hand instead of through openLeaf, so it isn't in the window's list and
    // no one tells it about the deletion. It has to find out by itself that its theme is gone.
    LeafInitData data;
    data.windowNumber = 1;
    data.themeName = "D";
    data.item = theme;
    data.descriptionBox = use == "append" ? int(BoxBrowser) : int(BoxPlain);
    data.owner = &f.w;
    QPointer<Leaf> leaf = new Leaf(data, &f.w.settings);
    // The two signals are the ways by which the window would reach its theme through the owner, so
    // a count of zero proves that it checked first.
    QSignalSpy saves(leaf.data(), &Leaf::needSaveData);
    QSignalSpy homes(leaf.data(), &Leaf::goHome);
    leaf->show();
    if (use != "append")
        Fixture::type(leaf, " typed");
    // Not recorded, so the theme is destroyed at once.
    f.w.doc.setUndoRedoEnabled(false);
    MarkedTreeItemList gone{theme};
    f.w.doc.deleteItems(&gone, true);
    // From here on theme points to a destroyed item. It serves only as a value to look up and must
    // not be dereferenced.
    QVERIFY(!f.w.doc.findItem(theme));
    QmrTest::env().clearRecords();

    if (use == "save") {
        StackTest::commandOf(leaf, "LeafSave")->trigger();
    } else if (use == "close") {
        f.w.settings.setIValue(sidLeafAlwaysSave, 1);
        leaf->close();
    } else if (use == "append") {
        // Does what a timing does when it writes a line while the read-only page is shown, without
        // needing a running timing.
        leaf->descriptionStack()->forcedAppendPlainText("09:05");
    } else {
        StackTest::commandOf(leaf, "LeafGotoTheme")->trigger();
    }
    StackTest::deleteClosedWindows();
    QCOMPARE(saves.count(), 0);
    QCOMPARE(homes.count(), 0);
    // Either the window is gone, or it no longer names a theme.
    QVERIFY(!leaf || !leaf->theme());
    if (use == "save" || use == "close") {
        // The text has nowhere to go but the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("text of D typed"));
        QCOMPARE(EditorTest::shownBoxes().size(), 1);
    } else {
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    }
    // Where the close has already deleted the window, the QPointer is null and delete does
    // nothing. In the other rows the window is still open and has to go before the Fixture does.
    delete leaf;
}

// The number in asked is 2 in the rows that ask: A's window opens first and gets 1, the window
// under test gets 2. A setUp such as "Delete@D" is a command and the theme it is used on.
void TestLeaf::deletionClosesTheLeavesItTouches_data()
{
    QTest::addColumn<QString>("setUp");    // a command before the Leaf windows open
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("asked");     // the Leaf numbers in the question, "-" for none
    QTest::addColumn<QString>("left");      // the open Leaf windows afterwards
    QTest::addColumn<bool>("rescued");      // the dropped edits went to the clipboard

    QTest::newRow("clear the Trash, Yes") << "Delete@D" << "D" << "ClearTrashTheme" << "D"
                                          << QList<bool>{true, true} << "2, " << "1:A" << false;
    // Yes goes to the command's own question and No to the one about the Leaf windows, which comes
    // last. D's window is still open afterwards, so the No was respected.
    QTest::newRow("clear the Trash, No") << "Delete@D" << "D" << "ClearTrashTheme" << "D"
                                         << QList<bool>{true, false} << "2, " << "1:A 2:D" << false;
    // L is not deleted itself here. Its mark B is, and without the mark the link has no text left
    // to edit.
    QTest::newRow("a mark forever takes its link's Leaf") << "" << "L" << "DeleteForever" << "B"
                                                          << QList<bool>{true, true, true} << "2, " << "1:A" << false;
    // A theme in the Trash still exists, so its link's window stays open and nothing is asked.
    QTest::newRow("a mark to the Trash keeps its link's Leaf") << "" << "L" << "Delete" << "B"
                                                               << QList<bool>{} << "-" << "1:A 2:L" << false;
    // Nobody asked the user: the edits are not dropped silently.
    QTest::newRow("the document deletes on its own") << "" << "D" << "docDelete" << "D" << QList<bool>{} << "-"
                                                     << "1:A" << true;
    // L lies below C, so a window on any theme of the deleted branch has to be found, not only one
    // on its top.
    QTest::newRow("the branch of a Leaf forever") << "" << "L" << "DeleteForever" << "C"
                                                  << QList<bool>{true, true} << "2, " << "1:A" << false;
}

void TestLeaf::deletionClosesTheLeavesItTouches()
{
    QFETCH(QString, setUp);
    QFETCH(QString, theme);
    QFETCH(QString, command);
    QFETCH(QString, at);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, asked);
    QFETCH(QString, left);
    QFETCH(bool, rescued);
    Fixture f;
    if (!setUp.isEmpty()) {
        // This runs before any window is open: D has to be in the Trash already when its Leaf
        // opens, and the move itself must not meet a Leaf.
        const QStringList parts = setUp.split('@');
        f.trigger(parts.first(), parts.last());
    }
    Leaf *other = f.w.openLeaf(f.w.find("A"));
    Fixture::type(other, " kept");
    Leaf *leaf = f.w.openLeaf(f.w.find(theme));
    Fixture::type(leaf, " dropped");
    QmrTest::env().clearRecords();
    for (bool answer : answers)
        Fixture::yes(answer);
    if (command == "docDelete") {
        MarkedTreeItemList gone{f.w.find(at)};
        f.w.doc.deleteItems(&gone, true);
        StackTest::deleteClosedWindows();
    } else {
        f.trigger(command, at);
    }

    const QString question = QString::fromLatin1(closeLeavesText).arg(asked);
    // The commands may show confirmations of their own, so the question about the Leaf windows is
    // picked out by its text and counted.
    QCOMPARE(Fixture::boxes().count(QStringLiteral("question: ") + question), asked == "-" ? 0 : 1);
    QCOMPARE(f.w.openLeaves(), left);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(rescued ? "text of " + theme + " dropped" : "before"));
    // A Leaf closed for a deletion saves nothing; the other keeps its edits.
    QVERIFY(f.w.savedTexts.isEmpty());
    QVERIFY(other->isModified());
    QCOMPARE(other->windowNumber(), 1);
    // No answer may be left over: a question that wasn't asked would show up here, even if the
    // result happened to be right.
    QVERIFY(QmrTest::env().presenter.yesNoAnswers.isEmpty());
}

void TestLeaf::undoAndRedoAskAboutTheOpenLeaves_data()
{
    QTest::addColumn<bool>("undo");
    QTest::addColumn<bool>("answer");
    QTest::newRow("undo, Yes") << true << true;
    QTest::newRow("undo, No") << true << false;
    QTest::newRow("redo, Yes") << false << true;
    QTest::newRow("redo, No") << false << false;
}

void TestLeaf::undoAndRedoAskAboutTheOpenLeaves()
{
    QFETCH(bool, undo);
    QFETCH(bool, answer);
    Fixture f;
    // In the shape, brackets hold the children: after the deletion D is a child of the Trash.
    f.trigger("Delete", "D");
    QCOMPARE(TreeTest::shape(f.w.doc.root()), QString("Trash(D),A,B,C(L)"));
    // A redo needs a step that was undone. No Leaf is open yet, so this undo runs without a
    // question and needs no answer.
    if (!undo)
        f.w.view->undo();
    const QString treeBefore = TreeTest::shape(f.w.doc.root());
    const int undoSteps = f.w.doc.getUndoStepCount();
    const int redoSteps = f.w.doc.getRedoStepCount();
    // Opened out of tree order: the question lists them in the order of their themes.
    f.w.openLeaf(f.w.find("C"));
    Leaf *a = f.w.openLeaf(f.w.find("A"));
    f.w.openLeaf(f.w.find("B"));
    Fixture::type(a, " unsaved");
    // The selection is put on a known theme, so that a No can be seen to leave it there.
    QVERIFY(f.w.select(f.w.find("B")));
    QmrTest::env().clearRecords();
    Fixture::yes(answer);

    if (undo)
        f.w.view->undo();
    else
        f.w.view->redo();
    StackTest::deleteClosedWindows();

    // The step concerns D, yet all three open windows are listed: undo and redo ask about the open
    // windows even if their themes have no part in the step.
    QCOMPARE(Fixture::boxes(), QStringList{QStringLiteral("question: ") + QString::fromLatin1(closeLeavesText).arg("2, 3, 1, ")});
    QCOMPARE(f.stored("A"), QString("text of A"));
    QVERIFY(f.w.savedTexts.isEmpty());
    if (answer) {
        QCOMPARE(f.w.leaves.count(), 0);
        QCOMPARE(TreeTest::shape(f.w.doc.root()), QString(undo ? "Trash,A,B,C(L),D" : "Trash(D),A,B,C(L)"));
        // An undo takes one step off the undo list and a redo puts one on. On No neither list
        // changes, so the step can still be used later.
        QCOMPARE(f.w.doc.getUndoStepCount(), undoSteps + (undo ? -1 : 1));
        // The theme the step brought back is the current one.
        if (undo)
            QCOMPARE(DocTest::name(f.w.view->currentTheme()), QString("D"));
    } else {
        QCOMPARE(f.w.openLeaves(), QString("1:C 2:A 3:B"));
        QVERIFY(a->isModified());
        QCOMPARE(TreeTest::shape(f.w.doc.root()), treeBefore);
        QCOMPARE(f.w.doc.getUndoStepCount(), undoSteps);
        QCOMPARE(f.w.doc.getRedoStepCount(), redoSteps);
        QCOMPARE(DocTest::name(f.w.view->currentTheme()), QString("B"));
    }
}

void TestLeaf::undoOfALeafsOwnSave()
{
    Fixture f;
    // A has to be the current theme, because the main pane shows the current one and is compared
    // with the saved text below.
    QVERIFY(f.w.select(f.w.find("A")));
    Leaf *leaf = f.w.openLeaf(f.w.find("A"));
    Fixture::type(leaf, " saved");
    StackTest::commandOf(leaf, "LeafSave")->trigger();
    QCOMPARE(f.stored("A"), QString("text of A saved"));
    // The main pane shows what the Leaf saved into its current theme.
    QString shown;
    QVERIFY(f.w.stack->getEditorText(shown));
    QCOMPARE(shown, QString("text of A saved"));

    QmrTest::env().clearRecords();
    Fixture::yes(true);
    // The save made by the Leaf is one undo step of the document. Undoing it closes the very
    // window that made it, so no window is left showing a text the document no longer has.
    f.w.view->undo();
    StackTest::deleteClosedWindows();
    QCOMPARE(Fixture::boxes(), QStringList{QStringLiteral("question: ") + QString::fromLatin1(closeLeavesText).arg("1, ")});
    QCOMPARE(f.w.leaves.count(), 0);
    QCOMPARE(f.stored("A"), QString("text of A"));

    Fixture::yes(true);
    f.w.view->redo();
    QCOMPARE(f.stored("A"), QString("text of A saved"));
}

void TestLeaf::numbersAfterAClose()
{
    Fixture f;
    QList<QPointer<Leaf>> opened;
    // Even indexes open A and odd ones B, so several windows share a theme.
    for (int i = 0; i < 11; ++i)
        opened << f.w.openLeaf(f.w.find(i % 2 ? "B" : "A"));
    QCOMPARE(opened.at(8)->windowNumber(), 9);
    // While windows are being opened, the numbers end at nine: the tenth and eleventh get 0, and
    // their titles start with the name.
    QCOMPARE(opened.at(9)->windowNumber(), 0);
    QCOMPARE(opened.at(10)->windowNumber(), 0);
    QVERIFY(opened.at(10)->windowTitle().startsWith("A"));
    opened.at(1)->close();
    StackTest::deleteClosedWindows();
    QVERIFY(!opened.at(1));
    // The others are numbered by their places, past nine too.
    QCOMPARE(opened.at(2)->windowNumber(), 2);
    QCOMPARE(opened.at(10)->windowNumber(), 10);
    QCOMPARE(opened.at(10)->windowTitle(), QString("10  A"));
    // Every Leaf of a theme counts.
    QCOMPARE(f.w.flushLeafWindows(f.w.find("B"), DocumentWindow::LeafList), QString("3, 5, 7, 9, "));
}

void TestLeaf::flushOfABranch_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("answers");   // the buttons chosen in the save questions
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("storedC");
    QTest::addColumn<QString>("storedL");
    QTest::addColumn<int>("newUndoSteps");

    QTest::newRow("list") << int(DocumentWindow::LeafList) << QList<int>{} << 0 << "1:C 2:L 3:A" << "text of C"
                          << "text of B" << 0;
    // Two texts are saved, but the document gains one undo step, so a single undo takes back the
    // whole flush.
    QTest::newRow("close, Yes to both") << int(DocumentWindow::LeafClose) << QList<int>{0, 0} << 2 << "1:A"
                                        << "text of C c" << "text of Bl" << 1;
    // No concerns one window only: C's edit is dropped, and L's is still asked about and saved.
    QTest::newRow("close, No to the first") << int(DocumentWindow::LeafClose) << QList<int>{1, 0} << 2 << "1:A"
                                            << "text of C" << "text of Bl" << 1;
    // The windows stay open after the questions, with their numbers unchanged.
    QTest::newRow("ask and save") << int(DocumentWindow::LeafAskAndSave) << QList<int>{0, 0} << 2
                                  << "1:C 2:L 3:A" << "text of C c" << "text of Bl" << 1;
    QTest::newRow("close without saving") << int(DocumentWindow::LeafCloseWithoutSaving) << QList<int>{} << 0
                                          << "1:A" << "text of C" << "text of B" << 0;
}

void TestLeaf::flushOfABranch()
{
    // C and the link L below it (its text is its mark B's) have Leaf windows; A's is outside the branch.
    QFETCH(int, mode);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(QString, left);
    QFETCH(QString, storedC);
    QFETCH(QString, storedL);
    QFETCH(int, newUndoSteps);
    Fixture f;
    // The order of opening fixes the numbers: C is 1, L is 2 and A is 3.
    Fixture::type(f.w.openLeaf(f.w.find("C")), " c");
    Fixture::type(f.w.openLeaf(f.w.find("L")), "l");
    Leaf *a = f.w.openLeaf(f.w.find("A"));
    Fixture::type(a, " a");
    const int undoSteps = f.w.doc.getUndoStepCount();
    QmrTest::env().clearRecords();
    for (int answer : answers)
        QmrTest::env().presenter.choiceAnswers.enqueue(answer);

    // The result is the same for each mode: the numbers the windows had at the call, even if they
    // close during it. A is 3 then and becomes 1 once the other two are gone.
    QCOMPARE(f.w.flushLeafWindows(f.w.find("C"), mode), QString("1, 2, "));
    StackTest::deleteClosedWindows();
    QCOMPARE(Fixture::boxes().size(), questions);
    // Two buttons, so without Cancel: the user can refuse to save a text but can't stop the flush.
    for (const QString &box : Fixture::boxes())
        QVERIFY2(box.startsWith("choice2: "), qPrintable(box));
    QCOMPARE(f.w.openLeaves(), left);
    QCOMPARE(f.stored("C"), storedC);
    // Reading L goes through the link to its mark, so the "l" typed in L's window ends up in B:
    // "text of Bl".
    QCOMPARE(f.stored("L"), storedL);
    QCOMPARE(f.w.doc.getUndoStepCount(), undoSteps + newUndoSteps);
    QVERIFY(a->isModified());
}

void TestLeaf::leafDestroyedWithoutClosing()
{
    // The window goes without reporting a close: the list forgets it and numbers the rest.
    Fixture f;
    Leaf *first = f.w.openLeaf(f.w.find("A"));
    f.w.openLeaf(f.w.find("B"));
    f.w.openLeaf(f.w.find("C"));
    // Deleted directly, so neither close nor a question runs. B then moves from 2 to 1 and C from
    // 3 to 2, and the next window would get 3.
    delete first;
    QCOMPARE(f.w.openLeaves(), QString("1:B 2:C"));
    QCOMPARE(f.w.leaves.nextWindowNumber(), 3);
    QVERIFY(f.w.leaves.closeAll(true));
    QCOMPARE(f.w.leaves.count(), 0);
}

// TestLeaf has Q_OBJECT inside a source file, so the output of moc has to be included below the
// class. Without it the program would not link.
QMR_TEST_MAIN(TestLeaf)
#include "tst_leaf.moc"
