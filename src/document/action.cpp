/*
 * Carries out the single steps of undo and redo on themes, on the storage of marks and links, and
 * on the document's item counter. Each action is built with what both directions need, and its
 * undo and redo then call the document's own operations. A theme taken out of a document waits
 * under the root of the limbo tree, and the references held by actions are counted on the theme
 * itself. A count of live actions decides when the limbo tree is dropped. Series markers and
 * storage snapshots do their work in one direction only, according to which end of a series they
 * stand at.
 */
#include "action.h"

#include "debuglog.h"
#include "diagnostics.h"
#include "limbotree.h"
#include "mlstorage.h"
#include "quilldata.h"
#include "quillitem.h"
#include "undoredo.h"

#include <utility>

namespace {

// Raised by the Action constructor and lowered by its destructor; at zero the limbo tree goes.
int liveActions = 0;

void reportModified(QuillData *document)
{
    if (document)
        document->emitDataModified(true);
}

// A move can touch two documents. When both are the same one it is told once, and a null document
// is skipped.
void reportModified(QuillData *first, QuillData *second)
{
    reportModified(first);
    if (second != first)
        reportModified(second);
}

QuillData *ownerOf(const QuillItem *item)
{
    return item ? item->owner() : nullptr;
}

QuillItem *limboRoot()
{
    return getLimboTree()->root();
}

// The place of a theme that is about to leave it: its parent and the sibling before it.
QuillItem *parentOf(const QuillItem *item)
{
    return item ? item->parent() : nullptr;
}

// The parent is checked first, so a theme that stands nowhere, or a null one, has no previous
// sibling.
QuillItem *previousOf(const QuillItem *item)
{
    return item && item->parent() ? item->prevSibling() : nullptr;
}

// A null item brings both reports, since parentOf gives null for it too.
void checkPlacedItem(const QuillItem *item, int itemCode, const char *itemWhere, int parentCode,
                     const char *parentWhere)
{
    // The report's texts are made only for a report: every move and take passes here.
    if (!item)
        assertReport(false, itemCode, QString::fromLatin1(itemWhere));
    if (!parentOf(item))
        assertReport(false, parentCode, QString::fromLatin1(parentWhere));
}

} // namespace

// The count lives in the theme, so several actions can hold the same one; only the last reference
// to go hands it to releaseTheme.
ThemeRef::ThemeRef(QuillItem *item)
    : m_item(item)
{
    if (m_item)
        ++m_item->m_actionRefs;
}

ThemeRef::~ThemeRef()
{
    if (m_item && --m_item->m_actionRefs == 0)
        releaseTheme(m_item);
}

// Only the pointers change places. Each theme keeps as many references as before, so no count can
// touch zero halfway.
void ThemeRef::swap(ThemeRef &other) noexcept
{
    std::swap(m_item, other.m_item);
}

// The size is a flat 24 plus the caller's share: a MoveQI passes 16 and counts as 40.
Action::Action(UndoRedo *unit, ActionKind kind, int ownSize, QuillItem *touched)
    : m_kind(kind)
    , m_size(24 + ownSize)
    , m_undoRedo(unit)
{
    // The serial is the live count at creation, not a unique number: after actions 1, 2 and 3,
    // with one of them destroyed, the next is 3 again.
    m_serial = ++liveActions;
    if (touched && m_undoRedo)
        m_undoRedo->setLastTouchedItem(touched);
}

Action::~Action()
{
    // This body runs after the members of the derived action are destroyed, so the last action's
    // ThemeRefs have already let go of their themes when the limbo tree is dropped.
    if (--liveActions == 0)
        dropLimboTree();
}

int Action::liveCount()
{
    return liveActions;
}

void Action::dump(const QString &prefix) const
{
    traceWarning(QStringLiteral("%1 %2 kind=%3 serial=%4 size=%5")
                     .arg(prefix, m_name)
                     .arg(int(m_kind))
                     .arg(m_serial)
                     .arg(m_size));
}

bool Action::isValid() const
{
    return true;
}

