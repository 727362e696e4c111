/*
 * Runs a plain-text editor that can delay showing a long text, tells the user's edits from its
 * own, and undoes edits while read-only is requested. setText either loads the text at once or
 * keeps it in m_pendingText over an empty, locked document until m_waitTimer fires or something
 * needs the real text. Loading goes through loadText, which sets m_changePolicy before the
 * document changes, because textChangedSlot reads it during the change. Edits counted there emit
 * textChangedTRUE, which realizeReadOnly answers with an undo unless m_programmaticChanges is
 * above zero. Code that must not end the wait uses QPlainTextEdit::textCursor() instead of the
 * class's own textCursor().
 */
#include "correctedtextedit.h"

#include "applicationservices.h"
#include "editorcommands.h"
#include "externaltexteditor.h"
#include "foreignhtml.h"
#include "keyaction.h"
#include "links.h"
#include "qmr.h"
#include "qmraction.h"
#include "qmrtoolbar.h"
#include "qmyboxlayout.h"
#include "settings.h"
#include "textutils.h"
#include "userevent.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

namespace {

const int defaultTabTenths = 30;
const int cursorPixels = 2;
const int toolBarIconSide = 16;
const int commandCheckCode = 23005;

// Raises the count of the editor's own changes while it lives.
class ProgramChange
{
public:
    // A count and not a flag, so that nested changes work: clear() holds one while loadText adds
    // another.
    explicit ProgramChange(int &count)
        : m_count(count)
    {
        ++m_count;
    }
    ~ProgramChange() { --m_count; }
    // A copy would lower the count twice for one raise.
    ProgramChange(const ProgramChange &) = delete;
    ProgramChange &operator=(const ProgramChange &) = delete;

private:
    int &m_count;
};

} // namespace

CorrectedTextEdit::CorrectedTextEdit(QWidget *parent, const char *name, bool withoutFind, QObject *owner)
    : PlainTextEditBase(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
    setEditorTabStop(this, defaultTabTenths);
    setCursorWidth(cursorPixels);
    // isWaitingText() asks whether this timer is running, so it has to stop by itself when the
    // wait is over.
    m_waitTimer.setSingleShot(true);

    createActions(withoutFind, owner);

    connectAssert(bool(connect(this, &QPlainTextEdit::textChanged, this, &CorrectedTextEdit::textChangedSlot)),
                  23001, "CorrectedTextEdit");
    connectAssert(bool(connect(&m_waitTimer, &QTimer::timeout, this, &CorrectedTextEdit::onWaitSetTextTimer)),
                  23002, "CorrectedTextEdit");
    connectAssert(bool(connect(this, &CorrectedTextEdit::textChangedTRUE, this, &CorrectedTextEdit::realizeReadOnly)),
                  23003, "CorrectedTextEdit");
    connectAssert(bool(connect(this, &QPlainTextEdit::cursorPositionChanged, this,
                               &CorrectedTextEdit::cursorPositionChangedSlot)),
                  23004, "CorrectedTextEdit");
}

CorrectedTextEdit::~CorrectedTextEdit()
{
    deleteWidgetActions(this);
    // The wrapper's page takes the toolbar over; one that nobody took is ours.
    if (m_plainToolBar && !m_plainToolBar->parent())
        delete m_plainToolBar.data();
}

// The find commands depend on withoutFind outside a main window only. The column mode and tag
// commands, the menu and the toolbar are made only with an owner or inside a main window;
// otherwise their pointers stay unset, so other methods test them before use.
void CorrectedTextEdit::createActions(bool withoutFind, QObject *owner)
{
    const bool inMainWindow = belongsToWindow(this, dynamic_cast<QWidget *>(parentQuillhall(this)));
    // In a main window the window's own commands serve the editor.
    if (!inMainWindow)
        addBaseEditCommands(this, !withoutFind, commandCheckCode, false);
    m_undoRedoAction = addEditorCommand(this, "UndoRedoEnableDisable", kacPlainEdit, SLOT(setUndoRedoEnabledDisable()),
                                        commandCheckCode);

    if (owner || inMainWindow) {
        m_columnModeAction = addEditorCommand(this, "EnterColumnMode", kacPlainEdit, SLOT(columnMode()),
                                              commandCheckCode);
        if (m_columnModeAction) {
            m_columnModeAction->setIcon(QStringLiteral(":/EnterToColumnMode"));
            m_columnModeAction->setText(tr("Column mode"));
            m_columnModeAction->setStatusTip(tr("Enter to column mode or leave it"));
        }
        m_htmlTagAction = addEditorCommand(this, "HtmlTag", kacPlainEdit, SLOT(insertHtmlTag()), commandCheckCode);
        if (m_htmlTagAction) {
            m_htmlTagAction->setIcon(QStringLiteral(":/HtmlTag"));
            m_htmlTagAction->setText(tr("Insert tag <HTML>"));
            m_htmlTagAction->setStatusTip(tr("Insert tag <HTML>"));
            m_htmlTagAction->setBaseToolTip(
                QStringLiteral("Insert tag <span style=\"color:#828282;\">&lt;</span><span "
                               "style=\"color:#ff007f;\">HTML</span><span style=\"color:#828282;\">&gt;</span>"));
        }
        // A new document has undo switched on, so the action starts by offering to switch it off.
        updateUndoRedoLook(true);
        m_plainMenu = new QMenu(tr("Plain"), this);
        // Without a parent until the wrapper puts it above the editor.
        m_plainToolBar = new QMRToolBar(tr("Plain"));
        m_plainToolBar->setObjectName(QStringLiteral("Plain"));
        m_plainToolBar->setIconSize(QSize(toolBarIconSide, toolBarIconSide));
        for (QmrAction *action : {m_columnModeAction, m_htmlTagAction, m_undoRedoAction}) {
            if (!action)
                continue;
            m_plainMenu->addAction(action);
            m_plainToolBar->addAction(action);
        }
    }

    addEditorCommand(this, "WrapUnwrap", kacWidget, SLOT(toggleLineWrap()), commandCheckCode);
    addEditorCommand(this, "ExternalEditor", kacPlainEdit, SLOT(editTextByExternalEditor()), commandCheckCode);
}

