/*
 * Checks the tree view's commands from two sides: how each is declared, with its keys, texts and
 * place in the menus, and what it does to the document when a script triggers it. Small helpers
 * turn key lists and menus into text, so that whole menus can be compared as one string. The
 * behaviour tests start from a fresh CommandFixture, run a script and compare the tree text, the
 * current theme and the undo steps. In the tree text children stand in brackets after their
 * parent, and "_" is a theme without a name. The commands are registered once, before the first
 * fixture is built.
 */
#include "treecommandtesthelpers.h"

#include <QContextMenuEvent>
#include <QMenu>

using namespace TreeTest;

namespace {

// The portable form writes the keys the same way on every platform, so one table serves all of
// them. Several keys are joined by a comma, as in "Shift+Del, Ctrl+X", and an action without keys
// gives an empty string.
QString portableKeys(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &key : keys)
        texts.append(key.toString(QKeySequence::PortableText));
    return texts.join(QStringLiteral(", "));
}

// Where a menu offers the action: "top" for the menu itself, the submenu's
// title, "" when it is not there.
QString placeIn(const QMenu *menu, const QAction *action, const QString &path = QString())
{
    // Searches depth first and stops at the first place found. The path grows by one title for
    // each submenu entered; an empty path stands for the menu itself, so the submenus need titles
    // for this to work.
    for (QAction *entry : menu->actions()) {
        if (entry == action)
            return path.isEmpty() ? QStringLiteral("top") : path;
        if (QMenu *sub = entry->menu()) {
            const QString found =
                placeIn(sub, action, path.isEmpty() ? sub->title() : path + QLatin1Char('/') + sub->title());
            // An empty answer only means that this submenu lacks the action, so the search goes on
            // with the next entry.
            if (!found.isEmpty())
                return found;
        }
    }
    return QString();
}

// The entries of a menu as text: "-" for a separator, a submenu as its title with its entries in brackets.
QString menuText(const QMenu *menu)
{
    QStringList entries;
    for (QAction *entry : menu->actions()) {
        // Separators are actions too, so they are sorted out before an entry's text is used.
        if (entry->isSeparator())
            entries.append(QStringLiteral("-"));
        else if (entry->menu())
            entries.append(entry->menu()->title() + QLatin1Char('[') + menuText(entry->menu()) + QLatin1Char(']'));
        else
            entries.append(entry->text());
    }
    // A submenu of two entries between plain ones reads as "a|Sub[b|c]|d". Hidden entries are
    // included, since visibility is not looked at.
    return entries.join(QLatin1Char('|'));
}

// Indexed by the numeric context of a key action, so the names must stay in the order of those
// values, and a context beyond the fourth needs a name here before a test uses it.
const char *const contextNames[] = {"Global", "Widget", "MainWindow", "Tree"};

} // namespace

// The tests fall into two groups: the first ones look at the registration and the menus, the later
// ones run commands. The _data slots supply the rows of the test with the same name.
class TestTreeCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QmrTest::env().clearRecords(); }

    void commandTable_data();
    void commandTable();
    void treeCommandsAreRegisteredInTheirOrder();
    void contextMenuHoldsItsEntriesInOrder();
    void contextMenuOnARow_data();
    void contextMenuOnARow();
    void commandsThroughTheirActions_data();
    void commandsThroughTheirActions();
    void moveLeftTakesARunToOneSide();
    void alternateMoveLeftKeepsTheMovedTheme();
    void pasteOffersOrdinarOnlyForCopies_data();
    void pasteOffersOrdinarOnlyForCopies();
    void commandFinishesTheRenameFirst();
    void encryptForgetAndDecrypt();
};

// Registration comes before any fixture, because the tests ask the fixture for its actions by
// command name.
void TestTreeCommands::initTestCase()
{
    qRegisterMetaType<QuillItem *>();
    pinLook();
    registerTreeCommands();
}