// Leaves the last touched theme alone when it is already one of those this step touched; otherwise
// the focus takes its place. Null entries match nothing, so with no last theme the focus is set,
// and a null focus changes nothing.
void Action::noteTouched(QuillItem *focus, std::initializer_list<const QuillItem *> touched)
{
    if (!m_undoRedo)
        return;
    const QuillItem *last = m_undoRedo->lastTouchedItem();
    for (const QuillItem *item : touched) {
        if (item && item == last)
            return;
    }
    if (focus)
        m_undoRedo->setLastTouchedItem(focus);
}

// Without a unit the action dies at the end of this call, and its references to themes go with it.
void pushOrDiscard(UndoRedo *unit, std::unique_ptr<Action> action)
{
    if (unit)
        unit->pushAction(std::move(action));
}

ReplaceMarkLinkAct::ReplaceMarkLinkAct(MLStorage *storage, int id, QuillItem *oldItem, QuillItem *newItem,
                                       UndoRedo *unit)
    : Action(unit, ActionKind::ReplaceMarkLinkAct, 16, newItem)
    , m_oldItem(oldItem)
    , m_newItem(newItem)
    , m_id(id)
    , m_storage(storage)
{
    pointerAssert(oldItem, 14015, "ReplaceMarkItemAct");
    pointerAssert(newItem, 14016, "ReplaceMarkItemAct2");
    pointerAssert(storage, 14017, "ReplaceMarkItemAct3");
    assertReport(id != 0, 14018, QStringLiteral("ReplaceMarkItemAct4"));
}

// Serves both directions. With A as old and B as new, the first call puts B in place of A and
// swaps the two, so the next puts A in place of B. This holds only while undo and redo alternate.
void ReplaceMarkLinkAct::exchange()
{
    if (m_storage)
        m_storage->replaceMarkItemUR(m_id, m_oldItem.get(), m_newItem.get());
    noteTouched(m_newItem.get(), {m_oldItem.get(), m_newItem.get()});
    // The next call reverses the change.
    m_oldItem.swap(m_newItem);
}

void ReplaceMarkLinkAct::undo()
{
    exchange();
}

void ReplaceMarkLinkAct::redo()
{
    exchange();
}

InsertMarkLinkAct::InsertMarkLinkAct(MLStorage *storage, QuillItem *item, int preferredId, int validId,
                                     UndoRedo *unit)
    : InsertMarkLinkAct(ActionKind::InsertMarkLinkAct, storage, item, preferredId, validId, unit)
{
}

InsertMarkLinkAct::InsertMarkLinkAct(ActionKind kind, MLStorage *storage, QuillItem *item, int preferredId,
                                     int validId, UndoRedo *unit)
    : Action(unit, kind, 16, item)
    , m_item(item)
    , m_preferredId(preferredId)
    , m_validId(validId)
    , m_storage(storage)
{
    assertReport(storage != nullptr, 96010, QStringLiteral("InsertMarkLinkAct::_1"));
}

// A number already known is used again, so that what refers to it still fits after a redo. A
// negative number is a link's, and with a remembered position the link returns to its old place in
// the mark's list. If the first insert gives 0, the number stays unset and the next redo asks
// again with the preferred one.
void InsertMarkLinkAct::insertEntry()
{
    if (m_storage) {
        if (m_validId != 0) {
            const int used = m_validId < 0 && m_linkPosition >= 0
                                 ? m_storage->insertLinkUR(m_item.get(), m_validId, m_linkPosition)
                                 : m_storage->insertUR(m_item.get(), m_validId);
            assertReport(used == m_validId, 14005, QStringLiteral("InsertMarkLinkAct::redo"));
        } else {
            // The first redo fixes the number; every later one uses it again.
            m_validId = m_storage->insertUR(m_item.get(), m_preferredId);
        }
    }
    noteTouched(m_item.get(), {m_item.get()});
}

void InsertMarkLinkAct::removeEntry()
{
    // A refused insert left nothing to take back.
    if (m_storage && m_validId != 0) {
        if (m_validId < 0) {
            // The position has to be read before delUR takes the link out of the record. Without a
            // record it becomes -1, and insertEntry then falls back to insertUR.
            const MarkRecord *record = m_storage->findMarkRecord(m_validId);
            m_linkPosition = record ? record->linkIndex(m_item.get()) : -1;
        }
        m_storage->delUR(m_validId, m_item.get());
    }
    noteTouched(m_item.get(), {m_item.get()});
}

