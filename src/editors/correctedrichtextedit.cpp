/*
 * Carries a text between its stored HTML and the editor's document. setText either loads it at
 * once through loadHtml or parks it in m_pendingText, and ensurePendingTextShown loads the parked
 * text when the timer fires or a command needs the document. documentHtml prepares what goes in,
 * storedHtml what comes out. Two scoped guards tell the program's changes from the user's:
 * m_formattingInProgress silences the text and cursor slots, and m_programmaticChanges keeps
 * realizeReadOnly from undoing them. The free functions at the end run a text through a temporary
 * editor.
 */
#include "correctedrichtextedit.h"

#include "applicationservices.h"
#include "foreignhtml.h"
#include "htmloptimizer.h"
#include "links.h"
#include "qmr.h"
#include "qmraction.h"
#include "qmrtoolbar.h"
#include "settingid.h"
#include "richtextfontpropertydialog.h"
#include "richtextformatpropertydialog.h"
#include "richtextimageurldialog.h"
#include "settings.h"
#include "spelldialog.h"
#include "texttohtml.h"
#include "userevent.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace {

// The end closes an html element that neither constant opens, so htmlDocumentHeader(), which is
// put in front, has to open it.
const QLatin1String bodyStart("<body>");
const QLatin1String documentEnd("</body></html>");

} // namespace

CorrectedRichTextEdit::CorrectedRichTextEdit(QWidget *parent, const char *objectName, int waitingTime,
                                             QObject *owner)
    : RichTextEditBase(parent, objectName)
{
    buildToolBar(objectName, waitingTime, owner);
}

CorrectedRichTextEdit::CorrectedRichTextEdit(const QString &text, QObject *owner)
    : RichTextEditBase(nullptr, nullptr)
{
    buildToolBar(nullptr, 0, owner);
    setText(text, false);
    // Selecting has to follow the load, because setHtml replaces the content and the selection
    // with it.
    selectAll();
    m_commandsLocked = false;
}

// The toolbar is held by a QPointer: one already destroyed with the page that adopted it reads as
// null here and is not deleted twice.
CorrectedRichTextEdit::~CorrectedRichTextEdit()
{
    deleteWidgetActions(this);
    // The wrapper's page takes the toolbar over; one that nobody took is ours.
    if (m_richToolBar && !m_richToolBar->parent())
        delete m_richToolBar.data();
}

// Null without an owner, after the owner was destroyed, or when it is no MainWindowHost, so a
// caller has to check.
MainWindowHost *CorrectedRichTextEdit::ownerHost() const
{
    return dynamic_cast<MainWindowHost *>(m_ownerWindow.data());
}

bool CorrectedRichTextEdit::keepsPicturePaths() const
{
    const MainWindowHost *host = ownerHost();
    return !host || host->dataFilePath().isEmpty();
}

QString CorrectedRichTextEdit::text() const
{
    // While a text waits, the document is only an empty placeholder; reading it here would store
    // an empty theme in place of the real text.
    if (m_textPending)
        return m_pendingText;
    QString html = storedHtml();
    if (!keepsPicturePaths()) {
        // Not null here: keepsPicturePaths() returns true when there is no host.
        const MainWindowHost *host = ownerHost();
        html.replace(imgSrcPrefix(host, true), imgSrcPrefix(host, false));
    }
    return html;
}

QString CorrectedRichTextEdit::storedHtml() const
{
    const QTextDocument *shown = document();
    // A first paragraph that is empty gets a blank, so that it stays when the
    // text is read again. The blank goes into a copy: storing must not edit
    // what the user sees.
    std::unique_ptr<QTextDocument> copy;
    const QTextDocument *source = shown;
    if (shown->firstBlock().text().isEmpty() && shown->characterAt(0).category() == QChar::Separator_Paragraph) {
        // The count includes the closing paragraph separator, so 1 means nothing at all and is
        // stored as an empty string. An empty paragraph followed by "abc" counts 5 and goes on to
        // get its blank.
        if (shown->characterCount() == 1)
            return QString();
        copy.reset(shown->clone());
        // A new cursor on a document stands at position 0, which puts the blank into the first
        // paragraph.
        QTextCursor(copy.get()).insertText(QStringLiteral(" "));
        source = copy.get();
    }
    QString html = source->toHtml();
    if (m_wholeDocumentLoaded) {
        // A whole document keeps what only its head or body tag said until it
        // is rebuilt from its own HTML as a body; that is what a theme stores.
        QTextDocument rebuilt;
        rebuilt.setDefaultFont(shown->defaultFont());
        rebuilt.setIndentWidth(shown->indentWidth());
        rebuilt.setDocumentMargin(shown->documentMargin());
        // Set before any HTML goes in, because a default style sheet has no effect on content that
        // is already there.
        rebuilt.setDefaultStyleSheet(shown->defaultStyleSheet());
        rebuilt.setHtml(htmlDocumentHeader() + bodyStart + documentEnd);
        // The shown document provides the pictures, so that none is read again.
        QTextCursor(&rebuilt).insertFragment(QTextDocumentFragment::fromHtml(html, shown));
        html = rebuilt.toHtml();
    }
    return simplifyHtml(html, m_optimizeEnabled ? OptimizeStandard : OptimizeNone, false);
}

