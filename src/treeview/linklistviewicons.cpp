// The icons of the tree's rows and the painting that keeps them up to date:
// each paint refreshes the icons of the rows in sight, so icons follow text,
// kind and mark changes at a cost that does not grow with the tree.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "linklistviewlock.h"
#include "linklistviewwidget.h"
#include "quilldata.h"
#include "textutils.h"
#include "themeicons.h"

void LinkListView::chooseItemIcon(ColorLinkListViewItem *row, int markLinkNumber)
{
    if (!row)
        return;
    DataLock lock(this, true);
    QuillData *document = lock.data();
    if (!document || document->isLoading())
        return;
    QuillItem *theme = row->quillItem();
    if (!theme || (markLinkNumber == 0 && row == m_rootItem))
        return;
    QuillItem *mark = document->findMark(theme);
    ThemeIconFacts facts;
    facts.markLinkNumber = markLinkNumber;
    facts.trash = document->trashItem() && (markLinkNumber < 0 ? mark : theme) == document->trashItem();
    facts.coded = document->isCoded(theme);
    facts.closed = facts.coded && document->isClosedCodedTheme(theme);
    facts.kind = document->getThemeType(theme);
    facts.blank = isBlankText(document->getDescription(theme, false));
    setPixmapIfChanged(row, themeIconType(facts));
}

void LinkListView::updateItemIcon(ColorLinkListViewItem *row)
{
    chooseItemIcon(row, row ? row->getMarkLinkId() : 0);
}

void LinkListView::updateIconSize()
{
    createThemePixmaps(font());
    setIconSize(iconSizeForFont(font()));
}

void LinkListView::updateIcons()
{
    updateIconSize();
    if (m_typePane)
        m_typePane->updateTypeButtonIcons();
}

void LinkListView::refreshVisibleRowIcons()
{
    const int bottom = viewport()->height();
    for (int y = 0; y < bottom;) {
        QTreeWidgetItem *item = itemAt(0, y);
        if (!item)
            break;
        ColorLinkListViewItem *row = asRow(item);
        if (themeOfRow(row))
            updateItemIcon(row);
        const QRect rect = visualItemRect(item);
        if (rect.height() <= 0)
            break;
        y = rect.bottom() + 1;
    }
}

void LinkListView::paintEvent(QPaintEvent *event)
{
    // While an edit runs the rows may show themes it took out: they are
    // brought in line when it ends, and painted meanwhile as they were. A
    // repaint inside a command (during one of its questions) reads nothing
    // either: the command holds the lock and may be half way.
    if (m_rootItem && m_rowsInFlux == 0 && !m_destroying && !m_dataLocked) {
        DataLock lock(this, true);
        QuillData *document = lock.data();
        if (document && !document->isLoading() && document->isEditTreeFinished())
            refreshVisibleRowIcons();
    }
    TreeWidget::paintEvent(event);
}
