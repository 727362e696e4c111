/*
 * Checks how QmrAction works together with the KeyAction commands it is created from: tool tips
 * built from text and keys, shortcut contexts, the shared dummy for unknown names and the links
 * between both sides when one is destroyed. Most tests register a command with add and then ask
 * createAction for an action, which takes over the command's current keys and enters itself in its
 * actions list. The command registry is shared by the tests, so init and cleanup empty it around
 * each one. Some tests also build plain actions that belong to no command.
 */
#include "qmrtest.h"

#include "keyaction.h"
#include "keyactiontesthelpers.h"
#include "qmraction.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

using KeyTest::keys;

namespace {

// Counts the deliveries of a connected signal. Q_OBJECT is needed because the string-based SLOT
// connections look up onTriggered by name at run time.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void onTriggered() { ++calls; }
};

// Registers a command without a description. Several keys are separated by a vertical bar, as in
// "Shift+Del|Ctrl+X", and the first one is the primary key.
KeyAction *add(const QString &name, int context, const QString &keyTexts = QString())
{
    return KeyAction::addKeyAction(name, QString(), keys(keyTexts), context, kagGlobal, true);
}

} // namespace

class TestQmrAction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolTip_data();
    void toolTip();
    void toolTipWithoutKeyText();
    void toolTipWidgetShowsAllKeys();
    void settersRefreshToolTip();
    void shortcutContextOfRequestedContext_data();
    void shortcutContextOfRequestedContext();
    void unregisteredNamesShareTheDummy();
    void lookUpSetsDefaultKeys();
    void deleteWidgetActionsTakesFirstPerCommand();
    void destroyedActionLeavesItsCommand();
    void actionOutlivesItsCommand();
    void plainConstructorsConnectAndShowShortcut();
    void connectTriggeredReportsFailure();
};

// Clearing the records as well makes sure that failedChecks reports only what the running test
// caused.
void TestQmrAction::init()
{
    KeyTest::clearRegistry();
    QmrTest::env().clearRecords();
}

void TestQmrAction::cleanup()
{
    KeyTest::clearRegistry();
}

void TestQmrAction::toolTip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("baseToolTip");
    QTest::addColumn<QString>("keyTexts");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ampersand dropped, no key") << "&Find" << "" << "" << "Find";
    // Both ampersands are removed rather than turned into one, which leaves the two blanks around
    // them.
    QTest::newRow("double ampersand vanishes") << "Save && close" << "" << "" << "Save  close";
    // The tool tip of the action names just the first key. The angle brackets around it are
    // escaped because the tip is rich text.
    QTest::newRow("only the primary key") << "Cut" << "" << "Shift+Del|Ctrl+X"
                                          << "Cut<br> <b>&lt;Shift+Del&gt;</b>";
    QTest::newRow("base text wins over the text") << "&Clear log" << "Clear" << "Alt+C"
                                                  << "Clear<br> <b>&lt;Alt+C&gt;</b>";
    QTest::newRow("one leading line feed dropped") << "" << "\nNote" << "Alt+N" << "Note<br> <b>&lt;Alt+N&gt;</b>";
    QTest::newRow("fragment markers dropped") << "" << "<!--StartFragment-->Go<!--EndFragment-->" << "Alt+G"
                                              << "Go<br> <b>&lt;Alt+G&gt;</b>";
    // The key itself is escaped too; otherwise its less-than sign would be read as the start of a
    // tag.
    QTest::newRow("markup key shown as itself") << "Less" << "" << "Ctrl+<" << "Less<br> <b>&lt;Ctrl+&lt;&gt;</b>";
    QTest::newRow("comma key") << "Comma" << "" << "Ctrl+," << "Comma<br> <b>&lt;Ctrl+,&gt;</b>";
}

void TestQmrAction::toolTip()
{
    QFETCH(QString, text);
    QFETCH(QString, baseToolTip);
    QFETCH(QString, keyTexts);
    QFETCH(QString, expected);

    QWidget owner;
    // The command must be registered first, or createAction would return the dummy instead of an
    // action for it.
    add(QStringLiteral("Tip"), kacWidget, keyTexts);
    QmrAction *action = createAction(&owner, QStringLiteral("Tip"), kacWidget);
    action->setText(text);
    // Rows without a base text skip the setter, so their tip has to come from the action text.
    if (!baseToolTip.isEmpty())
        action->setBaseToolTip(baseToolTip);
    QCOMPARE(action->toolTip(), expected);
}