QString CorrectedRichTextEdit::selectedHtml()
{
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() ? cursor.selection().toHtml() : QString();
}

QString CorrectedRichTextEdit::selectedText()
{
    return selectedPlainText(textCursor());
}

bool CorrectedRichTextEdit::replaceSelection(const QString &text)
{
    if (!replaceSelectedText<QTextEdit>(this, textCursor(), text))
        return false;
    m_touched = true;
    return true;
}

bool CorrectedRichTextEdit::replaceSelectionHtml(const QString &text)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return false;
    cursor.insertHtml(documentHtml(text));
    // textCursor() hands out a copy; without this call the editor's own cursor would not take over
    // the position behind the inserted HTML.
    setTextCursor(cursor);
    m_touched = true;
    return true;
}

// There are three ways through. "Hello" goes through textToHtml and is wrapped; "<b>Hello</b>"
// goes through convertForeignHtml and is wrapped; a text for which hasHtmlTag holds is converted
// too but returned without a second header and body. An empty text takes the second way.
QString CorrectedRichTextEdit::documentHtml(const QString &text, bool *wholeDocument) const
{
    bool whole = false;
    QString body;
    if (!text.isEmpty() && !Qt::mightBeRichText(text)) {
        body = textToHtml(text, settings(), -1, true, Qt::white, -1);
    } else {
        whole = hasHtmlTag(text);
        body = convertForeignHtml(text, ownerHost(), keepsPicturePaths() ? 1 : 0);
    }
    if (wholeDocument)
        *wholeDocument = whole;
    if (whole)
        return body;
    return htmlDocumentHeader() + bodyStart + body + documentEnd;
}

