/*
 * Checks the settings store as a whole: where it keeps values, what it asks on first use, what it
 * carries over from earlier installations and how it moves between storages. Native settings are
 * real .conf files that the tests write and read as bytes, while the local file's reader and
 * writer are replaced by a fake that counts calls and keeps what it was given. The store is global
 * state, so a test first puts files and queued answers in place, then begins a new run or presets
 * a mode, and only then touches a key, because that first access makes the choice. Results are
 * checked through fresh registry objects, the store's mode and read source, the recorded dialog
 * boxes and the files on disk.
 */
#include "qmrtest.h"

#include "debuglog.h"
#include "myregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <unistd.h>

namespace {

using Entries = QMap<QString, QVariant>;

// What the document layer's reader and writer of settings.qmr do, as far as
// the store can tell.
class FakeLocalFile : public LocalSettingsFile
{
public:
    // The read source is noted before anything else, so a test can see what the store reports
    // while a load is still under way. An unreadable file leaves one entry behind before reporting
    // failure, which lets a test prove that the store throws away a partial load.
    bool load() override
    {
        ++loads;
        sourceDuringLoad = settingsReadSource();
        if (!readable) {
            setLocalEntry(QStringLiteral("half"), 1);
            return false;
        }
        for (auto it = content.cbegin(); it != content.cend(); ++it)
            setLocalEntry(it.key(), it.value());
        return true;
    }

    // Works on memory only and leaves the disk alone, so after a save the file at
    // localSettingsPath() is still exactly what the test put there.
    bool save() override
    {
        ++saves;
        saved = localEntries();
        return true;
    }

    // What a successful load delivers, whatever bytes the file on disk holds. It has to be filled
    // before the store first reads.
    Entries content;
    bool readable = true;
    int loads = 0;
    int saves = 0;
    Entries saved;
    // Stays NotChosen until load() runs, so it cannot be mistaken for a source seen during a load.
    ReadSource sourceDuringLoad = ReadSource::NotChosen;
};

QString nativeFolder()
{
    return QmrTest::env().settingsFolder() + QStringLiteral("/Quillmere");
}

QString nativeFile(const char *application)
{
    return nativeFolder() + QLatin1Char('/') + QLatin1String(application) + QStringLiteral(".conf");
}

// Empty bytes still create the file and count as success, since 0 written equals size 0; the tests
// rely on this for files that exist but are empty. A folder that cannot be made shows up as a
// failed open. The data reaches the disk when the QFile is destroyed on return.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The bytes on disk; Qt's own cache of settings files would hide a failed write.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array, so tests that care about the
    // difference ask QFile::exists instead.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new start of the program: nothing chosen yet.
void startRun()
{
    // Files on disk, queued answers, recorded boxes and the installed fake are left as they are; a
    // test can therefore lay out files first, and count boxes over several runs.
    resetSettingsStorage();
}

// An int, to compare directly with the int columns in which the data tables carry enum values.
int mode()
{
    return int(settingsStorageMode());
}

int source()
{
    return int(settingsReadSource());
}

// Reads through a new object without a group, so the key is the full key and the value must come
// from the shared store, not from the object that wrote it. An absent key gives an invalid
// QVariant.
QVariant stored(const QString &key)
{
    return MyRegistry().value(key);
}

QList<QmrTest::ShownBox> boxes()
{
    return QmrTest::env().presenter.boxes;
}

// Compared character for character with the box's detailed text, so a change of wording in the
// store has to be repeated here.
const QString questionDetails = QStringLiteral(
    "System storage is kept in place defined be operation system. On Windows is a Current User branch of registry. "
    "It is a default value\nLocal storage is kept in the file beside QMR application file. (It is a portable "
    "mode).No settings means that settings may be saved only to your file with text and all new files has factory "
    "settings.");

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function, so rows
// cannot lean on what an earlier row left in the store.
class TestMyRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstUseQuestion_data();
    void firstUseQuestion();
    void storedChoiceNeedsNoQuestion_data();
    void storedChoiceNeedsNoQuestion();
    void noSettingsLastsOneRun();
    void removeTakesKeyAndBelow_data();
    void removeTakesKeyAndBelow();
    void groupPrefix_data();
    void groupPrefix();
    void groupedAccessUsesFullKey();
    void carryOverPrecedence_data();
    void carryOverPrecedence();
    void carriedValuesReachChosenStorage_data();
    void carriedValuesReachChosenStorage();
    void choiceRereadsDebugLogSwitch();
    void switchToLocal();
    void switchToSystem();
    void failedSwitchToSystemChangesNothing_data();
    void failedSwitchToSystemChangesNothing();
    void unreadLocalFileIsNeverOverwritten_data();
    void unreadLocalFileIsNeverOverwritten();
    void saveByMode_data();
    void saveByMode();
    void localEntriesFromThemeText_data();
    void localEntriesFromThemeText();

private:
    // A member because the store is given its address; it has to outlive the calls a test makes
    // into the store.
    FakeLocalFile m_file;
};

