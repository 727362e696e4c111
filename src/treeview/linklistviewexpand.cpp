// Opening and closing rows (one row, a whole branch), the scrolling event,
// and the tree's part of a file's recent-file record: the current theme by
// its position path and the editor positions.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "debuglog.h"
#include "diagnostics.h"
#include "linklistviewlock.h"
#include "qmr.h"
#include "quilldata.h"
#include "settingid.h"
#include "settings.h"
#include "userevent.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStringList>
#include <QTime>
#include <QVector>

namespace {

// Expands and collapses tree rows on the user's signals or in bulk, and saves or restores which
// row was current. A row the user opens goes through _expanded, which has the document validate
// the theme before its child rows show. The bulk commands change many rows with m_bulkExpanding
// set, so the signal handlers and fitColumn stand aside until one final fit. Position paths
// written by getPositionPath are read back by findItemByPositionPath, which has to follow the same
// numbering. Work on the document runs under a DataLock, and RowsInFlux puts off settling the
// current row until the outermost guard ends.
const QChar pathSeparator = QLatin1Char('/');
const char recordTimeFormat[] = "yyyy.MM.dd_hh.mm.ss";

// The recent-file list keeps its times to the minute: a file saved in the
// minute its record was made counts as unchanged since.
bool fileUnchangedSince(const QString &path, const QDateTime &recorded)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !recorded.isValid())
        return false;
    QDateTime modified = info.lastModified();
    // Seconds are dropped to match the record: a save at 10:15:42 becomes 10:15:00 and still
    // counts as unchanged for a record of 10:15:00, while one at 10:16:05 becomes 10:16:00 and
    // does not.
    modified.setTime(QTime(modified.time().hour(), modified.time().minute()));
    return modified <= recorded;
}

// A position: decimal digits only.
bool parsePosition(const QString &text, int *position)
{
    // Nine digits give at most 999999999, which fits an int, so toInt below cannot overflow.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts; the upper bound leaves only 0 to 9.
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    }
    *position = text.toInt();
    return true;
}

} // namespace

void LinkListView::fitColumn()
{
    if (!m_bulkExpanding)
        resizeColumnToContents(0);
}

// Tells the view's own changes from the user's. The mark in m_expandingItem is cleared when it
// matches, so it swallows one signal and the next one for the same row counts as the user's.
bool LinkListView::isOwnExpansion(QTreeWidgetItem *item)
{
    if (item == m_expandingItem) {
        m_expandingItem = nullptr;
        return true;
    }
    return m_bulkExpanding;
}

void LinkListView::_expanded(QTreeWidgetItem *item)
{
    if (isOwnExpansion(item))
        return;
    ColorLinkListViewItem *row = asRow(item);
    QuillItem *theme = themeOfRow(row);
    if (!theme)
        return;
    if (debugLogActive()) {
        ColorLinkListViewItem *parentRow = row->parentItem();
        debugLog(QStringLiteral("_expanded %1 with data %2, parent %3 and datatParent %4")
                     .arg(quintptr(row))
                     .arg(quintptr(theme))
                     .arg(quintptr(parentRow))
                     .arg(quintptr(themeOfRow(parentRow))));
    }
    // Holds the lock and the flux guard to the end of the function. The flux guard is released
    // first, so the current row is settled while the lock is still held.
    RowWork work(this);
    QuillData *document = work.data();
    if (!document)
        return;
    if (!validateItem(theme, MakeOwnedChildRows)) {
        setRowExpanded(row, false);
        fitColumn();
        return;
    }
    if (document->isCodedText(theme)) {
        // A closed encrypted branch opens with its password.
        setRowExpanded(row, false);
        // Fetched before decoding, because the row is not touched again afterwards; on success the
        // parent's row is looked up anew from its theme.
        QuillItem *parentTheme = themeOfRow(row->parentItem());
        if (!document->decodeBranch(theme)) {
            fitColumn();
            return;
        }
        showInformation(QCoreApplication::translate("QMRApplication", "Decryption completed. Try the action again"));
        setCurrentItem(validateItem(parentTheme, MakeRow));
        return;
    }
    setRowExpanded(row, true);
    if (ColorLinkListViewItem *first = row->childAt(0)) {
        if (row->isExpanded()) {
            // As much of the opened branch as fits becomes visible.
            scrollToItem(row->lastChild());
            // Scrolling to the opened row comes second so that it wins when the branch is taller
            // than the view.
            scrollToItem(row);
        }
        for (ColorLinkListViewItem *child = first; child; child = child->nextSibling())
            refreshChildRow(child);
    } else {
        setRowExpanded(row, false);
    }
    fitColumn();
}

void LinkListView::_collapsed(QTreeWidgetItem *item)
{
    if (isOwnExpansion(item))
        return;
    ColorLinkListViewItem *row = asRow(item);
    ColorLinkListViewItem *current = currentVisualItem();
    // A current row inside the closed branch would be hidden, so the closed row takes its place.
    if (row && current && row->isAncestorOf(current))
        setCurrentItem(row);
    fitColumn();
}

