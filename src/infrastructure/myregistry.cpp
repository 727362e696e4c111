/*
 * Keeps the settings of the whole program in one process-wide store and routes each read and write
 * by the storage mode in force. The first read or write through a handle makes the choice: a local
 * file with content wins, then native keys, else the user is asked and an older installation's
 * keys are copied in. In local mode values live in a map in memory and reach the file only through
 * saveSettingsStorage. The two move functions switch between native and local storage while the
 * program runs. The end of the code converts single entries to and from the text form of the local
 * file.
 */
#include "myregistry.h"

#include "applicationservices.h"
#include "debuglog.h"
#include "diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cstdlib>
#include <limits>
#include <memory>

const char *const registryOrganization = "Quillmere";
// Settings already stored are found only under these names, so changing one cuts the program off
// from them.
const char *const registryApplication = "Quillmere4";
const char *const previousApplication = "Quillmere3";
const char *const oldestApplication = "Quillmere";
const char *const localSettingsFileName = "settings.qmr";

namespace {

const QLatin1Char keySeparator('/');

// Holds the state of one choice in a single value, so that resetSettingsStorage can go back to the
// start by assigning a fresh one.
struct SettingsStore
{
    // The mode decides where values are read and written; the source records where they came from.
    // After an upgrade the two differ: mode System with source PreviousRegistry.
    StorageMode mode = StorageMode::NotChosen;
    ReadSource source = ReadSource::NotChosen;
    bool localFileExists = false;
    bool nativeHasKeys = false;
    // A local file was there at the choice, but its entries are not in the map:
    // writing the map back would destroy the user's file.
    bool localFileUnread = false;
    // Keeps the warning about an unread file to one per run, however often a save is tried.
    bool unreadReported = false;
    QMap<QString, QVariant> localEntries;
    // Without storage the run still finds what it wrote itself.
    QMap<QString, QVariant> runEntries;
    // Null until nativeSettings is first called, and again after dropNativeSettings.
    std::unique_ptr<QSettings> native;
};

SettingsStore store;
// Stands outside SettingsStore because a reset must not lose it. It is not deleted here, so the
// object has to live as long as it is installed.
LocalSettingsFile *installedFile = nullptr;

std::unique_ptr<QSettings> openSettings(const char *application)
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QLatin1String(registryOrganization), QLatin1String(application));
}

// Writes pending changes before the object goes. The next nativeSettings call then opens a new
// one, which also starts without an old error status.
void dropNativeSettings()
{
    if (store.native) {
        store.native->sync();
        store.native.reset();
    }
}

// One object for the current name: the settings table writes dozens of keys
// at once. Made on first use, so that a QSettings::setPath made before applies.
QSettings &nativeSettings()
{
    if (!store.native) {
        store.native = openSettings(registryApplication);
        // Qt's cache of settings files is made with the first QSettings; a
        // handler registered after it runs before that cache is destroyed.
        static const bool exitSyncRegistered = std::atexit([] { dropNativeSettings(); }) == 0;
        Q_UNUSED(exitSyncRegistered)
    }
    return *store.native;
}

// Removes a key together with its subtree, as QSettings::remove does. The map is sorted, so the
// keys below "A" stand together from "A/" on: "A" and "A/x" go, while "AB/x" stays because the
// separator is part of the compared text.
void removeKeyAndBelow(QMap<QString, QVariant> &map, const QString &fullKey)
{
    map.remove(fullKey);
    const QString below = fullKey.endsWith(keySeparator) ? fullKey : fullKey + keySeparator;
    auto it = map.lowerBound(below);
    while (it != map.end() && it.key().startsWith(below))
        it = map.erase(it);
}

QVariant storedValue(const QString &fullKey, const QVariant &defaultValue)
{
    switch (store.mode) {
    case StorageMode::System:
        return nativeSettings().value(fullKey, defaultValue);
    case StorageMode::Local:
        return store.localEntries.value(fullKey, defaultValue);
    case StorageMode::NoSettings:
        return store.runEntries.value(fullKey, defaultValue);
    case StorageMode::NotChosen:
        break;
    }
    return defaultValue;
}

