/*
 * Checks the deferred display, editing commands, find and replace, and placement of
 * CorrectedTextEdit by driving real widgets with keys, actions and the clipboard. Most tests build
 * a Fixture, put a text in, act on it, then compare the text, cursor, modified flag and number of
 * textChangedTRUE signals. A text that has to wait is held outside the document, and the tests end
 * the wait by calling onWaitSetTextTimer() or by an edit, so they do not depend on real time. The
 * clipboard and the find dialog are shared by the whole process, so a test sets the contents it
 * needs before using them.
 */
#include "qmrtest.h"

#include "answeringwindow.h"
#include "correctedtextedit.h"
#include "editortesthelpers.h"
#include "findlightdialog.h"
#include "iconfaces.h"
#include "qmrtoolbar.h"
#include "settingid.h"

#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

namespace {

const int waitingTime = 700;
// A text of exactly this length is shown at once, and one character more makes it wait. lines(200)
// gives 5089 characters and lines(300) gives 7689, so both are long enough to wait.
const int lengthLimit = 2000;

// An editor outside any main window, owned by a window that answers its
// settings questions, as a Leaf window's or a dialog's editor is.
struct Fixture
{
    // With answered false the owner does not watch the editor, so the length limit stored here
    // never reaches it. That is how the "unanswered" rows of deferredDisplay are made.
    explicit Fixture(bool withoutFind = false, bool answered = true)
    {
        owner.settings.setIValue(sidDescriptionLengthNoWait, lengthLimit);
        editor = new CorrectedTextEdit(&holder, "edit", withoutFind, &owner);
        editor->setSettings(&owner.settings);
        if (answered)
            owner.watch(editor);
        // The spy is attached last, so signals sent during the setup are not counted.
        changes = std::make_unique<QSignalSpy>(editor, &CorrectedTextEdit::textChangedTRUE);
    }

    // Members are destroyed in reverse order: first the spy, then the holder, then the owner. The
    // owner and its settings are handed to the editor by address, so they must stay declared
    // before the holder.
    QmrTest::AnsweringWindow owner;
    QWidget holder;
    CorrectedTextEdit *editor = nullptr;
    std::unique_ptr<QSignalSpy> changes;
};

// Numbers start at 0 and there is no line break after the last line. The first ten lines have 23
// characters each, 24 with the break, which places position 50 two characters into the third line.
QString lines(int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << QStringLiteral("line %1 of the long text").arg(i);
    return result.join('\n');
}

// The smaller position comes first whichever way the selection was made. Without a selection both
// numbers are the cursor position, for example "3-3".
QString selection(CorrectedTextEdit *editor)
{
    const QTextCursor cursor = editor->textCursor();
    return QStringLiteral("%1-%2").arg(cursor.selectionStart()).arg(cursor.selectionEnd());
}

// Combo boxes are picked by their order among the dialog's children: 0 is the text to find, 1 is
// the replacement. Another combo box created ahead of them would shift these indexes, and at()
// requires that the index exists.
QComboBox *findCombo(FindLightDialog *dialog, int index)
{
    return dialog->findChildren<QComboBox *>().at(index);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration. A slot ending in _data fills the table for the test of the same name, so the two
// must be renamed together.
class TestCorrectedTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void deferredDisplay_data();
    void deferredDisplay();
    void positionsGivenDuringTheWaitApply();
    void typingWhileATextWaits_data();
    void typingWhileATextWaits();
    void newTextReplacesTheWaitingOne();
    void clearWhileATextWaits();
    void setTextAndTheModifiedFlag_data();
    void setTextAndTheModifiedFlag();
    void readOnlyTakesEditsBack_data();
    void readOnlyTakesEditsBack();
    void oldStyleReadOnlySurvivesTheWait();
    void commandsThroughTheirActions_data();
    void commandsThroughTheirActions();
    void commandsCalledByTheWindow_data();
    void commandsCalledByTheWindow();
    void copyGivesPlainTextOnly();
    void findAndReplace_data();
    void findAndReplace();
    void actionsByPlacement_data();
    void actionsByPlacement();
    void undoRedoSwitchLook();
    void ctrlAltKeysGoToTheWindow();
    void lineWrap();
};

void TestCorrectedTextEdit::initTestCase()
{
    EditorTest::registerKeyActions();
}

// Qt Test calls this before each data row too, not just once per test function, so records made by
// one row do not reach the next.
void TestCorrectedTextEdit::init()
{
    QmrTest::env().clearRecords();
}

// A text waits when it is longer than the limit, is not internal and the waiting time is not zero.
// The first two rows sit on both sides of the limit, 2000 and 2001.
void TestCorrectedTextEdit::deferredDisplay_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("waitTime");
    QTest::addColumn<bool>("internal");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("waits");

