/*
 * Builds a main window, wires it together and takes it down again. The constructor stores the
 * start file and folder, then buildFrame creates the splitter with tree and editor stack, the
 * commands and menus, the timing and at last the signal connections; each stage uses objects made
 * by the one before, so the order matters. The printer, the search and the command units follow
 * once the frame stands. Two lists shared by all windows hold their home and maximize commands,
 * and the destructor takes its own entries out. Ticks are ignored until buildFrame has nearly
 * finished.
 */
#include "quillhall.h"

#include "qmr.h"

#include "descriptionstackedwidget.h"
#include "documentprinter.h"
#include "findreplace.h"
#include "pluginsdialog.h"
#include "quillhalltextpane.h"
#include "linklistview.h"
#include "links.h"
#include "logdialog.h"
#include "nameeditor.h"
#include "qmraction.h"
#include "qmrapplication.h"
#include "qmrtoolbar.h"
#include "quilldata.h"
#include "reminder.h"
#include "tabletable.h"
#include "tabletableobject.h"
#include "textbrowser.h"
#include "texteditwrapper.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>

// The static is built on the first call, so no start-up order between source files matters. The
// reference lets windows change the one shared list.
QList<QAction *> &Quillhall::homeList()
{
    static QList<QAction *> list;
    return list;
}

QList<QAction *> &Quillhall::maximizeList()
{
    static QList<QAction *> list;
    return list;
}

// The parts receive the window while it is still being constructed. They are initialised in the
// order of their declaration in the class, not in the order written here.
Quillhall::Quillhall(const QString &fileName, int loadFlags, QWidget *parent, const char *objectName,
                     Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_file(*this)
    , m_sideFiles(*this)
    , m_backups(m_settings, this)
    , m_closeCheck(*this, m_sideFiles)
    , m_tools(*this)
{
    debugTrace(QStringLiteral("Quillhall constructor"));
    // Defaults are set before buildFrame, because tree, stack and timing are handed the address of
    // these settings there.
    m_settings.setCurrentToDefaults();
    setObjectName(QString::fromLatin1(objectName ? objectName : "Main"));
    // An empty name stays empty and skips the case matching. The name and flags are only stored at
    // this point.
    m_startFileName = fileName.isEmpty() ? QString() : matchFileNameCase(fileName);
    m_startLoadFlags = loadFlags;
    m_documentFolder = QDir::currentPath();

    buildFrame();
    m_printer = new DocumentPrinter(*this, this);
    createFindAndPlugins();
    initCommandUnits();
    debugTrace(QStringLiteral("End Quillhall constructor"));
}

// This body runs before the fields and the child widgets are destroyed, so the commands can still
// be looked up and the editors still exist.
Quillhall::~Quillhall()
{
    // The search and its pane go before the editors they read.
    delete m_find;
    // Cleared so that findReplace() gives null instead of a dangling pointer during the remaining
    // steps.
    m_find = nullptr;
    m_pane.reset();
    if (m_moveMode)
        toggleMoveKeySequences(false);
    // The shared list outlives this window and holds plain pointers, so an action left in it would
    // dangle for the other windows. A command that was not made gives null and is skipped.
    if (QAction *home = command(QStringLiteral("Home")))
        homeList().removeAll(home);
    if (QAction *maximize = command(QStringLiteral("MaximizeOrNormal")))
        maximizeList().removeAll(maximize);
    releaseCommandUnits();
}

ApplicationWindow *Quillhall::create(const QString &fileName, int loadFlags, QWidget *parent, const char *objectName,
                                     Qt::WindowFlags flags)
{
    // The caller receives a heap object; with a null parent, no Qt parent will delete it.
    return new Quillhall(fileName, loadFlags, parent, objectName, flags);
}

const QList<QAction *> &Quillhall::homeActions()
{
    return homeList();
}

const QList<QAction *> &Quillhall::maximizeActions()
{
    return maximizeList();
}

// SIGNAL and SLOT produce strings, so a wrong signature compiles and only makes connect fail at
// run time. The result goes to connectAssert with a code and label that tell the connection apart;
// some callers pass 0 or a null label.
void Quillhall::connectChecked(QObject *sender, const char *signal, QObject *receiver, const char *slot, int code,
                               const char *label)
{
    connectAssert(bool(connect(sender, signal, receiver, slot)), code, label);
}

void Quillhall::buildFrame()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // From here on eventFilter can be called for the splitter, while m_tree and m_stack are still
    // null.
    m_splitter->installEventFilter(this);
    m_splitter->setFocus(Qt::OtherFocusReason);
    setCentralWidget(m_splitter);

    m_tree = new LinkListView(this, nullptr, m_splitter, &m_settings);
    m_tree->setObjectName(QStringLiteral("mainTree"));
    m_shownMark = nullptr;
    m_tree->setUndoRedoEnabled(true);

    m_stack = new DescriptionStackedWidget(m_splitter, nullptr);
    m_stack->setSettings(&m_settings);
    m_stack->setMinimumWidth(100);

    connectChecked(m_stack->textBrowser(), SIGNAL(highlighted(QString)), this, SLOT(updateStatusBarSlot(QString)),
                   1001, "mainDescriptionFrame1");
    QObject *rich = m_stack->richTextEditWrapper()->textEdit();
    connectChecked(rich, SIGNAL(highlighted(QString)), this, SLOT(updateStatusBarSlot(QString)), 1002,
                   "mainDescriptionFrame2");
    // This link bypasses the window: a cleared rich text editor clears the text browser directly.
    connectChecked(rich, SIGNAL(documentCleared()), m_stack->textBrowser(), SLOT(clearDocument()), 1003,
                   "mainDescriptionFrame2");
    connectChecked(m_stack, SIGNAL(appendTextToSource(QString)), this, SLOT(appendTextToROSource(QString)), 89061,
                   "OTD3");

    m_stack->installEditorsEventFilter(this);
    applySettings();
    m_tree->setIndentation(10);
    m_tree->installEventFilters(this);

    createCommands();
    createMenus();

    // The menu and the time bar are null until the two calls above have made them, so the timing
    // cannot be created earlier.
    m_timing = new Timing(&m_settings, this, m_timingMenu, false);
    m_timeBar->setTiming(m_timing);
    loadToolBars();
    connectChecked(m_timing, SIGNAL(needAppendString(QString)), this, SLOT(appendTimingString(QString)), 1011,
                   "a06301");
    connectChecked(m_timing, SIGNAL(isEnabled(bool)), this, SLOT(setTimingEnabled(bool)), 1012, "a06302");

    connectCommands();
    connectComponents();

    if (QuillData *data = m_tree->quillData()) {
        if (QuillItem *root = data->root())
            m_stack->setDescriptionText(root, 0);
    }
    // The cast gives null for a missing reminder or one of another type, and both connections are
    // then left out.
    if (auto *reminder = dynamic_cast<Reminder *>(m_tree->getReminder())) {
        connectChecked(reminder, SIGNAL(needShowTaskByFullText(QString)), this, SLOT(EditReminderTask(QString)),
                       89037, "a160");
        connectChecked(reminder, SIGNAL(needShowDelayDlg()), this, SLOT(menuDelay()), 89038, "a161");
    }

    setDefaultGeometry();
    m_tree->setFocus(Qt::OtherFocusReason);
    // A window not yet active gets no focus events, so the command groups and m_treeWasFocused are
    // set by hand to agree with the focus given to the tree.
    disableEditorCommands();
    enableTreeCommands();
    m_treeWasFocused = true;
    m_readyForTick = true;
    setCaption(0);
    updateActionIcons();
    m_stack->showEditBox();
}

