/*
 * Fills a table of setting rows from constant definitions, then serves reads, checks and saves on
 * it by id. The constructor hands each definition to init, which parses the factory line, lets the
 * user's stored default replace the result, and keeps both in the row. Reads of a text, number or
 * pair pass two gates, the range check in rowAt and the kind check in SettingData; a failure at
 * either is reported and gives an empty value. validate tests a value in a separate probe row, so
 * a refused one leaves the table as it is. saveAllDefaultToRegistry writes the default fields, so
 * a current value changed after construction must become a default first.
 */
#include "settings.h"

#include "applicationservices.h"
#include "myregistry.h"
#include "qmr.h"
#include "stringtree.h"
#include "textutils.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextCodec>

namespace {

// Indexed by SettingId, so the order must follow the enum and a new id needs its key at the same
// place. The compiler accepts too few entries: those after the gap would shift and the last would
// become null. A nullptr marks an unused id.
const char *const keyTable[sidEnd + 1] = {
    "",
    "AutoDateTime",
    "AutoReminderSoundOff",
    "AutoReminderSpritePosition",
    "AutoShowModification(Creation)Date",
    "AutoWrapMainText",
    nullptr,
    "BackupDir",
    "BackupEnable",
    "BackupKeepNewestVersion",
    "DecimalPoint",
    "DescriptionExternalEditorPath",
    "DescriptionGoToEnd",
    "DescriptionLengthNoWait",
    "DescriptionPictureDirName",
    "DescriptionTab",
    "DescriptionWaitingTime",
    "DescriptionWrap",
    "FontLeafWindowData",
    "FontMainEditWidgetData",
    "FontSystemData",
    "FontTreeWidgetData",
    "frBackwards",
    "frCaseSensitive",
    "frInDescription",
    "frInName",
    "frOf",
    "htmlCharset",
    "LeafAlwaysSave",
    "LeafEditorWrap",
    "LeafThemePathDirectionFromRoot",
    "LeftTopFindLogWindow",
    "LeftTopLeafWindow",
    "LeftTopMainWindow",
    "LeftTopReadmeWindow",
    "LeftTopReminderWindow",
    "mnAutosave",
    "mnAutosaveTime",
    "mnCorrectPathesIfUnix",
    "mnDataLocale",
    "mnDefaultSettingsFile",
    "mnDefaultThemesName",
    "mnKeyHelpFile",
    nullptr,
    "ReminderBranchName",
    "ReminderShowAllTaskOnStart",
    "ReminderSoundEnable",
    "ReminderSoundFile",
    "ReminderSpriteWindow",
    "ReminderSpriteWindowSize",
    "SaveToHTMLAutoSubst",
    "StatusBarThemeDate",
    "StatusBarThemeLevel",
    "StatusBarThemeLevelDigits",
    "StatusBarThemeName",
    "StatusBarTime",
    "szFindLogWindow",
    "szLeafWindow",
    "szMainWindow",
    "szReadmeWindow",
    "szReminderWindow",
    "szTreeWidget",
    "TableHeader",
    "tmPauseString",
    "tmStartString",
    "tmStopString",
    "TrashEnable",
    "TreeDefaultRootName",
    "",
};

// Its values are kept up to date by the program itself: read at
// construction, never written back.
const char autoUpdateGroup[] = QT_TRANSLATE_NOOP("Settings", "Auto update. No Change.");
const char defaultsPrefix[] = "Defaults/";
// What an Int row asks the store for, so that a missing value is told apart.
const int unsetStoredInt = -1000;
// The form an AutoDateTime text must have; validate empties one that does not read this way.
const char dateTimeForm[] = "yyyy.MM.dd_hh.mm.ss";
// Stands for the codec of the system locale; validate replaces it with that codec's real name.
const char localeCodecName[] = "System";
const char backupFolderName[] = "QMRBackup";

// The outermost parentheses belong to the raw literal, not to the list. Backslashes reach the
// settings text exactly as written here.
const char htmlSubstFactoryList[] =
    R"list((("\\>",">"),("\\<","<"),("\\\"","\""),("\"","&quot;"),(">","&gt;"),("<","&lt;"),("&","&amp;")))list";

// What init needs for one row. The check code is reported when the factory line gives messages, so
// it tells which definition is wrong. The group is only marked for translation here; the
// constructor translates it.
struct RowDefinition
{
    SettingId id;
    SettingKind kind;
    const char *group;     // translatable; null for no group
    int notInDocument;
    int check;
    const char *tail;      // the factory line after the key; null when it is built (factoryTail)
};

