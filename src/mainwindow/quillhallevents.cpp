/*
 * Routes the input, focus and state events of the main window and its watched parts, and keeps the
 * menu commands in step with them. eventFilter() sees events first and settles the move mode, the
 * Ctrl+K chord, the Leaf window keys and the switch between tree and editor; what it does not
 * consume goes on to the base class. Focus changes end in setFocusMode() and
 * setEditorFocusFlags(), whose bit masks decide which commands are enabled. The splitter and
 * geometry code keeps a saved normal size that is applied once. Work that must wait until a show
 * or state change is over is posted and comes back through customEvent().
 */
#include "quillhall.h"

#include "qmr.h"

#include "descriptionstackedwidget.h"
#include "diagnostics.h"
#include "interfacestyle.h"
#include "keyaction.h"
#include "linklistview.h"
#include "logdialog.h"
#include "nameeditor.h"
#include "qmraction.h"
#include "qmrapplication.h"
#include "reminderfloatingbutton.h"
#include "shortcuts.h"
#include "tabletable.h"
#include "texteditwrapper.h"
#include "textutils.h"
#include "userevent.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QSplitter>

namespace {

// The keys the window-move mode takes from every command while it runs.
const QKeySequence &moveKey(int index)
{
    // The table is built on the first call and then shared. The index is not checked, so it must
    // lie between 0 and moveKeyCount - 1.
    static const QKeySequence keys[] = {
        QKeySequence(Qt::Key_Up),
        QKeySequence(Qt::Key_Down),
        QKeySequence(Qt::Key_Left),
        QKeySequence(Qt::Key_Right),
        QKeySequence(Qt::CTRL + Qt::Key_Left),
        QKeySequence(Qt::CTRL + Qt::Key_Right),
        QKeySequence(Qt::ALT + Qt::Key_Up),
        QKeySequence(Qt::ALT + Qt::Key_Down),
        QKeySequence(Qt::ALT + Qt::Key_Left),
        QKeySequence(Qt::ALT + Qt::Key_Right),
    };
    return keys[index];
}
// Must equal the number of entries in moveKey(). A larger value reads past the table, a smaller
// one leaves the last keys bound to their commands during the move mode.
constexpr int moveKeyCount = 10;

// Decides what is dropped while the window is busy. Wheel, focus, paint and close events are not
// in the list and still get through.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

bool isMouseClick(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
           || type == QEvent::MouseButtonDblClick;
}

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QRect availableDesktop(const QWidget *widget)
{
    QScreen *screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all a fixed area is returned, so callers can calculate with the result
    // without testing it.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// The focus may sit in the stack's page, in the text edit inside a wrapper or in a table, so each
// of these counts as the editor. Without a stack nothing does.
bool Quillhall::isEditorSide(QObject *watched) const
{
    if (!watched || !m_stack)
        return false;
    if (watched == m_stack->currentWidget() || watched == m_stack->currentEditorWidget())
        return true;
    if (TextEditWrapper *wrapper = m_stack->currentTextEditWrapper()) {
        if (watched == wrapper->textEdit())
            return true;
    }
    if (Table *table = m_stack->currentTable())
        return watched == table;
    return false;
}

// Returning true consumes the event, so the order of the tests is the order of priority: settings
// questions, the busy state, the Location key, the move mode, the Leaf keys, the chord, and last
// the Return keys.
bool Quillhall::eventFilter(QObject *watched, QEvent *event)
{
    // Until the window is built its parts only get its settings answers.
    const bool built = m_readyForTick;
    const QEvent::Type type = event->type();
    // Every program event carries the one type: only those need the cast.
    if (type == programEventType && dynamic_cast<cet_SETTING_EVENT *>(event)) {
        // Called directly and not posted, so an answer that customEvent() writes into the event is
        // there as soon as the delivery returns.
        customEvent(event);
        return true;
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Direction_R)
            return true;
    }
    // Stands before the test for a finished window, so input is also dropped when the window is
    // busy while it is being built.
    if (isInput(type) && m_busy)
        return true;
    if (!built)
        return QMainWindow::eventFilter(watched, event);

    if (type == QEvent::FocusIn) {
        if (watched == m_tree) {
            // A first size of 0 means the tree is collapsed. Focus is then passed on to the
            // editor, since the user could not see where the keys go.
            const QList<int> sizes = m_splitter->sizes();
            if (!sizes.isEmpty() && sizes.first() > 0) {
                // Called only when the bit changes, because setFocusMode() goes through the whole
                // list of tree commands each time.
                if (!(m_focusMode & 1))
                    setFocusMode(m_focusMode | 1);
                setEditorFocusFlags(m_editorFocusFlags & ~1);
                m_lastFocusedPane = m_tree;
            } else {
                m_stack->focusCurrentEditor();
            }
        } else if (isEditorSide(watched)) {
            if (m_focusMode & 1)
                setFocusMode(m_focusMode & ~1);
            // Unlike the focus mode this runs on every focus change, even with the flag already
            // set, because the editor may now be of another kind and need other commands.
            setEditorFocusFlags(m_editorFocusFlags | 1);
            m_lastFocusedPane = m_stack;
        }
    }

    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed = makeKeySequence(key->key(), key->modifiers());
        // Tested before the move mode takes the keys, so the same shortcut both enters and leaves
        // the mode.
        if (KeyAction *location = findKeyAction(QStringLiteral("Location"), kacGlobal)) {
            if (!pressed.isEmpty() && location->currentKeys.contains(pressed)) {
                menuLocation();
                return true;
            }
        }
    }

