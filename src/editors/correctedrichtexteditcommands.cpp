// How the rich editor builds its commands, its "Rich" menu, its toolbar with
// the grouped buttons and the dictionary combo, and its context menu, and
// how it refreshes their icons.

#include "correctedrichtextedit.h"

#include "applicationservices.h"
#include "editorcommands.h"
#include "keyaction.h"
#include "links.h"
#include "mycombobox.h"
#include "qmr.h"
#include "qmraction.h"
#include "qmrtoolbar.h"
#include "qmyboxlayout.h"
#include "textutils.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

namespace {

const int defaultTabTenths = 30;
const int cursorPixels = 2;
// The side at scale 1; updateFace multiplies it by the interface scale.
const int toolBarIconSide = 16;
// The object name that makes buildToolBar set up the read-only spell window form of the editor.
const QLatin1String spellWindowName("Spell");

using Command = CorrectedRichTextEdit::Command;

// One command as plain static text, translated only when it is used. A null statusTip means that
// no tip is set; a null slot would leave the action disabled and unconnected.
struct CommandRow
{
    Command command;
    const char *name;
    const char *icon;
    const char *text;
    const char *statusTip;
    const char *slot;
};

// QT_TRANSLATE_NOOP only marks a text for the translation tools, and its context has to equal the
// one in trRich or the translation is not found. SLOT() yields a string, so a renamed slot still
// compiles here and fails only when it is connected. The texts and icons of Optimize and Spell are
// starting values that updateToggleActions replaces.
const CommandRow commandRows[] = {
    {Command::Left, "RichLeft", ":/TextLeft", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Left"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Left alignment"), SLOT(menuAlignLeft())},
    {Command::Right, "RichRight", ":/TextRight", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Right"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Right alignment"), SLOT(menuAlignRight())},
    {Command::Center, "RichCenter", ":/TextCenter", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Center"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Center alignment"), SLOT(menuAlignCenter())},
    {Command::Image, "RichImage", ":/Image", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Picture"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Picture"), SLOT(menuImage())},
    {Command::IntegrateImage, "RichIntegrateImage", ":/IntegratePicture",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Integrate"), QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Integrate"),
     SLOT(menuIntegrateImage())},
    {Command::SeparateImage, "RichSeparateImage", ":/SeparatePicture",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Separate"), QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Separate"),
     SLOT(menuSeparateImage())},
    {Command::Url, "RichUrl", ":/Url", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "URL"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "URL"), SLOT(menuURL())},
    {Command::DelUrl, "RichDelUrl", ":/DelUrl", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Delete URLs"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Delete URLs"), SLOT(menuClearURLs())},
    {Command::LinesToBlocks, "RichLinesToBlocks", ":/LinesToBlocks",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Lines to blocks"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Lines to blocks"), SLOT(menuLinesToBlocks())},
    {Command::LinesTo1Block, "RichLinesTo1Block", ":/LinesToOneBlock",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Lines to one block"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Lines to one block"), SLOT(menuLinesTo1Block())},
    {Command::StyleToMemory, "RichStyleToMemory", ":/StyleToMemory",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Style to memory"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Style to memory"), SLOT(menuMemoryTo())},
    {Command::StyleFromMemory, "RichStyleFromMemory", ":/StyleFromMemory",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Style from memory"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Style from memory"), SLOT(menuMemoryFrom())},
    {Command::Color, "RichColor", ":/TextColor", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Color"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Color"), SLOT(menuColor())},
    {Command::Underline, "RichUnderline", ":/TextUnder", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Underline"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Underline"), SLOT(menuUnderline())},
    {Command::Italic, "RichItalic", ":/TextItalic", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Italic"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Italic"), SLOT(menuItalic())},
    {Command::Bold, "RichBold", ":/TextBold", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Bold"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Bold"), SLOT(menuBold())},
    {Command::Sub, "RichSub", ":/TextSub", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Sub"), nullptr,
     SLOT(menuInsertTagSub())},
    {Command::Sup, "RichSup", ":/TextSup", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Super"), nullptr,
     SLOT(menuInsertTagSup())},
    {Command::Small, "RichSmall", ":/TextSmall", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Small"), nullptr,
     SLOT(menuInsertTagSmall())},
    {Command::Big, "RichBig", ":/TextBig", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Big"), nullptr,
     SLOT(menuInsertTagBig())},
    {Command::Mono, "RichMono", ":/TextMono", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Monospace"), nullptr,
     SLOT(menuInsertTagTT())},
    {Command::Strike, "RichStrike", ":/TextStrike", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Strike"), nullptr,
     SLOT(menuInsertTagS())},
    {Command::BUI, "RichBUI", ":/TextBUI", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "U, I, B, ..."),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "U, I, B, ..."), SLOT(menu_clear_BUI())},
    {Command::Optimize, "RichOptimize", ":/OptimizeOff",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Disable optimization"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Disable optimization. Now optimization ON"),
     SLOT(menuOptimizeToggle())},
    {Command::BackColor, "RichBackColor", ":/TextBkColor", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Rear color"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Rear color"), SLOT(menuBackColor())},
    {Command::Font, "RichFont", ":/SelectFont", QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Font"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Font"), SLOT(menuFont())},
    {Command::ClearFormat, "RichClearFormat", ":/TextClearFormat",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Clear format"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Clear format"), SLOT(menuClearFormat())},
    {Command::BlockAttributes, "RichBlockAttributes", ":/Settings",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Block attributes"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Block attributes"), SLOT(menuProperties())},
    {Command::SpellAll, "RichSpellAll", ":/SpellAll",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Check the spelling of all words"), nullptr, SLOT(menuSpellAll())},
    {Command::Spell, "RichSpell", ":/SpellIsOff",
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Enable the spelling of current word"),
     QT_TRANSLATE_NOOP("CorrectedRichTextEdit",
                       "Enable spell checking. Now spell checking is disabled"),
     SLOT(menuSpellToggle())},
};

