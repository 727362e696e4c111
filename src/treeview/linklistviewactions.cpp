// The tree view's actions, made from the key commands of the tree, of the
// common table (Cut, Copy, ...) and of the main window, with their texts and
// slots; the context menu and the insert popup that offer them.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "diagnostics.h"
#include "iconfaces.h"
#include "keyaction.h"
#include "qmraction.h"
#include "quilldata.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

namespace {

using Slot = void (LinkListView::*)();

// Where an action is offered besides its menus.
enum Placing {
    // Added to the view, so that its keys act while the tree has the focus.
    OnView,
    // Only in the view's menus: the main window owns the command's keys.
    MenuOnly
};

// One row describes one action. The rows are filled by position, so a field added in the middle or
// moved shifts the meaning of the values in each row of the table. Text, status tip, slot and icon
// may be null, and createActions or translated handles each of those cases.
struct CommandSpec
{
    // Used twice: with the context to find the key command, and alone as the key in m_actions. The
    // name must therefore be unique over the whole table, even between contexts, or a later row
    // would hide an earlier one from the menus and from commandAction.
    const char *name;
    // Tells findKeyAction and createAction which group of key commands the name belongs to. It is
    // not kept in m_actions.
    int context;
    // The untranslated source text. QT_TRANSLATE_NOOP only marks it for the translation tools; the
    // lookup happens when the action is made. Null, as for "WrapUnwrap", gives an action with an
    // empty text.
    const char *text;
    const char *statusTip;
    // A null slot is not a command without effect: createActions turns such a row into a checkable
    // action wired to menuIndexing. A new row therefore needs a slot of its own unless it is meant
    // to switch indexing as well.
    Slot slot;
    // Decides whether the view gets the action by addAction. It does not put the action into a
    // menu; buildMenus names the entries itself, so a new MenuOnly row stays out of reach until it
    // is added there.
    Placing placing;
    // The resource path of the menu icon, or null for none.
    const char *icon;
};

// In the order of the key commands. "IndexingThemes" reaches its slot through
// toggled(bool); the insert-popup commands are view actions too, so that a key
// a user gives them acts in the tree.
const CommandSpec commandSpecs[] = {
    {"AllChildrenAsSibling", kacTree, QT_TRANSLATE_NOOP("LinkListView", "&All Children Up"),
     QT_TRANSLATE_NOOP("LinkListView", "Move all subthemes out"), &LinkListView::menuAllChildrenOut, OnView, nullptr},
    {"AllSiblingsIntoCurrentTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "All &Siblings into"),
     QT_TRANSLATE_NOOP("LinkListView", "Move all siblings into current theme"), &LinkListView::menuAllSiblingsInto,
     OnView, nullptr},
    {"GoToMarkTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Go to &Mark"),
     QT_TRANSLATE_NOOP("LinkListView", "Go to the mark"), &LinkListView::gotoMark, OnView, nullptr},
    {"NextLinkTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Next &Link"),
     QT_TRANSLATE_NOOP("LinkListView", "Go to the next link"), &LinkListView::nextVisualItemLink, OnView, nullptr},
    {"FirstSiblingTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "&First Sibling"),
     QT_TRANSLATE_NOOP("LinkListView", "Go to the first sibling"), &LinkListView::menuGoToFirstSibling, OnView,
     nullptr},
    {"LastSiblingTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Last &Sibling"),
     QT_TRANSLATE_NOOP("LinkListView", "Go to the last sibling"), &LinkListView::menuGoToLastSibling, OnView,
     nullptr},
    {"LastChangedTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Last changed"),
     QT_TRANSLATE_NOOP("LinkListView", "Go to the last changed theme"), &LinkListView::menuGotoLastChangedTheme,
     OnView, nullptr},
    {"IndexingThemes", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Inde&xing"),
     QT_TRANSLATE_NOOP("LinkListView", "Indexing of themes"), nullptr, OnView, nullptr},
    {"ExpandAllThemes", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Expand all"),
     QT_TRANSLATE_NOOP("LinkListView", "Expand all subthemes of current theme"), &LinkListView::menuExpandAll, OnView,
     nullptr},
    {"CollapseAllThemes", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Collapse all"),
     QT_TRANSLATE_NOOP("LinkListView", "Collapse all subthemes of current theme"), &LinkListView::menuCollapseAll,
     OnView, nullptr},
    {"ExchangeMarkLink", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Link <--> Mark"),
     QT_TRANSLATE_NOOP("LinkListView", "Set Link as Mark and rearwards"), &LinkListView::menuExchangeMarkLink, OnView,
     nullptr},
    {"PasteLinkTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Paste &Link"),
     QT_TRANSLATE_NOOP("LinkListView", "Paste link"), &LinkListView::menuPasteLink, OnView, nullptr},
    {"PasteThemesFromClipboard", kacTree, QT_TRANSLATE_NOOP("LinkListView", "&From Clipboard"),
     QT_TRANSLATE_NOOP("LinkListView", "Paste theme(s) from clipboard"), &LinkListView::menuPasteClipboard, OnView,
     nullptr},
    {"CopyThemesToClipboard", kacTree, QT_TRANSLATE_NOOP("LinkListView", "&To Clipboard"),
     QT_TRANSLATE_NOOP("LinkListView", "Copy theme(s) to clipboard"), &LinkListView::menuCopyClipboard, OnView,
     nullptr},
    {"EncryptDecript", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Encrypt"), "",
     &LinkListView::menuEncryptDecriptCurrent, OnView, nullptr},
    {"ForgetPassword", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Forget password"), "",
     &LinkListView::menuForgetPassword, OnView, nullptr},
    {"SelectDeselectTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Select/Deselect"),
     QT_TRANSLATE_NOOP("LinkListView", "Select/Deselect current theme"), &LinkListView::menuSelect, OnView, nullptr},
    {"ClearSelectedThemes", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Clear selection"),
     QT_TRANSLATE_NOOP("LinkListView", "Clear selection"), &LinkListView::menuClearSelection, OnView, nullptr},
    {"MoveThemesLeft", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Move &Left"),
     QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) to 1 level left"), &LinkListView::menuMove_Left, OnView,
     nullptr},
    {"MoveThemesRight", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Move &Right"),
     QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) to 1 level right"), &LinkListView::menuMove_Right, OnView,
     nullptr},
    {"MoveThemesAbove", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Move &Up"),
     QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) up"), &LinkListView::menuMove_Up, OnView, nullptr},
    {"MoveThemesBelow", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Move &Down"),
     QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) down"), &LinkListView::menuMove_Down, OnView, nullptr},
    {"ScrollLeft", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Scroll Left"),
     QT_TRANSLATE_NOOP("LinkListView", "Scroll left"), &LinkListView::menuScroll_Left, OnView, nullptr},
    {"AlternateMoveThemesLeft", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Move &Left"),
     QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) to 1 level left"), &LinkListView::menuAltMove_Left, OnView,
     nullptr},
    {"AlternateMoveThemesRight", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Move &Right"),
     QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) to 1 level right"), &LinkListView::menuAltMove_Right, OnView,
     nullptr},
    {"AlternateMoveThemesAbove", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Move &Up"),
     QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) up"), &LinkListView::menuMove_Up, OnView, nullptr},
    {"AlternateMoveThemesBelow", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Move &Down"),
     QT_TRANSLATE_NOOP("LinkListView", "Move theme(s) down"), &LinkListView::menuMove_Down, OnView, nullptr},
    {"ScrollRight", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Scroll Right"),
     QT_TRANSLATE_NOOP("LinkListView", "Scroll right"), &LinkListView::menuScroll_Right, OnView, nullptr},
    {"ScrollUp", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Scroll Up"),
     QT_TRANSLATE_NOOP("LinkListView", "Scroll up"), &LinkListView::menuScroll_Up, OnView, nullptr},
    {"ScrollDown", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Scroll Down"),
     QT_TRANSLATE_NOOP("LinkListView", "Scroll dn"), &LinkListView::menuScroll_Down, OnView, nullptr},
    {"InsertThemeAbove", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Insert &Up"),
     QT_TRANSLATE_NOOP("LinkListView", "Insert a new theme above the current theme"),
     &LinkListView::menuTreeInsert_Up, OnView, nullptr},
    {"InsertThemeBelow", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Insert &Down"),
     QT_TRANSLATE_NOOP("LinkListView", "Insert a new theme down the current theme"),
     &LinkListView::menuTreeInsert_Dn, OnView, nullptr},
    {"InsertIntoCurrentTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Insert &into"),
     QT_TRANSLATE_NOOP("LinkListView", "Insert a new theme into the current theme"),
     &LinkListView::menuTreeInsert_Into, OnView, nullptr},
    {"DeleteForever", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Delete forever"),
     QT_TRANSLATE_NOOP("LinkListView", "Delete theme(s) forever"), &LinkListView::menuDeleteNoTrash, OnView,
     nullptr},
    {"InsertOrdinar", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Ordinar"), nullptr,
     &LinkListView::pmTreeInsert_Ordinar, OnView, nullptr},
    {"InsertLink", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Link (into, bottom)"), nullptr,
     &LinkListView::pmTreeInsert_Link, OnView, nullptr},
    {"InsertLinkIntoTop", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Into, top"), nullptr,
     &LinkListView::pmTreeInsert_LinkIntoTop, OnView, nullptr},
    {"InsertLinkIntoBottom", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Into, bottom"), nullptr,
     &LinkListView::pmTreeInsert_LinkIntoBottom, OnView, nullptr},
    {"InsertLinkAbove", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Above"), nullptr,
     &LinkListView::pmTreeInsert_LinkAbove, OnView, nullptr},
    {"InsertLinkBelow", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Below"), nullptr,
     &LinkListView::pmTreeInsert_LinkBelow, OnView, nullptr},
    {"ShowParentTheme", kacTree, QT_TRANSLATE_NOOP("LinkListView", "Show parent"),
     QT_TRANSLATE_NOOP("LinkListView", "Show parent of current theme (Middle mouse button)"),
     &LinkListView::menuShowParentTheme, OnView, nullptr},

    // The common commands: one shortcut setting serves the tree and the editors.
    {"Edit", kacWidget, QT_TRANSLATE_NOOP("LinkListView", "&Edit Name"),
     QT_TRANSLATE_NOOP("LinkListView", "Edit the name of the theme"), &LinkListView::menuEditThemeName, OnView,
     nullptr},
    {"Cut", kacWidget, QT_TRANSLATE_NOOP("LinkListView", "C&ut"), QT_TRANSLATE_NOOP("LinkListView", "Cut theme(s)"),
     &LinkListView::menuCut, OnView, nullptr},
    {"Delete", kacWidget, QT_TRANSLATE_NOOP("LinkListView", "Delete"),
     QT_TRANSLATE_NOOP("LinkListView", "Delete theme(s)"), &LinkListView::menuDelete, OnView, nullptr},
    {"Paste", kacWidget, QT_TRANSLATE_NOOP("LinkListView", "&Paste"),
     QT_TRANSLATE_NOOP("LinkListView", "Paste theme(s)"), &LinkListView::menuPaste, OnView, nullptr},
    {"Copy", kacWidget, QT_TRANSLATE_NOOP("LinkListView", "&Copy"),
     QT_TRANSLATE_NOOP("LinkListView", "Copy theme(s)"), &LinkListView::menuCopy, OnView, nullptr},
    {"SelectAll", kacWidget, QT_TRANSLATE_NOOP("LinkListView", "Select all children"),
     QT_TRANSLATE_NOOP("LinkListView", "Select all children of current theme"), &LinkListView::menuSelectAllChildren,
     OnView, nullptr},
    {"WrapUnwrap", kacWidget, nullptr, nullptr, &LinkListView::toggleLineWrap, OnView, nullptr},

    // The main window's commands that the context menu offers.
    {"ClearTrashTheme", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "Clear Trash"), nullptr,
     &LinkListView::menuClearTrash, MenuOnly, nullptr},
    {"SetAsPlainText", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "Plain text"), nullptr,
     &LinkListView::pressPlain, MenuOnly, ":/Plain"},
    {"ThemeAsRichText", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "Rich text"), nullptr,
     &LinkListView::pressRich, MenuOnly, ":/Rich"},
    {"SetAsHTMLText", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "HTML"), nullptr, &LinkListView::pressHtml,
     MenuOnly, ":/Html"},
    {"ThemeAsTable", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "Table"), nullptr, &LinkListView::pressTable,
     MenuOnly, ":/Table"},
    {"SaveBranchOrdinar", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "Ordinar..."), nullptr,
     &LinkListView::menuSaveOrdinar, MenuOnly, nullptr},
    {"SaveBranchForRelease", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "For release..."), nullptr,
     &LinkListView::menuSaveRelease, MenuOnly, nullptr},
    {"SaveOnlyDescription", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "Only current text..."), nullptr,
     &LinkListView::menuSaveOnly1Description, MenuOnly, nullptr},
    {"SaveBranchWithResolveLinks", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "Resolve links..."), nullptr,
     &LinkListView::menuSaveResolveLinks, MenuOnly, nullptr},
    {"ViewWholeBranch", kacMainWindow, QT_TRANSLATE_NOOP("LinkListView", "View Whole Branch"), nullptr,
     &LinkListView::menuWhollyBranch, MenuOnly, nullptr},
    {"CopyWholeBranchAsCppFunctionToClipboard", kacMainWindow,
     QT_TRANSLATE_NOOP("LinkListView", "Copy whole branch as cpp-function to clipboard"), nullptr,
     &LinkListView::menuBranchAsCppToClipboard, MenuOnly, nullptr},
};