// Null when the editor was made without an owner outside a main window.
QMRToolBar *CorrectedTextEdit::toolBar() const
{
    return m_plainToolBar;
}

// The action shows what pressing it will do, not the present state: with undo on it reads "Disable
// undo/redo".
void CorrectedTextEdit::updateUndoRedoLook(bool undoRedoOn)
{
    if (!m_undoRedoAction)
        return;
    if (undoRedoOn) {
        m_undoRedoAction->setIcon(QStringLiteral(":/DisableUndoRedo"));
        m_undoRedoAction->setText(tr("Disable undo/redo"));
        m_undoRedoAction->setStatusTip(tr("Press to disable undo/redo"));
    } else {
        m_undoRedoAction->setIcon(QStringLiteral(":/EnableUndoRedo"));
        m_undoRedoAction->setText(tr("Enable undo/redo"));
        m_undoRedoAction->setStatusTip(tr("Press to enable undo/redo"));
    }
}

// Fits the toolbar to the interface scale: 16 pixels at a scale of 1.5 become 24. The icons are
// set again to match the current column mode and undo state.
void CorrectedTextEdit::updateFace()
{
    if (m_plainToolBar) {
        const int side = qRound(toolBarIconSide * interfaceScale());
        m_plainToolBar->setIconSize(QSize(side, side));
    }
    if (m_htmlTagAction)
        m_htmlTagAction->setIcon(QStringLiteral(":/HtmlTag"));
    if (m_columnModeAction)
        m_columnModeAction->setIcon(m_inColumnMode ? QStringLiteral(":/LeaveColumnMode")
                                                   : QStringLiteral(":/EnterToColumnMode"));
    updateUndoRedoLook(document()->isUndoRedoEnabled());
}

// While a text waits, this returns the waiting text and not the empty document on view, so callers
// need not know about the wait.
QString CorrectedTextEdit::text() const
{
    if (isWaitingText())
        return m_pendingText;
    return m_inColumnMode ? columnModeText() : toPlainText();
}

// Asking for this cursor ends the wait, since positions in the empty document would mean nothing
// for the real text.
QTextCursor CorrectedTextEdit::textCursor()
{
    ensurePendingTextShown();
    return QPlainTextEdit::textCursor();
}

// During the wait the position goes into m_pending, and showPendingText applies it once the text
// is there. A move made by the program does not count as the user's, hence the reset of
// m_cursorMoved.
void CorrectedTextEdit::setCursorPosition(int position)
{
    if (setCursorOrRemember<QPlainTextEdit>(this, m_pending, isWaitingText(), position))
        m_cursorMoved = false;
}

void CorrectedTextEdit::setScrollPosition(int value)
{
    setScrollOrRemember<QPlainTextEdit>(this, m_pending, isWaitingText(), value);
}

int CorrectedTextEdit::scrollPosition() const
{
    return verticalScrollBar()->value();
}

// The document on view is empty during the wait, so the answer is 0, and asking does not load the
// text.
int CorrectedTextEdit::cursorBlockNumber() const
{
    return isWaitingText() ? 0 : QPlainTextEdit::textCursor().blockNumber();
}

int CorrectedTextEdit::cursorPositionInBlock() const
{
    return isWaitingText() ? 0 : QPlainTextEdit::textCursor().positionInBlock();
}

