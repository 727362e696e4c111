// The tree commands that make themes, move them and rename them in place.
// Each runs one operation of the document, which is one undo step, and then
// puts the current row where the user expects it. Every command first ends
// an open rename, keeping the typed name.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "diagnostics.h"
#include "linklistviewlock.h"
#include "nameeditor.h"
#include "quilldata.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// Room the rename box keeps for the typed name.
const int minimumNameRoom = 60;
// Pixels between the icon and the name; nameRect adds them to the icon width so that the box
// leaves the icon free.
const int iconGap = 6;
// Pixels added below the row's height, so that the box's border does not squeeze the text.
const int renameBoxExtraHeight = 4;
// The slow second click renames once the double-click time is surely over.
const int slowClickDelay = 30;

// One click state for the whole tree. A click on the focused tree arms the rename, a double click
// overrides it, and the timer started on arming reads the state and sets it back to idle.
enum ClickState { ClickIdle = 0, ClickRenameArmed = 1, ClickDouble = 2 };

} // namespace

void LinkListView::finishRename()
{
    closeNameEditor();
}

ColorLinkListViewItem *LinkListView::selectTheme(QuillItem *theme)
{
    // The row is looked up, or made, from the theme, so callers can hold a theme across a change
    // of the tree and need not keep a row.
    ColorLinkListViewItem *row = setCurrentItem(validateItem(theme, MakeRow));
    ensureItemVisible(row);
    return row;
}

void LinkListView::insertAndRename(QuillItem *theme)
{
    // A refused insert, or a missing document, arrives here as null, and the current row stays
    // where it was.
    if (!theme)
        return;
    editItemName(selectTheme(theme), -1, -1);
}

// Inserts

QuillItem *LinkListView::currentThemeBelowRoot()
{
    // Without a theme or a document the answer is a silent null; only the root gets the message,
    // since nothing can stand beside it.
    QuillItem *theme = m_currentTheme;
    if (!theme || !m_data)
        return nullptr;
    if (theme == m_data->root()) {
        cannotDoIt(this);
        return nullptr;
    }
    return theme;
}

void LinkListView::insertBeside(bool above)
{
    finishRename();
    QuillItem *theme = currentThemeBelowRoot();
    if (!theme)
        return;
    // Sent while the old theme is still current, so the edited text can be stored with it;
    // insertAndRename makes another theme current.
    emit storeEditBoxTextSignal();
    insertAndRename(forwardToDocument(this, static_cast<QuillItem *>(nullptr), [&](QuillData *locked) {
        return above ? locked->insertThemeAbove(theme) : locked->insertThemeBelow(theme);
    }));
}

void LinkListView::menuTreeInsert_Up()
{
    insertBeside(true);
}

void LinkListView::menuTreeInsert_Dn()
{
    insertBeside(false);
}

void LinkListView::menuTreeInsert_Into()
{
    finishRename();
    emit storeEditBoxTextSignal();
    // The current theme is taken without the root test used for inserts beside it, as the root can
    // have children.
    QuillItem *parent = m_currentTheme;
    QuillItem *made = forwardToDocument(this, static_cast<QuillItem *>(nullptr),
                                        [parent](QuillData *locked) { return locked->insertThemeInto(parent); });
    if (!made)
        return;
    // The parent is opened before the new theme is selected, so that its row can be seen when the
    // name box is placed on it.
    if (ColorLinkListViewItem *row = validateItem(parent, MakeRow))
        row->setExpanded(true);
    insertAndRename(made);
}

// Moves

void LinkListView::moveAmongSiblings(bool up)
{
    finishRename();
    QuillItem *theme = currentThemeBelowRoot();
    // At the edge nothing moves and nothing is said.
    if (!theme || !(up ? theme->prevSibling() : theme->nextSibling()))
        return;
    forwardToDocument(this, [&](QuillData *locked) {
        if (up)
            locked->moveItemUp(theme);
        else
            locked->moveItemDown(theme);
    });
    // The theme is selected again by its pointer, which holds across the move, whatever has become
    // of its row.
    selectTheme(theme);
}

void LinkListView::menuMove_Up()
{
    moveAmongSiblings(true);
}

void LinkListView::menuMove_Down()
{
    moveAmongSiblings(false);
}

