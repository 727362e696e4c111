/*
 * Registers the program's key commands from two fixed tables and one loop. The tables give each
 * command a name, a source text marked for translation, a kac and a kag value and at most two
 * default keys; registerKeyActionRows() takes a whole table together with its translation context.
 * The numbered commands for recent files differ only in their number, so
 * registerMainWindowKeyActions() builds them one at a time with KeyAction::addKeyAction(). The two
 * public functions share no state here, and each covers its own table.
 */
#include "mainwindowkeyactions.h"

#include "keyaction.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace {

// "Location" is met first in Global, so the main window shares that command.
const KeyActionRow mainWindowRows[] = {
    {"TreeCurrentUp", QT_TRANSLATE_NOOP("Quillhall", "Change current theme to previous lineary"),
     kacMainWindow, kagMainWindow, "Ctrl+Up"},
    {"TreeCurrentDown", QT_TRANSLATE_NOOP("Quillhall", "Change current theme to next lineary"),
     kacMainWindow, kagMainWindow, "Ctrl+Down"},
    {"TreeCurrentUpToSibling", QT_TRANSLATE_NOOP("Quillhall", "Change current theme to sibling above"),
     kacMainWindow, kagMainWindow, "Ctrl+PgUp"},
    {"TreeCurrentDownToSibling", QT_TRANSLATE_NOOP("Quillhall", "Change current theme to sibling below"),
     kacMainWindow, kagMainWindow, "Ctrl+PgDown"},
    {"FileNew", QT_TRANSLATE_NOOP("Quillhall", "New file"), kacMainWindow, kagMainWindow},
    {"TreeNext", QT_TRANSLATE_NOOP("Quillhall", "Next theme in history"), kacMainWindow, kagMainWindow, "Ctrl+Right"},
    {"FileOpen", QT_TRANSLATE_NOOP("Quillhall", "Open file"), kacMainWindow, kagMainWindow, "Ctrl+O"},
    {"TreePrevious", QT_TRANSLATE_NOOP("Quillhall", "Previous theme in history"),
     kacMainWindow, kagMainWindow, "Ctrl+Left"},
    {"FileReopen", QT_TRANSLATE_NOOP("Quillhall", "Reopen file"), kacMainWindow, kagMainWindow, "Ctrl+Shift+R"},
    {"FileReopenLast", QT_TRANSLATE_NOOP("Quillhall", "Reopen last file"), kacMainWindow, kagMainWindow, "Ctrl+R"},
    {"SaveFileAs", QT_TRANSLATE_NOOP("Quillhall", "Save file as"), kacMainWindow, kagMainWindow, "Ctrl+Alt+S"},
    {"FileSave", QT_TRANSLATE_NOOP("Quillhall", "Save file"), kacMainWindow, kagMainWindow, "Ctrl+S"},
    {"Settings", QT_TRANSLATE_NOOP("Quillhall", "Settings"), kacMainWindow, kagMainWindow},
    {"Symbols", QT_TRANSLATE_NOOP("Quillhall", "Symbols"), kacMainWindow, kagMainWindow},
    {"EditReminderShedule", QT_TRANSLATE_NOOP("Quillhall", "Edit reminder schedule"),
     kacMainWindow, kagMainWindow, "Ctrl+T"},
    {"DelayTask", QT_TRANSLATE_NOOP("Quillhall", "Delay task"), kacMainWindow, kagMainWindow, "Ctrl+Shift+T"},
    {"ShowHideTree", QT_TRANSLATE_NOOP("Quillhall", "Show or hide tree"), kacMainWindow, kagMainWindow, "Ctrl+F11"},
    {"Plugins", QT_TRANSLATE_NOOP("Quillhall", "Plugins"), kacMainWindow, kagMainWindow, "F8"},
    {"Exit", QT_TRANSLATE_NOOP("Quillhall", "Exit"), kacMainWindow, kagMainWindow, "Alt+F4"},
    {"SaveBranchOrdinar", QT_TRANSLATE_NOOP("Quillhall", "Save branch ordinar"),
     kacMainWindow, kagMainWindow, "Ctrl+B"},
    {"SaveBranchForRelease", QT_TRANSLATE_NOOP("Quillhall", "Save branch for release (WEB)"),
     kacMainWindow, kagMainWindow, "Ctrl+Alt+B"},
    {"SaveBranchWithResolveLinks", QT_TRANSLATE_NOOP("Quillhall", "Save branch withResolve links"),
     kacMainWindow, kagMainWindow},
    {"SaveOnlyDescription", QT_TRANSLATE_NOOP("Quillhall", "Save only description"),
     kacMainWindow, kagMainWindow, "Ctrl+Shift+B"},
    {"PrintAll", QT_TRANSLATE_NOOP("Quillhall", "Print all"), kacMainWindow, kagMainWindow},
    {"PrintBranch", QT_TRANSLATE_NOOP("Quillhall", "Print branch"), kacMainWindow, kagMainWindow, "Ctrl+Shift+P"},
    {"PrintCurrent", QT_TRANSLATE_NOOP("Quillhall", "Print current"), kacMainWindow, kagMainWindow},
    {"PrintPreviewForAll", QT_TRANSLATE_NOOP("Quillhall", "Print preview for all"), kacMainWindow, kagMainWindow},
    {"PrintPreviewForBranch", QT_TRANSLATE_NOOP("Quillhall", "Print preview for branch"),
     kacMainWindow, kagMainWindow},
    {"PrintPreviewForCurrent", QT_TRANSLATE_NOOP("Quillhall", "Print preview for current "),
     kacMainWindow, kagMainWindow, "Ctrl+P"},
    {"ExportAllToPdf", QT_TRANSLATE_NOOP("Quillhall", "Export all to PDF"), kacMainWindow, kagMainWindow},
    {"ExportBranchToPdf", QT_TRANSLATE_NOOP("Quillhall", "Export branch to PDF"), kacMainWindow, kagMainWindow},
    {"ExportCurrentToPdf", QT_TRANSLATE_NOOP("Quillhall", "Export current to PDF"), kacMainWindow, kagMainWindow},
    {"FileInsertIn", QT_TRANSLATE_NOOP("Quillhall", "File insert in"), kacMainWindow, kagMainWindow, "Ctrl+I"},
    {"FileMerge", QT_TRANSLATE_NOOP("Quillhall", "File merge"), kacMainWindow, kagMainWindow, "Ctrl+Shift+M"},
    {"MergeCurrentBranch", QT_TRANSLATE_NOOP("Quillhall", "Merge current branch"),
     kacMainWindow, kagMainWindow, "Ctrl+Alt+M"},
    {"Location", QT_TRANSLATE_NOOP("Quillhall", "Location of window"), kacMainWindow, kagMainWindow, "F5"},
    {"FindAll", QT_TRANSLATE_NOOP("Quillhall", "Find all"), kacMainWindow, kagSearch, "Alt+F3"},
    {"Multifind", QT_TRANSLATE_NOOP("Quillhall", "Multifind"), kacMainWindow, kagSearch, "Ctrl+Alt+F3"},
    {"FindFromNextTheme", QT_TRANSLATE_NOOP("Quillhall", "Find from next theme"),
     kacMainWindow, kagSearch, "Ctrl+F3"},
    {"ReplaceAll", QT_TRANSLATE_NOOP("Quillhall", "Replace all"), kacMainWindow, kagSearch, "Ctrl+F4"},
    {"LogOfSearch", QT_TRANSLATE_NOOP("Quillhall", "Log of search"), kacMainWindow, kagSearch, "F11"},
    {"BreakFindReplace", QT_TRANSLATE_NOOP("Quillhall", "Break find/replace"),
     kacMainWindow, kagMainWindow, "Ctrl+F12"},
    {"ClearUndoRedoBuffer", QT_TRANSLATE_NOOP("Quillhall", "Clear Undo/Redo buffer"), kacMainWindow, kagMainWindow},
    {"PasteSourceOfRichText", QT_TRANSLATE_NOOP("Quillhall", "Take source of rich text from clipboard"),
     kacMainWindow, kagMainWindow, "Alt+Shift+I"},
    {"ExternalEditor", QT_TRANSLATE_NOOP("Quillhall", "Show text on external editor"),
     kacPlainEdit, kagTextEditor, "Alt+E"},
    {"ChangeDateOfTheme", QT_TRANSLATE_NOOP("Quillhall", "Change date of theme"),
     kacMainWindow, kagMainWindow, "Ctrl+Alt+D"},
    {"ChangeViewDateOfTheme", QT_TRANSLATE_NOOP("Quillhall", "Change view date of theme"),
     kacMainWindow, kagMainWindow, "Ctrl+D"},
    {"SetAsPlainText", QT_TRANSLATE_NOOP("Quillhall", "Set as plain text"),
     kacMainWindow, kagMainWindow, "Ctrl+Alt+P"},
    {"ThemeAsRichText", QT_TRANSLATE_NOOP("Quillhall", "Theme as rich text"),
     kacMainWindow, kagMainWindow, "Ctrl+Alt+R"},
    {"SetAsHTMLText", QT_TRANSLATE_NOOP("Quillhall", "Set as HTML text"), kacMainWindow, kagMainWindow, "Ctrl+Alt+H"},
    {"ThemeAsTable", QT_TRANSLATE_NOOP("Quillhall", "Theme as table"), kacMainWindow, kagMainWindow, "Ctrl+Alt+T"},
    {"InsertFilesTree", QT_TRANSLATE_NOOP("Quillhall", "Insert files tree"), kacMainWindow, kagMainWindow},
    {"GenerateTree", QT_TRANSLATE_NOOP("Quillhall", "Generate tree"), kacMainWindow, kagMainWindow, "Ctrl+Alt+G"},
    {"ViewWholeBranch", QT_TRANSLATE_NOOP("Quillhall", "View whole branch"), kacMainWindow, kagTree, "Ctrl+W"},
    {"CopyWholeBranchAsCppFunctionToClipboard",
     QT_TRANSLATE_NOOP("Quillhall", "Copy whole branch as cpp-function to clipboard"),
     kacMainWindow, kagTree},
    {"ClearTrashTheme", QT_TRANSLATE_NOOP("Quillhall", "Clear trash theme"), kacMainWindow, kagTree, "Ctrl+Shift+C"},
    {"GotoTrashTheme", QT_TRANSLATE_NOOP("Quillhall", "Go to trash theme"), kacMainWindow, kagTree},
    {"SummaryOnTheme", QT_TRANSLATE_NOOP("Quillhall", "Summary on theme"), kacMainWindow, kagTree, "Ctrl+Alt+W"},
    {"NewestSubtheme", QT_TRANSLATE_NOOP("Quillhall", "Newest subtheme"), kacMainWindow, kagTree, "Ctrl+N"},
    {"ListenClipboard", QT_TRANSLATE_NOOP("Quillhall", "Listen clipboard"), kacMainWindow, kagMainWindow},
    {"SystemLog", QT_TRANSLATE_NOOP("Quillhall", "System log"), kacMainWindow, kagMainWindow},
    {"ReminderSoundOff", QT_TRANSLATE_NOOP("Quillhall", "Reminder sound off"), kacMainWindow, kagReminder},
    {"ReminderLog", QT_TRANSLATE_NOOP("Quillhall", "Log of reminder"), kacMainWindow, kagReminder, "Alt+Shift+R"},
    {"ShowAllTodayTasks", QT_TRANSLATE_NOOP("Quillhall", "Show all today tasks"), kacMainWindow, kagReminder},
    {"TasksFromDate", QT_TRANSLATE_NOOP("Quillhall", "Show tasks from selected date"), kacMainWindow, kagReminder},
    {"Portable", QT_TRANSLATE_NOOP("Quillhall", "Portable"), kacMainWindow, kagMainWindow},
    {"LockReminder", QT_TRANSLATE_NOOP("Quillhall", "Lock reminder"), kacMainWindow, kagReminder},
    {"Leaf", QT_TRANSLATE_NOOP("Quillhall", "Leaf"), kacMainWindow, kagMainWindow, "F9"},
    {"TabBetweenTreeAndText", QT_TRANSLATE_NOOP("Quillhall", "Tab between tree and text"),
     kacMainWindow, kagMainWindow, "Ctrl+Enter", "Ctrl+Return"},
    {"Briefly", QT_TRANSLATE_NOOP("Quillhall", "Briefly"), kacMainWindow, kagMainWindow},
    {"Keys", QT_TRANSLATE_NOOP("Quillhall", "Keys"), kacMainWindow, kagMainWindow, "F1"},
    {"About", QT_TRANSLATE_NOOP("Quillhall", "About"), kacMainWindow, kagMainWindow},
    {"Advices", QT_TRANSLATE_NOOP("Quillhall", "Advices"), kacMainWindow, kagMainWindow},
    {"CheckUpdate", QT_TRANSLATE_NOOP("Quillhall", "Check update"), kacMainWindow, kagMainWindow},
    {"Close all", QT_TRANSLATE_NOOP("Quillhall", "Close all windows"), kacMainWindow, kagMainWindow},
};