void TestMyRegistry::init()
{
    // A leftover non-empty local file would make the next run choose Local without asking, so it
    // goes before the test begins.
    QFile::remove(localSettingsPath());
    QmrTest::env().resetSettings();
    QmrTest::env().clearRecords();
    // Assigning a new object clears counters, content and the readable flag, yet keeps the address
    // the same for the installation that follows.
    m_file = FakeLocalFile();
    setLocalSettingsFile(&m_file);
}

void TestMyRegistry::cleanup()
{
    // Takes the pointer back, so the store does not hold on to the fake once the test object is
    // gone.
    setLocalSettingsFile(nullptr);
    QFile::remove(localSettingsPath());
}

void TestMyRegistry::firstUseQuestion_data()
{
    // The index of the button to press. A row with -1 queues no answer and stands for closing the
    // box, which must lead to System just as button 0 does.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expectedMode");

    QTest::newRow("System") << 0 << int(StorageMode::System);
    QTest::newRow("Local") << 1 << int(StorageMode::Local);
    QTest::newRow("No settings") << 2 << int(StorageMode::NoSettings);
    QTest::newRow("escape") << -1 << int(StorageMode::System);
}

void TestMyRegistry::firstUseQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, expectedMode);

    startRun();
    if (answer >= 0)
        QmrTest::env().presenter.choiceAnswers.enqueue(answer);
    // This read is the first access and so triggers the question; with nothing stored it returns
    // the default. The write and read after it must not ask again, which the count of one box
    // confirms.
    QCOMPARE(MyRegistry().value("Language", "en").toString(), QString("en"));
    MyRegistry().setValue("Language", "de");
    QCOMPARE(stored("Language").toString(), QString("de"));

    QCOMPARE(boxes().size(), 1);
    const QmrTest::ShownBox box = boxes().at(0);
    QCOMPARE(box.kind, -2);
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text, QString("Select settings storage"));
    QCOMPARE(box.buttons, QStringList({"System", "Local", "No settings"}));
    QCOMPARE(box.detailedText, questionDetails);
    // Default and escape both point at index 0, System, in line with the escape row's expected
    // mode.
    QCOMPARE(box.defaultIndex, 0);
    QCOMPARE(box.escapeIndex, 0);
    QCOMPARE(mode(), expectedMode);
    QCOMPARE(source(), int(ReadSource::Nothing));
    // Choosing Local by answer does not load anything: there is no local file yet, so the reader
    // is not called in any row.
    QCOMPARE(m_file.loads, 0);
}

void TestMyRegistry::storedChoiceNeedsNoQuestion_data()
{
    QTest::addColumn<bool>("hasLocalFile");
    QTest::addColumn<QByteArray>("localFile");
    QTest::addColumn<QByteArray>("nativeIni");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<int>("expectedSource");
    QTest::addColumn<QString>("language");

    const QByteArray native = "[General]\nLanguage=ru\n";
    // The bytes "local" only make the file non-empty; the values come from the fake's content.
    // German can therefore only come from the local entries and Russian only from the native file.
    QTest::newRow("local file wins over native settings")
        << true << QByteArray("local") << native << int(StorageMode::Local) << int(ReadSource::LocalEntries) << "de";
    QTest::newRow("native settings alone")
        << false << QByteArray() << native << int(StorageMode::System) << int(ReadSource::Registry) << "ru";
    // A file of size 0 must not select Local. The switch to system storage depends on this, as it
    // may leave an empty local file behind.
    QTest::newRow("empty local file counts as absent")
        << true << QByteArray() << native << int(StorageMode::System) << int(ReadSource::Registry) << "ru";
}

