/*
 * Implements the rows of the tree view and small helpers for theme lists and branches. A row
 * remembers its view even while it is outside the tree, and through it reports a change of theme
 * and its own end, which keeps the view's index from theme to row current. Steps to parents,
 * children and siblings go through asRow(), so an item of another type reads as null. Some lookups
 * first let the view validate rows against the document, which can change which rows exist. Moving
 * a row takes it out and puts it back, so its expanded state and the current row are saved before
 * and restored after.
 */
#include "colorlinklistviewitem.h"

#include "linklistview.h"
#include "linklistviewlock.h"
#include "qmr.h"
#include "quillitem.h"
#include "themeicons.h"

#include <QBrush>
#include <QColor>
#include <QVector>

namespace {

// One saved foreground for all rows: rows keep the default foreground
// unless they are red. An empty value stands for the style's own.
QVariant &savedForeground()
{
    static QVariant brush;
    return brush;
}

const QBrush &redForeground()
{
    static const QBrush brush(QColor(255, 0, 0, 255));
    return brush;
}

// A row of this class answers with its remembered view, which works before the row is in a tree;
// other items are asked for their tree widget.
LinkListView *viewOf(QTreeWidgetItem *item)
{
    if (const ColorLinkListViewItem *row = asRow(item))
        return row->listView();
    return item ? qobject_cast<LinkListView *>(item->treeWidget()) : nullptr;
}

} // namespace

// A null item gives null, so callers can pass parent() or child() results unchecked.
ColorLinkListViewItem *asRow(QTreeWidgetItem *item)
{
    return dynamic_cast<ColorLinkListViewItem *>(item);
}

ColorLinkListViewItem::ColorLinkListViewItem(QTreeWidget *view, int type)
    : QTreeWidgetItem(view, type)
    , m_view(qobject_cast<LinkListView *>(view))
{
    init();
}

ColorLinkListViewItem::ColorLinkListViewItem(QTreeWidgetItem *parent, int type)
    : QTreeWidgetItem(parent, type)
    , m_view(viewOf(parent))
{
    init();
}

// The base class gets only the type, so the row belongs to no tree yet and treeWidget() is null
// until it is inserted.
ColorLinkListViewItem::ColorLinkListViewItem(LinkListView *view, int type)
    : QTreeWidgetItem(type)
    , m_view(view)
{
    init();
}

// Reports the row to the view while the view pointer and theme can still be read. The set of
// deleted rows receives just the address, which must be compared and not followed. Child rows are
// deleted by the base class afterwards and report themselves the same way.
ColorLinkListViewItem::~ColorLinkListViewItem()
{
    if (!m_view)
        return;
    if (m_theme)
        m_view->forgetRow(this, m_theme);
    if (m_view->m_deletedRows)
        m_view->m_deletedRows->insert(this);
}

void ColorLinkListViewItem::init()
{
    setColored(false);
    // The pixmaps are shared, so they are made by the first row that has a view and finds none.
    if (m_view && !themePixmapsExist())
        createThemePixmaps(m_view->font());
}

void ColorLinkListViewItem::setQuillItem(QuillItem *theme)
{
    if (theme == m_theme)
        return;
    // The old theme is kept for indexRow(), which gets both and is called when m_theme already
    // holds the new one.
    const QuillItem *old = m_theme;
    m_theme = theme;
    if (m_view)
        m_view->indexRow(this, old, theme);
}

bool ColorLinkListViewItem::isLink() const
{
    return m_theme && m_theme->isLink();
}

bool ColorLinkListViewItem::isMark() const
{
    return m_theme && m_theme->isMark();
}

int ColorLinkListViewItem::getMarkLinkId() const
{
    return m_theme ? m_theme->getMarkLinkId() : 0;
}

ColorLinkListViewItem *ColorLinkListViewItem::parentItem() const
{
    return asRow(parent());
}

ColorLinkListViewItem *ColorLinkListViewItem::childAt(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return asRow(child(index));
}

// Validation comes before the child is read because it may make the child rows; a pointer to the
// first child taken earlier may be out of date. A row without a view skips it.
ColorLinkListViewItem *ColorLinkListViewItem::firstChild(bool noValidate)
{
    if (!noValidate && m_view && !m_view->validateItem(m_theme, LinkListView::MakeChildRows))
        return nullptr;
    return childAt(0);
}

ColorLinkListViewItem *ColorLinkListViewItem::lastChild() const
{
    return childAt(childCount() - 1);
}

// Returns the row itself when it is the last one. The empty cases are reported, since a row with a
// parent or a tree should be among its children.
ColorLinkListViewItem *ColorLinkListViewItem::lastSibling() const
{
    if (QTreeWidgetItem *up = parent()) {
        if (up->childCount() == 0) {
            assertReport(false, 24004, QStringLiteral("ColorLinkListViewItem::lastSibling 2"));
            return nullptr;
        }
        return asRow(up->child(up->childCount() - 1));
    }
    QTreeWidget *tree = treeWidget();
    if (!tree) {
        assertReport(false, 24006, QStringLiteral("ColorLinkListViewItem::lastSibling"));
        return nullptr;
    }
    if (tree->topLevelItemCount() == 0) {
        assertReport(false, 24005, QStringLiteral("ColorLinkListViewItem::lastSibling 1"));
        return nullptr;
    }
    return asRow(tree->topLevelItem(tree->topLevelItemCount() - 1));
}

