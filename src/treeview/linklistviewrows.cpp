// The lazy rows of the tree view. A row exists for the root theme and for
// the themes whose parent row has been opened; a row whose children have not
// been made holds one placeholder when its mark has children, so that the
// tree shows an arrow. Of the rows of one mark group (the mark's row and the
// rows of its links) only the contents owner holds rows for the mark's
// children. The index from theme to row answers every look-up; a row's theme
// is only read once the row is known to stand where the document has it.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "debuglog.h"
#include "diagnostics.h"
#include "linklistviewlock.h"
#include "mlstorage.h"
#include "qmr.h"
#include "quilldata.h"

#include <QCoreApplication>
#include <QSet>
#include <QVector>

namespace {

// The mark whose children a row of the theme shows: a link's mark, any other
// theme itself. While a file loads, links are not resolved.
QuillItem *markOf(QuillData *document, QuillItem *theme)
{
    if (!theme || !theme->isLink())
        return theme;
    return document->isLoading() ? nullptr : document->findMark(theme);
}

} // namespace

ColorLinkListViewItem *LinkListView::rowOf(const QuillItem *theme) const
{
    return theme ? m_rowIndex.value(theme, nullptr) : nullptr;
}

void LinkListView::indexRow(ColorLinkListViewItem *row, const QuillItem *oldTheme, const QuillItem *newTheme)
{
    if (oldTheme)
        forgetRow(row, oldTheme);
    if (newTheme)
        m_rowIndex.insert(newTheme, row);
}

void LinkListView::forgetRow(ColorLinkListViewItem *row, const QuillItem *theme)
{
    // Only compared: the theme may be gone already.
    const auto found = m_rowIndex.find(theme);
    if (found != m_rowIndex.end() && found.value() == row)
        m_rowIndex.erase(found);
}

ColorLinkListViewItem *LinkListView::currentVisualItem() const
{
    return asRow(currentItem());
}

ColorLinkListViewItem *LinkListView::findRowOf(ColorLinkListViewItem *row, const QuillItem *theme) const
{
    ColorLinkListViewItem *found = rowOf(theme);
    for (const ColorLinkListViewItem *up = found ? found->parentItem() : nullptr; up; up = up->parentItem()) {
        if (up == row)
            return found;
    }
    return nullptr;
}

ColorLinkListViewItem *LinkListView::childRowOf(ColorLinkListViewItem *parent, const QuillItem *theme) const
{
    ColorLinkListViewItem *row = rowOf(theme);
    return row && row->parent() == parent ? row : nullptr;
}

bool LinkListView::containsCurrentRow(const ColorLinkListViewItem *row) const
{
    for (const QTreeWidgetItem *up = currentItem(); up; up = up->parent()) {
        if (up == row)
            return true;
    }
    return false;
}

void LinkListView::setRowExpanded(ColorLinkListViewItem *row, bool on)
{
    if (!row || row->isExpanded() == on)
        return;
    m_expandingItem = row;
    row->setExpanded(on);
    m_expandingItem = nullptr;
}

// Special rows

ColorLinkListViewItem *LinkListView::insertNullTreeItem(ColorLinkListViewItem *row)
{
    if (!row)
        return nullptr;
    auto *placeholder = new ColorLinkListViewItem(row);
    placeholder->setItemType(ColorLinkListViewItem::PlaceholderRow);
    return placeholder;
}

ColorLinkListViewItem *LinkListView::insertBlankForMarkLinkItem(ColorLinkListViewItem *row)
{
    return insertNullTreeItem(row);
}

ColorLinkListViewItem *LinkListView::testInsertBlankOrNullTreeItem(ColorLinkListViewItem *row)
{
    return row && row->childCount() == 0 ? insertNullTreeItem(row) : nullptr;
}

int LinkListView::getItemType(const ColorLinkListViewItem *row) const
{
    if (!row)
        return -1;
    const int kind = row->itemType();
    assertReport(kind == ColorLinkListViewItem::OrdinaryRow || kind == ColorLinkListViewItem::PlaceholderRow, 0,
                 QStringLiteral("getItemType"));
    return kind;
}