// The loop below counts from 1 up to and including this number, so the commands run from
// "Recents1" to "Recents50". A larger number adds commands at the end and leaves the names of the
// earlier ones as they are.
constexpr int recentFileCommandCount = 50;
// Only these recent files have a key (Ctrl+Alt and the digit) and a place on the keys page.
constexpr int recentFilesWithKeys = 9;

// These rows carry kacSearch where nearly all rows of the main window carry kacMainWindow. Ctrl+T
// stands in both tables, here for going to the parent window and there for the reminder schedule,
// so the kac value is what tells the two uses apart. Keep it right when a row is copied from one
// table to the other. The texts are marked under "FindDialog", and a new row needs the same
// context.
const KeyActionRow findDialogRows[] = {
    {"FindReplaceGotoParent", QT_TRANSLATE_NOOP("FindDialog", "Go to parent Main window"), kacSearch, kagSearch,
     "Ctrl+T"},
    {"FindReplacePreviousInHistory", QT_TRANSLATE_NOOP("FindDialog", "Get previous in history"), kacSearch,
     kagSearch, "Alt+Left"},
    {"FindReplaceNextInHistory", QT_TRANSLATE_NOOP("FindDialog", "Get next in history"), kacSearch, kagSearch,
     "Alt+Right"},
};

} // namespace