    QTest::newRow("as long as the limit") << lengthLimit << waitingTime << false << true << false;
    QTest::newRow("one longer than the limit") << lengthLimit + 1 << waitingTime << false << true << true;
    QTest::newRow("internal never waits") << lengthLimit + 1 << waitingTime << true << true << false;
    QTest::newRow("without a waiting time") << 100000 << 0 << false << true << false;
    // Without an answer the editor behaves as if the limit were 0: one character is already too
    // long, while the empty text is not.
    QTest::newRow("unanswered: any text waits") << 1 << waitingTime << false << false << true;
    QTest::newRow("unanswered: the empty text does not") << 0 << waitingTime << false << false << false;
}

void TestCorrectedTextEdit::deferredDisplay()
{
    QFETCH(int, length);
    QFETCH(int, waitTime);
    QFETCH(bool, internal);
    QFETCH(bool, answered);
    QFETCH(bool, waits);
    Fixture f(false, answered);
    f.editor->setWaitingTime(waitTime);
    const QString text(length, QLatin1Char('x'));

    f.editor->setText(text, internal);

    // During the wait text() already returns the new text while the document is still empty, so
    // callers of text() need not know about the delay. The qualified isReadOnly() asks the base
    // widget, which is locked for the wait.
    QCOMPARE(f.editor->isWaitingText(), waits);
    QCOMPARE(f.editor->text(), text);
    QCOMPARE(f.editor->document()->toPlainText(), waits ? QString() : text);
    QCOMPARE(f.editor->QPlainTextEdit::isReadOnly(), waits);
    QCOMPARE(f.editor->cursorBlockNumber(), 0);
    QCOMPARE(f.changes->count(), 0);
    QVERIFY(!f.editor->isModified());

    // The timer's end, without waiting for it.
    f.editor->onWaitSetTextTimer();
    // In the rows that did not wait, the call above has nothing to show and must change nothing.
    // In all rows the cursor ends at the start, and showing the text counts neither as a
    // modification nor as a change to report.
    QVERIFY(!f.editor->isWaitingText());
    QCOMPARE(f.editor->document()->toPlainText(), text);
    QCOMPARE(f.editor->textCursor().position(), 0);
    QVERIFY(!f.editor->QPlainTextEdit::isReadOnly());
    QVERIFY(!f.editor->isModified());
    QCOMPARE(f.changes->count(), 0);
}