// One row for each command. In the menu column "top" is the context menu itself, another title is
// one of its submenus, "insert popup" is the menu offered for a paste, and an empty text means
// that the command is in neither menu. An empty key means that it has no shortcut.
void TestTreeCommands::commandTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("menu");
    // The rows are plain C strings, which become QString when streamed into the test data and so
    // match the columns. The AlternateMoveThemes commands repeat the texts of the MoveThemes
    // commands, so a text does not identify a command; only the name does.
    const struct
    {
        const char *command, *key, *context, *text, *tip, *menu;
    } rows[] = {
        {"AllChildrenAsSibling", "Ctrl+Alt+U", "Tree", "&All Children Up", "Move all subthemes out", "top"},
        {"AllSiblingsIntoCurrentTheme", "Ctrl+Alt+I", "Tree", "All &Siblings into",
         "Move all siblings into current theme", "top"},
        {"GoToMarkTheme", "Ctrl+M", "Tree", "Go to &Mark", "Go to the mark", "top"},
        {"NextLinkTheme", "Ctrl+L", "Tree", "Next &Link", "Go to the next link", "top"},
        {"FirstSiblingTheme", "Ctrl+Home", "Tree", "&First Sibling", "Go to the first sibling", ""},
        {"LastSiblingTheme", "Ctrl+End", "Tree", "Last &Sibling", "Go to the last sibling", ""},
        {"LastChangedTheme", "Backspace", "Tree", "Last changed", "Go to the last changed theme", ""},
        {"IndexingThemes", "", "Tree", "Inde&xing", "Indexing of themes", ""},
        {"ExpandAllThemes", "Ctrl+Alt+E", "Tree", "Expand all", "Expand all subthemes of current theme", ""},
        {"CollapseAllThemes", "Ctrl+Alt+C", "Tree", "Collapse all", "Collapse all subthemes of current theme", ""},
        {"ExchangeMarkLink", "Ctrl+E", "Tree", "Link <--> Mark", "Set Link as Mark and rearwards", ""},
        {"PasteLinkTheme", "Ctrl+Shift+L", "Tree", "Paste &Link", "Paste link", ""},
        {"PasteThemesFromClipboard", "Alt+Shift+Ins", "Tree", "&From Clipboard", "Paste theme(s) from clipboard",
         "top"},
        {"CopyThemesToClipboard", "Ctrl+Alt+Ins", "Tree", "&To Clipboard", "Copy theme(s) to clipboard", "top"},
        {"EncryptDecript", "", "Tree", "Encrypt", "", ""},
        {"ForgetPassword", "Ctrl+!", "Tree", "Forget password", "", ""},
        {"SelectDeselectTheme", "Ins", "Tree", "Select/Deselect", "Select/Deselect current theme", ""},
        {"ClearSelectedThemes", "Alt+Ins", "Tree", "Clear selection", "Clear selection", ""},
        {"MoveThemesLeft", "Ctrl+Shift+Left", "Tree", "Move &Left", "Move theme(s) to 1 level left", "Move"},
        {"MoveThemesRight", "Ctrl+Shift+Right", "Tree", "Move &Right", "Move theme(s) to 1 level right", "Move"},
        {"MoveThemesAbove", "Ctrl+Shift+Up", "Tree", "Move &Up", "Move theme(s) up", "Move"},
        {"MoveThemesBelow", "Ctrl+Shift+Down", "Tree", "Move &Down", "Move theme(s) down", "Move"},
        {"ScrollLeft", "Alt+Left", "Tree", "Scroll Left", "Scroll left", ""},
        {"AlternateMoveThemesLeft", "Ctrl+Alt+Left", "Tree", "Move &Left", "Move theme(s) to 1 level left", ""},
        {"AlternateMoveThemesRight", "Ctrl+Alt+Right", "Tree", "Move &Right", "Move theme(s) to 1 level right", ""},
        {"AlternateMoveThemesAbove", "Ctrl+Alt+Up", "Tree", "Move &Up", "Move theme(s) up", ""},
        {"AlternateMoveThemesBelow", "Ctrl+Alt+Down", "Tree", "Move &Down", "Move theme(s) down", ""},
        {"ScrollRight", "Alt+Right", "Tree", "Scroll Right", "Scroll right", ""},
        {"ScrollUp", "Alt+Up", "Tree", "Scroll Up", "Scroll up", ""},
        {"ScrollDown", "Alt+Down", "Tree", "Scroll Down", "Scroll dn", ""},
        {"InsertThemeAbove", "Shift+Up", "Tree", "Insert &Up", "Insert a new theme above the current theme", "New"},
        {"InsertThemeBelow", "Shift+Down", "Tree", "Insert &Down", "Insert a new theme down the current theme",
         "New"},
        {"InsertIntoCurrentTheme", "Shift+Right", "Tree", "Insert &into", "Insert a new theme into the current theme",
         "New"},
        {"DeleteForever", "Ctrl+Del", "Tree", "Delete forever", "Delete theme(s) forever", "top"},
        {"InsertOrdinar", "", "Tree", "Ordinar", "", "insert popup"},
        {"InsertLink", "", "Tree", "Link (into, bottom)", "", "insert popup"},
        {"InsertLinkIntoTop", "", "Tree", "Into, top", "", "insert popup/Link..."},
        {"InsertLinkIntoBottom", "", "Tree", "Into, bottom", "", "insert popup/Link..."},
        {"InsertLinkAbove", "", "Tree", "Above", "", "insert popup/Link..."},
        {"InsertLinkBelow", "", "Tree", "Below", "", "insert popup/Link..."},
        {"ShowParentTheme", "Alt+Shift+Left", "Tree", "Show parent",
         "Show parent of current theme (Middle mouse button)", ""},
        {"Edit", "F2", "Widget", "&Edit Name", "Edit the name of the theme", ""},
        {"Cut", "Shift+Del, Ctrl+X", "Widget", "C&ut", "Cut theme(s)", "top"},
        {"Delete", "Del", "Widget", "Delete", "Delete theme(s)", "top"},
        {"Paste", "Shift+Ins, Ctrl+V", "Widget", "&Paste", "Paste theme(s)", "top"},
        {"Copy", "Ctrl+Ins, Ctrl+C", "Widget", "&Copy", "Copy theme(s)", "top"},
        {"SelectAll", "Ctrl+A", "Widget", "Select all children", "Select all children of current theme", ""},
        {"WrapUnwrap", "F10", "Widget", "", "", ""},
        {"ClearTrashTheme", "Ctrl+Shift+C", "MainWindow", "Clear Trash", "", "top"},
        {"SetAsPlainText", "Ctrl+Alt+P", "MainWindow", "Plain text", "", "Set as"},
        {"ThemeAsRichText", "Ctrl+Alt+R", "MainWindow", "Rich text", "", "Set as"},
        {"SetAsHTMLText", "Ctrl+Alt+H", "MainWindow", "HTML", "", "Set as"},
        {"ThemeAsTable", "Ctrl+Alt+T", "MainWindow", "Table", "", "Set as"},
        {"SaveBranchOrdinar", "Ctrl+B", "MainWindow", "Ordinar...", "", "Save branch"},
        {"SaveBranchForRelease", "Ctrl+Alt+B", "MainWindow", "For release...", "", "Save branch"},
        {"SaveOnlyDescription", "Ctrl+Shift+B", "MainWindow", "Only current text...", "", "Save branch"},
        {"SaveBranchWithResolveLinks", "", "MainWindow", "Resolve links...", "", "Save branch"},
        {"ViewWholeBranch", "Ctrl+W", "MainWindow", "View Whole Branch", "", "top"},
        {"CopyWholeBranchAsCppFunctionToClipboard", "", "MainWindow",
         "Copy whole branch as cpp-function to clipboard", "", "top"},
    };
    for (const auto &row : rows) {
        // The command is also the name of the row, so a failure names it and a single one can be
        // run as commandTable:Cut.
        QTest::newRow(row.command) << row.command << row.key << row.context << row.text << row.tip << row.menu;
    }
}

