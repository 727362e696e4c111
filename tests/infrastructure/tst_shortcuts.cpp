/*
 * Checks that lists of key sequences survive their way to text and back, and that commands keep
 * their keys through the settings file. The lower tests call the two text functions directly, with
 * hand-picked rows and with generated lists. The upper ones follow the whole path: register
 * commands, change their current keys, save, write the store to disk, then start from INI text,
 * register again and load. Commands must be registered before loading, because loading gives keys
 * to commands that already exist. The command registry and the settings folder are shared by all
 * tests, so both are emptied before each one.
 */
#include "qmrtest.h"

#include "keyaction.h"
#include "keyactiontesthelpers.h"
#include "myregistry.h"
#include "qmraction.h"
#include "shortcuts.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QSettings>
#include <QToolButton>
#include <QWidget>

using KeyTest::keys;

// Test data columns carry their values in a QVariant, which needs this type declared before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Given as the default when a value is read, so an entry that is absent can be told from one
// stored as empty text.
const QString missing = QStringLiteral("<missing>");

// One sequence whose chords are pressed one after the other. A list of two keys is something else:
// there either key alone runs the command.
QKeySequence twoChords(int first, int second)
{
    return QKeySequence(first, second);
}

// The list that empty text reads back as. It holds one empty sequence and so is not equal to an
// empty list, although both are written as "".
QList<QKeySequence> noKey()
{
    return {QKeySequence()};
}

// Asks for the folder at each call, so the path follows the settings folder in use at that moment.
QString iniPath()
{
    return QmrTest::env().settingsFolder() + QStringLiteral("/Quillmere/Quillmere4.conf");
}

// A fresh settings folder whose store holds exactly these INI lines.
void startWithIni(const QByteArray &lines)
{
    // The reset comes first, since the path below must belong to the fresh folder and the reset
    // must not remove the file written here.
    QmrTest::env().resetSettings();
    // QFile creates no folders, so opening the file would fail without this.
    QDir().mkpath(QFileInfo(iniPath()).path());
    QFile file(iniPath());
    // A failed QVERIFY returns from this helper alone: the test is marked as failed, but its
    // caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines);
}

// Gives the raw bytes, so that tests can see quotes and escapes which QSettings would already have
// resolved. A file that cannot be opened gives an empty array.
QByteArray iniText()
{
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads through the settings store and not from the file, so a test can call it right after
// saveShortcuts() without writing the store out first.
QString storedValue(const QString &key)
{
    return MyRegistry().value(QStringLiteral("Shortcuts/") + key, missing).toString();
}

// Every chord a key press can give: each key Qt names, alone and with every
// mix of Shift, Ctrl and Alt, as far as Qt reads its own text of it back.
QVector<int> everyChord()
{
    // The enum has names that share one value, such as Key_Any and Key_Space, so a chord can
    // appear more than once in the result.
    const QMetaEnum keyEnum = QMetaEnum::fromType<Qt::Key>();
    // The eight mixes of three modifiers. Meta is left out, just as makeKeySequence() drops it.
    const int modifierSets[] = {0,
                                Qt::SHIFT,
                                Qt::CTRL,
                                Qt::ALT,
                                Qt::CTRL | Qt::SHIFT,
                                Qt::CTRL | Qt::ALT,
                                Qt::ALT | Qt::SHIFT,
                                Qt::CTRL | Qt::ALT | Qt::SHIFT};
    QVector<int> chords;
    for (int i = 0; i < keyEnum.keyCount(); ++i) {
        const int key = keyEnum.value(i);
        // Qt uses this value for a key it could not identify, so there is nothing to bind.
        if (key == Qt::Key_unknown)
            continue;
        for (const int modifiers : modifierSets) {
            const QKeySequence chord(key | modifiers);
            const QString text = chord.toString(QKeySequence::PortableText);
            // A chord that Qt itself cannot read back is left out. A failure in the tests that use
            // this list then points to the splitting and joining of lists, not to Qt's key names.
            if (!text.isEmpty() && QKeySequence::fromString(text, QKeySequence::PortableText) == chord)
                chords.append(key | modifiers);
        }
    }
    return chords;
}

// The keys that bind something: a stored "" comes back as one empty sequence.
QList<QKeySequence> boundKeys(const QList<QKeySequence> &keys)
{
    QList<QKeySequence> bound;
    for (const QKeySequence &key : keys) {
        if (!key.isEmpty())
            bound.append(key);
    }
    return bound;
}

// value() gives 0 past the end, and QKeySequence takes 0 as no chord. Two chords thus become (a,
// b, 0, 0), a sequence of count 2. Chords after the fourth would be ignored.
QKeySequence sequenceOf(const QVector<int> &chords)
{
    return QKeySequence(chords.value(0), chords.value(1), chords.value(2), chords.value(3));
}

// The command most tests work on. Its name and context give the stored entry "Global_Undo", and
// its two default keys make the text contain a separator.
KeyAction *registerUndo()
{
    return KeyAction::addKeyAction(QStringLiteral("Undo"), QStringLiteral("Undo"),
                                   keys(QStringLiteral("Alt+Backspace|Ctrl+Z")), kacGlobal, kagGlobal, true);
}

} // namespace

