// The tree operations of the document that the undo engine and the limbo
// sweep rely on: creating, moving and deleting themes, and the fields that
// they record.

#include "quilldata.h"

#include "diagnostics.h"
#include "limbotree.h"
#include "reminderscheduler.h"
#include "undoredo.h"

QuillItem *QuillData::createTopChild(QuillItem *parent, const QString &name, const QString &text)
{
    if (!parent) {
        assertReport(false, 0, QStringLiteral("createTopChild"));
        return nullptr;
    }
    beginEditTree();
    beginUndoSeries();
    auto *item = new QuillItem(this);
    parent->insert(item);
    incItemCounter();
    item->setText(QuillItem::colName, name, true);
    item->setText(QuillItem::colText, text, true);
    setDateCreation(item, currentLocalDate());
    endUndoSeries();
    endEditTree(true);
    return item;
}

QuillItem *QuillData::insertTopChild(QuillItem *parent, const QString &name, const QString &text)
{
    if (!parent)
        return nullptr;
    beginEditTree();
    QuillItem *item = createTopChild(parent, name, text);
    endEditTree(true);
    return item;
}

bool QuillData::createTrash()
{
    if (m_trashItem || !m_root || !mainWindow())
        return false;
    beginEditTree();
    QuillItem *trash = insertTopChild(m_root, tr("Trash"), QLatin1String(trashMarker));
    trash->setTrash(true);
    m_trashItem = trash;
    setDateCreation(trash, currentLocalDate());
    endEditTree(true);
    return true;
}