    bool closing = false;
    if (m_moveMode) {
        if (type == QEvent::Close) {
            // Leaving the mode first gives the arrow keys back to the commands. The close event
            // itself is not consumed.
            menuLocation();
            closing = true;
        } else if (isMouseClick(type)) {
            // A click ends the mode and still reaches the widget under the pointer, since nothing
            // is returned here.
            menuLocation();
        } else if (type == QEvent::KeyPress) {
            filterMoveModeKey(static_cast<QKeyEvent *>(event));
            return true;
        }
    } else if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must be Ctrl alone, so digits from the keypad, which carry KeypadModifier,
        // do not match. The digit is the distance from Key_0: Ctrl+3 gives 3.
        if (key->modifiers() == Qt::ControlModifier && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) {
            activateLeafWindow(key->key() - Qt::Key_0);
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Tab)
            return true;
    }

    // Limited to the window, the current editor and the tree, so a key that arrives at some other
    // watched widget can neither start nor finish a chord.
    if (!closing && type == QEvent::KeyPress
        && (watched == this || watched == m_stack->currentEditorWidget() || watched == m_tree)) {
        if (filterChord(watched, static_cast<QKeyEvent *>(event)))
            return true;
    }

    // False lets the window's own close handling go on, and the rest of the filter is skipped.
    if (type == QEvent::Close && watched == this)
        return false;

    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_dateLabel)
            openDateEditor();
        else if (watched == m_dateTypeLabel)
            menuDateViewChange();
    }

    if (isEditorSide(watched)) {
        // m_treeWasFocused remembers the side that had the focus last; menuMainWidgetsTab() uses
        // it to choose the other one.
        if (type == QEvent::FocusIn)
            m_treeWasFocused = false;
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The keypad bit is masked out so that Ctrl with the keypad's Enter works like
            // Ctrl+Return.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if (modifiers == Qt::ControlModifier && isReturn(key->key())) {
                m_tree->setFocus(Qt::OtherFocusReason);
                updateStatusBarSlot(QString());
                return true;
            }
        }
    } else if (watched == m_tree) {
        if (type == QEvent::FocusIn)
            m_treeWasFocused = true;
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers();
            // Here Return also works without Ctrl. In the editor it needs Ctrl, because a plain
            // Return there belongs to the text.
            if (isReturn(key->key())
                && (modifiers == Qt::ControlModifier || modifiers == Qt::NoModifier
                    || modifiers == Qt::KeypadModifier || modifiers == (Qt::ControlModifier | Qt::KeypadModifier))) {
                m_stack->focusCurrentEditor();
                m_treeWasFocused = false;
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Always returns true, so keys without a meaning in the move mode are swallowed as well. The
// combinations are tried in turn: keypad plus and minus, Alt to resize, Ctrl for the splitter, and
// then the arrows to move.
bool Quillhall::filterMoveModeKey(QKeyEvent *key)
{
    QWidget *target = m_movedWindow;
    if (!target)
        return true;
    const Qt::KeyboardModifiers all = key->modifiers();
    const Qt::KeyboardModifiers modifiers = all & ~Qt::KeypadModifier;
    const int code = key->key();
    if (all == Qt::KeypadModifier && (code == Qt::Key_Plus || code == Qt::Key_Minus)) {
        const int sign = code == Qt::Key_Plus ? 1 : -1;
        // Both sides change in the ratio 4 to 3: a window of 640 by 480 becomes 656 by 492 with
        // plus and 624 by 468 with minus.
        target->resize(target->width() + sign * 16, target->height() + sign * 12);
        return true;
    }
    if (modifiers == Qt::AltModifier) {
        switch (code) {
        case Qt::Key_Left: target->resize(target->width() - 16, target->height()); break;
        case Qt::Key_Right: target->resize(target->width() + 16, target->height()); break;
        case Qt::Key_Up: target->resize(target->width(), target->height() - 12); break;
        case Qt::Key_Down: target->resize(target->width(), target->height() + 12); break;
        default: break;
        }
        return true;
    }
    // Ctrl works on the splitter only while this window is the active one. For another window the
    // code falls through to the last switch, where Ctrl+Left moves it by 16 like a plain Left.
    if (modifiers == Qt::ControlModifier && QApplication::activeWindow() == this) {
        QList<int> sizes = m_splitter->sizes();
        if (sizes.size() >= 2 && (code == Qt::Key_Left || code == Qt::Key_Right)) {
            const int step = code == Qt::Key_Left ? -10 : 10;
            // One pane gains what the other loses, so the total stays the same: {200, 400} becomes
            // {190, 410} with Ctrl+Left. setSizes() does not emit splitterMoved, so the handler is
            // called by hand.
            m_splitter->setSizes({sizes[0] + step, sizes[1] - step});
            mainSplitterMoved();
        } else if (code == Qt::Key_Up) {
            target->move(target->x(), target->y() - 12);
        } else if (code == Qt::Key_Down) {
            target->move(target->x(), target->y() + 12);
        }
        return true;
    }
    switch (code) {
    case Qt::Key_Left: target->move(target->x() - 16, target->y()); break;
    case Qt::Key_Right: target->move(target->x() + 16, target->y()); break;
    case Qt::Key_Up: target->move(target->x(), target->y() - 12); break;
    case Qt::Key_Down: target->move(target->x(), target->y() + 12); break;
    default: break;
    }
    return true;
}

// Handles two-key commands: Ctrl+K sets m_chordStarted, and the next key press that comes in here
// is taken as the second key. True means the key was used up.
bool Quillhall::filterChord(QObject *watched, QKeyEvent *key)
{
    Q_UNUSED(watched)
    if (m_chordStarted) {
        // Cleared before the command runs, so a key pressed while its question is open is not
        // taken as another second key.
        m_chordStarted = false;
        const int code = layoutIndependentKey(key);
        if (code == Qt::Key_H) {
            menuSaveBranchWithoutHidden();
        } else if (code == Qt::Key_D) {
            const bool on = isTraceWarningEnabled();
            const QString question = on ? tr("Set debug log DISABLED?") : tr("Set debug log ENABLED?");
            if (askQuestion(question, this))
                setTraceWarningEnabled(!on);
        }
        // An unknown second key is swallowed too, so a mistyped chord does not end up as text in
        // the editor.
        return true;
    }
    if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_K) {
        m_chordStarted = true;
        return true;
    }
    return false;
}

// Takes the move keys away from the actions or gives them back. An action that kept one of them as
// its shortcut could run instead of the window being moved. menuLocation() makes the two calls in
// pairs, around the time m_moveMode is set.
void Quillhall::toggleMoveKeySequences(bool remove)
{
    for (int i = 0; i < moveKeyCount; ++i) {
        if (remove)
            removeKeySequenceFromActions(moveKey(i));
        else
            restoreKeySequenceInActions(moveKey(i));
    }
}

// Works as a switch: the first call picks the active window and starts the move mode, the next one
// ends it. The start can be refused, and the action is then unchecked so that its mark agrees with
// m_moveMode.
void Quillhall::menuLocation()
{
    QmrAction *action = command(QStringLiteral("Location"));
    if (m_moveMode) {
        toggleMoveKeySequences(false);
        m_moveMode = false;
        m_movedWindow = nullptr;
        action->setChecked(false);
        // Bit 4 is cleared, and the tree commands return only if the remaining bits say that the
        // tree has the focus and no name is being edited.
        setFocusMode(m_focusMode & ~4);
        action->setStatusTip(tr("Manipulate location of window by keyboard"));
        // Must follow setFocusMode(), which turns these two off when the tree does not have the
        // focus. After the move mode they are enabled in either case.
        command(QStringLiteral("TreeNext"))->setEnabled(true);
        command(QStringLiteral("TreePrevious"))->setEnabled(true);
        return;
    }
    // Taken before the warning is shown, so the window to be moved is the one that was active when
    // the command was given and not the message.
    QWidget *target = QApplication::activeWindow();
    if (!target || !(qobject_cast<QMainWindow *>(target) || qobject_cast<QDialog *>(target)
                     || qobject_cast<LogDialog *>(target))) {
        action->setChecked(false);
        return;
    }
    // The entry supplies the key that is named in the warning. Without it the mode is not started.
    KeyAction *location = findKeyAction(QStringLiteral("Location"), kacGlobal);
    if (!location) {
        action->setChecked(false);
        return;
    }
    // The warning comes before m_moveMode is set, so a key or click that arrives while
    // showWarning() runs is not treated as a move or as the end of the mode.
    if (location->currentKeys.isEmpty() || location->currentKeys.first().isEmpty())
        showWarning(tr("You enter in MOVE mode. For exit press menu 'Location'"));
    else
        showWarning(tr("You enter in MOVE mode. For exit press <%1>")
                        .arg(location->currentKeys.first().toString(QKeySequence::NativeText)));
    toggleMoveKeySequences(true);
    m_moveMode = true;
    m_movedWindow = target;
    action->setChecked(true);
    command(QStringLiteral("TreeNext"))->setEnabled(false);
    command(QStringLiteral("TreePrevious"))->setEnabled(false);
    action->setStatusTip(tr("Stop manipulation of location of window by keyboard"));
    setFocusMode(m_focusMode | 4);
}

// ---- Focus modes

void Quillhall::setFocusMode(int mode)
{
    m_focusMode = mode;
    // Bit 1 stands for focus in the tree, 2 for a name being edited and 4 for the move mode. Only
    // the plain value 1 enables the tree commands: with 3 or 5 the tree has the focus, but the
    // keys are needed elsewhere.
    if ((mode & 7) == 1)
        enableTreeCommands();
    else
        disableTreeCommands();
}

void Quillhall::themeNameEditStateChanged(bool editing)
{
    const int mode = editing ? (m_focusMode | 2) : (m_focusMode & ~2);
    if (mode != m_focusMode)
        setFocusMode(mode);
}

namespace {

QString countedText(const QString &text, int actions, int steps)
{
    // Steps come first and the total of actions second: 5 actions and 2 steps give "Undo [ 2 / 5
    // ]". A negative number leaves the bare text, which disableTreeCommands() asks for with -1.
    if (actions >= 0 && steps >= 0)
        return text + QStringLiteral(" [ %1 / %2 ]").arg(steps).arg(actions);
    return text;
}

} // namespace

QString Quillhall::undoText(int actions, int steps)
{
    return countedText(tr("Undo"), actions, steps);
}

QString Quillhall::redoText(int actions, int steps)
{
    return countedText(tr("Redo"), actions, steps);
}

void Quillhall::enableTreeCommands()
{
    // Set before updateEncryptionCommands() runs at the end, since that method reads the flag.
    m_treeCommandsEnabled = true;
    command(QStringLiteral("Undo"))->setText(undoText(m_tree->getUndoActionCount(), m_tree->getUndoStepCount()));
    command(QStringLiteral("Redo"))->setText(redoText(m_tree->getRedoActionCount(), m_tree->getRedoStepCount()));
    for (QAction *action : qAsConst(m_treeCommands))
        action->setEnabled(true);
    command(QStringLiteral("TreeNext"))->setEnabled(true);
    command(QStringLiteral("TreePrevious"))->setEnabled(true);
    // Comes after the loop, so it stays off even if the list contains it. It belongs to the plain
    // text editor, where focusInDescriptionEditor() turns it on.
    command(QStringLiteral("PasteSourceOfRichText"))->setEnabled(false);
    updateEncryptionCommands();
}

void Quillhall::disableTreeCommands()
{
    m_treeCommandsEnabled = false;
    command(QStringLiteral("Undo"))->setText(undoText(-1, -1));
    command(QStringLiteral("Redo"))->setText(redoText(-1, -1));
    for (QAction *action : qAsConst(m_treeCommands))
        action->setEnabled(false);
    command(QStringLiteral("TreeNext"))->setEnabled(false);
    command(QStringLiteral("TreePrevious"))->setEnabled(false);
    updateEncryptionCommands();
}

void Quillhall::updateUndoRedoTexts()
{
    QWidget *focus = QApplication::focusWidget();
    // The counts are those of the tree, so the texts change only while it has the focus and no
    // undo or redo is running. The comparison is with the exact class name, so a subclass with its
    // own meta-object would not match.
    if (!focus || qstrcmp(focus->metaObject()->className(), "LinkListView") != 0 || !m_tree->isUndoRedoIdle())
        return;
    command(QStringLiteral("Undo"))->setText(undoText(m_tree->getUndoActionCount(), m_tree->getUndoStepCount()));
    command(QStringLiteral("Redo"))->setText(redoText(m_tree->getRedoActionCount(), m_tree->getRedoStepCount()));
}

void Quillhall::updateEncryptionCommands()
{
    // Follows the password alone, whether or not the tree commands are enabled.
    if (QAction *forget = m_tree->commandAction(QStringLiteral("ForgetPassword")))
        forget->setEnabled(m_tree->hasPassword());
    QAction *encrypt = m_tree->commandAction(QStringLiteral("EncryptDecript"));
    if (!encrypt)
        return;
    // Off is the starting point; only a current row together with enabled tree commands turns it
    // on. Otherwise the old text stays on the disabled command.
    encrypt->setEnabled(false);
    ColorLinkListViewItem *row = m_tree->currentVisualItem();
    if (row && m_treeCommandsEnabled) {
        encrypt->setEnabled(true);
        encrypt->setText(m_tree->isCoded(m_tree->currentTheme()) ? tr("Decript") : tr("Encrypt"));
    }
}

void Quillhall::setEditorFocusFlags(int flags)
{
    m_editorFocusFlags = flags;
    // Only bit 1 is looked at: set, the commands are fitted to the current editor; clear, the
    // editor commands go off.
    if (flags & 1)
        focusInDescriptionEditor();
    else
        disableEditorCommands();
}

void Quillhall::disableEditorCommands()
{
    for (const char *name : {"ExternalEditor", "Copy", "Paste", "PasteWithReplaceTabToReturn", "PasteAsNoUnicodeText",
                             "Cut", "SelectAll"})
        command(QLatin1String(name))->setEnabled(false);
}

void Quillhall::focusInDescriptionEditor()
{
    // Both are switched off first because only the plain text case below enables them. Without
    // this they would stay on after a change from plain text to another kind.
    command(QStringLiteral("PasteSourceOfRichText"))->setEnabled(false);
    command(QStringLiteral("ExternalEditor"))->setEnabled(false);
    QmrAction *tabToReturn = command(QStringLiteral("PasteWithReplaceTabToReturn"));
    QmrAction *oldStyle = command(QStringLiteral("PasteAsNoUnicodeText"));
    auto enable = [this](std::initializer_list<const char *> names) {
        for (const char *name : names)
            command(QLatin1String(name))->setEnabled(true);
    };
    // Two paste commands have a double role: their texts and status tips are rewritten for the
    // plain and the rich editor. The browser and table cases leave those texts alone, as both
    // commands are disabled there.
    switch (m_stack->currentDescriptionBox()) {
    case BoxPlain:
        tabToReturn->setText(tr("&Tab to Return"));
        tabToReturn->setStatusTip(tr("replace \"Tab\" to \"Return\""));
        oldStyle->setText(tr("&Old Style Text"));
        oldStyle->setStatusTip(tr("as no Unicode text"));
        enable({"PasteSourceOfRichText", "ExternalEditor"});
        enable({"Copy", "Cut", "Paste", "PasteWithReplaceTabToReturn", "PasteAsNoUnicodeText", "SelectAll"});
        break;
    case BoxBrowser:
        disableEditorCommands();
        enable({"SelectAll"});
        break;
    case BoxRich:
        tabToReturn->setText(tr("Plain text"));
        tabToReturn->setStatusTip(tr("Paste only plain text"));
        oldStyle->setText(tr("Plain as HTML"));
        oldStyle->setStatusTip(tr("Parse Plain text as HTML"));
        enable({"Copy", "Cut", "Paste", "PasteWithReplaceTabToReturn", "PasteAsNoUnicodeText", "SelectAll"});
        break;
    case BoxTable:
        disableEditorCommands();
        enable({"Copy", "Cut", "Paste"});
        break;
    // An unknown kind of editor is reported and then gets the same commands as rich text, with the
    // texts left as they were.
    default:
        assertReport(false, 93006, QStringLiteral("Quillhall::focusInDescriptionEditor()"));
        enable({"Copy", "Cut", "Paste", "PasteWithReplaceTabToReturn", "PasteAsNoUnicodeText", "SelectAll"});
        break;
    }
}

void Quillhall::focusPane(bool toEditor)
{
    if (toEditor) {
        m_stack->focusCurrentEditor();
        m_treeWasFocused = false;
    } else {
        m_tree->setFocus(Qt::OtherFocusReason);
        m_treeWasFocused = true;
    }
}

void Quillhall::menuMainWidgetsTab()
{
    focusPane(m_treeWasFocused);
}

void Quillhall::focusDescription()
{
    // Called when the window becomes active, to put the focus back into the pane that had it last.
    // Before either pane has had it, nothing happens.
    if (m_lastFocusedPane == m_stack) {
        QWidget *editor = m_stack->currentTextEditWrapper() ? m_stack->currentTextEditWrapper()->textEdit()
                                                            : m_stack->currentWidget();
        // An editor that already has the focus is left alone, which spares another focus change.
        if (!editor || !editor->hasFocus())
            m_stack->focusCurrentEditor();
    } else if (m_lastFocusedPane == m_tree) {
        if (!m_tree->hasFocus())
            m_tree->setFocus(Qt::OtherFocusReason);
    }
}

// ---- Splitter and geometry

void Quillhall::setDefaultGeometry()
{
    const double rate = qmrApp() ? qmrApp()->faceRate() : 1.0;
    const QRect desktop = availableDesktop(this);
    int width = int(680 * rate);
    int height = int(400 * rate);
    // A window that does not fit is made 30 smaller than the desktop. On a desktop 640 wide, the
    // default 680 becomes 610.
    if (width > desktop.width() - 1)
        width = desktop.width() - 30;
    if (height > desktop.height() - 1)
        height = desktop.height() - 30;
    resize(width, height);
    m_splitter->setOpaqueResize(true);
    // The tree gets two fifths and the editor the exact rest, so rounding loses nothing: 680 is
    // split into 272 and 408.
    m_splitter->setSizes({2 * (width / 5), width - 2 * (width / 5)});
    mainSplitterMoved();
}

void Quillhall::mainSplitterMoved(int pos, int index)
{
    Q_UNUSED(pos)
    Q_UNUSED(index)
    const QList<int> sizes = m_splitter->sizes();
    // The command offers the opposite of the present state, read from the splitter itself. The
    // code that calls setSizes() therefore calls this method afterwards.
    if (!sizes.isEmpty() && sizes.first() > 0)
        setCommandLook("ShowHideTree", tr("Hide tree"), QStringLiteral("Hide tree"), QStringLiteral(":/HideTree"));
    else
        setCommandLook("ShowHideTree", tr("Show tree"), tr("Show tree"), QStringLiteral(":/ShowTree"));
}

void Quillhall::setCommandLook(const char *name, const QString &text, const QString &statusTip, const QString &icon)
{
    QmrAction *action = command(QLatin1String(name));
    action->setText(text);
    action->setStatusTip(statusTip);
    action->setIcon(icon);
}

void Quillhall::menuShowHideTree()
{
    QList<int> sizes = m_splitter->sizes();
    if (sizes.size() < 2)
        return;
    const int total = sizes[0] + sizes[1];
    if (sizes[0] > 0) {
        // The share is kept and not the width, so the tree comes back in proportion if the window
        // is resized meanwhile. {200, 600} stores 0.25, and with the total still 800 the tree gets
        // 200 again.
        m_treeRatio = total > 0 ? double(sizes[0]) / total : -1.0;
        m_splitter->setSizes({0, total});
        m_stack->focusCurrentEditor();
    } else {
        // The collapsed tree has size 0, so sizes[1] is the whole width. Without a stored share,
        // marked by -1, the tree gets 100.
        const int tree = m_treeRatio > 0 ? int(m_treeRatio * sizes[1]) : 100;
        m_treeRatio = -1.0;
        m_splitter->setSizes({tree, sizes[1] - tree});
    }
    mainSplitterMoved();
}

void Quillhall::setNormalGeometry(const QSize &size, const QPoint &position, int treeWidth)
{
    // Only stores the values. They take effect when restoreNormalGeometry() runs, which may be
    // much later if the window starts maximized.
    m_normalSize = size;
    m_normalPosition = position;
    m_normalTreeWidth = treeWidth;
}

void Quillhall::restoreNormalGeometry()
{
    // A negative size means that nothing is waiting, so further calls leave the window as the user
    // has it.
    if (m_normalSize.width() < 0 || m_normalSize.height() < 0)
        return;
    const int width = m_normalSize.width();
    const int height = m_normalSize.height();
    resize(width, height);
    m_splitter->setSizes({m_normalTreeWidth, width - m_normalTreeWidth});
    mainSplitterMoved();
    // With a negative coordinate only the size and the splitter are restored.
    if (m_normalPosition.x() >= 0 && m_normalPosition.y() >= 0) {
        const QRect area = availableDesktop(this);
        int x = m_normalPosition.x();
        int y = m_normalPosition.y();
        // A corner outside the available area is brought back 50 inside the edge it passed: with a
        // right edge of 1919, an x of 2500 becomes 1869.
        if (x < area.left())
            x = area.left() + 50;
        if (x > area.right())
            x = area.right() - 50;
        if (y < area.top())
            y = area.top() + 50;
        if (y > area.bottom())
            y = area.bottom() - 50;
        setGeometry(x, y, width, height);
    }
    // Marks the values as used. Without this, each later return to the normal state would undo the
    // user's own resizing.
    m_normalSize = QSize(-1, -1);
}

// QWidget::showNormal() is not virtual, so a call through a base class pointer would skip the
// restored geometry.
void Quillhall::showNormal()
{
    restoreNormalGeometry();
    QMainWindow::showNormal();
}

void Quillhall::setMaximized(bool maximized)
{
    QmrAction *action = command(QStringLiteral("MaximizeOrNormal"));
    if (maximized) {
        // Visibility is tested as well, so a hidden window is still shown when its state already
        // fits.
        if (isMaximized() && isVisible())
            return;
        QMainWindow::showMaximized();
        action->setText(tr("Normal size"));
        action->setStatusTip(tr("Normal size"));
    } else {
        if (!isMaximized() && isVisible())
            return;
        // Restores before the state changes. The cet_ON_NORMAL posted for that change then finds
        // the saved size used up and does nothing.
        restoreNormalGeometry();
        QMainWindow::showNormal();
        action->setText(tr("Maximize"));
        action->setStatusTip(tr("Maximize"));
    }
}

void Quillhall::menuToggle()
{
    setMaximized(!isMaximized());
}

void Quillhall::enableOwnWindowAction(const QList<QAction *> &list, QAction *own)
{
    // When own is not in the list, all its actions end up disabled.
    for (QAction *action : list)
        action->setEnabled(action == own);
}

// ---- Window events

bool Quillhall::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // Reached when the window is neither maximized nor minimized. The event is posted so that
        // the geometry is set only after this state change has been dealt with; Qt deletes it
        // after delivery.
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
            QCoreApplication::postEvent(this, new cet_ON_NORMAL);
        break;
    case QEvent::WindowActivate:
        if (m_tree->isNameEditorOpen())
            m_tree->focusNameEditor();
        enableOwnWindowAction(homeList(), command(QStringLiteral("Home")));
        enableOwnWindowAction(maximizeList(), command(QStringLiteral("MaximizeOrNormal")));
        focusDescription();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Escape arrives here when the focused child did not accept it. The event goes on to the
        // base class afterwards.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            const QList<ReminderFloatingButton *> buttons = ReminderFloatingButton::shownButtons();
            for (ReminderFloatingButton *button : buttons)
                button->gotoLog();
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::event(event);
}