void LinkListView::expand(QuillItem *theme)
{
    if (ColorLinkListViewItem *row = validateItem(theme, MakeRow))
        row->setExpanded(true);
}

void LinkListView::collapse(QuillItem *theme)
{
    if (ColorLinkListViewItem *row = validateItem(theme, MakeRow))
        row->setExpanded(false);
}

// Calls the stored action once with a null row and WalkStart, then for each row before its
// children. Link rows below the start are reported as WalkPassed and not entered, which keeps the
// walk from following a link into another branch.
void LinkListView::walkBranch(ColorLinkListViewItem *start)
{
    const auto act = [this](ColorLinkListViewItem *row, int stage) {
        if (m_branchWalkAction)
            m_branchWalkAction(row, stage);
    };
    act(nullptr, WalkStart);
    if (!start)
        start = m_rootItem;
    if (!start)
        return;
    DataLock lock(this);
    if (!lock.data())
        return;
    RowsInFlux flux(this);
    // Depth first without recursion: a file decides how deep a branch is.
    struct Frame
    {
        ColorLinkListViewItem *row;
        int next;
    };
    QVector<Frame> frames;
    const auto enter = [&](ColorLinkListViewItem *row) {
        // The action runs before the row is validated and its children are counted, so child rows
        // it creates are walked too. A row that fails validation gets no frame and its branch is
        // skipped.
        act(row, WalkEntered);
        if (ColorLinkListViewItem *validated = validateItem(row->quillItem(), MakeRow))
            frames.append({validated, 0});
    };
    enter(start);
    while (!frames.isEmpty()) {
        Frame &frame = frames.last();
        if (frame.next >= frame.row->childCount()) {
            frames.removeLast();
            continue;
        }
        // The index moves on before enter is called: appending a frame may reallocate the vector
        // and leave the frame reference dangling.
        ColorLinkListViewItem *child = frame.row->childAt(frame.next++);
        if (!themeOfRow(child))
            continue;
        if (child->isLink())
            act(child, WalkPassed);
        else
            enter(child);
    }
}

// Needs the document lock that walkBranch holds, since m_data is used unchecked. Gives null for a
// row that has nothing to open or whose theme validates to a different row.
ColorLinkListViewItem *LinkListView::openRowForWalk(ColorLinkListViewItem *row)
{
    QuillItem *theme = themeOfRow(row);
    // A closed encrypted branch stays closed: opening it asks for its password.
    if (!theme || m_data->isCodedText(theme))
        return nullptr;
    if (validateItem(theme, MakeOwnedChildRows) != row)
        return nullptr;
    return row->hasChildRows() ? row : nullptr;
}

void LinkListView::menuExpandAll()
{
    finishRename();
    ColorLinkListViewItem *start = currentVisualItem();
    if (!start)
        return;
    // Outlives the guard inside walkBranch, so the current row is settled once, after the
    // expanding is done.
    RowsInFlux flux(this);
    QVector<ColorLinkListViewItem *> opened;
    setBranchWalkAction([this, &opened](ColorLinkListViewItem *row, int stage) {
        if (stage == WalkEntered)
            if (ColorLinkListViewItem *open = openRowForWalk(row))
                opened.append(open);
    });
    walkBranch(start);
    // The action refers to the local list, so it must not stay set after this function returns.
    setBranchWalkAction(nullptr);
    {
        // Deepest first: each row joins the tree's layout once, with its open branch.
        QScopedValueRollback<bool> bulk(m_bulkExpanding, true);
        // The walk lists parents before children: for A holding B holding C the list is A, B, C,
        // and the rows open as C, B, A.
        for (int i = opened.size() - 1; i >= 0; --i)
            opened.at(i)->setExpanded(true);
    }
    // Has to come after the block above, because fitColumn does nothing while the bulk flag is
    // set.
    fitColumn();
}

// Needs a non-null start. The root row itself stays open while the rows below it close; a link row
// is closed but its children are left alone.
void LinkListView::collapseExistingBranch(ColorLinkListViewItem *start)
{
    QScopedValueRollback<bool> bulk(m_bulkExpanding, true);
    QVector<ColorLinkListViewItem *> pending{start};
    while (!pending.isEmpty()) {
        ColorLinkListViewItem *row = pending.takeLast();
        if (row != m_rootItem)
            row->setExpanded(false);
        if (row->isLink())
            continue;
        for (int i = 0; i < row->childCount(); ++i) {
            ColorLinkListViewItem *child = row->childAt(i);
            if (themeOfRow(child))
                pending.append(child);
        }
    }
}

void LinkListView::menuCollapseAll()
{
    finishRename();
    ColorLinkListViewItem *start = currentVisualItem();
    if (!start)
        return;
    // Only rows that exist: closing needs no new rows. The current row is
    // the branch's top, which stays in sight.
    collapseExistingBranch(start);
    fitColumn();
}

