/*
 * Tests the registry of keyboard commands: how commands are filed by context, found by name,
 * checked for key conflicts and bound to the shortcuts of Qt actions. The registry is global
 * state, so it is emptied around each test row, and the tests file the commands they need
 * themselves, mostly through add(). Key lists are written as text with "|" between the sequences
 * and turned into QKeySequence lists by keys(). Checks that fail inside the registry are recorded,
 * and several tests compare that record as text. The last two tests run the full registration,
 * first without component callbacks, then with callbacks that log their order.
 */
#include "qmrtest.h"

#include "keyaction.h"
#include "keyactiontesthelpers.h"
#include "qmraction.h"

#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidget>

using KeyTest::keys;
using KeyTest::names;

namespace {

// Registers with setDefault on and, unless told otherwise, in a real group, so a name not yet
// visible from the context becomes a new command and is not just looked up. Yields null for a
// context outside the table, which unknownContextStaysUnlisted() relies on.
KeyAction *add(const QString &name, int context, const QString &keyTexts = QString(), int group = kagGlobal)
{
    return KeyAction::addKeyAction(name, name + QStringLiteral(" description"), keys(keyTexts), context, group,
                                   true);
}

// Maps "no command" to -1, a number that is no valid context, so the data rows can state a failed
// search in the same int column as a successful one.
int contextOf(const KeyAction *command)
{
    return command ? command->context : -1;
}

// The overlaps of each context as the keys page relies on them.
QMap<int, QList<int>> expectedOverlaps()
{
    // Plugins is left out because it overlaps no other context, not even Global: the same key may
    // be used there and anywhere else.
    QList<int> allButPlugins;
    // Starts at kacWidget because a row leaves out its own context; overlapTable() adds that
    // identity itself. Of the 21 contexts, Global therefore lists 19: all but itself and Plugins.
    for (int c = kacWidget; c < keyActionContextCount; ++c) {
        if (c != kacPlugins)
            allButPlugins.append(c);
    }
    // The pages of the settings dialog overlap Global and the dialog itself but not each other, so
    // two pages may use the same key.
    const QList<int> settingsPage{kacGlobal, kacSettings};
    // Each pair has to be entered in both rows, since overlapTable() also checks this map for
    // symmetry. A new pair means two edits here and one more in the total of
    // overlapPairsAreStoredOnce().
    return {
        {kacGlobal, allButPlugins},
        {kacWidget, {kacGlobal, kacMainWindow, kacTree, kacBaseTree, kacPlainEdit, kacBaseEdit, kacRichEdit,
                     kacBaseTable, kacTable, kacLeaf, kacLog, kacSearch}},
        {kacMainWindow, {kacGlobal, kacWidget, kacTree, kacBaseTree, kacPlainEdit, kacBaseEdit, kacRichEdit,
                         kacBaseTable, kacTable}},
        {kacTree, {kacGlobal, kacWidget, kacMainWindow, kacBaseTree}},
        {kacBaseTree, {kacGlobal, kacWidget, kacMainWindow, kacTree}},
        {kacPlainEdit, {kacGlobal, kacWidget, kacMainWindow, kacBaseEdit, kacLeaf, kacSearch}},
        {kacBaseEdit, {kacGlobal, kacWidget, kacMainWindow, kacPlainEdit, kacRichEdit, kacBaseTable, kacTable,
                       kacLeaf, kacLog, kacSearch}},
        {kacRichEdit, {kacGlobal, kacWidget, kacMainWindow, kacBaseEdit, kacLeaf}},
        {kacBaseTable, {kacGlobal, kacWidget, kacMainWindow, kacBaseEdit, kacTable, kacLeaf, kacSettings}},
        {kacTable, {kacGlobal, kacWidget, kacMainWindow, kacBaseEdit, kacBaseTable, kacLeaf}},
        {kacLeaf, {kacGlobal, kacWidget, kacPlainEdit, kacBaseEdit, kacRichEdit, kacBaseTable, kacTable}},
        {kacPlugins, {}},
        {kacLog, {kacGlobal, kacWidget, kacBaseEdit}},
        {kacSearch, {kacGlobal, kacWidget, kacPlainEdit, kacBaseEdit}},
        {kacReminder, {kacGlobal}},
        {kacSettings, {kacGlobal, kacBaseTable, kacSettingsMain, kacSettingsKeys, kacSettingsFonts,
                       kacSettingsBackup, kacSettingsReminder}},
        {kacSettingsMain, settingsPage},
        {kacSettingsKeys, settingsPage},
        {kacSettingsFonts, settingsPage},
        {kacSettingsBackup, settingsPage},
        {kacSettingsReminder, settingsPage},
    };
}

// What the fake component registrations saw, in the order they ran.
QStringList registrationLog;

// Appends one entry made of the component's name and the state of the registry at that moment, for
// instance "find F3" or "leaf F3 log". A marker whose condition fails adds nothing, so the order
// of the steps between the callbacks shows up in the text.
void logRegistration(const char *component)
{
    // The light find dialog runs between the rich editor and the find dialog
    // and brings F3 back as the default of "FindNext".
    const KeyAction *findNext = findKeyAction(QStringLiteral("FindNext"), kacGlobal);
    // Compares the whole default list, so F3 next to another key, or a changed default such as
    // F12, leaves the marker out.
    const bool f3 = findNext && findNext->defaultKeys == keys(QStringLiteral("F3"));
    // LogClear serves as the sign that the commands of the log have been registered; the pointer
    // turns into true when it is found.
    const bool log = findKeyAction(QStringLiteral("LogClear"), kacLog);
    registrationLog.append(QStringLiteral("%1%2%3").arg(QLatin1String(component),
                                                         f3 ? QStringLiteral(" F3") : QString(),
                                                         log ? QStringLiteral(" log") : QString()));
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, not only once per function, so rows
// can't see each other's commands. The functions ending in _data fill the table for the test of
// the same name.
class TestKeyAction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contextTable_data();
    void contextTable();
    void groupTitles();
    void overlapTable_data();
    void overlapTable();
    void overlapPairsAreStoredOnce();

    void findKeyActionSearchOrder_data();
    void findKeyActionSearchOrder();
    void addKeyActionOfExistingName_data();
    void addKeyActionOfExistingName();
    void lookUpOnlyReportsMissingNames_data();
    void lookUpOnlyReportsMissingNames();
    void duplicateInOneContextIsReported();
    void unknownContextStaysUnlisted();
    void allKeyActionsGoContextByContext();

    void conflictsOnlyInOverlappingContexts_data();
    void conflictsOnlyInOverlappingContexts();
    void findActionForKeyLooksAtOwnContextAndParent_data();
    void findActionForKeyLooksAtOwnContextAndParent();

    void keyChangesRebindActionsAndWidgets();
    void toolTipWidgetIsKeptOnceAndForgotten();
    void moveModeSuspendsAndRestoresSequence();
    void keyTriggersActionOnShownWidget();

    void commonCommands_data();
    void commonCommands();
    void componentsRegisterInOrder();
};

// Clearing here as well as in cleanup() gives the first test an empty registry too. The records go
// as well, because the tests compare the complete list of failed checks.
void TestKeyAction::init()
{
    KeyTest::clearRegistry();
    QmrTest::env().clearRecords();
}

// Puts back a default-constructed set of callbacks. Without it the lambdas of
// componentsRegisterInOrder() would stay installed, and a later registerAllKeyActions() would run
// them again.
void TestKeyAction::cleanup()
{
    KeyTest::clearRegistry();
    setComponentKeyActionRegistrations(ComponentKeyActionRegistrations());
}

void TestKeyAction::contextTable_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("shortcutContext");

