#pragma once

// The registry of named commands that can carry keyboard shortcuts. Every
// command is registered once at start-up; widgets take their actions from it
// by name and context, so that a change of keys rebinds every action at once.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QmrAction;
class QWidget;

// Where a command is meant to act. The names are part of the stored shortcut
// keys, so the values never change.
enum KeyActionContext : int {
    kacGlobal = 0,
    kacWidget = 1,
    kacMainWindow = 2,
    kacTree = 3,
    kacBaseTree = 4,
    kacPlainEdit = 5,
    kacBaseEdit = 6,
    kacRichEdit = 7,
    kacBaseTable = 8,
    kacTable = 9,
    kacLeaf = 10,
    kacPlugins = 11,
    kacLog = 12,
    kacSearch = 13,
    kacReminder = 14,
    kacSettings = 15,
    kacSettingsMain = 16,
    kacSettingsKeys = 17,
    kacSettingsFonts = 18,
    kacSettingsBackup = 19,
    kacSettingsReminder = 20,
    kacNone = 21            // what a failed look-up of a context name gives
};
constexpr int keyActionContextCount = 21;

// The section of the keys settings page that lists a command.
enum KeyActionGroup : int {
    kagNoGroup = -1,        // listed under no section (the later recent-file commands)
    kagGlobal = 0,
    kagMainWindow = 1,
    kagTree = 2,
    kagTextEditor = 3,
    kagTable = 4,
    kagBrowser = 5,
    kagLeaf = 6,
    kagPluginsDialog = 7,
    kagLogDialog = 8,
    kagSearch = 9,
    kagReminder = 10,
    kagTiming = 11,
    kagSettingsDialog = 12,
    kagLookUpOnly = 13      // given to addKeyAction: find the command, never create it
};
constexpr int keyActionGroupCount = 13;

class KeyAction : public QObject
{
    Q_OBJECT
public:
    // Joins the list of its context unless that list already holds the name.
    KeyAction(const QString &name, const QString &description, const QList<QKeySequence> &keys,
              int context, int group);
    ~KeyAction() override;

    // The registration call of every component: the command of that name seen
    // from the context, created when missing (unless group is kagLookUpOnly).
    static KeyAction *addKeyAction(const QString &name, const QString &description,
                                   const QList<QKeySequence> &keys, int context, int group,
                                   bool setDefault);
    // An action of the command for the parent, bound with the shortcut
    // context of the requested context; the shared dummy when not registered.
    static QmrAction *blankAction(const QString &name, const QString &description,
                                  const QList<QKeySequence> &keys, int context, QObject *parent);
    static QmrAction *createAction(const QString &name, int context, QObject *parent);

    // Binds the current keys to every action and tooltip widget.
    void updateActions();
    void setWidgetToolTip(QWidget *widget, const QString &baseText) const;
    void addToolTipWidget(QWidget *widget, const QString &baseText);
    // Portable key texts; empty texts are skipped.
    void setKeyTexts(const QStringList &texts);

    const QString name;
    QString description;
    const int context;
    const int group;
    QList<QKeySequence> defaultKeys;
    QList<QKeySequence> currentKeys;
    // Not owned: each action belongs to its parent and unlists itself when destroyed.
    QList<QmrAction *> actions;
    QList<QWidget *> toolTipWidgets;
    QStringList toolTipTexts;

    // While set, failed look-ups report nothing (the start of the start-up).
    static bool silentLookups;

public slots:
    void widgetDestroyed(QObject *object);

private:
    bool m_listed = false;
};

// The command of that name visible from the context, or null. Global is
// searched first, then Widget; MainWindow sees every list, the other
// contexts only their own.
KeyAction *findKeyAction(const QString &name, int context);
// The first action owned by parent of a command that has the sequence among
// its current keys: Global, Widget, then (from MainWindow on) the context.
QAction *findActionForKey(const QKeySequence &sequence, int context, const QObject *parent);
QList<KeyAction *> keyActionsUsing(const QKeySequence &sequence);
QList<KeyAction *> findKeyConflicts(const KeyAction *command, const QKeySequence &sequence);
bool contextsOverlap(int a, int b);
bool isOverlapPair(int a, int b);
// Context by context, each in registration order.
QList<KeyAction *> allKeyActions();
// The commands of one context in registration order; empty outside the table.
const QList<KeyAction *> &contextKeyActions(int context);
bool setKeyActionKeys(const QString &name, const QList<QKeySequence> &keys, int context);
// Bracket the keyboard move mode: take a sequence off every action that has
// it, and bind it again.
void removeKeySequenceFromActions(const QKeySequence &sequence);
void restoreKeySequenceInActions(const QKeySequence &sequence);

void initContextNames();
void ensureContextNames();
void initGroupNames();
// "" outside the tables.
QString keyActionContextName(int context);
Qt::ShortcutContext keyActionShortcutContext(int context);
QString keyActionGroupName(int group);

// One row of a component's command table. The description is the source
// text, translated in the context given to registerKeyActionRows; the keys
// are portable key texts.
struct KeyActionRow
{
    const char *name;
    const char *description;
    int context;
    int group;
    const char *firstKey = nullptr;
    const char *secondKey = nullptr;
};

// Registers the rows in order, each with its keys as default keys.
void registerKeyActionRows(const char *translationContext, const KeyActionRow *rows, int count);
template<int N>
void registerKeyActionRows(const char *translationContext, const KeyActionRow (&rows)[N])
{
    registerKeyActionRows(translationContext, rows, N);
}

// The registrations of the components above this library, in the place each
// has in the start-up registration. The application fills them; a null entry
// is skipped.
struct ComponentKeyActionRegistrations
{
    void (*reminderTask)() = nullptr;
    void (*plainEdit)() = nullptr;
    void (*richEdit)() = nullptr;
    void (*findDialog)() = nullptr;
    void (*treeView)() = nullptr;
    void (*treeWidget)() = nullptr;
    void (*mainWindow)() = nullptr;
    void (*baseTable)() = nullptr;
    void (*table)() = nullptr;
    void (*leaf)() = nullptr;
    void (*timing)() = nullptr;
    void (*settingsDialog)() = nullptr;
};
void setComponentKeyActionRegistrations(const ComponentKeyActionRegistrations &registrations);

// The common commands, then every component's, each with its default keys.
void registerAllKeyActions();
