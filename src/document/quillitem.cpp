#include "quillitem.h"

#include "action.h"
#include "diagnostics.h"
#include "quilldata.h"
#include "undoredo.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>

namespace {

bool notEmptyBranchReported = false;

UndoRedo *recordingUnit(const QuillData *document)
{
    UndoRedo *unit = document ? document->undoRedo() : nullptr;
    return unit && unit->isEnabled() ? unit : nullptr;
}

UndoRedo *unitOf(const QuillData *document)
{
    return document ? document->undoRedo() : nullptr;
}

} // namespace

QDate programStartDate()
{
    static const QDate startDate = QDate::currentDate();
    return startDate;
}

QDate currentLocalDate()
{
    // Looked up again at midnight, and at least once a minute for a changed clock.
    static const qint64 longestKeep = 60 * 1000;
    static QDate date;
    static QElapsedTimer kept;
    static qint64 keep = 0;
    if (!date.isValid() || kept.elapsed() >= keep) {
        const QDateTime now = QDateTime::currentDateTime();
        date = now.date();
        keep = qMin(longestKeep, now.msecsTo(QDateTime(date.addDays(1), QTime(0, 0))));
        kept.start();
    }
    return date;
}

QuillItem::QuillItem(QuillData *owner)
{
    reset();
    m_owner = owner;
}

QuillItem::QuillItem()
{
    reset();
}

QuillItem::~QuillItem()
{
    // A theme that an action still points at must never go: the action would use it later.
    assertReport(m_actionRefs == 0, 24012, QStringLiteral("~QuillItem"));
    // Nor may a view select it after the next undo, whichever way it went.
    UndoRedo::forgetTheme(this);
    if (m_firstChild) {
        if (!notEmptyBranchReported) {
            notEmptyBranchReported = true;
            showError(QCoreApplication::translate("QuillItem", "Will be deleted not empty branch(s)"));
        }
        // The children stay with the caller; they must not point at a record that is gone.
        for (QuillItem *child = m_firstChild; child;) {
            QuillItem *next = child->m_next;
            child->m_parent = nullptr;
            child->m_prev = child->m_next = nullptr;
            child = next;
        }
    }
    if (m_parent)
        m_parent->unlinkChild(this);
}

void QuillItem::reset()
{
    // A count, not a time: two themes made in the same millisecond differ
    // too, and a load of many themes reads no clock for each.
    static std::atomic<quint64> made{0};
    m_stamp = ++made;
    m_owner = nullptr;
    m_parent = nullptr;
    m_viewRow = nullptr;
    m_tableData.reset();
    for (int &value : m_ints)
        value = 0;
    m_ints[slot(colTypeFlags)] = TextPlain;
}

int QuillItem::getInt(int field) const
{
    if (!isIntField(field)) {
        assertReport(false, 0, QStringLiteral("getInt"));
        return 0;
    }
    const int value = m_ints[slot(field)];
    return field == colTypeFlags ? value & textTypeMask : value;
}

int QuillItem::rawInt(int field) const
{
    return isIntField(field) ? m_ints[slot(field)] : 0;
}

void QuillItem::setIntUR(int field, int value)
{
    if (!isIntField(field)) {
        assertReport(false, 0, QStringLiteral("setIntUR"));
        return;
    }
    m_ints[slot(field)] = value;
}

void QuillItem::storeInt(int field, int value)
{
    setIntUR(field, value);
    // Positions and the type are how a text is shown, not what the document holds.
    if ((field == colDateModification || field == colDateCreation) && m_owner)
        m_owner->emitDataModified(true);
}

