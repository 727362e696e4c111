/*
 * Moves theme texts between the tree and the editor stack, and sends undo, redo and clipboard
 * commands to the right pane. showDescription fills the stack and notes the theme in m_shownMark;
 * storeDescription writes text back only for that same mark. On a change of row the old text must
 * therefore be stored before the new one is shown, as changeMainEditBoxText does. m_storingGuard
 * refuses nested stores, m_storingText keeps the tree's change notices from reloading the editor
 * during a store, and m_wholeBranchShown blocks storing while the stack does not hold a single
 * theme's text.
 */
#include "quillhall.h"

#include "qmr.h"

#include "colorlinklistviewitem.h"
#include "correctedrichtextedit.h"
#include "correctedtextedit.h"
#include "descriptionstackedwidget.h"
#include "diagnostics.h"
#include "linklistview.h"
#include "nameeditor.h"
#include "qmraction.h"
#include "quilldata.h"
#include "tabletable.h"
#include "tabletableobject.h"
#include "temporarystate.h"
#include "textbrowser.h"
#include "texteditwrapper.h"

#include <QApplication>

namespace {

const char *const centredNotice = "<p align=center><b>%1</b></p>";

// Whether the widget is the stack or lies inside it.
bool isInside(const QWidget *widget, const QWidget *container)
{
    // Keyboard focus usually sits on a child deep in the stack, so the parents are climbed until
    // the container or the top is reached. A null widget gives false.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == container)
            return true;
    }
    return false;
}

} // namespace

void Quillhall::showDescription(QuillItem *theme)
{
    if (!theme) {
        assertReport(false, 0, QStringLiteral("Quillhall::showDescription"));
        return;
    }
    // A theme that is not the current one is not shown by this call: its row is made current, and
    // m_shownMark stays with the text that is still on screen.
    if (!m_tree->hasSameMark(theme, m_tree->currentTheme())) {
        if (ColorLinkListViewItem *row = m_tree->validateItem(theme, LinkListView::MakeRow))
            m_tree->setCurrentItem(row);
        return;
    }
    // Themes without readable text get a notice in the browser page. For a theme that is both
    // encrypted and trash, the encryption notice wins.
    const bool coded = m_tree->isCodedText(theme);
    if (coded || m_tree->isTrash(theme)) {
        const QString notice = coded ? tr("Text is encrypted") : tr("System theme without text");
        m_stack->setText(QLatin1String(centredNotice).arg(notice), BoxBrowser, false);
    } else {
        // The waiting time is set on all three text pages before the text, so whichever page
        // setDescriptionText picks already has it. This also replaces the 0 that changeThemeType
        // gives the rich editor.
        const int wait = m_settings.iValue(sidDescriptionWaitingTime);
        m_stack->plainTextEditWrapper()->setWaitingTime(wait);
        m_stack->richTextEditWrapper()->setWaitingTime(wait);
        m_stack->textBrowser()->setWaitingTime(wait);
        m_stack->setDescriptionText(theme, 0);
        // Setting a cursor can scroll the view to it, so the stored scroll position has to come
        // second.
        m_stack->setCursorPosition(m_tree->getDescriptionPosition(theme));
        m_stack->setScrollPosition(m_tree->getScrollDescriptionPosition(theme));
    }
    // From here on storeDescription accepts the stack's content as this theme's text.
    m_shownMark = m_tree->findMark(theme);
    updateStatusBarSlot(QString());
}

