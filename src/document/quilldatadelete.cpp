// Deleting themes: into the Trash while it is enabled, for good from inside
// it or without it. Every delete is one undo series, so one undo brings the
// whole branch back with its marks and links.

#include "quilldata.h"

#include "diagnostics.h"
#include "limbotree.h"
#include "loadsession.h"
#include "reminderscheduler.h"
#include "undoredo.h"

#include <QSet>
#include <QScopedValueRollback>

#include <deque>

namespace {

// What the Trash makes of a delete.
enum TrashStep { TrashRefuses, MovedToTrash, DeleteForGood };

// Keeps a theme in its place while the themes around it are deleted, and
// lets it go again only when this holder set the guard.
class PlaceGuard
{
public:
    explicit PlaceGuard(QuillItem *theme = nullptr) { hold(theme); }
    ~PlaceGuard() { release(); }
    PlaceGuard(const PlaceGuard &) = delete;
    PlaceGuard &operator=(const PlaceGuard &) = delete;

    void hold(QuillItem *theme)
    {
        release();
        if (theme && !theme->getTemporaryInt(QuillItem::bitDeleteGuard)) {
            theme->setTemporaryBit(QuillItem::bitDeleteGuard, true);
            m_theme = theme;
        }
    }
    void release()
    {
        if (m_theme)
            m_theme->setTemporaryBit(QuillItem::bitDeleteGuard, false);
        m_theme = nullptr;
    }

private:
    QuillItem *m_theme = nullptr;
};

} // namespace

void QuillData::askDeleteLinks(QuillItem *mark, int *answer)
{
    if (m_deleteLinksAnswer == 0) {
        const bool yes = askQuestion(tr("Marks will be deleted. Delete their Links?"), mainWindow());
        m_deleteLinksAnswer = yes ? 1 : -1;
    }
    if (m_deleteLinksAnswer == 1)
        deleteLinksOfMark(mark, answer);
}

bool QuillData::isLiveInTree(const QuillItem *theme) const
{
    for (const QuillItem *up = theme; up; up = up->parent()) {
        if (up == m_root)
            return true;
    }
    return false;
}

QuillItem *QuillData::trashInTree() const
{
    // An undo can take the Trash out with a branch around it; then nothing goes into it.
    return m_trashItem && isLiveInTree(m_trashItem) ? m_trashItem : nullptr;
}

int QuillData::trashStep(QuillItem *theme, QuillItem *trash, int *answer)
{
    if (theme == trash)
        return TrashRefuses;
    if (theme->parent() == trash) {
        if (*answer == -1)
            *answer = askQuestion(tr("Some themes will be removed forever! Continue?"), mainWindow()) ? 1 : 0;
        return *answer == 1 ? DeleteForGood : TrashRefuses;
    }
    if (isInBranch(trash, theme))
        return TrashRefuses;
    emit beforeDeleteItem(theme);
    return takeItemAndInsertItem(theme, trash) ? MovedToTrash : TrashRefuses;
}

bool QuillData::deleteItem(QuillItem *theme, bool useTrash, int *answer, QuillItem *rescue, bool keepTheme)
{
    // A theme whose delete is already running (reached again as a link of a
    // mark inside its own branch) is left to that delete.
    if (!theme || theme->getTemporaryInt(QuillItem::bitBeingDeleted))
        return false;
    int localAnswer = -1;
    if (!answer)
        answer = &localAnswer;
    // A system theme lives in the companion, which deletes it, counts it and
    // records it; this document only lets go of it.
    QuillData *home = theme->owner();
    if (home && home != this && home != existingLimboTree()) {
        bool result = false;
        {
            const QScopedValueRollback<int> linksAnswer(home->m_deleteLinksAnswer, m_deleteLinksAnswer);
            result = home->deleteItem(theme, useTrash, answer, rescue, keepTheme);
        }
        if (result && !keepTheme)
            forgetLeavingTheme(theme);
        return result;
    }
    beginEditTree();
    beginUndoSeries();
    int step = DeleteForGood;
    if (!rescue && useTrash) {
        if (QuillItem *trash = trashInTree())
            step = trashStep(theme, trash, answer);
    }
    bool result = step == MovedToTrash;
    if (step == DeleteForGood)
        result = deleteForGood(theme, answer, rescue, keepTheme);
    endUndoSeries();
    endEditTree(true);
    return result;
}

