/*
 * Drives two line editors, one for names and one for key chords, with Qt events and checks what
 * they report. A window template places the editor beside a plain line edit, so a test can send a
 * key, a focus loss or a menu request and then read the emitted signals, the visibility and the
 * focus. Functions ending in _data supply rows to the test of the same name, which builds a fresh
 * window for each row. Signal spies are set up just before the event under test, so the counts
 * cover that event and what it sets off. Where a shortcut competes with an editor, a plain line
 * edit serves as the control that proves the shortcut works at all.
 */
#include "qmrtest.h"

#include "treeviewtesthelpers.h"

#include "keysequenceeditor.h"
#include "nameeditor.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

using namespace TreeTest;

namespace {

// A shown, active window holding the box and a second widget to move the focus to.
template <typename Editor>
struct BoxWindow
{
    // Order matters here: Qt gives keyboard focus only inside the active window, so the window is
    // shown and activated before setFocus, and the pending events run before the test begins. The
    // window is the parent of both children and deletes them, so the two pointers are good only as
    // long as this object lives.
    BoxWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        editor = new Editor(&window);
        other = new QLineEdit(&window);
        layout->addWidget(editor);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        editor->setFocus();
        QApplication::processEvents();
    }

    QWidget window;
    Editor *editor = nullptr;
    QLineEdit *other = nullptr;
};

// A key pressed as a recorded macro would: the shortcuts see it first unless
// the focus widget takes it (QApplication sends the shortcut override).
void pressAsRecorded(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    // Both events are built on the stack and delivered synchronously, so a shortcut that fires has
    // already run when this returns. The results of sendEvent are dropped; callers count the
    // action's triggered signal instead.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

} // namespace

class TestNameEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pinLook(); }

    void keysOfTheBox_data();
    void keysOfTheBox();
    void focusRules_data();
    void focusRules();
    void contextMenuPasteGoesIntoTheBox();
    void finishingTwiceAcceptsOnce();
    void hiddenBoxFinishesNothing();
    void programTextIsNoTyping();
    void boxKeysComeBeforeTreeShortcuts_data();
    void boxKeysComeBeforeTreeShortcuts();
    void undoAndRedoOfTheTyping();

    void capturedTexts_data();
    void capturedTexts();
    void focusKeysMoveOn_data();
    void focusKeysMoveOn();
    void chordBoundElsewhereIsRecorded();
};

void TestNameEditor::keysOfTheBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("outcome");
    // An outcome of "open" means that the key neither accepts nor rejects and leaves the box
    // visible with its text, cursor and focus as they were. Shift+Tab is given as Key_Backtab with
    // Shift because Qt reports it that way.
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "accept";
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "accept";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "reject";
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "open";
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "open";
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << "open";
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << "open";
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << "open";
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << "open";
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << "open";
}

void TestNameEditor::keysOfTheBox()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, outcome);
    BoxWindow<NameEditor> box;
    box.editor->setText(QStringLiteral("name"));
    // Position 2 is neither end of the four letters, so a key that jumped to the start or the end
    // would show in the cursor check below.
    box.editor->setCursorPosition(2);
    QSignalSpy accepted(box.editor, &NameEditor::accept);
    QSignalSpy rejected(box.editor, &NameEditor::reject);
    QTest::keyClick(box.editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Each outcome fixes all three values: "accept" is 1, 0 and hidden, "reject" is 0, 1 and
    // hidden, "open" is 0, 0 and visible.
    QCOMPARE(accepted.count(), outcome == QLatin1String("accept") ? 1 : 0);
    QCOMPARE(rejected.count(), outcome == QLatin1String("reject") ? 1 : 0);
    QCOMPARE(box.editor->isVisible(), outcome == QLatin1String("open"));
    if (outcome == QLatin1String("accept"))
        QCOMPARE(accepted.first().first().toString(), QStringLiteral("name"));
    if (outcome == QLatin1String("open")) {
        QCOMPARE(box.editor->text(), QStringLiteral("name"));
        QCOMPARE(box.editor->cursorPosition(), 2);
        QCOMPARE(QApplication::focusWidget(), box.editor);
    }
}