// Compares one action with its row, then looks for it in both menus. A command added to the view
// needs a row in the table to be checked here.
void TestTreeCommands::commandTable()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(QString, context);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    QFETCH(QString, menu);
    CommandFixture f;
    // The cast gives null both for an unknown command and for an action of another class. The
    // check after it ends the test before the pointer is used.
    auto *action = dynamic_cast<QmrAction *>(f.action(command));
    QVERIFY(action);
    QVERIFY(action->keyAction);
    QCOMPARE(action->keyAction->name, command);
    QCOMPARE(QLatin1String(contextNames[action->keyAction->context]), context);
    // The registered default keys and the shortcuts set on the action are compared separately: an
    // action could carry other keys than the ones it was registered with.
    QCOMPARE(portableKeys(action->keyAction->defaultKeys), key);
    QCOMPARE(portableKeys(action->shortcuts()), key);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->statusTip(), tip);
    // The context menu is searched first, and a hit in the insert popup replaces its result.
    // InsertLinkAbove is found there under "Link...", which gives "insert popup/Link...", while
    // InsertOrdinar stands directly in the popup and gives just "insert popup".
    QString place = placeIn(f.view->contextMenu(), action);
    const QString popupPlace = placeIn(f.view->insertPopup(), action);
    if (!popupPlace.isEmpty())
        place = popupPlace == QLatin1String("top") ? QStringLiteral("insert popup")
                                                   : QStringLiteral("insert popup/") + popupPlace;
    QCOMPARE(place, menu);
    // The keys act while the tree has the focus; the main window owns its own.
    QCOMPARE(f.view->actions().contains(action), context != QLatin1String("MainWindow"));
    QCOMPARE(action->shortcutContext(), Qt::ShortcutContext(context == QLatin1String("MainWindow")
                                                                 ? Qt::WindowShortcut
                                                                 : Qt::WidgetShortcut));
    // IndexingThemes is the one command that is switched on and off; the others must not be
    // checkable.
    QCOMPARE(action->isCheckable(), command == QLatin1String("IndexingThemes"));
}

