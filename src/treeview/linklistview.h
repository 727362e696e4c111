#pragma once

// The tree view of one document. It makes a row only for the root theme and
// for themes whose parent row has been opened (lazy rows), keeps an index
// from theme to row, and reaches the document only through its lock. Every
// row holds a theme of the document's tree: the view drops the rows of themes
// the document is about to delete, and brings all rows in line with the
// document whenever an edit ends (undo and redo take themes out silently).
//
// The work is spread over topic files: linklistview.cpp (binding and lock),
// linklistviewdocument.cpp (calls forwarded to the document),
// linklistviewrows.cpp (lazy rows and contents owners),
// linklistviewexpand.cpp (expanding, collapsing, window state) and
// linklistviewicons.cpp (icons and painting). Commands go into topic files of
// their own: linklistviewactions.cpp (the actions and menus),
// linklistviewedit.cpp (insert, move, rename), linklistviewclipboard.cpp
// (cut, copy, paste, delete, the Trash), linklistviewmarks.cpp (the marked
// themes, marks and links, encryption), linklistviewnavigation.cpp (the
// current row, the usage history, hover texts) and linklistviewundo.cpp (undo,
// redo and the editing state). linklistviewlock.h gives them the lock guard.

#include "documentview.h"
#include "recentfilerecord.h"
#include "treewidget.h"
#include "usagehistory.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BranchInString;
class ColorLinkListViewItem;
class LinkListViewWidget;
class NameEditor;
class QAction;
class QDateTime;
class QDir;
class QFont;
class QMenu;
class QProgressBar;
class QTextStream;
class QTimer;
class QTreeWidgetItem;
class QuillData;
class QuillItem;
class ReminderScheduler;
class Settings;
class ThemeTag;
class UndoRedo;
struct BranchStatistics;

class LinkListView : public TreeWidget, public DocumentView
{
    Q_OBJECT
    friend class ColorLinkListViewItem;
    friend class RowsInFlux;
    friend class DataLock;

public:
    // Modes of validateItem: find only; find or build and bring the
    // children in line; the same, null when the children cannot be shown;
    // the same after making the row the owner of its mark's children.
    enum ValidateMode { FindOnly = 0, MakeRow = 1, MakeChildRows = 2, MakeOwnedChildRows = 3 };
    // Stages of the branch walk: its start (no row), a row it does not
    // enter, a row it enters.
    enum WalkStage { WalkStart = 0, WalkPassed = 1, WalkEntered = 2 };
    using BranchWalkAction = std::function<void(ColorLinkListViewItem *row, int stage)>;

    // Without a document the view makes one of its own and deletes it with itself.
    LinkListView(QWidget *mainWindow, QuillData *data, QWidget *parent, Settings *settings);
    ~LinkListView() override;

    // The tree's commands, registered once at start-up.
    static void registerKeyActions();

    QuillData *document() const override { return m_data; }

    // Lock facade. lockData takes the document lock for this view and makes
    // it the document's current view; null without a document or without a
    // root theme. Only the outermost holder releases it.
    QuillData *lockData();
    void unlockData();
    void unlockDataIfLocked();
    QuillData *quillData() const { return m_data; }
    bool isDataLocked() const { return m_dataLocked; }
    // The last lockData found no document or no root theme.
    bool lockFailed() const { return m_lockFailed; }
    // Makes the view the document's current view, without locking.
    UndoRedo *getUndoRedo();

    // The edit bracket: the lock is held until the document's depth is back at 0.
    void beginEditTree();
    void endEditTree();
    void resetEditTreeDepth();

