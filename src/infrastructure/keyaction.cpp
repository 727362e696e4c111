/*
 * Holds the commands in one list per context and finds them by name or by key sequence. Start-up
 * registration goes through addKeyAction to the constructor, which enters the command in its list.
 * From then on currentKeys is the master copy: the key setters here change it and call
 * updateActions, which pushes it to the bound actions and tooltips.
 * setComponentKeyActionRegistrations has to run before registerAllKeyActions, which calls the
 * stored functions. Context names fill themselves on first use, but group names stay empty until
 * initGroupNames has run.
 */
#include "keyaction.h"

#include "findlightdialog.h"
#include "logdialog.h"
#include "qmr.h"
#include "qmraction.h"
#include "shortcuts.h"

#include <QCoreApplication>
#include <QWidget>

// In addKeyAction this mutes only the report; a look-up that fails still returns null.
bool KeyAction::silentLookups = false;

namespace {

// What the code knows about one context; the row's position in contextRows is the context number.
struct ContextRow
{
    const char *name;
    Qt::ShortcutContext shortcutContext;
};

// Indexed directly by KeyActionContext, so a row must sit at its enum value: kacLeaf is 10 and row
// 10 is "Leaf". The array bound rejects a surplus row but not a forgotten one, which would leave a
// null name at the end.
const ContextRow contextRows[keyActionContextCount] = {
    {"Global", Qt::ApplicationShortcut},
    {"Widget", Qt::WidgetShortcut},
    {"MainWindow", Qt::WindowShortcut},
    {"Tree", Qt::WidgetShortcut},
    {"BaseTree", Qt::WidgetShortcut},
    {"PlainEdit", Qt::WidgetShortcut},
    {"BaseEdit", Qt::WidgetShortcut},
    {"RichEdit", Qt::WidgetShortcut},
    {"BaseTable", Qt::WidgetShortcut},
    {"Table", Qt::WidgetShortcut},
    {"Leaf", Qt::WindowShortcut},
    {"Plugins", Qt::WindowShortcut},
    {"Log", Qt::WidgetWithChildrenShortcut},
    {"Search", Qt::WidgetWithChildrenShortcut},
    {"Reminder", Qt::WidgetShortcut},
    {"Settings", Qt::WidgetWithChildrenShortcut},
    {"SettingsMain", Qt::WidgetWithChildrenShortcut},
    {"SettingsKeys", Qt::WidgetWithChildrenShortcut},
    {"SettingsFonts", Qt::WidgetWithChildrenShortcut},
    {"SettingsBackup", Qt::WidgetWithChildrenShortcut},
    {"SettingsReminder", Qt::WidgetWithChildrenShortcut},
};

// Indexed by KeyActionGroup, for example 9 for "Search". The macro only marks the texts for
// translation; initGroupNames does the translating. kagNoGroup (-1) and kagLookUpOnly (13) lie
// outside the table and have no title.
const char *const groupTitles[keyActionGroupCount] = {
    QT_TRANSLATE_NOOP("KeyAction", "Global"),
    QT_TRANSLATE_NOOP("KeyAction", "Main window"),
    QT_TRANSLATE_NOOP("KeyAction", "Tree"),
    QT_TRANSLATE_NOOP("KeyAction", "Text editor"),
    QT_TRANSLATE_NOOP("KeyAction", "Table"),
    QT_TRANSLATE_NOOP("KeyAction", "Browser"),
    QT_TRANSLATE_NOOP("KeyAction", "Leaf"),
    QT_TRANSLATE_NOOP("KeyAction", "Plugins dialog"),
    QT_TRANSLATE_NOOP("KeyAction", "Log dialog"),
    QT_TRANSLATE_NOOP("KeyAction", "Search"),
    QT_TRANSLATE_NOOP("KeyAction", "Reminder"),
    QT_TRANSLATE_NOOP("KeyAction", "Timing"),
    QT_TRANSLATE_NOOP("KeyAction", "Settings dialog"),
};

// The pairs of contexts that can be active at the same moment, each stored
// once; contextsOverlap tests both orders.
const int overlapPairs[][2] = {
    {kacGlobal, kacWidget}, {kacGlobal, kacMainWindow}, {kacGlobal, kacTree}, {kacGlobal, kacBaseTree},
    {kacGlobal, kacPlainEdit}, {kacGlobal, kacBaseEdit}, {kacGlobal, kacRichEdit}, {kacGlobal, kacBaseTable},
    {kacGlobal, kacTable}, {kacGlobal, kacLeaf}, {kacGlobal, kacLog}, {kacGlobal, kacSearch},
    {kacGlobal, kacReminder}, {kacGlobal, kacSettings}, {kacGlobal, kacSettingsMain},
    {kacGlobal, kacSettingsKeys}, {kacGlobal, kacSettingsFonts}, {kacGlobal, kacSettingsBackup},
    {kacGlobal, kacSettingsReminder},
    {kacWidget, kacMainWindow}, {kacWidget, kacTree}, {kacWidget, kacBaseTree}, {kacWidget, kacPlainEdit},
    {kacWidget, kacBaseEdit}, {kacWidget, kacRichEdit}, {kacWidget, kacBaseTable}, {kacWidget, kacTable},
    {kacWidget, kacLeaf}, {kacWidget, kacLog}, {kacWidget, kacSearch},
    {kacMainWindow, kacTree}, {kacMainWindow, kacBaseTree}, {kacMainWindow, kacPlainEdit},
    {kacMainWindow, kacBaseEdit}, {kacMainWindow, kacRichEdit}, {kacMainWindow, kacBaseTable},
    {kacMainWindow, kacTable},
    {kacTree, kacBaseTree},
    {kacPlainEdit, kacBaseEdit}, {kacPlainEdit, kacLeaf}, {kacPlainEdit, kacSearch},
    {kacBaseEdit, kacRichEdit}, {kacBaseEdit, kacBaseTable}, {kacBaseEdit, kacTable}, {kacBaseEdit, kacLeaf},
    {kacBaseEdit, kacLog}, {kacBaseEdit, kacSearch},
    {kacRichEdit, kacLeaf},
    {kacBaseTable, kacTable}, {kacBaseTable, kacLeaf}, {kacBaseTable, kacSettings},
    {kacTable, kacLeaf},
    {kacSettings, kacSettingsMain}, {kacSettings, kacSettingsKeys}, {kacSettings, kacSettingsFonts},
    {kacSettings, kacSettingsBackup}, {kacSettings, kacSettingsReminder},
};

// The common commands, registered before those of the components.
const KeyActionRow commonRows[] = {
    {"Undo", QT_TRANSLATE_NOOP("QMRApplication", "Undo"), kacGlobal, kagGlobal, "Alt+Backspace", "Ctrl+Z"},
    {"Home", QT_TRANSLATE_NOOP("QMRApplication", "Home"), kacWidget, kagGlobal},
    {"End", QT_TRANSLATE_NOOP("QMRApplication", "End"), kacWidget, kagGlobal},
    {"PageDown", QT_TRANSLATE_NOOP("QMRApplication", "PageDown"), kacWidget, kagGlobal},
    {"PageUp", QT_TRANSLATE_NOOP("QMRApplication", "PageUp"), kacWidget, kagGlobal},
    {"Find", QT_TRANSLATE_NOOP("QMRApplication", "Find"), kacGlobal, kagSearch, "Ctrl+F"},
    {"Replace", QT_TRANSLATE_NOOP("QMRApplication", "Replace"), kacGlobal, kagSearch, "Ctrl+H"},
    {"Redo", QT_TRANSLATE_NOOP("QMRApplication", "Redo"), kacGlobal, kagGlobal, "Ctrl+Y"},
    {"Location", QT_TRANSLATE_NOOP("QMRApplication", "Location"), kacGlobal, kagGlobal, "F5"},
    {"Cut", QT_TRANSLATE_NOOP("QMRApplication", "Cut"), kacWidget, kagGlobal, "Shift+Del", "Ctrl+X"},
    {"Copy", QT_TRANSLATE_NOOP("QMRApplication", "Copy"), kacWidget, kagGlobal, "Ctrl+Ins", "Ctrl+C"},
    {"Paste", QT_TRANSLATE_NOOP("QMRApplication", "Paste"), kacWidget, kagGlobal, "Shift+Ins", "Ctrl+V"},
    {"Edit", QT_TRANSLATE_NOOP("QMRApplication", "Edit"), kacWidget, kagGlobal, "F2"},
    {"Delete", QT_TRANSLATE_NOOP("QMRApplication", "Delete"), kacWidget, kagGlobal, "Del"},
    {"FindNext", QT_TRANSLATE_NOOP("QMRApplication", "Find next"), kacGlobal, kagSearch, "F3"},
    {"ReplaceCurrent", QT_TRANSLATE_NOOP("QMRApplication", "Replace current"), kacGlobal, kagSearch, "F4"},
    {"SelectAll", QT_TRANSLATE_NOOP("QMRApplication", "Select All"), kacWidget, kagGlobal, "Ctrl+A"},
    {"PasteWithReplaceTabToReturn", QT_TRANSLATE_NOOP("QMRApplication", "Paste with replace Tab to Return"),
     kacBaseEdit, kagGlobal, "Alt+Shift+Ins"},
    {"PasteAsNoUnicodeText", QT_TRANSLATE_NOOP("QMRApplication", "Paste as no Unicode text"), kacBaseEdit,
     kagGlobal, "Ctrl+Shift+Ins"},
    {"WrapUnwrap", QT_TRANSLATE_NOOP("QMRApplication", "Wrap and unwrap text"), kacWidget, kagGlobal, "F10"},
    {"MaximizeOrNormal", QT_TRANSLATE_NOOP("QMRApplication", "Maximize or set normal size"), kacGlobal, kagGlobal,
     "Alt+F9"},
};

// The state shared by all functions here, reached only through registry().
struct Registry
{
    // One list per context in registration order; the constructor appends and the destructor
    // removes.
    QList<KeyAction *> lists[keyActionContextCount];
    // Empty until initContextNames; an empty Global entry is the sign that it has not run.
    QString contextNames[keyActionContextCount];
    // Translated titles, empty until initGroupNames.
    QString groupNames[keyActionGroupCount];
    ComponentKeyActionRegistrations components;
};

// Never destroyed: the commands live until the program ends, and actions may
// unlist themselves during the exit.
Registry &registry()
{
    // Created by the first call, so it exists for whichever caller comes first, whatever the order
    // of start-up.
    static Registry *const instance = new Registry;
    return *instance;
}

// True for 0 to 20. kacNone is 21 and fails, which keeps it from being used as an array index.
bool isValidContext(int context)
{
    return context >= 0 && context < keyActionContextCount;
}

// Compares names exactly, including case. The context must be valid, because it indexes the lists
// unchecked.
KeyAction *findInList(int context, const QString &name)
{
    for (KeyAction *command : registry().lists[context]) {
        if (command->name == name)
            return command;
    }
    return nullptr;
}

// Matches on the command's currentKeys and not on the action's own shortcuts, so an action is
// found even while removeKeySequenceFromActions has the sequence taken off it. The context must be
// valid.
QAction *actionOfParentForKey(int context, const QKeySequence &sequence, const QObject *parent)
{
    for (const KeyAction *command : registry().lists[context]) {
        if (!command->currentKeys.contains(sequence))
            continue;
        for (QmrAction *action : command->actions) {
            if (action->parent() == parent)
                return action;
        }
    }
    return nullptr;
}

void callRegistration(void (*registration)())
{
    if (registration)
        registration();
}

} // namespace