// The full list in its order, so adding, removing or moving a command of the tree context must be
// followed here. Commands of the widget and main window contexts, such as Cut or ViewWholeBranch,
// are not part of it.
void TestTreeCommands::treeCommandsAreRegisteredInTheirOrder()
{
    QStringList names;
    for (const KeyAction *command : contextKeyActions(kacTree)) {
        QCOMPARE(command->group, int(kagTree));
        names.append(command->name);
    }
    QCOMPARE(names, QStringList({"AllChildrenAsSibling", "AllSiblingsIntoCurrentTheme", "GoToMarkTheme",
                                 "NextLinkTheme", "FirstSiblingTheme", "LastSiblingTheme", "LastChangedTheme",
                                 "IndexingThemes", "ExpandAllThemes", "CollapseAllThemes", "ExchangeMarkLink",
                                 "PasteLinkTheme", "PasteThemesFromClipboard", "CopyThemesToClipboard",
                                 "EncryptDecript", "ForgetPassword", "SelectDeselectTheme", "ClearSelectedThemes",
                                 "MoveThemesLeft", "MoveThemesRight", "MoveThemesAbove", "MoveThemesBelow",
                                 "ScrollLeft", "AlternateMoveThemesLeft", "AlternateMoveThemesRight",
                                 "AlternateMoveThemesAbove", "AlternateMoveThemesBelow", "ScrollRight", "ScrollUp",
                                 "ScrollDown", "InsertThemeAbove", "InsertThemeBelow", "InsertIntoCurrentTheme",
                                 "DeleteForever", "InsertOrdinar", "InsertLink", "InsertLinkIntoTop",
                                 "InsertLinkIntoBottom", "InsertLinkAbove", "InsertLinkBelow", "ShowParentTheme"}));
    // This command is registered under the base tree's context, so it is looked up separately and
    // does not appear in the list above.
    const KeyAction *expand = findKeyAction(QStringLiteral("ExpandTheme"), kacBaseTree);
    QVERIFY(expand);
    QCOMPARE(portableKeys(expand->defaultKeys), QStringLiteral("Right"));
}

// Compares both menus as one string each, with the separators and the "&" of the mnemonics. Clear
// Trash is in the text although it is shown only on the Trash.
void TestTreeCommands::contextMenuHoldsItsEntriesInOrder()
{
    CommandFixture f;
    QCOMPARE(menuText(f.view->contextMenu()),
             QStringLiteral("Clear Trash|Set as[Plain text|Rich text|HTML|Table]|New[Insert &Up|Insert &into|Insert "
                            "&Down]|Move[Move &Left|Move &Right|Move &Up|Move &Down]|Save branch[Ordinar...|For "
                            "release...|Only current text...|Resolve links...]|-|Delete|Delete forever|C&ut|&Copy|"
                            "&Paste|&To Clipboard|&From Clipboard|-|&All Children Up|All &Siblings into|Go to "
                            "&Mark|Next &Link|View Whole Branch|Copy whole branch as cpp-function to clipboard"));
    QCOMPARE(menuText(f.view->insertPopup()),
             QStringLiteral("Ordinar|Link (into, bottom)|Link...[Into, top|Into, bottom|Above|Below]"));
}

// The last row clicks where no theme is, which must neither open the menu nor change the current
// theme.
void TestTreeCommands::contextMenuOnARow_data()
{
    QTest::addColumn<QString>("themeName");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("clearTrash");
    QTest::newRow("the Trash") << "Trash" << true << true;
    QTest::newRow("a theme") << "a2" << true << false;
    QTest::newRow("empty space") << "" << false << false;
}