void LinkListView::menuMove_Left()
{
    finishRename();
    ColorLinkListViewItem *row = currentVisualItem();
    ColorLinkListViewItem *parentRow = row ? row->parentItem() : nullptr;
    QuillItem *theme = themeOfRow(row);
    // Themes of the top level have nowhere further left to go.
    if (!theme || !parentRow || parentRow == m_rootItem) {
        cannotDoIt(this);
        return;
    }
    emit storeEditBoxTextSignal();
    QuillItem *parent = parentRow->quillItem();
    // Both neighbours must be read before the move, as afterwards the row has other siblings.
    ColorLinkListViewItem *next = row->nextSibling();
    ColorLinkListViewItem *previous = row->prevSibling();
    // A run of Move Left on one parent's children takes them all to the same
    // side of it, in their order.
    if (parent != m_moveLeftParent)
        m_moveLeftBefore = next != nullptr;
    // Next, else previous, else the parent becomes current. Take P with children A, B, C and B
    // current: B has a next sibling, so before is true and C becomes current. Another Move Left on
    // C keeps before true although C is last, because the parent is the same, and A becomes
    // current.
    ColorLinkListViewItem *newCurrent = next ? next : (previous ? previous : parentRow);
    QuillItem *newCurrentTheme = newCurrent->quillItem();
    // The current row leaves the branch before the document moves it. The neighbour's theme was
    // noted above, to find its row again afterwards.
    setCurrentItem(newCurrent);
    const bool before = m_moveLeftBefore;
    forwardToDocument(this, [&](QuillData *locked) { locked->moveItemLeft(theme, parent, before); });
    selectTheme(newCurrentTheme);
    // Noted after the move; a later move from another parent differs from it and chooses the side
    // afresh.
    m_moveLeftParent = parent;
}

void LinkListView::menuAltMove_Left()
{
    // Read first, because menuMove_Left makes a neighbour current; the moved theme is then
    // selected again.
    QuillItem *theme = m_currentTheme;
    menuMove_Left();
    selectTheme(theme);
}

void LinkListView::menuMove_Right()
{
    finishRename();
    QuillItem *theme = currentThemeBelowRoot();
    if (!theme)
        return;
    // The document answers with the theme it put around the moved one, and that theme is the one
    // to be named. Null opens no box.
    QuillItem *wrapper = forwardToDocument(this, static_cast<QuillItem *>(nullptr),
                                           [theme](QuillData *locked) { return locked->moveItemRight(theme); });
    insertAndRename(wrapper);
}

void LinkListView::menuAltMove_Right()
{
    finishRename();
    QuillItem *theme = currentThemeBelowRoot();
    if (!theme)
        return;
    // Without a previous sibling there is nothing to move into, and the theme is just selected
    // again.
    if (QuillItem *sibling = theme->prevSibling()) {
        // Held over the move and the opening of the sibling's row, and released at the end of the
        // block, before the selection.
        DataLock lock(this);
        if (QuillData *locked = lock.data()) {
            if (locked->moveItemInto(theme, sibling)) {
                if (ColorLinkListViewItem *siblingRow = validateItem(sibling, MakeRow))
                    siblingRow->setExpanded(true);
            }
        }
    }
    selectTheme(theme);
}

void LinkListView::menuAllChildrenOut()
{
    finishRename();
    QuillItem *theme = m_currentTheme;
    forwardToDocument(this, [theme](QuillData *locked) { locked->allChildrenAsSibling(theme); });
}

void LinkListView::menuAllSiblingsInto()
{
    finishRename();
    QuillItem *theme = m_currentTheme;
    if (!theme || !m_data)
        return;
    // Links and the root are refused with a message before the document is asked.
    if (theme->isLink() || theme == m_data->root()) {
        cannotDoIt(this);
        return;
    }
    forwardToDocument(this, [theme](QuillData *locked) { locked->menuAllSiblingsInto(theme); });
    selectTheme(theme);
}

void LinkListView::beforeMoveItem(QuillItem *theme)
{
    if (!theme || !theme->parent())
        return;
    // The current row never moves with a branch that is being restructured.
    ColorLinkListViewItem *row = rowOf(theme);
    // Only a branch that holds the current row needs care; for other branches the current row is
    // left alone.
    if (!row || !containsCurrentRow(row))
        return;
    // The parent's row lies outside the branch, so it stays in place while the branch is changed.
    makeCurrentRow(row->parentItem());
}

