// The exchange of a mark with its link: the link becomes the mark with the
// content, the old mark becomes a link to it. The exchange is not recorded.

#include "mlstorage.h"

#include "quilldata.h"
#include "quillitem.h"
#include "undoredo.h"

#include <utility>

bool MLStorage::exchangeMarkLink(QuillItem *theme, UndoRedo *unit)
{
    QuillData *document = theme ? theme->owner() : nullptr;
    if (!document)
        return false;
    MarkRecord *record = findMarkRecord(theme->getMarkLinkId());
    QuillItem *mark = record ? record->mark : nullptr;
    QuillItem *link = theme == mark ? singleLink(mark) : theme;
    if (!mark || !link)
        return false;
    // Placeholders under a closed encrypted branch are never exchanged.
    const auto isUnderClosedBranch = [document](const QuillItem *end) {
        QuillItem *parent = end->parent();
        return parent && parent->isCoded() && document->isCodedText(parent);
    };
    if (isUnderClosedBranch(mark) || isUnderClosedBranch(link))
        return false;
    // The Trash keeps its role: it is never made a link, nor its text given to another theme.
    if (mark->isTrash() || link->isTrash())
        return false;
    // The children of the old mark would move into their own branch.
    if (mark->isAncestorOf(link))
        return false;
    if (!exchangeMarkLinkUR(mark, link))
        return false;
    // The exchange is not recorded, so older steps no longer fit the themes they point at.
    UndoRedo *history = document->undoRedo();
    if (history)
        history->requestClear();
    if (UndoRedo *u = unitFor(unit); u && u != history)
        u->requestClear();
    return true;
}

bool MLStorage::exchangeMarkLinkUR(QuillItem *&mark, QuillItem *&link)
{
    QuillData *document = mark ? mark->owner() : nullptr;
    if (!document || !link)
        return false;
    const RecordingPause pause(document->undoRedo());
    MarkRecord *record = findMarkRecord(mark->getMarkLinkId());
    LinkNode *node = record && record->mark == mark ? record->findLink(link) : nullptr;
    if (!node)
        return false;
    MarkItemContent content;
    document->copyMarkItem(link, content);
    node->item = mark;
    record->mark = link;
    document->pasteToMarkItem(content, link);
    // The table record is content too; it would be lost with the old mark.
    if (mark->hasTableData()) {
        link->setTableHeader(mark->tableHeader());
        link->setTableColumnsWidth(mark->tableColumnsWidth());
    }
    document->setAsLink(mark);
    // The coded flag went with the content: a link that keeps it would turn
    // into an encrypted branch of its own once it lost its mark.
    mark->setCoded(false);
    const int number = record->id;
    emit idChanged(link, number);
    emit idChanged(mark, -number);
    std::swap(mark, link);
    if (!mark->firstChild() && link->firstChild()) {
        while (QuillItem *child = link->firstChild()) {
            link->takeUR(child);
            mark->insertAt(mark->childCount(), child);
        }
    }
    return true;
}