void TestTreeCommands::contextMenuOnARow()
{
    QFETCH(QString, themeName);
    QFETCH(bool, opens);
    QFETCH(bool, clearTrash);
    CommandFixture f;
    // D is current before the click, so a change to the clicked theme can be told from a theme
    // that was current anyway.
    QVERIFY(f.select("D"));
    // Two pixels above the lower edge of the viewport, below the last row as long as the rows do
    // not fill the height. The check on itemAt() further down makes sure of it.
    QPoint at(5, f.view->viewport()->height() - 2);
    if (!themeName.isEmpty()) {
        // The theme is selected before its rectangle is asked for, because a2 lies inside A and
        // needs a row on screen. D is then made current again for the click.
        QVERIFY(f.select(themeName));
        at = f.view->visualItemRect(f.row(themeName)).center();
        QVERIFY(f.select("D"));
    }
    // Both sides are true only for the empty space: no row is hit exactly when the row of the
    // table names no theme.
    QVERIFY(!f.view->itemAt(at) == themeName.isEmpty());
    // Mouse positions go to the viewport and not to the view, with the same point given once in
    // viewport and once in screen coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.view->viewport()->mapToGlobal(at));
    // sendEvent() returns only after the event is handled, and the menu is examined right
    // afterwards, so the view has to open it without waiting for a choice.
    QCoreApplication::sendEvent(f.view->viewport(), &event);
    QMenu *menu = f.view->contextMenu();
    QCOMPARE(menu->isVisible(), opens);
    QCOMPARE(f.currentName(), opens ? themeName : QStringLiteral("D"));
    if (opens) {
        // Clear Trash keeps its place as the first entry in both cases and is only hidden on a
        // theme outside the Trash.
        QCOMPARE(menu->actions().first(), f.view->clearTrashAction());
        QCOMPARE(f.view->clearTrashAction()->isVisible(), clearTrash);
    }
    menu->hide();
}