// Renaming

void LinkListView::startRename()
{
    finishRename();
    // Both signals go out before the box opens, so their receivers act while no name is being
    // typed.
    emit storeEditBoxTextSignal();
    emit needEditThemeName();
    editItemName(validateItem(m_currentTheme, MakeRow), -1, -1);
}

void LinkListView::menuEditThemeName()
{
    startRename();
}

QRect LinkListView::nameRect(ColorLinkListViewItem *row) const
{
    if (!row)
        return QRect();
    QRect rect = visualItemRect(row);
    // A row that is not on view has an empty rectangle, and the icon must not be taken off that.
    if (rect.isEmpty())
        return QRect();
    // With the left edge at 40 and icons 16 wide, the name starts at 40 + 16 + 6 = 62.
    if (!row->icon(0).isNull())
        rect.setLeft(rect.left() + iconSize().width() + iconGap);
    return rect;
}

void LinkListView::editItemName(ColorLinkListViewItem *row, int cursorPosition, int selectionLength)
{
    QuillItem *theme = themeOfRow(row);
    if (!theme)
        return;
    finishRename();
    // The name comes into sight, with room to type.
    QScrollBar *bar = horizontalScrollBar();
    QRect name = nameRect(row);
    // A name that starts left of the viewport pulls the bar back: at bar 50 and left -30 the bar
    // goes to 20.
    if (name.left() < 0) {
        bar->setValue(bar->value() + name.left());
    } else {
        // A narrow name column grows by what is missing: at a width of 45 it gains 15.
        if (name.width() < minimumNameRoom)
            setColumnWidth(0, columnWidth(0) + minimumNameRoom - name.width());
        // Space from the name to the right edge. With a viewport of 300 and the name at 270 it is
        // 30, so the bar moves on by 30.
        const int room = viewport()->width() - name.left();
        if (room < minimumNameRoom)
            bar->setValue(bar->value() + minimumNameRoom - room);
    }
    // Measured again, since the scrolling and the wider column may have moved the name.
    name = nameRect(row);
    // The theme is kept, not the row; nameEditorAccepted renames this one even if another has
    // become current.
    m_renamedItem = theme;
    m_nameEditor->setText(theme->getText(QuillItem::colName));
    m_nameEditor->clearEditFlags();
    m_nameEditor->selectAll();
    // From viewport coordinates to those of the tree widget, in which the frame width below counts
    // too.
    QRect box = name.translated(viewport()->pos());
    box.setLeft(qMax(box.left(), frameWidth()));
    box.setBottom(box.bottom() + renameBoxExtraHeight);
    // The box runs to the right edge of the viewport, however short the name is.
    box.setRight(viewport()->width() + frameWidth());
    m_nameEditor->setGeometry(box);
    m_nameEditor->show();
    m_nameEditor->setFocus();
    clearSelection();
    // With -1 the whole name stays selected. Position 3 and length 4 select the characters at 3 to
    // 6 instead; position 3 alone sets just the cursor.
    if (cursorPosition != -1) {
        m_nameEditor->setCursorPosition(cursorPosition);
        if (selectionLength != -1)
            m_nameEditor->setSelection(cursorPosition, selectionLength);
    }
    // Set last on purpose: scrollContentsBy closes the box while this is true, and the scrolling
    // above would run into that.
    m_nameEditorOpen = true;
    emit changeThemeNameEditState(true);
}

void LinkListView::nameEditorAccepted(const QString &name)
{
    QuillItem *theme = m_renamedItem;
    // Cleared before the document is called, so a close during the rename finds no theme to rename
    // again.
    m_renamedItem = nullptr;
    // Renaming to the same name records nothing.
    if (theme && name != theme->getText(QuillItem::colName)) {
        forwardToDocument(this, [&](QuillData *locked) {
            // The typed name is escaped and stored under one lock, by the same document.
            locked->setThemeName(theme, locked->escapeSystemThemeName(name));
        });
    }
    nameEditorClosed();
}

