// The operations that create themes and change the shape of the tree. Each
// user command is one undo series inside the edit bracket, so that one undo
// restores the whole tree as it was.

#include "quilldata.h"

#include "diagnostics.h"
#include "foreignhtml.h"
#include "settings.h"
#include "textutils.h"
#include "undoredo.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The series of the moves and of inserting links runs under the watchdog.
class WatchedSeries
{
public:
    // The constructor opens the series and the destructor closes it, so each user of this class
    // puts it in an inner block: the series must end before endEditTree closes the bracket around
    // it. The global functions are named with :: because they take the undo unit directly; both
    // get the same true, so opening and closing match.
    explicit WatchedSeries(UndoRedo *unit) : m_unit(unit) { ::beginUndoSeries(m_unit, true); }
    ~WatchedSeries() { ::endUndoSeries(m_unit, true); }
    WatchedSeries(const WatchedSeries &) = delete;
    WatchedSeries &operator=(const WatchedSeries &) = delete;

private:
    UndoRedo *m_unit;
};

// A copy of the child list, taken before the children are moved. Walking nextSibling() during the
// moves would go astray, since a moved child already has the siblings of its new place.
QList<QuillItem *> childrenOf(const QuillItem *theme)
{
    QList<QuillItem *> children;
    for (QuillItem *child = theme->firstChild(); child; child = child->nextSibling())
        children.append(child);
    return children;
}

} // namespace

// The new theme becomes the first child of the parent; callers that want another place move it
// afterwards. The item counter goes up here and comes down again in deleteThemeWithoutSubthemes,
// so both have to stay in step.
QuillItem *QuillData::createTopChild(QuillItem *parent, const QString &name, const QString &text)
{
    if (!parent) {
        assertReport(false, 0, QStringLiteral("createTopChild"));
        return nullptr;
    }
    // normalizeSpaces works in place, so the constant arguments are copied first.
    QString cleanName = name;
    QString cleanText = text;
    normalizeSpaces(cleanName);
    normalizeSpaces(cleanText);
    beginEditTree();
    beginUndoSeries();
    auto *item = new QuillItem(this);
    parent->insert(item);
    incItemCounter();
    item->setText(QuillItem::colName, cleanName, true);
    item->setText(QuillItem::colText, cleanText, true);
    setDateCreation(item, currentLocalDate());
    endUndoSeries();
    endEditTree(true);
    return item;
}

// Puts a theme read from a source directly behind a given sibling. Whether it can be undone
// depends on the recording state at the time of the call.
QuillItem *QuillData::createLoadedTheme(QuillItem *parent, QuillItem *after)
{
    if (!parent) {
        assertReport(false, 0, QStringLiteral("createLoadedTheme"));
        return nullptr;
    }
    // A recorded insert has to go through createTopChild, which places the theme first; a second
    // recorded step then brings it behind its sibling. Without a sibling it stays first.
    if (isRecording()) {
        QuillItem *theme = createTopChild(parent, QString(), QString());
        if (after)
            theme->moveItem(after);
        return theme;
    }
    // The unrecorded way goes straight to the final place and sets no texts and no creation date.
    // The counter still has to be raised, because a later delete lowers it for this theme as for
    // others.
    auto *item = new QuillItem(this);
    parent->insertUR(item, after);
    incItemCounter();
    return item;
}

// Unlike createTopChild, this takes a null parent quietly and returns null without a report, so
// callers can pass the result of findMark unchecked.
QuillItem *QuillData::insertTopChild(QuillItem *parent, const QString &name, const QString &text)
{
    if (!parent)
        return nullptr;
    beginEditTree();
    QuillItem *item = createTopChild(parent, name, text);
    endEditTree(true);
    return item;
}

// Returns false and changes nothing when a Trash is already set, or when there is no root or no
// main window. The pause lasts to the end of the function, so the date set last is not recorded
// either.
bool QuillData::createTrash()
{
    if (m_trashItem || !m_root || !mainWindow())
        return false;
    // Not recorded: an undo that took the Trash away would leave the document
    // pointing at a theme outside its tree.
    const RecordingPause pause(m_undoRedo);
    beginEditTree();
    QuillItem *trash = insertTopChild(m_root, tr("Trash"), QLatin1String(trashMarker));
    trash->setTrash(true);
    // From here on trashInTree finds the theme, and deletes that use the Trash move into it.
    m_trashItem = trash;
    setDateCreation(trash, currentLocalDate());
    endEditTree(true);
    return true;
}