// A caller may restore the cursor and scroll position right after setText(), before the text is in
// the document. The editor has to remember both and apply them once the text is shown.
void TestCorrectedTextEdit::positionsGivenDuringTheWaitApply()
{
    Fixture f;
    f.holder.resize(300, 200);
    f.editor->resize(300, 200);
    // The scroll range depends on the height of the view, so the holder gets a small size and is
    // shown. 300 lines do not fit in it, which makes scroll position 40 reachable.
    f.holder.show();
    f.editor->setWaitingTime(waitingTime);
    f.editor->setText(lines(300));
    QVERIFY(f.editor->isWaitingText());

    f.editor->setCursorPosition(50);
    f.editor->setScrollPosition(40);
    // The document is still empty, so the cursor is reported at its start although position 50 has
    // been accepted.
    QCOMPARE(f.editor->cursorBlockNumber(), 0);
    QCOMPARE(f.editor->cursorPositionInBlock(), 0);

    f.editor->ensureTextVisible();
    QVERIFY(!f.editor->isWaitingText());
    // Position 50 lies in the third line, above a view scrolled to 40. Both values must hold
    // together, so placing the cursor must not scroll the view back to it.
    QCOMPARE(f.editor->textCursor().position(), 50);
    QCOMPARE(f.editor->scrollPosition(), 40);
    // A position set by the program does not count as a cursor move.
    QVERIFY(!f.editor->isCursorMoved());
}

void TestCorrectedTextEdit::typingWhileATextWaits_data()
{
    QTest::addColumn<bool>("madeWritable");
    QTest::addColumn<QString>("input");

    // The editor stack makes the editor writable right after putting a text in.
    QTest::newRow("keys, read-only for the wait") << false << "keys";
    QTest::newRow("keys, made writable") << true << "keys";
    QTest::newRow("input method, made writable") << true << "input method";
    QTest::newRow("paste from the widget's own menu, made writable") << true << "widget paste";
    QTest::newRow("paste command") << false << "paste command";
}

// The first edit during the wait must bring the waiting text in, put the cursor at the requested
// position and only then apply the input. Otherwise the input would land in the empty document, or
// be lost with the widget still locked.
void TestCorrectedTextEdit::typingWhileATextWaits()
{
    QFETCH(bool, madeWritable);
    QFETCH(QString, input);
    Fixture f;
    f.editor->setWaitingTime(waitingTime);
    const QString longText = lines(200);
    f.editor->setText(longText);
    if (madeWritable)
        f.editor->setOldStyleReadOnly(false);
    f.editor->setCursorPosition(5);
    // The clipboard is filled in all rows, but only the two paste rows use it.
    EditorTest::setClipboard("abc");

    if (input == "keys") {
        QTest::keyClicks(f.editor, "abc");
    } else if (input == "input method") {
        QInputMethodEvent event;
        event.setCommitString("abc");
        QCoreApplication::sendEvent(f.editor, &event);
    } else if (input == "widget paste") {
        // paste() is not virtual in QPlainTextEdit, so the cast selects the base version, the one
        // the widget's own menu uses. It bypasses the editor's paste(), yet the waiting text must
        // still come in first.
        static_cast<QPlainTextEdit *>(f.editor)->paste();
    } else {
        f.editor->paste();
    }

    // The first five characters are "line ", so the first line becomes "line abc0 of the long
    // text" and everything after it is unchanged.
    const QString expected = longText.left(5) + "abc" + longText.mid(5);
    QCOMPARE(f.editor->text(), expected);
    QVERIFY(!f.editor->isWaitingText());
    QVERIFY(f.editor->isModified());
    QVERIFY(f.changes->count() > 0);
    // A late time-out finds nothing left to show.
    f.editor->onWaitSetTextTimer();
    QCOMPARE(f.editor->text(), expected);
}

// A text below the limit is shown at once and drops the one still waiting. The late time-out must
// not bring the old text back.
void TestCorrectedTextEdit::newTextReplacesTheWaitingOne()
{
    Fixture f;
    f.editor->setWaitingTime(waitingTime);
    f.editor->setText(lines(200));
    f.editor->setText("short");
    QVERIFY(!f.editor->isWaitingText());
    QCOMPARE(f.editor->text(), QString("short"));
    f.editor->onWaitSetTextTimer();
    QCOMPARE(f.editor->text(), QString("short"));
}

