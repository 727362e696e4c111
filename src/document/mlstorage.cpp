/*
 * Keeps numbered records in rising order, each with at most one mark and a singly linked list of
 * links. The sign of a number tells the two apart: 5 addresses the mark of record 5, -5 a link in
 * the same record. The functions ending in UR change the records directly. The others that take an
 * undo unit mostly wrap such a change in an action, run its redo once and hand it to pushOrDiscard
 * inside a series. Signals then tell listeners which number a theme has now, 0 meaning none.
 */
#include "mlstorage.h"

#include "action.h"
#include "checksums.h"
#include "diagnostics.h"
#include "quilldata.h"
#include "quillitem.h"
#include "undoredo.h"

#include <QStringList>

namespace {

bool isRecording(const UndoRedo *unit)
{
    return unit && unit->isEnabled();
}

// The size units of a copy, as the snapshots count them.
const int copyBaseSize = 40;
const int copyRecordSize = 20;
const int copyLinkSize = 8;

} // namespace

// Clears the guard only on themes that this object guarded itself. They are written to here, so
// they must outlive it.
HeldThemes::~HeldThemes()
{
    for (QuillItem *theme : m_themes)
        theme->setTemporaryBit(QuillItem::bitDeleteGuard, false);
}

void HeldThemes::hold(QuillItem *theme)
{
    // A theme someone else holds stays theirs to let go.
    if (theme && !theme->getTemporaryInt(QuillItem::bitDeleteGuard)) {
        // The bit also keeps out duplicates: a theme met twice in one record is listed once.
        theme->setTemporaryBit(QuillItem::bitDeleteGuard, true);
        m_themes.push_back(theme);
    }
}

void HeldThemes::holdRecord(const MarkRecord *record)
{
    if (!record)
        return;
    hold(record->mark);
    for (const LinkNode *node = record->links; node; node = node->next)
        hold(node->item);
}

MarkRecord::~MarkRecord()
{
    deleteLinks();
}

// The cursor is stored in the record, so two walks over the same record at the same time would
// disturb each other.
LinkNode *MarkRecord::firstLink()
{
    linkCursor = links;
    return linkCursor;
}

LinkNode *MarkRecord::nextLink()
{
    if (linkCursor)
        linkCursor = linkCursor->next;
    return linkCursor;
}

int MarkRecord::linkCount() const
{
    int count = 0;
    for (const LinkNode *node = links; node; node = node->next)
        ++count;
    return count;
}

void MarkRecord::appendLink(QuillItem *item)
{
    insertLinkAt(item, -1);
}

// The index counts from 0; a negative one, or one past the end, appends. With links A and B, index
// 1 gives A, new, B, and index 5 gives A, B, new.
void MarkRecord::insertLinkAt(QuillItem *item, int index)
{
    auto *node = new LinkNode;
    node->item = item;
    if (index < 0 && m_lastLink) {
        m_lastLink->next = node;
        m_lastLink = node;
        return;
    }
    // Points at the pointer to change, either the head or some node's next, so inserting at the
    // front needs no case of its own.
    LinkNode **at = &links;
    for (int i = 0; *at && i != index; ++i)
        at = &(*at)->next;
    node->next = *at;
    *at = node;
    // Also covers the first node of an empty list, which the shortcut for appending leaves to this
    // path.
    if (!node->next)
        m_lastLink = node;
}

// The position counts as in insertLinkAt. The -1 for a missing link would mean "append" there, so
// test it before passing it on.
int MarkRecord::linkIndex(const QuillItem *item) const
{
    int index = 0;
    for (const LinkNode *node = links; node; node = node->next, ++index) {
        if (node->item == item)
            return index;
    }
    return -1;
}

