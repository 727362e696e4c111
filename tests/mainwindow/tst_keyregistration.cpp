/*
 * Pins down which keyboard commands QMRApplication::initKeyActions() registers, in which context
 * and order, and with which keys. The constant lists hold the expected names per context,
 * commandDetails() samples single commands in full, and everyCommandAsTheTablesGiveIt() compares
 * the whole registry with a data file. The registry is shared by the tests, so init() empties it
 * together with the settings and the recorded message boxes. Each test then calls initKeyActions()
 * itself, which lets one of them store shortcuts first.
 */
#include "qmrtest.h"

#include "../infrastructure/keyactiontesthelpers.h"
#include "keyaction.h"
#include "qmrapplication.h"
#include "shortcuts.h"

#include <QDir>
#include <QFile>

namespace {

// The command tables of the components, in registration order.
const QStringList tree{
    "AllChildrenAsSibling", "AllSiblingsIntoCurrentTheme", "GoToMarkTheme", "NextLinkTheme",
    "FirstSiblingTheme", "LastSiblingTheme", "LastChangedTheme", "IndexingThemes", "ExpandAllThemes",
    "CollapseAllThemes", "ExchangeMarkLink", "PasteLinkTheme", "PasteThemesFromClipboard",
    "CopyThemesToClipboard", "EncryptDecript", "ForgetPassword", "SelectDeselectTheme",
    "ClearSelectedThemes", "MoveThemesLeft", "MoveThemesRight", "MoveThemesAbove", "MoveThemesBelow",
    "ScrollLeft", "AlternateMoveThemesLeft", "AlternateMoveThemesRight", "AlternateMoveThemesAbove",
    "AlternateMoveThemesBelow", "ScrollRight", "ScrollUp", "ScrollDown", "InsertThemeAbove",
    "InsertThemeBelow", "InsertIntoCurrentTheme", "DeleteForever", "InsertOrdinar", "InsertLink",
    "InsertLinkIntoTop", "InsertLinkIntoBottom", "InsertLinkAbove", "InsertLinkBelow",
    "ShowParentTheme"};
// Order matters in these lists: they are compared with QCOMPARE as whole string lists, so a moved
// command fails just like a missing one.
const QStringList richEdit{
    "RichLeft", "RichRight", "RichCenter", "RichStyleToMemory", "RichStyleFromMemory", "RichColor",
    "RichUnderline", "RichItalic", "RichBold", "RichSub", "RichSup", "RichSmall", "RichBig",
    "RichMono", "RichStrike", "RichBUI", "RichUrl", "RichDelUrl", "RichOptimize", "RichImage",
    "RichIntegrateImage", "RichSeparateImage", "RichBackColor", "RichFont", "RichClearFormat",
    "RichBlockAttributes", "TabBlock", "BacktabBlock", "UpMargine", "DownMargine", "RichGoToURL",
    "RichLinesToBlocks", "RichLinesTo1Block", "RichChangeSpellingDict", "RichSpell", "RichSpellAll"};
// Expected in the BaseEdit context, after the two paste commands that commandsOfEachContext_data()
// puts in front.
const QStringList baseEdit{
    "OpenImage", "CopyPath"};
// The PlainEdit context is these three followed by "ExternalEditor", which is written in the main
// window's table.
const QStringList plain{
    "EnterColumnMode", "HtmlTag", "UndoRedoEnableDisable"};
// BaseTable and Table are separate contexts, so a command moved between this list and the next one
// must be looked up with the other context.
const QStringList baseTable{
    "TableAddRow", "TableAddColumn", "TableRemoveRow", "TableRemoveColumn", "TableDecriseColumnWidth",
    "TableIncriseColumnWidth", "TableMoveColumnLeft", "TableMoveColumnRight", "TableMoveRowAbove",
    "TableMoveRowBelow", "TableAddRowBeforeCurrent", "TableAddRowAfterCurrent",
    "TableAddColumnBeforeCurrent", "TableAddColumnAfterCurrent"};
const QStringList table{
    "TableSettings", "TableDefaultWidth", "TableToggleVerticalHeader", "TableCalcSum",
    "TableChangeHeader", "TableSetFixedRowsHeight", "TableSetUserRowsHeight",
    "TableSetOptimalRowsHeight", "TableRestoreOriginalText", "TableFixText"};
const QStringList leaf{
    "LeafSave", "LeafGotoTheme", "LeafCloseWithoutSave", "LeafClose"};
// These have no context of their own: they are expected at the end of Global, though their group
// is kagTiming.
const QStringList timing{
    "TimingEnable", "TimingStartPause", "TimingStop"};
// The main window's table as written; two of its rows are not main-window commands.
const QStringList mainWindowTable{
    "TreeCurrentUp", "TreeCurrentDown", "TreeCurrentUpToSibling", "TreeCurrentDownToSibling",
    "FileNew", "TreeNext", "FileOpen", "TreePrevious", "FileReopen", "FileReopenLast", "SaveFileAs",
    "FileSave", "Settings", "Symbols", "EditReminderShedule", "DelayTask", "ShowHideTree", "Plugins",
    "Exit", "SaveBranchOrdinar", "SaveBranchForRelease", "SaveBranchWithResolveLinks",
    "SaveOnlyDescription", "PrintAll", "PrintBranch", "PrintCurrent", "PrintPreviewForAll",
    "PrintPreviewForBranch", "PrintPreviewForCurrent", "ExportAllToPdf", "ExportBranchToPdf",
    "ExportCurrentToPdf", "FileInsertIn", "FileMerge", "MergeCurrentBranch", "Location", "FindAll",
    "Multifind", "FindFromNextTheme", "ReplaceAll", "LogOfSearch", "BreakFindReplace",
    "ClearUndoRedoBuffer", "PasteSourceOfRichText", "ExternalEditor", "ChangeDateOfTheme",
    "ChangeViewDateOfTheme", "SetAsPlainText", "ThemeAsRichText", "SetAsHTMLText", "ThemeAsTable",
    "InsertFilesTree", "GenerateTree", "ViewWholeBranch", "CopyWholeBranchAsCppFunctionToClipboard",
    "ClearTrashTheme", "GotoTrashTheme", "SummaryOnTheme", "NewestSubtheme", "ListenClipboard",
    "SystemLog", "ReminderSoundOff", "ReminderLog", "ShowAllTodayTasks", "TasksFromDate", "Portable",
    "LockReminder", "Leaf", "TabBetweenTreeAndText", "Briefly", "Keys", "About", "Advices",
    "CheckUpdate", "Close all"};
// The whole Search context. The commands for finding the next match and replacing the current one
// are expected in Global.
const QStringList findDialog{
    "FindReplaceGotoParent", "FindReplacePreviousInHistory", "FindReplaceNextInHistory"};



// Builds "Recents1" to "Recents50", both ends included. everyCommandIsRegisteredCleanly() checks
// that 0 and 51 do not exist.
QStringList recentFileCommands()
{
    QStringList names;
    for (int n = 1; n <= 50; ++n)
        names.append(QStringLiteral("Recents%1").arg(n));
    return names;
}

} // namespace