bool LinkListView::isOrdinarItem(const ColorLinkListViewItem *row) const
{
    return getItemType(row) == ColorLinkListViewItem::OrdinaryRow;
}

bool LinkListView::isNullTreeItem(const ColorLinkListViewItem *row) const
{
    return getItemType(row) == ColorLinkListViewItem::PlaceholderRow;
}

bool LinkListView::isBlankForMarkLinkItem(const ColorLinkListViewItem *row) const
{
    return isNullTreeItem(row);
}

void LinkListView::deleteSpecItem(ColorLinkListViewItem *row)
{
    if (!row)
        return;
    if (row->itemType() == ColorLinkListViewItem::OrdinaryRow) {
        assertReport(false, 0, QStringLiteral("LinkListView::deleteSpecItem"));
        return;
    }
    delete row;
}

void LinkListView::ensureItemVisible(ColorLinkListViewItem *row)
{
    // The tree lays itself out before it scrolls: no events need to run first.
    if (row)
        scrollToItem(row);
}

// Making and deleting rows

bool LinkListView::needsPlaceholder(QuillItem *theme)
{
    if (!theme)
        return false;
    // A link's mark may be unknown while a file loads: the arrow stays until it is opened.
    if (m_data->isLoading())
        return theme->firstChild() || theme->isLink();
    const QuillItem *mark = markOf(m_data, theme);
    return (mark && mark->firstChild()) || m_data->isCodedText(theme);
}

void LinkListView::fitPlaceholder(ColorLinkListViewItem *row)
{
    // The root row shows its children whenever it has any: it is never closed for good.
    if (!row || row->hasChildRows() || row == m_rootItem)
        return;
    const bool wanted = needsPlaceholder(row->quillItem());
    if (wanted && row->childCount() == 0) {
        insertNullTreeItem(row);
        // An open row would show its placeholder as an empty line.
        setRowExpanded(row, false);
    } else if (!wanted && row->childCount() > 0) {
        deleteChildRows(row);
    }
}

ColorLinkListViewItem *LinkListView::makeRow(QuillItem *theme)
{
    auto *row = new ColorLinkListViewItem(this);
    row->setQuillItem(theme);
    updateRowText(row);
    if (needsPlaceholder(theme))
        insertNullTreeItem(row);
    return row;
}

ColorLinkListViewItem *LinkListView::newRow(QuillItem *theme, ColorLinkListViewItem *parent)
{
    if (!parent)
        return nullptr;
    ColorLinkListViewItem *row = theme ? makeRow(theme) : new ColorLinkListViewItem(this);
    parent->addChild(row);
    return row;
}

ColorLinkListViewItem *LinkListView::insertRowAfter(ColorLinkListViewItem *row, QuillItem *theme)
{
    QTreeWidgetItem *parent = row ? row->parent() : nullptr;
    if (!parent || !theme)
        return nullptr;
    ColorLinkListViewItem *made = makeRow(theme);
    parent->insertChild(parent->indexOfChild(row) + 1, made);
    return ensureRow(made);
}

ColorLinkListViewItem *LinkListView::insertRowFirst(ColorLinkListViewItem *parent, QuillItem *theme)
{
    if (!parent || !theme)
        return nullptr;
    ColorLinkListViewItem *made = makeRow(theme);
    parent->insertChild(0, made);
    return ensureRow(made);
}

ColorLinkListViewItem *LinkListView::ensureRow(ColorLinkListViewItem *row)
{
    if (!row)
        return nullptr;
    if (!row->quillItem()) {
        deleteVisualItem(row);
        return nullptr;
    }
    updateRowText(row);
    return row;
}

void LinkListView::updateRowText(ColorLinkListViewItem *row)
{
    QuillItem *theme = themeOfRow(row);
    if (!theme)
        return;
    QString text = theme->getText(QuillItem::colName);
    if (m_indexing) {
        const int number = theme->siblingNumber();
        if (number > 0)
            text.prepend(QString::number(number) + QLatin1String(". "));
    }
    row->setTextIfChanged(0, text);
    updateRowColor(row);
}