// Only the first node with this theme goes; a second one for the same theme would stay.
bool MarkRecord::removeLink(const QuillItem *item)
{
    for (LinkNode **at = &links; *at; at = &(*at)->next) {
        if ((*at)->item == item) {
            LinkNode *node = *at;
            *at = node->next;
            // A walk standing on this node ends, because its cursor would otherwise point at freed
            // memory.
            if (linkCursor == node)
                linkCursor = nullptr;
            // Nodes know only their successor, so the new last node is found by walking from the
            // head; an emptied list gives null.
            if (m_lastLink == node) {
                m_lastLink = links;
                while (m_lastLink && m_lastLink->next)
                    m_lastLink = m_lastLink->next;
            }
            delete node;
            return true;
        }
    }
    return false;
}

LinkNode *MarkRecord::findLink(const QuillItem *item) const
{
    for (LinkNode *node = links; node; node = node->next) {
        if (node->item == item)
            return node;
    }
    return nullptr;
}

// A null result can also come from a node whose item is null, so loops test the list itself and
// not this value.
QuillItem *MarkRecord::takeFirstLink()
{
    LinkNode *node = links;
    if (!node)
        return nullptr;
    QuillItem *item = node->item;
    links = node->next;
    if (!links)
        m_lastLink = nullptr;
    if (linkCursor == node)
        linkCursor = nullptr;
    delete node;
    return item;
}

void MarkRecord::deleteLinks()
{
    while (links)
        takeFirstLink();
    linkCursor = nullptr;
}

MLStorage::MLStorage(QuillData *document)
    : m_document(document)
{
}

MLStorage::~MLStorage()
{
    m_destroying = true;
    freeRecords();
}

void MLStorage::freeRecords()
{
    m_records.clear();
    m_arrayCount = 0;
}

// The sign is dropped, so 7 and -7 find the same record.
MarkRecord *MLStorage::findMarkRecord(int number) const
{
    if (number == 0)
        return nullptr;
    const auto found = m_records.find(qAbs(number));
    return found == m_records.end() ? nullptr : found->second.get();
}

// Unlike findMarkRecord, this uses the number as the key just as it is, so callers must pass a
// positive one.
MarkRecord *MLStorage::recordAt(int number, bool create)
{
    auto found = m_records.find(number);
    if (found != m_records.end())
        return found->second.get();
    if (!create)
        return nullptr;
    auto inserted = m_records.emplace(number, std::make_unique<MarkRecord>(number));
    return inserted.first->second.get();
}

MarkRecord *MLStorage::firstRecord() const
{
    return m_records.empty() ? nullptr : m_records.begin()->second.get();
}

// Numbers may have gaps, so this looks for the next greater key. It reads the id of the given
// record, which must therefore still exist.
MarkRecord *MLStorage::nextRecord(const MarkRecord *record) const
{
    if (!record)
        return nullptr;
    const auto after = m_records.upper_bound(record->id);
    return after == m_records.end() ? nullptr : after->second.get();
}

QuillItem *MLStorage::markItem(int number) const
{
    const MarkRecord *record = findMarkRecord(number);
    return record ? record->mark : nullptr;
}

// Returns the number the theme now has: positive for a mark, negative for a link, 0 when nothing
// was stored.
int MLStorage::insertUR(QuillItem *theme, int number)
{
    if (!theme) {
        assertReport(false, 17002, QStringLiteral("MLS001"));
        return 0;
    }
    if (number == 0) {
        // The lowest record without a mark (it keeps the links it holds), else the lowest free number.
        int expected = 1;
        MarkRecord *record = nullptr;
        for (const auto &entry : m_records) {
            MarkRecord *candidate = entry.second.get();
            if (!candidate->mark) {
                record = candidate;
                break;
            }
            // Records come in rising order, so an id above expected reveals a free number. With
            // marks on 1, 2 and 4, expected is 3 when record 4 is met, and record 3 is made below.
            if (candidate->id > expected)
                break;
            ++expected;
        }
        if (!record)
            record = recordAt(expected, true);
        record->mark = theme;
        return record->id;
    }
    const int n = qAbs(number);
    if (number > 0) {
        MarkRecord *record = recordAt(n, true);
        // A taken number is refused, even when the mark it holds is this same theme.
        if (record->mark)
            return 0;
        record->mark = theme;
        return n;
    }
    // A link may arrive before its mark; the record then waits with a null mark.
    recordAt(n, true)->appendLink(theme);
    return -n;
}