bool QuillData::deleteForGood(QuillItem *theme, int *answer, QuillItem *rescue, bool keepTheme)
{
    // Children first, so that the deepest themes leave first. A file decides
    // how deep a branch is, so the branch is walked with a stack of its own,
    // one frame per level, each as the delete of that theme would run.
    struct Frame
    {
        QuillItem *theme;
        QuillItem *nextChild;
        bool keepTheme;
        // The next sibling is guarded meanwhile, so that a delete reaching it
        // from elsewhere (as a link of a deleted mark) leaves it to this loop.
        PlaceGuard guard;
    };
    std::deque<Frame> frames;
    const auto enter = [&](QuillItem *entered, bool keep) {
        if (!keep)
            emit beforeDeleteItem(entered);
        entered->setTemporaryBit(QuillItem::bitBeingDeleted, true);
        // With a rescue theme the marks and links keep their numbers.
        if (!rescue) {
            if (entered->isMark())
                askDeleteLinks(entered, answer);
            if (const int number = entered->getMarkLinkId())
                m_storage.deleteEntry(number, m_undoRedo, entered);
        }
        frames.emplace_back();
        Frame &frame = frames.back();
        frame.theme = entered;
        frame.nextChild = entered->firstChild();
        frame.keepTheme = keep;
    };
    enter(theme, keepTheme);
    bool result = true;
    while (!frames.empty()) {
        Frame &frame = frames.back();
        if (result && frame.nextChild) {
            QuillItem *child = frame.nextChild;
            frame.nextChild = child->nextSibling();
            frame.guard.hold(frame.nextChild);
            // A child whose delete is already running is left to it, and
            // the loop ends there, as deleteItem answers for it.
            if (child->getTemporaryInt(QuillItem::bitBeingDeleted)) {
                result = false;
                continue;
            }
            QuillData *home = child->owner();
            if (home && home != this && home != existingLimboTree()) {
                result = deleteItem(child, false, answer, rescue, false);
                continue;
            }
            beginEditTree();
            beginUndoSeries();
            enter(child, false);
            continue;
        }
        QuillItem *leaving = frame.theme;
        const bool keep = frame.keepTheme;
        frames.pop_back();
        leaving->setTemporaryBit(QuillItem::bitBeingDeleted, false);
        if (result && !keep) {
            forgetLeavingTheme(leaving);
            if (rescue && leaving->getMarkLinkId() != 0) {
                if (leaving->isMark())
                    setDescription(leaving, QString(), false);
                // A theme that stays keeps its parent and every theme above it:
                // they would go with it and leave its number behind.
                result = moveToParent(leaving, rescue, true);
            } else {
                deleteThemeWithoutSubthemes(leaving);
            }
        }
        // The bracket of a child's delete; the caller closes the first one.
        if (!frames.empty()) {
            endUndoSeries();
            endEditTree(true);
        }
    }
    return result;
}

void QuillData::forgetLeavingTheme(const QuillItem *theme)
{
    if (theme == m_settingsThemeItem)
        m_settingsThemeItem = nullptr;
    if (theme == m_trashItem)
        m_trashItem = nullptr;
    if (theme == m_reminderThemeItem) {
        if (m_reminder)
            m_reminder->clear(true);
        m_reminderThemeItem = nullptr;
    }
}

void QuillData::deleteItems(MarkedTreeItemList *list, bool permanently)
{
    const MarkedTreeItemList themes = list ? checkedMarkedList(*list) : MarkedTreeItemList();
    if (list)
        list->clear();
    // A delete can take later entries with it (the links of a deleted mark):
    // those destroyed are noted here, those waiting for undo are out of the tree.
    QSet<const QuillItem *> destroyed;
    QSet<const QuillItem *> *outerWatch = m_destroyedWatch;
    {
        const QScopedValueRollback<QSet<const QuillItem *> *> watch(m_destroyedWatch, &destroyed);
        int answer = -1;
        beginEditTree();
        beginUndoSeries();
        for (QuillItem *theme : themes) {
            if (destroyed.contains(theme) || !isLiveInTree(theme))
                continue;
            const bool useTrash = !permanently && isTrashEnabled();
            m_deleteLinksAnswer = theme == m_root ? -1 : 0;
            deleteItem(theme, useTrash, &answer);
            m_deleteLinksAnswer = 0;
        }
        endUndoSeries();
        endEditTree(true);
    }
    if (outerWatch)
        outerWatch->unite(destroyed);
}

bool QuillData::deleteForever(QuillItem *theme, bool deleteLinks)
{
    if (!theme)
        return false;
    int answer = -1;
    m_deleteLinksAnswer = theme == m_root ? -1 : (deleteLinks ? 1 : 0);
    const bool result = deleteItem(theme, false, &answer);
    m_deleteLinksAnswer = 0;
    return result;
}