void LinkListView::updateRowColor(ColorLinkListViewItem *row)
{
    QuillItem *theme = themeOfRow(row);
    if (!theme)
        return;
    const bool marked = !m_markedThemes.isEmpty() && m_markedThemes.contains(theme);
    if (marked != row->isColored())
        row->setColored(marked);
}

void LinkListView::deleteVisualItem(ColorLinkListViewItem *row)
{
    if (!row)
        return;
    RowsInFlux flux(this);
    if (containsCurrentRow(row)) {
        ColorLinkListViewItem *next = row->prevSibling();
        makeCurrentRow(next ? next : row->parentItem());
    }
    if (row == m_rootItem)
        m_rootItem = nullptr;
    delete row;
}

void LinkListView::deleteChildRows(ColorLinkListViewItem *row)
{
    if (!row || row->childCount() == 0)
        return;
    RowsInFlux flux(this);
    if (containsCurrentRow(row) && currentItem() != row)
        makeCurrentRow(row);
    const QList<QTreeWidgetItem *> children = row->takeChildren();
    qDeleteAll(children);
}

void LinkListView::resetToPlaceholder(ColorLinkListViewItem *row)
{
    if (!row || row->getMarkLinkId() == 0)
        return;
    deleteChildRows(row);
    fitPlaceholder(row);
    setRowExpanded(row, false);
}

void LinkListView::dropAllRows()
{
    m_rootItem = nullptr;
    if (m_destroying) {
        QTreeWidget::clear();
    } else {
        RowsInFlux flux(this);
        QTreeWidget::clear();
    }
    m_rowIndex.clear();
}

// Bringing child rows in line

void LinkListView::alignChildRows(ColorLinkListViewItem *row, QuillItem *mark)
{
    // Nothing to do in the common case: every child in its place.
    const int wantedCount = mark ? mark->childCount() : 0;
    if (row->childCount() == wantedCount) {
        int i = 0;
        QuillItem *child = mark ? mark->firstChild() : nullptr;
        while (child && themeOfRow(row->childAt(i)) == child) {
            child = child->nextSibling();
            ++i;
        }
        if (!child)
            return;
    }
    // A mark's children cannot be shown inside their own branch.
    for (QuillItem *child = mark ? mark->firstChild() : nullptr; child; child = child->nextSibling()) {
        if (isInOwnBranch(row, child))
            return;
    }
    RowsInFlux flux(this);
    // Rows whose themes left the mark go first; their themes are only compared.
    QSet<const QuillItem *> wanted;
    wanted.reserve(wantedCount);
    for (QuillItem *child = mark ? mark->firstChild() : nullptr; child; child = child->nextSibling())
        wanted.insert(child);
    QVector<ColorLinkListViewItem *> gone;
    QSet<const QuillItem *> kept;
    for (int i = 0; i < row->childCount(); ++i) {
        ColorLinkListViewItem *child = row->childAt(i);
        const QuillItem *theme = themeOfRow(child);
        if (!theme || !wanted.contains(theme) || kept.contains(theme))
            gone.append(child);
        else
            kept.insert(theme);
    }
    for (ColorLinkListViewItem *child : qAsConst(gone))
        deleteVisualItem(child);
    if (!mark)
        return;
    // A new list in one go; else each child in its place.
    if (row->childCount() == 0) {
        QList<QTreeWidgetItem *> made;
        made.reserve(wantedCount);
        for (QuillItem *child = mark->firstChild(); child; child = child->nextSibling()) {
            if (ColorLinkListViewItem *stale = rowOf(child))
                deleteVisualItem(stale);
            made.append(makeRow(child));
        }
        row->addChildren(made);
        return;
    }
    int i = 0;
    for (QuillItem *child = mark->firstChild(); child; child = child->nextSibling(), ++i) {
        if (themeOfRow(row->childAt(i)) == child)
            continue;
        ColorLinkListViewItem *existing = rowOf(child);
        if (existing && existing->parent() == row) {
            existing->moveToIndex(i);
            continue;
        }
        // A row of the theme elsewhere stands where the theme no longer is.
        if (existing)
            deleteVisualItem(existing);
        row->insertChild(i, makeRow(child));
    }
}