// The commands whose icons a change of the face sets again.
const Command refreshedIcons[] = {
    Command::Left,          Command::Right,          Command::Center,      Command::LinesToBlocks,
    Command::LinesTo1Block, Command::Color,          Command::Underline,   Command::Italic,
    Command::Bold,          Command::BUI,            Command::Sub,         Command::Sup,
    Command::Small,         Command::Big,            Command::Mono,        Command::Strike,
    Command::Url,           Command::DelUrl,         Command::Image,       Command::IntegrateImage,
    Command::SeparateImage, Command::BackColor,      Command::Font,        Command::ClearFormat,
    Command::BlockAttributes, Command::SpellAll,
};

// Searches the table in order. A command without a row gets the first row, Left, so the returned
// reference is valid in any case, but a new command needs its row to show its own icon.
const CommandRow &rowOf(Command command)
{
    for (const CommandRow &row : commandRows) {
        if (row.command == command)
            return row;
    }
    return commandRows[0];
}

// Looks the text up at the time of the call, since the table is built before a translator can be
// installed.
QString trRich(const char *text)
{
    return QCoreApplication::translate("CorrectedRichTextEdit", text);
}

} // namespace

// Sets the editor up in a fixed order: first the spell window mode and the owner, which decide
// what is built, then the commands, then the signal connections, and last the state. Both
// objectName and owner may be null; without an owner, one is looked for among the parents.
void CorrectedRichTextEdit::buildToolBar(const char *objectName, int waitingTime, QObject *owner)
{
    m_spellWindowMode = objectName && spellWindowName == QLatin1String(objectName);
    if (m_spellWindowMode) {
        // Has to be set before buildRichCommands, which ends by showing this state in the Spell
        // action and the combo.
        m_spellEnabled = true;
        setReadOnly(true);
    }
    m_ownerWindow = owner ? owner : dynamic_cast<QObject *>(parentQuillhall(this));
    setEditorTabStop(this, defaultTabTenths);
    setCursorWidth(cursorPixels);
    m_waitTimer.setSingleShot(true);

    // Tells whether the window found above really holds this editor. If it does not, the editor
    // gets the base edit commands itself.
    const bool inOwnerWindow = belongsToWindow(this, dynamic_cast<QWidget *>(m_ownerWindow.data()));
    // In its own window the window's commands serve the editor.
    if (!inOwnerWindow)
        addBaseEditCommands(this, true, 23027, true);
    // Otherwise there are no rich actions, menu or toolbar, which is why updateFace and
    // updateToggleActions test each of these before use.
    if (owner || inOwnerWindow || m_spellWindowMode)
        buildRichCommands();

    addEditorCommand(this, "WrapUnwrap", kacWidget, SLOT(toggleLineWrap()), 23038);
    // The connections are made once for each call, so a second call on the same editor would run
    // these slots twice for each signal.
    connectAssert(bool(connect(&m_waitTimer, &QTimer::timeout, this, &CorrectedRichTextEdit::onWaitSetTextTimer)),
                  15031, "a004");
    connectAssert(bool(connect(this, &RichTextEditBase::textChangedTRUE, this,
                               &CorrectedRichTextEdit::realizeReadOnly)),
                  15035, "a005");
    connectAssert(bool(connect(this, &QTextEdit::cursorPositionChanged, this,
                               &CorrectedRichTextEdit::cursorPositionChangedSlot)),
                  15032, "CTE001");
    connectAssert(bool(connect(verticalScrollBar(), &QScrollBar::sliderMoved, this,
                               &CorrectedRichTextEdit::scrollPositionChangedSlot)),
                  15033, "CTE002");

    // The state is reset after the set-up, so whatever the steps above did to these flags is
    // dropped. The style memory starts as a copy of the format at the cursor, the same one that is
    // kept as the empty style.
    m_waitingTime = waitingTime;
    m_formattingInProgress = false;
    m_pendingText.clear();
    QTextCursor cursor = QTextEdit::textCursor();
    m_emptyStyle = wordCharFormat(cursor);
    m_styleMemory = m_emptyStyle;
    m_textPending = false;
    m_touched = false;
    m_pending.clear();
    m_modified = false;
}