    // The rows have to stand in the order of the context enum, as the number of a context is
    // simply its position here: "Global" is 0, "BaseTree" 4, "SettingsReminder" 20. A context
    // inserted into the enum needs its row at the same place, or all rows behind it fail.
    const struct
    {
        const char *name;
        Qt::ShortcutContext shortcut;
    } rows[] = {
        {"Global", Qt::ApplicationShortcut}, {"Widget", Qt::WidgetShortcut},
        {"MainWindow", Qt::WindowShortcut}, {"Tree", Qt::WidgetShortcut},
        {"BaseTree", Qt::WidgetShortcut}, {"PlainEdit", Qt::WidgetShortcut},
        {"BaseEdit", Qt::WidgetShortcut}, {"RichEdit", Qt::WidgetShortcut},
        {"BaseTable", Qt::WidgetShortcut}, {"Table", Qt::WidgetShortcut},
        {"Leaf", Qt::WindowShortcut}, {"Plugins", Qt::WindowShortcut},
        {"Log", Qt::WidgetWithChildrenShortcut}, {"Search", Qt::WidgetWithChildrenShortcut},
        {"Reminder", Qt::WidgetShortcut}, {"Settings", Qt::WidgetWithChildrenShortcut},
        {"SettingsMain", Qt::WidgetWithChildrenShortcut}, {"SettingsKeys", Qt::WidgetWithChildrenShortcut},
        {"SettingsFonts", Qt::WidgetWithChildrenShortcut}, {"SettingsBackup", Qt::WidgetWithChildrenShortcut},
        {"SettingsReminder", Qt::WidgetWithChildrenShortcut},
    };
    int context = 0;
    for (const auto &row : rows) {
        QTest::newRow(row.name) << context << QString::fromLatin1(row.name) << int(row.shortcut);
        ++context;
    }
    // Numbers outside the table have to give an empty name and the narrowest shortcut scope, so
    // that a bad context can't make a key work across a window or the application.
    QTest::newRow("no context") << int(kacNone) << QString() << int(Qt::WidgetShortcut);
    QTest::newRow("negative") << -1 << QString() << int(Qt::WidgetShortcut);
}

void TestKeyAction::contextTable()
{
    QFETCH(int, context);
    QFETCH(QString, name);
    QFETCH(int, shortcutContext);
    QCOMPARE(keyActionContextName(context), name);
    QCOMPARE(int(keyActionShortcutContext(context)), shortcutContext);
}

// Walks from one below the first group to kagLookUpOnly, 15 values in all. The empty strings at
// both ends show that an invalid group and the look-up group have no title, while the 13 between
// them do.
void TestKeyAction::groupTitles()
{
    // Runs before the titles are read, as it sets up the names that keyActionGroupName() returns.
    initGroupNames();
    QStringList titles;
    for (int group = -1; group <= kagLookUpOnly; ++group)
        titles.append(keyActionGroupName(group));
    QCOMPARE(titles, QStringList({"", "Global", "Main window", "Tree", "Text editor", "Table", "Browser", "Leaf",
                                  "Plugins dialog", "Log dialog", "Search", "Reminder", "Timing",
                                  "Settings dialog", ""}));
}