// Looks a table text up at run time. The context given here must stay the same as the one in the
// QT_TRANSLATE_NOOP marks, since Qt searches by context and source text together and returns the
// source text when it finds no match.
QString translated(const char *text)
{
    return text ? QCoreApplication::translate("LinkListView", text) : QString();
}

} // namespace

// Makes the action for one command and enters it in m_actions. Both ways of making it yield a
// QmrAction, although the return type is QAction; createActions relies on this when it casts the
// result to set an icon. The key command is searched by name and context together, so a name
// registered only in another context counts as not found.
QAction *LinkListView::makeCommandAction(const QString &name, int context, const QString &text,
                                         const QString &statusTip)
{
    // A view made before the commands are registered (the settings file's
    // invisible view at start-up), or without the main window's commands,
    // has actions without keys.
    QmrAction *action = findKeyAction(name, context) ? createAction(this, name, context) : new QmrAction(text, this);
    // createAction is given no text, so an action with a key command gets the tree's wording here.
    // For the action made without one this repeats the constructor's text.
    action->setText(text);
    action->setStatusTip(statusTip);
    // From here on the action is found by its name alone, without the context.
    m_actions.insert(name, action);
    return action;
}

// Turns each table row into an action: make and register it, give it an icon, connect it, then add
// it to the view if the row says so. It has to run before buildMenus, which takes its entries from
// m_actions. For example, "SetAsPlainText" gets the icon ":/Plain" and is connected to pressPlain,
// but as MenuOnly it is not added to the view.
void LinkListView::createActions()
{
    for (const CommandSpec &spec : commandSpecs) {
        const QString name = QLatin1String(spec.name);
        QAction *action = makeCommandAction(name, spec.context, translated(spec.text), translated(spec.statusTip));
        // The cast is unchecked. It holds because makeCommandAction makes nothing but QmrAction
        // objects; a plain QAction returned from there would make this call undefined behaviour.
        if (spec.icon)
            static_cast<QmrAction *>(action)->setIcon(QLatin1String(spec.icon));
        // The slots take no argument, so the checked state that triggered(bool) carries is
        // dropped.
        if (spec.slot) {
            connectAssert(bool(connect(action, &QAction::triggered, this, spec.slot)), 0, spec.name);
        } else {
            // The action must be checkable for toggled to report a change. Unlike triggered,
            // toggled is also emitted when code calls setChecked with a new state, so menuIndexing
            // runs then too, not only after a user's choice.
            action->setCheckable(true);
            connectAssert(bool(connect(action, &QAction::toggled, this, &LinkListView::menuIndexing)), 0,
                          "LinkListView::menuIndexing");
        }
        // A menu entry alone does not tie an action's shortcut to the tree; being among the view's
        // own actions does.
        if (spec.placing == OnView)
            addAction(action);
    }
    // Kept because contextMenuEvent shows or hides this entry each time the menu opens. It uses
    // the pointer without a null test, so the row "ClearTrashTheme" must stay in the table under
    // that name.
    m_clearTrashAction = m_actions.value(QStringLiteral("ClearTrashTheme"));
}

