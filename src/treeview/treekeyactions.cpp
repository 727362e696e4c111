/*
 * Lists the keyboard commands of the tree as constant tables and hands each table to
 * registerKeyActionRows under the name of its owner. A row holds the command's name, its text
 * marked for translation, two constants that place it, and a key sequence where it has one. Rows
 * without a key, such as "IndexingThemes", leave the last member to its default. Nothing here
 * carries out a command: the two functions only make the tables known, so they have to run before
 * a command can be looked up by its name.
 */
#include "treekeyactions.h"

#include "keyaction.h"

#include <QtGlobal>

namespace {

// The tree view's commands, in the order the keys page lists them.
const KeyActionRow linkListViewRows[] = {
    {"AllChildrenAsSibling", QT_TRANSLATE_NOOP("LinkListView", "All children as sibling"),
     kacTree, kagTree, "Ctrl+Alt+U"},
    {"AllSiblingsIntoCurrentTheme", QT_TRANSLATE_NOOP("LinkListView", "All siblings into current theme"),
     kacTree, kagTree, "Ctrl+Alt+I"},
    {"GoToMarkTheme", QT_TRANSLATE_NOOP("LinkListView", "Go to mark theme"), kacTree, kagTree, "Ctrl+M"},
    {"NextLinkTheme", QT_TRANSLATE_NOOP("LinkListView", "Next link theme"), kacTree, kagTree, "Ctrl+L"},
    {"FirstSiblingTheme", QT_TRANSLATE_NOOP("LinkListView", "First sibling theme"), kacTree, kagTree, "Ctrl+Home"},
    {"LastSiblingTheme", QT_TRANSLATE_NOOP("LinkListView", "Last sibling theme"), kacTree, kagTree, "Ctrl+End"},
    {"LastChangedTheme", QT_TRANSLATE_NOOP("LinkListView", "Last changed theme"), kacTree, kagTree, "Backspace"},
    {"IndexingThemes", QT_TRANSLATE_NOOP("LinkListView", "Indexing themes"), kacTree, kagTree},
    {"ExpandAllThemes", QT_TRANSLATE_NOOP("LinkListView", "Expand all themes"), kacTree, kagTree, "Ctrl+Alt+E"},
    {"CollapseAllThemes", QT_TRANSLATE_NOOP("LinkListView", "Collapse all themes"), kacTree, kagTree, "Ctrl+Alt+C"},
    {"ExchangeMarkLink", QT_TRANSLATE_NOOP("LinkListView", "Exchange mark and link"), kacTree, kagTree, "Ctrl+E"},
    {"PasteLinkTheme", QT_TRANSLATE_NOOP("LinkListView", "Paste link theme"), kacTree, kagTree, "Ctrl+Shift+L"},
    {"PasteThemesFromClipboard", QT_TRANSLATE_NOOP("LinkListView", "Paste theme(s) from clipboard"),
     kacTree, kagTree, "Alt+Shift+Ins"},
    {"CopyThemesToClipboard", QT_TRANSLATE_NOOP("LinkListView", "Copy theme(s) to clipboard"),
     kacTree, kagTree, "Ctrl+Alt+Ins"},
    {"EncryptDecript", QT_TRANSLATE_NOOP("LinkListView", "Encrypt/Decript"), kacTree, kagTree},
    {"ForgetPassword", QT_TRANSLATE_NOOP("LinkListView", "Forget password"), kacTree, kagTree, "Ctrl+!"},
    {"SelectDeselectTheme", QT_TRANSLATE_NOOP("LinkListView", "Select/Deselect theme"), kacTree, kagTree, "Ins"},
    {"ClearSelectedThemes", QT_TRANSLATE_NOOP("LinkListView", "Clear selected themes"), kacTree, kagTree, "Alt+Ins"},
    {"MoveThemesLeft", QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) left"), kacTree, kagTree, "Ctrl+Shift+Left"},
    {"MoveThemesRight", QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) right"),
     kacTree, kagTree, "Ctrl+Shift+Right"},
    {"MoveThemesAbove", QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) above"), kacTree, kagTree, "Ctrl+Shift+Up"},
    {"MoveThemesBelow", QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) below"),
     kacTree, kagTree, "Ctrl+Shift+Down"},
    {"ScrollLeft", QT_TRANSLATE_NOOP("LinkListView", "Scroll left"), kacTree, kagTree, "Alt+Left"},
    {"AlternateMoveThemesLeft", QT_TRANSLATE_NOOP("LinkListView", "Alternate move theme(s) left"),
     kacTree, kagTree, "Ctrl+Alt+Left"},
    {"AlternateMoveThemesRight", QT_TRANSLATE_NOOP("LinkListView", "Alternate move theme(s) right"),
     kacTree, kagTree, "Ctrl+Alt+Right"},
    {"AlternateMoveThemesAbove", QT_TRANSLATE_NOOP("LinkListView", "Alternate move theme(s) above"),
     kacTree, kagTree, "Ctrl+Alt+Up"},
    {"AlternateMoveThemesBelow", QT_TRANSLATE_NOOP("LinkListView", "Alternate move theme(s) below"),
     kacTree, kagTree, "Ctrl+Alt+Down"},
    {"ScrollRight", QT_TRANSLATE_NOOP("LinkListView", "Scroll right"), kacTree, kagTree, "Alt+Right"},
    {"ScrollUp", QT_TRANSLATE_NOOP("LinkListView", "Scroll up"), kacTree, kagTree, "Alt+Up"},
    {"ScrollDown", QT_TRANSLATE_NOOP("LinkListView", "Scroll down"), kacTree, kagTree, "Alt+Down"},
    {"InsertThemeAbove", QT_TRANSLATE_NOOP("LinkListView", "Insert theme above"), kacTree, kagTree, "Shift+Up"},
    {"InsertThemeBelow", QT_TRANSLATE_NOOP("LinkListView", "Insert theme below"), kacTree, kagTree, "Shift+Down"},
    {"InsertIntoCurrentTheme", QT_TRANSLATE_NOOP("LinkListView", "Insert into current theme"),
     kacTree, kagTree, "Shift+Right"},
    {"DeleteForever", QT_TRANSLATE_NOOP("LinkListView", "Delete theme(s) forever"), kacTree, kagTree, "Ctrl+Del"},
    {"InsertOrdinar", QT_TRANSLATE_NOOP("LinkListView", "Insert ordinar theme"), kacTree, kagTree},
    {"InsertLink", QT_TRANSLATE_NOOP("LinkListView", "Insert link to theme"), kacTree, kagTree},
    {"InsertLinkIntoTop", QT_TRANSLATE_NOOP("LinkListView", "Insert link to theme as top child"), kacTree, kagTree},
    {"InsertLinkIntoBottom", QT_TRANSLATE_NOOP("LinkListView", "Insert link to theme as bottom child"),
     kacTree, kagTree},
    {"InsertLinkAbove", QT_TRANSLATE_NOOP("LinkListView", "Insert link as sibling above"), kacTree, kagTree},
    {"InsertLinkBelow", QT_TRANSLATE_NOOP("LinkListView", "Insert link to theme as sibling below"), kacTree, kagTree},
    {"ShowParentTheme", QT_TRANSLATE_NOOP("LinkListView", "Show parent of current theme"),
     kacTree, kagTree, "Alt+Shift+Left"},
};