// Shared by prevSibling() and nextSibling(), with step -1 or 1. For the last of three children, 2
// + 1 = 3 is outside the range and gives null, without a report. The const_cast is there because
// the index lookups take a non-const pointer.
ColorLinkListViewItem *ColorLinkListViewItem::siblingAt(int step, const SiblingChecks &checks) const
{
    auto *self = const_cast<ColorLinkListViewItem *>(this);
    if (QTreeWidgetItem *up = parent()) {
        const int index = up->indexOfChild(self) + step;
        return index >= 0 && index < up->childCount() ? asRow(up->child(index)) : nullptr;
    }
    QTreeWidget *tree = treeWidget();
    if (!tree) {
        assertReport(false, checks.outsideCode, QLatin1String(checks.outsideTag));
        return nullptr;
    }
    const int own = tree->indexOfTopLevelItem(self);
    // Has to be tested before the step is added: -1 + 1 would be 0 and pass for the first
    // top-level row.
    if (own < 0) {
        assertReport(false, checks.unlistedCode, QLatin1String(checks.unlistedTag));
        return nullptr;
    }
    const int index = own + step;
    return index >= 0 && index < tree->topLevelItemCount() ? asRow(tree->topLevelItem(index)) : nullptr;
}

ColorLinkListViewItem *ColorLinkListViewItem::prevSibling() const
{
    return siblingAt(-1, {24003, "ColorLinkListViewItem::prevSibling", 24002, "ColorLinkListViewItem::prevSibling 1"});
}

ColorLinkListViewItem *ColorLinkListViewItem::nextSibling() const
{
    return siblingAt(1, {24013, "ColorLinkListViewItem::nextSibling", 24012, "ColorLinkListViewItem::nextSibling 1"});
}

// Looks at the first child only, which is enough because a placeholder stands in for rows not yet
// made.
bool ColorLinkListViewItem::hasChildRows() const
{
    const ColorLinkListViewItem *first = childAt(0);
    return first && !first->isPlaceholder();
}

// False in just one case: a row with a mark number whose single child is a placeholder. With no
// children at all it remains a candidate.
bool ColorLinkListViewItem::isContentsOwnerCandidate() const
{
    if (!m_theme || m_theme->getMarkLinkId() == 0)
        return true;
    if (childCount() != 1)
        return true;
    const ColorLinkListViewItem *only = childAt(0);
    return !only || !only->isPlaceholder();
}

bool ColorLinkListViewItem::isContentsOwner()
{
    return m_view && m_view->isContentsOwner(this);
}

bool ColorLinkListViewItem::isInLinkCycle() const
{
    const int number = getMarkLinkId();
    if (number == 0)
        return false;
    for (const ColorLinkListViewItem *up = parentItem(); up; up = up->parentItem()) {
        // The sign is ignored, so 7 and -7 belong to the same group. Number 0 was sorted out
        // above, or rows outside any group would match each other.
        if (qAbs(up->getMarkLinkId()) == qAbs(number))
            return true;
    }
    return false;
}

// The walk starts at the parent of the validated row, so a row is not its own ancestor. Validation
// may yield another row for the theme or none, hence the walk from its result and the null test.
bool ColorLinkListViewItem::isAncestorOf(const ColorLinkListViewItem *row) const
{
    if (!row)
        return false;
    const ColorLinkListViewItem *checked = row;
    if (m_view)
        checked = m_view->validateItem(row->quillItem(), LinkListView::MakeRow);
    for (const ColorLinkListViewItem *up = checked ? checked->parentItem() : nullptr; up; up = up->parentItem()) {
        if (up == this)
            return true;
    }
    return false;
}

void ColorLinkListViewItem::setTextIfChanged(int column, const QString &text)
{
    if (this->text(column) != text)
        setText(column, text);
}

void ColorLinkListViewItem::setColored(bool on)
{
    if (on) {
        // Saved only on the change to red. A second call with true would otherwise store red as
        // the shared default, and rows could not lose it again.
        if (!m_colored)
            savedForeground() = data(0, Qt::ForegroundRole);
        setData(0, Qt::ForegroundRole, redForeground());
    } else if (m_colored) {
        setData(0, Qt::ForegroundRole, savedForeground());
    }
    m_colored = on;
}

