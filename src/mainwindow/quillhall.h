/*
 * Declares a window that is the host of its own working parts. File handling, side files, close
 * check, tree tools and command units are fields that get a reference to the window and call back
 * through the host interfaces it inherits. Requests thus go from a command slot to a part, and
 * from the part back into an override that reaches the tree, the editor stack or the settings. The
 * plain pointers start as null and are filled during construction, and their getters pass them on
 * untested. Fields are initialised from top to bottom, so their order is part of the design.
 */
#pragma once

// The main window: one document, its tree on the left and the editor stack
// of the current theme's text on the right, with the commands, menus,
// toolbars and status bar around them. The class is split by topic:
// quillhall.cpp (construction and wiring), quillhallactions.cpp (commands
// and menus), quillhallevents.cpp (events, keys, focus and geometry),
// quillhalltexts.cpp (showing and storing texts), quillhallstatus.cpp
// (status bar, caption, toolbars), quillhallsafety.cpp (opening, saving,
// side files, backups and the close) and quillhalltools.cpp (printing, the
// whole branch and the tree tools) and quillhallfind.cpp (find, replace and
// the plug-ins).

#include "applicationwindow.h"
#include "backupcopies.h"
#include "branchpage.h"
#include "closecheck.h"
#include "documentfile.h"
#include "documentwindow.h"
#include "fileoperations.h"
#include "findwindow.h"
#include "pluginrun.h"
#include "quillitem.h"
#include "recentfilerecord.h"
#include "sessionsignals.h"
#include "settings.h"
#include "sidefiles.h"
#include "timing.h"
#include "treetools.h"
// The command units
#include "leafwindows.h"
#include "misccommands.h"
#include "remindercommands.h"
#include "settingsdialogservices.h"
#include "tabletablehost.h"
#include "timingcommands.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// Types named only through pointers, references or declarations can stay incomplete here. Base
// classes and fields held by value need the full headers above.
class ColorLinkListViewItem;
class DocumentPrinter;
class FindReplace;
class PluginsDialog;
class DescriptionStackedWidget;
class LinkListView;
class NameEditor;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTreeWidgetItem;
class QmrAction;
class QMRToolBar;
class TimeBarWidget;
struct ToolBarState;