int MLStorage::insertLinkUR(QuillItem *theme, int number, int position)
{
    if (!theme || number >= 0) {
        assertReport(false, 17002, QStringLiteral("MLS001"));
        return 0;
    }
    const int n = qAbs(number);
    recordAt(n, true)->insertLinkAt(theme, position);
    return -n;
}

// A positive number removes the mark, a negative one a single link. The record itself may be
// erased here, so a pointer to it must be looked up again afterwards. Records numbered up to
// m_arrayCount stay even when empty.
void MLStorage::delUR(int number, QuillItem *theme)
{
    if (number < 0 && !theme) {
        assertReport(false, 17004, QStringLiteral("MLStorage::delUR"));
        return;
    }
    if (number == 0) {
        assertReport(false, 17005, QStringLiteral("MLStorage::delUR_1"));
        return;
    }
    MarkRecord *record = findMarkRecord(number);
    if (!record)
        return;
    if (number < 0) {
        record->removeLink(theme);
        // A list record left empty goes, so that undoing a link gives the registry back as it was.
        if (record->id > m_arrayCount && !record->mark && !record->hasLinks())
            m_records.erase(record->id);
        return;
    }
    // Another theme's mark under this number must not go in its place.
    if (record->mark != theme) {
        assertReport(false, 17012, QStringLiteral("MLStorage::delUR_2"));
        return;
    }
    record->mark = nullptr;
    // A record that still holds links keeps them for a mark that comes back.
    if (record->id > m_arrayCount && !record->hasLinks())
        m_records.erase(record->id);
}

void MLStorage::replaceMarkItemUR(int number, QuillItem *oldTheme, QuillItem *newTheme)
{
    MarkRecord *record = findMarkRecord(number);
    if (!record)
        return;
    // Only the pointer in the node changes, so the new theme takes the old one's place in the link
    // order.
    if (number < 0) {
        if (LinkNode *node = record->findLink(oldTheme))
            node->item = newTheme;
        return;
    }
    const bool isArrayRecord = record->id <= m_arrayCount;
    if (record->mark != oldTheme) {
        assertReport(false, isArrayRecord ? 17010 : 17009, QStringLiteral("MLStorage::replaceMarkItemUR"));
        return;
    }
    record->mark = newTheme;
}

int MLStorage::insert(QuillItem *theme, UndoRedo *unit, int number)
{
    UndoRedo *u = unitFor(unit);
    beginUndoSeries(u, false);
    auto action = std::make_unique<InsertMarkLinkAct>(this, theme, number, 0, u);
    action->redo();
    // Read now, because the action is moved away on the next line.
    const int used = action->validId();
    pushOrDiscard(u, std::move(action));
    if (used < 0)
        emit linkInserted(theme);
    endUndoSeries(u, false);
    return used;
}

void MLStorage::replaceMarkItem(int number, UndoRedo *unit, QuillItem *oldTheme, QuillItem *newTheme)
{
    UndoRedo *u = unitFor(unit);
    beginUndoSeries(u, false);
    // Made without a unit, so that it never moves the last touched theme.
    auto action = std::make_unique<ReplaceMarkLinkAct>(this, number, oldTheme, newTheme, nullptr);
    action->redo();
    pushOrDiscard(u, std::move(action));
    endUndoSeries(u, false);
}