    QWidget *mainWindow() const { return m_mainWindow; }
    Settings *settings() const { return m_settings; }
    LinkListViewWidget *typePane() const { return m_typePane; }
    NameEditor *nameEditor() const { return m_nameEditor; }
    ColorLinkListViewItem *rootItem() const { return m_rootItem; }
    QuillItem *currentTheme() const { return m_currentTheme; }
    bool isClearing() const { return m_clearing; }
    bool isIndexing() const { return m_indexing; }
    void setIndexing(bool on) { m_indexing = on; }
    // The marked themes (the user's selection); their rows are red.
    const QList<QuillItem *> &markedThemes() const { return m_markedThemes; }
    QList<QuillItem *> &markedThemes() { return m_markedThemes; }
    QuillItem *ensureVisibleTheme() const { return m_ensureVisibleTheme; }
    void setEnsureVisibleTheme(QuillItem *theme) { m_ensureVisibleTheme = theme; }

    // Closes the rename box, keeping the typed name.
    void closeNameEditor();

    // Calls forwarded to the document (neutral results without one).
    // Theme tests and reads.
    int getThemeType(QuillItem *theme);
    bool isPlainTheme(QuillItem *theme);
    bool isRichTheme(QuillItem *theme);
    bool isHtmlTheme(QuillItem *theme);
    bool isTableTheme(QuillItem *theme);
    bool isTrash(QuillItem *theme);
    bool isCodedText(QuillItem *theme);
    bool isCoded(QuillItem *theme);
    static bool isLinkItem(const QuillItem *theme);
    bool hasSameMark(QuillItem *a, QuillItem *b);
    QuillItem *findMark(QuillItem *theme);
    QuillItem *findMarkOfVisualItem(ColorLinkListViewItem *row);
    int getLevel(QuillItem *theme);
    QuillItem *findLastDescendant(QuillItem *theme);
    QDate getDateModification(QuillItem *theme);
    QDate getDateCreation(QuillItem *theme);
    static QDate parseDate(const QString &text);
    QString getThemeLocation(QuillItem *theme, bool fromRoot);
    QString getThemePath(const QuillItem *theme, bool topLevelAlone);
    QString escapeSystemThemeName(const QString &name);
    QString tableHeader(QuillItem *theme);
    QList<int> tableColumnsWidth(QuillItem *theme);
    int getScrollDescriptionPosition(QuillItem *theme);
    int getDescriptionPosition(QuillItem *theme);
    QString themeTagText(const ThemeTag &tag);
    // 0 saved, 1 modified, 2 autosaved; -1 without a document.
    int getModified();
    // Changes neither saved nor autosaved.
    bool isAutosavePending();
    bool hasPassword();
    int getUndoStepCount();
    int getRedoStepCount();
    int getUndoActionCount();
    int getRedoActionCount();
    bool isUndoRedoIdle();
    QuillData *getCompanionData();
    ReminderScheduler *getReminder();
    QuillItem *existingReminderTheme();
    QuillItem *reminderTheme();
    QuillItem *getPreviousItem();

    // Changes, each recorded for undo where the document records it.
    QuillItem *insertTopChild(QuillItem *parent, const QString &name, const QString &text);
    QuillItem *insertBottomChild(QuillItem *parent, const QString &name, const QString &text);
    bool setDescription(QuillItem *theme, const QString &text, bool touchDate);
    bool setThemeName(QuillItem *theme, const QString &name);
    void setTableHeader(QuillItem *theme, const QString &name);
    void setTableColumnsWidth(QuillItem *theme, const QList<int> &widths);
    void exchangeTableHeader(const QString &from, const QString &to, QuillItem *theme, int walkOption);
    void setDescriptionPosition(QuillItem *theme, int position);
    void setScrollDescriptionPosition(QuillItem *theme, int value);
    bool changeDateCreation(QuillItem *theme, const QDate &date);
    bool changeDateModification(QuillItem *theme, const QDate &date);
    void changeBranchType(int type, QuillItem *theme);
    bool setCurrentThemeType(int type);
    // The kind of the given theme: a Leaf window saves the kind of its own theme.
    bool setThemeType(QuillItem *theme, int type);
    bool deleteForever(QuillItem *theme, bool linksAnswer);
    QuillItem *newItem();
    void mergeBranch(QuillItem *target, QuillItem *branch);
    void insertDirTree(const QDir &folder, QProgressBar *progressBar, QuillItem *theme);
    bool generateTree(QuillItem *theme);
    void setModified(int state);
    bool setListenClipboard(bool on);
    void setCurrentFormatVersion();
    void setTrashEnabled(bool on);
    void updateSettingsTheme(bool onlyDifferences);
    void setUndoRedoEnabled(bool on);
    void applyReminderSettings();
    void setReminderDelay(int minutes, const QString &text);
    void setTrackReminderTheme(bool on);
    bool reloadReminderTasks();
    bool tasksFromDate(const QDate &date);
    // Marks or unmarks the row's theme (the find log marks what it found).
    bool selectVisualItem(ColorLinkListViewItem *row, bool toggle);