void TestKeyAction::overlapTable_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QList<int>>("overlaps");
    const QMap<int, QList<int>> table = expectedOverlaps();
    // Tags each row with the name of its context, so a failure reports one side of the pair by the
    // tag and the other by the message of QVERIFY2.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        QTest::newRow(qPrintable(keyActionContextName(it.key()))) << it.key() << it.value();
}

// Checks one context against all 21, including those it must not overlap, so a surplus pair fails
// just as a missing one does.
void TestKeyAction::overlapTable()
{
    QFETCH(int, context);
    QFETCH(QList<int>, overlaps);
    const QMap<int, QList<int>> table = expectedOverlaps();
    for (int other = 0; other < keyActionContextCount; ++other) {
        // A context overlaps itself although its row doesn't say so. This matters for Plugins,
        // whose list is empty but whose commands can still clash with one another.
        const bool expected = other == context || overlaps.contains(other);
        QVERIFY2(contextsOverlap(context, other) == expected, qPrintable(keyActionContextName(other)));
        // Asked in the other direction too, because the pairs behind contextsOverlap() are stored
        // one way only and the function has to try both.
        QVERIFY2(contextsOverlap(other, context) == expected, qPrintable(keyActionContextName(other)));
        // The table itself is symmetric: each row lists exactly the rows that list it.
        if (other != context)
            QCOMPARE(table.value(other).contains(context), overlaps.contains(other));
    }
}

// isOverlapPair() answers for one stored direction, contextsOverlap() for both directions and for
// equal contexts. The test holds the stored pairs to that split.
void TestKeyAction::overlapPairsAreStoredOnce()
{
    int pairs = 0;
    for (int a = 0; a < keyActionContextCount; ++a) {
        // The identity must come from contextsOverlap() and not from a stored pair.
        QVERIFY(!isOverlapPair(a, a));
        // Starting at a + 1 visits each unordered pair once: 21 * 20 / 2 = 210 pairs, of which
        // only the overlapping ones are counted.
        for (int b = a + 1; b < keyActionContextCount; ++b) {
            if (!contextsOverlap(a, b))
                continue;
            ++pairs;
            // Comparing two bools with != is an exclusive or: it fails when a pair is stored in
            // both directions and also when it is stored in neither.
            QVERIFY(isOverlapPair(a, b) != isOverlapPair(b, a));
        }
    }
    // The rows of expectedOverlaps() hold 114 entries together, and each pair appears in two of
    // them, which gives 57.
    QCOMPARE(pairs, 57);
    // Both contexts use window shortcuts, yet a leaf and the main window may share a key.
    QVERIFY(!contextsOverlap(kacLeaf, kacMainWindow));
    QVERIFY(contextsOverlap(kacPlugins, kacPlugins));
}

// A search sees the starting context, Widget and Global, except that Global doesn't look into
// Widget; MainWindow also looks into contexts such as Tree, RichEdit and Table. This is narrower
// than overlapping, and a found value of -1 means no command.
void TestKeyAction::findKeyActionSearchOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");

    QTest::newRow("Widget command from RichEdit") << "Cut" << int(kacRichEdit) << int(kacWidget);
    QTest::newRow("Widget command from Widget") << "Cut" << int(kacWidget) << int(kacWidget);
    // Global and Widget overlap, yet the search goes one way only: Widget falls back to Global,
    // not the reverse.
    QTest::newRow("Widget command from Global") << "Cut" << int(kacGlobal) << -1;
    QTest::newRow("Global command from Leaf") << "Undo" << int(kacLeaf) << int(kacGlobal);
    QTest::newRow("Tree command from MainWindow") << "TreeOnly" << int(kacMainWindow) << int(kacTree);
    QTest::newRow("Tree command from Tree") << "TreeOnly" << int(kacTree) << int(kacTree);
    // Widget overlaps Tree as well, but that doesn't let it find a Tree command. Only MainWindow
    // has this reach in the rows here.
    QTest::newRow("Tree command from Widget") << "TreeOnly" << int(kacWidget) << -1;
    QTest::newRow("Tree command from Leaf") << "TreeOnly" << int(kacLeaf) << -1;
    QTest::newRow("Tree command from Table") << "TreeOnly" << int(kacTable) << -1;
    // The counterpart of the MainWindow row above: the main window sees into the tree, the tree
    // doesn't see into the main window.
    QTest::newRow("MainWindow command from Tree") << "WindowOnly" << int(kacTree) << -1;
    QTest::newRow("same name in RichEdit") << "Twin" << int(kacRichEdit) << int(kacRichEdit);
    QTest::newRow("same name in Table") << "Twin" << int(kacTable) << int(kacTable);
    // Both twins are within reach of MainWindow. RichEdit is context 7 and Table is 9, so RichEdit
    // wins.
    QTest::newRow("same name from MainWindow, lower index") << "Twin" << int(kacMainWindow) << int(kacRichEdit);
    QTest::newRow("names are case-sensitive") << "cut" << int(kacRichEdit) << -1;
    // With an unknown starting context the two common fallbacks still work, so such a caller gets
    // the shared commands instead of nothing.
    QTest::newRow("unknown context sees Global") << "Undo" << int(kacNone) << int(kacGlobal);
    QTest::newRow("unknown context sees Widget") << "Cut" << int(kacNone) << int(kacWidget);
}