bool CorrectedTextEdit::isWaitingText() const
{
    return m_waitTimer.isActive();
}

// Takes effect with the next setText; a wait already running keeps its time.
void CorrectedTextEdit::setWaitingTime(int milliseconds)
{
    m_waitingTime = milliseconds;
}

QString CorrectedTextEdit::selectedText()
{
    return selectedPlainText(textCursor());
}

bool CorrectedTextEdit::replaceSelection(const QString &text)
{
    return replaceSelectedText<QPlainTextEdit>(this, textCursor(), text);
}

// Uses the base class's cursor, so a waiting text goes on waiting.
void CorrectedTextEdit::clearSelection()
{
    QTextCursor cursor = QPlainTextEdit::textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
}

// Column mode is offered the key first. Otherwise press and release go straight to the base
// class's event(), past the filters in this class's own event().
bool CorrectedTextEdit::simulateKey(int modifiers, int key)
{
    if (columnKeyPressEvent(modifiers, key)) {
        columnKeyReleaseEvent(modifiers, key);
        return true;
    }
    const auto keyModifiers = Qt::KeyboardModifiers(modifiers);
    QKeyEvent press(QEvent::KeyPress, key, keyModifiers);
    QPlainTextEdit::event(&press);
    QKeyEvent release(QEvent::KeyRelease, key, keyModifiers);
    QPlainTextEdit::event(&release);
    return true;
}

bool CorrectedTextEdit::isExternalEditing() const
{
    return m_externalEditor && m_externalEditor->isRunning();
}

void CorrectedTextEdit::setTouched()
{
    m_touched = true;
}

// Switching undo off also empties the document's undo history, so earlier steps do not return when
// it is switched on again.
void CorrectedTextEdit::setUndoRedoEnabledDisable()
{
    const bool on = !document()->isUndoRedoEnabled();
    updateUndoRedoLook(on);
    document()->setUndoRedoEnabled(on);
}

// Only records the wish: the widget stays editable, and realizeReadOnly takes each edit back.
// setOldStyleReadOnly is the one that locks the widget itself.
void CorrectedTextEdit::setReadOnly(bool readOnly)
{
    m_readOnlyRequested = readOnly;
}

void CorrectedTextEdit::setOldStyleReadOnly(bool readOnly)
{
    m_oldStyleReadOnly = readOnly;
    applyWidgetReadOnly();
}

void CorrectedTextEdit::clear()
{
    if (isWaitingText()) {
        m_pendingText.clear();
        m_pending.clear();
        dropPendingText();
    }
    m_waitTimer.stop();
    // Keeps realizeReadOnly from undoing the clearing.
    ProgramChange change(m_programmaticChanges);
    setText(QString(), false);
}

void CorrectedTextEdit::append(const QString &text)
{
    // Without this the addition would land in the empty document and vanish when the waiting text
    // is loaded.
    ensurePendingTextShown();
    appendPlainText(text);
}

void CorrectedTextEdit::selectAll()
{
    ensurePendingTextShown();
    QPlainTextEdit::selectAll();
}

void CorrectedTextEdit::setText(const QString &text)
{
    setText(text, false);
}

void CorrectedTextEdit::setText(const QString &text, bool internal)
{
    // A newer text replaces one that is still waiting. Stopping the timer also makes text() read
    // the document again, which the comparison further down relies on.
    if (m_textPending) {
        m_waitTimer.stop();
        dropPendingText();
    }
    // Cursor and scroll positions remembered for the former text do not belong to the new one.
    m_pending.clear();
    if (textWaitsToBeShown(this, m_waitingTime, internal, text, false)) {
        loadText(QString());
        m_waitTimer.start(m_waitingTime);
        m_pendingText = text;
        m_textPending = true;
        // Has to follow the start of the timer and the setting of m_textPending, because the lock
        // depends on both.
        applyWidgetReadOnly();
        return;
    }
    const bool wasModified = m_modified;
    // Both values are taken before loadText, which replaces the document and resets m_modified.
    const bool same = this->text() == text;
    loadText(text);
    // Putting in the same text again keeps a modification.
    if (same && wasModified)
        m_modified = true;
}

void CorrectedTextEdit::onWaitSetTextTimer()
{
    // The timer is no longer active when it fires, so m_textPending decides here and not
    // isWaitingText().
    if (m_textPending)
        showPendingText();
}

void CorrectedTextEdit::ensureTextVisible()
{
    ensurePendingTextShown();
}

// Undoes an edit made while read-only is requested. The edit must be on the document's undo stack
// for this to work.
void CorrectedTextEdit::realizeReadOnly()
{
    if (m_programmaticChanges > 0 || !m_readOnlyRequested)
        return;
    // undo() changes the text and so leads back into this slot; the raised count ends that second
    // call at once.
    ProgramChange change(m_programmaticChanges);
    // Undoing moves the cursor, so its place is kept and set again.
    const int position = QPlainTextEdit::textCursor().position();
    undo();
    setCursorPosition(position);
}

