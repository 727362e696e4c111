// Cut, copy, paste, delete and the Trash. Cutting removes nothing: the paste
// moves the cut themes. A copy keeps the copied branch as data-file text, so
// that a paste inserts an independent copy even after the copied themes have
// changed or gone. The system clipboard carries the same text, which another
// running program can paste.

#include "linklistview.h"

#include "branchinstring.h"
#include "colorlinklistviewitem.h"
#include "datafileformat.h"
#include "diagnostics.h"
#include "documentwindow.h"
#include "linklistviewlock.h"
#include "mlstorage.h"
#include "quilldata.h"
#include "wipe.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTextStream>

#include <algorithm>

namespace {

// The copy buffer: the copied branch, its links to marks outside kept as they are.
const int copyWriteFlags = WriteBranch | WriteRootLinkAsIs;
// A clipboard text larger than this is no branch a user copied: 32 M characters.
const int pasteLimit = 32 * 1024 * 1024;

QClipboard *systemClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// The position after a header line the reader takes off the front of a text
// made in memory, or -1 when the text does not start with one.
int afterLeadingHeaderLine(const QString &text, int pos)
{
    if (text.midRef(pos).startsWith(QLatin1String(tableHeadersKey))) {
        const int end = text.indexOf(QLatin1String(headerValueEnd), pos);
        return end < 0 ? -1 : end + int(qstrlen(headerValueEnd));
    }
    if (text.midRef(pos).startsWith(QLatin1String(picturesDirNameKey))) {
        const int end = nextLineStart(text, pos);
        return end < 0 ? text.size() : end;
    }
    return -1;
}

// Data-file text as the copy of a branch gives it: after the header lines
// that such a text may carry, a valid tag line at the very start. Anything
// else would be read as the text of the theme it is pasted into.
bool isBranchText(const QString &text)
{
    int pos = 0;
    for (int next = afterLeadingHeaderLine(text, pos); next >= 0; next = afterLeadingHeaderLine(text, pos))
        pos = next;
    if (!isTagAt(text, pos))
        return false;
    ThemeTag tag;
    const int end = tagEndAt(text, pos);
    return end > pos && parseTag(text.mid(pos, end - pos), tag) && tag.level >= 0;
}

} // namespace

int LinkListView::clipboardPasteLimit()
{
    return pasteLimit;
}

QString LinkListView::copyBufferText() const
{
    if (QTextStream *stream = m_copyBuffer->stream())
        stream->flush();
    return m_copyBuffer->text();
}

void LinkListView::emptyMarks()
{
    m_markedThemes.clear();
    refreshAllRows();
}

// Cut and copy

void LinkListView::menuCut()
{
    finishRename();
    emit storeEditBoxTextSignal();
    if (m_markedThemes.isEmpty()) {
        QuillItem *theme = currentThemeBelowRoot();
        if (!theme)
            return;
        m_cutItem = theme;
        setCopyItem(nullptr);
        return;
    }
    // The marks stay: the paste moves them all.
    if (!askQuestion(tr("Cut marked themes?"), this))
        return;
    m_cutItem = m_markedThemes.first();
}

void LinkListView::menuCopy()
{
    finishRename();
    emit storeEditBoxTextSignal();
    QuillItem *theme = m_currentTheme;
    if (!m_markedThemes.isEmpty() && m_markedThemes.first()) {
        if (!askQuestion(tr("Copy marked themes?"), this))
            return;
        theme = m_markedThemes.first();
    }
    if (!theme || !m_data || theme == m_data->root()) {
        cannotDoIt(this);
        return;
    }
    m_copyBuffer->clear();
    setCopyItem(theme);
    emptyMarks();
    m_cutItem = nullptr;
}

void LinkListView::setCopyItem(QuillItem *theme)
{
    m_copyCount = 0;
    if (theme && !m_markedThemes.isEmpty() && m_markedThemes.first()) {
        m_copyItem = m_markedThemes.first();
        m_copyList = m_markedThemes;
        m_copyNames.clear();
        for (const QuillItem *marked : qAsConst(m_markedThemes))
            m_copyNames.append(::getThemeName(marked));
        m_copyCount = m_markedThemes.size();
    } else {
        m_copyItem = theme;
        m_copyList.clear();
        m_copyNames.clear();
    }
    if (m_copyItem) {
        DataLock lock(this);
        if (QuillData *document = lock.data()) {
            const bool wasSerialising = document->isSerialising();
            document->setSerialising(true);
            QString text;
            QTextStream stream(&text, QIODevice::WriteOnly | QIODevice::Text);
            QString codecName = QLatin1String(defaultDataCodecName);
            const bool useMarked = m_copyCount > 0;
            const int result = saveDataToStreamFrom(stream, m_copyItem, useMarked ? &m_copyList : nullptr,
                                                    copyWriteFlags, nullptr, nullptr, QLatin1String(bufferFileName),
                                                    nullptr, false, codecName, useMarked, false, false);
            stream.flush();
            m_copyBuffer->clear();
            if (result & ~WriteReferencesBit) {
                showError(tr("Internal error"), this);
                m_copyItem = nullptr;
            } else {
                // Text made in memory carries "#" single.
                unescapeHashSigns(text);
                QTextStream *buffer = m_copyBuffer->writeStream();
                *buffer << text;
                buffer->flush();
            }
            wipeString(text);
            document->setSerialising(wasSerialising);
        } else {
            m_copyItem = nullptr;
        }
    }
    if (!m_copyItem) {
        m_copyBuffer->clear();
        m_copyList.clear();
        m_copyNames.clear();
        m_copyCount = 0;
    }
    m_copyItemName = m_copyItem ? ::getThemeName(m_copyItem) : QString();
}