// Tells a stored key from an absent one, which storedValue cannot do, since its result may be the
// default.
bool chosenStorageHas(const QString &fullKey)
{
    switch (store.mode) {
    case StorageMode::System:
        return nativeSettings().contains(fullKey);
    case StorageMode::Local:
        return store.localEntries.contains(fullKey);
    case StorageMode::NoSettings:
        return store.runEntries.contains(fullKey);
    case StorageMode::NotChosen:
        break;
    }
    return false;
}

// With System the value goes to QSettings, which writes it at a sync; with Local and NoSettings it
// only changes a map. Before a choice the value is dropped, so callers choose first.
void storeValue(const QString &fullKey, const QVariant &value)
{
    switch (store.mode) {
    case StorageMode::System:
        nativeSettings().setValue(fullKey, value);
        break;
    case StorageMode::Local:
        setLocalEntry(fullKey, value);
        break;
    case StorageMode::NoSettings:
        store.runEntries.insert(fullKey, value);
        break;
    case StorageMode::NotChosen:
        break;
    }
}

void reportUnreadLocalFile()
{
    if (store.unreadReported)
        return;
    // Set before the warning appears, so that a save tried while it is on screen does not open a
    // second one.
    store.unreadReported = true;
    showWarning(MyRegistry::tr("The settings file \"%1\" could not be read. It is kept as it is, and the "
                               "settings of this session are not saved to it.")
                    .arg(QDir::toNativeSeparators(localSettingsPath())));
}

void loadLocalSettings()
{
    // Assumes failure first: with no file object installed, or with a failed load, the flag stays
    // up and saveSettingsStorage refuses to write.
    store.localFileUnread = true;
    if (!installedFile)
        return;
    if (installedFile->load()) {
        store.localFileUnread = false;
        return;
    }
    // A failed load may have added some entries already; they are dropped, so that the run does
    // not work with half a file.
    store.localEntries.clear();
}

void chooseLocalFile()
{
    // The source comes first: reading the file may already ask for values.
    store.source = ReadSource::LocalEntries;
    store.mode = StorageMode::Local;
    loadLocalSettings();
}

void chooseSystem()
{
    store.source = ReadSource::Registry;
    store.mode = StorageMode::System;
}

// Copies what an older installation kept into the storage just chosen, so
// that every later read of this run and of the next ones finds it there.
void carryOverOldInstallation()
{
    // Stays so when no older installation has keys. It also differs from NotChosen, which keeps
    // value from asking the user again.
    store.source = ReadSource::Nothing;
    const struct
    {
        const char *application;
        ReadSource source;
    } installations[] = {{previousApplication, ReadSource::PreviousRegistry},
                         {oldestApplication, ReadSource::OldestRegistry}};
    // The newer installation is tried first and the first one with any keys is the only one used;
    // the two are never mixed. If Quillmere3 has even one key, those under Quillmere are not
    // looked at.
    for (const auto &installation : installations) {
        const std::unique_ptr<QSettings> old = openSettings(installation.application);
        const QStringList keys = old->allKeys();
        if (keys.isEmpty())
            continue;
        store.source = installation.source;
        for (const QString &key : keys) {
            // A value already in the chosen storage is newer than the old one and is kept.
            if (!chosenStorageHas(key))
                storeValue(key, old->value(key));
        }
        return;
    }
}

StorageMode askForStorage()
{
    const QStringList buttons{MyRegistry::tr("System"), MyRegistry::tr("Local"), MyRegistry::tr("No settings")};
    // The first-use question has no title of its own.
    const int answer = messagePresenter()->askChoice(
        QString(), MyRegistry::tr("Select settings storage"),
        MyRegistry::tr("System storage is kept in place defined be operation system. On Windows is a Current User "
                       "branch of registry. It is a default value\nLocal storage is kept in the file beside QMR "
                       "application file. (It is a portable mode).No settings means that settings may be saved only "
                       "to your file with text and all new files has factory settings."),
        buttons, 0, 0, nullptr);
    // The answer is the index of the button; whatever is neither 0 nor 1 counts as no settings.
    if (answer == 0)
        return StorageMode::System;
    if (answer == 1)
        return StorageMode::Local;
    return StorageMode::NoSettings;
}