void InsertMarkLinkAct::undo()
{
    removeEntry();
}

void InsertMarkLinkAct::redo()
{
    insertEntry();
}

// The entry exists already, so its number is passed as the valid one and the preferred number is
// 0. Undo and redo are those of the insert with their roles exchanged.
DeleteMarkLinkAct::DeleteMarkLinkAct(int validId, MLStorage *storage, QuillItem *item, UndoRedo *unit)
    : InsertMarkLinkAct(ActionKind::DeleteMarkLinkAct, storage, item, 0, validId, unit)
{
}

void DeleteMarkLinkAct::undo()
{
    insertEntry();
}

void DeleteMarkLinkAct::redo()
{
    removeEntry();
}

ChangeIntFieldQI::ChangeIntFieldQI(QuillItem *item, int column, int oldValue, int newValue, UndoRedo *unit)
    : Action(unit, ActionKind::ChangeIntFieldQI, 16, item)
    , m_column(column)
    , m_oldValue(oldValue)
    , m_newValue(newValue)
    , m_item(item)
{
    assertReport(item != nullptr, 14006, QStringLiteral("ChangeIntFieldCLVI1"));
    // Both ends count: -14 and -1 pass, while 0 and -15 are reported.
    assertReport(column >= -14 && column <= -1, 14007, QStringLiteral("ChangeIntFieldCLVI2"));
}

void ChangeIntFieldQI::store(int value)
{
    QuillItem *item = m_item.get();
    if (item)
        item->storeInt(m_column, value);
    noteTouched(item, {item});
}

void ChangeIntFieldQI::undo()
{
    store(m_oldValue);
}

void ChangeIntFieldQI::redo()
{
    store(m_newValue);
}

// Both texts are kept, at two bytes a character: an old text of 3 and a new one of 5 give 8 + 16 =
// 24, and 48 with the flat share.
ChangeStringFieldQI::ChangeStringFieldQI(QuillItem *item, int column, const QString &oldText,
                                         const QString &newText, UndoRedo *unit)
    : Action(unit, ActionKind::ChangeStringFieldQI, 8 + 2 * (oldText.size() + newText.size()), item)
    , m_column(column)
    , m_oldText(oldText)
    , m_newText(newText)
    , m_item(item)
{
    assertReport(item != nullptr, 0, QStringLiteral("ChangeStringFieldQI"));
}

void ChangeStringFieldQI::store(const QString &text)
{
    QuillItem *item = m_item.get();
    if (item) {
        item->setTextUR(m_column, text);
        reportModified(item->owner());
    }
    noteTouched(item, {item});
}

void ChangeStringFieldQI::undo()
{
    store(m_oldText);
}

void ChangeStringFieldQI::redo()
{
    store(m_newText);
}

InsertQI::InsertQI(QuillItem *item, QuillItem *parent, UndoRedo *unit)
    : Action(unit, ActionKind::InsertQI, 8, item)
    , m_parent(parent)
    , m_item(item)
{
    assertReport(item != nullptr, 96005, QStringLiteral("InsertQI"));
    assertReport(parent != nullptr, 96004, QStringLiteral("InsertQI1"));
}

// After an undo the theme stands under the limbo root and must be taken from there before it can
// get its parent back; on a first redo it is not in limbo and that step is skipped.
void InsertQI::redo()
{
    QuillItem *item = m_item.get();
    QuillItem *parent = m_parent.get();
    if (!item || !parent)
        return;
    QuillData *limbo = existingLimboTree();
    // The owner is tested for null first, or a theme without owner would match a limbo tree that
    // does not exist.
    if (item->owner() && item->owner() == limbo) {
        assertReport(limbo != nullptr, 14008, QStringLiteral("InsertCLVI::redo"));
        limbo->root()->takeUR(item);
    }
    parent->insertUR(item);
    reportModified(parent->owner());
    noteTouched(item, {item});
}

void InsertQI::undo()
{
    QuillItem *item = m_item.get();
    QuillItem *parent = m_parent.get();
    if (!item || !parent)
        return;
    parent->takeUR(item);
    limboRoot()->insertUR(item);
    // The parent's owner is told, since the theme itself now belongs to the limbo tree.
    reportModified(parent->owner());
    noteTouched(parent, {item});
}