// Paste

void LinkListView::menuPaste()
{
    finishRename();
    emit storeEditBoxTextSignal();
    if (m_cutItem) {
        QuillItem *target = m_currentTheme;
        {
            DataLock lock(this);
            QuillData *document = lock.data();
            if (!document || !target)
                return;
            if (m_markedThemes.isEmpty()) {
                // A target inside the cut branch is refused; the cut stays.
                if (!document->moveItemInto(m_cutItem, target))
                    return;
            } else {
                MarkedTreeItemList moved = m_markedThemes;
                document->pasteList(&moved, target);
                if (!moved.isEmpty())
                    return;
                m_markedThemes.clear();
            }
        }
        // The moved theme is copied now, ready for a paste as a copy or a link.
        QuillItem *cut = m_cutItem;
        m_cutItem = nullptr;
        setCopyItem(cut);
        refreshAllRows();
        return;
    }
    if (!m_copyItem) {
        cannotDoIt(this);
        return;
    }
    ColorLinkListViewItem *row = validateItem(m_currentTheme, MakeRow);
    if (!row)
        return;
    // A single copied link is pasted only as a link.
    if (QAction *ordinar = commandAction(QStringLiteral("InsertOrdinar")))
        ordinar->setEnabled(!(m_copyCount == 0 && m_copyItem->isLink()));
    const QRect name = nameRect(row);
    m_insertPopup->popup(viewport()->mapToGlobal(QPoint(name.left(), name.bottom())));
}

void LinkListView::pasteAs(int code)
{
    finishRename();
    if (!m_copyItem) {
        cannotDoIt(this);
        return;
    }
    QuillItem *target = m_currentTheme;
    {
        DataLock lock(this);
        QuillData *document = lock.data();
        if (!document || !target)
            return;
        if (code & 1) {
            const bool single = m_copyCount == 0 || m_copyList.isEmpty();
            const QList<QuillItem *> sources = single ? QList<QuillItem *>{m_copyItem} : m_copyList;
            const QStringList names = single ? QStringList{m_copyItemName} : m_copyNames;
            document->insertLinks(sources, names, target, code >> 1);
        } else {
            document->pasteCopyBuffer(target, copyBufferText());
        }
    }
    validateItem(target, MakeChildRows);
}

void LinkListView::pmTreeInsert_Ordinar()
{
    pasteAs(0);
}

void LinkListView::pmTreeInsert_Link()
{
    pasteAs(1);
}

void LinkListView::pmTreeInsert_LinkIntoTop()
{
    pasteAs(3);
}

void LinkListView::pmTreeInsert_LinkIntoBottom()
{
    pasteAs(5);
}

void LinkListView::pmTreeInsert_LinkAbove()
{
    pasteAs(7);
}

void LinkListView::pmTreeInsert_LinkBelow()
{
    pasteAs(9);
}

void LinkListView::menuPasteLink()
{
    finishRename();
    emit storeEditBoxTextSignal();
    // Marked themes are linked only through the popup.
    if (!m_copyItem || m_copyCount != 0) {
        cannotDoIt(this);
        return;
    }
    // A copy of a link is another link to the same mark.
    pasteAs(m_copyItem->isLink() ? 0 : 1);
}

// The system clipboard

void LinkListView::menuCopyClipboard()
{
    finishRename();
    DataLock lock(this);
    QuillData *document = lock.data();
    if (!document)
        return;
    // The marks go only once the clipboard holds the themes: declining the
    // question writes nothing, and the marks are the user's work.
    QClipboard *clipboard = systemClipboard();
    const QString before = clipboard ? clipboard->text() : QString();
    int changes = 0;
    QMetaObject::Connection watch;
    if (clipboard)
        watch = connect(clipboard, &QClipboard::dataChanged, this, [&changes]() { ++changes; });
    const int result = document->copyToClipboard(m_currentTheme, &m_markedThemes);
    disconnect(watch);
    const bool written = changes > 0 || (clipboard && clipboard->text() != before);
    if ((result & ~WriteReferencesBit) == 0 && written && !m_markedThemes.isEmpty())
        emptyMarks();
}

void LinkListView::menuPasteClipboard()
{
    finishRename();
    QClipboard *clipboard = systemClipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    // Only the text of a copied branch, and none too large to be one.
    if (text.size() > pasteLimit || !isBranchText(text)) {
        cannotDoIt(this);
        return;
    }
    QuillItem *target = m_currentTheme;
    forwardToDocument(this, [target](QuillData *document) { document->pasteFromClipboard(target); });
}