void CorrectedRichTextEdit::loadHtml(const QString &text)
{
    {
        QScopedValueRollback<int> change(m_programmaticChanges, m_programmaticChanges + 1);
        // Without this guard, setHtml and the key events below would reach textChangedSlot, and a
        // mere load would count as the user's edit.
        QScopedValueRollback<bool> own(m_formattingInProgress, true);
        if (settings())
            setEditorTabStop(this, settings()->iValue(sidDescriptionTab));
        bool whole = false;
        const QString html = documentHtml(text, &whole);
        QTextEdit::setHtml(html);
        m_wholeDocumentLoaded = whole;
        dropSpellMarks();
        if (text.isEmpty()) {
            // A blank typed and taken back gives the empty document the
            // editor's own character format for what is typed next. The
            // keys go to the editor alone: no window watching its keys
            // takes them for the user's.
            QKeyEvent spacePress(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            event(&spacePress);
            QKeyEvent spaceRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            event(&spaceRelease);
            QKeyEvent backPress(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            event(&backPress);
            QKeyEvent backRelease(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
            event(&backRelease);
            // Undo must not bring the blank back.
            document()->clearUndoRedoStacks();
        }
    }
    // m_touched is deliberately not among the flags reset here: setText clears it before loading,
    // while a mark set during the wait survives the late load by ensurePendingTextShown.
    m_cursorMoved = false;
    m_modified = false;
    m_lastCharCount = document()->characterCount();
    m_lastCursorPosition = QTextEdit::textCursor().position();
    updateDictionaryCombo();
}

void CorrectedRichTextEdit::setText(const QString &text)
{
    setText(text, false);
}

void CorrectedRichTextEdit::setText(const QString &text, bool internal)
{
    if (m_spellWindowMode)
        m_keptText = text;
    m_touched = false;
    // A text still waiting is given up first, or its timer would later load it over the newer one.
    if (m_textPending) {
        m_waitTimer.stop();
        dropPendingText();
    }
    m_pending.clear();
    if (textWaitsToBeShown(this, m_waitingTime, internal, text, true)) {
        // The empty load comes before the wait makes the widget read-only, since its blank and
        // backspace keys need an editable widget to take effect.
        loadHtml(QString());
        m_pendingText = text;
        m_textPending = true;
        m_waitTimer.start(m_waitingTime);
        applyWidgetReadOnly();
        return;
    }
    // Putting in the same text again keeps a modification; the comparison
    // costs a conversion of the whole text, so only when there is one.
    const bool keepModified = m_modified && this->text() == text;
    loadHtml(text);
    // loadHtml has just cleared the flag, so it is set last; keepModified had to be worked out
    // before the load, while the old content could still be compared.
    m_modified = internal || keepModified;
}

void CorrectedRichTextEdit::clear()
{
    if (m_textPending) {
        m_pending.clear();
        dropPendingText();
    }
    m_waitTimer.stop();
    // loadHtml raises the same counter again, so it runs 0, 1, 2 and back; the end of the inner
    // scope does not yet end the program's change.
    QScopedValueRollback<int> change(m_programmaticChanges, m_programmaticChanges + 1);
    setText(QString(), false);
}

void CorrectedRichTextEdit::append(const QString &text)
{
    // Text appended to the placeholder would be lost as soon as the waiting text replaced it.
    ensurePendingTextShown();
    {
        // Counted once below, also when the document reports the change itself.
        QScopedValueRollback<bool> own(m_formattingInProgress, true);
        QTextEdit::append(text);
    }
    textChangedSlot();
    // Repeated here because textChangedSlot returns early when the caller itself holds
    // m_formattingInProgress.
    m_touched = true;
}

void CorrectedRichTextEdit::insertBlocksAtEnd(const QString &html)
{
    QScopedValueRollback<bool> own(m_formattingInProgress, true);
    QScopedValueRollback<int> change(m_programmaticChanges, m_programmaticChanges + 1);
    RichTextEditBase::insertBlocksAtEnd(html);
}

void CorrectedRichTextEdit::insert(const QString &text)
{
    ensurePendingTextShown();
    QScopedValueRollback<bool> own(m_formattingInProgress, true);
    QTextEdit::insertHtml(text);
}

void CorrectedRichTextEdit::setPlainText(const QString &text)
{
    // Only the counter is raised: textChangedSlot still marks the text modified, but
    // realizeReadOnly leaves the change alone.
    QScopedValueRollback<int> change(m_programmaticChanges, m_programmaticChanges + 1);
    QTextEdit::setPlainText(text);
}

void CorrectedRichTextEdit::setTextBackgroundColor(const QColor &color)
{
    QScopedValueRollback<int> change(m_programmaticChanges, m_programmaticChanges + 1);
    QTextEdit::setTextBackgroundColor(color);
}

void CorrectedRichTextEdit::setTouched()
{
    m_touched = true;
}

void CorrectedRichTextEdit::setCursorPosition(int position)
{
    if (setCursorOrRemember<QTextEdit>(this, m_pending, m_textPending, position))
        m_cursorMoved = false;
}

void CorrectedRichTextEdit::setScrollPosition(int value)
{
    if (setScrollOrRemember<QTextEdit>(this, m_pending, m_textPending, value))
        m_scrollMoved = false;
}

int CorrectedRichTextEdit::scrollPosition() const
{
    return verticalScrollBar()->value();
}

int CorrectedRichTextEdit::cursorBlockNumber() const
{
    return m_textPending ? 0 : QTextEdit::textCursor().blockNumber();
}

int CorrectedRichTextEdit::cursorPositionInBlock() const
{
    return m_textPending ? 0 : QTextEdit::textCursor().positionInBlock();
}

void CorrectedRichTextEdit::ensureTextVisible()
{
    ensurePendingTextShown();
}

void CorrectedRichTextEdit::onWaitSetTextTimer()
{
    ensurePendingTextShown();
}

void CorrectedRichTextEdit::showPendingText()
{
    ensurePendingTextShown();
}

void CorrectedRichTextEdit::ensurePendingTextShown()
{
    if (!m_textPending)
        return;
    m_waitTimer.stop();
    loadHtml(m_pendingText);
    // Positions can be applied only now, because loading replaces the content they refer to. The
    // moved flags are cleared afterwards, so that this placement does not pass for the user's.
    applyPendingPositions<QTextEdit>(this, m_pending);
    m_cursorMoved = false;
    m_scrollMoved = false;
    // Must stay last: loadHtml receives m_pendingText by reference, and until this point text()
    // still answers with the waiting text.
    dropPendingText();
}

void CorrectedRichTextEdit::dropPendingText()
{
    m_textPending = false;
    m_pendingText.clear();
    applyWidgetReadOnly();
}

void CorrectedRichTextEdit::applyWidgetReadOnly()
{
    // Worked out from both reasons each time, so the end of a wait does not unlock an editor that
    // was set read-only meanwhile.
    QTextEdit::setReadOnly(m_oldStyleReadOnly || m_textPending);
}

void CorrectedRichTextEdit::setReadOnly(bool readOnly)
{
    setReadOnlyRequested(readOnly);
}

void CorrectedRichTextEdit::setOldStyleReadOnly(bool readOnly)
{
    m_oldStyleReadOnly = readOnly;
    applyWidgetReadOnly();
}

void CorrectedRichTextEdit::realizeReadOnly()
{
    // The undo below changes the text as well; with the counter raised, a nested call returns here
    // instead of taking back an earlier step.
    if (m_programmaticChanges > 0 || !isReadOnlyRequested())
        return;
    // Undo puts the cursor back where the edit began: where it was.
    QScopedValueRollback<int> change(m_programmaticChanges, m_programmaticChanges + 1);
    QTextEdit::undo();
}

void CorrectedRichTextEdit::undoCTE()
{
    QTextEdit::undo();
}

void CorrectedRichTextEdit::menuSetUndoRedoEnabled()
{
    // Switching off also clears the document's undo history, so switching on again starts with an
    // empty one.
    document()->setUndoRedoEnabled(!document()->isUndoRedoEnabled());
}

void CorrectedRichTextEdit::menuOptimizeToggle()
{
    if (m_commandsLocked)
        return;
    // Nothing shown changes; the setting is read the next time storedHtml() runs.
    m_optimizeEnabled = !m_optimizeEnabled;
    updateToggleActions();
}

void CorrectedRichTextEdit::onDocumentTextChanged()
{
    textChangedSlot();
}

void CorrectedRichTextEdit::textChangedSlot()
{
    if (m_formattingInProgress)
        return;
    // Whatever changed the text for the user, a key, the mouse or a command
    // from a menu, the change is the user's and is stored.
    m_touched = true;
    // Both flags are set before the signal, so that a receiver asking isModified() or isTouched()
    // gets the new state.
    m_modified = true;
    emit textChangedTRUE();
    spellAfterTextChange();
}

void CorrectedRichTextEdit::cursorPositionChangedSlot()
{
    if (m_formattingInProgress)
        return;
    m_cursorMoved = true;
    QTextCursor cursor = QTextEdit::textCursor();
    emit highlighted(linkFormatAt(cursor).anchorHref());
    spellAfterCursorMove();
}

void CorrectedRichTextEdit::scrollPositionChangedSlot()
{
    // Scrolling by the program can raise this too, which is why setScrollPosition and
    // ensurePendingTextShown clear it afterwards.
    m_scrollMoved = true;
}

void CorrectedRichTextEdit::reloadStoredHtml()
{
    QTextCursor cursor = textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const int scroll = verticalScrollBar()->value();
    // Shown at once: a reload that waited would come back unmodified.
    setText(storedHtml(), true);
    // setText cleared this flag, and its internal argument restores only m_modified.
    m_touched = true;
    // The reloaded text may be shorter, so positions are clamped. "abc" counts 4 characters with
    // its closing separator, which makes 3, just behind the "c", the last valid position; an old
    // anchor of 5 becomes 3.
    const int last = document()->characterCount() - 1;
    cursor = QTextEdit::textCursor();
    cursor.setPosition(qBound(0, anchor, last));
    // Moving with the anchor kept preserves the direction: anchor 3 and position 1 give a backward
    // selection again.
    cursor.setPosition(qBound(0, position, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // Restored after the cursor, because setTextCursor may scroll to make the cursor visible.
    verticalScrollBar()->setValue(scroll);
}

QString htmlWithBackColor(const QString &text, const QColor &color)
{
    // With neither parent nor owner there is no data file folder, so picture paths come out as
    // they went in.
    CorrectedRichTextEdit edit(nullptr, nullptr, 0, nullptr);
    edit.setText(text, true);
    edit.selectAll();
    edit.applyBackColor(color);
    return edit.text();
}

QString htmlLinesToBlocks(const QString &text)
{
    CorrectedRichTextEdit edit(nullptr, nullptr, 0, nullptr);
    edit.setText(text, true);
    edit.selectAll();
    edit.setLineWrap(false);
    edit.linesToBlocks();
    edit.moveMargins(3);
    // Nor a gap after the last line: the log window appends such texts.
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    QTextBlockFormat noGap;
    noGap.setBottomMargin(0);
    // Merging touches only the bottom margin; the last paragraph keeps its other block properties.
    end.mergeBlockFormat(noGap);
    return edit.text();
}