// Compares the stack with what the tree holds and writes only the differences: position, scroll
// and text. True means that something was written. resetModified clears the editor's modified flag
// even if nothing was; noTableQuestion leaves a changed table text unstored without asking.
bool Quillhall::storeDescription(QuillItem *theme, bool resetModified, bool noTableQuestion)
{
    if (m_storingGuard)
        return false;
    // Held by a local object, so the early returns below need no reset of their own.
    const TemporaryState storing(m_storingGuard);

    TextEditWrapper *wrapper = m_stack->currentTextEditWrapper();
    auto clearWrapper = [&]() {
        if (wrapper && resetModified)
            wrapper->setModified(false);
    };
    // With no theme, or with a whole branch on the page, there is no text to write back; only the
    // modified flag is dealt with.
    if (!theme || m_wholeBranchShown) {
        clearWrapper();
        return false;
    }

    // Stays false while an editor is still waiting for its text. Its cursor then says nothing
    // about the theme: with 120 stored and the cursor still at 0, a store would overwrite 120 with
    // 0.
    bool measured = false;
    int position = 0;
    int scroll = 0;
    bool keepPosition = false;
    Table *table = m_stack->currentTable();
    if (wrapper && !wrapper->isWaitingText()) {
        position = wrapper->textCursor().position();
        scroll = wrapper->scrollPosition();
        measured = true;
    } else if (m_stack->isTextBrowserShown()) {
        // For the browser only the scroll position is compared; the stored cursor position is
        // kept.
        scroll = m_stack->textBrowser()->scrollPosition();
        keepPosition = true;
        measured = true;
    } else if (table) {
        // For a table the index of the current cell takes the place of the text position.
        position = table->currentCellIndex();
        scroll = table->scrollPosition();
        measured = true;
    }
    const bool positionChanged = measured && !keepPosition && position != m_tree->getDescriptionPosition(theme);
    const bool scrollChanged = measured && scroll != m_tree->getScrollDescriptionPosition(theme);

    bool textChanged = false;
    // The stack holds another theme's text, so it must not be written to this one. Unsaved edits
    // in the editor at this point are reported.
    if (m_tree->findMark(theme) != m_shownMark) {
        if (wrapper)
            assertReport(!wrapper->isModified(), 93001, QStringLiteral("Quillhall::storeDescription"));
    } else if (m_stack->isTextChanged(theme)) {
        textChanged = true;
        if (table) {
            if (noTableQuestion) {
                textChanged = false;
            } else if (!table->isModified()
                       && !askYesNo(tr("Saving"), tr("Table was changed. Save?"), this)) {
                m_stack->setDescriptionText(theme, 0);
                textChanged = false;
            } else {
                m_tree->setModified(1);
                setCaption(1);
            }
        }
    }
    // Comes after the checks that read the modified state, and before the early return, so the
    // flag is also cleared when there is nothing to store.
    clearWrapper();
    if (!textChanged && !positionChanged && !scrollChanged)
        return false;

    QuillData *data = m_tree->quillData();
    // One series around all the writes groups them for undo. There must be no return before
    // endUndoSeries, or the series and m_storingText would stay open.
    data->beginUndoSeries();
    // Makes treeinternalUpdateTheme ignore the changes made below; otherwise it could reload the
    // text that is being stored.
    m_storingText = true;
    if (positionChanged)
        m_tree->setDescriptionPosition(theme, position);
    if (scrollChanged)
        m_tree->setScrollDescriptionPosition(theme, scroll);
    if (textChanged) {
        QString text;
        if (m_stack->getEditorText(text))
            m_tree->setDescription(theme, text, true);
        if (table)
            storeTableHeader(m_stack, theme);
    }
    m_storingText = false;
    data->endUndoSeries();
    return true;
}

// Stores the text under the theme it was shown for, not under the tree's current theme. False also
// when nothing has been shown yet or no row is current.
bool Quillhall::storeMainText1(bool resetModified)
{
    ColorLinkListViewItem *row = m_tree->currentVisualItem();
    if (!m_shownMark || !row)
        return false;
    // During a running store the row and the shown mark may differ for a moment, so they are
    // compared only outside one. The nested storeDescription call then returns false anyway.
    if (!m_storingGuard)
        assertReport(m_tree->findMarkOfVisualItem(row) == m_shownMark, 93015,
                     QStringLiteral("Quillhall::storeMainText1"));
    return storeDescription(m_shownMark, resetModified, false);
}

// Column widths and header names are written separately from the description text.
// storeDescription calls this inside its undo series, so they belong to the same step as the text.
void Quillhall::storeTableHeader(DescriptionStackedWidget *stack, QuillItem *theme)
{
    Table *table = stack->currentTable();
    if (!table) {
        assertReport(false, 93010, QStringLiteral("storeTableHeader"));
        return;
    }
    m_tree->setTableColumnsWidth(theme, table->columnsWidth());
    m_tree->setTableHeader(theme, table->headerName());
}

void Quillhall::storeCurrentDescription()
{
    storeDescription(m_tree->currentTheme(), true, false);
}

void Quillhall::showCurrentDescription()
{
    if (m_tree->currentVisualItem() && m_tree->currentTheme())
        showDescription(m_tree->currentTheme());
}