    // Files and streams.
    int loadData(const QString &fileName, QuillItem *theme, int flags, QProgressBar *progressBar, QuillItem *other,
                 bool silent);
    bool loadDataFromStream(const QString &text, QuillItem *parent, int flags, QProgressBar *progressBar,
                            const QDateTime &fileTime, const QString &fileName, bool crcOk, QuillItem *other,
                            bool restoreView, const QList<QuillItem *> *list, bool asCurrent);
    int saveDataToFile(const QString &path, int flags);
    // The document's writer with the current theme and the marked themes of the view.
    int saveDataToStream(QTextStream &stream, int flags, QProgressBar *progressBar, QString *log,
                         const QString &fileName, QuillItem *branchRoot, bool writeHeader, QString &codecName,
                         bool useMarked, bool writeCrc, bool insideCoded);
    // The same from the given theme and list.
    int saveDataToStreamFrom(QTextStream &stream, QuillItem *theme, const QList<QuillItem *> *list, int flags,
                             QProgressBar *progressBar, QString *log, const QString &fileName,
                             QuillItem *branchRoot, bool writeHeader, QString &codecName, bool useMarked,
                             bool writeCrc, bool insideCoded);

    // Status and information.
    // The current theme's name and what is marked for cut or copy.
    QString getStatusText() const;
    void showBranchInformation(ColorLinkListViewItem *row);
    BranchStatistics branchStatistics(BranchStatistics *accumulator, QuillItem *theme, int walkOption);

    // The command's action of the view, or null; named as the key commands are.
    QAction *commandAction(const QString &name) const;
    QMenu *contextMenu() const { return m_contextMenu; }
    QMenu *insertPopup() const { return m_insertPopup; }
    QAction *clearTrashAction() const { return m_clearTrashAction; }

    // Cut and copy.
    QuillItem *cutItem() const { return m_cutItem; }
    QuillItem *copyItem() const { return m_copyItem; }
    int copyCount() const { return m_copyCount; }
    const QList<QuillItem *> &copyList() const { return m_copyList; }
    QString copyItemName() const { return m_copyItemName; }
    QString copyBufferText() const;
    void setCopyItem(QuillItem *theme);
    void pasteAs(int code);
    // The largest clipboard text pasted as themes, in characters.
    static int clipboardPasteLimit();

    // Renaming.
    QuillItem *renamedItem() const { return m_renamedItem; }
    bool isNameEditorOpen() const { return m_nameEditorOpen; }
    // Opens the rename box over the row; -1 for both selects the whole name.
    void editItemName(ColorLinkListViewItem *row, int cursorPosition, int selectionLength);
    void focusNameEditor();
    // Finishes an open rename, keeping the typed name; always true.
    bool canClose();

    // The marked themes.
    bool selectItem(ColorLinkListViewItem *row);
    bool deselectItem(ColorLinkListViewItem *row);
    bool toggleItemSelection(ColorLinkListViewItem *row, bool toggle);
    void refreshAllRows();
    ColorLinkListViewItem *markRowOfTheme(QuillItem *theme, bool findOnly);
    ColorLinkListViewItem *nextLinkRow(QuillItem *theme);