void TestNameEditor::focusRules_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("rightReleaseFirst");
    QTest::addColumn<bool>("finishes");
    // The focus reason alone does not decide: ActiveWindowFocusReason ends the edit in one row and
    // keeps it in another, and only the right button release before it tells them apart.
    // PopupFocusReason keeps the box open without that release.
    QTest::newRow("another widget") << int(Qt::OtherFocusReason) << false << true;
    QTest::newRow("a click elsewhere") << int(Qt::MouseFocusReason) << false << true;
    QTest::newRow("another window") << int(Qt::ActiveWindowFocusReason) << false << true;
    QTest::newRow("own menu, opened on the press") << int(Qt::PopupFocusReason) << false << false;
    QTest::newRow("own menu, opened on the release") << int(Qt::ActiveWindowFocusReason) << true << false;
}

void TestNameEditor::focusRules()
{
    QFETCH(int, reason);
    QFETCH(bool, rightReleaseFirst);
    QFETCH(bool, finishes);
    BoxWindow<NameEditor> box;
    box.editor->setText(QStringLiteral("typed"));
    QSignalSpy accepted(box.editor, &NameEditor::accept);
    if (rightReleaseFirst)
        QTest::mouseRelease(box.editor, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // The event is sent by hand so that the row can pick its reason. The application's focus
    // widget does not change, so what is tested is the editor's reaction to the event and nothing
    // else.
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(box.editor, &out);
    QCOMPARE(accepted.count(), finishes ? 1 : 0);
    QCOMPARE(box.editor->isVisible(), !finishes);
    if (finishes) {
        QCOMPARE(accepted.first().first().toString(), QStringLiteral("typed"));
        return;
    }
    // The sign of an opening menu must last for one focus loss only. If it stayed up, the next
    // loss would be taken for the menu's as well and the typed name would not be accepted.
    QVERIFY(!box.editor->contextMenuOpening());
    // Once the menu is gone, losing the focus ends the edit as usual.
    QFocusEvent later(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(box.editor, &later);
    QCOMPARE(accepted.count(), 1);
}

void TestNameEditor::contextMenuPasteGoesIntoTheBox()
{
    BoxWindow<NameEditor> box;
    QVERIFY(QTest::qWaitForWindowActive(&box.window));
    box.editor->setFocus();
    QCOMPARE(QApplication::focusWidget(), box.editor);
    box.editor->setText(QStringLiteral("old"));
    // With everything selected, the paste replaces "old" instead of being added to it.
    box.editor->selectAll();
    // A line feed and a tab are in the text because a name is a single line: each must arrive as
    // one space, as the final comparison shows.
    QApplication::clipboard()->setText(QStringLiteral("two\nlines\tand a tab"));
    QSignalSpy accepted(box.editor, &NameEditor::accept);
    // The menu takes the focus as a popup when it opens.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box.editor->mapToGlobal(QPoint(5, 5)));
    // The test goes on while the menu is open, so the editor has to show it without a nested event
    // loop. A blocking menu would hold this call until somebody closed it.
    QApplication::sendEvent(box.editor, &event);
    QApplication::processEvents();
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QVERIFY(box.editor->isVisible());
    QCOMPARE(accepted.count(), 0);
    QAction *paste = nullptr;
    // The entry is found by a part of its label, as Qt's own labels also carry a mnemonic and a
    // shortcut text. This relies on the English wording; should several labels match, the last one
    // is taken.
    for (QAction *action : menu->actions()) {
        if (action->text().contains(QStringLiteral("Paste")))
            paste = action;
    }
    QVERIFY(paste);
    paste->trigger();
    // Closing hands the focus back, and the events are run so that any focus change has reached
    // the box before it is checked to be still open and unaccepted.
    menu->close();
    QApplication::processEvents();
    QVERIFY(box.editor->isVisible());
    QCOMPARE(accepted.count(), 0);
    // Return shows that the edit survived the menu: it brings the first and only accept, carrying
    // the pasted text.
    QTest::keyClick(box.editor, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.first().first().toString(), QStringLiteral("two lines and a tab"));
}

void TestNameEditor::finishingTwiceAcceptsOnce()
{
    BoxWindow<NameEditor> box;
    box.editor->setText(QStringLiteral("name"));
    int accepts = 0;
    // Storing the name moves the focus away from the box, as a tree refresh may.
    QObject::connect(box.editor, &NameEditor::accept, [&] {
        ++accepts;
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(box.editor, &out);
        box.editor->finishEdit(true);
    });
    box.editor->finishEdit(true);
    QCOMPARE(accepts, 1);
    // The guard has to be lowered again after the outer call, or the same box could not finish its
    // next edit.
    QVERIFY(box.editor->isHidden());
    QVERIFY(!box.editor->isFinishing());
}

void TestNameEditor::hiddenBoxFinishesNothing()
{
    // This editor has no window and is not shown, so there is no edit to end: neither the
    // accepting nor the rejecting call may emit a signal.
    NameEditor editor;
    QSignalSpy accepted(&editor, &NameEditor::accept);
    QSignalSpy rejected(&editor, &NameEditor::reject);
    editor.finishEdit(true);
    editor.finishEdit(false);
    QCOMPARE(accepted.count() + rejected.count(), 0);
}

void TestNameEditor::programTextIsNoTyping()
{
    BoxWindow<NameEditor> box;
    // The spy is in place before setText, so a signal from the program's own change would be
    // counted. The text set by the program leaves the cursor at its end, which is why the typed x
    // comes last and the one signal carries the whole new text.
    QSignalSpy typed(box.editor, &RealyLineEdit::userTextChanged);
    box.editor->setText(QStringLiteral("from the program"));
    QCOMPARE(typed.count(), 0);
    QTest::keyClicks(box.editor, QStringLiteral("x"));
    QCOMPARE(typed.count(), 1);
    QCOMPARE(typed.first().first().toString(), QStringLiteral("from the programx"));
}

void TestNameEditor::boxKeysComeBeforeTreeShortcuts_data()
{
    QTest::addColumn<bool>("inNameEditor");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // This row is the control: the same chord in a plain line edit must trigger the command.
    // Without it, the zero counts of the other rows could just mean that the shortcut does not
    // work in this window.
    QTest::newRow("Shift+Up in a plain line edit fires") << false << int(Qt::Key_Up) << int(Qt::ShiftModifier);
    QTest::newRow("Shift+Up in the rename box") << true << int(Qt::Key_Up) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Down in the rename box") << true << int(Qt::Key_Down) << int(Qt::ControlModifier);
    QTest::newRow("Escape in the rename box") << true << int(Qt::Key_Escape) << 0;
}

void TestNameEditor::boxKeysComeBeforeTreeShortcuts()
{
    QFETCH(bool, inNameEditor);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    BoxWindow<NameEditor> box;
    QAction command(&box.window);
    command.setShortcut(QKeySequence(key | modifiers));
    // A window shortcut applies whichever child of the window has the focus, so the action
    // competes with both boxes and only the focused widget can claim the key first.
    command.setShortcutContext(Qt::WindowShortcut);
    box.window.addAction(&command);
    QSignalSpy fired(&command, &QAction::triggered);
    QWidget *target = inNameEditor ? static_cast<QWidget *>(box.editor) : box.other;
    target->setFocus();
    pressAsRecorded(target, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fired.count(), inNameEditor ? 0 : 1);
}

void TestNameEditor::undoAndRedoOfTheTyping()
{
    BoxWindow<NameEditor> box;
    box.editor->setText(QStringLiteral("ab"));
    // The cursor goes to the end without selecting, so "c" is appended. Undo then takes back the
    // typed letter alone and stops at "ab", the text the program set.
    box.editor->end(false);
    QTest::keyClicks(box.editor, QStringLiteral("c"));
    QCOMPARE(box.editor->text(), QStringLiteral("abc"));
    box.editor->undo();
    QCOMPARE(box.editor->text(), QStringLiteral("ab"));
    box.editor->redo();
    QCOMPARE(box.editor->text(), QStringLiteral("abc"));
}

void TestNameEditor::capturedTexts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("usings");
    // The usings column holds one digit for each emission, "1" for true and "0" for false. An
    // empty string means no emission, as for a modifier pressed alone, which also leaves the
    // preset F1 in place.
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << 0u << "F1" << "";
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 0u << "F1" << "";
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << 0u << "Ctrl+K" << "1";
    QTest::newRow("Ctrl+Shift+L") << int(Qt::Key_L) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0u
                                  << "Ctrl+Shift+L" << "1";
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << 0u << "Alt+Left" << "1";
    QTest::newRow("Meta+X") << int(Qt::Key_X) << int(Qt::MetaModifier) << 0u << "Meta+X" << "1";
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 0u << "F5" << "1";
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 0u << "Ctrl+Tab" << "1";
    // Delete clears the box only without a modifier; with Shift it is a chord to record. The
    // keypad row checks that the keypad modifier does not get into the text.
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << 0u << "Shift+Del" << "1";
    QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 0u << "5" << "1";
    QTest::newRow("Backspace clears") << int(Qt::Key_Backspace) << 0 << 0u << "" << "0";
    QTest::newRow("Delete clears") << int(Qt::Key_Delete) << 0 << 0u << "" << "0";
    // A Cyrillic letter on the K key gives the Latin key of its place.
    QTest::newRow("Ctrl and Cyrillic EL on K") << 0x41B << int(Qt::ControlModifier) << 45u << "Ctrl+K" << "1";
}

void TestNameEditor::capturedTexts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(QString, text);
    QFETCH(QString, usings);
    BoxWindow<KeySequenceEditor> box;
    // The preset text makes three results distinct: F1 kept, F1 replaced by a chord, and F1
    // cleared. It is set before the spy exists, so it adds nothing to the recorded signals.
    box.editor->setText(QStringLiteral("F1"));
    QSignalSpy used(box.editor, &KeySequenceEditor::usings);
    // The event is built by hand because QTest::keyClick has no way to pass a native scan code.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), scanCode, 0, 0);
    QApplication::sendEvent(box.editor, &press);
    QCOMPARE(box.editor->text(), text);
    // The emissions are joined in order, so a doubled signal shows as "11" and fails, where a
    // check of the last value alone would pass.
    QStringList emitted;
    for (const QList<QVariant> &arguments : qAsConst(used))
        emitted.append(arguments.first().toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(emitted.join(QString()), usings);
}

void TestNameEditor::focusKeysMoveOn_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
}