void TestMyRegistry::storedChoiceNeedsNoQuestion()
{
    QFETCH(bool, hasLocalFile);
    QFETCH(QByteArray, localFile);
    QFETCH(QByteArray, nativeIni);
    QFETCH(int, expectedMode);
    QFETCH(int, expectedSource);
    QFETCH(QString, language);

    if (hasLocalFile)
        QVERIFY(writeFile(localSettingsPath(), localFile));
    QVERIFY(writeFile(nativeFile(registryApplication), nativeIni));
    m_file.content.insert("Language", "de");

    startRun();
    QCOMPARE(stored("Language").toString(), language);
    QVERIFY(boxes().isEmpty());
    QCOMPARE(mode(), expectedMode);
    QCOMPARE(source(), expectedSource);
    const bool local = expectedMode == int(StorageMode::Local);
    QCOMPARE(m_file.loads, local ? 1 : 0);
    // While the reader runs, the store must already name the local entries as its source, not just
    // after the load has returned.
    if (local)
        QCOMPARE(int(m_file.sourceDuringLoad), int(ReadSource::LocalEntries));
}

void TestMyRegistry::noSettingsLastsOneRun()
{
    startRun();
    QmrTest::env().presenter.choiceAnswers.enqueue(2);
    MyRegistry().setValue("Recents/0/File", "a.qmr");
    QCOMPARE(stored("Recents/0/File").toString(), QString("a.qmr"));
    // Saving reports success although nothing is written: with no settings there is nothing that
    // could fail.
    QVERIFY(saveSettingsStorage());
    QCOMPARE(m_file.saves, 0);
    QVERIFY(!QFile::exists(nativeFile(registryApplication)));
    QVERIFY(!QFile::exists(localSettingsPath()));

    // The answer itself is not stored either, so the second run asks again and the box count,
    // which spans both runs, reaches 2.
    startRun();
    QmrTest::env().presenter.choiceAnswers.enqueue(2);
    QCOMPARE(MyRegistry().value("Recents/0/File", "none").toString(), QString("none"));
    QCOMPARE(boxes().size(), 2);
}

void TestMyRegistry::removeTakesKeyAndBelow_data()
{
    QTest::addColumn<int>("storage");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("remaining");

    // Keys that a careless match would take along: RecentsX shares the beginning but has no slash
    // after it, Recent is shorter, and State/Recents only ends the same way. Removing Recents
    // takes the key itself and what starts with "Recents/", so three of the six stored keys go and
    // these three stay.
    const QStringList lookalikes{"RecentsX", "Recent", "State/Recents"};
    const struct
    {
        const char *name;
        StorageMode mode;
    } modes[] = {{"system", StorageMode::System},
                 {"local", StorageMode::Local},
                 {"no settings", StorageMode::NoSettings}};
    for (const auto &m : modes) {
        QTest::addRow("Recents and below, %s", m.name) << int(m.mode) << "" << "Recents" << lookalikes;
        // With the group State the key becomes State/Recents, so just that one goes and the five
        // others stay, including the plain Recents.
        QTest::addRow("group prefix applies, %s", m.name)
            << int(m.mode) << "State" << "Recents"
            << QStringList({"Recents", "Recents/0/File", "Recents/1/Name", "RecentsX", "Recent"});
    }
    const QStringList all{"Recents", "Recents/0/File", "Recents/1/Name", "RecentsX", "Recent", "State/Recents"};
    // This differs from QSettings, where removing an empty key clears the whole current group.
    // Passed straight through, it would wipe the store.
    QTest::newRow("empty key removes nothing, system") << int(StorageMode::System) << "" << "" << all;
    QTest::newRow("empty key removes nothing, local") << int(StorageMode::Local) << "" << "" << all;
}