// clear() has to drop the waiting text, not just empty the document, and unlock the widget. Cursor
// position 40, remembered for the dropped text, must do no harm when the time-out comes after it.
void TestCorrectedTextEdit::clearWhileATextWaits()
{
    Fixture f;
    f.editor->setWaitingTime(waitingTime);
    f.editor->setText(lines(200));
    f.editor->setCursorPosition(40);
    f.editor->clear();
    QVERIFY(!f.editor->isWaitingText());
    QCOMPARE(f.editor->text(), QString());
    QVERIFY(!f.editor->QPlainTextEdit::isReadOnly());
    f.editor->onWaitSetTextTimer();
    QCOMPARE(f.editor->text(), QString());
    QCOMPARE(f.changes->count(), 0);
}

void TestCorrectedTextEdit::setTextAndTheModifiedFlag_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("modified");
    QTest::newRow("the same text keeps the modification") << "ab" << true;
    QTest::newRow("another text clears it") << "other" << false;
}

// setText() compares the new text with the current one. After typing, the editor holds "ab":
// setting "ab" again keeps the modified flag, setting "other" clears it.
void TestCorrectedTextEdit::setTextAndTheModifiedFlag()
{
    QFETCH(QString, second);
    QFETCH(bool, modified);
    Fixture f;
    f.editor->setText("a");
    // setText() leaves the cursor at the start. Without the End key the result would be "ba", and
    // the first row would no longer set the same text.
    QTest::keyClick(f.editor, Qt::Key_End);
    QTest::keyClicks(f.editor, "b");
    QVERIFY(f.editor->isModified());
    // The typed letter was reported too. Clearing the spy leaves only what setText() itself sends,
    // which must be nothing.
    f.changes->clear();

    f.editor->setText(second);
    QCOMPARE(f.editor->isModified(), modified);
    QCOMPARE(f.changes->count(), 0);
    // Unlike the modified flag, the touched flag outlasts setText() in both rows.
    QVERIFY(f.editor->isTouched());
}

void TestCorrectedTextEdit::readOnlyTakesEditsBack_data()
{
    QTest::addColumn<bool>("undoOn");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with undo, the letter is taken back") << true << "text";
    QTest::newRow("without undo, the letter stays") << false << "xtext";
}

// The editor's own setReadOnly() does not lock the widget. A typed letter goes in and is then
// removed through undo, so with undo switched off it stays: "text" becomes "xtext".
void TestCorrectedTextEdit::readOnlyTakesEditsBack()
{
    QFETCH(bool, undoOn);
    QFETCH(QString, expected);
    Fixture f;
    f.editor->setText("text");
    f.editor->setReadOnly(true);
    if (!undoOn)
        f.editor->setUndoRedoEnabledDisable();

    QTest::keyClicks(f.editor, "x");
    QCOMPARE(f.editor->text(), expected);
    // The modified flag is set and the cursor stands at 1 in both rows, even where the letter has
    // been taken back.
    QVERIFY(f.editor->isModified());
    QCOMPARE(f.editor->textCursor().position(), 1);
    // The widget itself stayed editable: selecting and copying work.
    QVERIFY(!f.editor->QPlainTextEdit::isReadOnly());
}

// The wait locks the widget by itself, so its end must return to the earlier state instead of just
// unlocking. Here the editor was read-only before the text came, and must be so afterwards.
void TestCorrectedTextEdit::oldStyleReadOnlySurvivesTheWait()
{
    Fixture f;
    f.editor->setOldStyleReadOnly(true);
    f.editor->setWaitingTime(waitingTime);
    f.editor->setText(lines(200));
    f.editor->onWaitSetTextTimer();
    QVERIFY(f.editor->QPlainTextEdit::isReadOnly());
}