using KeyTest::keys;

class TestKeyRegistration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandsOfEachContext_data();
    void commandsOfEachContext();
    void commandDetails_data();
    void commandDetails();
    void everyCommandAsTheTablesGiveIt();
    void everyCommandIsRegisteredCleanly();
    void storedShortcutsAreApplied();
};

void TestKeyRegistration::init()
{
    KeyTest::clearRegistry();
    // Stored shortcuts would change currentKeys, and commandDetails() expects those to equal the
    // defaults.
    QmrTest::env().resetSettings();
    // everyCommandIsRegisteredCleanly() expects no message boxes, so those recorded by an earlier
    // test must be gone.
    QmrTest::env().clearRecords();
}

void TestKeyRegistration::cleanup()
{
    KeyTest::clearRegistry();
}

void TestKeyRegistration::commandsOfEachContext_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QStringList>("names");

    // A copy, because the table is constant and the expected list differs from it by two removed
    // rows and the added recent files.
    QStringList mainWindow = mainWindowTable;
    // "Location" is found in Global first, and "ExternalEditor" acts in the plain editor.
    mainWindow.removeOne(QStringLiteral("Location"));
    // removeOne() keeps the order of the remaining names, which the comparison relies on.
    mainWindow.removeOne(QStringLiteral("ExternalEditor"));
    // The recent files come after all rows of the table, so "Recents1" follows "Close all".
    mainWindow += recentFileCommands();

    // The light find dialog registers "FindNext" and "ReplaceCurrent" again: nothing new.
    QTest::newRow("Global") << int(kacGlobal)
                            << QStringList({"Undo", "Find", "Replace", "Redo", "Location", "FindNext",
                                            "ReplaceCurrent", "MaximizeOrNormal"}) + timing;
    QTest::newRow("Widget") << int(kacWidget)
                            << QStringList({"Home", "End", "PageDown", "PageUp", "Cut", "Copy", "Paste", "Edit",
                                            "Delete", "SelectAll", "WrapUnwrap"});
    QTest::newRow("MainWindow") << int(kacMainWindow) << mainWindow;
    QTest::newRow("Tree") << int(kacTree) << tree;
    QTest::newRow("BaseTree") << int(kacBaseTree) << QStringList{"ExpandTheme"};
    // "ExternalEditor" is expected last here, so the plain editor's own three commands must be
    // registered before it.
    QTest::newRow("PlainEdit") << int(kacPlainEdit) << plain + QStringList{"ExternalEditor"};
    QTest::newRow("BaseEdit") << int(kacBaseEdit)
                              << QStringList({"PasteWithReplaceTabToReturn", "PasteAsNoUnicodeText"}) + baseEdit;
    QTest::newRow("RichEdit") << int(kacRichEdit) << richEdit;
    QTest::newRow("BaseTable") << int(kacBaseTable) << baseTable;
    QTest::newRow("Table") << int(kacTable) << table;
    QTest::newRow("Leaf") << int(kacLeaf) << leaf;
    // An empty list is a real expectation: a single command registered in this context would fail
    // the row.
    QTest::newRow("Plugins") << int(kacPlugins) << QStringList();
    QTest::newRow("Log") << int(kacLog) << QStringList({"LogClear", "LogNote", "LogGoTo", "LogSpecial"});
    QTest::newRow("Search") << int(kacSearch) << findDialog;
    QTest::newRow("Reminder") << int(kacReminder)
                              << QStringList({"ReminderTaskUp", "ReminderTaskDown", "ReminderTaskComment"});
    QTest::newRow("Settings") << int(kacSettings)
                              << QStringList({"SettingsReturnToFactory", "SettingsReturnToDefault",
                                              "SettingsSaveDifferences", "SettingsSaveAllToFile",
                                              "SettingsSaveAllAsDefault"});
    QTest::newRow("SettingsMain") << int(kacSettingsMain)
                                  << QStringList({"SettingsTableOfSymbols", "SettingsSetCharacterSet"});
    QTest::newRow("SettingsKeys") << int(kacSettingsKeys)
                                  << QStringList({"SettingsSetKeySequences", "SettingsResetKeySequences"});
    QTest::newRow("SettingsFonts") << int(kacSettingsFonts) << QStringList{"SettingsSelectFont"};
    QTest::newRow("SettingsBackup") << int(kacSettingsBackup) << QStringList{"SettingsSelectDirectory"};
    QTest::newRow("SettingsReminder") << int(kacSettingsReminder)
                                      << QStringList({"SettingsSelectFile", "SettingsTest"});
}

