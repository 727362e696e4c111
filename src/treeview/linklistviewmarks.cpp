// The themes the user marks (shown red) to act on several at once, the
// refresh of the rows after the document changed, the jumps between a mark
// and its links, their exchange, and the encryption commands of the tree.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "linklistviewlock.h"
#include "quilldata.h"

bool LinkListView::markRow(ColorLinkListViewItem *row, bool on)
{
    QuillItem *theme = themeOfRow(row);
    if (!theme)
        return false;
    if (on)
        addToItemList(m_markedThemes, theme);
    else
        removeFromItemList(m_markedThemes, theme);
    updateRowColor(row);
    return true;
}

bool LinkListView::selectItem(ColorLinkListViewItem *row)
{
    return markRow(row, true);
}

bool LinkListView::deselectItem(ColorLinkListViewItem *row)
{
    return markRow(row, false);
}

bool LinkListView::toggleItemSelection(ColorLinkListViewItem *row, bool toggle)
{
    QuillItem *theme = themeOfRow(row);
    if (!theme)
        return false;
    if (!m_markedThemes.contains(theme))
        return selectItem(row);
    return toggle ? deselectItem(row) : true;
}

void LinkListView::menuSelect()
{
    finishRename();
    ColorLinkListViewItem *row = validateItem(m_currentTheme, MakeRow);
    if (!row || row == m_rootItem)
        return;
    toggleItemSelection(row, true);
    // Pressing the key again and again marks a run of siblings.
    if (ColorLinkListViewItem *next = row->nextSibling())
        selectTheme(next->quillItem());
}

void LinkListView::menuSelectAllChildren()
{
    finishRename();
    // Children already marked stay marked.
    ColorLinkListViewItem *row = validateItem(m_currentTheme, MakeOwnedChildRows);
    if (!row)
        return;
    for (ColorLinkListViewItem *child = row->childAt(0); child; child = child->nextSibling())
        toggleItemSelection(child, false);
}

void LinkListView::menuClearSelection()
{
    finishRename();
    emptyMarks();
}

void LinkListView::refreshAllRows()
{
    if (!ensureRow(m_rootItem))
        return;
    // Text and colour of every row, also in collapsed branches.
    syncBranch(m_rootItem);
    viewport()->update();
}

ColorLinkListViewItem *LinkListView::markRowOfTheme(QuillItem *theme, bool findOnly)
{
    DataLock lock(this);
    QuillData *document = lock.data();
    if (!document || !theme)
        return nullptr;
    return validateItem(document->findMark(theme), findOnly ? FindOnly : MakeRow);
}

void LinkListView::gotoMark()
{
    finishRename();
    if (ColorLinkListViewItem *row = markRowOfTheme(m_currentTheme, false))
        selectTheme(row->quillItem());
}

ColorLinkListViewItem *LinkListView::nextLinkRow(QuillItem *theme)
{
    if (!theme)
        return nullptr;
    DataLock lock(this);
    QuillData *document = lock.data();
    if (!document)
        return nullptr;
    // A member inside a closed encrypted branch opens that branch and gives none.
    return validateItem(document->nextLink(theme), MakeRow);
}

void LinkListView::nextVisualItemLink()
{
    finishRename();
    if (ColorLinkListViewItem *row = nextLinkRow(m_currentTheme))
        selectTheme(row->quillItem());
}

void LinkListView::menuExchangeMarkLink()
{
    finishRename();
    QuillItem *theme = themeOfRow(currentVisualItem());
    if (!theme)
        return;
    forwardToDocument(this, [theme](QuillData *document) { document->menuExchangeMarkLink(theme); });
}

void LinkListView::menuEncryptDecriptCurrent()
{
    finishRename();
    QuillItem *theme = m_currentTheme;
    forwardToDocument(this, [theme](QuillData *document) { document->menuEncryptDecriptCurrent(theme); });
}

void LinkListView::menuForgetPassword()
{
    finishRename();
    forwardToDocument(this, [](QuillData *document) { document->menuForgetPassword(); });
}