// The cursor column is the position expected after the command. In the first row "new" goes in at
// 1, so the cursor ends at 1 + 3 = 4.
void TestCorrectedTextEdit::commandsThroughTheirActions_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("cursor");

    QTest::newRow("Paste") << "Paste" << "new" << "abc" << 1 << 1 << "anewbc" << 4;
    QTest::newRow("Paste over a selection") << "Paste" << "X" << "abc" << 0 << 2 << "Xc" << 1;
    QTest::newRow("Paste with tabs to line breaks")
        << "PasteWithReplaceTabToReturn" << "a\tb" << "" << 0 << 0 << "a\nb" << 3;
    // Each character that Latin-1 lacks turns into one question mark, so three characters stay
    // three and the cursor ends at 3.
    QTest::newRow("Paste without Unicode, Cyrillic and Greek")
        << "PasteAsNoUnicodeText" << QString::fromUtf8("\xd0\x96x\xce\xa9") << "" << 0 << 0 << "?x?" << 3;
    QTest::newRow("Paste without Unicode, Latin-1 stays")
        << "PasteAsNoUnicodeText" << QString::fromUtf8("caf\xc3\xa9") << "" << 0 << 0
        << QString::fromUtf8("caf\xc3\xa9") << 4;
    // The zero is added as a QChar, because a zero inside the literal would end the string there.
    // The paste keeps only the "ab" before it.
    QTest::newRow("Paste without Unicode stops at a zero") << "PasteAsNoUnicodeText" << QString("ab") + QChar(0) + "c"
                                                           << "" << 0 << 0 << "ab" << 2;
    QTest::newRow("Cut") << "Cut" << "" << "abcd" << 1 << 3 << "ad" << 1;
    // The tag and its line break take 7 characters and go in at the start of the text. The cursor
    // moves from 5 to 12 and still stands before the "5".
    QTest::newRow("HtmlTag keeps the cursor before its character")
        << "HtmlTag" << "" << "0123456789" << 5 << 5 << "<HTML>\n0123456789" << 12;
    QTest::newRow("ReplaceCurrent") << "ReplaceCurrent" << "" << "one two" << 4 << 7 << "one 2" << 5;
    QTest::newRow("Undo of a typed letter") << "Undo" << "" << "abc" << 3 << 3 << "abc" << 3;
}

void TestCorrectedTextEdit::commandsThroughTheirActions()
{
    QFETCH(QString, command);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, expected);
    QFETCH(int, cursor);
    Fixture f;
    f.editor->setText(text);
    QTextCursor selection = f.editor->textCursor();
    selection.setPosition(selectionStart);
    selection.setPosition(selectionEnd, QTextCursor::KeepAnchor);
    f.editor->setTextCursor(selection);
    EditorTest::setClipboard(clipboard);
    // ReplaceCurrent takes both words from the shared dialog, not from the editor. The selection
    // 4-7 is exactly "two", so it is replaced, and the cursor ends behind the "2" at 5.
    if (command == "ReplaceCurrent") {
        FindLightDialog *dialog = mainFindLightDialog();
        findCombo(dialog, 0)->setEditText("two");
        findCombo(dialog, 1)->setEditText("2");
        EditorTest::action(f.editor, "Replace")->trigger();
    } else if (command == "Undo") {
        QTest::keyClicks(f.editor, "x");
        QCOMPARE(f.editor->text(), text + "x");
        // Typing has set the flag and sent signals. Both are reset here, so the checks at the end
        // show that undo itself marks the text modified and reports the change.
        f.editor->setModified(false);
        f.changes->clear();
    }
    QVERIFY(!f.editor->isModified());

    QAction *action = EditorTest::action(f.editor, command);
    // A missing command fails here and leaves the function before the pointer is used.
    QVERIFY(action);
    action->trigger();

    QCOMPARE(f.editor->text(), expected);
    QCOMPARE(f.editor->textCursor().position(), cursor);
    QVERIFY(f.editor->isModified());
    QVERIFY(f.editor->isTouched());
    QVERIFY(f.changes->count() > 0);
}