void Quillhall::changeMainEditBoxText(ColorLinkListViewItem *row)
{
    // Leaving the whole branch view stores nothing, as its page is not a theme's text. Otherwise
    // the previous theme is stored first, while its text is still in the editor.
    if (m_wholeBranchShown) {
        m_stack->showEditBox();
        m_wholeBranchShown = false;
    } else if (QuillItem *previous = m_tree->getPreviousItem()) {
        storeDescription(previous, true, false);
    }
    if (QuillItem *theme = themeOfRow(row))
        showDescription(theme);
    updateStatusBarSlot(QString());
}

// Answers through putEditedDescription on every path. For the current theme the editor's live text
// goes before the stored one, so unsaved typing is included; a null or other theme gives an empty
// string.
void Quillhall::returnDescriptionToTree(QuillItem *theme)
{
    QString answer;
    if (theme && theme == m_tree->currentTheme()) {
        if (TextEditWrapper *wrapper = m_stack->currentTextEditWrapper())
            answer = wrapper->text();
        else
            answer = m_tree->getDescription(theme, false);
    }
    m_tree->putEditedDescription(answer);
}

void Quillhall::onlyStoreEditBoxText()
{
    storeMainText1(true);
}

void Quillhall::treeinternalUpdateTheme(QuillItem *theme, QuillItem::Columns column)
{
    if (m_storingText || (m_wholeBranchShown && theme == m_tree->currentTheme()))
        return;
    const int value = int(column);
    // Other columns do not touch the shown text, so the editor is not reloaded and the user's
    // cursor stays in place.
    if (m_tree->hasSameMark(theme, m_tree->currentTheme()) && (value == 1 || value == -7 || value == 100))
        showDescription(theme);
}

void Quillhall::dataChanged()
{
    showCurrentDescription();
}

void Quillhall::changeThemeType(QuillItem *theme)
{
    QuillItem *current = m_tree->currentTheme();
    // The theme may be a different item with the same mark as the current one; the work below is
    // done on the current item.
    if (!theme || !m_tree->hasSameMark(theme, current))
        return;
    if (m_tree->getThemeType(theme) == 2) {
        // The stored text becomes the rich editor's form of it at once.
        m_stack->richTextEditWrapper()->setWaitingTime(0);
        m_stack->setDescriptionText(current, 0);
        m_shownMark = m_tree->findMark(current);
        QString html;
        // Written back only if the editor's form differs from the stored text, so an unchanged
        // text adds no undo step.
        if (m_stack->getEditorText(html) && html != m_tree->getDescription(current, false)) {
            QuillData *data = m_tree->quillData();
            data->beginUndoSeries();
            m_storingText = true;
            m_tree->setDescription(current, html, true);
            m_storingText = false;
            data->endUndoSeries();
        }
        // The editor and the tree now agree, so loading the text must not count as an edit.
        if (TextEditWrapper *wrapper = m_stack->currentTextEditWrapper())
            wrapper->setModified(false);
    }
    m_stack->setCursorPosition(0);
    m_stack->setScrollPosition(0);
    // Offsets into the old form of the text need not fit the new one. The tree's values must be
    // zeroed before showDescription, which reads them back and would restore the old place.
    m_tree->setDescriptionPosition(current, 0);
    m_tree->setScrollDescriptionPosition(current, 0);
    showDescription(current);
    updateStatusBar(false, QString());
}

// Keeps the tree's flag, the caption and the undo and redo texts in step; the two change handlers
// below both come through here.
void Quillhall::treeDataModified(bool modified)
{
    m_tree->setModified(modified ? 1 : 0);
    setCaption(modified ? 1 : 0);
    updateUndoRedoTexts();
}

void Quillhall::mainEditBoxDataChanged()
{
    treeDataModified(true);
}

void Quillhall::leafDataChanged()
{
    treeDataModified(true);
}

void Quillhall::setDocumentModified(int state)
{
    setModifiedState(state);
}

void Quillhall::descriptionWordWrapToggled(bool wrapped)
{
    m_settings.setIValue(sidAutoWrapMainText, wrapped ? 1 : 0);
    // The command names what the next click will do: while lines are wrapped it offers to unwrap
    // them.
    if (wrapped)
        setCommandLook("WrapUnwrap", tr("Unwrap"), QStringLiteral("Unwrap"), QStringLiteral(":/Unwrap"));
    else
        setCommandLook("WrapUnwrap", tr("Wrap"), tr("Wrap"), QStringLiteral(":/Wrap"));
}