    // The usage history and names.
    const UsageHistory &usageHistory() const { return m_history; }
    QTimer *historyTimer() const { return m_historyTimer; }
    void insertItemInUsageHistoryList(QuillItem *theme);
    QString getThemeName(QuillItem *theme);
    QString getVisualItemName(ColorLinkListViewItem *row);
    QString getCurrentThemeName();
    void applyFont(const QFont &font);
    void installEventFilters(QObject *filter);

    // Rows. rowOf is the index: constant time, and null for a theme without row.
    ColorLinkListViewItem *rowOf(const QuillItem *theme) const;
    int indexedRowCount() const { return m_rowIndex.size(); }
    ColorLinkListViewItem *currentVisualItem() const;
    ColorLinkListViewItem *findRowOf(ColorLinkListViewItem *row, const QuillItem *theme) const;
    ColorLinkListViewItem *findOrCreateVisualItem(QuillItem *theme, bool create);
    // The row of the theme, its child rows brought in line by the mode.
    ColorLinkListViewItem *validateItem(QuillItem *theme, int mode);
    // Validates the row's theme and makes its row current; null when that fails.
    ColorLinkListViewItem *setCurrentItem(ColorLinkListViewItem *row);
    ColorLinkListViewItem *ensureRow(ColorLinkListViewItem *row);
    void deleteVisualItem(ColorLinkListViewItem *row);
    void deleteChildRows(ColorLinkListViewItem *row);
    ColorLinkListViewItem *insertRowAfter(ColorLinkListViewItem *row, QuillItem *theme);
    ColorLinkListViewItem *insertRowFirst(ColorLinkListViewItem *parent, QuillItem *theme);
    ColorLinkListViewItem *newRow(QuillItem *theme, ColorLinkListViewItem *parent);
    void resetToPlaceholder(ColorLinkListViewItem *row);
    bool rebuildChildRows(ColorLinkListViewItem *row, bool force);
    // Brings the row's branch in line with the document: also collapsed
    // rows, which may hold themes the document took out.
    void updateVisualBranch(ColorLinkListViewItem *row, bool force);
    ColorLinkListViewItem *setContentsOwner(ColorLinkListViewItem *row);
    ColorLinkListViewItem *resolveContentsOwner(ColorLinkListViewItem *row);
    ColorLinkListViewItem *validateContentsOwner(ColorLinkListViewItem *row);
    // Rows can show their mark's children: ordinary rows, and mark and link
    // rows outside a link cycle.
    bool canShowChildren(const ColorLinkListViewItem *row) const;
    bool isContentsOwner(ColorLinkListViewItem *row);
    // The row text (with the sibling number while indexing) and its colour.
    void updateRowText(ColorLinkListViewItem *row);
    void updateRowColor(ColorLinkListViewItem *row);
    // Empties the view and resets the document to an empty tree.
    void clear();

    // Special rows.
    ColorLinkListViewItem *insertNullTreeItem(ColorLinkListViewItem *row);
    ColorLinkListViewItem *insertBlankForMarkLinkItem(ColorLinkListViewItem *row);
    ColorLinkListViewItem *testInsertBlankOrNullTreeItem(ColorLinkListViewItem *row);
    int getItemType(const ColorLinkListViewItem *row) const;
    bool isOrdinarItem(const ColorLinkListViewItem *row) const;
    bool isNullTreeItem(const ColorLinkListViewItem *row) const;
    bool isBlankForMarkLinkItem(const ColorLinkListViewItem *row) const;
    void deleteSpecItem(ColorLinkListViewItem *row);
    void ensureItemVisible(ColorLinkListViewItem *row);

    // Icons.
    void chooseItemIcon(ColorLinkListViewItem *row, int markLinkNumber);
    void updateItemIcon(ColorLinkListViewItem *row);
    void updateIconSize();
    void updateIcons();