void QuillData::setTrashEnabled(bool on)
{
    if (!m_settings || !mainWindow() || isTrashEnabled() == on)
        return;
    if (on) {
        createTrash();
        return;
    }
    QuillItem *trash = m_trashItem;
    if (!trash)
        return;
    beginEditTree();
    beginUndoSeries();
    // Takes off the marker text that createTrash gave the theme as its description.
    setItemDescription(trash, QString(), true);
    // Dropped before the delete below, so that the document no longer treats the theme as its
    // Trash, whether it is removed or stays.
    m_trashItem = nullptr;
    // A Trash with themes in it stays, as an ordinary theme of the tree.
    if (!trash->firstChild()) {
        int answer = -1;
        // With useTrash false the delete skips trashStep, so the question about removing themes
        // forever is not asked.
        deleteItem(trash, false, &answer);
    }
    endUndoSeries();
    endEditTree(true);
}

// The name stays empty unless the setting is nonzero; then it is the current date and time.
QuillItem *QuillData::insertNewTheme(QuillItem *parent)
{
    QuillItem *item = insertTopChild(parent, QString(), QString());
    if (!item)
        return nullptr;
    if (m_settings && m_settings->iValue(sidmnDefaultThemesName) != 0)
        setThemeName(item, dateTimeText(QDateTime::currentDateTime()));
    initNewThemeType(item);
    return item;
}

QuillItem *QuillData::insertThemeBeside(QuillItem *theme, bool above)
{
    if (!theme || !theme->parent())
        return nullptr;
    // Read before the insert. The new theme arrives as first child, so for a theme that was first
    // prevSibling() would afterwards return the new one. Above B in A, B the order is first new,
    // A, B and then, behind A, it is A, new, B.
    QuillItem *previous = theme->prevSibling();
    beginEditTree();
    beginUndoSeries();
    QuillItem *item = insertNewTheme(theme->parent());
    // A new theme above the first child stays first.
    if (!above)
        moveItem(item, theme);
    else if (previous)
        moveItem(item, previous);
    endUndoSeries();
    endEditTree(true);
    return item;
}

QuillItem *QuillData::insertThemeAbove(QuillItem *theme)
{
    return insertThemeBeside(theme, true);
}

QuillItem *QuillData::insertThemeBelow(QuillItem *theme)
{
    return insertThemeBeside(theme, false);
}

// Puts the theme directly behind another one, changing the parent if needed. False means that
// nothing was moved; a theme asked to follow itself counts as done. No series or edit bracket is
// opened here, so a caller that makes several moves has to supply them.
bool QuillData::moveItem(QuillItem *theme, QuillItem *after)
{
    if (theme == after)
        return true;
    if (!theme || !after) {
        assertReport(false, 18015, QStringLiteral("LinkListView::moveItem"));
        return false;
    }
    theme->prefetchNeighbours(after);
    QuillItem *fromParent = theme->parent();
    QuillItem *toParent = after->parent();
    // There is no place after a detached theme, nor inside the moved branch.
    if (!fromParent || !toParent || theme->isAncestorOf(after))
        return false;
    // Moves within one mark are allowed even in a closed coded branch. Only a move from one mark
    // to another is refused when either end lies in such a branch.
    QuillItem *fromMark = findMark(fromParent);
    QuillItem *toMark = findMark(toParent);
    if (fromMark != toMark && (isInClosedCodedBranch(fromMark) || isInClosedCodedBranch(toMark)))
        return false;
    // Sent after the last check, so listeners hear only of moves that are carried out, while the
    // theme is still in its old place.
    emit beforeMoveItem(theme);
    theme->moveItem(after);
    return true;
}

bool QuillData::takeItem(QuillItem *theme)
{
    if (!theme || !theme->parent())
        return false;
    beginEditTree();
    beginUndoSeries();
    theme->parent()->takeItem(theme);
    endUndoSeries();
    endEditTree(true);
    return true;
}

// The ordinary move, which respects closed coded branches at both ends. Only the rescue of marks
// and links during a delete asks moveToParent to let a theme out of one.
bool QuillData::takeItemAndInsertItem(QuillItem *theme, QuillItem *newParent)
{
    return moveToParent(theme, newParent, false);
}