// QMainWindow has to stay the first base, since moc expects the QObject side there. The interfaces
// are not widgets themselves, so several ask for the window through a method of their own, such as
// fileWindow() or toolsWindow(), and each gets this. Where interfaces share a signature, one
// override serves them together.
class Quillhall : public QMainWindow,
                  public ApplicationWindow,
                  public DocumentWindow,
                  public ToolBarHost,
                  public DocumentFileHost,
                  public SideFilesHost,
                  public CloseCheckHost,
                  public SessionEndWindow,
                  public BranchPageSource,
                  public WholeBranchDisplay,
                  public TreeToolsHost,
                  public FindWindow,
                  public PluginRunWindow,
                  // The command units
                  public LeafWindowsHost,
                  public TimingCommandsHost,
                  public ReminderCommandsHost,
                  public MiscCommandsHost,
                  public SettingsDialogHost,
                  public TableSettingsHost,
                  public FileOperationsHost
{
    Q_OBJECT
public:
    Quillhall(const QString &fileName, int loadFlags, QWidget *parent, const char *objectName,
              Qt::WindowFlags flags);
    ~Quillhall() override;

    // The factory the program installs: the application makes its windows through it.
    static ApplicationWindow *create(const QString &fileName, int loadFlags, QWidget *parent,
                                     const char *objectName, Qt::WindowFlags flags);

    // ---- Components
    Settings &settings() { return m_settings; }
    // The pointers handed out here are borrowed: the objects belong to the window, so callers must
    // neither delete them nor keep them longer than the window.
    LinkListView *treeView() const { return m_tree; }
    DescriptionStackedWidget *descriptionStack() const { return m_stack; }
    QSplitter *splitter() const { return m_splitter; }
    Timing *timing() const { return m_timing; }
    const QList<QMRToolBar *> &toolBarList() const { return m_toolBarList; }
    NameEditor *dateEditor() const { return m_dateEditor; }
    QLabel *messageLabel() const { return m_messageLabel; }
    QLabel *percentLabel() const { return m_percentLabel; }
    QLabel *lineLabel() const { return m_lineLabel; }
    QLabel *columnLabel() const { return m_columnLabel; }
    QLabel *levelLabel() const { return m_levelLabel; }
    QLabel *dateTypeLabel() const { return m_dateTypeLabel; }
    QLabel *dateLabel() const { return m_dateLabel; }
    QFrame *progressFrame() const { return m_progressFrame; }
    // The window's command of that name, or null.
    QmrAction *command(const QString &name) const { return m_commands.value(name); }
    QMenu *recentsMenu() const { return m_recentsMenu; }
    DocumentFile &documentFile() { return m_file; }
    // A data-file text that the first show loads instead of a file (a help window).
    void setStartText(const QString &text) { m_startText = text; }
    SideFiles &sideFiles() { return m_sideFiles; }
    QuillItem *shownMark() const { return m_shownMark; }
    int focusMode() const { return m_focusMode; }
    int editorFocusFlags() const { return m_editorFocusFlags; }
    bool isMoveMode() const { return m_moveMode; }
    bool isChordStarted() const { return m_chordStarted; }
    bool treeWasFocused() const { return m_treeWasFocused; }
    bool showModificationDate() const { return m_showModificationDate; }
    bool isWholeBranchShown() const { return m_wholeBranchShown; }
    // Sets the flag alone; nothing is drawn or stored by this call.
    void setWholeBranchShown(bool shown) override { m_wholeBranchShown = shown; }
    double treeRatio() const { return m_treeRatio; }
    // Every window's "Home" and "MaximizeOrNormal" commands.
    static const QList<QAction *> &homeActions();
    static const QList<QAction *> &maximizeActions();

    // ---- ApplicationWindow
    QString dataFilePath() const override;
    QWidget *widget() override { return this; }
    void showWindow() override;
    void nextSecond() override;
    void updateActionIcons() override;
    // Gives the live object, the same one whose address the tree, the stack and the timing
    // received, not a copy.
    Settings *windowSettings() override { return &m_settings; }
    bool tryCloseWindow() override;
    QProgressBar *progressBar() const override { return m_progressBar; }
    void showProgress() override;
    void hideProgress() override;

    // ---- DocumentWindow
    QString flushLeafWindows(QuillItem *theme, int mode) override;
    bool isReminderLocked() const override;
    void setWindowUpdatesEnabled(QWidget *widget, bool on) override;

    // ---- Busy state (loads, imports and writes)
    bool isBusy() const override;
    void setBusy(bool busy) override;

    // ---- Toolbars
    QMRToolBar *createToolBar(const QString &title) override;
    void saveToolBars() override;
    void loadToolBars();
    // The placements of the last closed window's toolbars.
    static QList<ToolBarState> &savedToolBarStates();

    // ---- Showing and storing theme texts
    void showDescription(QuillItem *theme) override;
    bool storeDescription(QuillItem *theme, bool resetModified, bool noTableQuestion);
    bool storeMainText1(bool resetModified);
    void storeTableHeader(DescriptionStackedWidget *stack, QuillItem *theme);

    // ---- Focus, keys and geometry
    void setFocusMode(int mode);
    void setEditorFocusFlags(int flags);
    void enableTreeCommands();
    void disableTreeCommands();
    void updateEncryptionCommands();
    void focusInDescriptionEditor();
    void disableEditorCommands();
    static QString undoText(int actions, int steps);
    static QString redoText(int actions, int steps);
    void updateUndoRedoTexts();
    void focusPane(bool toEditor);
    void focusDescription();
    void setDefaultGeometry();
    void restoreNormalGeometry();
    void setMaximized(bool maximized);
    static void enableOwnWindowAction(const QList<QAction *> &list, QAction *own);
    void setNormalGeometry(const QSize &size, const QPoint &position, int treeWidth);

    // ---- Status bar and caption
    void setCaption(int state);
    void updateStatusBar(bool messageOnly, const QString &message);
    void setStatusBarFieldSizes();
    void fitPositionFields();
    QString dateFieldText(bool creation);
    void openDateEditor();

    // ---- DocumentFileHost
    QWidget *fileWindow() override { return this; }
    // The caller supplies the stream, so the target is decided outside. This long form also takes
    // a file name, a place for messages and a choice about the checksum.
    int writeDocument(QTextStream &stream, int flags, const QString &fileName, QString *messages,
                      const QString &codecName, bool appendCrc) override;
    int loadDocument(const QString &path, int loadFlags) override;
    int documentFormatVersion() const override;
    int documentFileCrc() const override;
    // Passes true for resetModified, so the request of the file part always takes that variant of
    // storing.
    void storeEditedText() override { storeMainText1(true); }
    // A separate overload for the file part: it names no theme and returns nothing, unlike the
    // DocumentWindow version, which takes a theme and a mode and returns a text.
    void flushLeafWindows() override;
    void rememberRecentFile(const QString &path) override;
    void makeBackup() override;
    int modifiedState() const override;
    void setModifiedState(int state) override;
    void saveAs() override;
    void documentWritten(const QByteArray &bytes, bool saved) override;

    // ---- SideFilesHost
    QWidget *sideFilesWindow() override { return this; }
    QString sideFilesTitle() override;
    const Settings &sideFilesSettings() const override { return m_settings; }
    QuillData *sideFilesDocument() override;
    int writeSideFile(QTextStream &stream, int flags, const QString &specialName, QString *messages) override;
    bool isAutosavePending() override;
    void showAutosaveNotice(bool shown) override;
    QList<LeafText> leafTexts() override;

    // ---- CloseCheckHost
    QWidget *closeWindow() override { return this; }
    bool isBusyForClose() const override;
    void rememberRecentFile() override;
    // finishRename, closeLeafWindows and settleChanges answer with a bool, while dropLeafWindows
    // and stopTiming have no way to report a failure to the close check.
    bool finishRename() override;
    bool closeLeafWindows() override;
    void dropLeafWindows() override;
    bool isTimingRunning() const override;
    void stopTiming() override;
    bool settleChanges() override;

    // ---- SessionEndWindow
    bool isSessionEndDeferred() const override;
    void endSession() override;

    // ---- BranchPageSource and WholeBranchDisplay (printing, whole branch, branch as code)
    QWidget *pageWindow() override { return this; }
    const Settings *pageSettings() const override { return &m_settings; }
    // The short form for pages: it has no file name, message or checksum arguments. The two
    // overloads differ in their third argument too, a codec name here and a file name there, both
    // of them strings.
    int writeDocument(QTextStream &stream, int flags, const QString &codecName) override;
    bool isSerialising() const override;
    void setSerialising(bool on) override;
    void showBranchPage(const QString &html) override;
    int currentThemeScrollPosition() override;
    void setPageScrollPosition(int position) override;
    DocumentPrinter *printer() const { return m_printer; }

    // ---- TreeToolsHost
    QWidget *toolsWindow() override { return this; }
    QuillItem *currentTheme() override;
    QString documentFolder() override;
    void markModified() override;
    // Ends in the same slot as the highlighted links and the tree's own messages, so all of these
    // share one route to the status bar.
    void showStatusMessage(const QString &text) override { updateStatusBarSlot(text); }
    void insertDirTree(const QDir &folder, QProgressBar *progressBar, QuillItem *theme) override;
    int generateTree(QuillItem *theme) override;
    void showCurrentRowExpanded() override;

    // ---- FindWindow and PluginRunWindow
    QWidget *findWindowWidget() override;
    FindDialog *findDialog(bool create) override;
    QuillData *lockDocument() override;
    void unlockDocument() override;
    void setCurrentTheme(QuillItem *theme) override;
    void markTheme(QuillItem *theme) override;
    void closeItemNameEditBox() override;
    void editThemeName(QuillItem *theme, int position, int length, bool open) override;
    void focusTree() override;
    void focusEditor() override;
    FindTextPane *textPane() override;
    void storeMainText() override;
    // The form without a theme is for the search window; DocumentWindow has its own form that
    // names the theme to show.
    void showDescription() override;
    void treeDataModified() override;
    QWidget *pluginWindow() override { return this; }
    PluginEditor *currentEditor() override;
    // Null while buildFrame runs and again as soon as the destructor has deleted the search, so
    // callers active at those times have to test it.
    FindReplace *findReplace() const { return m_find; }

    // ---- The command units (quillhallcommands.cpp)
    LeafWindows &leafWindows() { return m_leaves; }
    TimingCommands &timingCommands() { return m_timingCmds; }
    ReminderCommands &reminderCommands() { return m_reminderCmds; }
    MiscCommands &miscCommands() { return m_misc; }
    // Runs the window's modal dialogs; null runs them with exec.
    void setDialogRunner(std::function<int(QDialog &)> runner) { m_dialogRunner = std::move(runner); }
    SettingsDialog *initSettingsDialog();
    bool execSettingsDialog(int page);
    // Its first run comes from buildFrame, when tree and stack exist but createCommands has not
    // run and m_timing is still null. Code added here must cope with that early call as well as
    // with later ones.
    void applySettings() override;
    // LeafWindowsHost
    QWidget *leafOwner() override { return this; }
    LinkListView *leafView() override { return m_tree; }
    Settings *leafSettings() override { return &m_settings; }
    QRect descriptionGeometry() override;
    int shownDescriptionBox() override;
    // TimingCommandsHost
    QWidget *timingWindow() override { return this; }
    LinkListView *timingView() override { return m_tree; }
    Settings *timingSettings() override { return &m_settings; }
    // Differs from the getter above only in const: a call on a non-const window picks this one, a
    // call on a const window the other. Both must keep returning the same field.
    QuillItem *shownMark() override { return m_shownMark; }
    DescriptionStackedWidget *timingStack() override { return m_stack; }
    // ReminderCommandsHost
    QWidget *reminderWindow() override { return this; }
    LinkListView *reminderView() override { return m_tree; }
    Settings *reminderSettings() override { return &m_settings; }
    int runDialog(QDialog &dialog) override;
    // "Portable" enabled while the settings live in the system or a local
    // file, checked for the local file.
    void updatePortableAction();
    QmrAction *reminderAction(const QString &name) override { return command(name); }
    void rememberReminderSoundOff(bool off) override;
    void restoreProgramIcon() override;
    // MiscCommandsHost
    QWidget *commandsWindow() override { return this; }
    Settings *commandsSettings() override { return &m_settings; }
    LinkListView *commandsView() override { return m_tree; }
    DescriptionStackedWidget *commandsStack() override { return m_stack; }
    LeafWindows *commandsLeafWindows() override { return &m_leaves; }
    // The call is taken by value because it has to outlive the caller's stack frame. Anything it
    // captures by reference or pointer must still exist when it finally runs.
    void runLater(int msecs, std::function<void()> call) override;
    // SettingsDialogHost and TableSettingsHost
    void setTrashEnabled(bool enabled) override;
    void renameTableHeader(const QString &oldName, const QString &newName) override;
    bool execTableHeaderSettings() override;

public slots:
    // ---- File commands
    void menuNewFile();
    void menuOpenFile();
    void menuReopenFile();
    void menuReopenLastFile();
    void menuSaveFile();
    void menuSaveAsFile();
    void menuSaveBranch();
    void menuSaveBranchForRelease();
    void menuSaveBranchResolveLinks();
    void menuSaveOnly1Description();
    void menuSaveBranchWithoutHidden();
    void menuAppendFile();
    void menuMergeFile();
    void menuMergeCurrent();
    void updateRecentsMenu();
    void filePrintAll();
    void filePrintPreviwAll();
    void filePrintPdfAll();
    void filePrintBranch();
    void filePrintPreviwBranch();
    void filePrintPdfBranch();
    void filePrintCurrent();
    void filePrintPreviwCurrent();
    void filePrintPdfCurrent();
    void menuExit();
    void menuCloseAll();
    // Also connected to the data's cleared signal, so it runs without a user command whenever the
    // document reports that it was cleared.
    void backup();

    // ---- Tools, windows and help
    void menuSettings();
    void menuSymbols();
    void gotoHome();
    void menuPortable();
    void menuKeyHelp();
    void menuAbout();
    void menuReadme();
    void menuAdvices();
    void menuUpdate();
    void menuLeaf();
    void menuClearTrash();
    void menuInformation();
    void menuPlugins();
    void openHelpWindow(const QString &startText);
    // Connected to the tree's itemWillRemoved signal. Plain pointers to the theme, such as
    // m_shownMark, do not reset themselves, so any that must not outlive the theme have to be
    // dropped by hand.
    void beforeDeletingTheme(QuillItem *theme);
    void leafDataChanged();

    // ---- Find and replace
    void hideFindDialog() override;
    void findAction();
    void replaceAction();
    void findLogCleared();
    void goToFindLogLine(int line, bool current);
    void noteFindLogLines(int from, int to);
    void menuFind();
    void menuFindNext();
    void menuNextTheme();
    void menuReplace();
    void menuReplaceNext();
    void menuReplaceAll();
    void menuFindAllAction();
    void menuMultiFindAllAction();
    void menuOpenLogAction();
    void menuBreakFindReplace();

    // ---- Tree tools and whole branch
    void menuWhollyBranch();
    void menuBranchAsCppToClipboard();
    void menuGenerateTree();
    void menuDir();

    // ---- Reminder and timing
    void menuReminderSoundOperation(bool off);
    void menuNewReminderTask();
    // Called by the reminder's signal only if buildFrame found a real Reminder behind the tree's
    // getReminder(); menuDelay depends on the same condition for its signal.
    void EditReminderTask(const QString &text);
    void menuTasksFromDate();
    void menuDelay();
    void updateDelayIcon(int secondsLeft);
    void appendTimingString(const QString &line);
    void appendTextToROSource(const QString &line);
    // Follows the timing's isEnabled signal. The connection is made after the timing was
    // constructed and the toolbars were loaded, so a signal sent before that does not arrive here.
    void setTimingEnabled(bool on);

    // ---- Events, keys and geometry
    void menuLocation();
    void menuShowHideTree();
    // The splitter's signal fills in both arguments, and the defaults allow a plain direct call.
    // QSplitter sends splitterMoved when a handle is moved but not from setSizes, so sizes changed
    // in code need such a call to have the same effect.
    void mainSplitterMoved(int pos = 0, int index = 0);
    // Hides QWidget::showNormal, which is not virtual: a call through a QWidget pointer still runs
    // Qt's version and passes this one by.
    void showNormal();
    void menuToggle() override;
    void menuMainWidgetsTab();
    void themeNameEditStateChanged(bool editing);

    // ---- Showing and storing theme texts
    void changeMainEditBoxText(ColorLinkListViewItem *row);
    void changeThemeType(QuillItem *theme);
    void dataChanged();
    void treeinternalUpdateTheme(QuillItem *theme, QuillItem::Columns column);
    // connectComponents names this overload by its full signature in a string. Changing the
    // parameter or the name still compiles, but then the connection fails when the window is
    // built. The same holds for the other slots connected there.
    void treeDataModified(bool modified);
    void mainEditBoxDataChanged();
    void onlyStoreEditBoxText();
    void returnDescriptionToTree(QuillItem *theme);
    void descriptionWordWrapToggled(bool wrapped);
    void setDocumentModified(int state);
    void storeCurrentDescription() override;
    void showCurrentDescription();
    void menuUndo();
    void menuRedo();
    void menuCopy();
    void menuCut();
    void menuShiftInsert();
    void menuCtrlShiftInsert();
    void menuAltShiftInsert();
    void menuAltShiftI();
    void menuSelectAll();
    void menuToggleLineWrap();
    void menuExternalEditor();
    void menuListenClipboard(bool on);

    // ---- Status bar and caption
    void updateCaption();
    void updateStatusBarSlot(const QString &message);
    void treeStateChanged();
    void treeCurrentChanged();
    void menuChangeDate();
    void dateEditorAccepted(const QString &text);
    void dateEditorClosed();
    void menuDateViewChange();

protected:
    bool event(QEvent *event) override;
    // Sees the events of the splitter and of the widgets that the tree and the stack register for
    // it. By Qt's rule, returning true stops the event before the watched widget gets it, and
    // returning false lets it through.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The changeable lists stay private. Outside code gets them through homeActions() and
    // maximizeActions() as const references, so it cannot add or remove entries.
    static QList<QAction *> &homeList();
    static QList<QAction *> &maximizeList();

    class StackTextPane;

    // ---- Construction (quillhall.cpp)
    void buildFrame();
    void connectComponents();
    void connectChecked(QObject *sender, const char *signal, QObject *receiver, const char *slot, int code,
                        const char *label);

    // ---- Commands and menus (quillhallactions.cpp)
    QmrAction *makeCommand(const char *name, int context, const QString &text, const QString &statusTip,
                           const char *icon = nullptr);
    void createCommands();
    void createMenus();
    void connectCommands();
    void buildStatusBar();
    void createFindAndPlugins();
    void addTreeCommand(QMenu *menu, const char *name);

    // The text, status tip and icon of a command that shows a state.
    void setCommandLook(const char *name, const QString &text, const QString &statusTip, const QString &icon);

    // ---- Events (quillhallevents.cpp)
    bool filterMoveModeKey(QKeyEvent *key);
    bool filterChord(QObject *watched, QKeyEvent *key);
    bool isEditorSide(QObject *watched) const;
    void toggleMoveKeySequences(bool remove);
    void activateLeafWindow(int number);

    // ---- The command units (quillhallcommands.cpp)
    void initCommandUnits();
    void releaseCommandUnits();

    // ---- The application's saved state (quillhall.cpp)
    // Its toolbar states put in order before they are used.
    void arrangeToolBarStatesHook();
    // It learns the date shown in the status bar.
    void rememberShowModificationDateHook(bool modification);

    // Has to stay ahead of m_backups, which receives a reference to it in the constructor's
    // initialiser list.
    Settings m_settings;
    // Becomes the central widget, which the main window owns and deletes, so the destructor has no
    // delete for it.
    QSplitter *m_splitter = nullptr;
    LinkListView *m_tree = nullptr;
    DescriptionStackedWidget *m_stack = nullptr;
    Timing *m_timing = nullptr;
    QList<QMRToolBar *> m_toolBarList;
    // command() reads this with value(), which gives null for an unknown name. Using operator[]
    // there would insert an empty entry for each failed lookup.
    QHash<QString, QmrAction *> m_commands;
    QList<QAction *> m_treeCommands;
    QMenu *m_recentsMenu = nullptr;
    QMenu *m_timingMenu = nullptr;
    QMenu *m_editorMenu = nullptr;

    QLabel *m_messageLabel = nullptr;
    QFrame *m_progressFrame = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_percentLabel = nullptr;
    QLabel *m_lineLabel = nullptr;
    QLabel *m_columnLabel = nullptr;
    QLabel *m_levelLabel = nullptr;
    QLabel *m_dateTypeLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    TimeBarWidget *m_timeBar = nullptr;
    NameEditor *m_dateEditor = nullptr;

    // The order of these fields counts: m_sideFiles must come before m_closeCheck, which is given
    // a reference to it. Destruction runs the other way round, so the close check goes before the
    // side files it refers to.
    DocumentFile m_file;
    SideFiles m_sideFiles;
    BackupCopies m_backups;
    CloseCheck m_closeCheck;
    // Still null during all of buildFrame, since the constructor makes the printer afterwards.
    // Code that creates or connects commands must not use it at once, only when a command is
    // triggered.
    DocumentPrinter *m_printer = nullptr;
    TreeTools m_tools;
    // A unique_ptr needs the complete type wherever it destroys its object. The window's
    // destructor therefore has to stay in a source file that sees the definition of StackTextPane
    // and cannot become an inline default here.
    std::unique_ptr<StackTextPane> m_pane;
    FindReplace *m_find = nullptr;
    // QPointer becomes null by itself when the dialog is deleted elsewhere, so these two can be
    // tested before use and do not dangle. They do not own the dialogs: clearing the pointer
    // deletes nothing.
    QPointer<FindDialog> m_findDialog;
    QPointer<PluginsDialog> m_pluginsDialog;

    QString m_startFileName;
    QString m_startText;
    int m_startLoadFlags = 0;
    // A widget gets a show event every time it appears again after being hidden, so work meant for
    // the first show needs a flag that lasts beyond the single event.
    bool m_shownOnce = false;
    QString m_documentFolder;

    // A plain pointer into the document. Unlike the QPointer fields it does not turn null when its
    // theme is deleted, so code that removes themes has to keep it valid.
    QuillItem *m_shownMark = nullptr;
    bool m_storingGuard = false;
    bool m_storingText = false;
    bool m_wholeBranchShown = false;
    // A new window starts with true. rememberShowModificationDateHook copies a choice into the
    // application's state as a number, 1 for true and 0 for false.
    bool m_showModificationDate = true;

    int m_focusMode = 0;
    int m_editorFocusFlags = 0;
    bool m_treeCommandsEnabled = false;
    // May turn null between two uses, when the remembered widget is destroyed, so it has to be
    // tested before the focus is given back. The same goes for m_movedWindow.
    QPointer<QWidget> m_lastFocusedPane;
    bool m_treeWasFocused = false;
    bool m_moveMode = false;
    QPointer<QWidget> m_movedWindow;
    // Kept in the window because the event filter handles one event per call and would otherwise
    // forget that a chord was begun by an earlier key.
    bool m_chordStarted = false;
    bool m_busy = false;
    // treeRatio() returns this start value until a ratio is stored. Minus one cannot be a real
    // share of the width, so it stands apart from a stored 0.0.
    double m_treeRatio = -1.0;
    // A size of -1 by -1 is what QSize itself counts as invalid, so isValid() can tell it from a
    // stored size. QPoint has no such test: there -1, -1 is an ordinary point and has to be
    // compared by value.
    QSize m_normalSize{-1, -1};
    QPoint m_normalPosition{-1, -1};
    int m_normalTreeWidth = 100;
    bool m_readyForTick = false;

    ColorLinkListViewItem *m_nameEditItem = nullptr;
    int m_nameEditCursor = 0;
    int m_nameEditLength = 0;

    // ---- The command units
    LeafWindows m_leaves{*this};
    TimingCommands m_timingCmds{*this};
    ReminderCommands m_reminderCmds{*this};
    MiscCommands m_misc{*this};
    // Calling an empty std::function throws, so the runner has to be tested before each use; empty
    // is its state until setDialogRunner is called.
    std::function<int(QDialog &)> m_dialogRunner;
    // ---- File operations and recent files (quillhallfiles.cpp)
public:
    FileOperations &fileOperations() { return m_fileOperations; }
    // What this window contributes to its file's recent-file record.
    RecentFileRecord fillRecentFileRecord();
    // The before-load step (the application's saved state into the
    // settings) or the after-load step (the file's record to the window).
    void applyRecentFileRecord(bool keepGeometry, bool beforeLoad);

    // FileOperationsHost (the rest is shared with DocumentFileHost and TreeToolsHost)
    QWidget *operationsWindow() override { return this; }
    // An overload with one switch for file operations. The ApplicationWindow side uses
    // showProgress() and hideProgress() without arguments, so leaving out the argument silently
    // selects another method.
    void showProgress(bool shown) override;
    QuillItem *rootTheme() override;
    bool hasMarkedThemes() const override;
    // The const twin of the documentFolder() that the tree tools use. The two are separate
    // overrides, and which one runs depends on whether the window is const, so a change to one has
    // to be made in the other too.
    QString documentFolder() const override;
    void setDocumentFolder(const QString &folder) override;
    QString dialogFolder() const override;
    void setDialogFolder(const QString &folder) override;
    QString releaseFolder() const override;
    void setReleaseFolder(const QString &folder) override;
    QString dataLocale() const override;
    void openWindow(const QString &path, int loadFlags, const char *objectName) override;
    bool releaseDocument() override;
    void clearDocument() override;
    void openSideFiles() override;
    void resetSettings() override;
    // Its only argument is beforeLoad, which is the second one in the longer overload. So
    // applyRecentFileRecord(true) asks for the step before loading, while
    // applyRecentFileRecord(true, false) keeps the geometry and asks for the step after it. The
    // compiler cannot catch a mix-up, as all of them are bool.
    void applyRecentFileRecord(bool beforeLoad) override;
    QuillItem *newDetachedRoot() override;
    int loadIntoTheme(const QString &path, int loadFlags, QuillItem *mergeRoot) override;
    void deleteForever(QuillItem *theme) override;
    void mergeBranch(QuillItem *target, QuillItem *root) override;
    void loadFinished() override;
    void refreshStatusBar() override;

public slots:
    // For the default argument moc also registers a form with the mode alone, so a string-based
    // connection can name either menuFileOperation(int) or the form with both arguments.
    void menuFileOperation(int mode, const QString &preName = QString());
    // An entry of the Recents submenu.
    void recentsAction();

private:
    // Has to stay below m_file, to which it is given a reference, and is destroyed before it.
    FileOperations m_fileOperations{*this, m_file};
    RecentFileRecord m_record;
    // Starts empty, unlike m_documentFolder, which the constructor sets to the current directory.
    QString m_dialogFolder;
};