void TestMyRegistry::removeTakesKeyAndBelow()
{
    QFETCH(int, storage);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QStringList, remaining);

    presetSettingsStorage(StorageMode(storage));
    const QStringList keys{"Recents", "Recents/0/File", "Recents/1/Name", "RecentsX", "Recent", "State/Recents"};
    // Each key holds its own name, so a valid value afterwards means that the key survived.
    for (const QString &k : keys)
        MyRegistry().setValue(k, k);

    MyRegistry registry;
    registry.beginGroup(group);
    registry.remove(key);

    QStringList found;
    // Walks the keys in the order they were stored, so the expected lists must keep that order
    // too.
    for (const QString &k : keys) {
        if (stored(k).isValid())
            found.append(k);
    }
    QCOMPARE(found, remaining);
}

void TestMyRegistry::groupPrefix_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("name gets a slash") << QStringList{"State"} << "State/";
    QTest::newRow("slash kept single") << QStringList{"State/"} << "State/";
    QTest::newRow("empty name clears") << QStringList{"State", ""} << "";
    // A second beginGroup() replaces the first: A then B gives "B/", not "A/B/" as QSettings
    // would.
    QTest::newRow("groups do not nest") << QStringList{"A", "B"} << "B/";
}

void TestMyRegistry::groupPrefix()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, prefix);

    MyRegistry registry;
    for (const QString &group : groups)
        registry.beginGroup(group);
    QCOMPARE(registry.prefix, prefix);
    // One call clears the prefix however many groups were begun before it, since there is no stack
    // to unwind.
    registry.endGroup();
    QCOMPARE(registry.prefix, QString());
}

// The value goes in under its full key past MyRegistry and is read through the group, then the
// write is checked the other way round. Reading and writing through the same object alone would
// not notice a wrong prefix used on both sides.
void TestMyRegistry::groupedAccessUsesFullKey()
{
    presetSettingsStorage(StorageMode::Local);
    setLocalEntry("State/ListenClipboardDlgPos", "10,20");
    MyRegistry registry;
    registry.beginGroup("State");
    QCOMPARE(registry.value("ListenClipboardDlgPos").toString(), QString("10,20"));
    registry.setValue("ListenClipboardDlgIsTopChild", true);
    QCOMPARE(localEntries().value("State/ListenClipboardDlgIsTopChild"), QVariant(true));
}

void TestMyRegistry::carryOverPrecedence_data()
{
    QTest::addColumn<QByteArray>("previousIni");
    QTest::addColumn<QByteArray>("oldestIni");
    QTest::addColumn<int>("expectedSource");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("faceVersion");

    // The two files differ in language, and FaceVersion is only in the oldest one. In the first
    // row FaceVersion must come back as "none", which shows that just one source is taken and the
    // two are not merged.
    const QByteArray previous = "[General]\nLanguage=ru\n[Shortcuts]\nGlobal_Undo=Ctrl+Z\n";
    const QByteArray oldest = "[General]\nLanguage=en\nFaceVersion=1\n";
    QTest::newRow("previous installation wins")
        << previous << oldest << int(ReadSource::PreviousRegistry) << "ru" << "none";
    // The previous file exists here but has no bytes, so a source is judged by its content and not
    // by whether its file is there.
    QTest::newRow("oldest when previous is empty")
        << QByteArray() << oldest << int(ReadSource::OldestRegistry) << "en" << "1";
    QTest::newRow("nothing to carry") << QByteArray() << QByteArray() << int(ReadSource::Nothing) << "none"
                                      << "none";
}

void TestMyRegistry::carryOverPrecedence()
{
    QFETCH(QByteArray, previousIni);
    QFETCH(QByteArray, oldestIni);
    QFETCH(int, expectedSource);
    QFETCH(QString, language);
    QFETCH(QString, faceVersion);

    QVERIFY(writeFile(nativeFile(previousApplication), previousIni));
    QVERIFY(writeFile(nativeFile(oldestApplication), oldestIni));

    startRun();
    QmrTest::env().presenter.choiceAnswers.enqueue(0);
    QCOMPARE(MyRegistry().value("Language", "none").toString(), language);
    QCOMPARE(MyRegistry().value("FaceVersion", "none").toString(), faceVersion);
    QCOMPARE(source(), expectedSource);
    // Carrying over only reads: both old files must stay identical byte for byte.
    QCOMPARE(readFile(nativeFile(previousApplication)), previousIni);
    QCOMPARE(readFile(nativeFile(oldestApplication)), oldestIni);
}

