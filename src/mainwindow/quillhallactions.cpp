/*
 * Builds the window's commands from constant tables, places them in tool bars and menus, and
 * connects them to the window, the tree view and the application. A table row becomes an action
 * stored in m_commands under its name, and the later steps fetch it by that string through
 * command(), so the names tie the tables, menus and connections together. createCommands therefore
 * has to run before createMenus and connectCommands, and the tree view has to exist before all
 * three, because part of the "Tree" menu shows actions that it owns. updateActionIcons is the
 * repeatable step: it goes over the finished window again and applies the current face rate and
 * icons.
 */
#include "quillhall.h"

#include "qmr.h"

#include "correctedrichtextedit.h"
#include "correctedtextedit.h"
#include "delaydlg.h"
#include "descriptionstackedwidget.h"
#include "dialog.h"
#include "keyaction.h"
#include "leaf.h"
#include "linklistview.h"
#include "logdialog.h"
#include "newremindertaskdlg.h"
#include "pluginsdialog.h"
#include "qmraction.h"
#include "qmrapplication.h"
#include "qmrtoolbar.h"
#include "settingsdialog.h"
#include "symbolsdialog.h"
#include "tabletable.h"
#include "tabletableobject.h"
#include "texteditwrapper.h"

#include <QMenu>
#include <QMenuBar>
#include <QtMath>