// A command with an invalid context or a name already in its list is still constructed, but stays
// unlisted with m_listed false. addKeyAction tests that flag and deletes such an object.
KeyAction::KeyAction(const QString &name, const QString &description, const QList<QKeySequence> &keys,
                     int context, int group)
    : name(name)
    , description(description)
    , context(context)
    , group(group)
    , currentKeys(keys)
{
    ensureContextNames();
    const QString where = QStringLiteral("KeyAction::KeyAction : ") + name;
    if (!isValidContext(context)) {
        assertReport(false, 0, where);
        return;
    }
    // Uniqueness holds within one list only; the same name may exist in another context.
    const bool unique = !findInList(context, name);
    assertReport(unique, 98004, where);
    if (unique) {
        registry().lists[context].append(this);
        m_listed = true;
    }
}

KeyAction::~KeyAction()
{
    // An unlisted command must not touch the lists, since its context may be out of range.
    if (m_listed)
        registry().lists[context].removeOne(this);
    // The actions outlive the command, so their back pointers are cleared, except where an action
    // already points to another command.
    for (QmrAction *action : qAsConst(actions)) {
        if (action->keyAction == this)
            action->keyAction = nullptr;
    }
}

// Looks the name up with findKeyAction first, so a Global or Widget command of that name takes
// precedence: adding "Undo" for kacTree returns the Global "Undo" and creates nothing. An existing
// command keeps its group and current keys; only an empty description and the default keys can
// change.
KeyAction *KeyAction::addKeyAction(const QString &name, const QString &description,
                                   const QList<QKeySequence> &keys, int context, int group, bool setDefault)
{
    KeyAction *command = findKeyAction(name, context);
    if (command) {
        if (command->description.isEmpty())
            command->description = description;
    } else {
        if (!silentLookups)
            assertReport(group != kagLookUpOnly, 98001, QStringLiteral("KeyAction::addKeyAction"));
        // Tested apart from the report above, so that a look-up never creates a command even when
        // reports are silenced.
        if (group == kagLookUpOnly)
            return nullptr;
        // Its context list holds it from now on, for the rest of the run.
        command = new KeyAction(name, description, keys, context, group);
        // The constructor refused it, as with a context such as kacNone, and no list holds the
        // pointer, so it is deleted here.
        if (!command->m_listed) {
            delete command;
            return nullptr;
        }
    }
    // An empty key list never erases defaults set earlier. currentKeys are left alone, so keys
    // already in force survive a later registration.
    if (setDefault && !keys.isEmpty())
        command->defaultKeys = keys;
    return command;
}

