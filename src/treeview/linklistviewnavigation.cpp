// How the current row moves: the usage history that Back and Forward walk,
// the keys and commands that go to siblings, parents, the row below or above,
// the last changed and the newest theme; scrolling, the hover texts, the
// names the main window asks for, and the width of the tree's column.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "linklistviewlock.h"
#include "nameeditor.h"
#include "quilldata.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace {

// What a name needs beyond its text to fit.
const int nameFitMargin = 4;
const int headerWidthSlack = 10;

void stepScrollBar(QScrollBar *bar, int direction)
{
    bar->setValue(qBound(bar->minimum(), bar->value() + direction * bar->pageStep(), bar->maximum()));
}

} // namespace

// The usage history

void LinkListView::insertItemInUsageHistoryList(QuillItem *theme)
{
    m_history.insert(theme);
}

void LinkListView::insertCurItemInUsageHistoryList()
{
    insertItemInUsageHistoryList(m_currentTheme);
}

void LinkListView::prevThemeInTime()
{
    finishRename();
    // The history is left as it is: the cursor's theme is shown, which adds nothing.
    if (QuillItem *theme = m_history.back())
        selectTheme(theme);
}

void LinkListView::nextThemeInTime()
{
    finishRename();
    if (QuillItem *theme = m_history.forward())
        selectTheme(theme);
}

// Moving the current row

void LinkListView::menuGoToFirstSibling()
{
    finishRename();
    selectTheme(forwardToDocument(this, static_cast<QuillItem *>(nullptr),
                                  [this](QuillData *document) { return document->firstSibling(m_currentTheme); }));
}

void LinkListView::menuGoToLastSibling()
{
    finishRename();
    selectTheme(forwardToDocument(this, static_cast<QuillItem *>(nullptr),
                                  [this](QuillData *document) { return document->lastSibling(m_currentTheme); }));
}

void LinkListView::menuGotoLastChangedTheme()
{
    finishRename();
    selectTheme(forwardToDocument(this, static_cast<QuillItem *>(nullptr),
                                  [](QuillData *document) { return document->lastChangedTheme(); }));
}

void LinkListView::menuNewest()
{
    finishRename();
    if (!m_currentTheme)
        return;
    selectTheme(forwardToDocument(this, static_cast<QuillItem *>(nullptr),
                                  [this](QuillData *document) { return document->newestTheme(m_currentTheme); }));
}

void LinkListView::moveCurrentToSiblingUp()
{
    finishRename();
    if (ColorLinkListViewItem *row = currentVisualItem())
        selectTheme(themeOfRow(row->prevSibling()));
}

void LinkListView::moveCurrentToSiblingDown()
{
    finishRename();
    if (ColorLinkListViewItem *row = currentVisualItem())
        selectTheme(themeOfRow(row->nextSibling()));
}

void LinkListView::moveCurrentDown()
{
    finishRename();
    ColorLinkListViewItem *row = currentVisualItem();
    if (!row)
        return;
    // The row shown below: an open row's first child; a closed row keeps its
    // child rows, which are not shown.
    if (row->isExpanded() && row->hasChildRows()) {
        selectTheme(themeOfRow(row->childAt(0)));
        return;
    }
    for (ColorLinkListViewItem *up = row; up; up = up->parentItem()) {
        if (ColorLinkListViewItem *next = up->nextSibling()) {
            selectTheme(next->quillItem());
            return;
        }
    }
}

void LinkListView::moveCurrentUp()
{
    finishRename();
    ColorLinkListViewItem *row = currentVisualItem();
    if (!row)
        return;
    ColorLinkListViewItem *above = row->prevSibling();
    if (!above) {
        selectTheme(themeOfRow(row->parentItem()));
        return;
    }
    // The deepest last row shown in the sibling's open branch.
    while (above->isExpanded() && above->hasChildRows())
        above = above->lastChild();
    selectTheme(above->quillItem());
}

void LinkListView::menuShowParentTheme()
{
    finishRename();
    ColorLinkListViewItem *row = currentVisualItem();
    if (ColorLinkListViewItem *parentRow = row ? row->parentItem() : nullptr)
        scrollToItem(parentRow);
}

void LinkListView::mousePressEvent(QMouseEvent *event)
{
    TreeWidget::mousePressEvent(event);
    if (event->button() == Qt::MiddleButton && event->modifiers() == Qt::NoModifier)
        menuShowParentTheme();
}

void LinkListView::menuScroll_Left()
{
    stepScrollBar(horizontalScrollBar(), -1);
}