// The order matters: the actions come first, because the group buttons, the toolbar and the menu
// all fetch them through commandAction. The same action object serves the button, the menu and the
// shortcut, so a change of its icon, text or enabled state shows in all of them.
void CorrectedRichTextEdit::buildRichCommands()
{
    m_dictionaryCombo = new MyComboBox(this);
    m_dictionaryCombo->setMinimumWidth(50);
    m_dictionaryCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_dictionaryCombo->setToolTip(tr("Select spelling dictionary"));
    // Return in the combo gives the keyboard back to the text.
    connectAssert(bool(connect(m_dictionaryCombo.data(), &MyComboBox::returnPressed, this,
                               [this] { setFocus(); })),
                  0, "CurrentSpellingDictCombo returnPressed()");
    // Several dictionaries are typed into it, separated by ",".
    m_dictionaryCombo->setEditable(true);
    // A typed list such as "a,b" stays in the edit field and is not added to the combo as an item
    // of its own.
    m_dictionaryCombo->setInsertPolicy(QComboBox::NoInsert);
    connectAssert(bool(connect(m_dictionaryCombo.data(), &MyComboBox::userSelectItem, this,
                               &CorrectedRichTextEdit::dictChanged)),
                  0, "CurrentSpellingDictCombo userSelectItem()");
    addEditorCommand(this, "RichChangeSpellingDict", kacRichEdit, SLOT(gotoDict()), 0);

    // These two are created ahead of the rest. The next loop finds them already in m_actions and
    // only fills in their icon and text.
    for (const Command first : {Command::SpellAll, Command::Spell}) {
        const CommandRow &row = rowOf(first);
        m_actions[int(first)] = createAction(this, QLatin1String(row.name), kacRichEdit);
    }
    for (const CommandRow &row : commandRows) {
        // A reference to the array element, so that the assignments below land in m_actions.
        QmrAction *&action = m_actions[int(row.command)];
        if (!action)
            action = createAction(this, QLatin1String(row.name), kacRichEdit);
        // The placeholder is not kept: a null in m_actions tells the helpers and loops below to
        // leave the command out of buttons, bar and menu.
        if (action == dummyAction()) {
            action = nullptr;
            continue;
        }
        action->setIcon(QLatin1String(row.icon));
        action->setText(trRich(row.text));
        action->setEnabled(row.slot != nullptr);
        // Added to the editor itself, the action answers its shortcut there even when neither bar
        // nor menu shows it.
        addAction(action);
    }

    m_richMenu = new QMenu(tr("Rich"), this);
    m_richToolBar = new QMRToolBar(tr("Rich"));
    // Unlike the title, the object name is not translated, so it can identify the toolbar in every
    // language.
    m_richToolBar->setObjectName(QStringLiteral("Format"));
    // The second argument is the command that a plain click on the button runs at first; it need
    // not be the first of the list, as the Special and Additional buttons show.
    m_alignButton = makeGroupButton({Command::Left, Command::Right, Command::Center}, Command::Left);
    m_picturesButton =
        makeGroupButton({Command::Image, Command::IntegrateImage, Command::SeparateImage}, Command::Image);
    m_linksButton = makeGroupButton({Command::Url, Command::DelUrl}, Command::Url);
    m_linesButton = makeGroupButton({Command::LinesToBlocks, Command::LinesTo1Block}, Command::LinesToBlocks);
    m_specialButton = makeGroupButton(
        {Command::Sub, Command::Sup, Command::Small, Command::Big, Command::Mono, Command::Strike}, Command::Big);
    m_additionalButton = makeGroupButton({Command::Color, Command::BackColor, Command::Font, Command::StyleToMemory,
                                          Command::StyleFromMemory},
                                         Command::Font);

    addEditorCommand(this, "TabBlock", kacRichEdit, SLOT(tabBlocks()), 0);
    addEditorCommand(this, "BacktabBlock", kacRichEdit, SLOT(backtabBlocks()), 0);
    addEditorCommand(this, "UpMargine", kacRichEdit, SLOT(moveMarginsUp()), 0);
    addEditorCommand(this, "DownMargine", kacRichEdit, SLOT(moveMarginsDown()), 0);

    // A second pass over the table adds the tips and the connections. The buttons made in between
    // need no refresh, since they hold the same action objects.
    for (const CommandRow &row : commandRows) {
        QmrAction *action = m_actions[int(row.command)];
        if (!action)
            continue;
        if (row.statusTip)
            action->setStatusTip(trRich(row.statusTip));
        if (row.slot)
            action->connectTriggered(this, row.slot);
    }

    m_richToolBar->setIconSize(QSize(toolBarIconSide, toolBarIconSide));
    m_richToolBar->addWidget(m_dictionaryCombo, true);
    // Skips commands that have no action, so the calls below can name each command without a test.
    const auto addToBar = [this](Command command) {
        if (QmrAction *action = commandAction(command))
            m_richToolBar->addAction(action);
    };
    // The order of the calls is the order on the bar. In the spell window the bar has just the
    // combo, which was added above for both cases.
    if (!m_spellWindowMode) {
        addToBar(Command::Spell);
        addToBar(Command::SpellAll);
        m_richToolBar->addWidget(m_alignButton);
        m_richToolBar->addWidget(m_linesButton);
        addToBar(Command::BlockAttributes);
        m_richToolBar->addSeparator();
        addToBar(Command::Underline);
        addToBar(Command::Italic);
        addToBar(Command::Bold);
        m_richToolBar->addWidget(m_additionalButton);
        m_richToolBar->addSeparator();
        addToBar(Command::BUI);
        addToBar(Command::ClearFormat);
        m_richToolBar->addSeparator();
        m_richToolBar->addWidget(m_linksButton);
        m_richToolBar->addWidget(m_picturesButton);
        m_richToolBar->addSeparator();
        m_richToolBar->addWidget(m_specialButton);
        addToBar(Command::Optimize);
    } else {
        // Only the combo shows; the buttons go with the toolbar.
        for (QToolButton *button : {m_alignButton, m_picturesButton, m_linksButton, m_linesButton, m_specialButton,
                                    m_additionalButton})
            button->setParent(m_richToolBar);
    }

    // The menu takes the action without owning it; the one on the toolbar is the same object.
    const auto addToMenu = [this](QMenu *menu, Command command) {
        if (QmrAction *action = commandAction(command))
            menu->addAction(action);
    };
    // Captures by reference are enough because the helper is called only inside this method. A
    // submenu is created even if none of its commands has an action.
    const auto addSubmenu = [&](const QString &title, std::initializer_list<Command> commands) {
        QMenu *submenu = m_richMenu->addMenu(title);
        for (const Command command : commands)
            addToMenu(submenu, command);
    };
    addSubmenu(tr("Alignment"), {Command::Left, Command::Right, Command::Center});
    addToMenu(m_richMenu, Command::Spell);
    addToMenu(m_richMenu, Command::LinesToBlocks);
    addToMenu(m_richMenu, Command::LinesTo1Block);
    addToMenu(m_richMenu, Command::BlockAttributes);
    m_richMenu->addSeparator();
    addToMenu(m_richMenu, Command::Underline);
    addToMenu(m_richMenu, Command::Italic);
    addToMenu(m_richMenu, Command::Bold);
    addSubmenu(tr("Additional"), {Command::Color, Command::BackColor, Command::Font, Command::StyleToMemory,
                                  Command::StyleFromMemory});
    m_richMenu->addSeparator();
    addToMenu(m_richMenu, Command::BUI);
    addToMenu(m_richMenu, Command::ClearFormat);
    m_richMenu->addSeparator();
    addToMenu(m_richMenu, Command::Url);
    addToMenu(m_richMenu, Command::DelUrl);
    addSubmenu(tr("Pictures"), {Command::Image, Command::IntegrateImage, Command::SeparateImage});
    m_richMenu->addSeparator();
    addSubmenu(tr("Special"),
               {Command::Sup, Command::Sub, Command::Big, Command::Small, Command::Strike, Command::Mono});
    addToMenu(m_richMenu, Command::Optimize);
    // The table describes Optimize as switched on and Spell as switched off. This call brings both
    // actions and the combo in line with the actual flags, for example in the spell window, where
    // spelling is on.
    updateToggleActions();
}

