/*
 * Holds the key commands of the text editors, the tables, the Leaf windows and timing as constant
 * tables, and registers each table through a function of its own. A row gives the command's name,
 * a title marked for translation, its context, its group and up to two default keys. Nothing is
 * registered until these functions are called, and that has to happen before an editor makes its
 * actions, because an unregistered name gives it no usable one.
 */
#include "editorkeyactions.h"

#include "keyaction.h"

#include <QtGlobal>

namespace {

// QT_TRANSLATE_NOOP() only marks a title for the translation tools and leaves the plain string in
// the array, so these rows can be constants that exist before any translation is loaded. Key
// sequences may recur in another context: Alt+U switches undo here and underlines in the rich
// editor. "UndoRedoEnableDisable" is the one row with a second key.
const KeyActionRow plainEditRows[] = {
    {"EnterColumnMode", QT_TRANSLATE_NOOP("CorrectedTextEdit", "Enter to column mode"),
     kacPlainEdit, kagTextEditor, "Alt+Shift+Right"},
    {"HtmlTag", QT_TRANSLATE_NOOP("CorrectedTextEdit", "Insert <HTML>"), kacPlainEdit, kagTextEditor, "Alt+H"},
    {"UndoRedoEnableDisable", QT_TRANSLATE_NOOP("CorrectedTextEdit", "Enable or disable undo/redo"),
     kacPlainEdit, kagTextEditor, "Alt+U", "Alt+R"},
};

// The rich editor's commands; the HTML browser's context menu finds the two of BaseEdit too.
const KeyActionRow richEditRows[] = {
    {"RichLeft", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set left alignment"),
     kacRichEdit, kagTextEditor, "Alt+Left"},
    {"RichRight", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set right alignment"),
     kacRichEdit, kagTextEditor, "Alt+Right"},
    {"RichCenter", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set center alignment"),
     kacRichEdit, kagTextEditor, "Alt+Down"},
    {"RichStyleToMemory", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Copy style to memory"),
     kacRichEdit, kagTextEditor, "Alt+F6"},
    {"RichStyleFromMemory", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Copy style from memory"),
     kacRichEdit, kagTextEditor, "Alt+F7"},
    {"RichColor", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set color of rich text"),
     kacRichEdit, kagTextEditor, "Alt+C"},
    {"RichUnderline", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as underline"),
     kacRichEdit, kagTextEditor, "Alt+U"},
    {"RichItalic", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as italic"), kacRichEdit, kagTextEditor, "Alt+I"},
    {"RichBold", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as bold"), kacRichEdit, kagTextEditor, "Alt+B"},
    {"RichSub", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as subscript"), kacRichEdit, kagTextEditor, "Alt+6"},
    {"RichSup", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as superscrip"), kacRichEdit, kagTextEditor, "Alt+9"},
    {"RichSmall", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as small text"),
     kacRichEdit, kagTextEditor, "Alt+A"},
    {"RichBig", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as big text"), kacRichEdit, kagTextEditor, "Alt+W"},
    {"RichMono", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as monospace text"),
     kacRichEdit, kagTextEditor, "Alt+M"},
    {"RichStrike", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as strike text"),
     kacRichEdit, kagTextEditor, "Alt+-"},
    {"RichBUI", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set as simple only"),
     kacRichEdit, kagTextEditor, "Alt+0"},
    {"RichUrl", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Rich text URL"), kacRichEdit, kagTextEditor, "Alt+L"},
    {"RichDelUrl", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Rich delete URLs"),
     kacRichEdit, kagTextEditor, "Alt+Shift+L"},
    {"RichOptimize", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set optimization on/off"),
     kacRichEdit, kagTextEditor, "Alt+O"},
    {"RichImage", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Change image"), kacRichEdit, kagTextEditor, "Alt+P"},
    {"RichIntegrateImage", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Integrate pictures to text"),
     kacRichEdit, kagTextEditor},
    {"RichSeparateImage", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Separate pictures to external files"),
     kacRichEdit, kagTextEditor},
    {"RichBackColor", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Change back color"),
     kacRichEdit, kagTextEditor, "Alt+R"},
    {"RichFont", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Change font"), kacRichEdit, kagTextEditor, "Alt+F"},
    {"RichClearFormat", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Clear format"),
     kacRichEdit, kagTextEditor, "Alt+D"},
    {"RichBlockAttributes", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set block attributes"),
     kacRichEdit, kagTextEditor},
    {"TabBlock", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Shift block(s) right"),
     kacRichEdit, kagTextEditor, "Ctrl+Tab"},
    {"BacktabBlock", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Shift block(s) left"),
     kacRichEdit, kagTextEditor, "Ctrl+Shift+Tab"},
    {"UpMargine", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Make block(s) margins smaller"),
     kacRichEdit, kagTextEditor, "Ctrl+Alt+Up"},
    {"DownMargine", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Make block(s) margins bigger"),
     kacRichEdit, kagTextEditor, "Ctrl+Alt+Down"},
    {"RichGoToURL", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Go to URL"), kacRichEdit, kagTextEditor},
    {"OpenImage", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Open image"), kacBaseEdit, kagTextEditor},
    {"CopyPath", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Copy path"), kacBaseEdit, kagTextEditor},
    {"RichLinesToBlocks", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Set each line as block"),
     kacRichEdit, kagTextEditor, "Alt+E"},
    {"RichLinesTo1Block", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Unite lines to one block"),
     kacRichEdit, kagTextEditor, "Alt+N"},
    {"RichChangeSpellingDict", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Change spelling dictionary"),
     kacRichEdit, kagTextEditor, "Alt+S"},
    {"RichSpell", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Check spelling of selection"),
     kacRichEdit, kagTextEditor},
    {"RichSpellAll", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Check spelling of whole text"),
     kacRichEdit, kagTextEditor, "Alt+Shift+S"},
};

// The arrow keys follow a pattern worth keeping: Alt adds a row or column on that side of the
// current one, Ctrl+Shift moves the current one that way, and Ctrl+Alt with left or right changes
// the column width. Names and titles are matched letter by letter, the names when actions are made
// and the titles when they are translated, so neither can be changed in this table alone.
const KeyActionRow baseTableRows[] = {
    {"TableAddRow", QT_TRANSLATE_NOOP("BaseTable", "Add row"), kacBaseTable, kagTable, "Alt+R"},
    {"TableAddColumn", QT_TRANSLATE_NOOP("BaseTable", "Add column"), kacBaseTable, kagTable, "Alt+C"},
    {"TableRemoveRow", QT_TRANSLATE_NOOP("BaseTable", "Remove row"), kacBaseTable, kagTable, "Alt+D"},
    {"TableRemoveColumn", QT_TRANSLATE_NOOP("BaseTable", "Remove column"), kacBaseTable, kagTable, "Alt+G"},
    {"TableDecriseColumnWidth", QT_TRANSLATE_NOOP("BaseTable", "Decrise column width"),
     kacBaseTable, kagTable, "Ctrl+Alt+Left"},
    {"TableIncriseColumnWidth", QT_TRANSLATE_NOOP("BaseTable", "Incrise column width"),
     kacBaseTable, kagTable, "Ctrl+Alt+Right"},
    {"TableMoveColumnLeft", QT_TRANSLATE_NOOP("BaseTable", "Move column left"),
     kacBaseTable, kagTable, "Ctrl+Shift+Left"},
    {"TableMoveColumnRight", QT_TRANSLATE_NOOP("BaseTable", "Move column right"),
     kacBaseTable, kagTable, "Ctrl+Shift+Right"},
    {"TableMoveRowAbove", QT_TRANSLATE_NOOP("BaseTable", "Move row above"), kacBaseTable, kagTable, "Ctrl+Shift+Up"},
    {"TableMoveRowBelow", QT_TRANSLATE_NOOP("BaseTable", "Move row below"),
     kacBaseTable, kagTable, "Ctrl+Shift+Down"},
    {"TableAddRowBeforeCurrent", QT_TRANSLATE_NOOP("BaseTable", "Add row before current"),
     kacBaseTable, kagTable, "Alt+Up"},
    {"TableAddRowAfterCurrent", QT_TRANSLATE_NOOP("BaseTable", "Add row after current"),
     kacBaseTable, kagTable, "Alt+Down"},
    {"TableAddColumnBeforeCurrent", QT_TRANSLATE_NOOP("BaseTable", "Add column before current"),
     kacBaseTable, kagTable, "Alt+Left"},
    {"TableAddColumnAfterCurrent", QT_TRANSLATE_NOOP("BaseTable", "Add column after current"),
     kacBaseTable, kagTable, "Alt+Right"},
};

// No default key here repeats one of baseTableRows, so both sets can serve the same widget. Keep
// it so when adding a row, because Qt triggers neither action when two active ones share a
// shortcut; Alt+R, Alt+C, Alt+D and Alt+G, for example, are taken there.
const KeyActionRow tableRows[] = {
    {"TableSettings", QT_TRANSLATE_NOOP("Table", "Open settings"), kacTable, kagTable, "Alt+S"},
    {"TableDefaultWidth", QT_TRANSLATE_NOOP("Table", "Set default column width"), kacTable, kagTable, "Alt+W"},
    {"TableToggleVerticalHeader", QT_TRANSLATE_NOOP("Table", "Show/Hide vertical header"), kacTable, kagTable},
    {"TableCalcSum", QT_TRANSLATE_NOOP("Table", "Calc summa"), kacTable, kagTable, "Alt+M"},
    {"TableChangeHeader", QT_TRANSLATE_NOOP("Table", "Change header"), kacTable, kagTable, "Alt+H"},
    {"TableSetFixedRowsHeight", QT_TRANSLATE_NOOP("Table", "Set fixed rows height"), kacTable, kagTable, "Alt+F"},
    {"TableSetUserRowsHeight", QT_TRANSLATE_NOOP("Table", "Set user rows height"), kacTable, kagTable, "Alt+U"},
    {"TableSetOptimalRowsHeight", QT_TRANSLATE_NOOP("Table", "Set optimal rows height"), kacTable, kagTable, "Alt+O"},
    {"TableRestoreOriginalText", QT_TRANSLATE_NOOP("Table", "Restore original text"), kacTable, kagTable, "Alt+0"},
    {"TableFixText", QT_TRANSLATE_NOOP("Table", "Fix text as original"), kacTable, kagTable, "Alt+9"},
};

// The two closing commands have no default key. Their rows simply end after the group, and the key
// members left out are then initialized to their defaults, as in every row without keys.
const KeyActionRow leafRows[] = {
    {"LeafSave", QT_TRANSLATE_NOOP("Leaf", "Save leaf"), kacLeaf, kagLeaf, "Ctrl+S"},
    {"LeafGotoTheme", QT_TRANSLATE_NOOP("Leaf", "Show theme of leaf in tree"), kacLeaf, kagLeaf, "Ctrl+G"},
    {"LeafCloseWithoutSave", QT_TRANSLATE_NOOP("Leaf", "Close leaf without saving"), kacLeaf, kagLeaf},
    {"LeafClose", QT_TRANSLATE_NOOP("Leaf", "Close leaf"), kacLeaf, kagLeaf},
};

// Timing acts in every window, so its commands are global; they have no keys until the user gives them some.
const KeyActionRow timingRows[] = {
    {"TimingEnable", QT_TRANSLATE_NOOP("Timing", "Enable/Disable timing"), kacGlobal, kagTiming},
    {"TimingStartPause", QT_TRANSLATE_NOOP("Timing", "Start/Pause of timing"), kacGlobal, kagTiming},
    {"TimingStop", QT_TRANSLATE_NOOP("Timing", "Stop timing"), kacGlobal, kagTiming},
};

} // namespace

// The string is the same as the translation context in the rows, and the two have to be changed
// together. The array goes in without a count, so a row added to the table is registered with no
// change here.
void registerPlainEditKeyActions()
{
    registerKeyActionRows("CorrectedTextEdit", plainEditRows);
}

// Registers into two contexts: "OpenImage" and "CopyPath" go to kacBaseEdit and the other rows to
// kacRichEdit. The HTML browser's context menu therefore depends on this call as well, even where
// no rich editor is used.
void registerRichEditKeyActions()
{
    registerKeyActionRows("CorrectedRichTextEdit", richEditRows);
}

// Covers only the commands that change rows and columns; the settings, sums and row heights come
// with registerTableKeyActions().
void registerBaseTableKeyActions()
{
    registerKeyActionRows("BaseTable", baseTableRows);
}

// Does not include the base table's rows, so a table that offers both sets needs both calls.
void registerTableKeyActions()
{
    registerKeyActionRows("Table", tableRows);
}

// Registers the commands only; connecting them to a window is done elsewhere, by the names in the
// rows.
void registerLeafKeyActions()
{
    registerKeyActionRows("Leaf", leafRows);
}

// These rows are the only ones here in the global context. A default key given to one of them
// would have to be free in the other contexts too, since it would act beside their keys in every
// window.
void registerTimingKeyActions()
{
    registerKeyActionRows("Timing", timingRows);
}