void LinkListView::menuScroll_Right()
{
    stepScrollBar(horizontalScrollBar(), 1);
}

void LinkListView::menuScroll_Up()
{
    stepScrollBar(verticalScrollBar(), -1);
}

void LinkListView::menuScroll_Down()
{
    stepScrollBar(verticalScrollBar(), 1);
}

void LinkListView::menuIndexing(bool on)
{
    finishRename();
    m_indexing = on;
    refreshAllRows();
}

void LinkListView::_doubleClicked(QTreeWidgetItem *item, int)
{
    // The root row has no arrow of its own: a double click opens and closes
    // it, which the tree does itself when it expands on double clicks.
    if (item && item == m_rootItem && !(itemsExpandable() && expandsOnDoubleClick()))
        m_rootItem->setExpanded(!m_rootItem->isExpanded());
}

// Hover texts

void LinkListView::mouseMoveEvent(QMouseEvent *event)
{
    TreeWidget::mouseMoveEvent(event);
    m_ctrlOnMouseMove = event->modifiers() & Qt::ControlModifier;
}

void LinkListView::_onItem(QTreeWidgetItem *item, int)
{
    ColorLinkListViewItem *row = asRow(item);
    if (!themeOfRow(row))
        return;
    m_hoverOnCurrent = item == currentItem();
    setToolTip(QString());
    QToolTip::hideText();
    showTooltipFor(row);
}

void LinkListView::showTooltipFor(ColorLinkListViewItem *row)
{
    QuillItem *theme = row->quillItem();
    DataLock lock(this, true);
    QuillData *document = lock.data();
    if (!document)
        return;
    if (m_ctrlOnMouseMove) {
        setToolTip(document->branchSummary(document->findMark(theme)));
        return;
    }
    if (theme->isLink()) {
        setToolTip(tr("Mark - %1").arg(::getThemeName(document->findMark(theme))));
        return;
    }
    const QRect name = nameRect(row);
    if (name.isEmpty() || name.left() > width())
        return;
    const QString text = theme->getText(QuillItem::colName);
    const bool fits = name.left() >= 0
                      && viewport()->width() >= fontMetrics().horizontalAdvance(text) + name.left() + nameFitMargin;
    if (!fits)
        setToolTip(text);
}

void LinkListView::_onViewport()
{
    QToolTip::hideText();
    setToolTip(QString());
}

// Names

QString LinkListView::getThemeName(QuillItem *theme)
{
    if (!theme)
        return QString();
    return forwardToDocument(this, QString(),
                             [theme](QuillData *) { return theme->getText(QuillItem::colName); });
}

QString LinkListView::getVisualItemName(ColorLinkListViewItem *row)
{
    return row ? getThemeName(row->quillItem()) : QString();
}

QString LinkListView::getCurrentThemeName()
{
    return getVisualItemName(currentVisualItem());
}

// The column

void LinkListView::applyFont(const QFont &font)
{
    setFont(font);
    resizeColumnToContents(0);
}

void LinkListView::updateHeaderWidth(QuillItem *theme)
{
    // While an edit runs the rows may not show the tree yet.
    if (!theme || !m_data || !m_data->isEditTreeFinished() || m_data->isLoading())
        return;
    const QString name = theme->getText(QuillItem::colName);
    ColorLinkListViewItem *row = rowOf(theme);
    if (name.isEmpty() || !row)
        return;
    int room = nameRect(row).width();
    if (room == 0) {
        const int level = qMax(0, m_data->getLevel(theme));
        const int iconWidth = row->icon(0).isNull() ? 0 : iconSize().width();
        room = columnWidth(0) - level * indentation() - iconWidth - (iconWidth > 0 ? indentation() : 0);
    }
    const int needed = fontMetrics().horizontalAdvance(name);
    if (room != 0 && room < needed)
        setColumnWidth(0, columnWidth(0) + needed - room + headerWidthSlack);
}

void LinkListView::updateHeaderWidthByChildren(QuillItem *theme)
{
    if (!m_data || !m_data->isEditTreeFinished() || m_data->isLoading())
        return;
    ColorLinkListViewItem *row = validateItem(theme, MakeRow);
    for (ColorLinkListViewItem *child = row ? row->childAt(0) : nullptr; child; child = child->nextSibling())
        updateHeaderWidth(child->quillItem());
}

void LinkListView::installEventFilters(QObject *filter)
{
    m_nameEditor->installEventFilter(filter);
    installEventFilter(filter);
    forwardToDocument(this, [filter](QuillData *document) { document->installReminderEventFilter(filter); });
}
