#pragma once

// The one persistent key/value store of the program: the platform's native
// settings, the portable file "settings.qmr" in the application folder, or
// nothing, as the user chose at first use. A MyRegistry is a light handle with
// a key prefix; the store itself is process-wide.

#include <QMap>
#include <QObject>
#include <QVariant>

class MyRegistry : public QObject
{
    Q_OBJECT
public:
    MyRegistry();

    void beginGroup(const QString &name);
    void endGroup();
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    QString prefix;
};

enum class StorageMode { NotChosen, System, Local, NoSettings };
enum class ReadSource { NotChosen, Registry, LocalEntries, OldestRegistry, PreviousRegistry, Nothing };

// The names under which the native settings are found.
extern const char *const registryOrganization;   // "Quillmere"
extern const char *const registryApplication;    // "Quillmere4"
extern const char *const previousApplication;    // "Quillmere3"
extern const char *const oldestApplication;      // "Quillmere"

// The portable store: "settings.qmr" in the application folder.
extern const char *const localSettingsFileName;
QString localSettingsPath();

bool settingsStorageExists();
void selectSettingsStorage();
bool saveSettingsStorage();
bool moveSettingsToLocal();
bool moveSettingsToSystem();

QVariant readRegistryValue(const QString &fullKey, const QVariant &defaultValue);
QVariant readOldestRegistryValue(const QString &fullKey, const QVariant &defaultValue);
QVariant readPreviousRegistryValue(const QString &fullKey, const QVariant &defaultValue);

void setLocalEntry(const QString &fullKey, const QVariant &value);
void removeLocalEntries(const QString &fullKey);
const QMap<QString, QVariant> &localEntries();

StorageMode settingsStorageMode();
ReadSource settingsReadSource();

// Adds the lines of one theme of the local settings file to the local entries.
void loadLocalEntries(const QString &groupPath, const QString &themeText);
// A text value as a line of the local settings file holds it between its
// quotes: line feeds and CRs as "&#10;" and "&#13;", and an "&" before a "#"
// as "&#38;", so that the value keeps to its line and reads back whole.
QString localEntryText(const QString &text);

// The local file is read and written by the document layer, which knows the
// data-file format; it installs itself here, and stays installed when the
// store is reset.
class LocalSettingsFile
{
public:
    virtual ~LocalSettingsFile();
    // Fills the local entries from "settings.qmr"; false when it could not be read.
    virtual bool load() = 0;
    // Writes the local entries to "settings.qmr" through "~settings.qmr".
    virtual bool save() = 0;
};
void setLocalSettingsFile(LocalSettingsFile *file);
LocalSettingsFile *localSettingsFile();

// Puts the store back to its start-of-run state (or presets a choice), so
// that tests can run without the first-use question.
void resetSettingsStorage();
void presetSettingsStorage(StorageMode mode);