// A file of zero length counts as absent. moveSettingsToSystem relies on this: it empties the file
// instead of deleting it, and the next start then passes it over.
bool localFileHasContent()
{
    const QFileInfo local(localSettingsPath());
    return local.exists() && local.size() != 0;
}

// A missing file is a success, as there is nothing left in it that could win at the next start.
bool truncateLocalFile()
{
    QFile file(localSettingsPath());
    return !file.exists() || file.resize(0);
}

} // namespace

LocalSettingsFile::~LocalSettingsFile() = default;

MyRegistry::MyRegistry() = default;

// Replaces the prefix and does not nest: after beginGroup("A") and beginGroup("B") the key "x"
// means "B/x", not "A/B/x". An empty name leads to the top level, as endGroup does.
void MyRegistry::beginGroup(const QString &name)
{
    if (name.isEmpty() || name.endsWith(keySeparator))
        prefix = name;
    else
        prefix = name + keySeparator;
}

void MyRegistry::endGroup()
{
    prefix.clear();
}

// May open the storage question when it is the first access of the run. An entry that is stored
// with an invalid value comes back invalid in the map modes; the default is only for absent keys.
QVariant MyRegistry::value(const QString &key, const QVariant &defaultValue) const
{
    if (store.source == ReadSource::NotChosen)
        selectSettingsStorage();
    return storedValue(prefix + key, defaultValue);
}

// Like value, this may have to make the choice first, since storeValue ignores a value while there
// is no mode.
void MyRegistry::setValue(const QString &key, const QVariant &value)
{
    if (store.mode == StorageMode::NotChosen)
        selectSettingsStorage();
    storeValue(prefix + key, value);
}

void MyRegistry::remove(const QString &key)
{
    const QString fullKey = prefix + key;
    switch (store.mode) {
    case StorageMode::System:
        // QSettings takes an empty key for the whole store; the map modes remove nothing then.
        if (!fullKey.split(keySeparator, Qt::SkipEmptyParts).isEmpty())
            nativeSettings().remove(fullKey);
        break;
    case StorageMode::Local:
        removeLocalEntries(fullKey);
        break;
    case StorageMode::NoSettings:
        removeKeyAndBelow(store.runEntries, fullKey);
        break;
    case StorageMode::NotChosen:
        break;
    }
}

QString localSettingsPath()
{
    return QFileInfo(QDir(applicationFolder()), QLatin1String(localSettingsFileName)).filePath();
}

// Looks for the local file first and leaves nativeHasKeys untouched when it has content.
// selectSettingsStorage reads the flags set here, so the two belong together.
bool settingsStorageExists()
{
    store.localFileExists = localFileHasContent();
    if (store.localFileExists)
        return true;
    store.nativeHasKeys = !nativeSettings().allKeys().isEmpty();
    return store.nativeHasKeys;
}

void selectSettingsStorage()
{
    if (settingsStorageExists()) {
        if (store.localFileExists)
            chooseLocalFile();
        else
            chooseSystem();
    } else {
        store.mode = askForStorage();
        carryOverOldInstallation();
    }
    // Comes last, when mode and source are both set: a setting read from here finds its storage
    // and does not start the choice again.
    refreshDebugLogEnabled();
}

// False means that the settings of this run are not stored. With NoSettings there is nothing to
// store, which counts as success.
bool saveSettingsStorage()
{
    bool nativeSaved = true;
    // The native object can exist in the other modes too, because looking for keys opens it. It is
    // synced all the same, but its status counts only in System mode.
    if (store.native) {
        store.native->sync();
        nativeSaved = store.native->status() == QSettings::NoError;
    }
    switch (store.mode) {
    case StorageMode::System:
        return nativeSaved;
    case StorageMode::Local:
        if (store.localFileUnread) {
            reportUnreadLocalFile();
            return false;
        }
        return installedFile && installedFile->save();
    case StorageMode::NoSettings:
    case StorageMode::NotChosen:
        break;
    }
    return true;
}