void Quillhall::showEvent(QShowEvent *event)
{
    applySystemFont(fontFromString(m_settings.sValue(sidFontSystemData)));
    // Posted so that showAdvices() runs from the event loop and not in the middle of the show
    // event.
    QCoreApplication::postEvent(this, new cet_ON_SHOW);
    QMainWindow::showEvent(event);
}

void Quillhall::resizeEvent(QResizeEvent *event)
{
    QmrAction *action = command(QStringLiteral("MaximizeOrNormal"));
    // Read from the real state, so the text is also right when the window was maximized by other
    // means than the command.
    const QString text = isMaximized() ? tr("Normal size") : tr("Maximize");
    action->setText(text);
    action->setStatusTip(text);
    QMainWindow::resizeEvent(event);
}

void Quillhall::customEvent(QEvent *event)
{
    // The program's events share one type number, so the class is what tells them apart.
    if (auto *question = dynamic_cast<cet_DIGITS_SETTING_EVENT *>(event)) {
        question->setValue(m_settings.iValue(question->settingId(), false));
    } else if (dynamic_cast<cet_CORRECT_SHOW_DESCRIPTION *>(event)) {
        // The item, cursor and length were stored beforehand. Clearing the item makes the request
        // work once, and a further event of this kind does nothing.
        if (m_nameEditItem) {
            m_tree->editItemName(m_nameEditItem, m_nameEditCursor, m_nameEditLength);
            m_nameEditItem = nullptr;
        }
    } else if (dynamic_cast<cet_ON_SHOW *>(event)) {
        if (QMRApplication *app = qmrApp())
            app->showAdvices(false);
    } else if (dynamic_cast<cet_ON_NORMAL *>(event)) {
        restoreNormalGeometry();
    } else {
        QMainWindow::customEvent(event);
    }
}

void Quillhall::activateLeafWindow(int number)
{
    m_leaves.activateLeafWindow(number);
}