// The button is made without a parent; the caller has to put it on the toolbar or give it one. It
// must run after the actions exist and after their enabled state is set, because that state picks
// the default.
QToolButton *CorrectedRichTextEdit::makeGroupButton(std::initializer_list<Command> commands, Command firstDefault)
{
    auto *button = new QToolButton;
    // A click on the button runs the default action, and the arrow beside it opens the list of the
    // others.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    QmrAction *fallback = nullptr;
    for (const Command command : commands) {
        QmrAction *action = commandAction(command);
        if (!action)
            continue;
        button->addAction(action);
        // Remembers the first enabled action in list order, as a stand-by for the default.
        if (!fallback && action->isEnabled())
            fallback = action;
    }
    // A default that stands in disabled would disable the whole button.
    QmrAction *first = commandAction(firstDefault);
    // If Url is disabled or has no action and DelUrl is enabled, DelUrl becomes the default. If
    // both are disabled, Url is taken after all, so the button still has an icon. With no action
    // at all the button gets no default.
    if (first && first->isEnabled())
        button->setDefaultAction(first);
    else if (fallback)
        button->setDefaultAction(fallback);
    else if (first)
        button->setDefaultAction(first);
    return button;
}

// The comparison keeps Count, which is no command, from reading past the array. The result may
// also be null for a command whose action was dropped, so callers have to test it.
QmrAction *CorrectedRichTextEdit::commandAction(Command command) const
{
    return command < Command::Count ? m_actions[int(command)] : nullptr;
}