namespace {

// One command of the window: registry name, context, text, status tip, icon.
struct CommandRow
{
    // Key of the action in m_commands and the name handed to KeyAction. The menu, tool bar and
    // connection code repeats it as a plain string, so a changed spelling has to be changed in
    // each of those places; "Close all", for instance, is stored with its space.
    const char *name;
    // One of the kac constants, passed unchanged to KeyAction::createAction.
    int context;
    // Source text, translated by tr() when the action is made, not when the table is initialised.
    // Null means that no text is set, as for "Home" and "PageUp".
    const char *text;
    // Translated in the same way as the text. Null is allowed by itself: "PrintPreviewForAll" has
    // a text and no status tip.
    const char *statusTip;
    // Resource path of the icon, or null for a command without one. updateActionIcons reads this
    // field again, so the table stays the single source of the path.
    const char *icon;
};

// In the order the commands are made; texts are translated in the window's context.
const CommandRow commandRows[] = {
    {"FileNew", kacMainWindow, QT_TR_NOOP("New"), QT_TR_NOOP("New file"), ":/New"},
    {"TreeNext", kacMainWindow, QT_TR_NOOP("&Next in history"), QT_TR_NOOP("Next theme in history"), ":/Next"},
    {"FileOpen", kacMainWindow, QT_TR_NOOP("&Open..."), QT_TR_NOOP("Open..."), ":/Open"},
    {"TreePrevious", kacMainWindow, QT_TR_NOOP("&Previous in history"), QT_TR_NOOP("Previous theme in history"),
     ":/Prev"},
    {"FileReopen", kacMainWindow, QT_TR_NOOP("&Reopen..."), QT_TR_NOOP("Open in current window..."), ":/Refresh"},
    {"FileReopenLast", kacMainWindow, QT_TR_NOOP("Reopen Last"), QT_TR_NOOP("Open last in current window..."),
     ":/RefreshLast"},
    {"SaveFileAs", kacMainWindow, QT_TR_NOOP("Save &As..."), QT_TR_NOOP("Save as..."), ":/SaveAs"},
    {"FileSave", kacMainWindow, QT_TR_NOOP("&Save"), QT_TR_NOOP("Save"), ":/Save"},
    {"Settings", kacMainWindow, QT_TR_NOOP("&Settings..."), QT_TR_NOOP("Settings"), ":/Settings"},
    {"Symbols", kacMainWindow, QT_TR_NOOP("&Symbols"), QT_TR_NOOP("Symbols table"), ":/Symbols"},
    {"Home", kacMainWindow, nullptr, nullptr, nullptr},
    {"End", kacMainWindow, nullptr, nullptr, nullptr},
    {"PageUp", kacMainWindow, nullptr, nullptr, nullptr},
    {"PageDown", kacMainWindow, nullptr, nullptr, nullptr},
    {"Replace", kacMainWindow, QT_TR_NOOP("&Replace..."), QT_TR_NOOP("Replace"), ":/Replace"},
    {"Find", kacMainWindow, QT_TR_NOOP("&Find..."), QT_TR_NOOP("Find"), ":/Find"},
    {"EditReminderShedule", kacMainWindow, QT_TR_NOOP("&Edit tasks..."), QT_TR_NOOP("Edit tasks for reminder"),
     ":/NewReminderTasks"},
    {"DelayTask", kacMainWindow, QT_TR_NOOP("&Delay..."), QT_TR_NOOP("Set delay"), ":/ReminderDelay"},
    {"WrapUnwrap", kacWidget, QT_TR_NOOP("&Unwrap"), QT_TR_NOOP("Unwrap"), ":/Wrap"},
    {"ShowHideTree", kacMainWindow, QT_TR_NOOP("Hide tree"), QT_TR_NOOP("Hide tree"), ":/HideTree"},
    {"Plugins", kacMainWindow, QT_TR_NOOP("&Plugins..."), QT_TR_NOOP("Plugins..."), ":/Plugins"},
    {"Redo", kacMainWindow, QT_TR_NOOP("Redo"), QT_TR_NOOP("Redo"), ":/Redo"},
    {"Undo", kacMainWindow, QT_TR_NOOP("Undo"), QT_TR_NOOP("Undo"), ":/Undo"},
    {"Exit", kacMainWindow, QT_TR_NOOP("Close"), QT_TR_NOOP("Close       current"), nullptr},
    {"Close all", kacMainWindow, QT_TR_NOOP("Close all"), QT_TR_NOOP("Close all windows and files"), nullptr},
    {"SaveBranchOrdinar", kacMainWindow, QT_TR_NOOP("&Ordinar..."), QT_TR_NOOP("Ordinar saving of the branch..."),
     nullptr},
    {"SaveBranchForRelease", kacMainWindow, QT_TR_NOOP("Release..."),
     QT_TR_NOOP("Saving of the branch for release (WEB)..."), nullptr},
    {"SaveBranchWithResolveLinks", kacMainWindow, QT_TR_NOOP("&Resolve Links..."),
     QT_TR_NOOP("Save branchs with opening links..."), nullptr},
    {"SaveOnlyDescription", kacMainWindow, QT_TR_NOOP("Only current text..."), QT_TR_NOOP("Save current text only"),
     nullptr},
    {"PrintAll", kacMainWindow, QT_TR_NOOP("&Print..."), QT_TR_NOOP("Print full document..."), nullptr},
    {"PrintBranch", kacMainWindow, QT_TR_NOOP("&Print..."), QT_TR_NOOP("Print current branch..."), nullptr},
    {"PrintCurrent", kacMainWindow, QT_TR_NOOP("&Print..."), QT_TR_NOOP("Print current description only..."),
     nullptr},
    {"PrintPreviewForAll", kacMainWindow, QT_TR_NOOP("&Print preview..."), nullptr, nullptr},
    {"PrintPreviewForBranch", kacMainWindow, QT_TR_NOOP("&Print preview..."), nullptr, nullptr},
    {"PrintPreviewForCurrent", kacMainWindow, QT_TR_NOOP("&Print preview..."), nullptr, nullptr},
    {"ExportAllToPdf", kacMainWindow, QT_TR_NOOP("&Export PDF..."), nullptr, nullptr},
    {"ExportBranchToPdf", kacMainWindow, QT_TR_NOOP("&Export PDF..."), nullptr, nullptr},
    {"ExportCurrentToPdf", kacMainWindow, QT_TR_NOOP("&Export PDF..."), nullptr, nullptr},
    {"FileInsertIn", kacMainWindow, QT_TR_NOOP("&Insert in..."), QT_TR_NOOP("Insert file into the current theme..."),
     nullptr},
    {"FileMerge", kacMainWindow, QT_TR_NOOP("&All..."), QT_TR_NOOP("Merge all with file..."), nullptr},
    {"MergeCurrentBranch", kacMainWindow, QT_TR_NOOP("&Current..."), QT_TR_NOOP("Merge current branch with file..."),
     nullptr},
    {"Location", kacMainWindow, QT_TR_NOOP("Location"), QT_TR_NOOP("Manipulate location of window by keyboard"),
     nullptr},
    {"ChangeViewDateOfTheme", kacMainWindow, QT_TR_NOOP("Modification &Date"), QT_TR_NOOP("Modification date"),
     nullptr},
    {"FindNext", kacMainWindow, QT_TR_NOOP("Find &Next"), QT_TR_NOOP("Find next"), nullptr},
    {"FindAll", kacMainWindow, QT_TR_NOOP("F&ind All"), QT_TR_NOOP("Find all and store the result to the log"),
     nullptr},
    {"Multifind", kacMainWindow, QT_TR_NOOP("&Multifind"),
     QT_TR_NOOP("Find all substrings of the search text and store the result of search to the log"), nullptr},
    {"FindFromNextTheme", kacMainWindow, QT_TR_NOOP("Next &Theme"), QT_TR_NOOP("Find from the next theme"), nullptr},
    {"ReplaceCurrent", kacMainWindow, QT_TR_NOOP("Replace Next"), QT_TR_NOOP("Replace and find next"), nullptr},
    {"ReplaceAll", kacMainWindow, QT_TR_NOOP("Replace &All"), QT_TR_NOOP("Replace all"), nullptr},
    {"LogOfSearch", kacMainWindow, QT_TR_NOOP("Search &Log..."), QT_TR_NOOP("Search log..."), nullptr},
    {"BreakFindReplace", kacMainWindow, QT_TR_NOOP("&Break F/R"), QT_TR_NOOP("Break find/replace"), nullptr},
    {"ClearUndoRedoBuffer", kacMainWindow, QT_TR_NOOP("&Clear Buffer"), QT_TR_NOOP("Delete all data for Undo/Redo"),
     nullptr},
    {"Copy", kacWidget, QT_TR_NOOP("&Copy"), QT_TR_NOOP("Copy"), nullptr},
    {"Paste", kacWidget, QT_TR_NOOP("&Paste"), QT_TR_NOOP("Paste"), nullptr},
    {"ExternalEditor", kacPlainEdit, QT_TR_NOOP("&External editor"), QT_TR_NOOP("External editor"), nullptr},
    {"PasteWithReplaceTabToReturn", kacMainWindow, QT_TR_NOOP("&Tab to Return"),
     QT_TR_NOOP("replace \"Tab\" to \"Return\""), nullptr},
    {"PasteSourceOfRichText", kacMainWindow, QT_TR_NOOP("&Source of HTML"),
     QT_TR_NOOP("Take source of rich text from clipboard"), nullptr},
    {"PasteAsNoUnicodeText", kacMainWindow, QT_TR_NOOP("&Old Style Text"), QT_TR_NOOP("as no Unicode text"), nullptr},
    {"Cut", kacWidget, QT_TR_NOOP("Cu&t"), QT_TR_NOOP("Cut"), nullptr},
    {"SelectAll", kacWidget, QT_TR_NOOP("&Select All"), QT_TR_NOOP("Select all"), nullptr},
    {"ChangeDateOfTheme", kacMainWindow, QT_TR_NOOP("Change &Date"), QT_TR_NOOP("Change date of the theme"), nullptr},
    {"SetAsPlainText", kacMainWindow, QT_TR_NOOP("&Plain text"), QT_TR_NOOP("Set as Plain text"), ":/Plain"},
    {"ThemeAsRichText", kacMainWindow, QT_TR_NOOP("&Rich text"), QT_TR_NOOP("Set as Rich text"), ":/Rich"},
    {"SetAsHTMLText", kacMainWindow, QT_TR_NOOP("&HTML text (read only)"),
     QT_TR_NOOP("Set as read only HTML text (simple)"), ":/Html"},
    {"ThemeAsTable", kacMainWindow, QT_TR_NOOP("&Table"), QT_TR_NOOP("Set as table"), ":/Table"},
    {"InsertFilesTree", kacMainWindow, QT_TR_NOOP("Insert files tree"), QT_TR_NOOP("Insert files tree to current theme"),
     nullptr},
    {"NewestSubtheme", kacMainWindow, QT_TR_NOOP("&Newest subtheme"), QT_TR_NOOP("Go to the newest subtheme"), nullptr},
    {"SummaryOnTheme", kacMainWindow, QT_TR_NOOP("&Summary on the theme"), QT_TR_NOOP("Summary on the current theme"),
     nullptr},
    {"GotoTrashTheme", kacMainWindow, QT_TR_NOOP("&Trash"),
     QT_TR_NOOP("Go to  Trash of the tree, if Trash is current theme, else show Trash theme"), nullptr},
    {"ClearTrashTheme", kacMainWindow, QT_TR_NOOP("&Clear Trash"), QT_TR_NOOP("Clear Trash of the tree"), nullptr},
    {"ViewWholeBranch", kacMainWindow, QT_TR_NOOP("&Whole Branch"), QT_TR_NOOP("View wholly branch"), nullptr},
    {"CopyWholeBranchAsCppFunctionToClipboard", kacMainWindow, QT_TR_NOOP("Whole Branch as Cpp"),
     QT_TR_NOOP("Copy whole branch as cpp-function to clipboard"), nullptr},
    {"GenerateTree", kacMainWindow, QT_TR_NOOP("&Generate Tree"), QT_TR_NOOP("Generate branches from current text"),
     nullptr},
    {"ListenClipboard", kacMainWindow, QT_TR_NOOP("Listen clipboard"),
     QT_TR_NOOP("Listen for the changes of clipboard and insert new content to new theme"), nullptr},
    {"TreeCurrentUp", kacMainWindow, QT_TR_NOOP("Theme above"), QT_TR_NOOP("Show theme above current"), nullptr},
    {"TreeCurrentDown", kacMainWindow, QT_TR_NOOP("Theme below"), QT_TR_NOOP("Show theme below current"), nullptr},
    {"TreeCurrentUpToSibling", kacMainWindow, QT_TR_NOOP("Sibling above"), QT_TR_NOOP("Show sibling above current"),
     nullptr},
    {"TreeCurrentDownToSibling", kacMainWindow, QT_TR_NOOP("Sibling below"), QT_TR_NOOP("Show sibling below current"),
     nullptr},
    {"SystemLog", kacMainWindow, QT_TR_NOOP("System &log..."), QT_TR_NOOP("System log..."), nullptr},
    {"ReminderSoundOff", kacMainWindow, QT_TR_NOOP("Sound &off"), QT_TR_NOOP("Sound off"), nullptr},
    {"ReminderLog", kacMainWindow, QT_TR_NOOP("&Log..."), QT_TR_NOOP("Log"), nullptr},
    {"ShowAllTodayTasks", kacMainWindow, QT_TR_NOOP("&All today tasks"), QT_TR_NOOP("All today task"), nullptr},
    {"TasksFromDate", kacMainWindow, QT_TR_NOOP("Tasks from Date"), QT_TR_NOOP("Tasks from Date"), nullptr},
    {"Portable", kacMainWindow, QT_TR_NOOP("&Portable"), QT_TR_NOOP("Switch system/portable settings storage"), nullptr},
    {"LockReminder", kacMainWindow, QT_TR_NOOP("&Lock"), QT_TR_NOOP("Lock Reminder"), nullptr},
    {"Leaf", kacMainWindow, QT_TR_NOOP("&Leaf"), QT_TR_NOOP("Leaf"), nullptr},
    {"MaximizeOrNormal", kacGlobal, QT_TR_NOOP("Maximize"), QT_TR_NOOP("Maximize"), nullptr},
    {"TabBetweenTreeAndText", kacMainWindow, QT_TR_NOOP("&Tab"), QT_TR_NOOP("Switch between tree and text editor"),
     nullptr},
    {"Briefly", kacMainWindow, QT_TR_NOOP("&Briefly"), QT_TR_NOOP("Briefly about Quillmere"), nullptr},
    {"Keys", kacMainWindow, QT_TR_NOOP("&Keys"), QT_TR_NOOP("Help on keys"), nullptr},
    {"About", kacMainWindow, QT_TR_NOOP("&About..."), QT_TR_NOOP("About"), nullptr},
    {"Advices", kacMainWindow, QT_TR_NOOP("A&dvices..."), QT_TR_NOOP("Advices"), nullptr},
    {"CheckUpdate", kacMainWindow, QT_TR_NOOP("Check &update..."), QT_TR_NOOP("Check update of Quillmere"), nullptr},
};

// Command, slot, signal, check code and label of the string-form connections.
struct ConnectionRow
{
    // Has to equal a CommandRow name, since the action is looked up with it in m_commands.
    const char *command;
    // Signature string from SLOT(), resolved at run time against the receiver: the window for
    // windowConnections, the tree view for treeConnections. A row put in the wrong table still
    // compiles, but its connect fails.
    const char *slot;
    // Number reported with the outcome of the connect. In windowConnections a negative value means
    // that the outcome is not checked, as for "CopyWholeBranchAsCppFunctionToClipboard" with -1.
    // Zero is still checked; three rows use it, and their labels a06810, a1240 and a1363 tell them
    // apart.
    int code;
    // Second mark of the connection in the report. It may be null, as for "PasteAsNoUnicodeText",
    // and it need not be unique: "FileMerge" and "MergeCurrentBranch" share a0701 and differ by
    // code.
    const char *label;
    // Kept last so that a row can leave it out; a row with four values gets triggered(bool). Slots
    // without parameters can still be connected to it, because Qt lets a slot take fewer arguments
    // than the signal sends.
    const char *signal = SIGNAL(triggered(bool));
};

// Form without the argument, used by the print and PDF rows and by "DelayTask".
const char *const triggeredPlain = SIGNAL(triggered());
// Emitted whenever the checked state changes, including a change made by setChecked(), while
// triggered is emitted on activation. "ReminderSoundOff" uses it, so its slot also follows changes
// made from code; "ListenClipboard" stays with triggered(bool).
const char *const toggled = SIGNAL(toggled(bool));

// Connections to the window, in the order the constructor makes them.
const ConnectionRow windowConnections[] = {
    {"PrintAll", SLOT(filePrintAll()), 89062, "n0021", triggeredPlain},
    {"PrintPreviewForAll", SLOT(filePrintPreviwAll()), 89063, "n0022", triggeredPlain},
    {"ExportAllToPdf", SLOT(filePrintPdfAll()), 89064, "n0023", triggeredPlain},
    {"PrintBranch", SLOT(filePrintBranch()), 89065, "n0024", triggeredPlain},
    {"PrintPreviewForBranch", SLOT(filePrintPreviwBranch()), 89066, "n0025", triggeredPlain},
    {"ExportBranchToPdf", SLOT(filePrintPdfBranch()), 89067, "n0026", triggeredPlain},
    {"PrintCurrent", SLOT(filePrintCurrent()), 89068, "n0027", triggeredPlain},
    {"PrintPreviewForCurrent", SLOT(filePrintPreviwCurrent()), 89069, "n0028", triggeredPlain},
    {"ExportCurrentToPdf", SLOT(filePrintPdfCurrent()), 89070, "n0029", triggeredPlain},
    {"Exit", SLOT(menuExit()), 1016, "a064"},
    {"FileOpen", SLOT(menuOpenFile()), 1017, "a065"},
    {"FileReopen", SLOT(menuReopenFile()), 1018, "a066"},
    {"FileReopenLast", SLOT(menuReopenLastFile()), 1019, "a0661"},
    {"SaveFileAs", SLOT(menuSaveAsFile()), 1020, "a067"},
    {"SaveBranchOrdinar", SLOT(menuSaveBranch()), 1021, "a0681"},
    {"SaveBranchForRelease", SLOT(menuSaveBranchForRelease()), 0, "a06810"},
    {"SaveBranchWithResolveLinks", SLOT(menuSaveBranchResolveLinks()), 1022, "a0682"},
    {"SaveOnlyDescription", SLOT(menuSaveOnly1Description()), 1023, "a068"},
    {"FileInsertIn", SLOT(menuAppendFile()), 1028, "a070"},
    {"FileMerge", SLOT(menuMergeFile()), 89071, "a0701"},
    {"MergeCurrentBranch", SLOT(menuMergeCurrent()), 89072, "a0701"},
    {"FileNew", SLOT(menuNewFile()), 1029, "a071"},
    {"FileSave", SLOT(menuSaveFile()), 1030, "a075"},
    {"Location", SLOT(menuLocation()), 1031, "a079"},
    {"WrapUnwrap", SLOT(menuToggleLineWrap()), 1034, "a082"},
    {"ShowHideTree", SLOT(menuShowHideTree()), 1035, "a0821"},
    {"ChangeViewDateOfTheme", SLOT(menuDateViewChange()), 1036, "a083"},
    {"ViewWholeBranch", SLOT(menuWhollyBranch()), 1058, "a104"},
    {"CopyWholeBranchAsCppFunctionToClipboard", SLOT(menuBranchAsCppToClipboard()), -1, nullptr},
    {"ListenClipboard", SLOT(menuListenClipboard(bool)), 89074, "a1011"},
    {"GenerateTree", SLOT(menuGenerateTree()), 1071, "a107"},
    {"InsertFilesTree", SLOT(menuDir()), 1072, "a1071"},
    {"ClearTrashTheme", SLOT(menuClearTrash()), 89001, "a1072"},
    {"SummaryOnTheme", SLOT(menuInformation()), 89056, "a1073"},
    {"Find", SLOT(menuFind()), 1076, "a111"},
    {"FindNext", SLOT(menuFindNext()), 1077, "a112"},
    {"FindFromNextTheme", SLOT(menuNextTheme()), 1078, "a113"},
    {"Replace", SLOT(menuReplace()), 1079, "a114"},
    {"ReplaceCurrent", SLOT(menuReplaceNext()), 1080, "a115"},
    {"ReplaceAll", SLOT(menuReplaceAll()), 1081, "a116"},
    {"FindAll", SLOT(menuFindAllAction()), 1082, "a117"},
    {"Multifind", SLOT(menuMultiFindAllAction()), 1083, "a118"},
    {"LogOfSearch", SLOT(menuOpenLogAction()), 1084, "a119"},
    {"BreakFindReplace", SLOT(menuBreakFindReplace()), 1085, "a120"},
    {"Plugins", SLOT(menuPlugins()), 1086, "a121"},
    {"ChangeDateOfTheme", SLOT(menuChangeDate()), 1087, "a1211"},
    {"PasteSourceOfRichText", SLOT(menuAltShiftI()), 1088, "a1221"},
    {"PasteWithReplaceTabToReturn", SLOT(menuAltShiftInsert()), 1089, "a122"},
    {"Copy", SLOT(menuCopy()), 1090, "a123"},
    {"Paste", SLOT(menuShiftInsert()), 1091, "a124"},
    {"ExternalEditor", SLOT(menuExternalEditor()), 0, "a1240"},
    {"PasteAsNoUnicodeText", SLOT(menuCtrlShiftInsert()), 1092, nullptr},
    {"Cut", SLOT(menuCut()), 1093, "a125"},
    {"SelectAll", SLOT(menuSelectAll()), 1096, "a1262"},
    {"Undo", SLOT(menuUndo()), 1097, "a127"},
    {"Redo", SLOT(menuRedo()), 1098, "a128"},
    {"ReminderSoundOff", SLOT(menuReminderSoundOperation(bool)), 89004, "a134", toggled},
    {"EditReminderShedule", SLOT(menuNewReminderTask()), 89006, "a1351"},
    {"DelayTask", SLOT(menuDelay()), 0, "a1363", triggeredPlain},
    {"TasksFromDate", SLOT(menuTasksFromDate()), 89075, "a1362"},
    {"Leaf", SLOT(menuLeaf()), 89008, "a140"},
    {"Symbols", SLOT(menuSymbols()), 89009, "a141"},
    {"Portable", SLOT(menuPortable()), 89011, "a1412"},
    {"TabBetweenTreeAndText", SLOT(menuMainWidgetsTab()), 89013, "a142"},
    {"Briefly", SLOT(menuReadme()), 89016, "a145"},
    {"Keys", SLOT(menuKeyHelp()), 89014, "a143"},
    {"About", SLOT(menuAbout()), 89015, "a144"},
    {"Advices", SLOT(menuAdvices()), 89017, "a1460"},
    {"CheckUpdate", SLOT(menuUpdate()), 89050, "a1461"},
};

// Connections to the tree view's own slots.
const ConnectionRow treeConnections[] = {
    {"SetAsPlainText", SLOT(pressPlain()), 1004, "Quillhall1"},
    {"ThemeAsRichText", SLOT(pressRich()), 1005, "Quillhall2"},
    {"SetAsHTMLText", SLOT(pressHtml()), 1006, "Quillhall3"},
    {"ThemeAsTable", SLOT(pressTable()), 1007, "Quillhall4"},
    {"TreePrevious", SLOT(prevThemeInTime()), 1032, "a080"},
    {"TreeNext", SLOT(nextThemeInTime()), 1033, "a081"},
    {"TreeCurrentDown", SLOT(moveCurrentDown()), 1064, "a1046"},
    {"TreeCurrentDownToSibling", SLOT(moveCurrentToSiblingDown()), 1065, "a10461"},
    {"TreeCurrentUp", SLOT(moveCurrentUp()), 1066, "a1047"},
    {"TreeCurrentUpToSibling", SLOT(moveCurrentToSiblingUp()), 1067, "a10471"},
    {"NewestSubtheme", SLOT(menuNewest()), 1073, "a108"},
    {"GotoTrashTheme", SLOT(menuGotoTrash()), 89055, "a1072"},
    {"ClearUndoRedoBuffer", SLOT(menuDeleteUndoRedo()), 1099, "a129"},
    {"ShowAllTodayTasks", SLOT(menuAllTodayTasks()), 89007, "a1353"},
    {"ReminderLog", SLOT(showReminderLog()), 89005, "a135"},
};

// The tree view's commands that the "Tree" menu carries and the focus enables.
const char *const treeMenuCommands[] = {
    "Delete", "DeleteForever", "Edit", "AllChildrenAsSibling", "AllSiblingsIntoCurrentTheme", "ExchangeMarkLink",
    "Cut", "Copy", "Paste", "PasteLinkTheme", "CopyThemesToClipboard", "PasteThemesFromClipboard",
    "SelectDeselectTheme", "SelectAll", "ClearSelectedThemes", "MoveThemesLeft", "MoveThemesRight",
    "MoveThemesAbove", "MoveThemesBelow", "AlternateMoveThemesLeft", "AlternateMoveThemesRight",
    "AlternateMoveThemesAbove", "AlternateMoveThemesBelow", "InsertIntoCurrentTheme", "InsertThemeAbove",
    "InsertThemeBelow", "LastChangedTheme", "GoToMarkTheme", "NextLinkTheme", "FirstSiblingTheme",
    "LastSiblingTheme", "IndexingThemes", "ExpandAllThemes", "CollapseAllThemes", "ShowParentTheme", "ScrollLeft",
    "ScrollRight", "ScrollUp", "ScrollDown", "EncryptDecript", "ForgetPassword",
};

} // namespace