// Each row holds a script, the tree after it, the theme that is current then, and whether the last
// step can be undone. An empty current theme means that it is not compared, as for a newly
// inserted theme, which has no name to find it by.
void TestTreeCommands::commandsThroughTheirActions_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("undoable");
    const QString start = QStringLiteral("Trash,A(a1,a2,a3),B(b1),C(L),D");
    // An empty script shows the starting state, in which the root is current. The other rows are
    // to be read against this tree.
    QTest::newRow("unchanged fixture") << "" << start << "<root>" << false;
    QTest::newRow("insert above") << "InsertThemeAbove@a2" << "Trash,A(a1,_,a2,a3),B(b1),C(L),D" << "" << true;
    QTest::newRow("insert above the first") << "InsertThemeAbove@a1" << "Trash,A(_,a1,a2,a3),B(b1),C(L),D" << ""
                                            << true;
    QTest::newRow("insert below") << "InsertThemeBelow@a2" << "Trash,A(a1,a2,_,a3),B(b1),C(L),D" << "" << true;
    QTest::newRow("insert into") << "InsertIntoCurrentTheme@A" << "Trash,A(_,a1,a2,a3),B(b1),C(L),D" << ""
                                 << true;
    // A theme inserted into the root goes to the very top, even before the Trash.
    QTest::newRow("insert into the root") << "InsertIntoCurrentTheme@<root>" << "_,Trash,A(a1,a2,a3),B(b1),C(L),D"
                                          << "" << true;
    // A link has no children of its own, so the new theme goes into its mark B, before b1.
    QTest::newRow("insert into a link's mark") << "InsertIntoCurrentTheme@L" << "Trash,A(a1,a2,a3),B(_,b1),C(L),D"
                                               << "" << true;
    QTest::newRow("move up") << "MoveThemesAbove@a2" << "Trash,A(a2,a1,a3),B(b1),C(L),D" << "a2" << true;
    QTest::newRow("move down") << "MoveThemesBelow@a2" << "Trash,A(a1,a3,a2),B(b1),C(L),D" << "a2" << true;
    QTest::newRow("alternate move up") << "AlternateMoveThemesAbove@a2" << "Trash,A(a2,a1,a3),B(b1),C(L),D" << "a2"
                                       << true;
    QTest::newRow("alternate move down") << "AlternateMoveThemesBelow@a2" << "Trash,A(a1,a3,a2),B(b1),C(L),D"
                                         << "a2" << true;
    // With a3 still after it, a2 goes before its parent A, and the next sibling a3 becomes
    // current.
    QTest::newRow("move left with siblings after") << "MoveThemesLeft@a2" << "Trash,a2,A(a1,a3),B(b1),C(L),D"
                                                   << "a3" << true;
    // The last child goes after its parent instead, and the sibling before it becomes current. For
    // an only child, as in the next row, it is the parent.
    QTest::newRow("move left the last child") << "MoveThemesLeft@a3" << "Trash,A(a1,a2),a3,B(b1),C(L),D" << "a2"
                                              << true;
    QTest::newRow("move left an only child") << "MoveThemesLeft@b1" << "Trash,A(a1,a2,a3),B,b1,C(L),D" << "B"
                                             << true;
    // Move Right wraps a2 in a new nameless theme at its old place. The alternate command below
    // puts it into the sibling before it, a1, and keeps a2 current.
    QTest::newRow("move right") << "MoveThemesRight@a2" << "Trash,A(a1,_(a2),a3),B(b1),C(L),D" << "" << true;
    QTest::newRow("alternate move right") << "AlternateMoveThemesRight@a2" << "Trash,A(a1(a2),a3),B(b1),C(L),D"
                                          << "a2" << true;
    QTest::newRow("all children up") << "AllChildrenAsSibling@A" << "Trash,A,a1,a2,a3,B(b1),C(L),D" << "A" << true;
    QTest::newRow("all siblings into") << "AllSiblingsIntoCurrentTheme@a2" << "Trash,A(a2(a1,a3)),B(b1),C(L),D"
                                       << "a2" << true;
    // After a delete the sibling before the theme becomes current, or the parent if the theme was
    // the first child, as the next row shows.
    QTest::newRow("delete to the Trash") << "Delete@a2" << "Trash(a2),A(a1,a3),B(b1),C(L),D" << "a1" << true;
    QTest::newRow("delete a first child") << "Delete@a1" << "Trash(a1),A(a2,a3),B(b1),C(L),D" << "A" << true;
    QTest::newRow("delete forever") << "yes DeleteForever@a2" << "Trash,A(a1,a3),B(b1),C(L),D" << "a1" << true;
    // Only the clearing is the command under test here. The delete before it fills the Trash and
    // the "yes" answers the question.
    QTest::newRow("clear the Trash") << "Delete@a2 yes ClearTrashTheme@D" << "Trash,A(a1,a3),B(b1),C(L),D"
                                     << "Trash" << true;
    // A cut theme is pasted by Paste directly, while the copies in the next rows are pasted by
    // choosing one of the insert commands.
    QTest::newRow("cut and paste") << "Cut@a2 Paste@D" << "Trash,A(a1,a3),B(b1),C(L),D(a2)" << "D" << true;
    QTest::newRow("copy and paste ordinar") << "Copy@a2 InsertOrdinar@D" << "Trash,A(a1,a2,a3),B(b1),C(L),D(a2)"
                                            << "D" << true;
    QTest::newRow("copy and paste a link") << "Copy@a2 InsertLink@D" << "Trash,A(a1,a2,a3),B(b1),C(L),D(a2)"
                                           << "D" << true;
    QTest::newRow("copy and paste link") << "Copy@b1 PasteLinkTheme@D" << "Trash,A(a1,a2,a3),B(b1),C(L),D(b1)"
                                         << "D" << true;
    QTest::newRow("clipboard copy and paste") << "CopyThemesToClipboard@a2 PasteThemesFromClipboard@D"
                                              << "Trash,A(a1,a2,a3),B(b1),C(L),D(a2)" << "D" << true;
    // Steps are separated by spaces, so a space inside the typed name is written as "+". The
    // return step comes last because it is the one that stores the name and makes the undo step.
    QTest::newRow("rename by return") << "Edit@a2 type:new+name return" << "Trash,A(a1,new name,a3),B(b1),C(L),D"
                                      << "new name" << true;
    QTest::newRow("rename by focus out") << "Edit@a2 type:other focusOut" << "Trash,A(a1,other,a3),B(b1),C(L),D"
                                         << "other" << true;
    // The children belong to the mark, which L now is.
    QTest::newRow("exchange mark and link") << "ExchangeMarkLink@L" << "Trash,A(a1,a2,a3),B,C(L(b1)),D" << "L"
                                            << false;
}