// ---- Undo, redo and the clipboard reach the pane that has the focus

void Quillhall::menuUndo()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // The class is compared by exact name, so a subclass or a renamed class would no longer match.
    // The match is also what permits the static_cast to NameEditor below. With the focus in none
    // of the three places, nothing happens.
    const char *kind = focus->metaObject()->className();
    if (qstrcmp(kind, "LinkListView") == 0) {
        if (m_tree->getRedoStepCount() == 0 && storeMainText1(true))
            m_tree->menuUndo();
        m_tree->menuUndo();
    } else if (qstrcmp(kind, "NameEditor") == 0) {
        static_cast<NameEditor *>(focus)->undo();
    } else if (isInside(focus, m_stack)) {
        m_stack->undo();
    }
}

void Quillhall::menuRedo()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    const char *kind = focus->metaObject()->className();
    if (qstrcmp(kind, "LinkListView") == 0) {
        storeMainText1(true);
        m_tree->redo();
        // A redo in the tree can change the shown theme's stored text, so the editor is filled
        // again; redo inside an editor needs no such step.
        updateUndoRedoTexts();
        showCurrentDescription();
    } else if (qstrcmp(kind, "NameEditor") == 0) {
        static_cast<NameEditor *>(focus)->redo();
    } else if (isInside(focus, m_stack)) {
        m_stack->redo();
    }
}

namespace {

// A clipboard command on the shown plain or rich editor, or on the shown table.
void onShownEditor(DescriptionStackedWidget *stack, void (TextEditWrapper::*onText)(),
                   void (BaseTable::*onTable)())
{
    // The shown page decides here, not the keyboard focus. A BaseTable member pointer can be
    // called on a Table because Table derives from it.
    if (TextEditWrapper *wrapper = stack->currentTextEditWrapper())
        (wrapper->*onText)();
    else if (Table *table = stack->currentTable())
        (table->*onTable)();
}

} // namespace

void Quillhall::menuCopy()
{
    onShownEditor(m_stack, &TextEditWrapper::copy, &BaseTable::copy);
}

void Quillhall::menuCut()
{
    onShownEditor(m_stack, &TextEditWrapper::cut, &BaseTable::cut);
}

void Quillhall::menuShiftInsert()
{
    onShownEditor(m_stack, &TextEditWrapper::paste, &BaseTable::paste);
}

void Quillhall::menuCtrlShiftInsert()
{
    // The special pastes exist for the two editors only; with a table or the browser shown the
    // command does nothing.
    if (m_stack->isEditBoxShown())
        m_stack->plainTextEditWrapper()->editor()->paste1ByteTextCTE();
    else if (m_stack->isRichEditBoxShown())
        m_stack->richTextEditWrapper()->pastePlainAsHtml();
}

void Quillhall::menuAltShiftInsert()
{
    if (m_stack->isEditBoxShown())
        m_stack->plainTextEditWrapper()->editor()->pasteTabToEnterCTE();
    else if (m_stack->isRichEditBoxShown())
        m_stack->richTextEditWrapper()->pastePlain();
}

void Quillhall::menuAltShiftI()
{
    if (m_stack->isEditBoxShown())
        m_stack->plainTextEditWrapper()->editor()->pasteHTML();
}

void Quillhall::menuSelectAll()
{
    // The table page is left out on purpose of the condition: only the three text pages react.
    if (m_stack->isEditBoxShown() || m_stack->isRichEditBoxShown() || m_stack->isTextBrowserShown())
        m_stack->selectAll();
}

void Quillhall::menuToggleLineWrap()
{
    m_stack->toggleLineWrap();
}

void Quillhall::menuExternalEditor()
{
    if (m_stack->isEditBoxShown())
        m_stack->editTextByExternalEditor();
}

void Quillhall::menuListenClipboard(bool on)
{
    // On refusal the check mark is set back to the old state. Signals are blocked meanwhile, since
    // setChecked would announce the change and could lead back here; the earlier blocking state is
    // restored afterwards.
    if (!m_tree->setListenClipboard(on)) {
        QmrAction *action = command(QStringLiteral("ListenClipboard"));
        const bool blocked = action->blockSignals(true);
        action->setChecked(!on);
        action->blockSignals(blocked);
    }
}