void TestCorrectedTextEdit::commandsCalledByTheWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("clipboardText");
    QTest::addColumn<QString>("clipboardHtml");
    QTest::addColumn<QString>("expected");

    // The simplified source loses the fragment comments and the margin style, which leaves the
    // space in "<p >", and the bold span becomes a b tag.
    const QString html = "<html><body><!--StartFragment--><p style=\" margin-top:12px; margin-bottom:12px;\">"
                         "<span style=\" font-weight:600;\">hi</span></p><!--EndFragment--></body></html>";
    QTest::newRow("paste as HTML takes the simplified source")
        << "pasteHTML" << "hi" << html << "<html><body><p ><b>hi</b></p></body></html>";
    QTest::newRow("paste as HTML without HTML takes the text") << "pasteHTML" << "plain" << QString() << "plain";
    QTest::newRow("paste as HTML, HTML alone") << "pasteHTML" << QString() << "<b>x</b>" << "<b>x</b>";
    // The clipboard offers both forms here, and the plain paste must pick the text.
    QTest::newRow("plain paste never takes HTML") << "paste" << "hi" << html << "hi";
    // append() starts a new line at the end, while insert() works at the cursor, which setText()
    // left at the start.
    QTest::newRow("append") << "append" << QString() << QString() << "text\nmore";
    QTest::newRow("insert") << "insert" << QString() << QString() << "moretext";
}

void TestCorrectedTextEdit::commandsCalledByTheWindow()
{
    QFETCH(QString, command);
    QFETCH(QString, clipboardText);
    QFETCH(QString, clipboardHtml);
    QFETCH(QString, expected);
    Fixture f;
    f.editor->setText("text");
    EditorTest::setClipboard(clipboardText, clipboardHtml);
    if (command == "pasteHTML" || command == "paste") {
        // Selecting everything makes the paste replace "text", so the expected value is the pasted
        // part alone.
        f.editor->selectAll();
        if (command == "pasteHTML")
            f.editor->pasteHTML();
        else
            f.editor->paste();
    } else if (command == "append") {
        f.editor->append("more");
    } else {
        f.editor->insert("more");
    }
    QCOMPARE(f.editor->text(), expected);
    QVERIFY(f.editor->isModified());
    QVERIFY(f.changes->count() > 0);
}

void TestCorrectedTextEdit::copyGivesPlainTextOnly()
{
    Fixture f;
    f.editor->setText("first\nsecond\nthird");
    QTextCursor cursor = f.editor->textCursor();
    cursor.setPosition(2);
    // Positions 2 to 9 run from the "r" of "first" to behind the "c" of "second", across one line
    // break.
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    f.editor->setTextCursor(cursor);
    EditorTest::action(f.editor, "Copy")->trigger();

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), QString("rst\nsec"));
    QVERIFY(!data->hasHtml());
    // QTextCursor gives a paragraph separator instead of a line feed for a break in a selection,
    // so the editor has to convert it here, as well as in the copied text.
    QCOMPARE(f.editor->selectedText(), QString("rst\nsec"));
    QVERIFY(!f.editor->isModified());
    QCOMPARE(f.changes->count(), 0);
}

// Each step has one expected selection, written as selection() returns it, so both lists need the
// same length. An empty replacement opens the dialog in find mode.
void TestCorrectedTextEdit::findAndReplace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("selections");
    QTest::addColumn<QString>("expected");

    // The fourth search finds nothing behind 5-6 and keeps that selection, rather than starting
    // again from the top.
    QTest::newRow("finds one after the other, no wrap")
        << "banana" << "a" << "" << QStringList{"FindNext", "FindNext", "FindNext", "FindNext"}
        << QStringList{"1-2", "3-4", "5-6", "5-6"} << "banana";
    QTest::newRow("case matters") << "Ab ab" << "ab" << "" << QStringList{"FindNext"} << QStringList{"3-5"} << "Ab ab";
    // ReplaceCurrent changes the selected match and then selects the next one. Two replacements in
    // "a-a-a" leave the third "a" selected but unchanged, giving "b-b-a".
    QTest::newRow("replace the found, then find the next")
        << "a-a-a" << "a" << "b" << QStringList{"FindNext", "ReplaceCurrent", "ReplaceCurrent"}
        << QStringList{"0-1", "2-3", "4-5"} << "b-b-a";
    // The selected "AB" differs in case from "ab", so nothing is replaced, but the command still
    // moves on to the match at 3-5.
    QTest::newRow("a selection in other letters is not replaced")
        << "AB ab" << "ab" << "x" << QStringList{"select 0-2", "ReplaceCurrent"} << QStringList{"0-2", "3-5"}
        << "AB ab";
    QTest::newRow("across lines") << "one\ntwo\nthree" << "t" << "" << QStringList{"FindNext", "FindNext"}
                                  << QStringList{"4-5", "8-9"} << "one\ntwo\nthree";
}