void KeyAction::updateActions()
{
    for (QmrAction *action : qAsConst(actions))
        action->setShortcuts(currentKeys);
    // toolTipWidgets and toolTipTexts run in parallel: entry i of one belongs to entry i of the
    // other.
    for (int i = 0; i < toolTipWidgets.size(); ++i)
        setWidgetToolTip(toolTipWidgets.at(i), toolTipTexts.at(i));
}

// Sets the tooltip once and remembers nothing; only widgets given to addToolTipWidget follow later
// key changes.
void KeyAction::setWidgetToolTip(QWidget *widget, const QString &baseText) const
{
    if (!widget)
        return;
    if (currentKeys.isEmpty())
        widget->setToolTip(baseText);
    else
        widget->setToolTip(toolTipWithKeys(baseText, keysToString(currentKeys)));
}

void KeyAction::addToolTipWidget(QWidget *widget, const QString &baseText)
{
    if (!widget)
        return;
    // A widget added again only gets a new text. This keeps one entry and one destroyed connection
    // per widget.
    const int index = toolTipWidgets.indexOf(widget);
    if (index >= 0) {
        toolTipTexts[index] = baseText;
    } else {
        toolTipWidgets.append(widget);
        toolTipTexts.append(baseText);
        // Without this connection updateActions would later call setToolTip on a deleted widget.
        connectAssert(connect(widget, &QObject::destroyed, this, &KeyAction::widgetDestroyed), 0,
                      "KeyAction::addToolTipWidget");
    }
    setWidgetToolTip(widget, baseText);
}