void MLStorage::removeLinks(MarkRecord *record, UndoRedo *unit)
{
    if (!record)
        return;
    UndoRedo *u = unitFor(unit);
    HeldThemes held;
    // The mark and the links stay guarded until this function returns, since links are still used
    // after their nodes are gone.
    held.holdRecord(record);
    if (isRecording(u)) {
        // Removing the last link of a record without mark frees the record:
        // each pass finds it again by number.
        const int number = record->id;
        beginUndoSeries(u, false);
        while ((record = findMarkRecord(number)) && record->links) {
            LinkNode *node = record->links;
            // Copied out first: the removal deletes the node, but the signal still needs the link.
            QuillItem *link = node->item;
            auto action = std::make_unique<DeleteMarkLinkAct>(-number, this, link, u);
            action->redo();
            pushOrDiscard(u, std::move(action));
            // A node the primitive could not remove must not hold the loop.
            record = findMarkRecord(number);
            if (record && record->links == node)
                record->removeLink(link);
            emit idChanged(link, 0);
        }
        endUndoSeries(u, false);
        return;
    }
    // Taking nodes straight from the record, without delUR, means the record cannot be erased
    // while this loop uses it.
    while (record->hasLinks()) {
        QuillItem *link = record->takeFirstLink();
        if (!m_destroying)
            emit idChanged(link, 0);
    }
}

// Removing a mark first frees all its links. Removing a link can take the mark along: if mark 5
// has links A and B, deleting A leaves the rest alone, and deleting B then removes the mark too.
void MLStorage::deleteEntry(int number, UndoRedo *unit, QuillItem *theme)
{
    if (!theme || number == 0)
        return;
    UndoRedo *u = unitFor(unit);
    beginUndoSeries(u, false);
    MarkRecord *record = findMarkRecord(number);
    if (number > 0) {
        if (!record) {
            // The series opened above has to be closed on this way out as well.
            endUndoSeries(u, false);
            return;
        }
        // Links go before the mark, so that delUR finds an empty record and can erase it.
        removeLinks(record, u);
    }
    const auto removeEntry = [this, u](int entryNumber, QuillItem *entryTheme) {
        if (isRecording(u)) {
            auto action = std::make_unique<DeleteMarkLinkAct>(entryNumber, this, entryTheme, u);
            action->redo();
            pushOrDiscard(u, std::move(action));
        } else {
            delUR(entryNumber, entryTheme);
        }
        emit idChanged(entryTheme, 0);
    };
    removeEntry(number, theme);
    if (number < 0) {
        // A mark whose last link goes becomes an ordinary theme.
        record = findMarkRecord(number);
        // The record was looked up again because removing the link may have erased it. Its
        // positive id makes this second call remove the mark.
        if (record && !record->hasLinks() && record->mark)
            removeEntry(record->id, record->mark);
    }
    endUndoSeries(u, false);
}

// The old entry goes first, so the link hears of number 0 before it hears of its new one. With an
// old number of 0 only the insertion takes place.
bool MLStorage::changeLinkId(int oldNumber, UndoRedo *unit, QuillItem *link, int newNumber)
{
    deleteEntry(oldNumber, unit, link);
    const int used = insert(link, unit, newNumber);
    emit idChanged(link, used);
    return true;
}

LinkNode *MLStorage::findLinkNode(int number, const QuillItem *theme) const
{
    const MarkRecord *record = theme ? findMarkRecord(number) : nullptr;
    return record ? record->findLink(theme) : nullptr;
}

// From a mark this gives its first link, from a link the next one. For mark 5 with links A and B,
// 5 gives A, -5 with A gives B, and -5 with B gives A again. A lone link gives itself.
QuillItem *MLStorage::nextLink(int number, QuillItem *theme) const
{
    if (number == 0)
        return nullptr;
    pointerAssert(theme, 90012, "nextLink");
    if (!theme)
        return nullptr;
    const MarkRecord *record = findMarkRecord(number);
    if (!record)
        return nullptr;
    if (number > 0)
        return record->links ? record->links->item : nullptr;
    const LinkNode *node = record->findLink(theme);
    if (!node)
        return nullptr;
    // The walk cycles: after the last link comes the first.
    return node->next ? node->next->item : record->links->item;
}