void TestCorrectedTextEdit::findAndReplace()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, selections);
    QFETCH(QString, expected);
    Fixture f;
    f.editor->setText(text);
    EditorTest::action(f.editor, replacement.isEmpty() ? "Find" : "Replace")->trigger();
    FindLightDialog *dialog = mainFindLightDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->isReplaceMode(), !replacement.isEmpty());
    findCombo(dialog, 0)->setEditText(find);
    findCombo(dialog, 1)->setEditText(replacement);

    for (int i = 0; i < steps.size(); ++i) {
        // A step such as "select 0-2" sets the selection directly: mid(7) skips "select " and
        // leaves "0-2" to be split into the two positions.
        if (steps.at(i).startsWith("select ")) {
            const QStringList range = steps.at(i).mid(7).split('-');
            QTextCursor cursor = f.editor->textCursor();
            cursor.setPosition(range.at(0).toInt());
            cursor.setPosition(range.at(1).toInt(), QTextCursor::KeepAnchor);
            f.editor->setTextCursor(cursor);
        } else {
            EditorTest::action(f.editor, steps.at(i))->trigger();
        }
        QCOMPARE(selection(f.editor), selections.at(i));
    }
    QCOMPARE(f.editor->text(), expected);
    QCOMPARE(f.editor->isModified(), expected != text);
    // The dialog is shared by all rows. Hiding it makes the next row's visibility check depend on
    // that row's own action.
    dialog->hide();
}

// Command lists are compared in order, so the order in which the editor creates its actions
// matters too. Inside a main window it has no select, find or clipboard commands of its own; with
// an owner it adds them; alone it also goes without column mode, HtmlTag, tool bar and menu.
void TestCorrectedTextEdit::actionsByPlacement_data()
{
    QTest::addColumn<QString>("placement");
    QTest::addColumn<bool>("withoutFind");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("toolBar");

    const QStringList own{"UndoRedoEnableDisable", "WrapUnwrap", "ExternalEditor"};
    const QStringList clipboard{"Copy", "Paste", "PasteWithReplaceTabToReturn", "PasteAsNoUnicodeText", "Undo", "Cut"};
    const QStringList find{"Find", "Replace", "FindNext", "ReplaceCurrent"};
    QTest::newRow("in a main window") << "main window" << false
                                      << QStringList{"UndoRedoEnableDisable", "EnterColumnMode", "HtmlTag", "WrapUnwrap",
                                                     "ExternalEditor"}
                                      << true;
    QTest::newRow("with an owner")
        << "owner" << false
        << QStringList{"SelectAll"} + find + clipboard + QStringList{"UndoRedoEnableDisable", "EnterColumnMode", "HtmlTag"}
               + QStringList{"WrapUnwrap", "ExternalEditor"}
        << true;
    QTest::newRow("alone, without find") << "alone" << true << QStringList{"SelectAll"} + clipboard + own << false;
}