// Methods ending in _data supply the rows for the test of the same name. Qt Test runs the slots in
// the order they are declared here, but no test relies on what an earlier one left behind.
class TestShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysToString_data();
    void keysToString();
    void keysFromString_data();
    void keysFromString();
    void storedFormReadsBack_data();
    void storedFormReadsBack();
    void everyChordReadsBack();
    void everySequenceListReadsBack_data();
    void everySequenceListReadsBack();
    void storedKeysOfEveryCommandReadBack();
    void makeKeySequenceKeepsShiftControlAlt_data();
    void makeKeySequenceKeepsShiftControlAlt();
    void splitSettingsItemName_data();
    void splitSettingsItemName();

    void saveWritesEveryCommandToTheIniFile();
    void loadFromIni_data();
    void loadFromIni();
    void loadRebindsActionsAndTooltips();
    void loadedKeysAreWrittenBackUnchanged();
};

// Runs before each data row too, so a row cannot see commands or stored keys of the row before it.
void TestShortcuts::init()
{
    KeyTest::clearRegistry();
    QmrTest::env().resetSettings();
    QmrTest::env().clearRecords();
}

// Runs after a failed test as well, so its commands do not stay registered.
void TestShortcuts::cleanup()
{
    KeyTest::clearRegistry();
}

void TestShortcuts::keysToString_data()
{
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QString>("text");

    // An empty list and a list with one empty sequence give the same text, so that difference is
    // lost once keys are stored.
    QTest::newRow("none") << QList<QKeySequence>() << "";
    QTest::newRow("one empty sequence") << noKey() << "";
    QTest::newRow("two keys, no blank") << keys("Alt+Backspace|Ctrl+Z") << "Alt+Backspace,Ctrl+Z";
    QTest::newRow("unknown marker") << QList<QKeySequence>{unknownKeySequence()} << "?";
    // One unknown sequence turns the whole text into "?", and the readable neighbours Ctrl+A and
    // Ctrl+B are not written.
    QTest::newRow("unknown after a key") << QList<QKeySequence>{keys("Ctrl+A").first(), unknownKeySequence(),
                                                                keys("Ctrl+B").first()}
                                         << "?";
    QTest::newRow("comma key") << keys("Ctrl+,") << "Ctrl+,";
    // A comma followed by a blank joins chords of one sequence; a comma without a blank separates
    // keys of the list. Reading back depends on that blank.
    QTest::newRow("two chords") << QList<QKeySequence>{twoChords(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_D)}
                                << "Ctrl+K, Ctrl+D";
}

void TestShortcuts::keysToString()
{
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QString, text);
    // Without the leading colons the name would mean this test method, which hides the free
    // function.
    QCOMPARE(::keysToString(keys), text);
}