// Walks the branch with a list of pending rows instead of recursion. Below a collapsed row nothing
// is saved, and older values stay there; restoreExpandedState() stops at the same rows and does
// not read them.
void ColorLinkListViewItem::saveExpandedState()
{
    if (!treeWidget()) {
        m_savedExpanded = false;
        return;
    }
    QVector<ColorLinkListViewItem *> pending{this};
    while (!pending.isEmpty()) {
        ColorLinkListViewItem *row = pending.takeLast();
        row->m_savedExpanded = row->isExpanded();
        if (!row->m_savedExpanded)
            continue;
        for (int i = 0; i < row->childCount(); ++i) {
            if (ColorLinkListViewItem *child = row->childAt(i))
                pending.append(child);
        }
    }
}

void ColorLinkListViewItem::restoreExpandedState()
{
    QVector<ColorLinkListViewItem *> pending{this};
    while (!pending.isEmpty()) {
        ColorLinkListViewItem *row = pending.takeLast();
        if (row->treeWidget() && row->isExpanded() != row->m_savedExpanded) {
            // Goes through the view where there is one, so that the view takes part in the change.
            if (m_view)
                m_view->setRowExpanded(row, row->m_savedExpanded);
            else
                row->setExpanded(row->m_savedExpanded);
        }
        if (!row->m_savedExpanded)
            continue;
        for (int i = 0; i < row->childCount(); ++i) {
            if (ColorLinkListViewItem *child = row->childAt(i))
                pending.append(child);
        }
    }
}

// Moving from 5 to 2 takes the row out and inserts it at 2; the rows at 2 to 4 become 3 to 5.
// Top-level rows have no parent item and are left alone.
void ColorLinkListViewItem::moveToIndex(int index)
{
    QTreeWidgetItem *up = parent();
    if (!up)
        return;
    const int from = up->indexOfChild(this);
    if (from == index || from < 0)
        return;
    // Must come before takeChild(): the expanded state is kept by the tree and is lost when the
    // row leaves it.
    saveExpandedState();
    assertReport(index < from, 0, QStringLiteral("ColorLinkListViewItem::moveToIndex"));
    // Taking the current row out moves the tree's current row elsewhere:
    // it is put back on this row, which lives on.
    const bool wasCurrent = m_view && m_view->containsCurrentRow(this);
    QTreeWidgetItem *current = m_view ? m_view->currentItem() : nullptr;
    if (m_view) {
        // Lives until the return below, so taking, inserting, the current row and the expanding
        // all fall within its scope.
        RowsInFlux flux(m_view);
        up->takeChild(from);
        up->insertChild(index, this);
        if (wasCurrent)
            m_view->makeCurrentRow(asRow(current));
        restoreExpandedState();
        return;
    }
    up->takeChild(from);
    up->insertChild(index, this);
    restoreExpandedState();
}

// Ends a pending announcement that the row would be inserted again. The removed row is not
// deleted, so it still has to be placed or deleted by someone else.
void ColorLinkListViewItem::removeChildRow(ColorLinkListViewItem *row)
{
    if (m_willInsertAfterTakeChild)
        m_willInsertAfterTakeChild = false;
    removeChild(row);
}

// Setting the value it already has is reported, so calls are expected to alternate between on and
// off.
void ColorLinkListViewItem::setWillInsertAfterTakeChild(bool on)
{
    assertReport(m_willInsertAfterTakeChild != on, 0, QStringLiteral("willInsertAfterTakeChild"));
    m_willInsertAfterTakeChild = on;
}

void ColorLinkListViewItem::setIconRecord(int type, int generation)
{
    m_iconType = type;
    m_iconGeneration = generation;
}

// The leading :: is needed because this member hides the free function of the same name.
void ColorLinkListViewItem::setPixmapUR(int type)
{
    ::setPixmapUR(this, type);
}

void ColorLinkListViewItem::setPixmapIfChanged(int type)
{
    ::setPixmapIfChanged(this, type);
}

// Keeps the order of first insertion and holds each theme once; the search is linear.
void addToItemList(QList<QuillItem *> &list, QuillItem *theme)
{
    if (!list.contains(theme))
        list.append(theme);
}

// Returns how many entries went, 0 when the theme was not in the list.
int removeFromItemList(QList<QuillItem *> &list, QuillItem *theme)
{
    return list.removeAll(theme);
}

void clearItemList(QList<QuillItem *> &list)
{
    while (!list.isEmpty())
        list.removeLast();
}

void clearItemListChecked(QList<QuillItem *> *list)
{
    if (list)
        clearItemList(*list);
}

bool isInOwnBranch(const ColorLinkListViewItem *row, const QuillItem *theme)
{
    if (!row || !theme)
        return false;
    for (const ColorLinkListViewItem *up = row; up; up = up->parentItem()) {
        if (up->quillItem() == theme)
            return true;
    }
    return false;
}

// Compares themes, not rows: another row showing the same theme as otherRow also counts. Null
// rows, and an otherRow without a theme, give false.
bool isRowInBranch(const ColorLinkListViewItem *row, const ColorLinkListViewItem *otherRow)
{
    return otherRow && isInOwnBranch(row, otherRow->quillItem());
}