// Gives null for a name that is not in the table, so callers test the result, as menuPaste does
// before it enables or disables "InsertOrdinar".
QAction *LinkListView::commandAction(const QString &name) const
{
    return m_actions.value(name, nullptr);
}

// Builds both menus from the actions in m_actions. The menus share these objects with the view, so
// a state set on an action counts everywhere: when menuPaste disables "InsertOrdinar", the popup
// entry is greyed and its key stops acting too. A second call would make new menus while the old
// ones live on as children of the view.
void LinkListView::buildMenus()
{
    // The names are plain strings that the compiler cannot check against the table. A misspelt one
    // finds a null action, and the entry is missing from the menu.
    const auto add = [this](QMenu *menu, const char *name) { menu->addAction(m_actions.value(QLatin1String(name))); };
    // The view is the parent and deletes the menu with itself; the submenus made by addMenu belong
    // to their menu.
    m_contextMenu = new QMenu(this);
    // Built in for good, but visible only when the menu opens on the Trash.
    add(m_contextMenu, "ClearTrashTheme");
    QMenu *setAs = m_contextMenu->addMenu(createIcon(QStringLiteral(":/ThemeView")), tr("Set as"));
    // The order of the names here is the order of the entries; the order in the table has no
    // influence.
    for (const char *name : {"SetAsPlainText", "ThemeAsRichText", "SetAsHTMLText", "ThemeAsTable"})
        add(setAs, name);
    QMenu *insert = m_contextMenu->addMenu(tr("New"));
    for (const char *name : {"InsertThemeAbove", "InsertIntoCurrentTheme", "InsertThemeBelow"})
        add(insert, name);
    // The "Alternate..." commands are left to their keys: they carry the same texts as these four,
    // so the submenu would show each entry twice.
    QMenu *move = m_contextMenu->addMenu(tr("Move"));
    for (const char *name : {"MoveThemesLeft", "MoveThemesRight", "MoveThemesAbove", "MoveThemesBelow"})
        add(move, name);
    QMenu *save = m_contextMenu->addMenu(tr("Save branch"));
    for (const char *name :
         {"SaveBranchOrdinar", "SaveBranchForRelease", "SaveOnlyDescription", "SaveBranchWithResolveLinks"})
        add(save, name);
    m_contextMenu->addSeparator();
    // This group mixes common and tree commands, which works because the lookup ignores the
    // context. "Paste" moves the themes at once when a cut is pending; otherwise, with a copied
    // theme, it opens m_insertPopup.
    for (const char *name : {"Delete", "DeleteForever", "Cut", "Copy", "Paste", "CopyThemesToClipboard",
                             "PasteThemesFromClipboard"})
        add(m_contextMenu, name);
    m_contextMenu->addSeparator();
    for (const char *name : {"AllChildrenAsSibling", "AllSiblingsIntoCurrentTheme", "GoToMarkTheme", "NextLinkTheme",
                             "ViewWholeBranch", "CopyWholeBranchAsCppFunctionToClipboard"})
        add(m_contextMenu, name);

    // menuPaste shows this popup below the name of the current theme. Its entries end in pasteAs,
    // whose code holds a link flag in the lowest bit and the place above it. "InsertLinkAbove"
    // passes 7: 7 & 1 is 1, so links are made, and 7 >> 1 gives place 3. "InsertOrdinar" passes 0
    // and pastes the text of the copy buffer.
    m_insertPopup = new QMenu(this);
    // Set anew by menuPaste before the popup opens: disabled when a single copied theme is itself
    // a link, enabled when marked themes were copied.
    add(m_insertPopup, "InsertOrdinar");
    add(m_insertPopup, "InsertLink");
    // "InsertLink" above uses code 1, which is place 0. The four entries here use 3, 5, 7 and 9,
    // which are places 1 to 4 for insertLinks.
    QMenu *links = m_insertPopup->addMenu(tr("Link..."));
    for (const char *name : {"InsertLinkIntoTop", "InsertLinkIntoBottom", "InsertLinkAbove", "InsertLinkBelow"})
        add(links, name);
}