// Makes one action, files it in m_commands and sets the properties that were given. An empty text
// or tip and a null icon mean "not given", and the matching setter is then not called, so whatever
// KeyAction::createAction prepared stays in place.
QmrAction *Quillhall::makeCommand(const char *name, int context, const QString &text, const QString &statusTip,
                                  const char *icon)
{
    // The action comes from KeyAction and not from a plain constructor, so that it is created with
    // its name and context.
    QmrAction *action = KeyAction::createAction(QLatin1String(name), context, this);
    // Stored before the properties are set; from here on command() can find the action. Names have
    // to be unique in the table, because the name is the whole key.
    m_commands.insert(QLatin1String(name), action);
    // The setter receives the path as a string, not a ready QIcon, and updateActionIcons calls it
    // in the same form.
    if (icon)
        action->setIcon(QLatin1String(icon));
    if (!text.isEmpty())
        action->setText(text);
    if (!statusTip.isEmpty())
        action->setStatusTip(statusTip);
    return action;
}

// Makes the commands, gives some their starting state, builds the tool bars and collects the tree
// view's actions. Meant to run once per window: a second run would create another set of actions
// and tool bars and append further entries to the lists it fills.
void Quillhall::createCommands()
{
    // A null text or tip is turned into an empty QString here, so tr() is not called with null and
    // makeCommand skips the setter. The "Home" row thus ends as an action with a name and a
    // context, and nothing from the table is set on it.
    for (const CommandRow &row : commandRows) {
        makeCommand(row.name, row.context, row.text ? tr(row.text) : QString(),
                    row.statusTip ? tr(row.statusTip) : QString(), row.icon);
    }
    // The states the commands start in.
    for (const char *name : {"Location", "ListenClipboard", "ReminderSoundOff", "LockReminder", "Portable"})
        command(QLatin1String(name))->setCheckable(true);
    // Placed after the loops because "Portable" has to be in m_commands and checkable before its
    // action is brought up to date.
    updatePortableAction();
    // Starts disabled although connectCommands connects it like the others; enabling the action is
    // then enough to make it work.
    command(QStringLiteral("LogOfSearch"))->setEnabled(false);

    // The keys of these work anywhere in the window.
    for (const char *name : {"Home", "End", "PageUp", "PageDown"})
        addAction(command(QLatin1String(name)));
    // These actions are also entered in lists outside m_commands, next to their normal
    // registration, so the lists hold the same objects and not copies.
    homeList().append(command(QStringLiteral("Home")));
    maximizeList().append(command(QStringLiteral("MaximizeOrNormal")));

    // Makes a tool bar and fills it with existing actions in the order of the names. The names
    // must already be in m_commands, which is why this follows the loop over commandRows.
    auto addButtons = [this](const QString &title, const QString &objectName, std::initializer_list<const char *> names) {
        QMRToolBar *bar = createToolBar(title);
        // The object name is a fixed, untranslated string, unlike the title. Qt's saveState() and
        // restoreState() recognise tool bars by object name, so it must not change with the
        // language.
        bar->setObjectName(objectName);
        // Unscaled size; updateActionIcons later multiplies the same 16 by the face rate.
        bar->setIconSize(QSize(16, 16));
        // The bar shows the same QAction that createMenus puts in a menu, so enabling, checking or
        // giving it a new icon changes the button and the menu entry together.
        for (const char *name : names)
            bar->addAction(command(QLatin1String(name)));
    };
    addButtons(tr("File"), QStringLiteral("File"),
               {"FileNew", "FileOpen", "FileReopenLast", "FileReopen", "FileSave", "SaveFileAs", "Settings"});
    addButtons(tr("View"), QStringLiteral("View"), {"TreePrevious", "TreeNext", "WrapUnwrap", "ShowHideTree"});
    addButtons(tr("Edit"), QStringLiteral("Edit"), {"Undo", "Redo", "Find", "Replace", "Symbols", "Plugins"});
    addButtons(tr("Reminder"), QStringLiteral("Reminder"), {"EditReminderShedule", "DelayTask"});

    // Keeps pointers to the tree view's own actions, so that they can be handled as a group
    // without going through the menus. A tree command added in createMenus needs its name in
    // treeMenuCommands as well, or it will be in the menu but not in this group.
    for (const char *name : treeMenuCommands) {
        // An unknown name is passed over quietly here; the same gap is reported when
        // addTreeCommand builds the menu.
        if (QAction *action = m_tree->commandAction(QLatin1String(name)))
            m_treeCommands.append(action);
    }
}