void TestKeyAction::findKeyActionSearchOrder()
{
    QFETCH(QString, name);
    QFETCH(int, from);
    QFETCH(int, found);
    add(QStringLiteral("Undo"), kacGlobal);
    add(QStringLiteral("Cut"), kacWidget);
    add(QStringLiteral("TreeOnly"), kacTree);
    add(QStringLiteral("WindowOnly"), kacMainWindow);
    // The twin with the higher context number is registered first on purpose: if the search went
    // by registration order, the MainWindow row would find Table and fail.
    add(QStringLiteral("Twin"), kacTable);
    add(QStringLiteral("Twin"), kacRichEdit);
    // Rules out that the second Twin was taken for a duplicate. RichEdit can't see Table's
    // commands, so a separate command is made.
    QCOMPARE(KeyTest::failedChecks(), QStringList());
    QCOMPARE(contextOf(findKeyAction(name, from)), found);
}

// Registering a known name again may change its default keys, and this only when keys are given
// and setDefault is on. The description "Other" is dropped in each row.
void TestKeyAction::addKeyActionOfExistingName_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("keyTexts");
    QTest::addColumn<bool>("setDefault");
    QTest::addColumn<QString>("expectedDescription");
    QTest::addColumn<QString>("expectedDefaults");

    QTest::newRow("no keys change nothing") << "Other" << "" << true << "First" << "Ctrl+1";
    QTest::newRow("keys replace the defaults") << "Other" << "Ctrl+2|Alt+2" << true << "First" << "Ctrl+2|Alt+2";
    QTest::newRow("without setDefault keys are ignored") << "Other" << "Ctrl+2" << false << "First" << "Ctrl+1";
}

void TestKeyAction::addKeyActionOfExistingName()
{
    QFETCH(QString, description);
    QFETCH(QString, keyTexts);
    QFETCH(bool, setDefault);
    QFETCH(QString, expectedDescription);
    QFETCH(QString, expectedDefaults);

    // The command lives in Tree but is registered again from MainWindow, whose search reaches into
    // Tree. That is why the second call meets the existing command instead of creating one.
    KeyAction *first = KeyAction::addKeyAction(QStringLiteral("Cmd"), QStringLiteral("First"),
                                               keys(QStringLiteral("Ctrl+1")), kacTree, kagTree, true);
    // Plays the part of keys the user has chosen. They differ from the defaults, so the test
    // notices if new defaults overwrite them.
    first->currentKeys = keys(QStringLiteral("Ctrl+9"));
    KeyAction *again = KeyAction::addKeyAction(QStringLiteral("Cmd"), description, keys(keyTexts), kacMainWindow,
                                               kagMainWindow, setDefault);
    QCOMPARE(again, first);
    QCOMPARE(again->description, expectedDescription);
    QCOMPARE(again->defaultKeys, keys(expectedDefaults));
    QCOMPARE(again->currentKeys, keys(QStringLiteral("Ctrl+9")));
    // Context and group stay those of the first registration, although the second call passed
    // MainWindow for both.
    QCOMPARE(again->context, int(kacTree));
    QCOMPARE(again->group, int(kagTree));
    QCOMPARE(allKeyActions().size(), 1);
}

// The commands column counts "Known", which the test registers first. So 1 means nothing was
// added, and only a real registration brings it to 2.
void TestKeyAction::lookUpOnlyReportsMissingNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("commands");
    QTest::addColumn<QStringList>("checks");

    QTest::newRow("look-up of a missing name") << "Missing" << int(kagLookUpOnly) << false << false << 1
                                               << QStringList{"98001 KeyAction::addKeyAction"};
    // Silence removes the report only. The look-up still returns null and still creates nothing.
    QTest::newRow("silent look-up of a missing name") << "Missing" << int(kagLookUpOnly) << true << false << 1
                                                      << QStringList();
    QTest::newRow("look-up of a registered name") << "Known" << int(kagLookUpOnly) << false << true << 1
                                                  << QStringList();
    QTest::newRow("registration of a new name") << "Fresh" << int(kagTree) << false << true << 2 << QStringList();
}

void TestKeyAction::lookUpOnlyReportsMissingNames()
{
    QFETCH(QString, name);
    QFETCH(int, group);
    QFETCH(bool, silent);
    QFETCH(bool, found);
    QFETCH(int, commands);
    QFETCH(QStringList, checks);

    add(QStringLiteral("Known"), kacTree);
    // The flag is shared by all look-ups, so each row sets it explicitly, also to false.
    KeyAction::silentLookups = silent;
    KeyAction *command = KeyAction::addKeyAction(name, QString(), keys(QStringLiteral("F7")), kacTree, group, true);
    QCOMPARE(command != nullptr, found);
    QCOMPARE(allKeyActions().size(), commands);
    QCOMPARE(KeyTest::failedChecks(), checks);
}