// The theme becomes the first child of the new parent. The new parent may be the present one,
// which is how a theme is brought to the front of its siblings. The last argument lifts only the
// check on the branch being left; entering a closed coded branch from another mark is still
// refused.
bool QuillData::moveToParent(QuillItem *theme, QuillItem *newParent, bool outOfClosedBranch)
{
    if (!theme) {
        assertReport(false, 18013, QStringLiteral("takeItemAndInsertItem1"));
        return false;
    }
    if (!newParent) {
        assertReport(false, 18014, QStringLiteral("takeItemAndInsertItem2"));
        return false;
    }
    QuillItem *oldParent = theme->parent();
    // Without a parent the take does nothing and the insert would hang the
    // theme in two places; inside its own branch it would be cut off the tree.
    if (!oldParent || newParent == theme || theme->isAncestorOf(newParent))
        return false;
    // Both marks are looked up before the take, while the theme still has its old parent, so a
    // refusal leaves the tree untouched.
    QuillItem *oldMark = findMark(oldParent);
    QuillItem *newMark = findMark(newParent);
    if (oldMark != newMark && ((!outOfClosedBranch && isInClosedCodedBranch(oldMark)) || isInClosedCodedBranch(newMark)))
        return false;
    beginEditTree();
    beginUndoSeries();
    oldParent->willInsertAfterTakeChild(true);
    takeItem(theme);
    newParent->willInsertAfterTakeChild(true);
    newParent->insert(theme);
    if (!m_isLoad)
        emit updateHeaderWidth(theme);
    endUndoSeries();
    endEditTree(true);
    return true;
}

// True means that there were children to move, not that each one went: a refused child stays
// behind. Each goes in as first child, so A, B, C arrive as C, B, A ahead of the children already
// there.
bool QuillData::moveChildrenInto(QuillItem *from, QuillItem *to)
{
    if (!from || !to || !from->firstChild())
        return false;
    beginEditTree();
    beginUndoSeries();
    for (QuillItem *child : childrenOf(from))
        takeItemAndInsertItem(child, to);
    endUndoSeries();
    endEditTree(true);
    return true;
}

void QuillData::moveItemUp(QuillItem *theme)
{
    if (!theme || !theme->parent())
        return;
    beginEditTree();
    {
        const WatchedSeries series(m_undoRedo);
        // In A, B, C moving C up puts it behind A, which gives A, C, B. Moving B up finds nothing
        // before A, so B is taken out and inserted as first child. A first theme stays where it
        // is.
        if (QuillItem *previous = theme->prevSibling()) {
            // No move puts a theme first: that takes a take and an insert.
            if (QuillItem *beforePrevious = previous->prevSibling())
                moveItem(theme, beforePrevious);
            else
                takeItemAndInsertItem(theme, theme->parent());
        }
    }
    endEditTree(true);
}

void QuillData::moveItemDown(QuillItem *theme)
{
    if (!theme || !theme->parent())
        return;
    beginEditTree();
    {
        const WatchedSeries series(m_undoRedo);
        // Going behind the next sibling swaps the two; a last theme has none and stays.
        if (QuillItem *next = theme->nextSibling())
            moveItem(theme, next);
    }
    endEditTree(true);
}

// Makes the theme a sibling of the given parent, directly behind it or directly before it. Before
// it means behind the parent's previous sibling or, when there is none, first in the grandparent.
void QuillData::moveItemLeft(QuillItem *theme, QuillItem *parent, bool before)
{
    // The root's children have nowhere further left to go.
    if (!theme || !parent || !parent->parent())
        return;
    beginEditTree();
    {
        const WatchedSeries series(m_undoRedo);
        if (!before) {
            moveItem(theme, parent);
        } else if (QuillItem *previous = parent->prevSibling()) {
            moveItem(theme, previous);
        } else {
            takeItemAndInsertItem(theme, parent->parent());
        }
    }
    endEditTree(true);
}

// Wraps the theme in a new one that takes over its place: A, T, B becomes A, W, B with T inside W.
// The wrapper is returned even when the theme was refused entry to it.
QuillItem *QuillData::moveItemRight(QuillItem *theme)
{
    if (!theme || !theme->parent())
        return nullptr;
    // Read before the wrapper exists, since the wrapper is inserted first and would otherwise be
    // found as the previous sibling of a first theme.
    QuillItem *previous = theme->prevSibling();
    QuillItem *wrapper = nullptr;
    beginEditTree();
    {
        const WatchedSeries series(m_undoRedo);
        wrapper = insertNewTheme(theme->parent());
        if (previous)
            moveItem(wrapper, previous);
        takeItemAndInsertItem(theme, wrapper);
    }
    endEditTree(true);
    return wrapper;
}

bool QuillData::moveItemInto(QuillItem *theme, QuillItem *target)
{
    if (!theme || !target)
        return false;
    if (isInBranchOfMark(target, theme)) {
        cannotDoIt(mainWindow());
        return false;
    }
    beginEditTree();
    beginUndoSeries();
    // The theme goes into the mark that findMark gives for the target, so dropping it on a link
    // fills the mark and not the link.
    const bool moved = takeItemAndInsertItem(theme, findMark(target));
    endUndoSeries();
    endEditTree(true);
    return moved;
}