// Adds an action that belongs to the tree view. Such actions are not in m_commands, and some names
// exist in both places: "Copy" through this method is the tree's command, while command("Copy") is
// the window's.
void Quillhall::addTreeCommand(QMenu *menu, const char *name)
{
    QAction *action = m_tree->commandAction(QLatin1String(name));
    // Reports a name the tree view does not know, with the name in the message. The null test
    // below stands on its own, so that after the report the entry is left out and the rest of the
    // menu is still built.
    assertReport(action != nullptr, 93002, QStringLiteral("Quillhall tree command ") + QLatin1String(name));
    if (action)
        menu->addAction(action);
}

// Creates the menus, hangs them in each other and fills them. Needs the actions from
// createCommands, the tree view, and m_stack with its editors and table, whose own menus are taken
// in. The order of the calls is the order on screen, which is why filling and addMenu alternate.
void Quillhall::createMenus()
{
    // Entries of the window's commands, or of the tree view's (fromTree); null is a separator.
    auto fill = [this](QMenu *menu, std::initializer_list<const char *> names, bool fromTree) {
        // Null has to be tested first, since it stands for a separator and is not a name to look
        // up. {"FileReopenLast", "FileReopen", "FileInsertIn", nullptr} gives three entries and
        // then a line, and the "Print" submenu added next stands below that line.
        for (const char *name : names) {
            if (!name)
                menu->addSeparator();
            else if (fromTree)
                addTreeCommand(menu, name);
            else
                menu->addAction(command(QLatin1String(name)));
        }
    };
    // add and addTree fix the source of the names, so a call shows whether it means the window's
    // or the tree view's command. That matters for "Cut", "Copy", "Paste" and "SelectAll", which
    // exist in both.
    auto add = [&fill](QMenu *menu, std::initializer_list<const char *> names) { fill(menu, names, false); };
    auto addTree = [&fill](QMenu *menu, std::initializer_list<const char *> names) { fill(menu, names, true); };

    // Each menu is created with the window as parent, because neither QMenu::addMenu(QMenu *) nor
    // QMenuBar::addMenu(QMenu *) takes ownership. The window deletes them, wherever they are
    // nested.
    auto *print = new QMenu(tr("Print"), this);
    auto *printAll = new QMenu(tr("All"), this);
    auto *printBranch = new QMenu(tr("Branch"), this);
    auto *printCurrent = new QMenu(tr("Current text only"), this);
    auto *file = new QMenu(tr("File"), this);
    auto *merge = new QMenu(tr("&Merge (Experimental)"), this);
    auto *saveBranch = new QMenu(tr("Save &Branch"), this);
    // A member, unlike most menus here, because its entries are not made in this method:
    // updateRecentsMenu runs each time the menu is about to open.
    m_recentsMenu = new QMenu(tr("Recents"), this);
    auto *view = new QMenu(tr("View"), this);
    auto *edit = new QMenu(tr("Edit"), this);
    m_editorMenu = new QMenu(tr("&Editor"), this);
    auto *findReplace = new QMenu(tr("&Find/Replace"), this);
    auto *paste = new QMenu(tr("&Paste"), this);
    auto *undoRedo = new QMenu(tr("Undo/Redo"), this);
    auto *tree = new QMenu(tr("Tree"), this);
    auto *treeEdit = new QMenu(tr("&Edit"), this);
    auto *treeView = new QMenu(tr("&View"), this);
    auto *theme = new QMenu(tr("&Theme"), this);
    auto *move = new QMenu(tr("&Move"), this);
    auto *altMove = new QMenu(tr("Alt &Move"), this);
    auto *insert = new QMenu(tr("&Insert"), this);
    auto *tools = new QMenu(tr("Tools"), this);
    auto *reminder = new QMenu(tr("&Reminder"), this);
    // Kept as a member too; this method places it under "Tools" but adds no entries to it.
    m_timingMenu = new QMenu(tr("&Timing"), this);
    auto *windows = new QMenu(tr("Windows"), this);
    auto *help = new QMenu(tr("Help"), this);
    auto *mainWidgets = new QMenu(tr("&Main Widgets"), this);
    // aboutToShow comes just before the menu is displayed, so the list is brought up to date on
    // opening and need not be refreshed whenever a file is opened.
    connectChecked(m_recentsMenu, SIGNAL(aboutToShow()), this, SLOT(updateRecentsMenu()), 1008, "n001rm");

    // Puts the top-level menus on the bar from left to right while they are still empty; the other
    // menus are reached as submenus. The later calls fill the same objects, so the entries appear
    // without adding the menus again.
    for (QMenu *menu : {file, view, edit, tree, tools, windows, help})
        menuBar()->addMenu(menu);
    buildStatusBar();

    add(file, {"FileNew", "FileOpen"});
    // A submenu takes its place in the parent at this call, even though it is filled afterwards.
    // Moving the line would move the submenu among the entries of "File".
    file->addMenu(merge);
    add(merge, {"FileMerge", "MergeCurrentBranch"});
    add(file, {"FileReopenLast", "FileReopen", "FileInsertIn", nullptr});
    file->addMenu(print);
    print->addMenu(printAll);
    print->addMenu(printBranch);
    print->addMenu(printCurrent);
    // The entries of the three print submenus carry the same texts, such as "&Print..." for
    // "PrintAll", "PrintBranch" and "PrintCurrent". The title of the submenu is what tells the
    // user which part is printed, so they cannot simply be merged into one menu.
    add(printAll, {"PrintAll", "PrintPreviewForAll", "ExportAllToPdf"});
    add(printBranch, {"PrintBranch", "PrintPreviewForBranch", "ExportBranchToPdf"});
    add(printCurrent, {"PrintCurrent", "PrintPreviewForCurrent", "ExportCurrentToPdf"});
    add(file, {nullptr, "FileSave", "SaveFileAs"});
    file->addMenu(saveBranch);
    add(saveBranch, {"SaveBranchOrdinar", "SaveBranchForRelease", "SaveOnlyDescription", "SaveBranchWithResolveLinks"});
    file->addMenu(m_recentsMenu);
    add(file, {nullptr, "Exit", "Close all"});

    add(view, {"Location", "TreeNext", "TreePrevious", "WrapUnwrap", "ChangeViewDateOfTheme"});
    view->addMenu(theme);
    // Window commands from m_commands, although connectCommands connects them to slots of the tree
    // view. Where an action is registered decides between add and addTree, not who carries it out.
    add(theme, {"SetAsPlainText", "ThemeAsRichText", "SetAsHTMLText", "ThemeAsTable"});

    edit->addMenu(m_editorMenu);
    add(m_editorMenu, {"Copy"});
    m_editorMenu->addMenu(paste);
    add(paste, {"Paste", "PasteAsNoUnicodeText", "PasteWithReplaceTabToReturn", "PasteSourceOfRichText"});
    // The four "TreeCurrent" commands are registered by the window, so add finds them despite
    // their names. "SelectAll" is the window's command here, and the tree's one of the same name
    // goes into the "Tree" menu below.
    add(m_editorMenu, {"Cut", "ExternalEditor", nullptr, "TreeCurrentDown", "TreeCurrentDownToSibling",
                       "TreeCurrentUp", "TreeCurrentUpToSibling", nullptr, "SelectAll"});
    // The wrappers hand out a general editor, and qobject_cast gives null if it is not of the
    // expected class. The stack and its wrappers themselves must exist, as they are used without a
    // test.
    auto *plainEditor = qobject_cast<CorrectedTextEdit *>(m_stack->plainTextEditWrapper()->textEdit());
    auto *richEditor = qobject_cast<CorrectedRichTextEdit *>(m_stack->richTextEditWrapper()->textEdit());
    Table *table = m_stack->tableObject()->table();
    // Collects the rich text, plain text and table menus in the order they should appear, with
    // null for one that is not available. With a plain editor of another class, for example, the
    // list holds the rich menu, null and the table menu, and two submenus are added.
    for (QMenu *own : {richEditor ? richEditor->menu() : nullptr, plainEditor ? plainEditor->menu() : nullptr,
                       table ? table->menu() : nullptr}) {
        if (own)
            m_editorMenu->addMenu(own);
    }
    edit->addMenu(findReplace);
    add(findReplace, {"Find", "FindNext", "FindFromNextTheme", "FindAll", "Multifind", "Replace", "ReplaceCurrent",
                      "ReplaceAll", nullptr, "BreakFindReplace", "LogOfSearch"});
    edit->addMenu(undoRedo);
    add(undoRedo, {"Undo", "Redo", nullptr, "ClearUndoRedoBuffer"});
    add(edit, {"ChangeDateOfTheme", "Plugins"});

    tree->addMenu(treeEdit);
    // The trailing null separates the editing commands from the "Move" and "Insert" submenus that
    // follow.
    addTree(treeEdit, {"Delete", "DeleteForever", "Edit", "AllChildrenAsSibling", "AllSiblingsIntoCurrentTheme",
                       "ExchangeMarkLink", nullptr, "Cut", "Copy", "Paste", "PasteLinkTheme", "CopyThemesToClipboard",
                       "PasteThemesFromClipboard", "SelectDeselectTheme", "SelectAll", "ClearSelectedThemes",
                       nullptr});
    treeEdit->addMenu(move);
    move->addMenu(altMove);
    addTree(altMove, {"AlternateMoveThemesLeft", "AlternateMoveThemesRight", "AlternateMoveThemesAbove",
                      "AlternateMoveThemesBelow"});
    addTree(move, {"MoveThemesLeft", "MoveThemesRight", "MoveThemesAbove", "MoveThemesBelow"});
    treeEdit->addMenu(insert);
    addTree(insert, {"InsertIntoCurrentTheme", "InsertThemeAbove", "InsertThemeBelow"});
    tree->addMenu(treeView);
    addTree(treeView, {"LastChangedTheme"});
    // The "View" submenu mixes both sources, so it is filled in turns: one tree command, three of
    // the window, seven of the tree, then the window's "ShowHideTree" with a separator. Joining
    // the calls by source would change the order of the entries.
    add(treeView, {"NewestSubtheme", "ViewWholeBranch", "CopyWholeBranchAsCppFunctionToClipboard"});
    addTree(treeView, {"GoToMarkTheme", "NextLinkTheme", "FirstSiblingTheme", "LastSiblingTheme", "IndexingThemes",
                       "ExpandAllThemes", "CollapseAllThemes"});
    add(treeView, {"ShowHideTree", nullptr});
    addTree(treeView, {"ShowParentTheme", "ScrollLeft", "ScrollRight", "ScrollUp", "ScrollDown"});
    addTree(tree, {"EncryptDecript", "ForgetPassword"});
    add(tree, {"SummaryOnTheme", "GenerateTree", "InsertFilesTree", "ListenClipboard", nullptr, "GotoTrashTheme",
               "ClearTrashTheme"});

    add(tools, {"Settings"});
    tools->addMenu(reminder);
    add(reminder, {"EditReminderShedule", "DelayTask", "ReminderLog", "ShowAllTodayTasks", "TasksFromDate",
                   "ReminderSoundOff", "LockReminder"});
    // Attached between the reminder commands and "Portable", so that whatever fills it later
    // appears at this place.
    tools->addMenu(m_timingMenu);
    add(tools, {"Portable", "SystemLog"});

    add(windows, {"Leaf", "Symbols", "MaximizeOrNormal", nullptr});
    windows->addMenu(mainWidgets);
    add(mainWidgets, {"TabBetweenTreeAndText"});

    add(help, {"Briefly", "Keys", "Advices", "About", "CheckUpdate"});
}

