// The tree view's binding to its document: construction and destruction,
// the document lock, the edit bracket, undo and redo, and the type pane's
// commands.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "debuglog.h"
#include "diagnostics.h"
#include "documentwindow.h"
#include "linklistviewlock.h"
#include "linklistviewwidget.h"
#include "nameeditor.h"
#include "qmr.h"
#include "qmraction.h"
#include "quilldata.h"
#include "settings.h"
#include "themeicons.h"
#include "treekeyactions.h"
#include "undoredo.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMetaObject>
#include <QMutexLocker>
#include <QToolTip>

#include <algorithm>

namespace {

// The minimum size of the tree.
const int minimumTreeWidth = 120;
const int minimumTreeHeight = 50;

} // namespace

LinkListView::LinkListView(QWidget *mainWindow, QuillData *data, QWidget *parent, Settings *settings)
    : TreeWidget(parent)
    , m_mainWindow(mainWindow)
    , m_settings(settings)
{
    m_binding = true;
    if (!data) {
        m_ownData = new QuillData(mainWindow, this, settings);
        data = m_ownData;
    }
    m_data = data;
    {
        // Also a document without root keeps the view in its list.
        QMutexLocker locker(&m_data->mutex());
        m_data->registerLLV(this);
    }
    DataLock lock(this, true);

    setColumnCount(1);
    setRootIsDecorated(false);
    setMinimumWidth(minimumTreeWidth);
    setMinimumHeight(minimumTreeHeight);
    setMouseTracking(true);
    header()->hide();
    // One line per row: the tree finds rows by their position without measuring them.
    setUniformRowHeights(true);

    m_nameEditor = new NameEditor(this);
    m_nameEditor->setObjectName(QStringLiteral("newNameEditBox"));
    m_nameEditor->hide();

    connectAssert(bool(connect(this, &QTreeWidget::itemExpanded, this, &LinkListView::_expanded)), 18047,
                  "LinkListView038");
    connectAssert(bool(connect(this, &QTreeWidget::itemCollapsed, this, &LinkListView::_collapsed)), 18048,
                  "LinkListView039");
    connectAssert(bool(connect(this, &QTreeWidget::currentItemChanged, this, &LinkListView::onCurrentChanged)), 0,
                  "LinkListView::onCurrentChanged");
    connectDocument();
    if (!themePixmapsExist())
        createThemePixmaps(font());
    setIconSize(iconSizeForFont(font()));

    // The root row, current and open.
    restoreRootRow();

    if (mainWindow)
        m_typePane = new LinkListViewWidget(parent, this);
    if (settings)
        applyReminderSettings();
    // The application's one-second tick, when the application has one.
    QCoreApplication *application = QCoreApplication::instance();
    if (mainWindow && application && application->metaObject()->indexOfSignal("nextSecondSignal()") >= 0)
        connectAssert(bool(connect(application, SIGNAL(nextSecondSignal()), this, SLOT(nextSecond()))), 0, "a1_0451");
    m_binding = false;
}

LinkListView::~LinkListView()
{
    m_destroying = true;
    disconnect(m_data, nullptr, this, nullptr);
    unlockDataIfLocked();
    {
        // Also without a root: the document must not keep a pointer to this view.
        QMutexLocker locker(&m_data->mutex());
        m_data->unregisterLLV(this);
    }
    deleteWidgetActions(this);
    // The rows tell the index when they go, which must happen while it is there.
    dropAllRows();
    delete m_ownData;
}

void LinkListView::registerKeyActions()
{
    registerLinkListViewKeyActions();
}