bool QuillData::moveItem(QuillItem *theme, QuillItem *after)
{
    if (theme == after)
        return true;
    if (!theme || !after) {
        assertReport(false, 18015, QStringLiteral("LinkListView::moveItem"));
        return false;
    }
    QuillItem *fromParent = theme->parent();
    QuillItem *toParent = after->parent();
    // There is no place after a detached theme, nor inside the moved branch.
    if (!fromParent || !toParent || theme->isAncestorOf(after))
        return false;
    QuillItem *fromMark = findMark(fromParent);
    QuillItem *toMark = findMark(toParent);
    if (fromMark != toMark && (isInClosedCodedBranch(fromMark) || isInClosedCodedBranch(toMark)))
        return false;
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

bool QuillData::takeItemAndInsertItem(QuillItem *theme, QuillItem *newParent)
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
    QuillItem *oldMark = findMark(oldParent);
    QuillItem *newMark = findMark(newParent);
    if (oldMark != newMark && (isInClosedCodedBranch(oldMark) || isInClosedCodedBranch(newMark)))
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

bool QuillData::setDateModification(QuillItem *theme, const QDate &date)
{
    if (!theme)
        return false;
    beginEditTree();
    theme->setInt(QuillItem::colDateModification, int(date.daysTo(programStartDate())));
    endEditTree(true);
    return true;
}

bool QuillData::setDateCreation(QuillItem *theme, const QDate &date)
{
    if (!theme)
        return false;
    beginEditTree();
    theme->setInt(QuillItem::colDateCreation, int(date.daysTo(programStartDate())));
    endEditTree(true);
    return true;
}

QDate QuillData::getDateModification(QuillItem *theme) const
{
    return theme ? programStartDate().addDays(-theme->getInt(QuillItem::colDateModification)) : programStartDate();
}

void QuillData::setMarkLinkId(QuillItem *theme, int number)
{
    if (!theme)
        return;
    beginUndoSeries();
    theme->setInt(QuillItem::colMarkLinkId, number);
    endUndoSeries();
}

void QuillData::setDescriptionPosition(QuillItem *theme, int position)
{
    // Runs while the editor stores its text, so it asks no view to store anything.
    ++m_treeIsNotStable;
    beginUndoSeries();
    if (QuillItem *mark = findMark(theme))
        mark->setInt(QuillItem::colCursorPosition, position);
    endUndoSeries();
    endEditTree(false);
}

void QuillData::storageChangeId(QuillItem *item, int newID)
{
    if (!item)
        return;
    beginEditTree();
    beginUndoSeries();
    if (newID == 0 && item->isLink() && item->firstChild())
        deleteThemeWithoutSubthemes(item->firstChild());
    setMarkLinkId(item, newID);
    endUndoSeries();
    endEditTree(true);
}

void QuillData::askDeleteLinks(QuillItem *mark, int *answer)
{
    if (m_deleteLinksAnswer == 0) {
        const bool yes = askQuestion(tr("Marks will be deleted. Delete their Links?"), mainWindow());
        m_deleteLinksAnswer = yes ? 1 : -1;
    }
    if (m_deleteLinksAnswer == 1)
        deleteLinksOfMark(mark, answer);
}

bool QuillData::deleteItem(QuillItem *theme, bool useTrash, int *answer)
{
    if (!theme)
        return false;
    int localAnswer = -1;
    if (!answer)
        answer = &localAnswer;
    beginEditTree();
    beginUndoSeries();
    bool result = true;
    bool done = false;
    if (useTrash && m_trashItem) {
        if (theme == m_trashItem) {
            result = false;
            done = true;
        } else if (theme->parent() == m_trashItem) {
            if (*answer == -1)
                *answer = askQuestion(tr("Some themes will be removed forever! Continue?"), mainWindow()) ? 1 : 0;
            if (*answer != 1) {
                result = false;
                done = true;
            }
        } else if (isInBranch(m_trashItem, theme)) {
            result = false;
            done = true;
        } else {
            result = takeItemAndInsertItem(theme, m_trashItem);
            done = true;
        }
    }
    if (!done) {
        if (theme->isMark())
            askDeleteLinks(theme, answer);
        if (theme->getMarkLinkId() != 0)
            m_storage.deleteEntry(theme->getMarkLinkId(), m_undoRedo, theme);
        // Children first, so that the deepest themes leave first. The next
        // sibling is guarded meanwhile, so that a delete reaching it from
        // elsewhere (as a link of a deleted mark) leaves it to this loop.
        for (QuillItem *child = theme->firstChild(); child && result;) {
            QuillItem *next = child->nextSibling();
            if (next)
                next->setTemporaryBit(QuillItem::bitDeleteGuard, true);
            result = deleteItem(child, false, answer);
            if (next)
                next->setTemporaryBit(QuillItem::bitDeleteGuard, false);
            child = next;
        }
        if (result) {
            if (theme == m_settingsThemeItem)
                m_settingsThemeItem = nullptr;
            if (theme == m_trashItem)
                m_trashItem = nullptr;
            if (theme == m_reminderThemeItem) {
                if (m_reminder)
                    m_reminder->clear(true);
                m_reminderThemeItem = nullptr;
            }
            deleteThemeWithoutSubthemes(theme);
        }
    }
    endUndoSeries();
    endEditTree(true);
    return result;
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
    if (!theme || theme->getTemporaryInt(QuillItem::bitDeleteGuard))
        return;
    assertReport(theme->childCount() == 0, 18011, QStringLiteral("deleteThemeWithoutSubthemes"));
    beginEditTree();
    beginUndoSeries();
    if (theme->parent()) {
        takeItem(theme);
        // With recording on the take keeps the theme for undo.
        if (!isRecording())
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

void QuillData::destroyUnrecorded(QuillItem *branch)
{
    if (!branch)
        return;
    // Actions that point at the branch would use freed themes on undo or when they go.
    if (branch->isBranchHeld())
        m_undoRedo->discardHistory();
    if (branch->isBranchHeld()) {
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
    if (item == m_root)
        m_root = nullptr;
    if (item == m_trashItem)
        m_trashItem = nullptr;
    if (item == m_settingsThemeItem)
        m_settingsThemeItem = nullptr;
    if (item == m_reminderThemeItem)
        m_reminderThemeItem = nullptr;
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