void CorrectedTextEdit::toggleLineWrap()
{
    setLineWrap(lineWrapMode() == QPlainTextEdit::NoWrap);
}

// Column mode is left before the font changes, as setLineWrap also does before the wrapping
// changes.
void CorrectedTextEdit::setFont(const QFont &font)
{
    leaveColumnMode();
    QPlainTextEdit::setFont(font);
}

void CorrectedTextEdit::setLineWrap(bool wrap)
{
    leaveColumnMode();
    PlainTextEditBase::setLineWrap(wrap);
    emit wordWrapToggled(wrap);
}

void CorrectedTextEdit::undoCTE()
{
    QPlainTextEdit::undo();
}

// A positive policy clears the modified flag, CountAsEdit sets it and announces the edit, and any
// other policy leaves it as it is.
void CorrectedTextEdit::textChangedSlot()
{
    if (m_changePolicy > 0) {
        m_modified = false;
    } else if (m_changePolicy == CountAsEdit) {
        m_modified = true;
        emit textChangedTRUE();
    }
}

void CorrectedTextEdit::cursorPositionChangedSlot()
{
    m_cursorMoved = true;
}

// setPlainText emits its signals before it returns, so the policy is set before it and goes back
// to CountAsEdit after it. The cursor flag is reset afterwards for the same reason. A load ends
// with m_modified false; setText raises it again where needed.
void CorrectedTextEdit::loadText(const QString &text)
{
    ProgramChange change(m_programmaticChanges);
    m_changePolicy = m_modified ? LeaveModified : ClearModified;
    if (m_settings)
        setEditorTabStop(this, m_settings->iValue(sidDescriptionTab));
    setPlainText(text);
    // Goes up with each load, even when the same text is put in again.
    ++m_textGeneration;
    m_cursorMoved = false;
    m_changePolicy = CountAsEdit;
    m_modified = false;
}

void CorrectedTextEdit::showPendingText()
{
    // Stopped first, so that isWaitingText() is false and the remembered positions are applied
    // instead of being remembered once more.
    m_waitTimer.stop();
    loadText(m_pendingText);
    applyPendingPositions<QPlainTextEdit>(this, m_pending);
    // Applying the remembered positions may have moved the cursor, which is not a move by the
    // user.
    m_cursorMoved = false;
    if (m_textPending)
        dropPendingText();
}

void CorrectedTextEdit::ensurePendingTextShown()
{
    if (isWaitingText() && m_textPending)
        showPendingText();
}

void CorrectedTextEdit::dropPendingText()
{
    // Cleared before the lock is worked out again, since applyWidgetReadOnly reads this flag.
    m_textPending = false;
    applyWidgetReadOnly();
    m_pendingText.clear();
}

// Any one of three reasons locks the widget: the old-style request, a running external editor, or
// a text that still waits. It calls the base class because this class's setReadOnly only records a
// wish.
void CorrectedTextEdit::applyWidgetReadOnly()
{
    QPlainTextEdit::setReadOnly(m_oldStyleReadOnly || isExternalEditing() || (m_textPending && isWaitingText()));
}

bool CorrectedTextEdit::event(QEvent *event)
{
    switch (event->type()) {
    // Focus and input methods announce typing, so the real text has to be in place before the base
    // class handles them.
    case QEvent::FocusIn:
    case QEvent::InputMethod:
        ensurePendingTextShown();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (layoutIndependentKey(keyEvent) == Qt::Key_Direction_R)
            return true;
        // Column mode sees keys before the base class; a key it takes goes no further.
        if (m_inColumnMode) {
            const int modifiers = int(keyEvent->modifiers());
            const bool taken = event->type() == QEvent::KeyPress
                ? columnKeyPressEvent(modifiers, keyEvent->key())
                : columnKeyReleaseEvent(modifiers, keyEvent->key());
            if (taken)
                return true;
        }
        // Releasing a key does not end the wait; pressing one does.
        if (event->type() == QEvent::KeyRelease)
            break;
        // Left to the windows above: their Ctrl+Alt commands.
        if ((keyEvent->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // What the user types while a long text waits goes into that text,
        // not into the empty document the wait shows.
        ensurePendingTextShown();
        break;
    }
    default:
        break;
    }
    return PlainTextEditBase::event(event);
}

// Copying and dragging offer plain text only. The method is const, so it reads the base class's
// cursor, which leaves a waiting text alone.
QMimeData *CorrectedTextEdit::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(selectedPlainText(QPlainTextEdit::textCursor()));
    return data;
}