bool QuillData::allChildrenAsSibling(QuillItem *theme)
{
    if (!theme)
        return false;
    if (theme->isLink() || !theme->parent()) {
        cannotDoIt(mainWindow());
        return false;
    }
    beginEditTree();
    beginUndoSeries();
    // Each child goes behind the last one moved, which keeps their order: T with children a and b,
    // followed by U, becomes T, a, b, U.
    QuillItem *after = theme;
    for (QuillItem *child : childrenOf(theme)) {
        // A refused child stays; the next one follows the last one moved.
        if (moveItem(child, after))
            after = child;
    }
    endUndoSeries();
    endEditTree(true);
    return true;
}

// Gathers the siblings of the theme into its mark, ahead of the children already there and in
// their old order. The theme is first brought to the front of its parent.
void QuillData::menuAllSiblingsInto(QuillItem *theme)
{
    QuillItem *parent = theme ? theme->parent() : nullptr;
    if (!parent)
        return;
    beginEditTree();
    beginUndoSeries();
    if (parent->firstChild() != theme)
        takeItemAndInsertItem(theme, parent);
    assertReport(parent->firstChild() == theme, 18003, QStringLiteral("menuAllSiblingsInto"));
    // Copied after the theme went to the front. The list holds the theme too, so the loop below
    // has to skip it.
    const QList<QuillItem *> siblings = childrenOf(parent);
    // The anchor stands first in the mark, so that every sibling can follow it
    // ahead of the mark's own children; it goes at the end.
    QuillItem *anchor = insertTopChild(findMark(theme), QString(), QString());
    if (anchor) {
        QuillItem *after = anchor;
        for (QuillItem *sibling : siblings) {
            if (sibling != theme && moveItem(sibling, after))
                after = sibling;
        }
        // The anchor has no children and was only a placeholder, so it is removed directly,
        // without the Trash or any question.
        deleteThemeWithoutSubthemes(anchor);
    }
    endUndoSeries();
    endEditTree(true);
}

// Reduces a list to live themes in list order, without duplicates and without themes inside
// another listed one, since those travel with their ancestor. For B, A, B with B inside A only A
// is left.
MarkedTreeItemList QuillData::checkedMarkedList(const MarkedTreeItemList &list) const
{
    MarkedTreeItemList checked;
    if (list.isEmpty() || !m_root)
        return checked;
    QSet<const QuillItem *> wanted;
    for (const QuillItem *theme : list)
        wanted.insert(theme);
    // Found by comparing pointers only, so an entry whose theme is gone is never followed.
    QSet<const QuillItem *> inTree;
    // The walk ends early once each wanted theme has been found.
    for (QuillItem *node = m_root; node && inTree.size() < wanted.size(); node = node->nextInBranch(m_root)) {
        if (wanted.contains(node))
            inTree.insert(node);
    }
    QSet<const QuillItem *> taken;
    for (QuillItem *theme : list) {
        if (!inTree.contains(theme) || taken.contains(theme))
            continue;
        bool insideAnother = false;
        // Following parents is possible here because the entry has just been found in the tree.
        // The test uses the full set of found themes, so an ancestor counts even when it comes
        // later in the list.
        for (const QuillItem *up = theme->parent(); up && !insideAnother; up = up->parent())
            insideAnother = inTree.contains(up);
        if (insideAnother)
            continue;
        taken.insert(theme);
        checked.append(theme);
    }
    return checked;
}

void QuillData::pasteList(MarkedTreeItemList *markedItemList, QuillItem *curItem)
{
    if (!markedItemList)
        return;
    const MarkedTreeItemList themes = checkedMarkedList(*markedItemList);
    QuillItem *target = findMark(curItem);
    // All themes are checked before the first one moves, so one impossible paste cancels the whole
    // command and leaves the marked list as it was. The current theme and its mark are both
    // tested, because for a link they can lie in different branches.
    for (QuillItem *theme : themes) {
        if (isInBranch(curItem, theme) || (target && (target == theme || theme->isAncestorOf(target)))) {
            cannotDoIt(mainWindow());
            return;
        }
    }
    beginEditTree();
    beginUndoSeries();
    if (!target) {
        ::endUndoSeries(m_undoRedo, true);
        endEditTree(true);
        cannotDoIt(mainWindow());
        return;
    }
    // Last to first, each as the first child: they end in list order.
    for (int i = themes.size() - 1; i >= 0; --i)
        takeItemAndInsertItem(themes.at(i), target);
    markedItemList->clear();
    endUndoSeries();
    endEditTree(true);
}