// Connects the actions to their receivers, so m_commands must be filled and m_tree must exist. The
// table rows use string signatures, which the compiler cannot check, and a mistyped one shows up
// only as a failed connect; that is why the results are passed to connectAssert.
void Quillhall::connectCommands()
{
    for (const ConnectionRow &row : windowConnections) {
        // connect() returns a connection handle whose bool value is false on failure. The
        // connection is attempted before the code is looked at, so a row with -1 works like the
        // others and merely goes unreported.
        const bool ok = bool(connect(command(QLatin1String(row.command)), row.signal, this, row.slot));
        if (row.code >= 0)
            connectAssert(ok, row.code, row.label);
    }
    // Here the code is passed on without a test for a negative value, so a row in this table
    // cannot use -1 to switch the report off.
    for (const ConnectionRow &row : treeConnections) {
        connectAssert(bool(connect(command(QLatin1String(row.command)), row.signal, m_tree, row.slot)), row.code,
                      row.label);
    }
    // Connections written with member function pointers are checked by the compiler for existing
    // members and matching arguments, so they carry no code or label.
    connect(command(QStringLiteral("Home")), &QAction::triggered, this, &Quillhall::gotoHome);
    connect(command(QStringLiteral("Close all")), &QAction::triggered, this, &Quillhall::menuCloseAll);
    // The remaining commands act on the application object when there is one. Without it "End",
    // "PageUp" and "PageDown" stay unconnected, and the two commands in the else branch get a
    // substitute treatment.
    if (QMRApplication *app = qmrApp()) {
        connect(command(QStringLiteral("End")), &QAction::triggered, app, &QMRApplication::gotoEnd);
        connect(command(QStringLiteral("PageUp")), &QAction::triggered, app, &QMRApplication::gotoPageUp);
        connect(command(QStringLiteral("PageDown")), &QAction::triggered, app, &QMRApplication::gotoPageDown);
        connectAssert(bool(connect(command(QStringLiteral("SystemLog")), SIGNAL(triggered(bool)), app,
                                   SLOT(syslogShow()))),
                      89003, "a131");
        // The log window is optional even when the application exists, so it is tested separately.
        // This window is handed to it as the event filter to install.
        if (LogDialog *log = app->syslog())
            log->installEventFilters(this);
        connectAssert(bool(connect(command(QStringLiteral("MaximizeOrNormal")), SIGNAL(triggered(bool)), app,
                                   SLOT(menuToggleAction()))),
                      89010, "a1411");
    } else {
        // Without the application object the window toggles its own size through menuToggle, so
        // the command stays usable. "SystemLog" has nothing to open in that case and is disabled.
        connect(command(QStringLiteral("MaximizeOrNormal")), &QAction::triggered, this, &Quillhall::menuToggle);
        command(QStringLiteral("SystemLog"))->setEnabled(false);
    }
}