bool LinkListView::canShowChildren(const ColorLinkListViewItem *row) const
{
    return row && row->quillItem() && (row->getMarkLinkId() == 0 || !row->isInLinkCycle());
}

bool LinkListView::rebuildChildRows(ColorLinkListViewItem *row, bool force)
{
    if (!row)
        return false;
    if (!force && !(canShowChildren(row) && isContentsOwner(row))) {
        setRowExpanded(row, false);
        return false;
    }
    if (row->childCount() == 1 && row->childAt(0) && row->childAt(0)->isPlaceholder())
        deleteSpecItem(row->childAt(0));
    DataLock lock(this, true);
    QuillData *document = lock.data();
    if (!document) {
        setRowExpanded(row, false);
        return false;
    }
    alignChildRows(row, markOf(document, row->quillItem()));
    return true;
}

void LinkListView::refreshChildRow(ColorLinkListViewItem *row)
{
    if (ensureRow(row))
        fitPlaceholder(row);
}

void LinkListView::updateVisualBranch(ColorLinkListViewItem *row, bool)
{
    syncBranch(row);
}

void LinkListView::syncBranch(ColorLinkListViewItem *start)
{
    if (!start)
        return;
    RowWork work(this);
    QuillData *document = work.data();
    if (!document)
        return;
    // Top down: a row is visited only after its parent row has been brought
    // in line, so its theme is one of the mark's children and may be read.
    // A row deleted meanwhile by another row's alignment is passed over.
    QSet<const ColorLinkListViewItem *> deleted;
    QSet<const ColorLinkListViewItem *> *outerDeleted = m_deletedRows;
    m_deletedRows = &deleted;
    QVector<ColorLinkListViewItem *> pending{start};
    while (!pending.isEmpty()) {
        ColorLinkListViewItem *row = pending.takeLast();
        if (deleted.contains(row))
            continue;
        QuillItem *theme = row->quillItem();
        if (!theme)
            continue;
        updateRowText(row);
        if (!row->hasChildRows() && row != m_rootItem) {
            fitPlaceholder(row);
            continue;
        }
        if (document->isCodedText(theme) || !canShowChildren(row)) {
            deleteChildRows(row);
            fitPlaceholder(row);
            setRowExpanded(row, false);
            continue;
        }
        const bool wasEmpty = row->childCount() == 0;
        alignChildRows(row, markOf(document, theme));
        // A root row that had nothing to show opens with its first children.
        if (wasEmpty && row == m_rootItem)
            setRowExpanded(row, true);
        for (int i = row->childCount() - 1; i >= 0; --i) {
            if (ColorLinkListViewItem *child = row->childAt(i))
                pending.append(child);
        }
    }
    m_deletedRows = outerDeleted;
    if (outerDeleted)
        outerDeleted->unite(deleted);
}

// Finding rows

ColorLinkListViewItem *LinkListView::ensureRootRow()
{
    if (!m_rootItem && !m_destroying && m_data && m_data->root())
        restoreRootRow();
    return m_rootItem;
}

void LinkListView::initPermanent()
{
    DataLock lock(this, true);
    QuillData *document = lock.data();
    debugLog(QStringLiteral("initPermanent 1 lockData()=%1").arg(quintptr(document)));
    debugLog(QStringLiteral("initPermanent 2"));
    if (!document)
        return;
    m_rootItem = new ColorLinkListViewItem(static_cast<QTreeWidget *>(this));
    m_rootItem->setQuillItem(document->root());
    updateRowText(m_rootItem);
}

void LinkListView::restoreRootRow()
{
    m_rootRowPending = false;
    if (m_rootItem || m_destroying)
        return;
    RowsInFlux flux(this);
    initPermanent();
    if (!m_rootItem)
        return;
    makeCurrentRow(m_rootItem);
    validateItem(m_rootItem->quillItem(), MakeRow);
    m_rootItem->setExpanded(true);
}