void TestKeyRegistration::commandsOfEachContext()
{
    QFETCH(int, context);
    QFETCH(QStringList, names);
    // Registration is repeated for every row, because init() has emptied the registry before it.
    QMRApplication::initKeyActions();
    // Compares names, count and order at once; keys, groups and descriptions are left to the other
    // tests.
    QCOMPARE(KeyTest::names(contextKeyActions(context)), names);
}

void TestKeyRegistration::commandDetails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("context");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("description");
    // Default keys as text, with a bar between alternatives: "Alt+U|Alt+R" means two keys for one
    // command.
    QTest::addColumn<QString>("defaults");

    QTest::newRow("shared Location") << "Location" << int(kacGlobal) << int(kagGlobal) << "Location" << "F5";
    // Written in the main window's table, yet both its context and its group belong to the text
    // editor.
    QTest::newRow("main window command of the plain editor")
        << "ExternalEditor" << int(kacPlainEdit) << int(kagTextEditor) << "Show text on external editor"
        << "Alt+E";
    QTest::newRow("two default keys") << "TabBetweenTreeAndText" << int(kacMainWindow) << int(kagMainWindow)
                                      << "Tab between tree and text" << "Ctrl+Enter|Ctrl+Return";
    // Descriptions are compared exactly, so trimming this one would fail the row.
    QTest::newRow("trailing blank kept") << "PrintPreviewForCurrent" << int(kacMainWindow) << int(kagMainWindow)
                                         << "Print preview for current " << "Ctrl+P";
    QTest::newRow("name with a blank") << "Close all" << int(kacMainWindow) << int(kagMainWindow)
                                       << "Close all windows" << "";
    // Context and group are independent: this command acts in the main window but is grouped with
    // the tree commands.
    QTest::newRow("tree group of the main window") << "ClearTrashTheme" << int(kacMainWindow) << int(kagTree)
                                                   << "Clear trash theme" << "Ctrl+Shift+C";
    // This row and the next mark the boundary: numbers up to 9 have a key and the main window
    // group, while from 10 on there is neither a key nor a group.
    QTest::newRow("last recent file with a key") << "Recents9" << int(kacMainWindow) << int(kagMainWindow)
                                                 << "Recents #9" << "Ctrl+Alt+9";
    QTest::newRow("first recent file without a key") << "Recents10" << int(kacMainWindow) << int(kagNoGroup)
                                                     << "Recents #10" << "";
    QTest::newRow("last recent file") << "Recents50" << int(kacMainWindow) << int(kagNoGroup) << "Recents #50"
                                      << "";
    QTest::newRow("rich command in BaseEdit") << "OpenImage" << int(kacBaseEdit) << int(kagTextEditor)
                                              << "Open image" << "";
    // The minus sign is both the separator style of some key texts and a key here, so the row
    // shows that "Alt+-" is read as one key.
    QTest::newRow("minus key") << "RichStrike" << int(kacRichEdit) << int(kagTextEditor) << "Set as strike text"
                               << "Alt+-";
    QTest::newRow("two keys of the plain editor") << "UndoRedoEnableDisable" << int(kacPlainEdit)
                                                  << int(kagTextEditor) << "Enable or disable undo/redo"
                                                  << "Alt+U|Alt+R";
    QTest::newRow("slash key") << "ReminderTaskComment" << int(kacReminder) << int(kagReminder)
                               << "Comment Reminder task" << "/";
    QTest::newRow("exclamation key") << "ForgetPassword" << int(kacTree) << int(kagTree) << "Forget password"
                                     << "Ctrl+!";
    QTest::newRow("tree widget") << "ExpandTheme" << int(kacBaseTree) << int(kagTree) << "Expand theme"
                                 << "Right";
    QTest::newRow("timing without keys") << "TimingStop" << int(kacGlobal) << int(kagTiming) << "Stop timing"
                                         << "";
    // Alt+S is also the key of the next row's command. Both can keep it because their contexts
    // differ.
    QTest::newRow("one key on the keys page") << "SettingsSetKeySequences" << int(kacSettingsKeys)
                                              << int(kagSettingsDialog) << "Set key sequences" << "Alt+S";
    QTest::newRow("same key on the main page") << "SettingsTableOfSymbols" << int(kacSettingsMain)
                                               << int(kagSettingsDialog) << "Table of symbols" << "Alt+S";
    QTest::newRow("find dialog") << "FindReplaceGotoParent" << int(kacSearch) << int(kagSearch)
                                 << "Go to parent Main window" << "Ctrl+T";
    QTest::newRow("leaf") << "LeafGotoTheme" << int(kacLeaf) << int(kagLeaf) << "Show theme of leaf in tree"
                          << "Ctrl+G";
    QTest::newRow("table") << "TableCalcSum" << int(kacTable) << int(kagTable) << "Calc summa" << "Alt+M";
}