void Quillhall::connectComponents()
{
    // The connections bind to this one data object. If the tree were given another, its signals
    // would not reach the window without connecting again.
    QuillData *data = m_tree->quillData();
    QObject *plain = m_stack->plainTextEditWrapper()->textEdit();
    QObject *rich = m_stack->richTextEditWrapper()->textEdit();
    QObject *table = m_stack->tableObject()->table();

    connectChecked(m_splitter, SIGNAL(splitterMoved(int,int)), this, SLOT(mainSplitterMoved(int,int)), 1013,
                   "a0630");
    connectChecked(data, SIGNAL(needEditedDescription(QuillItem*)), this, SLOT(returnDescriptionToTree(QuillItem*)),
                   1014, "a063");
    // Within one thread such a connection is a direct call, so the slot has finished before the
    // tree or the data goes on after emitting.
    connectChecked(m_tree, SIGNAL(storeEditBoxTextSignal()), this, SLOT(onlyStoreEditBoxText()), 1015, "a0633");
    connectChecked(data, SIGNAL(storeEditBoxTextSignal()), this, SLOT(onlyStoreEditBoxText()), 0, "a0634");
    connectChecked(m_tree, SIGNAL(menuSaveOrdinar()), this, SLOT(menuSaveBranch()), 1024, "a0683");
    connectChecked(m_tree, SIGNAL(menuSaveRelease()), this, SLOT(menuSaveBranchForRelease()), 0, "a06830");
    connectChecked(m_tree, SIGNAL(menuSaveOnly1Description()), this, SLOT(menuSaveOnly1Description()), 1025,
                   "a0684");
    connectChecked(m_tree, SIGNAL(menuSaveResolveLinks()), this, SLOT(menuSaveBranchResolveLinks()), 1026, "a0685");
    connectChecked(m_tree, SIGNAL(menuWhollyBranch()), this, SLOT(menuWhollyBranch()), 1059, "a1041");
    connectChecked(m_tree, SIGNAL(menuBranchAsCppToClipboard()), this, SLOT(menuBranchAsCppToClipboard()), 0,
                   "a10412");
    connectChecked(m_tree, SIGNAL(toggleLineWrap()), this, SLOT(menuToggleLineWrap()), 0, "a10411");
    connectChecked(data, SIGNAL(cleared()), this, SLOT(backup()), 89018, nullptr);
    connectChecked(m_tree, SIGNAL(themeChanged(ColorLinkListViewItem*)), this,
                   SLOT(changeMainEditBoxText(ColorLinkListViewItem*)), 89019, "a147_");
    connectChecked(data, SIGNAL(themeTypeChanged(QuillItem*)), this, SLOT(changeThemeType(QuillItem*)), 89020, "a147");
    connectChecked(m_tree, SIGNAL(dataChangedSignal()), this, SLOT(dataChanged()), 0, "a1471");
    connectChecked(m_tree, SIGNAL(itemWillRemoved(QuillItem*)), this, SLOT(beforeDeletingTheme(QuillItem*)), 89021,
                   "a148");
    connectChecked(m_tree, SIGNAL(changeThemeNameEditState(bool)), this, SLOT(themeNameEditStateChanged(bool)),
                   89022, "a149");
    // Plain text, rich text and table all report edits to the same slot, so it hears of a change
    // whichever editor made it.
    connectChecked(plain, SIGNAL(textChangedTRUE()), this, SLOT(mainEditBoxDataChanged()), 89023, "a150");
    connectChecked(plain, SIGNAL(wordWrapToggled(bool)), this, SLOT(descriptionWordWrapToggled(bool)), 89024, "a151");
    connectChecked(rich, SIGNAL(textChangedTRUE()), this, SLOT(mainEditBoxDataChanged()), 89025, "a150");
    connectChecked(rich, SIGNAL(wordWrapToggled(bool)), this, SLOT(descriptionWordWrapToggled(bool)), 89026, "a151");
    connectChecked(table, SIGNAL(textChangedTRUE()), this, SLOT(mainEditBoxDataChanged()), 89060, "a150_1");
    connectChecked(data, SIGNAL(dataModified(bool)), this, SLOT(treeDataModified(bool)), 89027, "a152");
    connectChecked(m_tree, SIGNAL(currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)), this,
                   SLOT(treeCurrentChanged()), 89059, "a1521");
    // Qt lets a slot take fewer arguments than its signal sends, so the text is dropped here. The
    // same signal is connected again below with its text; slots run in connection order, so
    // treeStateChanged comes first.
    connectChecked(m_tree, SIGNAL(updateStatusBar(QString)), this, SLOT(treeStateChanged()), 89028, "a153");
    connectChecked(data, SIGNAL(internalUpdateTheme(QuillItem*,QuillItem::Columns)), this,
                   SLOT(treeinternalUpdateTheme(QuillItem*,QuillItem::Columns)), 89029, "a154");
    connectChecked(m_tree, SIGNAL(needEditThemeName()), plain, SLOT(ensureTextVisible()), 89031, "a156");
    connectChecked(m_tree, SIGNAL(needEditThemeName()), rich, SLOT(ensureTextVisible()), 89032, "a157");
    connectChecked(m_tree, SIGNAL(updateStatusBar(QString)), this, SLOT(updateStatusBarSlot(QString)), 89034,
                   "a1157");
    connectChecked(m_tree, SIGNAL(needUpdateDelayIcon(int)), this, SLOT(updateDelayIcon(int)), 0, "a1611");
}

QString Quillhall::dataFilePath() const
{
    return m_file.path();
}

// The document's data is ticked first, then the side files; without data only the first step is
// skipped.
void Quillhall::nextSecond()
{
    if (!m_readyForTick)
        return;
    if (QuillData *data = m_tree->quillData())
        data->timer1000();
    m_sideFiles.nextSecond();
}

// ---- The application's saved state

void Quillhall::arrangeToolBarStatesHook()
{
    if (QMRApplication *app = qmrApp())
        app->arrangeToolBarStates();
}

void Quillhall::rememberShowModificationDateHook(bool modification)
{
    if (QMRApplication *app = qmrApp())
        app->appState().showModificationDate = modification ? 1 : 0;
}
