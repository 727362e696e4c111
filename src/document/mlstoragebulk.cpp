// The bulk operations of the registry that the loader uses: packing,
// appending, merging and moving all records.
//
// The records live in a map by number. What the numbering of packed records
// calls the array part is the records up to arrayCount: packing makes every
// kept record an array record, numbered 1 to n in the order of the chain
// (ascending numbers). Appending lets the other registry's records follow
// this one's, whatever their numbers, and packs that sequence at once.
//
// Under a recording unit the bulk changes of a document's registry are
// undone and redone whole, by copies of the registry in the series.

#include "mlstorage.h"

#include "action.h"
#include "diagnostics.h"
#include "quilldata.h"
#include "quillitem.h"
#include "undoredo.h"

#include <initializer_list>
#include <iterator>

namespace {

bool isRecording(const UndoRedo *unit)
{
    return unit && unit->isEnabled();
}

// A registry without a document is a temporary one that the operation
// outlives: no action may point at it.
UndoRedo *unitOn(const MLStorage *registry, UndoRedo *unit)
{
    return registry->document() ? unit : nullptr;
}

// A copy of a registry kept in the history. It holds the themes it names,
// so that none of them is deleted while an undo may put it back.
template <typename Snapshot>
class HeldSnapshot : public Snapshot
{
public:
    HeldSnapshot(MLStorage *registry, UndoRedo *unit)
        : Snapshot(registry, unit)
    {
        for (const MarkRecord *record = registry->firstRecord(); record; record = registry->nextRecord(record)) {
            hold(record->mark);
            for (const LinkNode *node = record->links; node; node = node->next)
                hold(node->item);
        }
    }

private:
    void hold(QuillItem *theme)
    {
        if (theme)
            m_held.push_back(std::make_unique<ThemeRef>(theme));
    }

    std::vector<std::unique_ptr<ThemeRef>> m_held;
};

// The registries of a document that a bulk change touches, copied into the
// series before and after it: an undo puts each back as it was, a redo as
// it became. The themes' numbers follow through their own recorded changes.
class BulkSnapshots
{
public:
    BulkSnapshots(UndoRedo *unit, std::initializer_list<MLStorage *> registries)
        : m_unit(unit)
    {
        if (!isRecording(unit))
            return;
        for (MLStorage *registry : registries) {
            if (registry && registry->document() && registry->document()->undoRedo() == unit)
                m_registries.push_back(registry);
        }
        for (MLStorage *registry : m_registries)
            pushOrDiscard(m_unit, std::make_unique<HeldSnapshot<SaveBeforeActionMLStorage>>(registry, m_unit));
    }
    ~BulkSnapshots()
    {
        // The registry already is as the copy says: its redo need not run now.
        for (MLStorage *registry : m_registries)
            pushOrDiscard(m_unit, std::make_unique<HeldSnapshot<SaveAfterActionMLStorage>>(registry, m_unit));
    }
    BulkSnapshots(const BulkSnapshots &) = delete;
    BulkSnapshots &operator=(const BulkSnapshots &) = delete;

private:
    UndoRedo *m_unit;
    std::vector<MLStorage *> m_registries;
};

} // namespace

MLStorage::RecordChain MLStorage::takeRecords()
{
    RecordChain chain;
    chain.reserve(m_records.size());
    for (auto &entry : m_records)
        chain.push_back(std::move(entry.second));
    m_records.clear();
    m_arrayCount = 0;
    return chain;
}

MarkRecord *MLStorage::recordAfter(int number) const
{
    const auto after = m_records.upper_bound(number);
    return after == m_records.end() ? nullptr : after->second.get();
}

void MLStorage::packChain(RecordChain chain)
{
    struct Renumbering
    {
        QuillItem *theme;
        int number;
    };
    std::vector<Renumbering> renumbered;
    bool linksWithoutMark = false;
    bool marksWithoutLinks = false;
    std::map<int, std::unique_ptr<MarkRecord>> packed;
    for (auto &record : chain) {
        if (!record->mark) {
            while (record->hasLinks()) {
                renumbered.push_back({record->takeFirstLink(), 0});
                linksWithoutMark = true;
            }
            continue;
        }
        if (!record->hasLinks()) {
            renumbered.push_back({record->mark, 0});
            marksWithoutLinks = true;
            continue;
        }
        const int number = int(packed.size()) + 1;
        record->id = number;
        renumbered.push_back({record->mark, number});
        for (LinkNode *node = record->links; node; node = node->next)
            renumbered.push_back({node->item, -number});
        packed.emplace(number, std::move(record));
    }
    m_records = std::move(packed);
    m_arrayCount = int(m_records.size());
    chain.clear();
    HeldThemes held;
    for (const Renumbering &change : renumbered)
        held.hold(change.theme);
    // The themes learn their numbers once the registry is whole again. A theme
    // that already carries its number is not told: every telling is an undo step.
    for (const Renumbering &change : renumbered) {
        if (!m_destroying && change.theme && change.theme->getMarkLinkId() != change.number)
            emit idChanged(change.theme, change.number);
    }
    if (linksWithoutMark || marksWithoutLinks) {
        QString text;
        if (linksWithoutMark)
            text += tr("Links without mark\n");
        if (marksWithoutLinks)
            text += tr("Marks without links\n");
        showError(text);
    }
}

void MLStorage::pack()
{
    packChain(takeRecords());
}