    // Expanding, collapsing and the window state of the tree.
    void walkBranch(ColorLinkListViewItem *start);
    void setBranchWalkAction(BranchWalkAction action) { m_branchWalkAction = std::move(action); }
    // Sibling positions from below the root down to the theme, each followed by "/".
    QString getPositionPath(ColorLinkListViewItem *row);
    ColorLinkListViewItem *findItemByPositionPath(const QString &path, ColorLinkListViewItem *row);
    RecentFileRecord getRecentFileRecord();
    void applyRecentFileRecord(const RecentFileRecord *record);

    // The editing state of the document, kept by the main window through the view.
    bool isUndoRedoEnabled();
    // No edit bracket of the document is open; asked without the lock.
    bool isEditTreeFinished() const;
    void setSerialising(bool on);
    bool isSerialising();
    // The theme's text; withEditorText asks the editor for its text first.
    QString getDescription(QuillItem *theme, bool withEditorText);
    // The editor's answer to the document's needEditedDescription.
    void putEditedDescription(const QString &text);
    void reminderSoundOperation(bool off);

signals:
    void changeThemeNameEditState(bool open);
    void themeChanged(ColorLinkListViewItem *row);
    void itemWillRemoved(QuillItem *theme);
    void dataChangedSignal();
    // Before a command reads or changes the tree: the editor stores its text.
    void storeEditBoxTextSignal();
    void updateStatusBar(const QString &text);
    void needEditThemeName();
    void menuSaveOrdinar();
    void menuSaveRelease();
    void menuSaveOnly1Description();
    void menuSaveResolveLinks();
    void menuWhollyBranch();
    void menuBranchAsCppToClipboard();
    void toggleLineWrap();
    void needUpdateDelayIcon(int secondsLeft);

public slots:
    // The view's own undo and redo: the Leaf windows are asked about first,
    // and the theme the step touched becomes current.
    void undo();
    void menuUndo();
    void redo();
    void menuDeleteUndoRedo();
    void menuAllTodayTasks();
    void showReminderLog();

    void expand(QuillItem *theme);
    void collapse(QuillItem *theme);
    void menuExpandAll();
    void menuCollapseAll();
    void pressPlain();
    void pressRich();
    void pressHtml();
    void pressTable();
    void nextSecond();
    // The document is about to delete the theme, into the Trash or for good.
    void beforeDeleteItem(QuillItem *theme);
    void beforeMoveItem(QuillItem *theme);
    void dataChangedLLV();
    void appendTextToSource(QuillItem *theme, const QString &text);
    void updateDelay(int secondsLeft);
    void menuInformation();

    // Insert, move, rename.
    void menuTreeInsert_Up();
    void menuTreeInsert_Dn();
    void menuTreeInsert_Into();
    void menuMove_Up();
    void menuMove_Down();
    void menuMove_Left();
    void menuMove_Right();
    void menuAltMove_Left();
    void menuAltMove_Right();
    void menuAllChildrenOut();
    void menuAllSiblingsInto();
    void menuEditThemeName();
    void editItemNameByMouse();
    void nameEditorAccepted(const QString &name);
    void nameEditorClosed();
    void closeItemNameEditBox();

    // Cut, copy, paste, delete, the Trash.
    void menuCut();
    void menuCopy();
    void menuPaste();
    void menuPasteLink();
    void pmTreeInsert_Ordinar();
    void pmTreeInsert_Link();
    void pmTreeInsert_LinkIntoTop();
    void pmTreeInsert_LinkIntoBottom();
    void pmTreeInsert_LinkAbove();
    void pmTreeInsert_LinkBelow();
    void menuCopyClipboard();
    void menuPasteClipboard();
    void menuDelete();
    void menuDeleteNoTrash();
    void menuClearTrash();
    void menuGotoTrash();