void KeyAction::widgetDestroyed(QObject *object)
{
    // The widget part is gone already; compare addresses only.
    for (int i = 0; i < toolTipWidgets.size(); ++i) {
        if (static_cast<QObject *>(toolTipWidgets.at(i)) == object) {
            // Both lists drop the same index, or every later text would move to the wrong widget.
            toolTipWidgets.removeAt(i);
            toolTipTexts.removeAt(i);
            return;
        }
    }
}

// Replaces all current keys and leaves defaultKeys as they are. The texts "Ctrl+Z" and "" give one
// key; an empty list leaves the command without keys.
void KeyAction::setKeyTexts(const QStringList &texts)
{
    QList<QKeySequence> keys;
    for (const QString &text : texts) {
        if (!text.isEmpty())
            keys.append(QKeySequence::fromString(text, QKeySequence::PortableText));
    }
    currentKeys = keys;
    updateActions();
}

// A Global command hides one of the same name in any other context, and a Widget command hides
// those from MainWindow on.
KeyAction *findKeyAction(const QString &name, int context)
{
    if (KeyAction *command = findInList(kacGlobal, name))
        return command;
    if (context == kacGlobal)
        return nullptr;
    if (KeyAction *command = findInList(kacWidget, name))
        return command;
    if (context == kacMainWindow) {
        // Starts with MainWindow's own list and goes up by context number, so with the same name
        // in Tree (3) and Table (9) the Tree command is returned.
        for (int other = kacMainWindow; other < keyActionContextCount; ++other) {
            if (KeyAction *command = findInList(other, name))
                return command;
        }
        return nullptr;
    }
    if (context > kacMainWindow && context < keyActionContextCount)
        return findInList(context, name);
    // Reached for kacWidget and for values outside the table such as kacNone, after Global and
    // Widget have been searched.
    return nullptr;
}

