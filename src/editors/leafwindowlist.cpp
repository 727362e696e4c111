/*
 * Keeps the open Leaf windows in order and does the work that concerns several of them at once.
 * add() ties a Leaf to the list by two signals: closed() leads to remove(), destroyed() to
 * forgetDestroyed(), and both renumber the rest. Work on the windows walks the copy that leaves()
 * makes, since closing one changes the list itself. Themes are matched to windows by heldTheme():
 * flush() serves a whole branch, themeLeaving() a single theme, and forgetThemesOutsideTree() runs
 * on the document's dataChanged.
 */
#include "leafwindowlist.h"

#include "descriptionstackedwidget.h"
#include "documentwindow.h"
#include "leaf.h"
#include "linklistview.h"
#include "quilldata.h"
#include "quillitem.h"
#include "tabletable.h"

#include <QSet>

namespace {

// The place numbers go up to; later Leaf windows open without one.
const int numberedPlaces = 9;

} // namespace

LeafWindowList::LeafWindowList(QObject *parent)
    : QObject(parent)
{
}

// The Leaf windows are top-level windows with lives of their own.
LeafWindowList::~LeafWindowList() = default;

void LeafWindowList::setDocument(QuillData *document)
{
    // Disconnecting first also keeps a document that is set twice from being heard twice.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document)
        connect(document, &QuillData::dataChanged, this, &LeafWindowList::forgetThemesOutsideTree);
}

int LeafWindowList::nextWindowNumber() const
{
    // Counted before the new Leaf is added: with 8 windows open it gets 9, with 9 open the place
    // would be 10 and the result is 0.
    const int place = count() + 1;
    return place <= numberedPlaces ? place : 0;
}

void LeafWindowList::add(Leaf *leaf)
{
    if (!leaf || contains(leaf))
        return;
    m_leaves.append(Entry{leaf, leaf});
    connect(leaf, &Leaf::closed, this, &LeafWindowList::remove);
    connect(leaf, &QObject::destroyed, this, &LeafWindowList::forgetDestroyed);
}

void LeafWindowList::remove(Leaf *leaf)
{
    // A Leaf that saves and closes reports closed() twice: the second finds nothing.
    for (int i = 0; i < m_leaves.size(); ++i) {
        if (m_leaves.at(i).object && m_leaves.at(i).leaf == leaf) {
            m_leaves.removeAt(i);
            renumber();
            return;
        }
    }
}

void LeafWindowList::forgetDestroyed(QObject *object)
{
    // Walked backwards, so that a removal shifts only entries already looked at. The dying entry
    // must be out before renumber(), which calls into each Leaf whose guard is still set.
    for (int i = m_leaves.size() - 1; i >= 0; --i) {
        if (!m_leaves.at(i).object || m_leaves.at(i).object.data() == object)
            m_leaves.removeAt(i);
    }
    renumber();
}

void LeafWindowList::renumber()
{
    int place = 0;
    for (int i = 0; i < m_leaves.size(); ++i) {
        if (!m_leaves.at(i).object)
            continue;
        Leaf *leaf = m_leaves.at(i).leaf;
        ++place;
        // After the second of three windows goes, the third changes from 3 to 2 and the first is
        // not touched.
        if (leaf->windowNumber() != place)
            leaf->setWindowNumber(place);
    }
}

int LeafWindowList::count() const
{
    return leaves().size();
}

Leaf *LeafWindowList::at(int place) const
{
    const QList<Leaf *> live = leaves();
    return place >= 1 && place <= live.size() ? live.at(place - 1) : nullptr;
}

QList<Leaf *> LeafWindowList::leaves() const
{
    QList<Leaf *> live;
    for (const Entry &entry : m_leaves) {
        if (entry.object)
            live.append(entry.leaf);
    }
    return live;
}

bool LeafWindowList::contains(const Leaf *leaf) const
{
    return leaf && leaves().contains(const_cast<Leaf *>(leaf));
}