// Applies the current face and its rate to what is already built. It can be called repeatedly,
// since it sets sizes and icons anew from the base values and does not scale the previous result.
// The actions, tool bars, stack, tree view and m_timing have to exist.
void Quillhall::updateActionIcons()
{
    // Without the application object the rate is 1, which leaves the base sizes as they are.
    const double rate = qmrApp() ? qmrApp()->faceRate() : 1.0;
    // Adding 0.5 before the cut to int rounds to the nearest pixel: a rate of 1.3 gives 20.8, then
    // 21.3, so 21, where a plain cast would give 20. A rate of 1 gives 16.
    const int size = int(16 * rate + 0.5);
    // Goes through at most the first five bars and stops earlier if the list is shorter; bars
    // after the fifth keep their size.
    for (int i = 0; i < m_toolBarList.size() && i < 5; ++i)
        m_toolBarList[i]->setIconSize(QSize(size, size));

    // The icons that follow the face; "WrapUnwrap" and "ShowHideTree" take theirs from their state below.
    for (const char *name : {"FileNew", "TreeNext", "FileOpen", "TreePrevious", "FileReopen", "FileReopenLast",
                             "SaveFileAs", "FileSave", "Settings", "Symbols", "Replace", "Find",
                             "EditReminderShedule", "DelayTask", "Plugins", "Redo", "Undo"}) {
        // Finds the row again to take its icon path. The path is passed on without a null test, so
        // a name added to the list above needs an icon in commandRows.
        for (const CommandRow &row : commandRows) {
            // qstrcmp compares the characters; comparing the pointers would not do, because equal
            // literals need not share an address.
            if (qstrcmp(row.name, name) == 0)
                command(QLatin1String(name))->setIcon(QLatin1String(row.icon));
        }
    }
    mainSplitterMoved();
    // The setting is stored as a number, and any value other than zero counts as wrapping switched
    // on.
    descriptionWordWrapToggled(m_settings.iValue(sidAutoWrapMainText) != 0);
    updateDelayIcon(0);

    // From here the parts with a look of their own are told to renew it: the stack, each leaf, the
    // tree's icons and m_timing. They read nothing from this method's local values, so the face
    // must already have been changed before the call.
    m_stack->updateFace();
    for (int place = 0; place < m_leaves.count(); ++place)
        m_leaves.at(place)->updateFace();
    m_tree->updateIcons();
    m_timing->updateFace();
    // Rounded up, unlike the icon size: a rate of 1.25 gives 12.5 and so 13, and a rate of 1 gives
    // 10.
    m_tree->setIndentation(int(qCeil(10 * rate)));
    // A hidden dialog is made again with the new face at its next use; each
    // is held by a QPointer, which forgets it once deleted.
    const QList<Dialog *> dialogs{m_pluginsDialog.data(), m_misc.settingsDialog(), m_misc.symbolsDialog(),
                                  m_reminderCmds.taskDialog(), m_reminderCmds.delayDialog()};
    // Entries are null for dialogs that have not been made yet, hence the first test. A visible
    // dialog is left alone, since deleting it would close it while the user is working in it.
    for (Dialog *dialog : dialogs) {
        if (dialog && !dialog->isVisible())
            dialog->deleteIfPossible();
    }
    // Comes after the rate has been applied to the other parts, so the fields are sized for the
    // same face.
    setStatusBarFieldSizes();
    // Only schedules a repaint; Qt paints once when control returns to the event loop, after all
    // the changes above.
    update();
}