void TestMyRegistry::carriedValuesReachChosenStorage_data()
{
    QTest::addColumn<int>("answer");

    QTest::newRow("system") << 0;
    QTest::newRow("local") << 1;
    QTest::newRow("no settings") << 2;
}

void TestMyRegistry::carriedValuesReachChosenStorage()
{
    QFETCH(int, answer);

    // In QSettings' INI format a backslash separates nested groups, so Tree\Font under [Defaults]
    // is the key Defaults/Tree/Font.
    QVERIFY(writeFile(nativeFile(previousApplication),
                      "[General]\nLanguage=ru\n[Defaults]\nTree\\Font=Sans|10\n[Shortcuts]\nGlobal_Undo=Ctrl+Z\n"));
    startRun();
    QmrTest::env().presenter.choiceAnswers.enqueue(answer);
    // The first access is a write this time, and the carry-over still has to happen. The new "de"
    // must win over the carried "ru", while the two other keys come across unchanged.
    MyRegistry().setValue("Language", "de");

    // A second window's settings find both what this run wrote and what came over.
    QCOMPARE(stored("Language").toString(), QString("de"));
    QCOMPARE(stored("Defaults/Tree/Font").toString(), QString("Sans|10"));
    QCOMPARE(stored("Shortcuts/Global_Undo").toString(), QString("Ctrl+Z"));

    switch (StorageMode(settingsStorageMode())) {
    case StorageMode::System: {
        QVERIFY(saveSettingsStorage());
        const QByteArray ini = readFile(nativeFile(registryApplication));
        QVERIFY2(ini.contains("Language=de") && ini.contains("Font=Sans|10"), ini.constData());
        // The saved native file now holds the carried values itself, so the new run reads from
        // Registry, needs no second carry-over and asks no second question.
        startRun();
        QCOMPARE(stored("Shortcuts/Global_Undo").toString(), QString("Ctrl+Z"));
        QCOMPARE(source(), int(ReadSource::Registry));
        QCOMPARE(boxes().size(), 1);
        break;
    }
    case StorageMode::Local:
        QCOMPARE(localEntries().value("Shortcuts/Global_Undo").toString(), QString("Ctrl+Z"));
        QVERIFY(saveSettingsStorage());
        QCOMPARE(m_file.saved.value("Language").toString(), QString("de"));
        // Three entries: the overwritten Language plus the two carried keys.
        QCOMPARE(m_file.saved.size(), 3);
        break;
    case StorageMode::NoSettings:
        QVERIFY(saveSettingsStorage());
        QVERIFY(!QFile::exists(nativeFile(registryApplication)));
        break;
    case StorageMode::NotChosen:
        QFAIL("no storage chosen");
    }
}

void TestMyRegistry::choiceRereadsDebugLogSwitch()
{
    resetDebugLogForTests();
    // The log's state would otherwise reach into other tests. The guard also runs when a check
    // fails, since QVERIFY leaves the function by returning.
    const auto forgetLog = qScopeGuard([] {
        resetDebugLogForTests();
        QFile::remove(QmrTest::env().applicationFolder() + "/debug.log");
    });
    // Known to be off before the choice, so the later check shows that the switch took effect
    // through the carried value.
    QVERIFY(!debugLogActive());

    // %20 is how QSettings writes a space in an INI key; the key read below is "Debug log".
    QVERIFY(writeFile(nativeFile(previousApplication), "[General]\nDebug%20log=1\n"));
    startRun();
    QmrTest::env().presenter.choiceAnswers.enqueue(0);
    QCOMPARE(stored("Debug log").toInt(), 1);
    QVERIFY(debugLogActive());
}