void LinkListView::connectDocument()
{
    connectAssert(bool(connect(m_data, &QuillData::needExpand, this, &LinkListView::expand)), 0, "LinkListView03941");
    connectAssert(bool(connect(m_data, &QuillData::needCollapse, this, &LinkListView::collapse)), 0,
                  "LinkListView03942");
    connectAssert(bool(connect(m_data, &QuillData::dataChanged, this, &LinkListView::dataChangedLLV)), 0,
                  "LinkListView::dataChangedLLV");
    connectAssert(bool(connect(m_data, &QuillData::beforeDeleteItem, this, &LinkListView::beforeDeleteItem)), 0,
                  "LinkListView::beforeDeleteItem");
    connectAssert(bool(connect(m_data, &QuillData::cleared, this, &LinkListView::documentCleared)), 0,
                  "LinkListView::documentCleared");
    if (m_settings)
        connectAssert(bool(connect(m_settings, &Settings::invalidSettings, m_data, &QuillData::settingsError)), 18050,
                      "LinkListView041");
}

QuillData *LinkListView::holdData(LockKind kind)
{
    if (!m_data || !m_data->root()) {
        m_lockFailed = true;
        return nullptr;
    }
    m_lockFailed = false;
    if (!m_dataLocked) {
        m_data->mutex().lock();
        m_dataLocked = true;
    }
    if (kind == LockKind::Current && !m_binding)
        m_data->setCurrentView(this);
    return m_data;
}

QuillData *LinkListView::lockData()
{
    return holdData(LockKind::Current);
}

void LinkListView::unlockData()
{
    if (!m_dataLocked)
        return;
    m_dataLocked = false;
    m_data->mutex().unlock();
}

void LinkListView::unlockDataIfLocked()
{
    if (m_dataLocked)
        unlockData();
}

UndoRedo *LinkListView::getUndoRedo()
{
    return m_data ? m_data->setCurrentView(this) : nullptr;
}

void LinkListView::beginEditTree()
{
    if (QuillData *document = lockData())
        document->beginEditTree();
}

void LinkListView::endEditTree()
{
    QuillData *document = lockData();
    if (!document)
        return;
    document->endEditTree(true);
    if (document->isEditTreeFinished())
        unlockDataIfLocked();
}

void LinkListView::resetEditTreeDepth()
{
    forwardToDocument(this, [](QuillData *document) {
        while (!document->isEditTreeFinished())
            document->endEditTree(false);
    });
}

void LinkListView::closeNameEditor()
{
    if (!m_nameEditor || m_nameEditor->isHidden())
        return;
    m_nameEditor->finishEdit(true);
    emit changeThemeNameEditState(false);
}

void LinkListView::menuDeleteUndoRedo()
{
    // An operation that is still open may hold themes of the history: the
    // clear waits for its end.
    forwardToDocument(this, [](QuillData *document) { document->undoRedo()->requestClear(); });
}

void LinkListView::undo()
{
    undoRedoStep(true);
}

void LinkListView::redo()
{
    undoRedoStep(false);
}

void LinkListView::undoRedoStep(bool undoStep)
{
    DataLock lock(this);
    QuillData *document = lock.data();
    if (!document)
        return;
    if (DocumentWindow *window = documentWindowOf(m_mainWindow)) {
        const QString leaves = window->flushLeafWindows(document->root(), DocumentWindow::LeafList);
        if (!leaves.isEmpty()
            && !askQuestion(tr("Need close leaves: %1.  It close leaves WITHOUT saving changes. Close leaves WITHOUT "
                               "saving changes?")
                                .arg(leaves),
                            m_mainWindow))
            return;
    }
    if (QuillItem *current = themeOfRow(currentVisualItem()))
        document->setLastTouchedItem(current);
    if (undoStep)
        document->undo();
    else
        document->redo();
    // The document's end of the step has brought the rows in line; the theme
    // the step touched is shown. One that the step took out has no row.
    if (ColorLinkListViewItem *row = validateItem(document->lastTouchedItem(), MakeRow)) {
        setCurrentItem(row);
        scrollToItem(row);
    }
}

void LinkListView::pressPlain()
{
    if (m_typePane)
        m_typePane->pressType(TextPlain);
}

void LinkListView::pressRich()
{
    if (m_typePane)
        m_typePane->pressType(TextRich);
}

void LinkListView::pressHtml()
{
    if (m_typePane)
        m_typePane->pressType(TextHtml);
}

void LinkListView::pressTable()
{
    if (m_typePane)
        m_typePane->pressType(TextTable);
}

void LinkListView::nextSecond()
{
}