QString LeafWindowList::flush(QuillItem *theme, int mode)
{
    if (!theme)
        return QString();
    // The themes that have windows are gathered first, so the branch is walked once and the walk
    // ends as soon as none of them is left to find.
    QSet<const QuillItem *> held;
    for (Leaf *leaf : leaves()) {
        if (leaf->heldTheme())
            held.insert(leaf->heldTheme());
    }
    if (held.isEmpty())
        return QString();
    // Found first, then worked on: a Leaf that closes renumbers the others.
    QList<QPointer<Leaf>> found;
    QString numbers;
    for (const QuillItem *node = theme; node && !held.isEmpty(); node = node->nextInBranch(theme)) {
        if (!held.remove(node))
            continue;
        // Windows 1 and 3 on the theme and 2 on its child give "1, 3, 2, ": the order of the
        // branch first, then that of the list.
        for (Leaf *leaf : leaves()) {
            if (leaf->heldTheme() == node) {
                found.append(leaf);
                numbers += QStringLiteral("%1, ").arg(leaf->windowNumber());
            }
        }
    }
    if (found.isEmpty() || mode == DocumentWindow::LeafList)
        return numbers;
    // Read once before any window closes, so that the undo series is ended on the document it was
    // begun on.
    QuillData *document = theme->owner();
    const bool saving = mode == DocumentWindow::LeafClose || mode == DocumentWindow::LeafAskAndSave;
    if (saving && document)
        document->beginUndoSeries();
    for (const QPointer<Leaf> &leaf : qAsConst(found)) {
        if (!leaf)
            continue;
        if (mode == DocumentWindow::LeafClose)
            leaf->closeLeaf(false);
        else if (mode == DocumentWindow::LeafAskAndSave)
            leaf->askToSave();
        else if (mode == DocumentWindow::LeafCloseWithoutSaving)
            leaf->closeLeaf(true);
    }
    if (saving && document)
        document->endUndoSeries();
    return numbers;
}

void LeafWindowList::themeLeaving(QuillItem *theme)
{
    if (!theme)
        return;
    // Only the windows of this very theme: those of its children are not looked for, unlike in
    // flush().
    for (Leaf *leaf : leaves()) {
        if (leaf->heldTheme() != theme)
            continue;
        // Nobody was asked about this window: what it holds is not dropped.
        if (leaf->isModified())
            rescueTextToClipboard(leaf->text());
        leaf->detach();
        leaf->closeLeaf(true);
    }
}

bool LeafWindowList::closeAll(bool save)
{
    // A refused close ends the loop: the windows closed so far stay closed, the rest stay listed.
    while (Leaf *first = at(1)) {
        if (save)
            first->saveAndClose();
        else if (!first->close())
            return false;
        // A closed Leaf has left the list by its closed(); one that did not say so goes all the same.
        if (at(1) == first)
            remove(first);
    }
    m_leaves.clear();
    return true;
}

QuillItem *LeafWindowList::storeLeafText(Leaf *leaf, const QString &text, LinkListView &view)
{
    QuillItem *theme = contains(leaf) ? leaf->theme() : nullptr;
    if (!theme)
        return nullptr;
    const DescriptionStackedWidget *stack = leaf->descriptionStack();
    view.setDescription(theme, text, true);
    view.setThemeType(theme, textTypeOfDescriptionBox(stack->currentDescriptionBox()));
    if (const Table *table = stack->currentTable()) {
        view.setTableHeader(theme, table->headerName());
        view.setTableColumnsWidth(theme, table->columnsWidth());
    }
    view.setModified(1);
    // Cleared only once the text is in the theme; when null is returned above, the flag stays as
    // it was.
    leaf->clearEditedFlag();
    return theme;
}

void LeafWindowList::forgetThemesOutsideTree()
{
    // Compared by address only: a theme that has left may be freed already.
    QSet<const QuillItem *> unseen;
    for (Leaf *leaf : leaves()) {
        if (leaf->heldTheme())
            unseen.insert(leaf->heldTheme());
    }
    if (unseen.isEmpty())
        return;
    // Each Leaf's theme is looked for in the tree of its own document.
    QSet<QuillData *> documents;
    for (Leaf *leaf : leaves()) {
        if (leaf->heldTheme() && leaf->document())
            documents.insert(leaf->document());
    }
    // Each theme met in a tree is struck off, so what is left is held by a Leaf but stands in none
    // of these trees. The theme of a Leaf without a document is left too, unless another Leaf's
    // tree has it.
    for (QuillData *document : qAsConst(documents)) {
        QuillItem *root = document->root();
        for (const QuillItem *node = root; node && !unseen.isEmpty(); node = node->nextInBranch(root))
            unseen.remove(node);
    }
    for (Leaf *leaf : leaves()) {
        if (unseen.contains(leaf->heldTheme()))
            leaf->detach();
    }
}