void TestMyRegistry::switchToLocal()
{
    QVERIFY(writeFile(nativeFile(previousApplication), "[General]\nLanguage=ru\n"));
    startRun();
    QmrTest::env().presenter.choiceAnswers.enqueue(0);
    MyRegistry().setValue("Defaults/Tree/Font", "Sans|10");
    // A move to the storage already in use reports false; the same is checked for Local further
    // down.
    QVERIFY(!moveSettingsToSystem());

    QVERIFY(moveSettingsToLocal());
    QCOMPARE(mode(), int(StorageMode::Local));
    QCOMPARE(source(), int(ReadSource::LocalEntries));
    // The entries hold both what this run wrote and what was carried over. The list is in key
    // order because a QMap sorts its keys.
    QCOMPARE(localEntries().keys(), QStringList({"Defaults/Tree/Font", "Language"}));
    QCOMPARE(stored("Defaults/Tree/Font").toString(), QString("Sans|10"));
    QCOMPARE(stored("Language").toString(), QString("ru"));
    QVERIFY(!moveSettingsToLocal());

    QVERIFY(saveSettingsStorage());
    QCOMPARE(m_file.saved, localEntries());
    // The switch copies: the native file keeps its values after the store has gone local.
    QVERIFY(readFile(nativeFile(registryApplication)).contains("Font=Sans|10"));
}

void TestMyRegistry::switchToSystem()
{
    // The file must not be empty, otherwise it counts as absent and the fake's content would not
    // be what the store works with.
    QVERIFY(writeFile(localSettingsPath(), "local"));
    m_file.content = Entries{{"Language", "de"}, {"Recents/0/File", "a.qmr"}, {"FaceVersion", 2}};
    presetSettingsStorage(StorageMode::Local);
    // Added after the load, so the move has to take the current entries and not just those that
    // came from the file.
    MyRegistry().setValue("Defaults/Tree/Font", "Sans|10");

    QVERIFY(moveSettingsToSystem());
    QCOMPARE(mode(), int(StorageMode::System));
    QCOMPARE(source(), int(ReadSource::Registry));
    QVERIFY(localEntries().isEmpty());
    // QFileInfo gives size 0 for an emptied file and for a missing one. Either serves here, as
    // both let the next run settle on the native storage without a question.
    QCOMPARE(QFileInfo(localSettingsPath()).size(), 0);
    QCOMPARE(stored("Defaults/Tree/Font").toString(), QString("Sans|10"));
    QCOMPARE(stored("FaceVersion").toInt(), 2);
    QVERIFY(!moveSettingsToSystem());

    const QByteArray ini = readFile(nativeFile(registryApplication));
    QVERIFY2(ini.contains("Language=de") && ini.contains("File=a.qmr"), ini.constData());
    startRun();
    QCOMPARE(stored("Recents/0/File").toString(), QString("a.qmr"));
    QCOMPARE(mode(), int(StorageMode::System));
    QVERIFY(boxes().isEmpty());
}

void TestMyRegistry::failedSwitchToSystemChangesNothing_data()
{
    QTest::addColumn<bool>("readOnlyFolder");

    QTest::newRow("settings file is a folder") << false;
    QTest::newRow("settings folder is read-only") << true;
}