void LinkListView::onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // Rows moving about change the tree's current row: settled afterwards.
    if (m_rowsInFlux > 0 || m_destroying || !current || current == previous)
        return;
    ColorLinkListViewItem *row = asRow(current);
    QuillItem *theme = themeOfRow(row);
    if (!theme || theme == m_currentTheme)
        return;
    setToolTip(QString());
    QToolTip::hideText();
    noteCurrentTheme(theme);
    emit themeChanged(row);
}

void LinkListView::noteCurrentTheme(QuillItem *theme)
{
    m_previousTheme = m_currentTheme;
    m_currentTheme = theme;
}

void LinkListView::settleCurrentRow()
{
    if (m_destroying)
        return;
    ColorLinkListViewItem *row = currentVisualItem();
    if (!row || !row->quillItem()) {
        // The current row went: the root row takes its place.
        if (m_rootItem && row != m_rootItem) {
            QTreeWidget::setCurrentItem(m_rootItem);
            row = m_rootItem;
        }
    }
    QuillItem *theme = themeOfRow(row);
    if (!theme || theme == m_currentTheme)
        return;
    noteCurrentTheme(theme);
    emit themeChanged(row);
}

void LinkListView::makeCurrentRow(ColorLinkListViewItem *row)
{
    if (!row)
        return;
    RowsInFlux flux(this);
    QTreeWidget::setCurrentItem(row);
}

void LinkListView::beforeDeleteItem(QuillItem *theme)
{
    if (!m_rootItem || !theme)
        return;
    RowWork work(this);
    QuillData *document = work.data();
    if (!document)
        return;
    ColorLinkListViewItem *row = rowOf(theme);
    if (theme != document->root()) {
        // The current row leaves the branch first: to the next sibling, else
        // the previous one, else the parent.
        if (row && containsCurrentRow(row)) {
            ColorLinkListViewItem *next = row->nextSibling();
            if (!next)
                next = row->prevSibling();
            if (!next)
                next = row->parentItem();
            if (next) {
                makeCurrentRow(next);
                scrollToItem(next);
            }
        }
        removeFromItemList(m_markedThemes, theme);
    }
    if (m_ensureVisibleTheme == theme)
        m_ensureVisibleTheme = nullptr;
    if (m_previousTheme == theme)
        m_previousTheme = nullptr;
    // The rows of its branch go with it.
    deleteVisualItem(row);
    emit itemWillRemoved(theme);
}

void LinkListView::dataChangedLLV()
{
    if (m_destroying)
        return;
    {
        DataLock lock(this, true);
        QuillData *document = lock.data();
        // A new tree: the old rows go without reading their themes.
        if (m_rootItem && (!document || m_rootItem->quillItem() != document->root()))
            dropAllRows();
        if (document && ensureRootRow()) {
            syncBranch(m_rootItem);
            forgetThemesOutsideTree();
        }
    }
    viewport()->update();
    emit dataChangedSignal();
}

void LinkListView::forgetThemesOutsideTree()
{
    // Undo and redo take themes out without telling: a theme the view holds
    // and that has no row is looked for in the tree, by its address only.
    const bool marksUnseen = std::any_of(m_markedThemes.cbegin(), m_markedThemes.cend(),
                                         [this](const QuillItem *theme) { return !rowOf(theme); });
    const bool ensureUnseen = m_ensureVisibleTheme && !rowOf(m_ensureVisibleTheme);
    if (!marksUnseen && !ensureUnseen)
        return;
    QSet<const QuillItem *> inTree;
    QuillItem *root = m_data->root();
    for (QuillItem *theme = root; theme; theme = theme->nextInBranch(root))
        inTree.insert(theme);
    m_markedThemes.erase(std::remove_if(m_markedThemes.begin(), m_markedThemes.end(),
                                        [&inTree](const QuillItem *theme) { return !inTree.contains(theme); }),
                         m_markedThemes.end());
    if (m_ensureVisibleTheme && !inTree.contains(m_ensureVisibleTheme))
        m_ensureVisibleTheme = nullptr;
}