void LinkListView::customEvent(QEvent *event)
{
    if (!dynamic_cast<cet_ENSURE_VISIBLE *>(event) || !m_ensureVisibleTheme)
        return;
    if (ColorLinkListViewItem *row = validateItem(m_ensureVisibleTheme, MakeRow))
        scrollToItem(row);
    // Cleared after use, so further events already queued for the same request do nothing.
    m_ensureVisibleTheme = nullptr;
}

// Builds the path from the row upwards, each step a zero-based position and a slash: sibling
// numbers 1 and then 3 below the root give "0/2/". The root has no step, so its path is empty, as
// it is for a null row.
QString LinkListView::getPositionPath(ColorLinkListViewItem *row)
{
    if (!row || !row->parentItem())
        return QString();
    DataLock lock(this, true);
    QStringList positions;
    for (ColorLinkListViewItem *up = row; up && up->parentItem(); up = up->parentItem()) {
        QuillItem *theme = up->quillItem();
        const int number = theme ? theme->siblingNumber() : -1;
        positions.prepend(number > 0 ? QString::number(number - 1) + pathSeparator : QString());
    }
    return positions.join(QString());
}

ColorLinkListViewItem *LinkListView::findItemByPositionPath(const QString &path, ColorLinkListViewItem *row)
{
    DataLock lock(this, true);
    QuillData *document = lock.data();
    if (!document)
        return nullptr;
    QString rest = path;
    for (;;) {
        QuillItem *theme = themeOfRow(row);
        QuillItem *mark = theme ? document->findMark(theme) : nullptr;
        // Encrypted branches, open or closed, are not entered.
        if (!mark || mark->isCoded())
            return nullptr;
        if (rest.isEmpty())
            return row;
        // With a closing slash each pass finds a separator and shortens the rest. "0/2" becomes
        // "0/2/", takes child 0, then child 2, and ends with an empty rest; an empty step as in
        // "0//2" is refused by parsePosition.
        if (!rest.endsWith(pathSeparator))
            rest += pathSeparator;
        const int slash = rest.indexOf(pathSeparator);
        int position = 0;
        if (!parsePosition(rest.left(slash), &position))
            return nullptr;
        if (validateContentsOwner(row) != row)
            return nullptr;
        row = row->childAt(position);
        if (!themeOfRow(row))
            return nullptr;
        rest = rest.mid(slash + 1);
    }
}

// Without a document or a current row the path and positions keep their defaults. FilePath is not
// set here, and applyRecentFileRecord restores no theme while it is empty.
RecentFileRecord LinkListView::getRecentFileRecord()
{
    RecentFileRecord record;
    record.DateTime = QDateTime::currentDateTime();
    if (m_settings)
        record.WrapMainText = m_settings->iValue(sidAutoWrapMainText);
    DataLock lock(this, true);
    QuillData *document = lock.data();
    if (document && currentVisualItem() && m_currentTheme) {
        record.CurrentThemePath = getPositionPath(validateItem(m_currentTheme, MakeRow));
        record.ScrollDescriptionPosition = document->getScrollDescriptionPosition(m_currentTheme);
        record.DescriptionPosition = document->getDescriptionPosition(m_currentTheme);
    }
    return record;
}

// A null record skips the restoring and only applies the reminder settings; without settings
// nothing happens at all.
void LinkListView::applyRecentFileRecord(const RecentFileRecord *record)
{
    if (!m_settings)
        return;
    if (record) {
        m_settings->setSValue(sidAutoDateTime, record->DateTime.toString(QLatin1String(recordTimeFormat)));
        m_settings->setIValue(sidAutoWrapMainText, record->WrapMainText);
        DataLock lock(this);
        QuillData *document = lock.data();
        // The recorded theme only while the file is as it was; its positions
        // belong to it and to no other theme.
        bool restored = false;
        if (document && fileUnchangedSince(record->FilePath, record->DateTime)) {
            if (ColorLinkListViewItem *row = findItemByPositionPath(record->CurrentThemePath, m_rootItem)) {
                if (setCurrentItem(row)) {
                    scrollToItem(row);
                    // An empty path leads to the root, which is opened so that its children show.
                    if (row == m_rootItem)
                        row->setExpanded(true);
                    restored = true;
                }
            }
        }
        if (!currentVisualItem()) {
            setCurrentItem(m_rootItem);
        } else if (restored && document && m_currentTheme) {
            document->setScrollDescriptionPosition(m_currentTheme, record->ScrollDescriptionPosition);
            document->setDescriptionPosition(m_currentTheme, record->DescriptionPosition);
            // Sent after both positions are stored, so a handler that reads them finds the
            // restored values.
            emit document->internalUpdateTheme(m_currentTheme, QuillItem::colText);
        }
    }
    applyReminderSettings();
}