void TestShortcuts::keysFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QKeySequence>>("keys");

    const QKeySequence ctrlA = keys("Ctrl+A").first();
    const QKeySequence ctrlB = keys("Ctrl+B").first();
    // Empty text is one empty part, not an empty list.
    QTest::newRow("empty text") << "" << noKey();
    QTest::newRow("two keys") << "Alt+Backspace,Ctrl+Z" << keys("Alt+Backspace|Ctrl+Z");
    QTest::newRow("unknown key name") << "Bogus" << QList<QKeySequence>{unknownKeySequence()};
    // The blank after the comma keeps both chords in one sequence. Without it the same text would
    // give two keys.
    QTest::newRow("chords of one sequence") << "Ctrl+A, Ctrl+B"
                                        << QList<QKeySequence>{twoChords(Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_B)};
    // Nothing stands between the two commas, so the middle part is empty. A comma key in that
    // place would need three commas: separator, key, separator.
    QTest::newRow("empty part kept") << "Ctrl+A,,Ctrl+B" << QList<QKeySequence>{ctrlA, QKeySequence(), ctrlB};
    // A single comma at the start is a separator after an empty part. In ",,Ctrl+A" below, the
    // first comma is the key and the second the separator.
    QTest::newRow("empty first part kept") << ",Ctrl+A" << QList<QKeySequence>{QKeySequence(), ctrlA};
    QTest::newRow("empty last part kept") << "Ctrl+A," << QList<QKeySequence>{ctrlA, QKeySequence()};
    QTest::newRow("comma with modifier") << "Ctrl+," << keys("Ctrl+,");
    QTest::newRow("comma alone") << "," << keys(",");
    QTest::newRow("comma key first") << ",,Ctrl+A" << QList<QKeySequence>{keys(",").first(), ctrlA};
    // After the separator one comma is left at the end, and it is read as the comma key. With a
    // single comma at the end, as in "Ctrl+A,", the last part is empty.
    QTest::newRow("comma key last") << "Ctrl+A,," << QList<QKeySequence>{ctrlA, keys(",").first()};
    // The comma right after "Ctrl+" completes that key, and the next one separates. The text
    // therefore splits into "Ctrl+A", "Ctrl+," and "Ctrl+B".
    QTest::newRow("comma key between") << "Ctrl+A,Ctrl+,,Ctrl+B"
                                       << QList<QKeySequence>{ctrlA, keys("Ctrl+,").first(), ctrlB};
    // Here the comma follows a plus sign but is still a separator, because the second plus is the
    // key itself. Looking just at the character before a comma is not enough.
    QTest::newRow("plus key before a separator") << "Ctrl++,Ctrl+A" << QList<QKeySequence>{keys("Ctrl++").first(),
                                                                                            ctrlA};
}

void TestShortcuts::keysFromString()
{
    QFETCH(QString, text);
    QFETCH(QList<QKeySequence>, keys);
    QCOMPARE(::keysFromString(text), keys);
}

// No row holds an unknown sequence or an empty list, since neither comes back from its text as it
// was.
void TestShortcuts::storedFormReadsBack_data()
{
    QTest::addColumn<QList<QKeySequence>>("keys");

    const QKeySequence comma(Qt::Key_Comma);
    const QKeySequence ctrlComma(Qt::CTRL | Qt::Key_Comma);
    QTest::newRow("two keys") << keys("Alt+Backspace|Ctrl+Z");
    QTest::newRow("comma key") << QList<QKeySequence>{ctrlComma};
    QTest::newRow("comma keys around a key") << QList<QKeySequence>{comma, keys("F2").first(), ctrlComma};
    QTest::newRow("two chords") << QList<QKeySequence>{twoChords(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_D)};
    QTest::newRow("two chords among keys") << QList<QKeySequence>{keys("F2").first(),
                                                                  twoChords(Qt::CTRL | Qt::Key_K, Qt::Key_D),
                                                                  keys("F3").first()};
    // Index 0 takes the chord code out of the sequence, so it can be used as part of a longer one.
    // The first row is written as ",, ,": comma key, comma and blank as the joint, comma key.
    QTest::newRow("chords of commas") << QList<QKeySequence>{twoChords(Qt::Key_Comma, Qt::Key_Comma),
                                                             twoChords(ctrlComma[0], Qt::CTRL | Qt::Key_D),
                                                             twoChords(Qt::CTRL | Qt::Key_K, ctrlComma[0])};
    // Four chords are the most a QKeySequence holds. The text is "A, ,, Shift+,, B", where commas
    // are both keys and joints.
    QTest::newRow("four chords") << QList<QKeySequence>{
        QKeySequence(Qt::Key_A, Qt::Key_Comma, Qt::SHIFT | Qt::Key_Comma, Qt::Key_B)};
}