// Makes the row under the menu current before opening it. The slots behind the entries take no
// argument and work on the current theme or the marked ones, so a menu opened on another row would
// act on the wrong theme.
void LinkListView::contextMenuEvent(QContextMenuEvent *event)
{
    // A mouse event comes in the viewport's coordinates; from the keyboard
    // the menu is the current row's.
    const bool byMouse = event->reason() == QContextMenuEvent::Mouse;
    // itemAt finds no item where the click hits empty space. Every reason other than Mouse takes
    // the current row.
    ColorLinkListViewItem *row = byMouse ? asRow(itemAt(event->pos())) : currentVisualItem();
    // Without a theme there is nothing for the entries to act on. The test comes first, so that in
    // this case the handler neither ends a rename nor changes the current row.
    if (!themeOfRow(row))
        return;
    // An open rename belongs to the row that was current until now, so it is ended before the
    // current row changes.
    finishRename();
    // If the row cannot be made current, the old theme is still the one the commands would use, so
    // no menu is shown.
    if (!setCurrentItem(row))
        return;
    QuillItem *theme = row->quillItem();
    // Set on every opening, because the action keeps the visibility of the last one.
    m_clearTrashAction->setVisible(theme && theme->isTrash());
    // Worked out after the row has become current, since that may scroll the tree. visualItemRect
    // is in viewport coordinates: a row at left 0, top 40, 200 wide and 20 high has its centre at
    // (99, 49), and with the viewport at (300, 200) on the screen the menu opens at (399, 249).
    const QPoint at = byMouse ? event->globalPos() : viewport()->mapToGlobal(visualItemRect(row).center());
    // popup returns at once, unlike exec, so this handler has ended by the time an entry is chosen
    // and its slot runs.
    m_contextMenu->popup(at);
}