// Runs the script in two parts and checks the last step by itself: its result, then undo and redo,
// then undo back to the untouched fixture. For "Cut@a2 Paste@D" the cut only prepares, and the
// paste must add exactly one undo step.
void TestTreeCommands::commandsThroughTheirActions()
{
    QFETCH(QString, script);
    QFETCH(QString, tree);
    QFETCH(QString, current);
    QFETCH(bool, undoable);
    CommandFixture f;
    // Three views of the start are kept: the shape of the tree, the pairs of marks and links, and
    // a dump that also holds texts and fields.
    const QString startTree = f.tree();
    const QString startRegistry = f.registry();
    const QString startDump = DocTest::dumpTree(&f.doc);
    // Everything but the last step prepares; the last step is the command.
    QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // takeLast() must not be called on an empty list, which is what the row with the empty script
    // gives.
    const QString command = steps.isEmpty() ? QString() : steps.takeLast();
    QCOMPARE(f.run(steps.join(QLatin1Char(' '))), QString());
    const QString beforeTree = f.tree();
    const QString beforeRegistry = f.registry();
    // Counted after the preparing steps, since a delete or an insert among them adds steps of its
    // own.
    const int stepsBefore = f.doc.getUndoStepCount();
    QCOMPARE(f.run(command), QString());
    QCOMPARE(f.tree(), tree);
    QCOMPARE(checkRows(*f.view), QString());
    QCOMPARE(DocTest::checkConsistency(&f.doc), QString());
    if (!current.isEmpty())
        QCOMPARE(f.view->currentTheme(), f.find(current));
    // An answer left in the queue would mean that the command did not ask the question the script
    // expected.
    QVERIFY(QmrTest::env().presenter.yesNoAnswers.isEmpty());
    QVERIFY2(!f.boxTexts().contains(QStringLiteral("Cannot do it")), qPrintable(f.boxTexts().join(QLatin1Char('\n'))));
    // A command that locks the data while it works has to release the lock before it returns.
    QVERIFY(!f.view->isDataLocked());
    if (!undoable)
        return;
    // The command is one step.
    QCOMPARE(f.doc.getUndoStepCount(), stepsBefore + 1);
    // Kept for the redo, which must lead back to this state and not merely to some valid tree.
    const QString afterTree = f.tree();
    const QString afterRegistry = f.registry();
    f.view->undo();
    QCOMPARE(f.tree(), beforeTree);
    QCOMPARE(f.registry(), beforeRegistry);
    QCOMPARE(checkRows(*f.view), QString());
    QCOMPARE(DocTest::checkConsistency(&f.doc), QString());
    f.view->redo();
    QCOMPARE(f.tree(), afterTree);
    QCOMPARE(f.registry(), afterRegistry);
    QCOMPARE(checkRows(*f.view), QString());
    QCOMPARE(DocTest::checkConsistency(&f.doc), QString());
    // Undoing all of it gives the fixture back, texts and fields included.
    while (f.doc.getUndoStepCount() > 0)
        f.view->undo();
    // The dump is compared only here, after every step is undone, because it was taken before the
    // preparing steps.
    QCOMPARE(f.tree(), startTree);
    QCOMPARE(f.registry(), startRegistry);
    QCOMPARE(DocTest::dumpTree(&f.doc), startDump);
    QCOMPARE(checkRows(*f.view), QString());
}