void TestQmrAction::toolTipWithoutKeyText()
{
    // The bare function keeps the line break even without keys. An action without keys shows no
    // break, as the first row of toolTip_data expects.
    QCOMPARE(toolTipWithKeys(QStringLiteral("Clear"), QString()), QStringLiteral("Clear<br>"));
    QCOMPARE(toolTipWithKeys(QStringLiteral("Clear"), QStringLiteral("Alt+C")),
             QStringLiteral("Clear<br> <b>&lt;Alt+C&gt;</b>"));
}

void TestQmrAction::toolTipWidgetShowsAllKeys()
{
    QWidget owner;
    QToolButton button;
    add(QStringLiteral("Cut"), kacWidget, QStringLiteral("Shift+Del|Ctrl+X"));
    QmrAction *action = createAction(&owner, QStringLiteral("Cut"), kacWidget);
    action->addToolTipWidget(&button, QStringLiteral("Cut"));
    // A registered widget lists all keys joined by commas, unlike the tip of the action itself.
    QCOMPARE(button.toolTip(), QStringLiteral("Cut<br> <b>&lt;Shift+Del,Ctrl+X&gt;</b>"));

    // Changes only what is shown now; the keys are appended again, and the text given to
    // addToolTipWidget stays registered.
    action->setWidgetToolTip(&button, QStringLiteral("Cut theme"));
    QCOMPARE(button.toolTip(), QStringLiteral("Cut theme<br> <b>&lt;Shift+Del,Ctrl+X&gt;</b>"));
    // The registered base text comes back with the next key change.
    QVERIFY(setKeyActionKeys(QStringLiteral("Cut"), keys(QStringLiteral("Ctrl+W")), kacWidget));
    QCOMPARE(button.toolTip(), QStringLiteral("Cut<br> <b>&lt;Ctrl+W&gt;</b>"));

    QToolButton plainButton;
    plainButton.setToolTip(QStringLiteral("untouched"));
    // This action has no command behind it, so neither call may touch the tool tip of the button.
    QmrAction plain(QStringLiteral("Plain"), &owner);
    plain.addToolTipWidget(&plainButton, QStringLiteral("Plain"));
    plain.setWidgetToolTip(&plainButton, QStringLiteral("Plain"));
    QCOMPARE(plainButton.toolTip(), QStringLiteral("untouched"));
}

void TestQmrAction::settersRefreshToolTip()
{
    // The owner is declared before the action, so the action on the stack is destroyed first and
    // leaves its parent. In the other order the parent would delete an object that isn't on the
    // heap.
    QWidget owner;
    QmrAction action(QStringLiteral("&Open"), &owner);
    QCOMPARE(action.toolTip(), QStringLiteral("Open"));
    action.setShortcut(keys(QStringLiteral("Ctrl+O")).first());
    QCOMPARE(action.toolTip(), QStringLiteral("Open<br> <b>&lt;Ctrl+O&gt;</b>"));
    action.setText(QStringLiteral("Open &file"));
    QCOMPARE(action.toolTip(), QStringLiteral("Open file<br> <b>&lt;Ctrl+O&gt;</b>"));
    // F9 is now the first key, so it replaces Ctrl+O in the tip although both are active.
    action.setShortcuts(keys(QStringLiteral("F9|Ctrl+O")));
    QCOMPARE(action.toolTip(), QStringLiteral("Open file<br> <b>&lt;F9&gt;</b>"));
    // Storing alone doesn't refresh the tip; the new base text appears only after updateToolTip.
    action.storeBaseToolTip(QStringLiteral("Stored"));
    QCOMPARE(action.toolTip(), QStringLiteral("Open file<br> <b>&lt;F9&gt;</b>"));
    action.updateToolTip();
    QCOMPARE(action.toolTip(), QStringLiteral("Stored<br> <b>&lt;F9&gt;</b>"));
    // An empty list removes the whole key part, line break included.
    action.setShortcuts({});
    QCOMPARE(action.toolTip(), QStringLiteral("Stored"));
}