// A second command of the same name in the same context must be reported and kept out of the
// lists, and its destruction must leave the first one alone.
void TestKeyAction::duplicateInOneContextIsReported()
{
    KeyAction *original = add(QStringLiteral("Dup"), kacTree);
    // Calls the constructor directly, since addKeyAction() would return the existing command and
    // never get to a duplicate.
    auto *duplicate = new KeyAction(QStringLiteral("Dup"), QString(), {}, kacTree, kagTree);
    QCOMPARE(KeyTest::failedChecks(), QStringList{"98004 KeyAction::KeyAction : Dup"});
    QCOMPARE(allKeyActions(), QList<KeyAction *>{original});
    // The rejected object isn't in the registry, so it still belongs to the test. Its destructor
    // must not take the original out by their common name, which the next line checks.
    delete duplicate;
    QCOMPARE(findKeyAction(QStringLiteral("Dup"), kacTree), original);

    // Drops the report of the first half, so the following comparison with an empty list covers
    // only the twin in Table.
    QmrTest::env().clearRecords();
    KeyAction *twin = add(QStringLiteral("Dup"), kacTable);
    QVERIFY(twin != original);
    QCOMPARE(KeyTest::failedChecks(), QStringList());
}

// A context outside the table gives null instead of a command no search could reach. Each of the
// two calls leaves its own report from the constructor, so the same text is expected twice.
void TestKeyAction::unknownContextStaysUnlisted()
{
    QVERIFY(!add(QStringLiteral("Nowhere"), kacNone));
    QVERIFY(!add(QStringLiteral("Nowhere"), -3));
    QVERIFY(allKeyActions().isEmpty());
    QCOMPARE(KeyTest::failedChecks(), QStringList({"0 KeyAction::KeyAction : Nowhere",
                                                   "0 KeyAction::KeyAction : Nowhere"}));
}

// The list is sorted by context number and within a context by registration. Log1 is added first
// but comes fifth, behind Global, Widget and Tree, while Tree1 and Tree2 keep their order.
void TestKeyAction::allKeyActionsGoContextByContext()
{
    add(QStringLiteral("Log1"), kacLog);
    add(QStringLiteral("Tree1"), kacTree);
    add(QStringLiteral("Global1"), kacGlobal);
    add(QStringLiteral("Tree2"), kacTree);
    add(QStringLiteral("Settings1"), kacSettingsReminder);
    add(QStringLiteral("Widget1"), kacWidget);
    QCOMPARE(names(allKeyActions()), QStringList({"Global1", "Widget1", "Tree1", "Tree2", "Log1", "Settings1"}));
    QCOMPARE(names(contextKeyActions(kacTree)), QStringList({"Tree1", "Tree2"}));
    QVERIFY(contextKeyActions(kacNone).isEmpty());
}

// A conflict needs the same key, an overlapping context and a different command. The expected
// names stand in context order, as the lists are compared in order.
void TestKeyAction::conflictsOnlyInOverlappingContexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("context");
    QTest::addColumn<QStringList>("conflicts");

    // Plugins overlaps nothing else, so even the Global command on the same key is no conflict.
    QTest::newRow("plug-in") << "PlugQ" << int(kacPlugins) << QStringList();
    // RemQ2 shares the context and therefore clashes, while the command asked about is left out of
    // its own list.
    QTest::newRow("reminder") << "RemQ" << int(kacReminder) << QStringList({"GlobQ", "RemQ2"});
    QTest::newRow("leaf, not the main window") << "LeafQ" << int(kacLeaf) << QStringList({"GlobQ", "WidQ"});
    QTest::newRow("main window") << "WinQ" << int(kacMainWindow) << QStringList({"GlobQ", "WidQ"});
    // Global clashes with every context used here except Plugins, so PlugQ is the one missing
    // name.
    QTest::newRow("global") << "GlobQ" << int(kacGlobal)
                            << QStringList({"WidQ", "WinQ", "LeafQ", "RemQ", "RemQ2"});
}

void TestKeyAction::conflictsOnlyInOverlappingContexts()
{
    QFETCH(QString, name);
    QFETCH(int, context);
    QFETCH(QStringList, conflicts);

    add(QStringLiteral("RemQ"), kacReminder, QStringLiteral("Ctrl+Q"));
    add(QStringLiteral("PlugQ"), kacPlugins, QStringLiteral("Ctrl+Q"));
    add(QStringLiteral("LeafQ"), kacLeaf, QStringLiteral("Ctrl+Q"));
    // Ctrl+Q is the second key here, so a search that compares only the first sequence of a
    // command would miss WinQ.
    add(QStringLiteral("WinQ"), kacMainWindow, QStringLiteral("Alt+Q|Ctrl+Q"));
    add(QStringLiteral("WidQ"), kacWidget, QStringLiteral("Ctrl+Q"));
    add(QStringLiteral("GlobQ"), kacGlobal, QStringLiteral("Ctrl+Q"));
    add(QStringLiteral("RemQ2"), kacReminder, QStringLiteral("Ctrl+Q"));
    // Shares a context with RemQ but not the key, so it must not turn up in any of the lists.
    add(QStringLiteral("OtherKey"), kacReminder, QStringLiteral("Ctrl+W"));
    const QKeySequence sequence = keys(QStringLiteral("Ctrl+Q")).first();

    // keyActionsUsing() goes by the key alone. It ignores overlaps, which is why PlugQ is listed
    // here but not among the conflicts of GlobQ.
    QCOMPARE(names(keyActionsUsing(sequence)),
             QStringList({"GlobQ", "WidQ", "WinQ", "LeafQ", "PlugQ", "RemQ", "RemQ2"}));
    QCOMPARE(names(findKeyConflicts(findKeyAction(name, context), sequence)), conflicts);
}