void MLStorage::appendStorage(MLStorage *other, UndoRedo *unit)
{
    if (!other || other == this)
        return;
    if (other->m_arrayCount != 0) {
        showError(tr("Insert storage with array"));
        return;
    }
    if (other->m_records.empty())
        return;
    UndoRedo *u = unitFor(unit);
    beginUndoSeries(u, false);
    {
        const BulkSnapshots snapshots(u, {this, other});
        RecordChain chain = takeRecords();
        RecordChain appended = other->takeRecords();
        chain.insert(chain.end(), std::make_move_iterator(appended.begin()), std::make_move_iterator(appended.end()));
        packChain(std::move(chain));
    }
    endUndoSeries(u, false);
}

MLStorage *MLStorage::move(MLStorage *target, UndoRedo *unit)
{
    assertReport(target != nullptr, 17001, QStringLiteral("MLStorage::move"));
    if (!target || target == this)
        return target;
    UndoRedo *u = unitFor(unit);
    beginUndoSeries(u, false);
    {
        const BulkSnapshots snapshots(u, {this, target});
        if (!target->m_records.empty() || target->m_arrayCount != 0)
            target->clear(unit);
        target->m_records = std::move(m_records);
        target->m_arrayCount = m_arrayCount;
        m_records.clear();
        m_arrayCount = 0;
    }
    endUndoSeries(u, false);
    return target;
}

void MLStorage::mergeStorage(MLStorage *other, UndoRedo *unit, const QList<QuillItem *> *placeholders)
{
    if (!other || other == this)
        return;
    UndoRedo *u = unitFor(unit);
    // Links move between the registries while the walk goes on.
    HeldThemes held;
    const auto holdAll = [&held](const MLStorage *registry) {
        for (const MarkRecord *record = registry->firstRecord(); record; record = registry->nextRecord(record))
            held.holdRecord(record);
    };
    holdAll(this);
    holdAll(other);
    beginUndoSeries(u, false);
    UndoRedo *here = unitOn(this, unit);
    UndoRedo *there = unitOn(other, unit);
    const auto placeholderFor = [placeholders](int number) {
        return placeholders ? QuillData::findInListByNumber(*placeholders, number) : nullptr;
    };
    // Takes a link out of the other registry's record; a link that stays
    // there would come back for ever, so it ends the loop that removes it.
    // Taking the last link of a record without mark frees the record, so the
    // loops find it again by number on every pass.
    const auto takeFromOther = [other, there](int number, QuillItem *link) {
        other->deleteEntry(-number, there, link);
        const MarkRecord *record = other->findMarkRecord(number);
        const bool taken = !record || !record->findLink(link);
        assertReport(taken, 17013, QStringLiteral("MLStorage::mergeStorage"));
        return taken;
    };
    for (MarkRecord *record = other->firstRecord(); record;) {
        const int r = record->id;
        if (!record->mark) {
            // Links to a mark that the loaded text does not hold join the mark
            // of this registry, or take their placeholders' places. The
            // placeholders carry the numbers as they are now, which a pack may
            // have changed since the text was written: with them the text's
            // number is not looked up, and a link without one becomes ordinary.
            if (placeholders || markItem(r)) {
                while ((record = other->findMarkRecord(r)) && record->links) {
                    QuillItem *link = record->links->item;
                    QuillItem *placeholder = placeholderFor(-r);
                    const int number = placeholder ? placeholder->getMarkLinkId() : -r;
                    if (!takeFromOther(r, link))
                        break;
                    if (placeholders && !placeholder)
                        continue;
                    emit idChanged(link, insert(link, here, number));
                    if (placeholder)
                        deleteEntry(number, here, placeholder);
                }
            }
        } else if (!record->links || placeholders) {
            QuillItem *mark = record->mark;
            QuillItem *markPlaceholder = placeholderFor(r);
            if (!markPlaceholder) {
                // A loaded mark without links, or one whose placeholder is missing, becomes ordinary.
                other->deleteEntry(r, there, mark);
            } else {
                const int b = markPlaceholder->getMarkLinkId();
                replaceMarkItem(b, here, markPlaceholder, mark);
                other->replaceMarkItem(r, there, mark, markPlaceholder);
                emit idChanged(markPlaceholder, r);
                emit idChanged(mark, b);
                QuillItem *linkPlaceholder = record->links ? placeholderFor(-r) : nullptr;
                if (linkPlaceholder) {
                    const int c = linkPlaceholder->getMarkLinkId();
                    QuillItem *first = record->links->item;
                    replaceMarkItem(c, here, linkPlaceholder, first);
                    other->replaceMarkItem(-r, there, first, linkPlaceholder);
                    emit idChanged(linkPlaceholder, -r);
                    emit idChanged(first, c);
                    while ((record = other->findMarkRecord(r)) && record->links && record->links->next) {
                        QuillItem *further = record->links->next->item;
                        if (!takeFromOther(r, further))
                            break;
                        emit idChanged(further, insert(further, here, c));
                    }
                }
                // Whatever links the record still holds become ordinary themes with the placeholder.
                other->deleteEntry(r, there, markPlaceholder);
            }
        }
        record = other->recordAfter(r);
    }
    appendStorage(other, unit);
    if (placeholders) {
        for (QuillItem *placeholder : *placeholders) {
            if (placeholder && placeholder->getMarkLinkId() != 0)
                deleteEntry(placeholder->getMarkLinkId(), here, placeholder);
        }
    }
    endUndoSeries(u, false);
}