void QuillItem::setInt(int field, int value)
{
    if (field == colTypeFlags && value == TextTable)
        createTableData();
    int oldValue;
    int newValue;
    if (field == colTypeFlags) {
        // Whole words, so that the coded and Trash flags survive a type change and its undo.
        oldValue = rawInt(field);
        newValue = (oldValue & ~textTypeMask) | (value & textTypeMask);
    } else {
        oldValue = getInt(field);
        newValue = value;
    }
    UndoRedo *unit = unitOf(m_owner);
    if (!unit || !unit->isEnabled()) {
        // A unit that does not record keeps no step that could show this
        // theme: the field is set as the action would set it, without one.
        // A load sets several fields of every theme so.
        storeInt(field, newValue);
        return;
    }
    auto action = std::make_unique<ChangeIntFieldQI>(this, field, oldValue, newValue, unit);
    action->redo();
    pushOrDiscard(unit, std::move(action));
}

int QuillItem::getTemporaryInt(int bit) const
{
    if (bit < 0 || bit >= 8) {
        assertReport(false, 0, QStringLiteral("getTemporaryInt"));
        return 0;
    }
    return (m_ints[slot(colTemporary)] >> bit) & 1;
}

void QuillItem::setTemporaryBit(int bit, bool on)
{
    if (bit < 0 || bit >= 8) {
        assertReport(false, 0, QStringLiteral("setTemporaryBit"));
        return;
    }
    const int word = m_ints[slot(colTemporary)];
    setIntUR(colTemporary, on ? word | (1 << bit) : word & ~(1 << bit));
}

void QuillItem::willInsertAfterTakeChild(bool on)
{
    assertReport(getTemporaryInt(bitWillInsertAfterTakeChild) != int(on), 0, QStringLiteral("willInsertAfterTakeChild"));
    setTemporaryBit(bitWillInsertAfterTakeChild, on);
}

void QuillItem::setCoded(bool on)
{
    int &word = m_ints[slot(colTypeFlags)];
    word = on ? word | flagCoded : word & ~flagCoded;
}

void QuillItem::setTrash(bool on)
{
    int &word = m_ints[slot(colTypeFlags)];
    word = on ? word | flagTrash : word & ~flagTrash;
}

QString QuillItem::getText(int column) const
{
    return column >= 0 && column <= 2 ? m_texts[column] : QString();
}

void QuillItem::setTextUR(int column, const QString &text)
{
    if (column < 0 || column > 2) {
        assertReport(false, 0, QStringLiteral("setTextUR"));
        return;
    }
    m_texts[column] = text;
}

void QuillItem::setText(int column, const QString &text, bool undo)
{
    UndoRedo *unit = undo ? recordingUnit(m_owner) : nullptr;
    if (!unit) {
        setTextUR(column, text);
        return;
    }
    auto action = std::make_unique<ChangeStringFieldQI>(this, column, getText(column), text, unit);
    action->redo();
    pushOrDiscard(unit, std::move(action));
}

QuillItem *QuillItem::child(int index) const
{
    if (index < 0 || index >= m_childCount)
        return nullptr;
    // Walk from the nearest of the first child, the last child and the cursor.
    const QuillItem *node = m_firstChild;
    int at = 0;
    if (m_childCount - 1 - index < index) {
        node = m_lastChild;
        at = m_childCount - 1;
    }
    if (m_cursor && qAbs(m_cursorIndex - index) < qAbs(at - index)) {
        node = m_cursor;
        at = m_cursorIndex;
    }
    while (at < index) {
        node = node->m_next;
        ++at;
    }
    while (at > index) {
        node = node->m_prev;
        --at;
    }
    rememberCursor(node, index);
    return const_cast<QuillItem *>(node);
}