    // The marked themes, marks and links, encryption.
    void menuSelect();
    void menuSelectAllChildren();
    void menuClearSelection();
    void gotoMark();
    void nextVisualItemLink();
    void menuExchangeMarkLink();
    void menuEncryptDecriptCurrent();
    void menuForgetPassword();

    // Navigation.
    void insertCurItemInUsageHistoryList();
    void prevThemeInTime();
    void nextThemeInTime();
    void menuGoToFirstSibling();
    void menuGoToLastSibling();
    void menuGotoLastChangedTheme();
    void menuNewest();
    void moveCurrentUp();
    void moveCurrentDown();
    void moveCurrentToSiblingUp();
    void moveCurrentToSiblingDown();
    void menuShowParentTheme();
    void menuScroll_Left();
    void menuScroll_Right();
    void menuScroll_Up();
    void menuScroll_Down();
    void menuIndexing(bool on);
    void updateHeaderWidth(QuillItem *theme);
    void updateHeaderWidthByChildren(QuillItem *theme);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void customEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void _expanded(QTreeWidgetItem *item);
    void _collapsed(QTreeWidgetItem *item);
    void onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void documentCleared();
    void restoreRootRow();
    void _itemClicked(QTreeWidgetItem *item, int column);
    void _itemDoubleClicked(QTreeWidgetItem *item, int column);
    void _doubleClicked(QTreeWidgetItem *item, int column);
    void _onItem(QTreeWidgetItem *item, int column);
    void _onViewport();

private:
    enum class LockKind { Current, Quiet };
    QuillData *holdData(LockKind kind);
    void undoRedoStep(bool undoStep);
    void connectDocument();

    // Rows.
    void initPermanent();
    ColorLinkListViewItem *ensureRootRow();
    void dropAllRows();
    void indexRow(ColorLinkListViewItem *row, const QuillItem *oldTheme, const QuillItem *newTheme);
    void forgetRow(ColorLinkListViewItem *row, const QuillItem *theme);
    ColorLinkListViewItem *makeRow(QuillItem *theme);
    bool needsPlaceholder(QuillItem *theme);
    void fitPlaceholder(ColorLinkListViewItem *row);
    ColorLinkListViewItem *childRowOf(ColorLinkListViewItem *parent, const QuillItem *theme) const;
    ColorLinkListViewItem *groupRowShowing(QuillItem *theme);
    QList<ColorLinkListViewItem *> groupRows(QuillItem *mark) const;
    void alignChildRows(ColorLinkListViewItem *row, QuillItem *mark);
    void syncBranch(ColorLinkListViewItem *start);
    bool containsCurrentRow(const ColorLinkListViewItem *row) const;
    void setRowExpanded(ColorLinkListViewItem *row, bool on);
    void makeCurrentRow(ColorLinkListViewItem *row);
    void settleCurrentRow();
    void noteCurrentTheme(QuillItem *theme);
    void forgetThemesOutsideTree();
    void refreshChildRow(ColorLinkListViewItem *row);

    // Actions and menus.
    void createActions();
    void buildMenus();
    QAction *makeCommandAction(const QString &name, int context, const QString &text, const QString &statusTip);

    // Commands.
    // The start of every tree command: an open rename ends, keeping the typed name.
    void finishRename();
    // Finds or builds the theme's row, makes it current and scrolls to it.
    ColorLinkListViewItem *selectTheme(QuillItem *theme);
    void insertAndRename(QuillItem *theme);
    // The current theme, unless it is the root, which refuses with "Cannot do it".
    QuillItem *currentThemeBelowRoot();
    void insertBeside(bool above);
    void moveAmongSiblings(bool up);
    void startRename();
    QRect nameRect(ColorLinkListViewItem *row) const;
    void deleteThemes(bool permanently);
    // The question before Leaf windows, listed by their numbers, close without
    // saving; true without a question when none is listed.
    bool mayCloseLeaves(const QString &leaves);
    // Asks about the open Leaf windows of the branches and closes them without
    // saving; false when the user keeps them.
    bool closeLeavesOf(const QList<QuillItem *> &themes);
    // The themes, and the links elsewhere that go with the marks of their
    // branches when the branches are deleted for good.
    QList<QuillItem *> withLinksLeaving(const QList<QuillItem *> &themes);
    void cancelRename();
    bool isInThemeBranch(const QuillItem *theme, const QuillItem *branch) const;
    void openTrashRow(QuillData *document);
    void emptyMarks();
    bool markRow(ColorLinkListViewItem *row, bool on);
    void showTooltipFor(ColorLinkListViewItem *row);
    void forgetHeldThemes(const QSet<const QuillItem *> &gone);
    // The cut, copy, rename, Move Left and history state of an old tree goes.
    void forgetCommandState();