// Compares lists and not the text between them, so the expected text itself is covered by
// keysToString().
void TestShortcuts::storedFormReadsBack()
{
    QFETCH(QList<QKeySequence>, keys);
    QCOMPARE(::keysFromString(::keysToString(keys)), keys);
}

void TestShortcuts::everyChordReadsBack()
{
    // Each chord as a key of its own, between its neighbours in a list and as
    // a chord of a longer sequence, so that every comma and blank Qt writes
    // stands beside every other key.
    const QVector<int> chords = everyChord();
    // If the filter in everyChord() let almost nothing through, the loop below would pass without
    // testing much.
    QVERIFY(chords.size() > 1000);
    for (int i = 0; i < chords.size(); ++i) {
        // The list is treated as a ring. Adding the size before taking the remainder keeps the
        // index from going negative: for i = 0 it gives the last chord.
        const int before = chords.at((i + chords.size() - 1) % chords.size());
        const int after = chords.at((i + 1) % chords.size());
        const QList<QList<QKeySequence>> lists = {
            {QKeySequence(chords.at(i))},
            {QKeySequence(before), QKeySequence(chords.at(i)), QKeySequence(after)},
            {QKeySequence(before, chords.at(i), after), QKeySequence(chords.at(i), chords.at(i))},
        };
        for (const QList<QKeySequence> &keys : lists) {
            const QString text = ::keysToString(keys);
            // The text goes into the message, because it shows which comma or blank was read
            // wrongly.
            QVERIFY2(::keysFromString(text) == keys, qPrintable(text));
        }
    }
}

// Fixed seeds make the generated lists the same in each run, so a failing row can be repeated.
void TestShortcuts::everySequenceListReadsBack_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 7u, 42u, 2024u, 0xC0FFEEu})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestShortcuts::everySequenceListReadsBack()
{
    QFETCH(quint32, seed);
    const QVector<int> chords = everyChord();
    // Commas, blanks and plus signs are where a split can go wrong: half the
    // chords come from them.
    QVector<int> tricky;
    for (const int chord : chords) {
        // Clears the modifier bits, so that Ctrl+Comma and Shift+Comma are both recognised as the
        // comma key.
        const int key = chord & ~int(Qt::KeyboardModifierMask);
        if (key == Qt::Key_Comma || key == Qt::Key_Space || key == Qt::Key_Plus)
            tricky.append(chord);
    }
    QRandomGenerator random(seed);
    for (int step = 0; step < 2000; ++step) {
        QList<QKeySequence> keys;
        // The upper bound is excluded, which gives one to four sequences. The chord count below
        // works the same way and so stays within what a QKeySequence can hold.
        const int sequences = random.bounded(1, 5);
        for (int k = 0; k < sequences; ++k) {
            QVector<int> sequence;
            const int length = random.bounded(1, 5);
            for (int c = 0; c < length; ++c) {
                // Both pools must have entries, as the next line picks an index below the size.
                // The reference avoids copying a pool for each chord.
                const QVector<int> &pool = random.bounded(2) ? tricky : chords;
                sequence.append(pool.at(random.bounded(pool.size())));
            }
            keys.append(sequenceOf(sequence));
        }
        const QString text = ::keysToString(keys);
        // Seed and step together name the failing list: with the same seed, the generator reaches
        // the same list at the same step.
        QVERIFY2(::keysFromString(text) == keys,
                 qPrintable(QStringLiteral("seed %1, step %2: %3").arg(seed).arg(step).arg(text)));
    }
}