// Reads the parent and the previous sibling from the theme, so it must be made while the theme
// still stands in its old place.
TakeQI::TakeQI(QuillItem *item, UndoRedo *unit)
    : Action(unit, ActionKind::TakeQI, 12, item)
    , m_prevSibling(previousOf(item))
    , m_parent(parentOf(item))
    , m_item(item)
{
    checkPlacedItem(item, 14009, "TakeQI", 14010, "TakeQI1");
}

void TakeQI::redo()
{
    QuillItem *item = m_item.get();
    QuillItem *parent = m_parent.get();
    if (!item || !parent)
        return;
    parent->takeUR(item);
    limboRoot()->insertUR(item);
    reportModified(parent->owner());
    noteTouched(parent, {item});
}

// Puts the theme back behind its old previous sibling. Only that sibling tells moveUR the place,
// so it must itself be back where it was, as it is when later steps are undone first.
void TakeQI::undo()
{
    QuillItem *item = m_item.get();
    QuillItem *parent = m_parent.get();
    if (!item || !parent)
        return;
    if (QuillItem *holder = item->parent())
        holder->takeUR(item);
    if (QuillItem *previous = m_prevSibling.get()) {
        // Recording is paused so that moveUR, called here as part of an undo, adds no step of its
        // own.
        const RecordingPause pause(parent->owner() ? parent->owner()->undoRedo() : nullptr);
        item->moveUR(previous);
    } else {
        // No previous sibling means the theme was the first child, so there is none to move it
        // behind.
        parent->insertUR(item);
    }
    reportModified(parent->owner());
    noteTouched(item, {item});
}

IncItemCounterQD::IncItemCounterQD(QuillData *document, UndoRedo *unit)
    : IncItemCounterQD(ActionKind::IncItemCounterQD, document, unit)
{
}

IncItemCounterQD::IncItemCounterQD(ActionKind kind, QuillData *document, UndoRedo *unit)
    : Action(unit, kind, 8)
    , m_document(document)
{
    assertReport(document != nullptr, 14014, QStringLiteral("IncItemCounterLLV"));
}

void IncItemCounterQD::increment()
{
    if (m_document)
        m_counter = m_document->incItemCounterUR();
}

void IncItemCounterQD::decrement()
{
    if (m_document)
        m_counter = m_document->decItemCounterUR();
}

void IncItemCounterQD::undo()
{
    decrement();
}

void IncItemCounterQD::redo()
{
    increment();
}

// Shares the counter handling of the increment and only exchanges the directions: undo counts up,
// redo counts down.
DecItemCounterQD::DecItemCounterQD(QuillData *document, UndoRedo *unit)
    : IncItemCounterQD(ActionKind::DecItemCounterQD, document, unit)
{
}

void DecItemCounterQD::undo()
{
    increment();
}

void DecItemCounterQD::redo()
{
    decrement();
}

// The two unnamed arguments are ignored; the old place is read from the theme, so the action must
// be made before the move.
MoveQI::MoveQI(QuillItem *item, QuillItem *, QuillItem *, QuillItem *target, UndoRedo *unit)
    : Action(unit, ActionKind::MoveQI, 16, item)
    , m_oldParent(parentOf(item))
    , m_oldPrevSibling(previousOf(item))
    , m_target(target)
    , m_item(item)
{
    checkPlacedItem(item, 96007, "MoveCLVI", 96006, "MoveCLVI1");
}

void MoveQI::redo()
{
    QuillItem *item = m_item.get();
    QuillItem *target = m_target.get();
    if (!item || !target)
        return;
    item->moveUR(target);
    // The target's parent stands for the receiving document and the old parent for the one left
    // behind, so a move between documents marks both as modified.
    reportModified(ownerOf(target->parent()), ownerOf(m_oldParent.get()));
    noteTouched(item, {item});
}