// Works only from System mode and changes memory alone: the file is written by the next
// saveSettingsStorage. The native keys stay where they are; once the file has content it takes
// precedence over them.
bool moveSettingsToLocal()
{
    if (store.mode != StorageMode::System)
        return false;
    // Older installations were copied into the current store at the choice,
    // so the current store holds everything this run can read.
    QSettings &native = nativeSettings();
    store.localEntries.clear();
    const QStringList keys = native.allKeys();
    for (const QString &key : keys) {
        const QVariant value = native.value(key);
        if (value.isValid())
            store.localEntries.insert(key, value);
    }
    store.mode = StorageMode::Local;
    store.source = ReadSource::LocalEntries;
    return true;
}

// Either the whole switch succeeds, or the local mode, its entries and its file stay in use. It
// refuses an unread file, whose content is not in the map and would be lost by the emptying.
bool moveSettingsToSystem()
{
    if (store.mode != StorageMode::Local)
        return false;
    if (store.localFileUnread) {
        reportUnreadLocalFile();
        return false;
    }
    // A fresh object: QSettings keeps the first error of its life.
    dropNativeSettings();
    QSettings &native = nativeSettings();
    // What an undo needs: old values of overwritten keys, and names of new ones. With A=1 and B=2
    // in the local entries and A=9 in the native store, replaced holds A=9 and added holds B; a
    // failure sets A back to 9 and removes B.
    QMap<QString, QVariant> replaced;
    QStringList added;
    for (auto it = store.localEntries.cbegin(); it != store.localEntries.cend(); ++it) {
        if (native.contains(it.key()))
            replaced.insert(it.key(), native.value(it.key()));
        else
            added.append(it.key());
        native.setValue(it.key(), it.value());
    }
    native.sync();
    // The order matters: the file is emptied only after the native store has been written without
    // error, so the settings exist in at least one place at any moment.
    if (native.status() != QSettings::NoError || !truncateLocalFile()) {
        // Qt keeps unsaved changes of a settings file for the whole process;
        // undo them, so that no later sync writes half a switch.
        for (auto it = replaced.cbegin(); it != replaced.cend(); ++it)
            native.setValue(it.key(), it.value());
        for (const QString &key : qAsConst(added))
            native.remove(key);
        dropNativeSettings();
        return false;
    }
    store.localEntries.clear();
    store.mode = StorageMode::System;
    store.source = ReadSource::Registry;
    return true;
}

// Reads the native storage whatever the mode is, with a full key and without starting the choice.
QVariant readRegistryValue(const QString &fullKey, const QVariant &defaultValue)
{
    return nativeSettings().value(fullKey, defaultValue);
}

// Opens the old store for this one read and closes it again.
QVariant readOldestRegistryValue(const QString &fullKey, const QVariant &defaultValue)
{
    return openSettings(oldestApplication)->value(fullKey, defaultValue);
}

QVariant readPreviousRegistryValue(const QString &fullKey, const QVariant &defaultValue)
{
    return openSettings(previousApplication)->value(fullKey, defaultValue);
}

void setLocalEntry(const QString &fullKey, const QVariant &value)
{
    store.localEntries.insert(fullKey, value);
}

void removeLocalEntries(const QString &fullKey)
{
    removeKeyAndBelow(store.localEntries, fullKey);
}

// Refers to the live map, not to a copy: setLocalEntry and removeLocalEntries show through it, so
// do not change entries while iterating over it.
const QMap<QString, QVariant> &localEntries()
{
    return store.localEntries;
}

StorageMode settingsStorageMode()
{
    return store.mode;
}

ReadSource settingsReadSource()
{
    return store.source;
}