// Delete and the Trash

bool LinkListView::mayCloseLeaves(const QString &leaves)
{
    return leaves.isEmpty()
           || askQuestion(tr("Need close leaves: %1.  It close leaves WITHOUT saving changes. Close leaves WITHOUT "
                             "saving changes?")
                              .arg(leaves),
                          this);
}

bool LinkListView::closeLeavesOf(const QList<QuillItem *> &themes)
{
    DocumentWindow *window = documentWindowOf(m_mainWindow);
    if (!window)
        return true;
    QString leaves;
    for (QuillItem *theme : themes)
        leaves += window->flushLeafWindows(theme, DocumentWindow::LeafList);
    if (leaves.isEmpty())
        return true;
    if (!mayCloseLeaves(leaves))
        return false;
    for (QuillItem *theme : themes)
        window->flushLeafWindows(theme, DocumentWindow::LeafCloseWithoutSaving);
    return true;
}

QList<QuillItem *> LinkListView::withLinksLeaving(const QList<QuillItem *> &themes)
{
    QList<QuillItem *> leaving = themes;
    if (!m_data)
        return leaving;
    const auto insideLeaving = [&themes, this](const QuillItem *theme) {
        return std::any_of(themes.cbegin(), themes.cend(),
                           [theme, this](const QuillItem *branch) { return isInThemeBranch(theme, branch); });
    };
    for (QuillItem *branch : themes) {
        for (const QuillItem *node = branch; node; node = node->nextInBranch(branch)) {
            const MarkRecord *record = node->isMark() ? m_data->storage().findMarkRecord(node->getMarkLinkId()) : nullptr;
            for (const LinkNode *link = record ? record->links : nullptr; link; link = link->next) {
                if (link->item && !insideLeaving(link->item) && !leaving.contains(link->item))
                    leaving.append(link->item);
            }
        }
    }
    return leaving;
}

void LinkListView::deleteThemes(bool permanently)
{
    finishRename();
    emit storeEditBoxTextSignal();
    const bool withMarks = !m_markedThemes.isEmpty() && m_markedThemes.first();
    if (withMarks && !askQuestion(tr("Delete marked themes?"), this))
        return;
    DataLock lock(this);
    QuillData *document = lock.data();
    if (!document || !m_currentTheme)
        return;
    if (!withMarks && document->isTrash(m_currentTheme)) {
        menuClearTrash();
        return;
    }
    QuillItem *target = withMarks ? m_markedThemes.first() : m_currentTheme;
    if (target == document->root()) {
        cannotDoIt(this);
        return;
    }
    emit storeEditBoxTextSignal();
    MarkedTreeItemList themes = withMarks ? m_markedThemes : MarkedTreeItemList{target};
    // A mark deleted for good may take its links along: their Leaf windows are asked about too.
    QuillItem *trash = document->trashItem();
    QList<QuillItem *> forGood;
    for (QuillItem *theme : qAsConst(themes)) {
        if (permanently || !trash || !document->isTrashEnabled() || theme->parent() == trash)
            forGood.append(theme);
    }
    QList<QuillItem *> asked = themes;
    for (QuillItem *link : withLinksLeaving(forGood)) {
        if (!asked.contains(link))
            asked.append(link);
    }
    if (!closeLeavesOf(asked))
        return;
    // The rows go as the document takes each theme: a question it asks and
    // the user declines leaves them as they are.
    QScopedValueRollback<bool> deleting(m_commandDeleting, true);
    document->deleteItems(&themes, permanently);
}

void LinkListView::menuDelete()
{
    deleteThemes(false);
}

void LinkListView::menuDeleteNoTrash()
{
    finishRename();
    if (!askQuestion(tr("Selected theme(s) will be deleted forever. Continue?"), this))
        return;
    deleteThemes(true);
}

void LinkListView::openTrashRow(QuillData *document)
{
    QuillItem *trash = document->trashItem();
    ColorLinkListViewItem *row = trash ? validateItem(trash, MakeRow) : nullptr;
    if (!row || trash == m_currentTheme)
        return;
    setCurrentItem(row);
    row->setExpanded(true);
}

void LinkListView::menuClearTrash()
{
    finishRename();
    DataLock lock(this);
    QuillData *document = lock.data();
    if (!document)
        return;
    QuillItem *trash = document->trashItem();
    if (!trash || !validateItem(trash, MakeRow))
        return;
    openTrashRow(document);
    emit storeEditBoxTextSignal();
    if (!askQuestion(tr("Trash will be cleared. Continue?"), this))
        return;
    // The Trash's themes go for good: their Leaf windows close first.
    QList<QuillItem *> children;
    for (QuillItem *child = trash->firstChild(); child; child = child->nextSibling())
        children.append(child);
    if (!closeLeavesOf(withLinksLeaving(children)))
        return;
    document->clearTrash();
}

void LinkListView::menuGotoTrash()
{
    finishRename();
    DataLock lock(this);
    if (QuillData *document = lock.data())
        openTrashRow(document);
}