void LinkListView::nameEditorClosed()
{
    m_renamedItem = nullptr;
    // A second close stops here, so the state signal is not sent twice for one rename.
    if (!m_nameEditorOpen && m_nameEditor->isHidden())
        return;
    m_nameEditorOpen = false;
    emit changeThemeNameEditState(false);
    // Gives back the selection that editItemName cleared when it opened the box.
    if (ColorLinkListViewItem *row = currentVisualItem())
        row->setSelected(true);
    // The focus comes back from the box, never from where the user clicked.
    if (QApplication::focusWidget() == m_nameEditor)
        setFocus();
    fitColumn();
}

void LinkListView::closeItemNameEditBox()
{
    closeNameEditor();
}

void LinkListView::cancelRename()
{
    // Must come before finishEdit: with no theme noted, nameEditorAccepted would change no name.
    m_renamedItem = nullptr;
    if (!m_nameEditor->isHidden())
        m_nameEditor->finishEdit(false);
}

void LinkListView::focusNameEditor()
{
    if (!m_nameEditor->isHidden())
        m_nameEditor->setFocus();
}

bool LinkListView::canClose()
{
    // Closing the box first stores a typed name while the document can still take it; the answer
    // is yes in any case.
    closeNameEditor();
    return true;
}

void LinkListView::scrollContentsBy(int dx, int dy)
{
    // The box would stand over another row: the typed name is kept.
    if (m_nameEditorOpen)
        closeNameEditor();
    TreeWidget::scrollContentsBy(dx, dy);
}

void LinkListView::resizeEvent(QResizeEvent *event)
{
    // The box was sized from the old viewport width and would no longer fit.
    if (m_nameEditorOpen)
        closeNameEditor();
    TreeWidget::resizeEvent(event);
}

// The slow second click

void LinkListView::_itemClicked(QTreeWidgetItem *item, int)
{
    // The click that follows a double click only resets the state, and the timer, if still
    // running, then finds it idle and does nothing.
    if (m_clickState == ClickDouble) {
        m_clickState = ClickIdle;
        return;
    }
    // While armed a timer is already running, so a further click starts no second one.
    if (m_clickState == ClickRenameArmed || !themeOfRow(asRow(item)))
        return;
    // Focus coming in clears this flag, so the first click after it only sets it, and the next one
    // arms the rename.
    if (m_hoverOnCurrent) {
        m_clickState = ClickRenameArmed;
        // With a double-click time of 400 ms the timer fires after 430 ms.
        QTimer::singleShot(QApplication::doubleClickInterval() + slowClickDelay, this,
                           &LinkListView::editItemNameByMouse);
    }
    m_hoverOnCurrent = true;
}

void LinkListView::_itemDoubleClicked(QTreeWidgetItem *, int)
{
    m_clickState = ClickDouble;
}

void LinkListView::editItemNameByMouse()
{
    // Still armed means no double click came in between, so the rename starts.
    if (m_clickState == ClickRenameArmed) {
        m_clickState = ClickIdle;
        startRename();
    } else if (m_clickState == ClickDouble) {
        m_clickState = ClickIdle;
    }
}

bool LinkListView::event(QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        m_hoverOnCurrent = false;
    if (event->type() != QEvent::KeyPress)
        return TreeWidget::event(event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Keys of the number pad carry a bit of their own; without it they compare like the normal
    // keys.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Shift with a key is a command or nothing: the tree's own selection by
    // Shift is not used. Shift+Tab still takes the focus back.
    if (modifiers == Qt::ShiftModifier && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Tab)
        return true;
    // Taken here so that Left does not collapse the root.
    if (key->key() == Qt::Key_Left && modifiers == Qt::NoModifier && m_data && m_currentTheme == m_data->root())
        return true;
    // Ctrl with a key belongs to the window.
    if (modifiers == Qt::ControlModifier && key->key() != Qt::Key_Control) {
        // Ignored and not handled, so the key goes on to the parent. The comparison is exact: Ctrl
        // with Shift does not come this way and reaches the tree.
        event->ignore();
        return false;
    }
    // Space with Shift or with Ctrl alone has been dealt with above and does not rename.
    if (key->key() == Qt::Key_Space) {
        startRename();
        return true;
    }
    return TreeWidget::event(event);
}
