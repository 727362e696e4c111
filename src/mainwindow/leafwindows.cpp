/*
 * Opens Leaf windows on themes of the main window's tree and keeps them in one list, which the
 * other operations work from. A Leaf reports back by signals: its saved text goes through the list
 * into the theme, and its closing takes it off the list. The main window is reached only through
 * the host interface. Before a theme is deleted or the document is cleared or replaced, the
 * affected windows must be released, since they hold plain pointers to themes.
 */
#include "leafwindows.h"

#include "descriptionstackedwidget.h"
#include "diagnostics.h"
#include "leaf.h"
#include "linklistview.h"
#include "qmr.h"
#include "quilldata.h"
#include "quillitem.h"

#include <QFont>
#include <QSet>
#include <QWidget>

LeafWindowsHost::~LeafWindowsHost() = default;

LeafWindows::LeafWindows(LeafWindowsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

// The Leaf windows close with their main window (the close check); any left
// are top-level windows that no longer reach a document.
LeafWindows::~LeafWindows()
{
    for (Leaf *leaf : m_list.leaves())
        leaf->detach();
}

void LeafWindows::setDocument(QuillData *document)
{
    // Setting the same document again keeps its Leaf windows open and avoids a second connection
    // to its cleared signal.
    if (m_document == document)
        return;
    if (m_document) {
        // The old document's windows go first, while the list still belongs to that document.
        dropLeafWindows();
        disconnect(m_document, nullptr, this, nullptr);
    }
    m_document = document;
    m_list.setDocument(document);
    if (document)
        connect(document, &QuillData::cleared, this, &LeafWindows::documentCleared);
}

Leaf *LeafWindows::leafForTheme(const QuillItem *theme) const
{
    // A Leaf may hold no theme, so a null argument would otherwise match such a window.
    if (!theme)
        return nullptr;
    for (Leaf *leaf : m_list.leaves()) {
        if (leaf->heldTheme() == theme)
            return leaf;
    }
    return nullptr;
}

void LeafWindows::removeLeafWindow(Leaf *leaf)
{
    m_list.remove(leaf);
}

void LeafWindows::activateLeafWindow(int number)
{
    QWidget *window = number == 0 ? m_host.leafOwner() : m_list.at(number);
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

QString LeafWindows::flushLeafWindows(QuillItem *theme, int mode)
{
    return m_list.flush(theme, mode);
}

bool LeafWindows::closeLeafWindows()
{
    return m_list.closeAll(false);
}

void LeafWindows::dropLeafWindows()
{
    for (Leaf *leaf : m_list.leaves()) {
        // The changed text is rescued before the Leaf is detached and closed without a question.
        if (leaf->isModified())
            rescueTextToClipboard(leaf->text());
        leaf->detach();
        leaf->closeLeaf(true);
    }
    // A Leaf that kept itself open has no theme left to write.
    for (Leaf *leaf : m_list.leaves())
        m_list.remove(leaf);
}

void LeafWindows::applyFont(const QFont &font)
{
    for (Leaf *leaf : m_list.leaves()) {
        leaf->setFont(font);
        leaf->applyFonts();
    }
}

void LeafWindows::menuLeaf()
{
    LinkListView *view = m_host.leafView();
    QuillItem *theme = view ? view->currentTheme() : nullptr;
    if (!theme)
        return;
    if (view->isTrash(theme) || view->isCodedText(theme)) {
        showWarning(tr("Leaf denided for current theme"), m_host.leafOwner());
        return;
    }
    m_host.storeEditedText();
    // Storing may have changed the tree: the theme must still be in it.
    if (!view->quillData() || !view->quillData()->findItem(theme))
        return;

    LeafInitData data;
    data.windowNumber = m_list.nextWindowNumber();
    data.themeName = view->getThemeLocation(theme, false);
    data.item = theme;
    const QRect frame = m_host.descriptionGeometry();
    data.left = frame.left();
    data.top = frame.top();
    // QRect's right and bottom are the last pixel inside: left 100 and width 400 give right 499,
    // not 500.
    data.right = frame.right();
    data.bottom = frame.bottom();
    data.descriptionBox = m_host.shownDescriptionBox();
    data.owner = m_host.leafOwner();
    auto *leaf = new Leaf(data, m_host.leafSettings(), nullptr, "Leaf", Qt::Window);
    m_list.add(leaf);

    // The signals are connected before the Leaf is shown, so its first save, close or edit already
    // reaches this object.
    connectAssert(bool(connect(leaf, &Leaf::needSaveData, this, &LeafWindows::saveLeafDialogData)), 89039, "a161");
    connectAssert(bool(connect(leaf, &Leaf::closed, this, &LeafWindows::beforeCloseLeafDialog)), 89040, "a162");
    connectAssert(bool(connect(leaf, &Leaf::goHome, this, &LeafWindows::leafDialogFindSourceTheme)), 89041,
                  "a163");
    connectAssert(bool(connect(leaf, &Leaf::leafTextChanged, this, &LeafWindows::textOfLeafChanged)), 89042,
                  "a170");

    leaf->installEventFilters(m_host.leafOwner());
    leaf->descriptionStack()->updateFace();
    leaf->show();
}

void LeafWindows::saveLeafDialogData(Leaf *leaf, const QString &text)
{
    LinkListView *view = m_host.leafView();
    if (!view)
        return;
    // The list finds the theme and stores the text; null means there is no theme to refresh for,
    // and the caption stays as it is.
    QuillItem *theme = m_list.storeLeafText(leaf, text, *view);
    if (!theme)
        return;
    m_host.updateCaption();
    // The main window shows only the current theme's text, so a save into another theme leaves its
    // editors alone.
    if (theme == view->currentTheme())
        m_host.showDescription(theme);
}

void LeafWindows::beforeCloseLeafDialog(Leaf *leaf)
{
    removeLeafWindow(leaf);
}

void LeafWindows::leafDialogFindSourceTheme(Leaf *leaf)
{
    LinkListView *view = m_host.leafView();
    // The list is asked first, so a Leaf no longer on it is not dereferenced.
    QuillItem *theme = m_list.contains(leaf) ? leaf->theme() : nullptr;
    if (!view || !theme)
        return;
    // The theme may have no row in the view yet, hence MakeRow. Without a row the selection stays,
    // but the main window is still raised.
    if (ColorLinkListViewItem *row = view->validateItem(theme, LinkListView::MakeRow))
        view->setCurrentItem(row);
    activateLeafWindow(0);
}

void LeafWindows::beforeDeletingTheme(QuillItem *theme)
{
    if (!theme || !m_document || theme->owner() != m_document)
        return;
    // The branch goes with its theme: the Leaf windows below it too.
    QSet<const QuillItem *> held;
    // Held themes are gathered into a set, so the branch is walked once whatever the number of
    // windows. Two Leaf windows on one theme make one entry.
    for (Leaf *leaf : m_list.leaves()) {
        if (leaf->heldTheme())
            held.insert(leaf->heldTheme());
    }
    // Each theme found is taken out of the set, and the walk ends once the set is empty. With one
    // held theme, third in a branch of 1000, it stops after three steps; with none it does not
    // start.
    for (QuillItem *node = theme; node && !held.isEmpty(); node = node->nextInBranch(theme)) {
        if (held.remove(node))
            m_list.themeLeaving(node);
    }
}

void LeafWindows::documentCleared()
{
    dropLeafWindows();
}

void LeafWindows::textOfLeafChanged()
{
    m_host.leafDataChanged();
}