void TestShortcuts::storedKeysOfEveryCommandReadBack()
{
    // Through the settings file and a new start, as the program keeps them:
    // every command's default keys, and commands given the hardest lists.
    registerAllKeyActions();
    // Plain chord codes and not sequences, so the same three commas can serve as whole keys and as
    // chords within longer sequences.
    const QVector<int> comma = {Qt::Key_Comma, Qt::CTRL | Qt::Key_Comma, Qt::SHIFT | Qt::Key_Comma};
    const QList<QList<QKeySequence>> hard = {
        {QKeySequence(comma.at(0))},
        {QKeySequence(comma.at(1)), QKeySequence(comma.at(0)), QKeySequence(comma.at(2))},
        {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_D)},
        {QKeySequence(comma.at(0), comma.at(1), comma.at(0)), QKeySequence(Qt::Key_F2)},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus, Qt::Key_Plus), QKeySequence(Qt::ALT | Qt::Key_Space, comma.at(2))},
        {QKeySequence(Qt::Key_A, comma.at(0), Qt::SHIFT | Qt::Key_Space, Qt::Key_B)},
    };
    for (int i = 0; i < hard.size(); ++i) {
        // The default keys stay empty and just the current ones are set. After the second start
        // these lists can then come from nowhere but the file.
        KeyAction::addKeyAction(QStringLiteral("Hard %1").arg(i), QString(), {}, kacGlobal, kagGlobal, true)
            ->currentKeys = hard.at(i);
    }
    // Keeps copies of the key lists by stored name, because the registry is cleared below and the
    // commands are registered anew.
    QHash<QString, QList<QKeySequence>> written;
    for (const KeyAction *command : allKeyActions())
        written.insert(keyActionContextName(command->context) + QLatin1Char('_') + command->name,
                       command->currentKeys);
    // The six commands added above cannot reach this number, so it proves that the program's own
    // commands are registered too.
    QVERIFY(written.size() > 20);
    saveShortcuts();
    // saveShortcuts() fills the store; this call brings it to disk, where iniText() reads it.
    QVERIFY(saveSettingsStorage());

    // Must be read before startWithIni(), which resets the settings folder and then writes these
    // bytes into the new one.
    const QByteArray ini = iniText();
    KeyTest::clearRegistry();
    startWithIni(ini);
    registerAllKeyActions();
    for (int i = 0; i < hard.size(); ++i)
        KeyAction::addKeyAction(QStringLiteral("Hard %1").arg(i), QString(), {}, kacGlobal, kagGlobal, true);
    // Comes after all registrations, including the added commands, as it works on the commands
    // registered by then.
    loadShortcuts();
    for (const KeyAction *command : allKeyActions()) {
        const QString key = keyActionContextName(command->context) + QLatin1Char('_') + command->name;
        // Empty sequences are ignored on both sides: a command without keys starts with an empty
        // list but comes back with one empty sequence.
        QVERIFY2(boundKeys(command->currentKeys) == boundKeys(written.value(key)),
                 qPrintable(key + QStringLiteral(": ") + ::keysToString(command->currentKeys)));
    }
    QCOMPARE(KeyTest::failedChecks(), QStringList());
}

void TestShortcuts::makeKeySequenceKeepsShiftControlAlt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no modifier") << int(Qt::Key_F5) << Qt::KeyboardModifiers() << "F5";
    // The expected text has the modifiers in the order Qt writes them, whatever order they were
    // combined in.
    QTest::newRow("all three kept") << int(Qt::Key_A)
                                    << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)
                                    << "Ctrl+Alt+Shift+A";
    // A single modifier is a plain enum value, so it is converted to the flags type the column was
    // declared with. Combining two with | gives that type already.
    QTest::newRow("meta dropped") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::MetaModifier) << "A";
    QTest::newRow("keypad dropped") << int(Qt::Key_Enter) << (Qt::KeypadModifier | Qt::ControlModifier)
                                    << "Ctrl+Enter";
}

void TestShortcuts::makeKeySequenceKeepsShiftControlAlt()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    const QKeySequence sequence = makeKeySequence(key, modifiers);
    // Key and modifiers must end up in one chord, not in a sequence of several.
    QCOMPARE(sequence.count(), 1);
    QCOMPARE(sequence.toString(QKeySequence::PortableText), expected);
}

void TestShortcuts::splitSettingsItemName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("checks");

    QTest::newRow("search command") << "Search_FindReplaceGotoParent" << int(kacSearch) << "FindReplaceGotoParent"
                                    << QStringList();
    QTest::newRow("name with a blank") << "MainWindow_Close all" << int(kacMainWindow) << "Close all"
                                       << QStringList();
    // "Log_Log_Clear" gives the context "Log" and the name "Log_Clear", so command names may
    // contain underscores but context names may not.
    QTest::newRow("split at the first underscore") << "Log_Log_Clear" << int(kacLog) << "Log_Clear"
                                                   << QStringList();
    QTest::newRow("last context") << "SettingsReminder_SettingsTest" << int(kacSettingsReminder)
                                  << "SettingsTest" << QStringList();
    // Without an underscore the whole text stays as the name, the context is kacNone, and one
    // failed check is recorded.
    QTest::newRow("no underscore") << "FindNext" << int(kacNone) << "FindNext"
                                   << QStringList{"98002 splitSettingsItemName"};
    // The unknown prefix is still cut off: "Bogus_FindNext" leaves "FindNext".
    QTest::newRow("unknown context") << "Bogus_FindNext" << int(kacNone) << "FindNext"
                                     << QStringList{"98003 contextByName"};
    QTest::newRow("context names are case-sensitive") << "global_Undo" << int(kacNone) << "Undo"
                                                      << QStringList{"98003 contextByName"};
}