// Shows that a run of moves remembers its side. After a1 and a2 have gone before A, a3 is an only
// child, and on its own it would go after its parent; as part of the run it still goes before A,
// which keeps the order a1,a2,a3.
void TestTreeCommands::moveLeftTakesARunToOneSide()
{
    CommandFixture f;
    // Repeated Move Left on A's children: each before A, in their order.
    QCOMPARE(f.run("MoveThemesLeft@a1"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("a2"));
    // Without "@" the command acts on the current theme, here a2, to which the move of a1 has
    // passed on.
    QCOMPARE(f.run("MoveThemesLeft"), QString());
    QCOMPARE(f.currentName(), QStringLiteral("a3"));
    QCOMPARE(f.run("MoveThemesLeft"), QString());
    QCOMPARE(f.tree(), QStringLiteral("Trash,a1,a2,a3,A,B(b1),C(L),D"));
    // No child is left to move on to, so the parent becomes current.
    QCOMPARE(f.currentName(), QStringLiteral("A"));
    // Top-level themes have nowhere to go.
    QCOMPARE(f.run("MoveThemesLeft@B"), QString());
    QCOMPARE(f.boxTexts(), QStringList({"Cannot do it"}));
    QCOMPARE(f.tree(), QStringLiteral("Trash,a1,a2,a3,A,B(b1),C(L),D"));
    QCOMPARE(checkRows(*f.view), QString());
}

// Gives the same tree as Move Left, but the moved a2 stays current, where Move Left passes on to
// a3.
void TestTreeCommands::alternateMoveLeftKeepsTheMovedTheme()
{
    CommandFixture f;
    QCOMPARE(f.run("AlternateMoveThemesLeft@a2"), QString());
    QCOMPARE(f.tree(), QStringLiteral("Trash,a2,A(a1,a3),B(b1),C(L),D"));
    QCOMPARE(f.currentName(), QStringLiteral("a2"));
    QCOMPARE(checkRows(*f.view), QString());
}

// A link that was copied can only be pasted as another link, so the popup must not offer Ordinar
// for it.
void TestTreeCommands::pasteOffersOrdinarOnlyForCopies_data()
{
    QTest::addColumn<QString>("copied");
    QTest::addColumn<bool>("ordinar");
    QTest::newRow("a theme") << "a2" << true;
    QTest::newRow("a link") << "L" << false;
}

void TestTreeCommands::pasteOffersOrdinarOnlyForCopies()
{
    QFETCH(QString, copied);
    QFETCH(bool, ordinar);
    CommandFixture f;
    // After a copy, Paste changes nothing by itself; it opens the popup with the ways to insert.
    // The run comes back while the popup is open, so it can be examined here.
    QCOMPARE(f.run("Copy@" + copied + " Paste@D"), QString());
    QVERIFY(f.view->insertPopup()->isVisible());
    QCOMPARE(f.action("InsertOrdinar")->isEnabled(), ordinar);
    f.view->insertPopup()->hide();
}

// A command given while a name is being edited must store the name first, or the typed text would
// be lost or end up on the wrong theme.
void TestTreeCommands::commandFinishesTheRenameFirst()
{
    CommandFixture f;
    // The script stops without return or focusOut, so the editor is still open when the next
    // command comes.
    QCOMPARE(f.run("Edit@a2 type:x"), QString());
    QVERIFY(f.view->isNameEditorOpen());
    // Taken while the editor is open, before the typed name has become an undo step.
    const int steps = f.doc.getUndoStepCount();
    QCOMPARE(f.run("MoveThemesBelow"), QString());
    QVERIFY(!f.view->isNameEditorOpen());
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,a3,x),B(b1),C(L),D"));
    // The rename and the move are a step each.
    QCOMPARE(f.doc.getUndoStepCount(), steps + 2);
    // The steps come back in reverse order: first the move, with the name x still in place, then
    // the rename.
    f.view->undo();
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,x,a3),B(b1),C(L),D"));
    f.view->undo();
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,a2,a3),B(b1),C(L),D"));
    QCOMPARE(checkRows(*f.view), QString());
}

// Follows a branch through its three states: enciphered but readable while the password is known,
// closed once it is forgotten, and plain again after decrypting. The same command encrypts and
// decrypts, depending on the state of the branch.
void TestTreeCommands::encryptForgetAndDecrypt()
{
    CommandFixture f;
    Passwords passwords;
    // Encrypting gets two equal answers here, decrypting further down just one. They have to be
    // queued before the command runs, as it asks for them while it works.
    passwords.answers << QStringLiteral("secret") << QStringLiteral("secret");
    QCOMPARE(f.run("EncryptDecript@A"), QString());
    QVERIFY(f.view->isCoded(f.find("A")));
    QVERIFY(f.view->hasPassword());
    QCOMPARE(checkRows(*f.view), QString());
    // Forgetting the password closes the branch: its themes are enciphered text now.
    QCOMPARE(f.run("ForgetPassword@D"), QString());
    QVERIFY(!f.view->hasPassword());
    QVERIFY(f.view->isCodedText(f.find("A")));
    // The children have no rows of their own while the branch is closed.
    QCOMPARE(f.row("a1"), nullptr);
    QCOMPARE(checkRows(*f.view), QString());
    passwords.answers << QStringLiteral("secret");
    QCOMPARE(f.run("EncryptDecript@A"), QString());
    QVERIFY(!f.view->isCoded(f.find("A")));
    QCOMPARE(f.tree(), QStringLiteral("Trash,A(a1,a2,a3),B(b1),C(L),D"));
    // The tree text shows names only, so the text of a2 is compared too, to see that the content
    // was deciphered correctly.
    QCOMPARE(f.find("a2")->getText(QuillItem::colText), QStringLiteral("two"));
    QCOMPARE(checkRows(*f.view), QString());
    QVERIFY(!f.view->isDataLocked());
}

// Provides the program's main(). The moc output follows because the test class with its Q_OBJECT
// is declared in this .cpp file.
QMR_TEST_MAIN(TestTreeCommands)
#include "tst_treecommands.moc"