// The same key belongs to a Tree command and a Global command. Which action is found depends on
// the context asked for and on the widget that owns the action; an empty text stands for none.
void TestKeyAction::findActionForKeyLooksAtOwnContextAndParent_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<bool>("fromTree");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Tree widget from Tree") << int(kacTree) << true << "TreeQ";
    // The Tree action hangs on the other widget, so the search falls back to Global and finds the
    // action this widget owns.
    QTest::newRow("other widget from Tree") << int(kacTree) << false << "GlobQ";
    // Widget overlaps Tree, but overlapping isn't enough here: the Tree action isn't found from
    // Widget, and the Global one belongs to the other widget.
    QTest::newRow("Tree widget from Widget") << int(kacWidget) << true << "";
    QTest::newRow("Tree widget from Leaf") << int(kacLeaf) << true << "";
}

void TestKeyAction::findActionForKeyLooksAtOwnContextAndParent()
{
    QFETCH(int, context);
    QFETCH(bool, fromTree);
    QFETCH(QString, expected);

    QWidget treeWidget;
    QWidget otherWidget;
    KeyAction *tree = add(QStringLiteral("TreeQ"), kacTree, QStringLiteral("Ctrl+Q"));
    KeyAction *global = add(QStringLiteral("GlobQ"), kacGlobal, QStringLiteral("Ctrl+Q"));
    // Leads from an action back to its command's name. A null result isn't in the map, so value()
    // gives an empty string, which matches the rows that expect nothing.
    const QMap<QAction *, QString> owners{
        {createAction(&treeWidget, tree->name, kacTree), tree->name},
        {createAction(&otherWidget, global->name, kacGlobal), global->name},
    };
    QAction *found = findActionForKey(keys(QStringLiteral("Ctrl+Q")).first(), context,
                                      fromTree ? &treeWidget : &otherWidget);
    QCOMPARE(owners.value(found), expected);
}

// Follows one command through a change of keys, their removal and two failed changes, with an
// action and a button attached that must keep up each time.
void TestKeyAction::keyChangesRebindActionsAndWidgets()
{
    QWidget owner;
    QToolButton button;
    KeyAction *command = add(QStringLiteral("Clear"), kacLog, QStringLiteral("Alt+C"));
    QmrAction *action = createAction(&owner, QStringLiteral("Clear"), kacLog);
    // The ampersand marks the mnemonic and has to disappear from the tool tip, which later reads
    // "Clear".
    action->setText(QStringLiteral("&Clear"));
    action->addToolTipWidget(&button, QStringLiteral("Clear log"));
    QCOMPARE(button.toolTip(), QStringLiteral("Clear log<br> <b>&lt;Alt+C&gt;</b>"));

    // The empty text in the middle is skipped and leaves no empty sequence behind, so three texts
    // give two keys.
    command->setKeyTexts({QStringLiteral("Ctrl+1"), QString(), QStringLiteral("Alt+2")});
    QCOMPARE(command->currentKeys, keys(QStringLiteral("Ctrl+1|Alt+2")));
    QCOMPARE(action->shortcuts(), keys(QStringLiteral("Ctrl+1|Alt+2")));
    // The tool tip of an action names the first key only, while that of an attached widget lists
    // them all.
    QCOMPARE(action->toolTip(), QStringLiteral("Clear<br> <b>&lt;Ctrl+1&gt;</b>"));
    QCOMPARE(button.toolTip(), QStringLiteral("Clear log<br> <b>&lt;Ctrl+1,Alt+2&gt;</b>"));
    // Changing the current keys must leave the defaults alone, or there would be nothing to go
    // back to.
    QCOMPARE(command->defaultKeys, keys(QStringLiteral("Alt+C")));

    // An empty list is a valid setting that unbinds the command. The tool tips then lose the whole
    // key part, line break included.
    QVERIFY(setKeyActionKeys(QStringLiteral("Clear"), {}, kacLog));
    QVERIFY(action->shortcuts().isEmpty());
    QCOMPARE(action->toolTip(), QStringLiteral("Clear"));
    QCOMPARE(button.toolTip(), QStringLiteral("Clear log"));

    // Clear is filed under Log, which can't be reached from Tree, so the call reports failure; a
    // name that exists nowhere does the same.
    QVERIFY(!setKeyActionKeys(QStringLiteral("Clear"), keys(QStringLiteral("F6")), kacTree));
    QVERIFY(!setKeyActionKeys(QStringLiteral("Nothing"), keys(QStringLiteral("F6")), kacLog));
}

// Widgets and texts are two parallel lists, so adding, replacing and forgetting have to change
// both together.
void TestKeyAction::toolTipWidgetIsKeptOnceAndForgotten()
{
    KeyAction *command = add(QStringLiteral("Note"), kacLog, QStringLiteral("Alt+N"));
    auto *button = new QToolButton;
    command->addToolTipWidget(button, QStringLiteral("Old"));
    // A widget added again gets its new text in place of the old one, without a second entry. The
    // null widget on the next line is ignored.
    command->addToolTipWidget(button, QStringLiteral("New"));
    command->addToolTipWidget(nullptr, QStringLiteral("None"));
    QCOMPARE(command->toolTipWidgets, QList<QWidget *>{button});
    QCOMPARE(command->toolTipTexts, QStringList{"New"});
    QCOMPARE(button->toolTip(), QStringLiteral("New<br> <b>&lt;Alt+N&gt;</b>"));

    // The command holds plain pointers but doesn't own the widgets, so it has to drop the entry as
    // soon as the button is destroyed.
    delete button;
    QVERIFY(command->toolTipWidgets.isEmpty());
    QVERIFY(command->toolTipTexts.isEmpty());
    command->currentKeys = keys(QStringLiteral("F8"));
    // Refreshing the tool tips now would touch the deleted button if it were still listed.
    command->updateActions();
}