void TestShortcuts::splitSettingsItemName()
{
    QFETCH(QString, key);
    QFETCH(int, context);
    QFETCH(QString, name);
    QFETCH(QStringList, checks);
    // The function takes the context off the text it is given, so the variable compared on the
    // next line has been changed by this call.
    QCOMPARE(::splitSettingsItemName(key), context);
    QCOMPARE(key, name);
    QCOMPARE(KeyTest::failedChecks(), checks);
}

void TestShortcuts::saveWritesEveryCommandToTheIniFile()
{
    // An entry with no registered command, which saving must remove. The entry below lies in
    // another group and must stay.
    MyRegistry().setValue(QStringLiteral("Shortcuts/Global_Gone"), QStringLiteral("F1"));
    MyRegistry().setValue(QStringLiteral("Other/Kept"), QStringLiteral("F1"));
    registerUndo();
    // A command whose keys were taken away is stored as an empty value. If its entry were missing,
    // loading would bring Ctrl+Y back.
    KeyAction::addKeyAction(QStringLiteral("Redo"), QString(), keys("Ctrl+Y"), kacGlobal, kagGlobal, true)
        ->currentKeys = noKey();
    KeyAction::addKeyAction(QStringLiteral("LogClear"), QString(), keys("Alt+C"), kacLog, kagLogDialog, true)
        ->currentKeys = keys("Ctrl+,");
    KeyAction::addKeyAction(QStringLiteral("Close all"), QString(), {}, kacMainWindow, kagMainWindow, true)
        ->currentKeys = QList<QKeySequence>{twoChords(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_D)};
    // A list with nothing but an unknown key is stored as empty text, not as the "?" that
    // keysToString() gives for it.
    KeyAction::addKeyAction(QStringLiteral("Cut"), QString(), keys("Shift+Del"), kacWidget, kagGlobal, true)
        ->currentKeys = QList<QKeySequence>{unknownKeySequence()};
    // An unreadable key given on the keys page keeps the readable ones.
    KeyAction::addKeyAction(QStringLiteral("Copy"), QString(), keys("Ctrl+C"), kacWidget, kagGlobal, true)
        ->currentKeys = QList<QKeySequence>{keys("Ctrl+Ins").first(), unknownKeySequence(), keys("Ctrl+C").first()};

    saveShortcuts();
    QVERIFY(saveSettingsStorage());
    const QByteArray ini = iniText();
    QVERIFY2(ini.contains("[Shortcuts]\n"), ini.constData());
    // Looks at the raw text for the quotes. In an INI file QSettings reads an unquoted comma as
    // the separator of a string list.
    QVERIFY2(ini.contains("\nGlobal_Undo=\"Alt+Backspace,Ctrl+Z\"\n"), ini.constData());

    QSettings file(iniPath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Shortcuts"));
    // The exact list shows both that the six commands are there and that Global_Gone is not. The
    // blank in "Close all" is back from its escaped form.
    QCOMPARE(file.childKeys(), QStringList({"Global_Redo", "Global_Undo", "Log_LogClear", "MainWindow_Close all",
                                            "Widget_Copy", "Widget_Cut"}));
    QCOMPARE(file.value(QStringLiteral("Global_Undo")).toString(), QStringLiteral("Alt+Backspace,Ctrl+Z"));
    // A missing entry would also read as empty text; it is the list of names above that proves
    // this one exists.
    QCOMPARE(file.value(QStringLiteral("Global_Redo")).toString(), QString());
    QCOMPARE(file.value(QStringLiteral("Log_LogClear")).toString(), QStringLiteral("Ctrl+,"));
    QCOMPARE(file.value(QStringLiteral("MainWindow_Close all")).toString(), QStringLiteral("Ctrl+K, Ctrl+D"));
    QCOMPARE(file.value(QStringLiteral("Widget_Cut")).toString(), QString());
    QCOMPARE(file.value(QStringLiteral("Widget_Copy")).toString(), QStringLiteral("Ctrl+Ins,Ctrl+C"));
    // Without leaving the group, the next name would be looked up below "Shortcuts".
    file.endGroup();
    QCOMPARE(file.value(QStringLiteral("Other/Kept")).toString(), QStringLiteral("F1"));
}

// Each row gives one line of the Shortcuts group, the keys Undo must have after loading, and the
// text a later save must store.
void TestShortcuts::loadFromIni_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QString>("savedBack");

    const QList<QKeySequence> defaults = keys("Alt+Backspace|Ctrl+Z");
    const QString defaultText = QStringLiteral("Alt+Backspace,Ctrl+Z");
    QTest::newRow("missing value gives the defaults") << QByteArray() << defaults << defaultText;
    QTest::newRow("value of another command") << QByteArray("Global_Redo=F1") << defaults << defaultText;
    // An entry that exists but is empty means that the user wants no key. Just a missing or wholly
    // unreadable one falls back to the defaults.
    QTest::newRow("empty value gives no key") << QByteArray("Global_Undo=") << noKey() << "";
    QTest::newRow("quoted empty value gives no key") << QByteArray("Global_Undo=\"\"") << noKey() << "";
    QTest::newRow("two keys") << QByteArray("Global_Undo=\"Ctrl+1,Ctrl+2\"") << keys("Ctrl+1|Ctrl+2")
                              << "Ctrl+1,Ctrl+2";
    // QSettings returns this value as a list of two strings, and it must still give the same keys
    // as the quoted form.
    QTest::newRow("unquoted list written by hand") << QByteArray("Global_Undo=Ctrl+1,Ctrl+2")
                                                   << keys("Ctrl+1|Ctrl+2") << "Ctrl+1,Ctrl+2";
    QTest::newRow("unknown marker gives the defaults") << QByteArray("Global_Undo=?") << defaults << defaultText;
    QTest::newRow("unreadable value gives the defaults") << QByteArray("Global_Undo=Bogus") << defaults
                                                         << defaultText;
    // The blank is kept by the quotes and makes the only key unreadable, so the defaults apply.
    QTest::newRow("leading blank gives the defaults") << QByteArray("Global_Undo=\" Ctrl+1\"") << defaults
                                                      << defaultText;
    // One readable key is enough to use the stored list: the result is Ctrl+1 alone, without the
    // defaults.
    QTest::newRow("unreadable part dropped") << QByteArray("Global_Undo=\"Ctrl+1,Bogus\"") << keys("Ctrl+1")
                                             << "Ctrl+1";
    QTest::newRow("unreadable first part dropped") << QByteArray("Global_Undo=\"Bogus,Ctrl+1\"") << keys("Ctrl+1")
                                                   << "Ctrl+1";
    QTest::newRow("comma key") << QByteArray("Global_Undo=\"Ctrl+,\"") << keys("Ctrl+,") << "Ctrl+,";
    // To QSettings this is a list of "Ctrl+" and an empty string. Joined again with a comma it
    // becomes "Ctrl+,".
    QTest::newRow("unquoted comma key") << QByteArray("Global_Undo=Ctrl+,") << keys("Ctrl+,") << "Ctrl+,";
    // Reads as comma key, separator, F2, separator, Ctrl+comma.
    QTest::newRow("comma key among keys") << QByteArray("Global_Undo=\",,F2,Ctrl+,\"") << keys(",|F2|Ctrl+,")
                                          << ",,F2,Ctrl+,";
    QTest::newRow("two chords") << QByteArray("Global_Undo=\"Ctrl+K, Ctrl+D\"")
                                << QList<QKeySequence>{twoChords(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_D)}
                                << "Ctrl+K, Ctrl+D";
    QTest::newRow("two chords and a key") << QByteArray("Global_Undo=\"Ctrl+K, Ctrl+D,F6\"")
                                          << QList<QKeySequence>{twoChords(Qt::CTRL | Qt::Key_K,
                                                                           Qt::CTRL | Qt::Key_D),
                                                                 keys("F6").first()}
                                          << "Ctrl+K, Ctrl+D,F6";
}