// Unlike findKeyAction, kacMainWindow searches only its own list here after Global and Widget, not
// those of the higher contexts.
QAction *findActionForKey(const QKeySequence &sequence, int context, const QObject *parent)
{
    if (QAction *action = actionOfParentForKey(kacGlobal, sequence, parent))
        return action;
    if (QAction *action = actionOfParentForKey(kacWidget, sequence, parent))
        return action;
    if (context >= kacMainWindow && context < keyActionContextCount)
        return actionOfParentForKey(context, sequence, parent);
    return nullptr;
}

QList<KeyAction *> keyActionsUsing(const QKeySequence &sequence)
{
    QList<KeyAction *> result;
    for (const QList<KeyAction *> &list : registry().lists) {
        for (KeyAction *command : list) {
            if (command->currentKeys.contains(sequence))
                result.append(command);
        }
    }
    return result;
}

// Other commands with the sequence count only if their context can be active together with this
// one. For a Tree command, a user in Widget is a conflict, but one in Leaf is not, as no pair
// joins Tree and Leaf. A null command gives an empty list.
QList<KeyAction *> findKeyConflicts(const KeyAction *command, const QKeySequence &sequence)
{
    QList<KeyAction *> result;
    if (!command)
        return result;
    const QList<KeyAction *> users = keyActionsUsing(sequence);
    for (KeyAction *other : users) {
        if (other != command && contextsOverlap(other->context, command->context))
            result.append(other);
    }
    return result;
}

// Tests one order only: (kacGlobal, kacTree) is a pair, (kacTree, kacGlobal) is not. Use
// contextsOverlap for the symmetric answer.
bool isOverlapPair(int a, int b)
{
    for (const auto &pair : overlapPairs) {
        if (pair[0] == a && pair[1] == b)
            return true;
    }
    return false;
}

// A context overlaps itself without a table entry. Overlap does not carry over: PlainEdit overlaps
// BaseEdit and BaseEdit overlaps RichEdit, but PlainEdit and RichEdit do not overlap.
bool contextsOverlap(int a, int b)
{
    return a == b || isOverlapPair(a, b) || isOverlapPair(b, a);
}

QList<KeyAction *> allKeyActions()
{
    QList<KeyAction *> result;
    for (const QList<KeyAction *> &list : registry().lists)
        result.append(list);
    return result;
}

// Returns the live list, which changes when commands are registered or destroyed; copy it before
// doing either in a loop.
const QList<KeyAction *> &contextKeyActions(int context)
{
    // Static, so that the returned reference stays valid after the call.
    static const QList<KeyAction *> none;
    return isValidContext(context) ? registry().lists[context] : none;
}

// The name is resolved by findKeyAction, so the command changed may be a Global or Widget one
// rather than one of the given context. Default keys stay; false means no command was found.
bool setKeyActionKeys(const QString &name, const QList<QKeySequence> &keys, int context)
{
    KeyAction *command = findKeyAction(name, context);
    if (!command)
        return false;
    command->currentKeys = keys;
    command->updateActions();
    return true;
}