// Taking a key away for a while changes only the actions. The command keeps its key list, and
// restoring rebuilds the shortcuts from it.
void TestKeyAction::moveModeSuspendsAndRestoresSequence()
{
    QWidget owner;
    KeyAction *mover = add(QStringLiteral("Mover"), kacTree, QStringLiteral("Left|Ctrl+Left"));
    KeyAction *other = add(QStringLiteral("Other"), kacRichEdit, QStringLiteral("Ctrl+Left"));
    QmrAction *first = createAction(&owner, mover->name, kacTree);
    // Asked for from MainWindow, but the search reaches into Tree, so both actions belong to the
    // same command and have to change together.
    QmrAction *second = createAction(&owner, mover->name, kacMainWindow);
    QmrAction *third = createAction(&owner, other->name, kacRichEdit);
    first->setText(QStringLiteral("Mover"));

    const QKeySequence left = keys(QStringLiteral("Left")).first();
    // Only the exact sequence goes. Ctrl+Left contains the same key but stays, also on the action
    // of the other command.
    removeKeySequenceFromActions(left);
    QCOMPARE(first->shortcuts(), keys(QStringLiteral("Ctrl+Left")));
    QCOMPARE(second->shortcuts(), keys(QStringLiteral("Ctrl+Left")));
    QCOMPARE(first->toolTip(), QStringLiteral("Mover<br> <b>&lt;Ctrl+Left&gt;</b>"));
    QCOMPARE(third->shortcuts(), keys(QStringLiteral("Ctrl+Left")));
    // The full list has to survive here, as it is the only place that still knows Left and its
    // position.
    QCOMPARE(mover->currentKeys, keys(QStringLiteral("Left|Ctrl+Left")));

    restoreKeySequenceInActions(left);
    // Left returns to the front instead of being appended, and so the tool tip shows it again as
    // the first key.
    QCOMPARE(first->shortcuts(), keys(QStringLiteral("Left|Ctrl+Left")));
    QCOMPARE(second->shortcuts(), keys(QStringLiteral("Left|Ctrl+Left")));
    QCOMPARE(first->toolTip(), QStringLiteral("Mover<br> <b>&lt;Left&gt;</b>"));
    QCOMPARE(third->shortcuts(), keys(QStringLiteral("Ctrl+Left")));
}

// Sends real key events, because a right list in shortcuts() doesn't prove that Qt reacts to the
// key, to its change or to its suspension.
void TestKeyAction::keyTriggersActionOnShownWidget()
{
    add(QStringLiteral("Trigger"), kacTree, QStringLiteral("Ctrl+J"));
    QWidget window;
    window.setFocusPolicy(Qt::StrongFocus);
    QmrAction *action = createAction(&window, QStringLiteral("Trigger"), kacTree);
    // A shortcut fires only for a widget the action has been added to; being its child isn't
    // enough.
    window.addAction(action);
    QSignalSpy triggered(action, &QAction::triggered);
    window.show();
    window.activateWindow();
    // Activation is asynchronous, and shortcuts are matched only in the active window. Without the
    // wait the first key press could be lost.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setFocus();

    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);

    QVERIFY(setKeyActionKeys(QStringLiteral("Trigger"), keys(QStringLiteral("Ctrl+K")), kacTree));
    // The old key must be dead after the change, so the count stays at 1.
    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 2);

    const QKeySequence ctrlK = keys(QStringLiteral("Ctrl+K")).first();
    removeKeySequenceFromActions(ctrlK);
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    // Unchanged while the key is suspended. After restoring, the same key press raises the count
    // to 3.
    QCOMPARE(triggered.count(), 2);
    restoreKeySequenceInActions(ctrlK);
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 3);
}