int QuillItem::indexOfChild(const QuillItem *child) const
{
    if (!child || child->m_parent != this)
        return -1;
    if (m_cursor) {
        if (child == m_cursor)
            return m_cursorIndex;
        if (child == m_cursor->m_next) {
            rememberCursor(child, m_cursorIndex + 1);
            return m_cursorIndex;
        }
        if (child == m_cursor->m_prev) {
            rememberCursor(child, m_cursorIndex - 1);
            return m_cursorIndex;
        }
    }
    // Four walkers at once, from both ends and both ways from the cursor:
    // the cost is the distance to the nearest of them.
    const QuillItem *fromFirst = m_firstChild;
    const QuillItem *fromLast = m_lastChild;
    const QuillItem *up = m_cursor;
    const QuillItem *down = m_cursor;
    int first = 0;
    int last = m_childCount - 1;
    int upIndex = m_cursorIndex;
    int downIndex = m_cursorIndex;
    while (fromFirst || fromLast || up || down) {
        if (fromFirst == child) {
            rememberCursor(child, first);
            return first;
        }
        if (fromLast == child) {
            rememberCursor(child, last);
            return last;
        }
        if (up == child) {
            rememberCursor(child, upIndex);
            return upIndex;
        }
        if (down == child) {
            rememberCursor(child, downIndex);
            return downIndex;
        }
        if (fromFirst) {
            fromFirst = fromFirst->m_next;
            ++first;
        }
        if (fromLast) {
            fromLast = fromLast->m_prev;
            --last;
        }
        if (up) {
            up = up->m_next;
            ++upIndex;
        }
        if (down) {
            down = down->m_prev;
            --downIndex;
        }
    }
    return -1;
}

void QuillItem::rememberCursor(const QuillItem *node, int index) const
{
    m_cursor = node;
    m_cursorIndex = node ? index : -1;
}

int QuillItem::siblingNumber() const
{
    return m_parent ? m_parent->indexOfChild(this) + 1 : -1;
}

QuillItem *QuillItem::prevSibling() const
{
    if (!m_parent) {
        assertReport(false, 0, QStringLiteral("prevSibling"));
        return nullptr;
    }
    return m_prev;
}

QuillItem *QuillItem::lastSibling() const
{
    if (!m_parent) {
        assertReport(false, 0, QStringLiteral("lastSibling"));
        return nullptr;
    }
    assertReport(m_parent->m_lastChild != nullptr, 0, QStringLiteral("lastSibling 2"));
    return m_parent->m_lastChild;
}

bool QuillItem::isAncestorOf(const QuillItem *p) const
{
    // A leaf is nobody's ancestor; the check is what keeps appending a new
    // theme deep in the tree from walking up to the root.
    if (!m_firstChild)
        return false;
    for (const QuillItem *up = p ? p->m_parent : nullptr; up; up = up->m_parent) {
        if (up == this)
            return true;
    }
    return false;
}

QuillItem *QuillItem::nextInBranch(const QuillItem *branch) const
{
    if (m_firstChild)
        return m_firstChild;
    // Without recursion: a deep chain cannot exhaust the stack.
    const QuillItem *node = this;
    while (node != branch && !node->m_next)
        node = node->m_parent;
    return node == branch ? nullptr : node->m_next;
}

QuillItem *QuillItem::findInBranch(const QuillItem *sought)
{
    if (!sought)
        return nullptr;
    for (QuillItem *node = this; node; node = node->nextInBranch(this)) {
        if (node == sought)
            return node;
    }
    return nullptr;
}

bool QuillItem::isBranchHeld() const
{
    // Without a single action nothing holds a theme: a whole document goes without a walk.
    if (Action::liveCount() == 0)
        return false;
    for (const QuillItem *node = this; node; node = node->nextInBranch(this)) {
        if (node->m_actionRefs > 0)
            return true;
    }
    return false;
}

QuillItem *QuillItem::findMark()
{
    return m_owner ? m_owner->findMark(this) : nullptr;
}

QuillItem *QuillItem::childByName(const QuillItem *theme, const QString &name)
{
    if (!theme)
        return nullptr;
    for (QuillItem *child = theme->m_firstChild; child; child = child->m_next) {
        if (child->m_texts[colName] == name)
            return child;
    }
    return nullptr;
}