// Changes only the actions and leaves currentKeys alone, which is how restoreKeySequenceInActions
// finds the same commands again.
void removeKeySequenceFromActions(const QKeySequence &sequence)
{
    for (KeyAction *command : keyActionsUsing(sequence)) {
        for (QmrAction *action : qAsConst(command->actions)) {
            QList<QKeySequence> keys = action->shortcuts();
            // The other keys stay bound: an action with Alt+Backspace and Ctrl+Z keeps
            // Alt+Backspace when Ctrl+Z is taken off.
            if (keys.removeOne(sequence))
                action->setShortcuts(keys);
        }
    }
}

// updateActions binds the whole of currentKeys, so any other sequence taken off the same command
// comes back as well.
void restoreKeySequenceInActions(const QKeySequence &sequence)
{
    for (KeyAction *command : keyActionsUsing(sequence))
        command->updateActions();
}

// These names are not translated, unlike the group names, because they are part of the stored
// shortcut keys.
void initContextNames()
{
    Registry &r = registry();
    for (int i = 0; i < keyActionContextCount; ++i)
        r.contextNames[i] = QLatin1String(contextRows[i].name);
}

void ensureContextNames()
{
    // One entry is enough to test, since initContextNames fills them all in one go.
    if (registry().contextNames[kacGlobal].isEmpty())
        initContextNames();
}

// Translates at the moment of the call, so the translator must be installed before, and a change
// of language needs another call.
void initGroupNames()
{
    Registry &r = registry();
    for (int i = 0; i < keyActionGroupCount; ++i)
        r.groupNames[i] = KeyAction::tr(groupTitles[i]);
}

QString keyActionContextName(int context)
{
    if (!isValidContext(context))
        return QString();
    ensureContextNames();
    return registry().contextNames[context];
}

Qt::ShortcutContext keyActionShortcutContext(int context)
{
    // An unknown context acts no further than its own widget.
    return isValidContext(context) ? contextRows[context].shortcutContext : Qt::WidgetShortcut;
}

// Does not fill the names itself, unlike keyActionContextName: before initGroupNames even a valid
// group gives an empty string.
QString keyActionGroupName(int group)
{
    if (group < 0 || group >= keyActionGroupCount)
        return QString();
    return registry().groupNames[group];
}

void registerKeyActionRows(const char *translationContext, const KeyActionRow *rows, int count)
{
    for (int i = 0; i < count; ++i) {
        const KeyActionRow &row = rows[i];
        QList<QKeySequence> keys;
        // Keeps the order of the row and skips null keys: "Undo" yields Alt+Backspace and then
        // Ctrl+Z, "Home" an empty list.
        for (const char *key : {row.firstKey, row.secondKey}) {
            if (key)
                keys.append(QKeySequence::fromString(QLatin1String(key), QKeySequence::PortableText));
        }
        // A new command gets the keys both as current and as default keys; for one that already
        // exists only the defaults are replaced.
        KeyAction::addKeyAction(QLatin1String(row.name),
                                QCoreApplication::translate(translationContext, row.description), keys,
                                row.context, row.group, true);
    }
}

// Stores a copy and calls nothing; it takes effect at the next registerAllKeyActions.
void setComponentKeyActionRegistrations(const ComponentKeyActionRegistrations &registrations)
{
    registry().components = registrations;
}

// The order matters: the first registration of a name fixes its group and initial keys, a later
// one that finds it only replaces the defaults, and the lists keep this order.
void registerAllKeyActions()
{
    registerKeyActionRows("QMRApplication", commonRows);
    const ComponentKeyActionRegistrations &c = registry().components;
    callRegistration(c.reminderTask);
    callRegistration(c.plainEdit);
    callRegistration(c.richEdit);
    registerFindLightKeyActions();
    callRegistration(c.findDialog);
    callRegistration(c.treeView);
    registerLogKeyActions();
    callRegistration(c.treeWidget);
    callRegistration(c.mainWindow);
    callRegistration(c.baseTable);
    callRegistration(c.table);
    callRegistration(c.leaf);
    callRegistration(c.timing);
    callRegistration(c.settingsDialog);
}