void LinkListView::documentCleared()
{
    // The old tree is gone: its rows go without reading their themes.
    dropAllRows();
    m_currentTheme = nullptr;
    m_previousTheme = nullptr;
    m_ensureVisibleTheme = nullptr;
    m_markedThemes.clear();
    forgetCommandState();
    if (!m_rootRowPending) {
        m_rootRowPending = true;
        QMetaObject::invokeMethod(this, "restoreRootRow", Qt::QueuedConnection);
    }
}

void LinkListView::clear()
{
    m_clearing = true;
    setColumnWidth(0, width());
    debugLog(QStringLiteral("clearusagehistorylist"));
    debugLog(QStringLiteral("TreeWidget::clear()"));
    dropAllRows();
    debugLog(QStringLiteral("initPermanent()"));
    debugLog(QStringLiteral("setExpanded"));
    // The lock goes back at the end, as every call of the view gives it back.
    forwardToDocument(this, [](QuillData *document) { document->clear(); });
    restoreRootRow();
    m_clearing = false;
}

QList<ColorLinkListViewItem *> LinkListView::groupRows(QuillItem *mark) const
{
    QList<ColorLinkListViewItem *> rows;
    if (ColorLinkListViewItem *own = rowOf(mark))
        rows.append(own);
    if (!mark || !mark->isMark())
        return rows;
    const MarkRecord *record = m_data->storage().findMarkRecord(mark->getMarkLinkId());
    if (!record || record->mark != mark)
        return rows;
    for (const LinkNode *node = record->links; node; node = node->next) {
        if (ColorLinkListViewItem *row = rowOf(node->item))
            rows.append(row);
    }
    return rows;
}

ColorLinkListViewItem *LinkListView::groupRowShowing(QuillItem *theme)
{
    // A link's own children are never shown: rows of a link show its mark's.
    if (theme->isLink())
        return nullptr;
    const QList<ColorLinkListViewItem *> rows = groupRows(theme);
    if (rows.isEmpty())
        return nullptr;
    // The row that shows the children now, else one that can show them.
    for (ColorLinkListViewItem *row : rows) {
        if (row->hasChildRows())
            return row;
    }
    for (ColorLinkListViewItem *row : rows) {
        if (canShowChildren(row))
            return row;
    }
    return rows.first();
}

ColorLinkListViewItem *LinkListView::findOrCreateVisualItem(QuillItem *theme, bool create)
{
    if (!theme || theme->owner() != m_data)
        return nullptr;
    if (!ensureRootRow()) {
        assertReport(false, 0, QStringLiteral("LinkListView::findOrCreateVisualItem1"));
        return nullptr;
    }
    if (ColorLinkListViewItem *row = rowOf(theme))
        return row;
    if (!create)
        return nullptr;
    // Up to the nearest ancestor that a row shows, then down, making the rows
    // of each level on the way.
    QVector<QuillItem *> rowless;
    ColorLinkListViewItem *at = nullptr;
    for (QuillItem *up = theme->parent(); up && !at; up = up->parent()) {
        at = groupRowShowing(up);
        if (!at)
            rowless.append(up);
    }
    if (!at)
        return nullptr;
    RowsInFlux flux(this);
    for (int i = rowless.size() - 1; i >= 0; --i) {
        if (!validateContentsOwner(at))
            return nullptr;
        at = childRowOf(at, rowless.at(i));
        if (!at)
            return nullptr;
    }
    if (!validateContentsOwner(at))
        return nullptr;
    return childRowOf(at, theme);
}

ColorLinkListViewItem *LinkListView::validateItem(QuillItem *theme, int mode)
{
    if (!theme)
        return nullptr;
    RowWork work(this);
    QuillData *document = work.data();
    if (!document)
        return nullptr;
    ColorLinkListViewItem *row = ensureRow(findOrCreateVisualItem(theme, mode != FindOnly));
    if (!row)
        return nullptr;
    if (document->isCodedText(theme)) {
        if (row->hasChildRows())
            deleteChildRows(row);
        testInsertBlankOrNullTreeItem(row);
        setRowExpanded(row, false);
        return row;
    }
    switch (mode) {
    case FindOnly:
        return row;
    case MakeChildRows:
        return rebuildChildRows(row, false) ? row : nullptr;
    case MakeOwnedChildRows:
        if (setContentsOwner(row) != row) {
            setRowExpanded(row, false);
            return nullptr;
        }
        return rebuildChildRows(row, false) ? row : nullptr;
    default:
        rebuildChildRows(row, false);
        return row;
    }
}