// Must agree with the lists given to makeGroupButton: a command moved to another group has to be
// moved here too. Commands outside the groups, such as Underline or Optimize, give null.
QToolButton *CorrectedRichTextEdit::groupButton(Command command) const
{
    switch (command) {
    case Command::Left:
    case Command::Right:
    case Command::Center:
        return m_alignButton;
    case Command::Image:
    case Command::IntegrateImage:
    case Command::SeparateImage:
        return m_picturesButton;
    case Command::Url:
    case Command::DelUrl:
        return m_linksButton;
    case Command::LinesToBlocks:
    case Command::LinesTo1Block:
        return m_linesButton;
    case Command::Sub:
    case Command::Sup:
    case Command::Small:
    case Command::Big:
    case Command::Mono:
    case Command::Strike:
        return m_specialButton;
    case Command::Color:
    case Command::BackColor:
    case Command::Font:
    case Command::StyleToMemory:
    case Command::StyleFromMemory:
        return m_additionalButton;
    default:
        return nullptr;
    }
}

// There is a single toolbar, so the argument is ignored.
QMRToolBar *CorrectedRichTextEdit::toolBar(int) const
{
    return m_richToolBar;
}

// The text names what a click will do, and the status tip adds the present state. The icons
// differ: that of Optimize follows the coming action, OptimizeOff while it is on, whereas that of
// Spell follows the present state, SpellIsOn while it is on. Has to be called after each change of
// either flag.
void CorrectedRichTextEdit::updateToggleActions()
{
    if (QmrAction *optimize = commandAction(Command::Optimize)) {
        if (m_optimizeEnabled) {
            optimize->setIcon(QStringLiteral(":/OptimizeOff"));
            optimize->setText(tr("Disable optimization"));
            optimize->setStatusTip(tr("Disable optimization. Now optimization ON"));
        } else {
            optimize->setIcon(QStringLiteral(":/OptimizeOn"));
            optimize->setText(tr("Enable optimization"));
            optimize->setStatusTip(tr("Enable optimization. Now optimization OFF"));
        }
    }
    if (QmrAction *spell = commandAction(Command::Spell)) {
        if (m_spellEnabled) {
            spell->setIcon(QStringLiteral(":/SpellIsOn"));
            spell->setText(tr("Disable spell"));
            spell->setStatusTip(tr("Disable spell checking. Now spell checking is enabled"));
        } else {
            spell->setIcon(QStringLiteral(":/SpellIsOff"));
            spell->setText(tr("Enable the spelling of current word"));
            spell->setStatusTip(tr("Enable spell checking. Now spell checking is disabled"));
        }
    }
    // A dictionary can be chosen only while spelling is on.
    if (m_dictionaryCombo)
        m_dictionaryCombo->setEnabled(m_spellEnabled);
}

