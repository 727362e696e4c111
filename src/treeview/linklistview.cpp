// The tree view's binding to its document: construction and destruction,
// the document lock, the edit bracket, and the type pane's commands.

#include "linklistview.h"

#include "branchinstring.h"
#include "colorlinklistviewitem.h"
#include "debuglog.h"
#include "diagnostics.h"
#include "linklistviewlock.h"
#include "linklistviewwidget.h"
#include "nameeditor.h"
#include "qmr.h"
#include "qmraction.h"
#include "quilldata.h"
#include "reminderscheduler.h"
#include "settingid.h"
#include "settings.h"
#include "themeicons.h"
#include "treekeyactions.h"
#include "undoredo.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>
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

    m_copyBuffer = std::make_unique<BranchInString>();
    m_nameEditor = new NameEditor(this);
    m_nameEditor->setObjectName(QStringLiteral("newNameEditBox"));
    connectAssert(bool(connect(m_nameEditor, &NameEditor::accept, this, &LinkListView::nameEditorAccepted)), 0,
                  "LinkListView::nameEditorAccepted");
    connectAssert(bool(connect(m_nameEditor, &NameEditor::reject, this, &LinkListView::nameEditorClosed)), 0,
                  "LinkListView::nameEditorClosed");
    m_nameEditor->hide();

    connectAssert(bool(connect(this, &QTreeWidget::currentItemChanged, this, &LinkListView::onCurrentChanged)), 0,
                  "LinkListView::onCurrentChanged");
    connectAssert(bool(connect(this, &QTreeWidget::itemDoubleClicked, this, &LinkListView::_doubleClicked)), 0,
                  "LinkListView::_doubleClicked");
    connectAssert(bool(connect(this, &QTreeWidget::itemDoubleClicked, this, &LinkListView::_itemDoubleClicked)), 0,
                  "LinkListView::_itemDoubleClicked");
    connectAssert(bool(connect(this, &QTreeWidget::itemClicked, this, &LinkListView::_itemClicked)), 0,
                  "LinkListView::_itemClicked");
    connectAssert(bool(connect(this, &QTreeWidget::itemEntered, this, &LinkListView::_onItem)), 0,
                  "LinkListView::_onItem");
    connectAssert(bool(connect(this, &QAbstractItemView::viewportEntered, this, &LinkListView::_onViewport)), 0,
                  "LinkListView::_onViewport");
    connectAssert(bool(connect(this, &QTreeWidget::itemExpanded, this, &LinkListView::_expanded)), 18047,
                  "LinkListView038");
    connectAssert(bool(connect(this, &QTreeWidget::itemCollapsed, this, &LinkListView::_collapsed)), 18048,
                  "LinkListView039");
    connectDocument();
    m_historyTimer = new QTimer(this);
    connectAssert(bool(connect(m_historyTimer, &QTimer::timeout, this,
                               &LinkListView::insertCurItemInUsageHistoryList)),
                  0, "LinkListView::insertCurItemInUsageHistoryList");
    createActions();
    buildMenus();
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
    connectAssert(bool(connect(m_data, &QuillData::beforeMoveItem, this, &LinkListView::beforeMoveItem)), 0,
                  "LinkListView::beforeMoveItem");
    connectAssert(bool(connect(m_data, &QuillData::updateHeaderWidth, this, &LinkListView::updateHeaderWidth)), 0,
                  "LinkListView::updateHeaderWidth");
    connectAssert(bool(connect(m_data, &QuillData::updateHeaderWidthByChildren, this,
                               &LinkListView::updateHeaderWidthByChildren)),
                  0, "LinkListView::updateHeaderWidthByChildren");
    // The scheduler is a QObject of the reminder library, which lies above the view.
    if (auto *reminder = dynamic_cast<QObject *>(m_data->reminder()))
        connectAssert(bool(connect(reminder, SIGNAL(needUpdateDelayIcon(int)), this, SLOT(updateDelay(int)))), 0,
                      "LinkListView::updateDelay");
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
    // The box's accept stores the name and closes the edit.
    m_nameEditor->finishEdit(true);
}

void LinkListView::pressPlain()
{
    finishRename();
    if (m_typePane)
        m_typePane->pressType(TextPlain);
}

void LinkListView::pressRich()
{
    finishRename();
    if (m_typePane)
        m_typePane->pressType(TextRich);
}

void LinkListView::pressHtml()
{
    finishRename();
    if (m_typePane)
        m_typePane->pressType(TextHtml);
}