// In the order of their check codes.
const RowDefinition rowDefinitions[] = {
    { sidmnAutosave, SettingKind::Int, nullptr, 1, 6001, "\t= 1" },
    { sidmnAutosaveTime, SettingKind::Int, nullptr, 0, 6002, "\t= 120" },
    { sidmnDataLocale, SettingKind::String, nullptr, 1, 6003, "\t= \"System\"\t" },
    { sidhtmlCharset, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "HTML"), 0, 6004, "\t= \"\"\t" },
    { sidFontLeafWindowData, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Fonts"), 0, 6005, nullptr },
    { sidFontSystemData, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Fonts"), 1, 6006, nullptr },
    { sidFontMainEditWidgetData, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Fonts"), 0, 6007, nullptr },
    { sidFontTreeWidgetData, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Fonts"), 0, 6008, nullptr },
    { sidDescriptionWaitingTime, SettingKind::Int, QT_TRANSLATE_NOOP("Settings", "Description editor"), 0, 6009,
      nullptr },
    { sidDescriptionPictureDirName, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Description editor"), 1,
      6075, "\t= \"<FileBase>.files\"" },
    { sidDescriptionExternalEditorPath, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Description editor"),
      1, 0, "\t= \"\"" },
    { sidDescriptionTab, SettingKind::Int, QT_TRANSLATE_NOOP("Settings", "Description editor"), 0, 6010, nullptr },
    { sidDescriptionLengthNoWait, SettingKind::Int, QT_TRANSLATE_NOOP("Settings", "Description editor"), 0, 6011,
      "\t= 2000" },
    { sidDescriptionGoToEnd, SettingKind::Int, QT_TRANSLATE_NOOP("Settings", "Description editor"), 0, 6012,
      "\t= 0" },
    { sidTableHeader, SettingKind::List, QT_TRANSLATE_NOOP("Settings", "No in file"), 1, 6013,
      "\t=((\"\",\"1\"))" },
    { sidmnDefaultThemesName, SettingKind::Int, nullptr, 1, 6014, "\t= 0" },
    { sidReminderShowAllTaskOnStart, SettingKind::Int, QT_TRANSLATE_NOOP("Settings", "Reminder"), 0, 6015, nullptr },
    { sidReminderSpriteWindowSize, SettingKind::Pair, QT_TRANSLATE_NOOP("Settings", "Reminder"), 0, 6016,
      "\t= \"128 64\"" },
    { sidTrashEnable, SettingKind::Int, nullptr, 0, 6062, "\t= 1" },
    { sidReminderSpriteWindow, SettingKind::Int, QT_TRANSLATE_NOOP("Settings", "Reminder"), 0, 6017, nullptr },
    { sidReminderSoundFile, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Reminder"), 1, 6018,
      "\t= \"reminder.wav\"" },
    { sidLeafAlwaysSave, SettingKind::Int, QT_TRANSLATE_NOOP("Settings", "Leaf"), 0, 6019, "\t= 0" },
    { sidBackupEnable, SettingKind::Int, QT_TRANSLATE_NOOP("Settings", "Backup"), 0, 6020, "\t= 0" },
    { sidBackupKeepNewestVersion, SettingKind::Int, QT_TRANSLATE_NOOP("Settings", "Backup"), 0, 6021, "\t= 1" },
    { sidBackupDir, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Backup"), 1, 6022, nullptr },
    { sidSaveToHTMLAutoSubst, SettingKind::List, QT_TRANSLATE_NOOP("Settings", "HTML"), 0, 6023, nullptr },
    { sidmnCorrectPathesIfUnix, SettingKind::Int, nullptr, 0, 6024, "\t= 1" },
    { sidAutoReminderSoundOff, SettingKind::Int, autoUpdateGroup, 1, 6025, "\t= 0" },
    { sidAutoDateTime, SettingKind::String, autoUpdateGroup, 1, 6026, "\t=" },
    { sidAutoShowModificationCreationDate, SettingKind::Int, autoUpdateGroup, 1, 6027, "\t= 1" },
    { sidAutoWrapMainText, SettingKind::Int, autoUpdateGroup, 1, 6028, "\t= 1" },
    { sidAutoReminderSpritePosition, SettingKind::Pair, autoUpdateGroup, 1, 6029, "\t= \"100 100\"" },
    { sidtmPauseString, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Timing"), 0, 6030, "\t= \"%1 - %2\"" },
    { sidtmStartString, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Timing"), 0, 6031, nullptr },
    { sidtmStopString, SettingKind::String, QT_TRANSLATE_NOOP("Settings", "Timing"), 0, 6032, nullptr },
    { sidDecimalPoint, SettingKind::Int, nullptr, 0, 0, "\t= 0" },
};

// Int rows that validate reduces to 0 or 1. An id listed here returns from validate before its
// switch, so a further rule for it there would not run.
bool isBooleanRow(int id)
{
    switch (id) {
    case sidAutoReminderSoundOff:
    case sidAutoShowModificationCreationDate:
    case sidAutoWrapMainText:
    case sidBackupEnable:
    case sidBackupKeepNewestVersion:
    case sidDescriptionGoToEnd:
    case sidmnAutosave:
    case sidmnCorrectPathesIfUnix:
    case sidmnDefaultThemesName:
    case sidReminderSpriteWindow:
    case sidTrashEnable:
        return true;
    default:
        return false;
    }
}

// Rows that keep a parsed tree beside their text. A new list setting must be added here: otherwise
// listValue gives null for it and its default tree is not cloned.
bool isListRow(int id)
{
    return id == sidSaveToHTMLAutoSubst || id == sidTableHeader;
}

// The default and the current list each own a tree, so freeing or replacing one leaves the other
// intact. A missing tree stays missing.
std::unique_ptr<StringTree> cloneTree(const std::unique_ptr<StringTree> &tree)
{
    return std::unique_ptr<StringTree>(tree ? tree->clone() : nullptr);
}

// The user defaults are written as the store keeps them: pairs as "%1,%2".
void writeStoredValue(MyRegistry &registry, const QString &storageKey, const SettingData &row, bool isDefault)
{
    // init passes isDefault false, because the default fields are not filled yet when it writes;
    // saveAllDefaultToRegistry passes true.
    switch (row.kind()) {
    case SettingKind::Int:
        registry.setValue(storageKey, row.iValue(isDefault));
        break;
    case SettingKind::String:
    case SettingKind::List:
        registry.setValue(storageKey, row.sValue(isDefault));
        break;
    case SettingKind::Pair: {
        const QPoint pair = row.pValue(isDefault);
        registry.setValue(storageKey, pointToText(pair.x(), pair.y()));
        break;
    }
    case SettingKind::None:
        break;
    }
}

} // namespace

// SettingData

SettingData::SettingData() = default;
// Defaulted here and not in the header, where StringTree is only declared: the unique_ptr members
// need the complete type to delete their trees. The move members below follow for the same reason.
SettingData::~SettingData() = default;
SettingData::SettingData(SettingData &&other) noexcept = default;
SettingData &SettingData::operator=(SettingData &&other) noexcept = default;

// The probe's values start as 0 or empty, so the caller puts in the value under test before
// calling validate.
SettingData SettingData::probeOf(const SettingData &model)
{
    SettingData probe;
    probe.m_kind = model.m_kind;
    probe.key = model.key;
    return probe;
}

bool SettingData::setKind(SettingKind kind)
{
    // A kind that could change later would leave the value in fields the new kind does not read,
    // such as currentString in a row turned into an Int.
    if (m_kind != SettingKind::None || kind == SettingKind::None)
        return false;
    m_kind = kind;
    return true;
}

QString SettingData::sValue(bool isDefault) const
{
    // A read of the wrong kind is reported and gives an empty value, whereas the setters below
    // only return false. List rows share the text fields with String rows.
    if (m_kind != SettingKind::String && m_kind != SettingKind::List) {
        assertReport(false, 6043, QStringLiteral("sValue"));
        return QString();
    }
    return isDefault ? defaultString : currentString;
}

int SettingData::iValue(bool isDefault) const
{
    // The kind must be Int itself: a Pair keeps its first number in the same field, but that is
    // read through pValue.
    if (m_kind != SettingKind::Int) {
        assertReport(false, 6045, QStringLiteral("iValue"));
        return 0;
    }
    return isDefault ? defaultInt : currentInt;
}

QPoint SettingData::pValue(bool isDefault) const
{
    if (m_kind != SettingKind::Pair) {
        assertReport(false, 6044, QStringLiteral("pValue"));
        return QPoint(0, 0);
    }
    return isDefault ? QPoint(defaultInt, defaultSecond) : QPoint(currentInt, currentSecond);
}

QString SettingData::factorySValue() const
{
    if (m_kind != SettingKind::String && m_kind != SettingKind::List) {
        // The tag is the same as in sValue; only the code, 6046 against 6043, tells a factory read
        // from an ordinary one.
        assertReport(false, 6046, QStringLiteral("sValue"));
        return QString();
    }
    return factoryString;
}

int SettingData::factoryIValue() const
{
    if (m_kind != SettingKind::Int) {
        assertReport(false, 6048, QStringLiteral("iValue"));
        return 0;
    }
    return factoryInt;
}

QPoint SettingData::factoryPValue() const
{
    if (m_kind != SettingKind::Pair) {
        assertReport(false, 6047, QStringLiteral("pValue"));
        return QPoint(0, 0);
    }
    return QPoint(factoryInt, factorySecond);
}

// Stores the text without applying the setting's rule, so an untested text goes through validate
// in a probe first.
bool SettingData::setSValue(const QString &text, bool asDefault)
{
    if (m_kind != SettingKind::String && m_kind != SettingKind::List)
        return false;
    (asDefault ? defaultString : currentString) = text;
    return true;
}

bool SettingData::setIValue(int value, bool asDefault)
{
    if (m_kind != SettingKind::Int)
        return false;
    (asDefault ? defaultInt : currentInt) = value;
    return true;
}

bool SettingData::setPValue(int first, int second, bool asDefault)
{
    if (m_kind != SettingKind::Pair)
        return false;
    if (asDefault) {
        defaultInt = first;
        defaultSecond = second;
    } else {
        currentInt = first;
        currentSecond = second;
    }
    return true;
}

void SettingData::setLine(const QString &text, bool asDefault)
{
    (asDefault ? defaultLine : currentLine) = text;
}

// The line is a pattern, not finished text: getLine fills in the key first and then the value.
QString SettingData::line(bool isDefault) const
{
    return isDefault ? defaultLine : currentLine;
}

// The default takes over the current value, not the reverse. The parsed list is left out; init
// clones it right afterwards for the list rows.
void SettingData::setDefaultToCurrent()
{
    defaultLine = currentLine;
    defaultString = currentString;
    defaultInt = currentInt;
    defaultSecond = currentSecond;
}

// Factory values have neither a line nor a tree, so a list row keeps only its factory text.
void SettingData::setFactoryToCurrent()
{
    factoryString = currentString;
    factoryInt = currentInt;
    factorySecond = currentSecond;
}

// Leaves the parsed list behind as well; Settings::setCurrentToDefaults clones it, and a direct
// caller on a list row would have text and tree disagree.
void SettingData::setCurrentToDefault()
{
    currentLine = defaultLine;
    currentString = defaultString;
    currentInt = defaultInt;
    currentSecond = defaultSecond;
}

// Settings

Settings::Settings()
{
    for (const RowDefinition &definition : rowDefinitions) {
        const QString key = QLatin1String(keyTable[definition.id]);
        const QString tail = definition.tail ? QString::fromLatin1(definition.tail) : factoryTail(definition.id);
        const QString group = definition.group ? tr(definition.group) : QString();
        // Builds a complete settings line, for example "mnAutosaveTime", a tab, "= 120" and a line
        // end, so that factory values go through the same parser as a settings text. The group is
        // translated at this point, so the translator in force at construction decides the name
        // stored in the row.
        const QString messages = init(definition.id, definition.kind, key + tail + QLatin1Char('\n'), group,
                                      definition.notInDocument);
        assertReport(messages.isEmpty(), definition.check, key);
    }
}

Settings::~Settings() = default;

// Builds the tails that need a translation, a system folder or the application font, which a
// constant table cannot hold. Each definition with a null tail needs a case here; without one its
// factory line would be the bare key.
QString Settings::factoryTail(int id) const
{
    const QString quote = QStringLiteral("\"");
    switch (id) {
    // The folder depends on the organization and application names, so these must be set before a
    // Settings object is constructed.
    case sidBackupDir:
        // Copies of private notes belong in the user's own data folder.
        return QStringLiteral("\t= \"") + QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
               + QLatin1Char('/') + QLatin1String(backupFolderName) + quote;
    case sidDescriptionTab:
        return QStringLiteral("\t= 30\t") + tr("//steps");
    case sidDescriptionWaitingTime:
        return QStringLiteral("\t= 700\t") + tr("//ms");
    case sidFontLeafWindowData:
    case sidFontMainEditWidgetData:
    case sidFontSystemData:
    case sidFontTreeWidgetData:
        // Takes the application's font at this moment, so the application object must already
        // exist.
        return QStringLiteral("\t= \"") + fontToString(QGuiApplication::font())
               + QStringLiteral("\"\t//family,pointSize,weight,italic");
    case sidReminderShowAllTaskOnStart:
        return tr("\t= 1");
    case sidReminderSpriteWindow:
        return tr("\t= 1\t") + tr("//0 - Sprite window will be disabled");
    case sidSaveToHTMLAutoSubst:
        return QStringLiteral("\t=") + QLatin1String(htmlSubstFactoryList);
    case sidtmStartString:
        // The %1 is not filled in here; it stays in the setting's text as a place for the time.
        return QStringLiteral("\t= \"") + tr("Timing is started at %1") + quote;
    case sidtmStopString:
        return QStringLiteral("\t= \"") + tr("Total time sum is %1") + quote;
    default:
        return QString();
    }
}

// Fills the row in layers, using the current fields as workspace: the factory line sets them and
// they are copied as factory values, then a stored user default replaces them and the result is
// copied as default. Changing this order would mix the layers. The returned messages come from the
// factory line alone; a refused stored list is dropped silently. The id is not range checked.
QString Settings::init(int id, SettingKind kind, const QString &factoryLine, const QString &group, int notInDocument)
{
    SettingData &row = m_rows[id];
    row.setKind(kind);
    int pos = 0;
    // Kind and key must be in the row before the parse below, because a line whose key names no
    // row is commented out instead of applied.
    row.key = readSettingKey(factoryLine, pos);
    assertReport(!row.key.isEmpty(), 6038, QStringLiteral("init_1"));
    row.group = group;
    row.notInDocument = notInDocument;

    // The parser may change the text it is given, so it works on a copy.
    QString line = factoryLine;
    QString messages;
    parseSettingsText(line, &messages);
    // Must come before the store is read, or the user's value would be recorded as the factory
    // one.
    row.setFactoryToCurrent();

    const QString storageKey = defaultsStorageKey(group, row.key);
    MyRegistry registry;
    switch (kind) {
    case SettingKind::Int: {
        bool ok = false;
        // Text that is no number, such as "abc", makes ok false, and a missing entry comes back as
        // -1000; in both cases the factory value stays. A stored -1000 therefore counts as
        // missing.
        const int stored = registry.value(storageKey, unsetStoredInt).toString().toInt(&ok);
        if (ok && stored != unsetStoredInt)
            row.currentInt = stored;
        break;
    }
    case SettingKind::String: {
        // Only a missing entry gives an invalid variant, so a stored empty text is kept as the
        // user's choice and does not fall back to the factory text.
        const QVariant stored = registry.value(storageKey);
        if (stored.isValid())
            row.currentString = stored.toString();
        break;
    }
    case SettingKind::Pair: {
        const QString stored = registry.value(storageKey).toString();
        // Unlike a String row, an empty text here counts as missing, since no pair can be read
        // from it.
        if (!stored.isEmpty()) {
            const QPoint pair = pointFromText(stored);
            row.currentInt = pair.x();
            row.currentSecond = pair.y();
        }
        break;
    }
    case SettingKind::List: {
        // A stored list that does not validate is ignored whole: text and
        // parsed list stay the factory ones, so that they always agree.
        const QVariant stored = registry.value(storageKey);
        if (stored.isValid())
            setListValue(id, stored.toString(), nullptr, false);
        break;
    }
    case SettingKind::None:
        assertReport(false, 6040, QStringLiteral("init_3"));
        break;
    }

    // Writing back gives a row without an entry its factory value in the store. From then on the
    // stored value wins, even when the factory line is changed later. The comparison uses the
    // translated name because the group arrives translated.
    if (group != tr(autoUpdateGroup))
        writeStoredValue(registry, storageKey, row, false);

    row.setDefaultToCurrent();
    if (isListRow(id))
        row.defaultList = cloneTree(row.currentList);
    return messages;
}

QString Settings::keyName(int id)
{
    // sidEnd itself is allowed, since keyTable has an entry for it; rowAt refuses it because
    // m_rows ends one earlier.
    if (id < 0 || id > sidEnd) {
        assertReport(false, 6039, QStringLiteral("keyName"));
        return QString();
    }
    // An unused id gives a null string, while the "" entries at both ends give an empty one that
    // is not null.
    return keyTable[id] ? QString::fromLatin1(keyTable[id]) : QString();
}

const SettingData *Settings::rowAt(int id, int code, const char *tag) const
{
    // Id 0, which idByKey returns for an unknown key, passes this check and leads to a row of kind
    // None, so a value read with it is reported by the row instead.
    if (id < 0 || id >= sidEnd) {
        assertReport(false, code, QLatin1String(tag));
        return nullptr;
    }
    return &m_rows[id];
}

SettingData *Settings::rowAt(int id, int code, const char *tag)
{
    // Casting the const away is allowed here, as this overload is only called on a Settings object
    // that is not const.
    return const_cast<SettingData *>(static_cast<const Settings *>(this)->rowAt(id, code, tag));
}

const SettingData *Settings::row(int id) const
{
    return rowAt(id, 6039, "row");
}

QString Settings::sValue(int id, bool isDefault) const
{
    const SettingData *row = rowAt(id, 6043, "sValue");
    return row ? row->sValue(isDefault) : QString();
}

int Settings::iValue(int id, bool isDefault) const
{
    const SettingData *row = rowAt(id, 6045, "iValue");
    return row ? row->iValue(isDefault) : 0;
}

QPoint Settings::pValue(int id, bool isDefault) const
{
    const SettingData *row = rowAt(id, 6044, "pValue");
    return row ? row->pValue(isDefault) : QPoint(0, 0);
}

const StringTree *Settings::listValue(int id) const
{
    const SettingData *row = rowAt(id, 6039, "listValue");
    // The tree is valid only until the current list is replaced or freed, as setCurrentToDefaults
    // and freeListValue do, so callers must not keep the pointer.
    return row && isListRow(id) ? row->currentList.get() : nullptr;
}

QString Settings::factorySValue(int id) const
{
    const SettingData *row = rowAt(id, 6046, "sValue");
    return row ? row->factorySValue() : QString();
}

int Settings::factoryIValue(int id) const
{
    const SettingData *row = rowAt(id, 6048, "iValue");
    return row ? row->factoryIValue() : 0;
}

QPoint Settings::factoryPValue(int id) const
{
    const SettingData *row = rowAt(id, 6047, "pValue");
    return row ? row->factoryPValue() : QPoint(0, 0);
}

QString Settings::key(int id) const
{
    const SettingData *row = rowAt(id, 6039, "key");
    return row ? row->key : QString();
}

QString Settings::group(int id) const
{
    const SettingData *row = rowAt(id, 6039, "group");
    return row ? row->group : QString();
}

void Settings::setIValue(int id, int value, bool asDefault)
{
    // An id outside the table is reported, but the row's false for a wrong kind is dropped:
    // setting a number on a String row changes nothing and says nothing. The two setters below
    // behave alike.
    if (SettingData *row = rowAt(id, 6039, "setIValue"))
        row->setIValue(value, asDefault);
}

void Settings::setSValue(int id, const QString &text, bool asDefault)
{
    if (SettingData *row = rowAt(id, 6039, "setSValue"))
        row->setSValue(text, asDefault);
}

void Settings::setPValue(int id, int first, int second, bool asDefault)
{
    if (SettingData *row = rowAt(id, 6039, "setPValue"))
        row->setPValue(first, second, asDefault);
}

void Settings::setCurrentToDefaults()
{
    for (int id = 1; id < sidEnd; ++id) {
        SettingData &row = m_rows[id];
        if (row.key.isEmpty())
            continue;
        row.setCurrentToDefault();
        // A clone, not a move, so the default list is still there for the next reset. Pointers
        // taken earlier from listValue are invalid after this.
        if (isListRow(id))
            row.currentList = cloneTree(row.defaultList);
    }
}

// Returns 0 when no row has the key. Case does not matter: "MNAUTOSAVE" finds the row of
// "mnAutosave".
int Settings::idByKey(const QString &key) const
{
    if (key.isEmpty())
        return 0;
    for (int id = 1; id < sidEnd; ++id) {
        const QString &rowKey = m_rows[id].key;
        if (!rowKey.isEmpty() && rowKey.compare(key, Qt::CaseInsensitive) == 0)
            return id;
    }
    return 0;
}

// Touches only the probe. A rule either corrects it silently or refuses it with a message, so
// after an empty result the caller must take the value from the probe, not the one it put in. A
// refusal names the row's current value as the one that stays.
QString Settings::validate(int id, SettingData &probe) const
{
    if (id < 0 || id >= sidEnd || m_rows[id].kind() == SettingKind::None) {
        assertReport(false, 6033, QStringLiteral("validate"));
        return QString();
    }
    // Any number but 0 means on, so 7 and -3 both become 1.
    if (isBooleanRow(id)) {
        probe.currentInt = probe.currentInt != 0 ? 1 : 0;
        return QString();
    }
    bool invalid = false;
    switch (id) {
    case sidAutoDateTime:
        // A text that is no date is emptied, not refused, so the caller gets no message.
        if (!QDateTime::fromString(probe.currentString, QLatin1String(dateTimeForm)).isValid())
            probe.currentString.clear();
        break;
    case sidBackupDir:
        // A Linux folder name may hold a backslash: paths are corrected only on request.
        if (m_rows[sidmnCorrectPathesIfUnix].currentInt != 0)
            probe.currentString = correctPath(probe.currentString);
        // A relative path is resolved against the working directory, and an empty one becomes the
        // working directory itself.
        probe.currentString = QDir(probe.currentString).absolutePath();
        break;
    case sidDecimalPoint:
        // Only 0, 1 and 2 are accepted; 3 or -1 silently becomes 0.
        if (probe.currentInt < 0 || probe.currentInt > 2)
            probe.currentInt = 0;
        break;
    case sidDescriptionLengthNoWait:
    case sidDescriptionWaitingTime:
        invalid = probe.currentInt < 0;
        break;
    case sidDescriptionTab:
        // Both limits are valid: 10 and 500 pass, 9 and 501 are refused.
        invalid = probe.currentInt < 10 || probe.currentInt > 500;
        break;
    case sidmnAutosaveTime:
        // Raises small values instead of refusing them: 5 becomes 10 and 120 stays. There is no
        // upper limit.
        probe.currentInt = qMax(probe.currentInt, 10);
        break;
    case sidmnDataLocale:
        // The word is exchanged for a real codec name, so later readers of the setting need not
        // know it. Any other name must belong to a known codec, since an unknown one gives null
        // and is refused.
        if (probe.currentString == QLatin1String(localeCodecName))
            probe.currentString = QString::fromLatin1(QTextCodec::codecForLocale()->name());
        else
            invalid = !isAsciiCompatibleCodec(QTextCodec::codecForName(probe.currentString.toLatin1()));
        break;
    case sidReminderSpriteWindowSize:
        // Each side is raised by itself: "128 32" becomes "128 64".
        probe.currentInt = qMax(probe.currentInt, 64);
        probe.currentSecond = qMax(probe.currentSecond, 64);
        break;
    case sidSaveToHTMLAutoSubst:
        // The list validators return true for a bad list, so their result fits the flag unchanged.
        invalid = validateHtmlSubstValue(probe);
        break;
    case sidTableHeader:
        invalid = validateTableHeaderValue(probe);
        break;
    default:
        break;
    }
    return invalid ? invalidErrString(id, probe) : QString();
}

// Encodes a sample and compares the bytes. UTF-8 passes because it writes ASCII characters as
// single bytes; UTF-16 fails because it uses two bytes for each. Null gives false.
bool isAsciiCompatibleCodec(const QTextCodec *codec)
{
    // Only these characters are tested, so one that the data file's marker lines come to rely on
    // belongs in this sample too.
    static const char probe[] = "<!--|CRC=09afAF\"-->\n";
    return codec && codec->fromUnicode(QString::fromLatin1(probe)) == QByteArray(probe);
}

// Names the row's current value as the one kept, so it has to run before the row is changed.
QString Settings::invalidErrString(int id, const SettingData &probe) const
{
    const SettingData *row = rowAt(id, 6034, "invalidErrString");
    if (!row)
        return QString();
    switch (row->kind()) {
    case SettingKind::Int:
        return refusalText(row->key, QString::number(probe.currentInt), QString::number(row->currentInt));
    case SettingKind::String:
    case SettingKind::List:
        return refusalText(row->key, probe.currentString, row->currentString);
    case SettingKind::Pair:
        return tr("Invalid setting %1 has value \"%2 %3\". Reset to \"%4 %5\"\n")
            .arg(row->key, QString::number(probe.currentInt), QString::number(probe.currentSecond),
                 QString::number(row->currentInt), QString::number(row->currentSecond));
    case SettingKind::None:
        return tr("Invalid setting ");
    }
    // Each kind returns above, so only a value outside the enum gets here.
    assertReport(false, 6034, QStringLiteral("invalidErrString"));
    return QString();
}

QString Settings::refusalText(const QString &key, const QString &value, const QString &kept) const
{
    // One pass of arg(), so that a "%1" inside a value stays as it is.
    return tr("Invalid setting %1 has value \"%2\". Reset to \"%3\"\n").arg(key, value, kept);
}

QString Settings::valueText(int id) const
{
    // The id is used unchecked, so the caller must pass one inside the table.
    const SettingData &row = m_rows[id];
    switch (row.kind()) {
    case SettingKind::Int:
        return QString::number(row.currentInt);
    case SettingKind::String:
    case SettingKind::List:
        return row.currentString;
    case SettingKind::Pair:
        // Chained arg() calls are enough here, as a number cannot bring in a "%1" of its own.
        return QStringLiteral("%1 %2").arg(row.currentInt).arg(row.currentSecond);
    case SettingKind::None:
        break;
    }
    return QString();
}

QString Settings::getLine(int id, bool isDefault) const
{
    const SettingData *row = rowAt(id, 6036, "getLine1");
    if (!row)
        return QString();
    // The key goes in first: while its place was still open, the search for "%s" below would find
    // that one and take it for the value's.
    QString line = fillPercentS(row->line(isDefault), row->key);
    switch (row->kind()) {
    case SettingKind::Int:
        return fillPercentI(line, row->iValue(isDefault));
    case SettingKind::String:
    case SettingKind::List: {
        const QString value = row->sValue(isDefault);
        // The line of an empty value has no place for one ("key =");
        // a value set later must not vanish from the written line.
        if (!value.isEmpty() && !line.contains(QLatin1String("%s"))) {
            // For "AutoDateTime", a tab and "=", the quoted place is put right after the equals
            // sign, so that the value is then written between quotes. Whatever followed the sign
            // stays behind it.
            const int equals = line.indexOf(QLatin1Char('='));
            if (equals >= 0)
                line.insert(equals + 1, QStringLiteral(" \"%s\""));
        }
        return fillPercentS(line, value);
    }
    case SettingKind::Pair: {
        const QPoint pair = row->pValue(isDefault);
        // A pair has two number places; the inner call puts in x and the outer one y.
        return fillPercentI(fillPercentI(line, pair.x()), pair.y());
    }
    case SettingKind::None:
        break;
    }
    // Reached by a row of kind None, such as that of an unused id.
    assertReport(false, 6036, QStringLiteral("getLine1"));
    assertReport(false, 6037, QStringLiteral("getLine3"));
    return line;
}

void Settings::saveAllDefaultToRegistry() const
{
    MyRegistry registry;
    for (int id = 1; id < sidEnd; ++id) {
        const SettingData &row = m_rows[id];
        if (row.key.isEmpty())
            continue;
        // Rows marked 1 are not saved here, apart from these two: a changed default of BackupDir
        // is skipped, while one of mnAutosave is written.
        if (row.notInDocument == 1 && id != sidmnAutosave && id != sidmnDataLocale)
            continue;
        if (row.kind() == SettingKind::None) {
            assertReport(false, 6041, QStringLiteral("saveAllDefaultToRegistry"));
            continue;
        }
        writeStoredValue(registry, defaultsStorageKey(row.group, row.key), row, true);
    }
}

// A given tree is deleted and the row left alone, so it must not be one that a row still owns.
// Without a tree the row loses its parsed list but keeps its text, and listValue gives null until
// a list is set again. For an id that is no list setting nothing happens, and a given tree remains
// the caller's.
void Settings::freeListValue(int id, StringTree *tree)
{
    if (!isListRow(id))
        return;
    if (tree)
        delete tree;
    else
        m_rows[id].currentList.reset();
}

// init and saveAllDefaultToRegistry both build their keys here from the row's translated group, so
// they meet at the same entry, for example "Defaults/Backup/BackupDir" when the group is not
// translated.
QString defaultsStorageKey(const QString &group, const QString &key)
{
    if (key.isEmpty())
        return QString();
    if (group.isEmpty())
        return QLatin1String(defaultsPrefix) + key;
    return QLatin1String(defaultsPrefix) + group + QLatin1Char('/') + key;
}

QString resolveExistingFile(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // A relative path is first looked up in the working directory, which therefore wins over the
    // application folder. The path is returned as given, still relative, and a folder does not
    // count as a file.
    if (QFileInfo(path).isFile())
        return path;
    if (QFileInfo(path).isRelative()) {
        const QString underApplication = applicationFolder() + QLatin1Char('/') + path;
        if (QFileInfo(underApplication).isFile())
            return underApplication;
    }
    return QString();
}