bool QuillData::deleteChildren(QuillItem *theme, bool useTrash, int *answer)
{
    if (!theme || !theme->firstChild())
        return false;
    beginEditTree();
    beginUndoSeries();
    bool result = true;
    // The children ahead of the scan are the refused ones; the last of them
    // stays guarded, so that the scan can go on from it.
    QuillItem *lastRefused = nullptr;
    PlaceGuard guard;
    for (;;) {
        QuillItem *child = lastRefused ? lastRefused->nextSibling() : theme->firstChild();
        if (!child)
            break;
        const bool deleted = deleteItem(child, useTrash, answer);
        // Only compared: a deleted child may be gone. One still in its place stays.
        QuillItem *nowThere = lastRefused ? lastRefused->nextSibling() : theme->firstChild();
        if (deleted && nowThere != child)
            continue;
        result = false;
        lastRefused = child;
        guard.hold(child);
    }
    endUndoSeries();
    endEditTree(true);
    return result;
}

void QuillData::clearTrash()
{
    QuillItem *trash = trashInTree();
    if (!trash)
        return;
    beginEditTree();
    beginUndoSeries();
    int answer = -1;
    m_deleteLinksAnswer = 0;
    deleteChildren(trash, false, &answer);
    m_deleteLinksAnswer = 0;
    endUndoSeries();
    endEditTree(true);
}

void QuillData::deleteLinksOfMark(QuillItem *theme, int *answer)
{
    QuillItem *mark = findMark(theme);
    if (!mark || !mark->isMark())
        return;
    const int number = mark->getMarkLinkId();
    QuillItem *previous = nullptr;
    while (QuillItem *link = m_storage.nextLink(number, mark)) {
        // A link whose entry the delete could not drop would come back for ever.
        if (link == previous) {
            assertReport(false, 18071, QStringLiteral("deleteLinksOfMark"));
            return;
        }
        previous = link;
        deleteItem(link, false, answer);
    }
}

void QuillData::deleteThemeWithoutSubthemes(QuillItem *theme)
{
    if (!theme || theme->getTemporaryInt(QuillItem::bitDeleteGuard)
        || theme->getTemporaryInt(QuillItem::bitBeingDeleted))
        return;
    assertReport(theme->childCount() == 0, 18011, QStringLiteral("deleteThemeWithoutSubthemes"));
    beginEditTree();
    beginUndoSeries();
    if (theme->parent()) {
        takeItem(theme);
        // A recorded take keeps the theme in the limboTree for undo; an
        // unrecorded one (also in another document, such as the companion) leaves it detached.
        if (!theme->parent())
            destroyUnrecorded(theme);
    } else {
        if (theme == m_root)
            m_root = nullptr;
        destroyUnrecorded(theme);
    }
    decItemCounter();
    endUndoSeries();
    endEditTree(true);
}

bool QuillData::moveOutMarksAndLinks(QuillItem *theme, QuillItem *rescue)
{
    if (!theme || !rescue)
        return false;
    beginEditTree();
    beginUndoSeries();
    m_deleteLinksAnswer = -1;
    int answer = -1;
    const bool moved = deleteItem(theme, false, &answer, rescue, true);
    setDescription(theme, QString(), false);
    m_deleteLinksAnswer = 0;
    endUndoSeries();
    endEditTree(true);
    return moved;
}

void QuillData::destroyUnrecorded(QuillItem *branch)
{
    if (!branch)
        return;
    // Actions that point at the branch would use freed themes on undo or when
    // they go. Each look walks the whole branch: a second one only where the
    // history held some of it.
    bool held = branch->isBranchHeld();
    if (held) {
        m_undoRedo->discardHistory();
        held = branch->isBranchHeld();
    }
    if (held) {
        // Another document's actions hold it: it waits in the limboTree until they go.
        QuillData *limbo = getLimboTree();
        if (branch->parent())
            branch->parent()->takeUR(branch);
        limbo->root()->insertUR(branch);
        if (branch->actionReferences() == 0)
            releaseTheme(branch);
        return;
    }
    destroyBranch(branch);
}

void QuillData::forgetDestroyed(const QuillItem *item)
{
    UndoRedo::forgetTheme(item);
    if (m_destroyedWatch)
        m_destroyedWatch->insert(item);
    if (item == m_root)
        m_root = nullptr;
    if (item == m_trashItem)
        m_trashItem = nullptr;
    if (item == m_settingsThemeItem)
        m_settingsThemeItem = nullptr;
    if (item == m_reminderThemeItem)
        m_reminderThemeItem = nullptr;
    if (m_loadSession)
        m_loadSession->forget(item);
}

void QuillData::destroyBranch(QuillItem *branch)
{
    if (!branch)
        return;
    if (QuillItem *parent = branch->parent())
        parent->takeUR(branch);
    // Post-order without recursion: each theme goes once its children have gone.
    QuillItem *node = branch;
    while (node) {
        if (QuillItem *last = node->lastChild()) {
            node = last;
            continue;
        }
        QuillItem *parent = node == branch ? nullptr : node->parent();
        if (parent)
            parent->takeUR(node);
        forgetDestroyed(node);
        delete node;
        node = parent;
    }
}
