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
// their own; linklistviewlock.h gives them the lock guard.

#include "documentview.h"
#include "recentfilerecord.h"
#include "treewidget.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class ColorLinkListViewItem;
class LinkListViewWidget;
class NameEditor;
class QProgressBar;
class QTreeWidgetItem;
class QuillData;
class QuillItem;
class Settings;
class UndoRedo;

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
    int loadData(const QString &fileName, QuillItem *theme, int flags, QProgressBar *progressBar, QuillItem *other,
                 bool silent);
    int saveDataToFile(const QString &path, int flags);
    QString getThemePath(const QuillItem *theme, bool topLevelAlone);
    void setUndoRedoEnabled(bool on);
    int getThemeType(QuillItem *theme);
    bool isCodedText(QuillItem *theme);
    QuillItem *findMark(QuillItem *theme);
    int getScrollDescriptionPosition(QuillItem *theme);
    int getDescriptionPosition(QuillItem *theme);
    void changeBranchType(int type, QuillItem *theme);
    bool setCurrentThemeType(int type);
    void applyReminderSettings();
    QuillItem *getPreviousItem();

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

    // The view's own undo and redo: the Leaf windows are asked about first,
    // and the theme the step touched becomes current.
    void undo();
    void redo();
    void menuDeleteUndoRedo();

signals:
    void changeThemeNameEditState(bool open);
    void themeChanged(ColorLinkListViewItem *row);
    void itemWillRemoved(QuillItem *theme);
    void dataChangedSignal();

public slots:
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
    void dataChangedLLV();

protected:
    void paintEvent(QPaintEvent *event) override;
    void customEvent(QEvent *event) override;

private slots:
    void _expanded(QTreeWidgetItem *item);
    void _collapsed(QTreeWidgetItem *item);
    void onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void documentCleared();
    void restoreRootRow();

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