namespace {

// The references of localEntryText, by the character each stands for.
const struct
{
    QChar character;
    const char *reference;
} localTextReferences[] = {{QLatin1Char('\n'), "&#10;"}, {QLatin1Char('\r'), "&#13;"}, {QLatin1Char('&'), "&#38;"}};
const QLatin1String referenceStart("&#");

// Undoes localEntryText in one pass from left to right. Replaced text is not looked at again,
// which is what keeps a literal reference whole: "&#38;#10;" gives "&" and then copies "#10;", so
// the result is the text "&#10;" and not a line feed.
QString localEntryTextValue(const QString &text)
{
    if (!text.contains(referenceStart))
        return text;
    QString value;
    value.reserve(text.size());
    for (int pos = 0; pos < text.size();) {
        bool replaced = false;
        for (const auto &reference : localTextReferences) {
            const QLatin1String form(reference.reference);
            if (text.midRef(pos, form.size()) == form) {
                value += reference.character;
                pos += form.size();
                replaced = true;
                break;
            }
        }
        // An "&#" that starts none of the three references is ordinary text and is copied as it
        // is.
        if (!replaced)
            value += text.at(pos++);
    }
    return value;
}

// The form of the text decides the type: "12" in quotes is a string, a bare 12 an int, and
// 3000000000, too big for an int, a qlonglong. The words TRUE and FALSE count only in capitals. An
// invalid result means that the text has none of these forms.
QVariant localEntryValue(const QString &valueText)
{
    const QChar quote(QLatin1Char('"'));
    if (valueText.size() >= 2 && valueText.startsWith(quote) && valueText.endsWith(quote))
        return localEntryTextValue(valueText.mid(1, valueText.size() - 2));
    if (valueText == QLatin1String("TRUE"))
        return true;
    if (valueText == QLatin1String("FALSE"))
        return false;
    // The number conversion forgives surrounding blanks; the file format does not.
    if (valueText.trimmed() != valueText)
        return QVariant();
    bool ok = false;
    const qlonglong number = valueText.toLongLong(&ok, 10);
    if (!ok)
        return QVariant();
    if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
        return int(number);
    return number;
}

} // namespace

void loadLocalEntries(const QString &groupPath, const QString &themeText)
{
    // Drops empty parts, so that "/A//B/" and "A/B" lead to the same keys.
    const QString path = groupPath.split(keySeparator, Qt::SkipEmptyParts).join(keySeparator);
    const QStringList lines = themeText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Only the first "=" separates, so a value may contain more of them.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = line.left(equals);
        const QString valueText = line.mid(equals + 1);
        QVariant value;
        // An empty value is kept as an entry with an invalid QVariant, whereas a value of unknown
        // form skips the line.
        if (!name.isEmpty() && !valueText.isEmpty()) {
            value = localEntryValue(valueText);
            if (!value.isValid())
                continue;
        }
        setLocalEntry(path.isEmpty() ? name : path + keySeparator + name, value);
    }
}

QString localEntryText(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (int pos = 0; pos < text.size(); ++pos) {
        const QChar character = text.at(pos);
        // An "&" is replaced only where it could be read as the start of a reference: "A&B" stays,
        // and "&#10;" becomes "&#38;#10;".
        const bool ampersandBeforeHash =
            character == QLatin1Char('&') && pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('#');
        const char *reference = nullptr;
        for (const auto &candidate : localTextReferences) {
            if (candidate.character == character
                && (character != QLatin1Char('&') || ampersandBeforeHash))
                reference = candidate.reference;
        }
        if (reference)
            line += QLatin1String(reference);
        else
            line += character;
    }
    return line;
}

// Has to be called before the storage is chosen, or a local file with content counts as unread.
// The pointer is only borrowed.
void setLocalSettingsFile(LocalSettingsFile *file)
{
    installedFile = file;
}

LocalSettingsFile *localSettingsFile()
{
    return installedFile;
}

void resetSettingsStorage()
{
    dropNativeSettings();
    store = SettingsStore();
}

// Sets mode and source but leaves entries from earlier use in place; resetSettingsStorage before
// it gives an empty start.
void presetSettingsStorage(StorageMode mode)
{
    switch (mode) {
    case StorageMode::System:
        chooseSystem();
        break;
    case StorageMode::Local:
        if (localFileHasContent()) {
            chooseLocalFile();
        } else {
            // Without content there is nothing to load. Going through chooseLocalFile could mark
            // the file as unread and block later saves.
            store.source = ReadSource::LocalEntries;
            store.mode = StorageMode::Local;
        }
        break;
    case StorageMode::NoSettings:
        store.source = ReadSource::Nothing;
        store.mode = StorageMode::NoSettings;
        break;
    case StorageMode::NotChosen:
        store.source = ReadSource::NotChosen;
        store.mode = StorageMode::NotChosen;
        break;
    }
}