void TestCorrectedTextEdit::actionsByPlacement()
{
    QFETCH(QString, placement);
    QFETCH(bool, withoutFind);
    QFETCH(QStringList, commands);
    QFETCH(bool, toolBar);
    QmrTest::AnsweringWindow window;
    QWidget holder;
    CorrectedTextEdit *editor = nullptr;
    if (placement == "main window") {
        editor = new CorrectedTextEdit(&window, "edit", withoutFind);
    } else {
        editor = new CorrectedTextEdit(&holder, "edit", withoutFind, placement == "owner" ? &window : nullptr);
    }
    QCOMPARE(EditorTest::commandNames(editor), commands);
    QCOMPARE(editor->toolBar() != nullptr, toolBar);
    QCOMPARE(editor->menu() != nullptr, toolBar);
    if (toolBar) {
        QCOMPARE(editor->toolBar()->objectName(), QString("Plain"));
        QCOMPARE(editor->menu()->actions().size(), 3);
    }
    QCOMPARE(EditorTest::shownBoxes(), QStringList());
    // The editor goes while the window and the holder still exist. Deleting a child widget takes
    // it off its parent's list, so the parent does not delete it again.
    delete editor;
}

// The action's text names what the next press will do, so it reads "Disable" while undo is on.
void TestCorrectedTextEdit::undoRedoSwitchLook()
{
    Fixture f;
    QAction *undoRedo = EditorTest::action(f.editor, "UndoRedoEnableDisable");
    QCOMPARE(undoRedo->text(), QString("Disable undo/redo"));
    undoRedo->trigger();
    QVERIFY(!f.editor->document()->isUndoRedoEnabled());
    f.editor->updateFace();
    QCOMPARE(undoRedo->text(), QString("Enable undo/redo"));
    QCOMPARE(undoRedo->statusTip(), QString("Press to enable undo/redo"));
    // QIcon has no comparison operator, so both icons are drawn at 16 pixels and compared as
    // images.
    QCOMPARE(undoRedo->icon().pixmap(16).toImage(), createIcon(":/EnableUndoRedo", 1).pixmap(16).toImage());
    undoRedo->trigger();
    QVERIFY(f.editor->document()->isUndoRedoEnabled());
    // updateFace() is not called after this second press, so the press itself must refresh the
    // text.
    QCOMPARE(undoRedo->text(), QString("Disable undo/redo"));
}

// The editor passes Ctrl+Alt combinations to its parent and keeps plain keys for itself. The
// second press of A therefore leaves the recorded count at 1 and puts "a" at the start of the
// text.
void TestCorrectedTextEdit::ctrlAltKeysGoToTheWindow()
{
    EditorTest::KeyRecorder window;
    auto *editor = new CorrectedTextEdit(&window, "edit");
    editor->setText("text");
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    // The modifier keys themselves reach the window too.
    QCOMPARE(window.keys.count(Qt::Key_A), 1);
    QCOMPARE(editor->text(), QString("text"));
    QTest::keyClick(editor, Qt::Key_A);
    QCOMPARE(window.keys.count(Qt::Key_A), 1);
    QCOMPARE(editor->text(), QString("atext"));
}

void TestCorrectedTextEdit::lineWrap()
{
    Fixture f;
    QSignalSpy toggled(f.editor, &CorrectedTextEdit::wordWrapToggled);
    // The starting mode is read, not assumed, so the test holds for either default. The signal
    // carries the new state: first the opposite of the start, then the start again.
    const bool wrapped = f.editor->lineWrapMode() != QPlainTextEdit::NoWrap;
    EditorTest::action(f.editor, "WrapUnwrap")->trigger();
    EditorTest::action(f.editor, "WrapUnwrap")->trigger();
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(0).at(0).toBool(), !wrapped);
    QCOMPARE(toggled.at(1).at(0).toBool(), wrapped);
    QVERIFY(!f.editor->isModified());
}

// The class with Q_OBJECT is defined in this source file, so the code that moc generates for it
// has to be included after it; without that the test would not link.
QMR_TEST_MAIN(TestCorrectedTextEdit)
#include "tst_correctedtextedit.moc"