void LinkListView::pressTable()
{
    finishRename();
    if (m_typePane)
        m_typePane->pressType(TextTable);
}

void LinkListView::nextSecond()
{
}

void LinkListView::updateDelay(int secondsLeft)
{
    emit needUpdateDelayIcon(secondsLeft);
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
    // With a waiting time only a theme the user stays on reaches the history:
    // passing rows with the arrow keys does not fill it.
    const int wait = m_settings ? m_settings->iValue(sidDescriptionWaitingTime) : 0;
    if (wait > 0) {
        m_historyTimer->start(wait);
    } else {
        m_historyTimer->stop();
        insertItemInUsageHistoryList(theme);
    }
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
    if (theme != document->root() && row && containsCurrentRow(row)) {
        // The current row leaves the branch first. The user's Delete goes to
        // the previous sibling, else the parent; a delete of the document's
        // own to the next sibling, else the previous one, else the parent.
        ColorLinkListViewItem *next = m_commandDeleting ? row->prevSibling() : row->nextSibling();
        if (!next && !m_commandDeleting)
            next = row->prevSibling();
        if (!next)
            next = row->parentItem();
        if (next) {
            makeCurrentRow(next);
            scrollToItem(next);
        }
    }
    // A rename inside the branch has nothing left to rename.
    if (m_renamedItem && isInThemeBranch(m_renamedItem, theme))
        cancelRename();
    forgetHeldThemes({theme});
    // The rows of its branch go with it.
    deleteVisualItem(row);
    emit itemWillRemoved(theme);
}

void LinkListView::forgetCommandState()
{
    m_cutItem = nullptr;
    m_copyItem = nullptr;
    m_copyCount = 0;
    m_copyList.clear();
    m_copyNames.clear();
    m_copyBuffer->clear();
    m_copyItemName.clear();
    cancelRename();
    m_moveLeftParent = nullptr;
    m_history.clear();
}

bool LinkListView::isInThemeBranch(const QuillItem *theme, const QuillItem *branch) const
{
    for (const QuillItem *up = theme; up; up = up->parent()) {
        if (up == branch)
            return true;
    }
    return false;
}

void LinkListView::forgetHeldThemes(const QSet<const QuillItem *> &gone)
{
    // The themes are only compared: they may be gone already.
    const auto isGone = [&gone](const QuillItem *theme) { return gone.contains(theme); };
    m_markedThemes.erase(std::remove_if(m_markedThemes.begin(), m_markedThemes.end(), isGone), m_markedThemes.end());
    if (isGone(m_cutItem))
        m_cutItem = nullptr;
    if (isGone(m_copyItem))
        setCopyItem(nullptr);
    for (int i = m_copyList.size() - 1; i >= 0; --i) {
        if (isGone(m_copyList.at(i))) {
            m_copyList.removeAt(i);
            if (i < m_copyNames.size())
                m_copyNames.removeAt(i);
        }
    }
    if (m_copyCount != 0)
        m_copyCount = m_copyList.size();
    m_history.removeIf(isGone);
    if (isGone(m_ensureVisibleTheme))
        m_ensureVisibleTheme = nullptr;
    if (isGone(m_previousTheme))
        m_previousTheme = nullptr;
    if (isGone(m_renamedItem))
        cancelRename();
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
    // Undo and redo take themes out without telling, and the undo history
    // frees them later. A theme the view holds and that has no row is looked
    // for in the tree, by its address only; every row shows a theme of the tree.
    QSet<const QuillItem *> unseen;
    const auto note = [this, &unseen](const QuillItem *theme) {
        if (theme && !rowOf(theme))
            unseen.insert(theme);
    };
    for (const QuillItem *theme : qAsConst(m_markedThemes))
        note(theme);
    for (const QuillItem *theme : qAsConst(m_copyList))
        note(theme);
    for (const QuillItem *theme : m_history.entries())
        note(theme);
    for (const QuillItem *theme : {m_cutItem, m_copyItem, m_renamedItem, m_ensureVisibleTheme, m_previousTheme})
        note(theme);
    if (unseen.isEmpty())
        return;
    QuillItem *root = m_data->root();
    for (QuillItem *theme = root; theme && !unseen.isEmpty(); theme = theme->nextInBranch(root))
        unseen.remove(theme);
    if (!unseen.isEmpty())
        forgetHeldThemes(unseen);
}