// This table is separate because a registration call takes one owner name for all its rows, and
// this command belongs to "TreeWidget". It also carries kacBaseTree where the larger table has
// kacTree, while both use kagTree. The unmodified Right key appears only here; the larger table
// uses that arrow with modifiers.
const KeyActionRow treeWidgetRows[] = {
    {"ExpandTheme", QT_TRANSLATE_NOOP("TreeWidget", "Expand theme"), kacBaseTree, kagTree, "Right"},
};

} // namespace

// A new tree command needs only a row in linkListViewRows, at the place where the keys page should
// show it. No key sequence occurs twice in the two tables, so look through both before choosing
// one. The arrows follow a pattern: Ctrl+Shift moves themes, Ctrl+Alt is the alternate move, Alt
// scrolls, and Shift with Up, Down or Right inserts.
void registerLinkListViewKeyActions()
{
    // The call passes neither a count nor an end marker, so the length has to come from the
    // array's type; a plain pointer in its place would lose it. The owner name is the same word as
    // the translation context in the rows, and the two should change together.
    registerKeyActionRows("LinkListView", linkListViewRows);
}

// The command names are plain strings that the compiler does not check. Rename one only together
// with the code that looks it up, and keep its spelling as it stands otherwise.
void registerTreeWidgetKeyActions()
{
    // The one row goes through the same call as the larger table, so further rows need no change
    // here.
    registerKeyActionRows("TreeWidget", treeWidgetRows);
}