void TestNameEditor::focusKeysMoveOn()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    BoxWindow<KeySequenceEditor> box;
    QVERIFY(QTest::qWaitForWindowActive(&box.window));
    box.editor->setFocus();
    box.editor->setText(QStringLiteral("F1"));
    // The window has two widgets that take the focus, so both directions end at the other box, one
    // of them by wrapping round. F1 must remain, as plain Tab and Shift+Tab are not recorded,
    // unlike Ctrl+Tab.
    QTest::keyClick(box.editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(box.editor->text(), QStringLiteral("F1"));
    QCOMPARE(QApplication::focusWidget(), box.other);
}

void TestNameEditor::chordBoundElsewhereIsRecorded()
{
    BoxWindow<KeySequenceEditor> box;
    QAction command(&box.window);
    command.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    // An application-wide shortcut also reaches the editor, so the editor has to claim the chord
    // before the command can run.
    command.setShortcutContext(Qt::ApplicationShortcut);
    box.window.addAction(&command);
    QSignalSpy fired(&command, &QAction::triggered);
    // The control: in another box the chord runs its command.
    box.other->setFocus();
    pressAsRecorded(box.other, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(fired.count(), 1);
    box.editor->setFocus();
    pressAsRecorded(box.editor, Qt::Key_K, Qt::ControlModifier);
    // The count stays at the 1 left by the control, while the editor's text shows that the chord
    // was recorded and not just swallowed.
    QCOMPARE(fired.count(), 1);
    QCOMPARE(box.editor->text(), QStringLiteral("Ctrl+K"));
}

QMR_TEST_MAIN(TestNameEditor)
#include "tst_nameeditor.moc"