void TestShortcuts::loadFromIni()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QString, savedBack);

    startWithIni("[Shortcuts]\n" + line + "\n");
    KeyAction *undo = registerUndo();
    loadShortcuts();
    QCOMPARE(undo->currentKeys, keys);
    // Loading must change the current keys alone. The namespace is written out because the local
    // variable hides the imported function name.
    QCOMPARE(undo->defaultKeys, KeyTest::keys("Alt+Backspace|Ctrl+Z"));

    saveShortcuts();
    // Saving writes the keys in use even when they came from the defaults, so a missing or
    // unreadable entry is replaced by readable text.
    QCOMPARE(storedValue(QStringLiteral("Global_Undo")), savedBack);
    QCOMPARE(KeyTest::failedChecks(), QStringList());
}

void TestShortcuts::loadRebindsActionsAndTooltips()
{
    // Three cases in one load: Undo gets another key, LogClear loses its key, and LogNote is not
    // mentioned.
    startWithIni("[Shortcuts]\nGlobal_Undo=F6\nLog_LogClear=\n");
    registerUndo();
    KeyAction::addKeyAction(QStringLiteral("LogClear"), QString(), keys("Alt+C"), kacLog, kagLogDialog, true);
    KeyAction::addKeyAction(QStringLiteral("LogNote"), QString(), keys("Alt+N"), kacLog, kagLogDialog, true);
    QWidget owner;
    QToolButton button;
    // The actions are created before loading, so the test shows that existing actions are updated
    // and not just later ones.
    QmrAction *undo = createAction(&owner, QStringLiteral("Undo"), kacGlobal);
    QmrAction *clear = createAction(&owner, QStringLiteral("LogClear"), kacLog);
    QmrAction *note = createAction(&owner, QStringLiteral("LogNote"), kacLog);
    undo->setText(QStringLiteral("&Undo"));
    undo->addToolTipWidget(&button, QStringLiteral("Undo"));

    loadShortcuts();
    QCOMPARE(undo->shortcuts(), keys("F6"));
    // The tooltip is rich text, so the angle brackets around the key are escaped. The ampersand of
    // "&Undo" does not appear in it.
    QCOMPARE(undo->toolTip(), QStringLiteral("Undo<br> <b>&lt;F6&gt;</b>"));
    QCOMPARE(button.toolTip(), QStringLiteral("Undo<br> <b>&lt;F6&gt;</b>"));
    // The command keeps its one empty sequence, while the action is left with no shortcut at all.
    QCOMPARE(clear->keyAction->currentKeys, noKey());
    QVERIFY(clear->shortcuts().isEmpty());
    QCOMPARE(note->shortcuts(), keys("Alt+N"));
}