QuillItem *QuillItem::findThemeByPath(QuillItem *start, const QString &path)
{
    if (!start || path.isEmpty())
        return nullptr;
    QuillItem *current = start;
    QuillItem *found = nullptr;
    const QStringList names = path.split(QLatin1Char('\\'));
    for (const QString &name : names) {
        if (!current->m_firstChild)
            return nullptr;
        if (QuillItem *child = childByName(current, name)) {
            current = child;
            found = child;
        } else if (found) {
            return nullptr;
        }
        // A leading name that matches nothing (a drive name in front of folder names) is skipped.
    }
    return found;
}

bool QuillItem::canTakeAsChild(const QuillItem *child) const
{
    // Taking a theme into its own branch would cut that branch off the tree.
    if (!child || child == this || child->isAncestorOf(this)) {
        assertReport(false, 24013, QStringLiteral("insertUR"));
        return false;
    }
    return true;
}

void QuillItem::linkChild(QuillItem *child, QuillItem *after)
{
    child->m_parent = this;
    child->m_prev = after;
    child->m_next = after ? after->m_next : m_firstChild;
    if (child->m_next)
        child->m_next->m_prev = child;
    else
        m_lastChild = child;
    if (after)
        after->m_next = child;
    else
        m_firstChild = child;
    ++m_childCount;
    // The cursor stays valid for a change next to it or at either end, so
    // that inserting after the theme just looked up stays O(1).
    if (m_cursor) {
        if (after == m_cursor)
            rememberCursor(child, m_cursorIndex + 1);
        else if (child == m_firstChild || child->m_next == m_cursor)
            ++m_cursorIndex;
        else if (child != m_lastChild)
            rememberCursor(nullptr, -1);
    }
}

void QuillItem::unlinkChild(QuillItem *child)
{
    if (m_cursor) {
        if (child == m_cursor) {
            if (child->m_next)
                m_cursor = child->m_next;
            else if (child->m_prev)
                rememberCursor(child->m_prev, m_cursorIndex - 1);
            else
                rememberCursor(nullptr, -1);
        } else if (child == m_firstChild || child->m_next == m_cursor) {
            --m_cursorIndex;
        } else if (child != m_lastChild && child->m_prev != m_cursor) {
            rememberCursor(nullptr, -1);
        }
    }
    if (child->m_prev)
        child->m_prev->m_next = child->m_next;
    else
        m_firstChild = child->m_next;
    if (child->m_next)
        child->m_next->m_prev = child->m_prev;
    else
        m_lastChild = child->m_prev;
    child->m_prev = child->m_next = nullptr;
    child->m_parent = nullptr;
    --m_childCount;
}

void QuillItem::insertUR(QuillItem *child, QuillItem *after)
{
    if (!canTakeAsChild(child))
        return;
    if (after && after->m_parent != this) {
        assertReport(false, 24014, QStringLiteral("insertUR 3"));
        after = nullptr;
    }
    if (getTemporaryInt(bitWillInsertAfterTakeChild))
        willInsertAfterTakeChild(false);
    if (child->m_parent) {
        // A theme is in one list only: the misuse is reported and the old place given up.
        assertReport(false, 24014, QStringLiteral("insertUR 2"));
        child->m_parent->unlinkChild(child);
    }
    linkChild(child, after);
    child->adoptBranch(m_owner);
}

void QuillItem::insertAt(int index, QuillItem *item)
{
    if (!canTakeAsChild(item))
        return;
    if (item->m_parent) {
        assertReport(false, 24014, QStringLiteral("insertAt"));
        item->m_parent->unlinkChild(item);
    }
    QuillItem *after = nullptr;
    if (index >= m_childCount)
        after = m_lastChild;
    else if (index > 0)
        after = child(index - 1);
    linkChild(item, after);
    item->adoptBranch(m_owner);
}