// The expected state of the 21 commands registered without any component's help. The same number
// goes into the total in componentsRegisterInOrder().
void TestKeyAction::commonCommands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<int>("context");
    QTest::addColumn<int>("group");

    QTest::newRow("Undo") << "Undo" << "Undo" << "Alt+Backspace|Ctrl+Z" << int(kacGlobal) << int(kagGlobal);
    // Home, End, PageDown and PageUp are registered without keys, so both their key lists have to
    // be empty.
    QTest::newRow("Home") << "Home" << "Home" << "" << int(kacWidget) << int(kagGlobal);
    QTest::newRow("End") << "End" << "End" << "" << int(kacWidget) << int(kagGlobal);
    QTest::newRow("PageDown") << "PageDown" << "PageDown" << "" << int(kacWidget) << int(kagGlobal);
    QTest::newRow("PageUp") << "PageUp" << "PageUp" << "" << int(kacWidget) << int(kagGlobal);
    // Context and group are independent: Find works everywhere, but is listed under the search
    // group.
    QTest::newRow("Find") << "Find" << "Find" << "Ctrl+F" << int(kacGlobal) << int(kagSearch);
    QTest::newRow("Replace") << "Replace" << "Replace" << "Ctrl+H" << int(kacGlobal) << int(kagSearch);
    QTest::newRow("Redo") << "Redo" << "Redo" << "Ctrl+Y" << int(kacGlobal) << int(kagGlobal);
    QTest::newRow("Location") << "Location" << "Location" << "F5" << int(kacGlobal) << int(kagGlobal);
    // The order of the two keys counts, as the lists are compared in order and the tool tip of an
    // action shows the first.
    QTest::newRow("Cut") << "Cut" << "Cut" << "Shift+Del|Ctrl+X" << int(kacWidget) << int(kagGlobal);
    QTest::newRow("Copy") << "Copy" << "Copy" << "Ctrl+Ins|Ctrl+C" << int(kacWidget) << int(kagGlobal);
    QTest::newRow("Paste") << "Paste" << "Paste" << "Shift+Ins|Ctrl+V" << int(kacWidget) << int(kagGlobal);
    QTest::newRow("Edit") << "Edit" << "Edit" << "F2" << int(kacWidget) << int(kagGlobal);
    QTest::newRow("Delete") << "Delete" << "Delete" << "Del" << int(kacWidget) << int(kagGlobal);
    QTest::newRow("FindNext") << "FindNext" << "Find next" << "F3" << int(kacGlobal) << int(kagSearch);
    QTest::newRow("ReplaceCurrent") << "ReplaceCurrent" << "Replace current" << "F4" << int(kacGlobal)
                                    << int(kagSearch);
    QTest::newRow("SelectAll") << "SelectAll" << "Select All" << "Ctrl+A" << int(kacWidget) << int(kagGlobal);
    QTest::newRow("PasteWithReplaceTabToReturn") << "PasteWithReplaceTabToReturn"
                                                 << "Paste with replace Tab to Return" << "Alt+Shift+Ins"
                                                 << int(kacBaseEdit) << int(kagGlobal);
    QTest::newRow("PasteAsNoUnicodeText") << "PasteAsNoUnicodeText" << "Paste as no Unicode text"
                                          << "Ctrl+Shift+Ins" << int(kacBaseEdit) << int(kagGlobal);
    QTest::newRow("WrapUnwrap") << "WrapUnwrap" << "Wrap and unwrap text" << "F10" << int(kacWidget)
                                << int(kagGlobal);
    QTest::newRow("MaximizeOrNormal") << "MaximizeOrNormal" << "Maximize or set normal size" << "Alt+F9"
                                      << int(kacGlobal) << int(kagGlobal);
}

void TestKeyAction::commonCommands()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, defaults);
    QFETCH(int, context);
    QFETCH(int, group);

    // Registers the complete set for each row, as init() has emptied the registry. cleanup() has
    // removed the component callbacks, so only the built-in registrations run.
    registerAllKeyActions();
    const KeyAction *command = findKeyAction(name, context);
    QVERIFY(command);
    // The search may fall back to Widget or Global, so finding the name doesn't prove that the
    // command is filed under the expected context.
    QCOMPARE(command->context, context);
    QCOMPARE(command->description, description);
    QCOMPARE(command->defaultKeys, keys(defaults));
    QCOMPARE(command->currentKeys, keys(defaults));
    QCOMPARE(command->group, group);
}

void TestKeyAction::componentsRegisterInOrder()
{
    // The log isn't part of what init() clears, so entries of an earlier run would spoil the
    // comparison.
    registrationLog.clear();
    ComponentKeyActionRegistrations components;
    components.reminderTask = [] { logRegistration("reminder"); };
    components.plainEdit = [] { logRegistration("plain"); };
    components.richEdit = [] {
        logRegistration("rich");
        // Changes the default of the existing FindNext from F3 to F12. The entry "rich" is written
        // before that and still shows F3; the entry "find" shows F3 only because the light find
        // dialog has set it back in between.
        KeyAction::addKeyAction(QStringLiteral("FindNext"), QString(), keys(QStringLiteral("F12")), kacGlobal,
                                kagSearch, true);
    };
    components.findDialog = [] { logRegistration("find"); };
    components.treeView = [] { logRegistration("tree view"); };
    components.treeWidget = [] { logRegistration("tree widget"); };
    components.mainWindow = [] { logRegistration("main window"); };
    components.baseTable = [] { logRegistration("base table"); };
    components.table = [] { logRegistration("table"); };
    components.leaf = [] { logRegistration("leaf"); };
    components.timing = [] { logRegistration("timing"); };
    components.settingsDialog = [] { logRegistration("settings"); };
    setComponentKeyActionRegistrations(components);

    registerAllKeyActions();
    // The first " log" stands at "tree widget", which places the log's registration between the
    // tree view and the tree widget.
    QCOMPARE(registrationLog, QStringList({"reminder F3", "plain F3", "rich F3", "find F3", "tree view F3",
                                           "tree widget F3 log", "main window F3 log", "base table F3 log",
                                           "table F3 log", "leaf F3 log", "timing F3 log", "settings F3 log"}));
    QCOMPARE(KeyTest::failedChecks(), QStringList());
    // The callbacks add no new command, as FindNext exists already. The four beyond the common 21
    // therefore come from the built-in steps, LogClear among them.
    QCOMPARE(allKeyActions().size(), 21 + 4);
}

QMR_TEST_MAIN(TestKeyAction)
#include "tst_keyaction.moc"