// The shortcut context depends on where a command is registered and on where it is requested from.
// The same Tree command reaches the whole window when requested from MainWindow, but only the
// widget itself when requested from Tree.
void TestQmrAction::shortcutContextOfRequestedContext_data()
{
    QTest::addColumn<int>("registeredIn");
    QTest::addColumn<int>("requestedFrom");
    QTest::addColumn<int>("shortcutContext");

    QTest::newRow("Tree command from MainWindow") << int(kacTree) << int(kacMainWindow) << int(Qt::WindowShortcut);
    QTest::newRow("Tree command from Tree") << int(kacTree) << int(kacTree) << int(Qt::WidgetShortcut);
    QTest::newRow("Global command from Global") << int(kacGlobal) << int(kacGlobal)
                                                << int(Qt::ApplicationShortcut);
    QTest::newRow("Global command from Leaf") << int(kacGlobal) << int(kacLeaf) << int(Qt::WindowShortcut);
    QTest::newRow("Widget command from Log") << int(kacWidget) << int(kacLog) << int(Qt::WidgetWithChildrenShortcut);
}

void TestQmrAction::shortcutContextOfRequestedContext()
{
    QFETCH(int, registeredIn);
    QFETCH(int, requestedFrom);
    QFETCH(int, shortcutContext);

    QWidget owner;
    KeyAction *command = add(QStringLiteral("Cmd"), registeredIn, QStringLiteral("Ctrl+1|Ctrl+2"));
    QmrAction *action = createAction(&owner, QStringLiteral("Cmd"), requestedFrom);
    QCOMPARE(action->keyAction, command);
    QCOMPARE(action->parent(), &owner);
    QCOMPARE(int(action->shortcutContext()), shortcutContext);
    // The action takes all current keys of its command, not just the primary one.
    QCOMPARE(action->shortcuts(), command->currentKeys);
    // The link goes both ways: the action points to its command, and the command lists the action
    // exactly once.
    QCOMPARE(command->actions, QList<QmrAction *>{action});
    QCOMPARE(KeyTest::failedChecks(), QStringList());
}

void TestQmrAction::unregisteredNamesShareTheDummy()
{
    QWidget owner;
    add(QStringLiteral("TreeOnly"), kacTree);
    QmrAction *first = createAction(&owner, QStringLiteral("Missing"), kacTree);
    // TreeOnly is registered, but in the Tree context, so a request from Leaf fails like one for
    // an unknown name.
    QmrAction *second = KeyAction::createAction(QStringLiteral("TreeOnly"), kacLeaf, &owner);
    QCOMPARE(first, second);
    QCOMPARE(first, dummyAction());
    // The dummy is shared, so it must not belong to an owner that would delete it on its own
    // destruction.
    QVERIFY(!first->parent());
    QVERIFY(!first->keyAction);
    QVERIFY(first->shortcuts().isEmpty());
    // Each failed lookup leaves two records, one from addKeyAction and one from blankAction, so
    // two requests give four.
    QCOMPARE(KeyTest::failedChecks(), QStringList({"98001 KeyAction::addKeyAction", "0 KeyAction::blankAction",
                                                   "98001 KeyAction::addKeyAction", "0 KeyAction::blankAction"}));

    QmrTest::env().clearRecords();
    KeyAction::silentLookups = true;
    // Ties the dummy to a real command on purpose. The next failed request must hand it out with
    // that link removed, and with silent lookups it must record nothing.
    first->keyAction = findKeyAction(QStringLiteral("TreeOnly"), kacTree);
    QCOMPARE(createAction(&owner, QStringLiteral("Missing"), kacTree), dummyAction());
    QVERIFY(!dummyAction()->keyAction);
    QCOMPARE(KeyTest::failedChecks(), QStringList());
}

void TestQmrAction::lookUpSetsDefaultKeys()
{
    QWidget owner;
    KeyAction *command = add(QStringLiteral("Cmd"), kacTree, QStringLiteral("F6"));
    // For a registered command the given keys and description are stored as its defaults. The
    // current keys stay F6, and the new action uses those, not F7.
    QmrAction *action = KeyAction::blankAction(QStringLiteral("Cmd"), QStringLiteral("Described"),
                                               keys(QStringLiteral("F7")), kacTree, &owner);
    QCOMPARE(command->defaultKeys, keys(QStringLiteral("F7")));
    QCOMPARE(command->currentKeys, keys(QStringLiteral("F6")));
    QCOMPARE(command->description, QStringLiteral("Described"));
    QCOMPARE(action->shortcuts(), keys(QStringLiteral("F6")));
}