void TestShortcuts::loadedKeysAreWrittenBackUnchanged()
{
    // Written just as the store writes it: values with commas in quotes, the blank in a name as
    // %20. The order of names differs from the order of registration below, so it does not come
    // from there.
    const QByteArray lines = "[Shortcuts]\n"
                             "Global_Redo=\n"
                             "Global_Undo=\"Alt+Backspace,Ctrl+Z\"\n"
                             "Log_LogClear=\"Ctrl+,\"\n"
                             "MainWindow_Close%20all=\"Ctrl+K, Ctrl+D\"\n";
    startWithIni(lines);
    registerUndo();
    KeyAction::addKeyAction(QStringLiteral("Redo"), QString(), keys("Ctrl+Y"), kacGlobal, kagGlobal, true);
    KeyAction::addKeyAction(QStringLiteral("LogClear"), QString(), keys("Alt+C"), kacLog, kagLogDialog, true);
    KeyAction::addKeyAction(QStringLiteral("Close all"), QString(), {}, kacMainWindow, kagMainWindow, true);
    loadShortcuts();
    saveShortcuts();
    QVERIFY(saveSettingsStorage());
    // Compares bytes, so a change in quoting or escaping fails here even if the keys would still
    // load the same.
    QCOMPARE(iniText(), lines);
}

// The class with Q_OBJECT is defined in a .cpp, so its generated .moc is included at the end;
// without it the class would have no meta-object code to link.
QMR_TEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