void TestMyRegistry::failedSwitchToSystemChangesNothing()
{
    QFETCH(bool, readOnlyFolder);

    // Root may write in spite of the permission bits, so the obstacle would not exist and the
    // switch would succeed.
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("file permissions do not stop root");
    const QString conf = nativeFile(registryApplication);
    const QByteArray before = "[General]\nFaceVersion=3\n";
    QVERIFY(writeFile(conf, before));
    const QFile::Permissions writable = QFileInfo(nativeFolder()).permissions();
    // Used twice over: called directly in the middle of the test, and by the guard if a check
    // fails earlier. A folder without write permission or a folder in place of the .conf file
    // would otherwise be left for the tests that follow.
    const auto removeObstacle = [&] {
        if (readOnlyFolder) {
            QFile::setPermissions(nativeFolder(), writable);
        } else {
            QDir(conf).removeRecursively();
            // Only the folder variant had to delete the original file, so only here is it written
            // again.
            writeFile(conf, before);
        }
    };
    if (readOnlyFolder) {
        // Nothing can be created in or deleted from the folder, while files already in it can
        // still be reached and read.
        QVERIFY(QFile::setPermissions(nativeFolder(), QFile::ReadOwner | QFile::ExeOwner));
    } else {
        QVERIFY(QFile::remove(conf));
        QVERIFY(QDir().mkpath(conf));
    }
    // Not const, because dismiss() changes the guard; it is called later so that the obstacle is
    // not cleared twice.
    auto restore = qScopeGuard(removeObstacle);

    QVERIFY(writeFile(localSettingsPath(), "local file"));
    // FaceVersion is 1 here and 3 in the native file, so a value left over from the failed switch
    // would alter the bytes compared later.
    const Entries content{{"FaceVersion", 1}, {"Recents/0/File", "a.qmr"}};
    m_file.content = content;
    presetSettingsStorage(StorageMode::Local);

    QVERIFY(!moveSettingsToSystem());
    QCOMPARE(mode(), int(StorageMode::Local));
    QCOMPARE(localEntries(), content);
    QCOMPARE(readFile(localSettingsPath()), QByteArray("local file"));

    // Once the store can be written again, nothing of the failed switch turns
    // up in it, and a second try works although the store has seen the failure.
    readRegistryValue("FaceVersion", QVariant());
    restore.dismiss();
    removeObstacle();
    // The mode is still Local, so this save goes to the fake and the native file must keep its old
    // bytes, FaceVersion=3 included.
    QVERIFY(saveSettingsStorage());
    QCOMPARE(readFile(conf), before);
    QVERIFY(moveSettingsToSystem());
    QVERIFY(readFile(conf).contains("File=a.qmr"));
}

void TestMyRegistry::unreadLocalFileIsNeverOverwritten_data()
{
    QTest::addColumn<bool>("withReader");

    QTest::newRow("reader fails") << true;
    QTest::newRow("no reader installed") << false;
}

void TestMyRegistry::unreadLocalFileIsNeverOverwritten()
{
    QFETCH(bool, withReader);

    const QByteArray userFile = "the user's settings";
    QVERIFY(writeFile(localSettingsPath(), userFile));
    m_file.readable = false;
    if (!withReader)
        setLocalSettingsFile(nullptr);

    startRun();
    // The failed load did set "half" to 1, yet the default 7 must come back: partial entries are
    // dropped. In the row without a reader the entry was not set at all.
    QCOMPARE(MyRegistry().value("half", 7).toInt(), 7);
    QCOMPARE(mode(), int(StorageMode::Local));
    QVERIFY(localEntries().isEmpty());
    MyRegistry().setValue("Language", "de");
    // Installing a working writer afterwards must not help. What was not read in this run may not
    // be replaced in it, even though a new Language is waiting to be saved.
    setLocalSettingsFile(&m_file);

    QVERIFY(!saveSettingsStorage());
    // Asked twice, so that the refusal is seen to last and not to be used up by the first attempt.
    QVERIFY(!saveSettingsStorage());
    QVERIFY(!moveSettingsToSystem());
    QCOMPARE(mode(), int(StorageMode::Local));
    QCOMPARE(m_file.saves, 0);
    QCOMPARE(readFile(localSettingsPath()), userFile);
    QVERIFY(!readFile(nativeFile(registryApplication)).contains("Language"));

    // One warning for the whole run, although two saves and a move were refused.
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().at(0).title, QString("Warning"));
    QVERIFY2(boxes().at(0).text.contains("settings.qmr"), qPrintable(boxes().at(0).text));
}

void TestMyRegistry::saveByMode_data()
{
    QTest::addColumn<int>("storage");
    QTest::addColumn<bool>("withWriter");
    QTest::addColumn<bool>("saved");

    QTest::newRow("system") << int(StorageMode::System) << true << true;
    QTest::newRow("local through its writer") << int(StorageMode::Local) << true << true;
    // Local mode with no writer has nowhere to put the values, so saving must report failure. No
    // settings, in contrast, counts as saved.
    QTest::newRow("local without a writer") << int(StorageMode::Local) << false << false;
    QTest::newRow("no settings") << int(StorageMode::NoSettings) << true << true;
}