void TestQmrAction::deleteWidgetActionsTakesFirstPerCommand()
{
    KeyAction *a = add(QStringLiteral("A"), kacWidget);
    KeyAction *b = add(QStringLiteral("B"), kacTree);
    auto *widget = new QWidget;
    QWidget other;
    // QPointer turns null when its object is deleted, which makes the deletions below visible
    // without touching freed memory.
    QPointer<QmrAction> a1 = createAction(widget, a->name, kacWidget);
    QPointer<QmrAction> a2 = createAction(widget, a->name, kacWidget);
    QPointer<QmrAction> b1 = createAction(widget, b->name, kacTree);
    QmrAction *a3 = createAction(&other, a->name, kacWidget);

    // Takes one action per command: a1 goes and a2 stays, although both belong to the widget. The
    // action a3 has another parent and isn't affected.
    deleteWidgetActions(widget);
    QVERIFY(!a1);
    QVERIFY(!b1);
    QCOMPARE(a->actions, QList<QmrAction *>({a2.data(), a3}));
    QVERIFY(b->actions.isEmpty());

    // The remaining child a2 dies with its parent and must also leave the list of its command.
    delete widget;
    QVERIFY(!a2);
    QCOMPARE(a->actions, QList<QmrAction *>{a3});
}

void TestQmrAction::destroyedActionLeavesItsCommand()
{
    QWidget owner;
    KeyAction *command = add(QStringLiteral("Cmd"), kacTree);
    QmrAction *kept = createAction(&owner, command->name, kacTree);
    QmrAction *gone = createAction(&owner, command->name, kacTree);
    // The list now holds kept, gone, gone. The destructor has to remove every entry; a single one
    // left behind would be a dangling pointer.
    command->actions.append(gone);
    delete gone;
    QCOMPARE(command->actions, QList<QmrAction *>{kept});
}

void TestQmrAction::actionOutlivesItsCommand()
{
    QWidget owner;
    KeyAction *command = add(QStringLiteral("Cmd"), kacTree, QStringLiteral("F6"));
    QPointer<QmrAction> action = createAction(&owner, command->name, kacTree);
    // Deleting the command must clear the pointer in the action but not delete the action, which
    // belongs to its owner.
    delete command;
    QVERIFY(action);
    QVERIFY(!action->keyAction);
    QToolButton button;
    action->addToolTipWidget(&button, QStringLiteral("Cmd"));
    // Without a command there are no keys to show, and the button keeps its empty tool tip.
    QVERIFY(button.toolTip().isEmpty());
}

void TestQmrAction::plainConstructorsConnectAndShowShortcut()
{
    QWidget owner;
    Receiver receiver;
    QmrAction withShortcut(QStringLiteral("&Open"), &owner, &receiver, SLOT(onTriggered()),
                           keys(QStringLiteral("Ctrl+O")).first());
    QmrAction withIcon(QIcon(), QStringLiteral("&Save"), &owner, &receiver, SLOT(onTriggered()));
    QVERIFY(!withShortcut.keyAction);
    // The tip is derived from the text without filling the base text, so a later change of the
    // text can still show up in it.
    QVERIFY(withShortcut.baseToolTipText.isEmpty());
    QCOMPARE(withShortcut.toolTip(), QStringLiteral("Open<br> <b>&lt;Ctrl+O&gt;</b>"));
    QCOMPARE(withIcon.toolTip(), QStringLiteral("Save"));
    withShortcut.trigger();
    withIcon.trigger();
    QCOMPARE(receiver.calls, 2);
    // Plain actions must not register a command as a side effect.
    QVERIFY(allKeyActions().isEmpty());
}

void TestQmrAction::connectTriggeredReportsFailure()
{
    QWidget owner;
    Receiver receiver;
    QmrAction action(QStringLiteral("Go"), &owner);
    QVERIFY(action.connectTriggered(&receiver, SLOT(onTriggered())));
    // The expected warning has to be announced before the call that causes it. Qt Test also fails
    // the test if the message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such slot")));
    QVERIFY(!action.connectTriggered(&receiver, SLOT(noSuchSlot())));
    // A null receiver must be reported as a failed connection, just like an unknown slot.
    QVERIFY(!action.connectTriggered(nullptr, SLOT(onTriggered())));
}

QMR_TEST_MAIN(TestQmrAction)
#include "tst_qmraction.moc"