void MoveQI::undo()
{
    QuillItem *item = m_item.get();
    QuillItem *oldParent = m_oldParent.get();
    if (!item || !oldParent)
        return;
    // Read before the theme moves, because afterwards its parent is the old one again and the
    // document it leaves could no longer be told.
    QuillItem *current = item->parent();
    if (QuillItem *previous = m_oldPrevSibling.get()) {
        item->moveUR(previous);
    } else {
        if (current)
            current->takeUR(item);
        oldParent->insertUR(item);
    }
    reportModified(ownerOf(oldParent), ownerOf(current));
    noteTouched(item, {item});
}

SeriesMarker::SeriesMarker(UndoRedo *unit, ActionKind kind)
    : Action(unit, kind, 8)
{
    // The fingerprint only feeds a check that writes to the debug log; taking
    // it costs a walk over all marks and links, so it waits for the log.
    if (unit && unit->owner() && debugLogActive()) {
        m_checksum = unit->owner()->storage().identifierCrc();
        m_checksumTaken = true;
    }
}

// Compares only if the log was on when the marker was made and is on now; a marker made without
// the log has no fingerprint to compare.
void SeriesMarker::checkChecksum(const char *where) const
{
    if (!m_checksumTaken || !debugLogActive() || !m_undoRedo || !m_undoRedo->owner())
        return;
    const quint32 current = m_undoRedo->owner()->storage().identifierCrc();
    debugAssert(QString(), m_checksum == current, QString::fromLatin1(where), true);
}

BeginAct::BeginAct(UndoRedo *unit)
    : SeriesMarker(unit, ActionKind::BeginAct)
{
}

// Undo runs backwards through a series and reaches its beginning last, so the storage should then
// match the fingerprint taken before the first change. Redo meets this marker first, with nothing
// to check yet.
void BeginAct::undo()
{
    checkChecksum("BeginAct::undo()");
}

void BeginAct::redo()
{
}

EndAct::EndAct(int seriesLength, UndoRedo *unit)
    : SeriesMarker(unit, ActionKind::EndAct)
{
    m_name = QStringLiteral("End");
    m_seriesLength = seriesLength;
}

void EndAct::undo()
{
}

// The mirror of BeginAct: redo reaches the end last, when the storage should again be as it was
// after the series. Undo starts here and has nothing to compare.
void EndAct::redo()
{
    checkChecksum("EndAct::redo()");
}

SaveBeforeActionMLStorage::SaveBeforeActionMLStorage(MLStorage *storage, UndoRedo *unit)
    : SaveBeforeActionMLStorage(ActionKind::SaveBeforeActionMLStorage, storage, unit)
{
}

// The snapshot is taken at once, so the moment of construction decides which state is kept. If the
// copy reports 500, the size becomes 24 + 4 + 500 = 528.
SaveBeforeActionMLStorage::SaveBeforeActionMLStorage(ActionKind kind, MLStorage *storage, UndoRedo *unit)
    : Action(unit, kind, 4)
    , m_snapshot(std::make_unique<MLStorage>())
    , m_storage(storage)
{
    // The copy's size is known once it is made.
    if (storage)
        m_size += storage->copyUR(m_snapshot.get());
}

// Defaulted here, where mlstorage.h is included, because deleting the snapshot needs the complete
// type.
SaveBeforeActionMLStorage::~SaveBeforeActionMLStorage() = default;

// Copies the snapshot over the live storage with recording paused, so that restoring adds no new
// steps. The snapshot stays, and the same action can restore again.
void SaveBeforeActionMLStorage::restore()
{
    if (!m_storage)
        return;
    const RecordingPause pause(m_undoRedo);
    m_snapshot->copyUR(m_storage);
}

void SaveBeforeActionMLStorage::undo()
{
    restore();
}

// Nothing to do on the way forward: the state before the change is already in place when redo gets
// here.
void SaveBeforeActionMLStorage::redo()
{
}

// Made after the change, so its snapshot holds the new state. Redo restores that one, while undo
// leaves the work to the snapshot taken before the change.
SaveAfterActionMLStorage::SaveAfterActionMLStorage(MLStorage *storage, UndoRedo *unit)
    : SaveBeforeActionMLStorage(ActionKind::SaveAfterActionMLStorage, storage, unit)
{
}

void SaveAfterActionMLStorage::undo()
{
}

void SaveAfterActionMLStorage::redo()
{
    restore();
}