void TestMyRegistry::saveByMode()
{
    QFETCH(int, storage);
    QFETCH(bool, withWriter);
    QFETCH(bool, saved);

    if (!withWriter)
        setLocalSettingsFile(nullptr);
    presetSettingsStorage(StorageMode(storage));
    MyRegistry().setValue("FaceVersion", 2);

    QCOMPARE(saveSettingsStorage(), saved);
    const bool local = storage == int(StorageMode::Local);
    QCOMPARE(m_file.saves, local && withWriter ? 1 : 0);
    if (local && withWriter)
        QCOMPARE(m_file.saved, Entries({{"FaceVersion", 2}}));
    // Checked in all modes: the value must reach the native file in System and must stay out of it
    // in the others.
    QCOMPARE(readFile(nativeFile(registryApplication)).contains("FaceVersion=2"),
             storage == int(StorageMode::System));
    QVERIFY(!QFile::exists(localSettingsPath()));
}

void TestMyRegistry::localEntriesFromThemeText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Entries>("expected");

    QTest::newRow("booleans and integers at the root")
        << "/" << "a=TRUE\nb=FALSE\nc=12\nd=-7\n" << Entries{{"a", true}, {"b", false}, {"c", 12}, {"d", -7}};
    QTest::newRow("quoted text split at the first equals sign")
        << "/" << "x=\"a=b\"\n" << Entries{{"x", QString("a=b")}};
    // Only the outermost pair of quotes is taken off: "say "hi"" becomes say "hi", and an empty
    // pair gives an empty but valid string.
    QTest::newRow("quotes inside a text kept")
        << "/" << "x=\"say \"hi\"\"\ny=\"\"\n" << Entries{{"x", QString("say \"hi\"")}, {"y", QString("")}};
    // Keywords count in capitals only, a number must fill the whole value, and a lone quote mark
    // is not a pair. Such lines add no entry at all.
    QTest::newRow("unquoted text ignored") << "/" << "x=abc\ny=true\nz=12ab\nw=\"\n" << Entries();
    QTest::newRow("padded number ignored") << "/" << "x= 12\ny=12 \n" << Entries();
    // Unlike an ignored line, this one does create the key, with an invalid QVariant as its value.
    QTest::newRow("empty value text is an invalid value") << "/" << "x=\n" << Entries{{"x", QVariant()}};
    QTest::newRow("empty name is an invalid value") << "State" << "=5\n" << Entries{{"State/", QVariant()}};
    // The last line has no newline and must still be taken.
    QTest::newRow("lines without equals sign and empty lines dropped")
        << "/" << "junk\n\n\nx=1" << Entries{{"x", 1}};
    QTest::newRow("path parts joined without empty ones")
        << "//Defaults//Tree/" << "Font=\"Sans|10\"\n" << Entries{{"Defaults/Tree/Font", QString("Sans|10")}};
    QTest::newRow("later line replaces earlier") << "/State" << "x=1\nx=2\n" << Entries{{"State/x", 2}};
    // 3000000000 is above the int maximum of 2147483647, so the entry must be a 64-bit integer,
    // whereas 12 and -7 in the first row stay int.
    QTest::newRow("number beyond int kept whole")
        << "/" << "x=3000000000\n" << Entries{{"x", Q_INT64_C(3000000000)}};
}

void TestMyRegistry::localEntriesFromThemeText()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(Entries, expected);

    presetSettingsStorage(StorageMode::Local);
    loadLocalEntries(path, text);

    const Entries &actual = localEntries();
    // The keys come first: a missing entry would read as an invalid QVariant and pass as equal
    // where an invalid value is expected.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = actual.value(it.key());
        // QVariant compares numbers of different types by value, so an int 2 equals a 64-bit 2.
        // The type has to be checked on its own.
        QCOMPARE(value.userType(), it.value().userType());
        QCOMPARE(value, it.value());
    }
}

QMR_TEST_MAIN(TestMyRegistry)
#include "tst_myregistry.moc"