// Adds the rows of the main table first and then the 50 commands for recent files. The text of the
// latter is translated during this call and handed over as a finished string, so the translator
// has to be installed before; without one, QCoreApplication::translate() gives back the English
// source text.
void registerMainWindowKeyActions()
{
    // QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves the English string
    // in the table. Qt files a translation under its context and source text together, so the
    // context named here has to be the one used in the rows. A row marked with another context
    // would have its translation filed where a lookup under "Quillhall" does not find it.
    registerKeyActionRows("Quillhall", mainWindowRows);
    // The %1 is filled with the command's number, so n = 7 gives "Recents7". This name is not
    // translated and stays the same in each language, unlike the description.
    const QString recentName = QStringLiteral("Recents%1");
    // Looked up once before the loop, since the text is the same for all the numbers. The number
    // is put after the translated text, not into it, so a translation has to make sense with a
    // number at its end: "Recents #" and 7 give "Recents #7".
    const QString recentDescription = QCoreApplication::translate("Quillhall", "Recents #");
    for (int n = 1; n <= recentFileCommandCount; ++n) {
        // True for 1 to 9 and false for 10 to 50. The same flag decides on the key and on the
        // group, so a command without a key also lands in kagNoGroup.
        const bool withKey = n <= recentFilesWithKeys;
        // Stays empty from the tenth command on; those commands are still registered, just without
        // a default key.
        QList<QKeySequence> keys;
        // Qt numbers the digit keys in a row from Key_0, so n = 3 gives Key_3 and the shortcut
        // Ctrl+Alt+3. The sum is a digit only up to n = 9; with 10 it would be the colon key,
        // which is why recentFilesWithKeys must not go above 9.
        if (withKey)
            keys.append(QKeySequence(Qt::CTRL | Qt::ALT | (Qt::Key_0 + n)));
        KeyAction::addKeyAction(recentName.arg(n), recentDescription + QString::number(n), keys, kacMainWindow,
                                withKey ? kagMainWindow : kagNoGroup, true);
    }
}

// Stands apart from the main window's registration because its rows have their own translation
// context, and one call of registerKeyActionRows() takes a single context for the whole table.
void registerFindDialogKeyActions()
{
    registerKeyActionRows("FindDialog", findDialogRows);
}