    // Expanding.
    // The view made the change itself: its reaction is not wanted.
    bool isOwnExpansion(QTreeWidgetItem *item);
    ColorLinkListViewItem *openRowForWalk(ColorLinkListViewItem *row);
    void collapseExistingBranch(ColorLinkListViewItem *start);
    void fitColumn();

    // Icons.
    void refreshVisibleRowIcons();

    // Declared as the core's state; the command parts add theirs.
    QTreeWidgetItem *m_expandingItem = nullptr;
    QuillData *m_data = nullptr;
    QuillData *m_ownData = nullptr;
    bool m_dataLocked = false;
    bool m_lockFailed = false;
    // While set, locking makes the view no current view: a view that merely
    // comes or goes must not clear another view's history.
    bool m_binding = false;
    QPointer<QWidget> m_mainWindow;
    LinkListViewWidget *m_typePane = nullptr;
    bool m_clearing = false;
    bool m_indexing = false;
    ColorLinkListViewItem *m_rootItem = nullptr;
    QuillItem *m_currentTheme = nullptr;
    QuillItem *m_previousTheme = nullptr;
    QuillItem *m_ensureVisibleTheme = nullptr;
    BranchWalkAction m_branchWalkAction;
    Settings *m_settings = nullptr;
    NameEditor *m_nameEditor = nullptr;
    QList<QuillItem *> m_markedThemes;

    // Cut and copy: the themes and the data-file text of the copied branch.
    QuillItem *m_cutItem = nullptr;
    QuillItem *m_copyItem = nullptr;
    int m_copyCount = 0;
    QList<QuillItem *> m_copyList;
    QStringList m_copyNames;
    std::unique_ptr<BranchInString> m_copyBuffer;
    QString m_copyItemName;
    // Set while the view's own delete command runs: the current row then
    // goes to the previous sibling, as the user expects of Delete.
    bool m_commandDeleting = false;

    // Renaming and clicks.
    QuillItem *m_renamedItem = nullptr;
    bool m_nameEditorOpen = false;
    int m_clickState = 0;
    bool m_hoverOnCurrent = false;
    // The parent the last Move Left took a theme out of; only compared.
    const QuillItem *m_moveLeftParent = nullptr;
    bool m_moveLeftBefore = false;

    // Navigation.
    UsageHistory m_history;
    QTimer *m_historyTimer = nullptr;
    bool m_ctrlOnMouseMove = false;

    // Actions by command name, and the menus.
    QHash<QString, QAction *> m_actions;
    QMenu *m_contextMenu = nullptr;
    QMenu *m_insertPopup = nullptr;
    QAction *m_clearTrashAction = nullptr;

    QHash<const QuillItem *, ColorLinkListViewItem *> m_rowIndex;
    // Depth of row changes under way; the current row is settled when it returns to 0.
    int m_rowsInFlux = 0;
    // The view's own expansions and collapses of many rows at once.
    bool m_bulkExpanding = false;
    bool m_destroying = false;
    bool m_rootRowPending = false;
    // While rows are brought in line: the rows deleted meanwhile.
    QSet<const ColorLinkListViewItem *> *m_deletedRows = nullptr;
};