// A mark has a partner only when it has exactly one link, while a link gets its mark however many
// links there are. The sign of the number plays no part.
QuillItem *MLStorage::complementForExchange(int number, QuillItem *theme) const
{
    const MarkRecord *record = theme ? findMarkRecord(number) : nullptr;
    if (!record)
        return nullptr;
    if (theme == record->mark && record->links && !record->links->next)
        return record->links->item;
    if (record->findLink(theme))
        return record->mark;
    return nullptr;
}

QuillItem *MLStorage::singleLink(QuillItem *mark) const
{
    if (!mark || !mark->owner())
        return nullptr;
    const MarkRecord *record = findMarkRecord(mark->getMarkLinkId());
    // The lookup ignores the sign, so a link would find its mark's record too; this comparison
    // turns it away.
    if (!record || record->mark != mark)
        return nullptr;
    return record->links && !record->links->next ? record->links->item : nullptr;
}

// Numbers are left out, but the records' order counts. A mark A with links C and B gives
// "M_AL_BL_C". Records without a mark add nothing.
QString MLStorage::identifier() const
{
    QString text;
    QStringList linkTexts;
    for (const auto &entry : m_records) {
        const MarkRecord *record = entry.second.get();
        if (!record->mark)
            continue;
        text += QLatin1String("M_") + record->mark->getText(QuillItem::colName);
        linkTexts.clear();
        for (const LinkNode *node = record->links; node; node = node->next) {
            if (node->item)
                linkTexts.append(QLatin1String("L_") + node->item->getText(QuillItem::colName));
        }
        // Sorting makes the text independent of the order in which links were added.
        linkTexts.sort(Qt::CaseSensitive);
        text += linkTexts.join(QString());
    }
    return text;
}

quint32 MLStorage::identifierCrc() const
{
    const QByteArray bytes = identifier().toUtf8();
    return bytes.isEmpty() ? 0 : crc32(bytes.constData(), bytes.size());
}

void MLStorage::clear(UndoRedo *unit)
{
    // Not recorded: the records go, and the themes that carried their numbers
    // are gone or told by their own recorded changes.
    UndoRedo *u = unitFor(unit);
    beginUndoSeries(u, false);
    freeRecords();
    endUndoSeries(u, false);
}

// Copies pointers, so both registries name the same themes. The result is a size estimate: two
// records with three links in total give 40 + 20 * 3 + 8 * 3 = 124. Without a target only the base
// size comes back, whatever is stored.
int MLStorage::copyUR(MLStorage *target) const
{
    debugTrace(QStringLiteral("copyUR storage=%1").arg(quintptr(this)));
    if (!target)
        return copyBaseSize;
    debugTrace(QStringLiteral("copyUR 2"));
    // The target must be another storage, as this would empty the source before it is read.
    target->clear(nullptr);
    debugTrace(QStringLiteral("copyUR 3"));
    int size = copyBaseSize;
    if (!m_records.empty())
        size += copyRecordSize * int(m_records.size() + 1);
    for (const auto &entry : m_records) {
        const MarkRecord *source = entry.second.get();
        pointerAssert(source, 17006, "MLStorage::copyUR");
        MarkRecord *copy = target->recordAt(source->id, true);
        copy->mark = source->mark;
        for (const LinkNode *node = source->links; node; node = node->next) {
            copy->appendLink(node->item);
            size += copyLinkSize;
        }
    }
    debugTrace(QStringLiteral("copyUR 4"));
    // Clearing set the target's count to 0. It is carried over so that delUR keeps the same empty
    // records in the copy.
    target->m_arrayCount = m_arrayCount;
    debugTrace(QStringLiteral("copyUR 5"));
    debugTrace(QStringLiteral("end copyUR"));
    return size;
}