void QuillItem::takeUR(QuillItem *child)
{
    if (getTemporaryInt(bitWillInsertAfterTakeChild))
        willInsertAfterTakeChild(false);
    if (!child || child->m_parent != this)
        return;
    unlinkChild(child);
    child->m_owner = nullptr;
}

void QuillItem::prefetchNeighbours(const QuillItem *after) const
{
#if defined(__GNUC__)
    // Among many siblings the neighbours lie far apart in memory: their
    // loads start together here instead of one after the other later.
    __builtin_prefetch(m_prev, 1);
    __builtin_prefetch(m_next, 1);
    __builtin_prefetch(after->m_next, 1);
#else
    Q_UNUSED(after)
#endif
}

void QuillItem::moveUR(QuillItem *after)
{
    // A place after a detached theme, after itself or inside its own branch does not exist.
    if (!after || !after->m_parent || after == this || isAncestorOf(after))
        return;
    if (m_parent)
        m_parent->unlinkChild(this);
    QuillItem *parent = after->m_parent;
    parent->linkChild(this, after);
    adoptBranch(parent->m_owner);
}

void QuillItem::setBranchOwner(QuillData *owner)
{
    for (QuillItem *node = this; node; node = node->nextInBranch(this))
        node->m_owner = owner;
}

void QuillItem::adoptBranch(QuillData *owner)
{
    // A whole branch belongs to the tree it stands in, also one that comes
    // back from the limboTree with themes made while it waited there: they
    // record and find their marks through that owner. A branch that stays in
    // its document costs nothing here.
    if (m_owner != owner)
        setBranchOwner(owner);
}

void QuillItem::insert(QuillItem *child)
{
    UndoRedo *unit = recordingUnit(m_owner);
    if (!unit) {
        insertUR(child);
        return;
    }
    auto action = std::make_unique<InsertQI>(child, this, unit);
    action->redo();
    pushOrDiscard(unit, std::move(action));
}

void QuillItem::takeItem(QuillItem *child)
{
    if (!child) {
        assertReport(false, 0, QStringLiteral("takeItem"));
        return;
    }
    UndoRedo *unit = recordingUnit(m_owner);
    if (!unit) {
        takeUR(child);
        return;
    }
    auto action = std::make_unique<TakeQI>(child, unit);
    action->redo();
    pushOrDiscard(unit, std::move(action));
}

void QuillItem::moveItem(QuillItem *after)
{
    if (!after) {
        assertReport(false, 24010, QStringLiteral("moveItem"));
        return;
    }
    if (!m_parent || !after->m_parent || after == this || isAncestorOf(after)) {
        assertReport(false, 24011, QStringLiteral("moveItem 2"));
        return;
    }
    UndoRedo *unit = recordingUnit(m_owner);
    if (!unit) {
        moveUR(after);
        return;
    }
    auto action = std::make_unique<MoveQI>(this, m_parent, m_prev, after, unit);
    action->redo();
    pushOrDiscard(unit, std::move(action));
}

QuillItem::TableData *QuillItem::createTableData()
{
    if (!m_tableData)
        m_tableData = std::make_unique<TableData>();
    return m_tableData.get();
}

QString QuillItem::tableHeader() const
{
    return m_tableData ? m_tableData->header : QString(QLatin1String(""));
}

void QuillItem::setTableHeader(const QString &header)
{
    TableData *data = createTableData();
    pointerAssert(data, 0, "setTableHeader");
    data->header = header;
}

QList<int> QuillItem::tableColumnsWidth() const
{
    if (!m_tableData) {
        assertReport(false, 0, QStringLiteral("tableColumnsWidth"));
        return QList<int>();
    }
    return m_tableData->columnsWidth;
}

void QuillItem::setTableColumnsWidth(const QList<int> &widths)
{
    TableData *data = createTableData();
    pointerAssert(data, 0, "setTableColumnsWidth");
    if (data->columnsWidth.isSharedWith(widths))
        return;
    data->columnsWidth = widths;
}