ColorLinkListViewItem *LinkListView::setCurrentItem(ColorLinkListViewItem *row)
{
    if (!row)
        return nullptr;
    ColorLinkListViewItem *validated = validateItem(row->quillItem(), MakeRow);
    if (!validated)
        return nullptr;
    makeCurrentRow(validated);
    return currentVisualItem();
}

// Contents owners

bool LinkListView::isContentsOwner(ColorLinkListViewItem *row)
{
    if (!row || row->getMarkLinkId() == 0)
        return true;
    return row->isContentsOwnerCandidate() && resolveContentsOwner(row) == row;
}

ColorLinkListViewItem *LinkListView::resolveContentsOwner(ColorLinkListViewItem *row)
{
    ColorLinkListViewItem *found = validateItem(themeOfRow(row), FindOnly);
    if (!found)
        return nullptr;
    RowWork work(this);
    QuillItem *mark = markOf(m_data, found->quillItem());
    const QList<ColorLinkListViewItem *> group = groupRows(mark);
    ColorLinkListViewItem *owner = nullptr;
    if (found->isContentsOwnerCandidate()) {
        owner = found;
    } else {
        for (ColorLinkListViewItem *other : group) {
            if (other != found && other->isContentsOwnerCandidate()) {
                owner = other;
                break;
            }
        }
        if (!owner) {
            // No row of the group shows the children: this one may.
            deleteChildRows(found);
            return found;
        }
    }
    for (ColorLinkListViewItem *other : group) {
        if (other != owner && other->isContentsOwnerCandidate())
            resetToPlaceholder(other);
    }
    return owner;
}

ColorLinkListViewItem *LinkListView::setContentsOwner(ColorLinkListViewItem *row)
{
    if (!row) {
        pointerAssert(nullptr, 0, "1010");
        return nullptr;
    }
    if (isContentsOwner(row))
        return row;
    RowWork work(this);
    QuillData *document = work.data();
    if (!document)
        return nullptr;
    QuillItem *theme = row->quillItem();
    QuillItem *mark = markOf(document, theme);
    if (mark && mark != theme && document->isCodedText(mark->parent())) {
        // The mark lies in a closed encrypted branch: that branch is opened first.
        setRowExpanded(row, false);
        if (document->decodeBranch(mark->parent()))
            showInformation(QCoreApplication::translate("QMRApplication", "Decryption completed. Try the action again"));
        return nullptr;
    }
    ColorLinkListViewItem *owner = resolveContentsOwner(row);
    if (!owner || owner == row)
        return row;
    // The children cannot move into their own branch.
    if (isRowInBranch(row, owner))
        return owner;
    deleteChildRows(row);
    if (owner->childCount() == 1 && owner->childAt(0)->isPlaceholder())
        deleteSpecItem(owner->childAt(0));
    QTreeWidgetItem *current = containsCurrentRow(owner) ? currentItem() : nullptr;
    if (current == owner)
        current = nullptr;
    QList<QTreeWidgetItem *> moved;
    for (int i = 0; i < owner->childCount(); ++i) {
        if (ColorLinkListViewItem *child = owner->childAt(i))
            child->saveExpandedState();
    }
    moved = owner->takeChildren();
    row->addChildren(moved);
    for (QTreeWidgetItem *child : qAsConst(moved)) {
        if (ColorLinkListViewItem *movedRow = asRow(child))
            movedRow->restoreExpandedState();
    }
    // The current theme moves with its row.
    if (current)
        makeCurrentRow(asRow(current));
    fitPlaceholder(owner);
    setRowExpanded(owner, false);
    return row;
}

ColorLinkListViewItem *LinkListView::validateContentsOwner(ColorLinkListViewItem *row)
{
    if (!setContentsOwner(row))
        return nullptr;
    return validateItem(themeOfRow(row), MakeChildRows);
}