// Brings fonts, sizes and icons up to date after a change of the interface's look. It can be
// called on an editor without rich commands, as each part is tested first.
void CorrectedRichTextEdit::updateFace()
{
    if (m_dictionaryCombo)
        m_dictionaryCombo->setFont(QApplication::font());
    if (m_richToolBar) {
        // At a scale of 1.5 this gives 24; at 1.3 the 20.8 is rounded to 21.
        const int side = qRound(toolBarIconSide * interfaceScale());
        m_richToolBar->setIconSize(QSize(side, side));
    }
    // Four commands of the table are not in this list, because their icons depend on state: the
    // two style memory commands, Optimize and Spell. They are handled by the calls at the end, and
    // listing them here would briefly set the table's icon.
    for (const Command command : refreshedIcons) {
        if (QmrAction *action = commandAction(command))
            action->setIcon(QLatin1String(rowOf(command).icon));
    }
    // The names have to be in place before updateMemoryIcons runs. Even places belong to
    // StyleToMemory and odd ones to StyleFromMemory, with the full icons in the second pair.
    m_memoryIconNames[0] = QStringLiteral(":/StyleToMemory");
    m_memoryIconNames[1] = QStringLiteral(":/StyleFromMemory");
    m_memoryIconNames[2] = QStringLiteral(":/StyleToMemoryFull");
    m_memoryIconNames[3] = QStringLiteral(":/StyleFromMemoryFull");
    updateMemoryIcons();
    updateToggleActions();
}

// Extends Qt's standard menu with entries for a link or picture under the point. The caller owns
// the menu and has to see to its deletion.
QMenu *CorrectedRichTextEdit::createContextMenu(const QPoint &position)
{
    // The standard menu wants document coordinates, so the scroll offsets are added: (10, 20) with
    // the text scrolled down by 300 becomes (10, 320). The cursor lookup below takes the
    // unscrolled point.
    const QPoint documentPoint = position + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QMenu *menu = createStandardContextMenu(documentPoint);
    const QTextCursor at = cursorAtPoint(this, position);
    // Each check gets a fresh copy of the cursor, so a move of the probe in the first cannot spoil
    // the second.
    QTextCursor probe = at;
    const bool link = !linkFormatAt(probe).anchorHref().isEmpty();
    probe = at;
    const bool picture = imageFormatAt(probe).isImageFormat();
    const auto addEntry = [&](const char *name, int context, const QString &text, void (CorrectedRichTextEdit::*slot)()) {
        // The action has the menu as parent and goes with it. In place of the placeholder a plain
        // action is made, so that the entry appears anyway and its text and connection are not put
        // on the placeholder.
        QAction *action = createAction(menu, QLatin1String(name), context);
        if (action == dummyAction())
            action = new QAction(menu);
        action->setText(text);
        connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
    };
    // A picture inside a link gets both entries, and both run the same slot.
    if (link)
        addEntry("RichGoToURL", kacRichEdit, tr("Go to URL"), &CorrectedRichTextEdit::openUrlByContext);
    if (picture)
        addEntry("OpenImage", kacBaseEdit, tr("Open image"), &CorrectedRichTextEdit::openUrlByContext);
    if (link || picture) {
        addEntry("CopyPath", kacBaseEdit, tr("Copy path"), &CorrectedRichTextEdit::copyUrlByContext);
        // The slots of these entries take no arguments, so the clicked point is kept in a member
        // for use after the menu has closed.
        m_contextPoint = position;
    }
    return menu;
}

void CorrectedRichTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The mark is removed before the menu is built, so the lookups at the point see the text
    // without it.
    removeSpellMark();
    QMenu *menu = createContextMenu(event->pos());
    // It goes once the chosen entry has run.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once while the menu is still open, so the menu can be neither a local
    // object nor deleted at the end of this method.
    menu->popup(event->globalPos());
}