// The link is created as first child and then moved, as no call creates it elsewhere. The
// neighbour it has to follow is read before the insert; without a neighbour, first is already the
// right place. Returns null when there is no mark to insert into.
QuillItem *QuillData::insertLinkTheme(QuillItem *target, int placement)
{
    switch (placement) {
    case LinkAsFirstChild:
        return insertTopChild(findMark(target), QString(), QString());
    case LinkAbove: {
        QuillItem *previous = target->prevSibling();
        QuillItem *link = insertTopChild(findMark(target->parent()), QString(), QString());
        if (link && previous)
            moveItem(link, previous);
        return link;
    }
    case LinkBelow: {
        QuillItem *link = insertTopChild(findMark(target->parent()), QString(), QString());
        if (link)
            moveItem(link, target);
        return link;
    }
    default: {
        QuillItem *mark = findMark(target);
        // In an empty mark this is null. Read after the insert, it would be the new link itself.
        QuillItem *last = mark ? mark->lastChild() : nullptr;
        QuillItem *link = insertTopChild(mark, QString(), QString());
        if (link && last)
            moveItem(link, last);
        return link;
    }
    }
}

QList<QuillItem *> QuillData::insertLinks(const QList<QuillItem *> &sources, const QStringList &names,
                                          QuillItem *target, int placement)
{
    QList<QuillItem *> links;
    // The root has no place above or below it.
    if (!target || ((placement == LinkAbove || placement == LinkBelow) && !target->parent()))
        return links;
    beginEditTree();
    {
        const WatchedSeries series(m_undoRedo);
        for (int i = 0; i < sources.size(); ++i) {
            QuillItem *source = sources.at(i);
            if (!source)
                continue;
            // A mark carries a positive number and its links the same number negated. The absolute
            // value lets a link serve as source: from -7 comes 7, and the new link gets -7, so it
            // belongs to the same mark.
            int number = qAbs(source->getMarkLinkId());
            // A source without a number becomes a mark first: the storage gives out the number,
            // which is then set on the theme.
            if (number == 0) {
                number = m_storage.insert(source, nullptr, 0);
                setMarkLinkId(source, number);
            }
            if (number <= 0)
                continue;
            beginEditTree();
            QuillItem *link = insertLinkTheme(target, placement);
            if (link) {
                initNewThemeType(link);
                // Names go by the position of the source, and a skipped source still uses up its
                // name. A list that is too short gives an empty name.
                setThemeName(link, names.value(i));
            }
            endEditTree(true);
            if (!link)
                continue;
            // The link needs both steps: the storage entry is what nextLink finds from the mark,
            // and the number on the theme is what leads to that entry when the link is deleted.
            m_storage.insert(link, nullptr, -number);
            setMarkLinkId(link, -number);
            links.append(link);
        }
    }
    endEditTree(true);
    return links;
}

// Sorts the direct children by name without regard to case; deeper levels keep their order. Moves
// within one parent stay in one mark, so moveItem does not refuse them for a closed coded branch.
void QuillData::sortChildren(QuillItem *parent, bool ascending)
{
    if (!parent || !parent->firstChild())
        return;
    struct Entry
    {
        QString key;
        QuillItem *theme;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(parent->childCount()));
    for (QuillItem *child = parent->firstChild(); child; child = child->nextSibling())
        entries.push_back({child->getText(QuillItem::colName).toLower(), child});
    // The order a selection sort gives that takes the first of equal names:
    // a stable sort on names compared by UTF-16 code units, each lowered once.
    std::stable_sort(entries.begin(), entries.end(), [ascending](const Entry &a, const Entry &b) {
        return ascending ? a.key < b.key : b.key < a.key;
    });
    beginUndoSeries();
    // No move puts a theme first: the first one goes behind the current first
    // child, which then goes behind it.
    QuillItem *first = parent->firstChild();
    // From C, B, A, sorted upwards, A goes behind C and then C behind A, which gives A, C, B. From
    // B, A the first move is not needed, as A already follows B.
    QuillItem *placed = entries.front().theme;
    if (placed != first) {
        if (first->nextSibling() != placed)
            moveItem(placed, first);
        moveItem(first, placed);
    }
    // Everything up to the placed theme is in its final order. A theme that already follows it is
    // not moved, so sorted children cause no moves at all.
    for (size_t i = 1; i < entries.size(); ++i) {
        QuillItem *theme = entries[i].theme;
        if (placed->nextSibling() != theme)
            moveItem(theme, placed);
        placed = theme;
    }
    endUndoSeries();
}