void TestKeyRegistration::commandDetails()
{
    QFETCH(QString, name);
    QFETCH(int, context);
    QFETCH(int, group);
    QFETCH(QString, description);
    QFETCH(QString, defaults);

    QMRApplication::initKeyActions();
    const KeyAction *command = findKeyAction(name, context);
    // Stops the test when the lookup finds nothing, since the checks below dereference the
    // pointer.
    QVERIFY(command);
    QCOMPARE(command->context, context);
    QCOMPARE(command->group, group);
    QCOMPARE(command->description, description);
    QCOMPARE(command->defaultKeys, keys(defaults));
    // With the settings reset, no stored shortcut applies, so the current keys must still be the
    // defaults.
    QCOMPARE(command->currentKeys, keys(defaults));
}

void TestKeyRegistration::everyCommandAsTheTablesGiveIt()
{
    // The file holds one command per line in registration order, with four fields separated by
    // tabs. Adding, moving or changing a command means changing this file as well.
    QFile file(QStringLiteral(QMR_TEST_DATA_DIR "/keyactions/commands.tsv"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Skipping empty parts drops the piece after a final newline, which would otherwise count as
    // one more expected command.
    const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    QMRApplication::initKeyActions();
    QStringList registered;
    for (const KeyAction *command : allKeyActions()) {
        // Checked here because the line built below holds only the default keys.
        QVERIFY2(command->currentKeys == command->defaultKeys, qPrintable(command->name));
        // The fields are context name and command name joined by an underscore, group, description
        // and default keys. The group is written as a number, so renumbering the group constants
        // changes the expected lines too.
        registered.append(QStringList({keyActionContextName(command->context) + QLatin1Char('_') + command->name,
                                       QString::number(command->group), command->description,
                                       keysToString(command->defaultKeys)})
                              .join(QLatin1Char('\t')));
    }
    // Lines are compared before the counts, so a command inserted in the middle is reported by its
    // own text and not merely as a wrong total. The smaller size keeps both indexes in range.
    for (int i = 0; i < qMin(expected.size(), registered.size()); ++i)
        QCOMPARE(registered.at(i), expected.at(i));
    // Catches commands missing or added at the end, which the loop above does not reach.
    QCOMPARE(registered.size(), expected.size());
}

void TestKeyRegistration::everyCommandIsRegisteredCleanly()
{
    QMRApplication::initKeyActions();
    // Registration must leave this static flag off, since it would stay set for later lookups in
    // the process.
    QVERIFY(!KeyAction::silentLookups);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(keyActionGroupName(kagSettingsDialog), QStringLiteral("Settings dialog"));
    // These lookups are meant to fail. They follow the message box check, so anything they might
    // report cannot disturb it.
    QVERIFY(!findKeyAction(QStringLiteral("Recents0"), kacMainWindow));
    QVERIFY(!findKeyAction(QStringLiteral("Recents51"), kacMainWindow));

    const QKeySequence unknown = unknownKeySequence();
    // Goes through the whole registry, so a new command is covered without adding a row.
    for (const KeyAction *command : allKeyActions()) {
        QVERIFY2(!command->description.isEmpty(), qPrintable(command->name));
        // No command may be registered in the browser group.
        QVERIFY2(command->group != kagBrowser, qPrintable(command->name));
        // A command without default keys passes, because the loop has nothing to visit. A key that
        // is listed must be neither empty nor the value for an unknown key.
        for (const QKeySequence &key : command->defaultKeys)
            QVERIFY2(!key.isEmpty() && key != unknown, qPrintable(command->name));
    }
}

void TestKeyRegistration::storedShortcutsAreApplied()
{
    // The settings file is written by hand before registration, so the test also fixes the format
    // that stored shortcuts have on disk.
    const QString path = QmrTest::env().settingsFolder() + QStringLiteral("/Quillmere/Quillmere4.conf");
    // QFile::open() does not create folders, so the path must exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Entries are named by context and command, with the blank of "Close all" escaped as %20. The
    // three lines cover a valid key, an empty value and a text that is no key.
    file.write("[Shortcuts]\nMainWindow_Close%20all=F12\nBaseTree_ExpandTheme=\nGlobal_Undo=Bogus\n");
    // Closing flushes the text to disk; otherwise registration could read an empty file.
    file.close();

    QMRApplication::initKeyActions();
    QCOMPARE(findKeyAction(QStringLiteral("Close all"), kacMainWindow)->currentKeys, keys("F12"));
    // An empty stored value gives a list with one empty sequence, not an empty list, and it
    // replaces the default "Right".
    QCOMPARE(findKeyAction(QStringLiteral("ExpandTheme"), kacBaseTree)->currentKeys,
             QList<QKeySequence>{QKeySequence()});
    // "Bogus" names no key, so both defaults stay in force.
    QCOMPARE(findKeyAction(QStringLiteral("Undo"), kacGlobal)->currentKeys, keys("Alt+Backspace|Ctrl+Z"));
    // "Redo" has no line in the file and keeps its default, so the stored entries of other
    // commands do not affect it.
    QCOMPARE(findKeyAction(QStringLiteral("Redo"), kacGlobal)->currentKeys, keys("Ctrl+Y"));
}

QMR_TEST_MAIN(TestKeyRegistration)
#include "tst_keyregistration.moc"
