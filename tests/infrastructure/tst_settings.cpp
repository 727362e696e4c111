/*
 * Checks Settings at its three levels of value: factory values, user defaults kept in the registry
 * under "Defaults/", and the current values of one object. Before every row the storage and the
 * recorded message boxes are reset; then a test may store something, builds a Settings, whose
 * constructor reads and writes the user defaults, and inspects the result. Values are handed
 * around as text and converted by the kind of the row, so one table can cover ints, strings, pairs
 * and lists. Misuse of an id shows up as a recorded box, while bad user data comes back as a
 * message string.
 */
#include "qmrtest.h"

#include "myregistry.h"
#include "settings.h"
#include "settingstesthelpers.h"
#include "stringtree.h"
#include "textutils.h"

#include <QDir>
#include <QStandardPaths>
#include <QSettings>
#include <QTextCodec>

namespace {

using SettingsTest::htmlSubstFactory;
using SettingsTest::listText;
using SettingsTest::localeCodec;
using SettingsTest::valueText;

// Rows of this group are read from the stored defaults but not written there, which is why
// constructionWritesUserDefaults() expects none of their keys.
const QString autoGroup = QStringLiteral("Auto update. No Change.");
// Picks the setter by the kind of the row, because a setter of another kind leaves the value
// alone. A pair is given as "70,80" and split into x 70 and y 80. With asDefault the user default
// held in the object changes instead of the current value.
void setValueText(Settings &settings, int id, const QString &text, bool asDefault = false)
{
    switch (settings.row(id)->kind()) {
    case SettingKind::Int:
        settings.setIValue(id, text.toInt(), asDefault);
        break;
    case SettingKind::String:
    case SettingKind::List:
        settings.setSValue(id, text, asDefault);
        break;
    case SettingKind::Pair: {
        const QPoint pair = pointFromText(text);
        settings.setPValue(id, pair.x(), pair.y(), asDefault);
        break;
    }
    case SettingKind::None:
        break;
    }
}

// Builds a candidate for validate() and invalidErrString() without touching the settings object.
// All value fields are filled and the kind decides which of them counts: for a pair "10,20"
// currentInt is 10 and currentSecond is 20, for an int "600" currentInt is 600. Text that is no
// number gives 0.
SettingData probeWith(const Settings &settings, int id, const QString &text)
{
    SettingData probe = SettingData::probeOf(*settings.row(id));
    const QPoint pair = pointFromText(text);
    probe.currentString = text;
    probe.currentInt = probe.kind() == SettingKind::Pair ? pair.x() : text.toInt();
    probe.currentSecond = pair.y();
    return probe;
}

QVariant storedValue(const QString &key)
{
    return MyRegistry().value(key);
}

// Returns everything shown since the last clearRecords(), so a test that expects an exact set of
// boxes has to clear after its own preparations.
QStringList boxTexts()
{
    QStringList texts;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        texts << box.text;
    return texts;
}

// The factory font is the application font of the running machine, so the expected line has to be
// computed and cannot be a literal.
QString fontLine(const QString &key)
{
    return key + QStringLiteral("\t= \"") + fontToString(QGuiApplication::font())
           + QStringLiteral("\"\t//family,pointSize,weight,italic\n");
}

// Names the accessor a data row wants to call; wrongAccessReportsCheck() turns it into the real
// call. A new value needs a case in that switch, otherwise nothing is called and the result stays
// empty.
enum class Access {
    SValue, IValue, PValue, FactoryS, FactoryI, FactoryP, Key, Group, ListValue, SetIValue, InvalidErrString,
    GetLine, Validate
};

} // namespace

// addColumn() and QFETCH move values through the meta-type system. The macro must stand at global
// scope, after the enum and before the first use as a column type.
Q_DECLARE_METATYPE(Access)
Q_DECLARE_METATYPE(SettingKind)

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void keyTable();
    void factoryLines_data();
    void factoryLines();
    void constructionReportsNothing();
    void factoryLists();
    void constructionWritesUserDefaults();
    void storedUserDefaults_data();
    void storedUserDefaults();
    void setCurrentToDefaultsCopiesDeep();
    void wrongAccessReportsCheck_data();
    void wrongAccessReportsCheck();
    void settersIgnoreOtherKinds();
    void objectsShareDefaultsNotCurrentValues();
    void invalidErrString_data();
    void invalidErrString();
    void idByKey_data();
    void idByKey();
    void validate_data();
    void validate();
    void validateOfNonSettingTouchesNothing();
    void getLine_data();
    void getLine();
    void saveAllDefaultToRegistry();
    void defaultsStorageKey_data();
    void defaultsStorageKey();
    void resolveExistingFile_data();
    void resolveExistingFile();
};

// Qt Test calls this before each test function and again before each data row. Since constructing
// a Settings writes user defaults, a row would otherwise start with what the previous one left in
// the storage.
void TestSettings::init()
{
    QmrTest::env().resetSettings();
    QmrTest::env().clearRecords();
}

void TestSettings::keyTable()
{
    // The data tables below use plain numbers such as 15 or 49 for ids. Inserting or removing an
    // id shifts those numbers, and these fixed points make that visible first.
    QCOMPARE(int(sidNone), 0);
    QCOMPARE(int(sidAutoShowModificationCreationDate), 4);
    QCOMPARE(int(sidDescriptionLengthNoWait), 13);
    QCOMPARE(int(sidmnDataLocale), 39);
    QCOMPARE(int(sidTableHeader), 62);
    QCOMPARE(int(sidEnd), 68);

    QCOMPARE(Settings::keyName(sidAutoShowModificationCreationDate), QString("AutoShowModification(Creation)Date"));
    QCOMPARE(Settings::keyName(sidmnCorrectPathesIfUnix), QString("mnCorrectPathesIfUnix"));
    QCOMPARE(Settings::keyName(sidszReadmeWindow), QString("szReadmeWindow"));
    QCOMPARE(Settings::keyName(sidDescriptionWrap), QString("DescriptionWrap"));
    // Three results must be kept apart: the two border ids have an empty but non-null name, an
    // unused id has a null name, and a real key has text. The loop below relies on isNull() to
    // skip the gaps.
    QVERIFY(Settings::keyName(sidNone).isEmpty() && !Settings::keyName(sidNone).isNull());
    QVERIFY(Settings::keyName(sidEnd).isEmpty() && !Settings::keyName(sidEnd).isNull());
    QVERIFY(Settings::keyName(sidUnused6).isNull());
    QVERIFY(Settings::keyName(sidUnused43).isNull());

    // The numbering follows the keys in alphabetical order without regard to case.
    QString previous;
    for (int id = 1; id < sidEnd; ++id) {
        const QString key = Settings::keyName(id);
        if (key.isNull())
            continue;
        // The comparison is strict, so two keys that differ only in case would fail as well. That
        // matters because idByKey() ignores case and could not tell them apart.
        QVERIFY2(previous.compare(key, Qt::CaseInsensitive) < 0, qPrintable(key));
        previous = key;
    }
    // Borders and unused ids are legal arguments and stay silent; the first id after sidEnd brings
    // up exactly one box.
    QVERIFY(boxTexts().isEmpty());
    QVERIFY(Settings::keyName(sidEnd + 1).isNull());
    QCOMPARE(boxTexts().size(), 1);
}

// Each row gives the state of one setting in an untouched installation, including the exact
// spacing and trailing comment of its text line. A setting added to the table needs a row here and
// a higher count in constructionReportsNothing().
void TestSettings::factoryLines_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<SettingKind>("kind");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("notInDocument");
    QTest::addColumn<QString>("line");

    const SettingKind I = SettingKind::Int;
    const SettingKind S = SettingKind::String;
    const SettingKind P = SettingKind::Pair;
    const SettingKind L = SettingKind::List;
    // Null and empty strings compare equal in Qt, so this matches an ungrouped row whichever of
    // the two it returns.
    const QString none;
    // An empty text is written without a place for the value.
    QTest::newRow("AutoDateTime") << 1 << S << autoGroup << 1 << "AutoDateTime =\n";
    QTest::newRow("AutoReminderSoundOff") << 2 << I << autoGroup << 1 << "AutoReminderSoundOff\t= 0\n";
    QTest::newRow("AutoReminderSpritePosition")
        << 3 << P << autoGroup << 1 << "AutoReminderSpritePosition\t= \"100 100\"\n";
    QTest::newRow("AutoShowModification(Creation)Date")
        << 4 << I << autoGroup << 1 << "AutoShowModification(Creation)Date\t= 1\n";
    QTest::newRow("AutoWrapMainText") << 5 << I << autoGroup << 1 << "AutoWrapMainText\t= 1\n";
    // The folder depends on the user and platform, so the expectation is put together at run time
    // from the same standard location.
    QTest::newRow("BackupDir in the data folder")
        << 7 << S << "Backup" << 1
        << "BackupDir\t= \"" + QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/QMRBackup\"\n";
    QTest::newRow("BackupEnable") << 8 << I << "Backup" << 0 << "BackupEnable\t= 0\n";
    QTest::newRow("BackupKeepNewestVersion") << 9 << I << "Backup" << 0 << "BackupKeepNewestVersion\t= 1\n";
    QTest::newRow("DecimalPoint") << 10 << I << none << 0 << "DecimalPoint\t= 0\n";
    QTest::newRow("DescriptionExternalEditorPath")
        << 11 << S << "Description editor" << 1 << "DescriptionExternalEditorPath\t= \"\"\n";
    QTest::newRow("DescriptionGoToEnd") << 12 << I << "Description editor" << 0 << "DescriptionGoToEnd\t= 0\n";
    QTest::newRow("DescriptionLengthNoWait")
        << 13 << I << "Description editor" << 0 << "DescriptionLengthNoWait\t= 2000\n";
    QTest::newRow("DescriptionPictureDirName")
        << 14 << S << "Description editor" << 1 << "DescriptionPictureDirName\t= \"<FileBase>.files\"\n";
    QTest::newRow("DescriptionTab") << 15 << I << "Description editor" << 0 << "DescriptionTab\t= 30\t//steps\n";
    QTest::newRow("DescriptionWaitingTime")
        << 16 << I << "Description editor" << 0 << "DescriptionWaitingTime\t= 700\t//ms\n";
    QTest::newRow("FontLeafWindowData") << 18 << S << "Fonts" << 0 << fontLine("FontLeafWindowData");
    QTest::newRow("FontMainEditWidgetData") << 19 << S << "Fonts" << 0 << fontLine("FontMainEditWidgetData");
    QTest::newRow("FontSystemData") << 20 << S << "Fonts" << 1 << fontLine("FontSystemData");
    QTest::newRow("FontTreeWidgetData") << 21 << S << "Fonts" << 0 << fontLine("FontTreeWidgetData");
    QTest::newRow("htmlCharset") << 27 << S << "HTML" << 0 << "htmlCharset\t= \"\"\t\n";
    QTest::newRow("LeafAlwaysSave") << 28 << I << "Leaf" << 0 << "LeafAlwaysSave\t= 0\n";
    QTest::newRow("mnAutosave") << 36 << I << none << 1 << "mnAutosave\t= 1\n";
    QTest::newRow("mnAutosaveTime") << 37 << I << none << 0 << "mnAutosaveTime\t= 120\n";
    QTest::newRow("mnCorrectPathesIfUnix") << 38 << I << none << 0 << "mnCorrectPathesIfUnix\t= 1\n";
    // The line shows the name of the codec in use and not the word "System", so the expected text
    // varies with the locale of the machine.
    QTest::newRow("mnDataLocale System is the locale codec")
        << 39 << S << none << 1
        << "mnDataLocale\t= \"" + QString::fromLatin1(QTextCodec::codecForLocale()->name()) + "\"\t\n";
    QTest::newRow("mnDefaultThemesName") << 41 << I << none << 1 << "mnDefaultThemesName\t= 0\n";
    QTest::newRow("ReminderShowAllTaskOnStart")
        << 45 << I << "Reminder" << 0 << "ReminderShowAllTaskOnStart\t= 1\n";
    QTest::newRow("ReminderSoundFile") << 47 << S << "Reminder" << 1 << "ReminderSoundFile\t= \"reminder.wav\"\n";
    QTest::newRow("ReminderSpriteWindow")
        << 48 << I << "Reminder" << 0 << "ReminderSpriteWindow\t= 1\t//0 - Sprite window will be disabled\n";
    QTest::newRow("ReminderSpriteWindowSize")
        << 49 << P << "Reminder" << 0 << "ReminderSpriteWindowSize\t= \"128 64\"\n";
    // A list follows the equals sign directly and without outer quotes, because the list text
    // brings its own brackets and quotes. Text and pair values are wrapped in quotes by the line
    // instead.
    QTest::newRow("SaveToHTMLAutoSubst")
        << 50 << L << "HTML" << 0 << "SaveToHTMLAutoSubst\t=" + htmlSubstFactory() + "\n";
    QTest::newRow("TableHeader") << 62 << L << "No in file" << 1 << "TableHeader\t=((\"\",\"1\"))\n";
    QTest::newRow("tmPauseString") << 63 << S << "Timing" << 0 << "tmPauseString\t= \"%1 - %2\"\n";
    QTest::newRow("tmStartString") << 64 << S << "Timing" << 0 << "tmStartString\t= \"Timing is started at %1\"\n";
    QTest::newRow("tmStopString") << 65 << S << "Timing" << 0 << "tmStopString\t= \"Total time sum is %1\"\n";
    QTest::newRow("TrashEnable") << 66 << I << none << 0 << "TrashEnable\t= 1\n";
}

void TestSettings::factoryLines()
{
    QFETCH(int, id);
    QFETCH(SettingKind, kind);
    QFETCH(QString, group);
    QFETCH(int, notInDocument);
    QFETCH(QString, line);

    // The storage is empty at this point, so the factory value, the user default and the current
    // value must all coincide. That is why the same line is expected with and without the default
    // flag.
    Settings settings;
    const SettingData *row = settings.row(id);
    QCOMPARE(row->kind(), kind);
    QCOMPARE(settings.key(id), Settings::keyName(id));
    QCOMPARE(settings.group(id), group);
    QCOMPARE(row->notInDocument, notInDocument);
    QCOMPARE(settings.getLine(id), line);
    QCOMPARE(settings.getLine(id, true), line);
    QCOMPARE(valueText(settings, id, true), valueText(settings, id));
    // The accessor has to fit the kind, since a wrong one reports a check and returns an empty
    // value. Lists take the default branch because their text is read like a string.
    switch (kind) {
    case SettingKind::Int:
        QCOMPARE(settings.factoryIValue(id), settings.iValue(id));
        break;
    case SettingKind::Pair:
        QCOMPARE(settings.factoryPValue(id), settings.pValue(id));
        break;
    default:
        QCOMPARE(settings.factorySValue(id), settings.sValue(id));
        break;
    }
}

void TestSettings::constructionReportsNothing()
{
    Settings settings;
    QCOMPARE(boxTexts(), QStringList());
    QCOMPARE(QmrTest::env().services.syslog, QStringList());
    int defined = 0;
    for (int id = 0; id < sidEnd; ++id) {
        if (settings.row(id)->kind() != SettingKind::None)
            ++defined;
    }
    // This equals the number of rows in factoryLines_data(), so a setting added without a row
    // there is noticed here.
    QCOMPARE(defined, 36);
}

void TestSettings::factoryLists()
{
    Settings settings;
    // Longest sources first, equal lengths in the order of the line.
    QCOMPARE(listText(settings.listValue(sidSaveToHTMLAutoSubst)),
             QString("\\>=>;\\<=<;\\\"=\";\"=&quot;;>=&gt;;<=&lt;;&=&amp;"));
    QCOMPARE(stringTreeToText(settings.listValue(sidTableHeader)), QString("((\"\",\"1\"))"));
    // Only list rows own a parsed tree; a text row answers with null, which callers have to
    // expect.
    QVERIFY(!settings.listValue(sidhtmlCharset));
    QVERIFY(settings.row(sidSaveToHTMLAutoSubst)->defaultList);
    // Default and current value must be two separate trees. If they shared one, changing or
    // releasing the current list would also hit the default.
    QVERIFY(settings.row(sidSaveToHTMLAutoSubst)->defaultList.get() != settings.listValue(sidSaveToHTMLAutoSubst));
}

void TestSettings::constructionWritesUserDefaults()
{
    { Settings settings; }
    // Reads with plain QSettings and not with MyRegistry, so the real key paths and stored texts
    // are checked. The Settings object above is already destroyed, so the keys are those that
    // remain after its whole life.
    QSettings native(QSettings::NativeFormat, QSettings::UserScope, registryOrganization, registryApplication);
    QStringList keys = native.allKeys();
    keys.sort();
    // The complete key set is compared, so a surplus key fails just like a missing one. There are
    // 31 keys: the 36 defined settings less the five of the auto update group.
    QStringList expected = {
        "Defaults/Backup/BackupDir",
        "Defaults/Backup/BackupEnable",
        "Defaults/Backup/BackupKeepNewestVersion",
        "Defaults/DecimalPoint",
        "Defaults/Description editor/DescriptionExternalEditorPath",
        "Defaults/Description editor/DescriptionGoToEnd",
        "Defaults/Description editor/DescriptionLengthNoWait",
        "Defaults/Description editor/DescriptionPictureDirName",
        "Defaults/Description editor/DescriptionTab",
        "Defaults/Description editor/DescriptionWaitingTime",
        "Defaults/Fonts/FontLeafWindowData",
        "Defaults/Fonts/FontMainEditWidgetData",
        "Defaults/Fonts/FontSystemData",
        "Defaults/Fonts/FontTreeWidgetData",
        "Defaults/HTML/SaveToHTMLAutoSubst",
        "Defaults/HTML/htmlCharset",
        "Defaults/Leaf/LeafAlwaysSave",
        "Defaults/No in file/TableHeader",
        "Defaults/Reminder/ReminderShowAllTaskOnStart",
        "Defaults/Reminder/ReminderSoundFile",
        "Defaults/Reminder/ReminderSpriteWindow",
        "Defaults/Reminder/ReminderSpriteWindowSize",
        "Defaults/Timing/tmPauseString",
        "Defaults/Timing/tmStartString",
        "Defaults/Timing/tmStopString",
        "Defaults/TrashEnable",
        "Defaults/mnAutosave",
        "Defaults/mnAutosaveTime",
        "Defaults/mnCorrectPathesIfUnix",
        "Defaults/mnDataLocale",
        "Defaults/mnDefaultThemesName",
    };
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(native.value("Defaults/Description editor/DescriptionTab").toString(), QString("30"));
    // The storage separates a pair by a comma, "128,64", while the text line of the same setting
    // uses a blank, "128 64". The two formats are not interchangeable.
    QCOMPARE(native.value("Defaults/Reminder/ReminderSpriteWindowSize").toString(), QString("128,64"));
    QCOMPARE(native.value("Defaults/HTML/SaveToHTMLAutoSubst").toString(), htmlSubstFactory());
    QCOMPARE(native.value("Defaults/mnDataLocale").toString(),
             QString::fromLatin1(QTextCodec::codecForLocale()->name()));
}

// Each row plants one stored text and gives what the object makes of it and what the storage holds
// once the constructor is done. An accepted text stays as it was; an ignored one is overwritten by
// the factory value.
void TestSettings::storedUserDefaults_data()
{
    QTest::addColumn<QString>("storageKey");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("list");   // the parsed list of a list row
    QTest::addColumn<QString>("storedAfter");

    const QString tab = "Defaults/Description editor/DescriptionTab";
    const QString size = "Defaults/Reminder/ReminderSpriteWindowSize";
    const QString subst = "Defaults/HTML/SaveToHTMLAutoSubst";
    const QString header = "Defaults/No in file/TableHeader";
    const QString factoryPairs = "\\>=>;\\<=<;\\\"=\";\"=&quot;;>=&gt;;<=&lt;;&=&amp;";
    QTest::newRow("int taken") << tab << "250" << 15 << "250" << "" << "250";
    // Reading stored defaults does not apply the rules of validate(): 600 is taken although
    // validate() refuses anything above 500 for this setting. Code that uses a default cannot
    // count on the range.
    QTest::newRow("int taken unvalidated") << tab << "600" << 15 << "600" << "" << "600";
    // The number -1000 is treated like text that is no number: the factory value 30 is used and
    // also replaces the stored text.
    QTest::newRow("int -1000 ignored") << tab << "-1000" << 15 << "30" << "" << "30";
    QTest::newRow("int not a number ignored") << tab << "many" << 15 << "30" << "" << "30";
    QTest::newRow("text taken") << "Defaults/HTML/htmlCharset" << "koi8-r" << 27 << "koi8-r" << "" << "koi8-r";
    QTest::newRow("text taken unvalidated") << "Defaults/mnDataLocale" << "NoSuchCodec" << 39 << "NoSuchCodec" << ""
                                            << "NoSuchCodec";
    QTest::newRow("pair taken") << size << "300,200" << 49 << "300,200" << "" << "300,200";
    QTest::newRow("pair taken unvalidated") << size << "10,20" << 49 << "10,20" << "" << "10,20";
    // Unlike a bad int, a pair that cannot be split does not fall back to the factory value. It
    // becomes 0,0 and is stored that way, so "128 64" with a blank loses both numbers.
    QTest::newRow("pair with semicolon is 0 0") << size << "12;5" << 49 << "0,0" << "" << "0,0";
    QTest::newRow("pair with blank is 0 0") << size << "128 64" << 49 << "0,0" << "" << "0,0";
    QTest::newRow("auto group read, not written back")
        << "Defaults/Auto update. No Change./AutoWrapMainText" << "0" << 5 << "0" << "" << "0";
    QTest::newRow("table header taken") << header << "((\"a\",\"x\",\"y\"))" << 62 << "((\"a\",\"x\",\"y\"))"
                                        << "((\"a\",\"x\",\"y\"))" << "((\"a\",\"x\",\"y\"))";
    // Sorting affects only the parsed list. The text keeps the order in which it was stored, a
    // before abc, while the list puts the longer source abc first.
    QTest::newRow("substitutions taken and sorted")
        << subst << "((\"a\",\"1\"),(\"abc\",\"3\"))" << 50 << "((\"a\",\"1\"),(\"abc\",\"3\"))" << "abc=3;a=1"
        << "((\"a\",\"1\"),(\"abc\",\"3\"))";
    // Text and list stand or fall together: when the text is refused, both the factory text and
    // the factory pairs are used, and the storage is corrected too.
    QTest::newRow("invalid substitutions ignored whole")
        << subst << "(\"lonely\")" << 50 << htmlSubstFactory() << factoryPairs << htmlSubstFactory();
    QTest::newRow("invalid table header ignored whole")
        << header << "((\"a\"," << 62 << "((\"\",\"1\"))" << "((\"\",\"1\"))" << "((\"\",\"1\"))";
}

void TestSettings::storedUserDefaults()
{
    QFETCH(QString, storageKey);
    QFETCH(QString, stored);
    QFETCH(int, id);
    QFETCH(QString, value);
    QFETCH(QString, list);
    QFETCH(QString, storedAfter);

    // The value must be stored before the object exists, because the constructor is what reads it.
    MyRegistry().setValue(storageKey, stored);
    Settings settings;
    QCOMPARE(valueText(settings, id), value);
    // A stored user default becomes the default and also the initial current value, so both
    // queries agree.
    QCOMPARE(valueText(settings, id, true), value);
    // An empty column marks a row without a parsed list. For list rows both trees are checked,
    // since each is held separately.
    if (!list.isEmpty()) {
        QCOMPARE(listText(settings.listValue(id)), list);
        QCOMPARE(listText(settings.row(id)->defaultList.get()), list);
    }
    QCOMPARE(storedValue(storageKey).toString(), storedAfter);
    QCOMPARE(boxTexts(), QStringList());
}

void TestSettings::setCurrentToDefaultsCopiesDeep()
{
    Settings settings;
    settings.setIValue(sidDescriptionTab, 99);
    QCOMPARE(settings.setHtmlSubstList("((\"x\",\"y\"))"), QString());
    // A parsed line changes more than the number: the object also keeps the spacing and the
    // comment of the user, so getLine() returns "= 5 // mine" in that form. The reset must
    // therefore restore the line layout as well as the value 700.
    QString text = "DescriptionWaitingTime = 5 // mine\n";
    settings.parseSettingsText(text);
    QCOMPARE(settings.getLine(sidDescriptionWaitingTime), QString("DescriptionWaitingTime = 5 // mine\n"));
    const StringTree *before = settings.listValue(sidSaveToHTMLAutoSubst);
    QCOMPARE(listText(before), QString("x=y"));

    settings.setCurrentToDefaults();
    QCOMPARE(settings.iValue(sidDescriptionTab), 30);
    QCOMPARE(settings.getLine(sidDescriptionWaitingTime), QString("DescriptionWaitingTime\t= 700\t//ms\n"));
    QCOMPARE(settings.sValue(sidSaveToHTMLAutoSubst), htmlSubstFactory());
    // The list is asked for again because a reset may replace the tree, which would leave the
    // earlier pointer unusable.
    const StringTree *after = settings.listValue(sidSaveToHTMLAutoSubst);
    const StringTree *defaultList = settings.row(sidSaveToHTMLAutoSubst)->defaultList.get();
    // Equal content at different addresses is the point: the reset must copy the default tree and
    // not hand out the default itself.
    QVERIFY(after && after != defaultList);
    QCOMPARE(listText(after), listText(defaultList));
    QCOMPARE(stringTreeToText(settings.listValue(sidTableHeader)), QString("((\"\",\"1\"))"));
    QVERIFY(settings.listValue(sidTableHeader) != settings.row(sidTableHeader)->defaultList.get());
}

void TestSettings::wrongAccessReportsCheck_data()
{
    QTest::addColumn<Access>("access");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("checks");

    // Builds the beginning of the expected box text: check(6045, "iValue") gives Assert 'A6045' in
    // "iValue". The code tells which check fired, the tag which method it sits in.
    auto check = [](int code, const char *tag) {
        return QStringList{ QStringLiteral("Assert 'A%1' in \"%2\"\n").arg(code).arg(QLatin1String(tag)) };
    };
    QTest::newRow("iValue of a text row") << Access::IValue << 27 << "0" << check(6045, "iValue");
    QTest::newRow("sValue of an int row") << Access::SValue << 15 << "" << check(6043, "sValue");
    QTest::newRow("pValue of an int row") << Access::PValue << 15 << "0,0" << check(6044, "pValue");
    QTest::newRow("factory text of an int row") << Access::FactoryS << 15 << "" << check(6046, "sValue");
    QTest::newRow("factory int of a pair row") << Access::FactoryI << 49 << "0" << check(6048, "iValue");
    QTest::newRow("factory pair of a list row") << Access::FactoryP << 50 << "0,0" << check(6047, "pValue");
    // The ids cover different failures: 17 has a key name but no row, 43 is unused, 68 is sidEnd,
    // and -1 and 1000 lie outside the table. All must give a neutral result without reading past
    // the table.
    QTest::newRow("iValue of a key without row") << Access::IValue << 17 << "0" << check(6045, "iValue");
    QTest::newRow("iValue of unused 43") << Access::IValue << 43 << "0" << check(6045, "iValue");
    QTest::newRow("sValue of 68") << Access::SValue << 68 << "" << check(6043, "sValue");
    QTest::newRow("iValue of -1") << Access::IValue << -1 << "0" << check(6045, "iValue");
    QTest::newRow("pValue of 1000") << Access::PValue << 1000 << "0,0" << check(6044, "pValue");
    QTest::newRow("factory int of 68") << Access::FactoryI << 68 << "0" << check(6048, "iValue");
    QTest::newRow("key of 68") << Access::Key << 68 << "" << check(6039, "key");
    QTest::newRow("group of -3") << Access::Group << -3 << "" << check(6039, "group");
    QTest::newRow("listValue of 68") << Access::ListValue << 68 << "null" << check(6039, "listValue");
    QTest::newRow("setIValue on 68") << Access::SetIValue << 68 << "" << check(6039, "setIValue");
    QTest::newRow("invalidErrString of 68") << Access::InvalidErrString << 68 << "" << check(6034, "invalidErrString");
    QTest::newRow("getLine of 68") << Access::GetLine << 68 << "" << check(6036, "getLine1");
    // Here the first check does not end the call, so two boxes are expected in this order. For 68
    // the method stops after the first one.
    QTest::newRow("getLine of a key without row")
        << Access::GetLine << 17 << "" << check(6036, "getLine1") + check(6037, "getLine3");
    QTest::newRow("validate of 0") << Access::Validate << 0 << "" << check(6033, "validate");
    QTest::newRow("validate of 43") << Access::Validate << 43 << "" << check(6033, "validate");
    QTest::newRow("validate of 68") << Access::Validate << 68 << "" << check(6033, "validate");
    QTest::newRow("validate of a key without row") << Access::Validate << 17 << "" << check(6033, "validate");
    QTest::newRow("validate of -7") << Access::Validate << -7 << "" << check(6033, "validate");
    // These two rows expect silence. An id inside the table without a row simply has an empty key
    // in the object, although the static keyName() knows its name, and a row that is no list
    // simply has no tree.
    QTest::newRow("key of a key without row") << Access::Key << 17 << "" << QStringList();
    QTest::newRow("listValue of a text row") << Access::ListValue << 27 << "null" << QStringList();
}

void TestSettings::wrongAccessReportsCheck()
{
    QFETCH(Access, access);
    QFETCH(int, id);
    QFETCH(QString, result);
    QFETCH(QStringList, checks);

    Settings settings;
    // Drops whatever the construction may have recorded, so only boxes from the one access below
    // are counted.
    QmrTest::env().clearRecords();
    QString got;
    switch (access) {
    case Access::SValue:
        got = settings.sValue(id);
        break;
    case Access::IValue:
        got = QString::number(settings.iValue(id));
        break;
    case Access::PValue: {
        const QPoint pair = settings.pValue(id);
        got = pointToText(pair.x(), pair.y());
        break;
    }
    case Access::FactoryS:
        got = settings.factorySValue(id);
        break;
    case Access::FactoryI:
        got = QString::number(settings.factoryIValue(id));
        break;
    case Access::FactoryP: {
        const QPoint pair = settings.factoryPValue(id);
        got = pointToText(pair.x(), pair.y());
        break;
    }
    case Access::Key:
        got = settings.key(id);
        break;
    case Access::Group:
        got = settings.group(id);
        break;
    case Access::ListValue:
        // Only the presence of a tree matters here, so the pointer is reduced to a word that fits
        // the text column.
        got = settings.listValue(id) ? "tree" : "null";
        break;
    case Access::SetIValue:
        // There is no return value to compare: got stays null, which equals the empty result in
        // the table, and the row is decided by its box.
        settings.setIValue(id, 5);
        break;
    case Access::InvalidErrString:
        got = settings.invalidErrString(id, SettingData());
        break;
    case Access::GetLine:
        got = settings.getLine(id);
        break;
    case Access::Validate: {
        SettingData probe;
        got = settings.validate(id, probe);
        break;
    }
    }
    QCOMPARE(got, result);
    const QStringList shown = boxTexts();
    QCOMPARE(shown.size(), checks.size());
    // Only the beginning is compared, as the table does not describe the rest of the box text. The
    // size check above must come first, or at(i) could run past the end.
    for (int i = 0; i < checks.size(); ++i)
        QVERIFY2(shown.at(i).startsWith(checks.at(i)), qPrintable(shown.at(i)));
}

void TestSettings::settersIgnoreOtherKinds()
{
    Settings settings;
    QmrTest::env().clearRecords();
    // A setter called for another kind, or for an id without a row, changes nothing and stays
    // silent, while the getters report such a mismatch. A setter that appears to have no effect
    // may therefore have met the wrong kind.
    settings.setIValue(sidReminderSpriteWindowSize, 5);
    settings.setSValue(sidDescriptionTab, "40");
    settings.setPValue(sidhtmlCharset, 1, 2);
    settings.setIValue(sidDescriptionWrap, 1);
    QCOMPARE(settings.pValue(sidReminderSpriteWindowSize), QPoint(128, 64));
    QCOMPARE(settings.iValue(sidDescriptionTab), 30);
    QCOMPARE(settings.sValue(sidhtmlCharset), QString());
    QCOMPARE(boxTexts(), QStringList());

    // A list row takes the text only; its parsed list stays.
    const StringTree *list = settings.listValue(sidTableHeader);
    settings.setSValue(sidTableHeader, "((\"b\",\"2\"))");
    QCOMPARE(settings.sValue(sidTableHeader), QString("((\"b\",\"2\"))"));
    // After this call text and tree disagree: sValue() gives b and 2 while listValue() still gives
    // the factory entry. The same pointer comes back, so the tree was not rebuilt.
    QCOMPARE(settings.listValue(sidTableHeader), list);
    QCOMPARE(stringTreeToText(list), QString("((\"\",\"1\"))"));
}

void TestSettings::objectsShareDefaultsNotCurrentValues()
{
    // Stored before either object is built, so both start from 77.
    MyRegistry().setValue("Defaults/Description editor/DescriptionTab", "77");
    Settings first;
    Settings second;
    QCOMPARE(first.iValue(sidDescriptionTab), 77);
    QCOMPARE(second.iValue(sidDescriptionTab), 77);
    // Current values belong to one object; neither the other object nor the default of this one
    // follows the change to 99.
    first.setIValue(sidDescriptionTab, 99);
    QCOMPARE(second.iValue(sidDescriptionTab), 77);
    QCOMPARE(first.iValue(sidDescriptionTab, true), 77);

    first.setIValue(sidDescriptionTab, 55, true);
    first.saveAllDefaultToRegistry();
    // Defaults are shared through the storage only, and an object reads them at construction. So
    // second keeps 77 after the save, and only third, built afterwards, sees 55.
    QCOMPARE(second.iValue(sidDescriptionTab), 77);
    Settings third;
    QCOMPARE(third.iValue(sidDescriptionTab), 55);
}

void TestSettings::invalidErrString_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("message");

    // The rejected value comes from the probe and the reset value from the default of the object.
    // Pairs are printed with a blank, as in the text line.
    QTest::newRow("pair") << 49 << "10,20"
                          << "Invalid setting ReminderSpriteWindowSize has value \"10 20\". Reset to \"128 64\"\n";
    QTest::newRow("int") << 15 << "600" << "Invalid setting DescriptionTab has value \"600\". Reset to \"30\"\n";
    // A percent sign in user text must survive. If the parts were filled in one after another, the
    // %1 inside the value could be taken as the next placeholder.
    QTest::newRow("text with %1 in it")
        << 39 << "a%1b"
        << "Invalid setting mnDataLocale has value \"a%1b\". Reset to \""
               + QString::fromLatin1(QTextCodec::codecForLocale()->name()) + "\"\n";
    QTest::newRow("list") << 62 << "(" << "Invalid setting TableHeader has value \"(\". Reset to \"((\"\",\"1\"))\"\n";
    // Without a row there is neither key nor value to show, so the message ends after its fixed
    // beginning.
    QTest::newRow("key without row") << 17 << "" << "Invalid setting ";
}

void TestSettings::invalidErrString()
{
    QFETCH(int, id);
    QFETCH(QString, probe);
    QFETCH(QString, message);

    Settings settings;
    QCOMPARE(settings.invalidErrString(id, probeWith(settings, id, probe)), message);
}

// The whole key has to match, but case does not count. The answer 0, the value of sidNone, means
// not found.
void TestSettings::idByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");

    QTest::newRow("exact") << "mnAutosave" << 36;
    QTest::newRow("lower case") << "mnautosave" << 36;
    QTest::newRow("upper case") << "MNAUTOSAVE" << 36;
    QTest::newRow("parentheses") << "autoshowmodification(creation)date" << 4;
    // A name that keyName() knows is not enough; the key must also have a row in the object,
    // otherwise a lookup gives 0.
    QTest::newRow("key without row") << "DescriptionWrap" << 0;
    QTest::newRow("window key without row") << "LeftTopMainWindow" << 0;
    QTest::newRow("trailing blank") << "mnAutosave " << 0;
    QTest::newRow("prefix only") << "mnAuto" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestSettings::idByKey()
{
    QFETCH(QString, key);
    QFETCH(int, id);
    Settings settings;
    QCOMPARE(settings.idByKey(key), id);
}

void TestSettings::validate_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("accepted");   // the corrected value; null when refused

    // Refused is a null string, while an accepted but emptied value is "", as in the date rows.
    // validate() below tells them apart with isNull(), so the two must not be exchanged.
    const QString refused;
    // Switches are normalised and not refused: 5 and -3 both become 1, and 0 stays.
    QTest::newRow("boolean 5 is 1") << 8 << "5" << "1";
    QTest::newRow("boolean -3 is 1") << 66 << "-3" << "1";
    QTest::newRow("boolean 0 stays") << 36 << "0" << "0";
    // Both limits, 10 and 500, are allowed. Values outside are refused with a message and not
    // moved to the nearest limit, unlike the autosave time below, where 3 is raised to 10.
    QTest::newRow("tab 9 refused") << 15 << "9" << refused;
    QTest::newRow("tab 10 accepted") << 15 << "10" << "10";
    QTest::newRow("tab 500 accepted") << 15 << "500" << "500";
    QTest::newRow("tab 501 refused") << 15 << "501" << refused;
    QTest::newRow("autosave time 3 is 10") << 37 << "3" << "10";
    QTest::newRow("autosave time 11 stays") << 37 << "11" << "11";
    // A value outside the choices falls back to 0 and not to the nearest one, so 3 becomes 0 and
    // not 2.
    QTest::newRow("decimal point 3 is 0") << 10 << "3" << "0";
    QTest::newRow("decimal point -1 is 0") << 10 << "-1" << "0";
    QTest::newRow("decimal point 2 stays") << 10 << "2" << "2";
    QTest::newRow("length no wait -1 refused") << 13 << "-1" << refused;
    QTest::newRow("waiting time -1 refused") << 16 << "-1" << refused;
    QTest::newRow("waiting time 0 accepted") << 16 << "0" << "0";
    // Width and height are raised to 64 independently: 20,100 becomes 64,100 and the other side
    // keeps its value.
    QTest::newRow("sprite size 20 100") << 49 << "20,100" << "64,100";
    QTest::newRow("sprite size 100 63") << 49 << "100,63" << "100,64";
    QTest::newRow("no rule for leaf save") << 28 << "7" << "7";
    // 2024 is a leap year and 2023 is not, so the same day is kept once and emptied once. A bad
    // date counts as accepted, so no message is returned.
    QTest::newRow("date kept") << 1 << "2024.02.29_13.05.00" << "2024.02.29_13.05.00";
    QTest::newRow("impossible date is empty") << 1 << "2023.02.29_13.05.00" << "";
    QTest::newRow("not a date is empty") << 1 << "yesterday" << "";
    // A relative folder is made absolute against the current directory, so the result depends on
    // where the program was started.
    QTest::newRow("backup folder relative") << 7 << "backups" << QDir::currentPath() + "/backups";
    QTest::newRow("backup folder cleaned") << 7 << "/tmp//qmr/./b/" << "/tmp/qmr/b";
    // The word System is replaced by the name of the locale codec and is matched with its exact
    // case; "system" is treated as an unknown codec name.
    QTest::newRow("locale System") << 39 << "System" << QString::fromLatin1(QTextCodec::codecForLocale()->name());
    QTest::newRow("locale koi8-r") << 39 << "KOI8-R" << "KOI8-R";
    QTest::newRow("locale system in lower case refused") << 39 << "system" << refused;
    QTest::newRow("locale unknown refused") << 39 << "NoSuchCodec" << refused;
    QTest::newRow("substitution pairs") << 50 << "((\"a\",\"b\"))" << "((\"a\",\"b\"))";
    QTest::newRow("substitution triple refused") << 50 << "((\"a\",\"b\",\"c\"))" << refused;
    QTest::newRow("substitution lone string refused") << 50 << "(\"a\")" << refused;
    // An empty list is a valid way to say no substitutions, but every entry that is present needs
    // exactly two strings. So "()" passes, while "(())" has an entry without any and is refused,
    // as is text that is no list at all.
    QTest::newRow("substitution empty list accepted") << 50 << "()" << "()";
    QTest::newRow("substitution empty inner list refused") << 50 << "(())" << refused;
    QTest::newRow("substitution empty refused") << 50 << "" << refused;
    // Unlike a substitution entry, a header entry may hold three strings. The rows refused below
    // fail on syntax: an unclosed bracket, and text after the end of the list.
    QTest::newRow("table header") << 62 << "((\"h\",\"1\",\"2\"))" << "((\"h\",\"1\",\"2\"))";
    QTest::newRow("table header empty list accepted") << 62 << "()" << "()";
    QTest::newRow("table header unclosed refused") << 62 << "((\"h\"," << refused;
    QTest::newRow("table header with trailing text refused") << 62 << "((\"h\")) x" << refused;
}

void TestSettings::validate()
{
    QFETCH(int, id);
    QFETCH(QString, value);
    QFETCH(QString, accepted);

    Settings settings;
    SettingData probe = probeWith(settings, id, value);
    const QString error = settings.validate(id, probe);
    if (accepted.isNull()) {
        // validate() may alter the probe it receives, so the expected message is built from a
        // fresh probe with the original value.
        QCOMPARE(error, settings.invalidErrString(id, probeWith(settings, id, value)));
        QVERIFY(!error.isEmpty());
        QVERIFY(!probe.currentList);
    } else {
        QCOMPARE(error, QString());
        QString corrected;
        switch (probe.kind()) {
        case SettingKind::Int:
            corrected = QString::number(probe.currentInt);
            break;
        case SettingKind::Pair:
            corrected = pointToText(probe.currentInt, probe.currentSecond);
            break;
        default:
            corrected = probe.currentString;
            break;
        }
        QCOMPARE(corrected, accepted);
        // On success a list row carries its parsed tree in the probe, so a caller need not parse
        // the text again. Other kinds must leave it null.
        QCOMPARE(bool(probe.currentList), probe.kind() == SettingKind::List);
    }
    // Bad input from a user is answered by the returned message alone; boxes are reserved for
    // calls with a wrong id.
    QCOMPARE(boxTexts(), QStringList());
}

void TestSettings::validateOfNonSettingTouchesNothing()
{
    Settings settings;
    SettingData probe = probeWith(settings, sidBackupEnable, "5");
    QmrTest::env().clearRecords();
    // The returned string is empty, exactly as on success, so only the box reveals the wrong id.
    // The probe still holds 5, which the rule for BackupEnable would have turned into 1.
    QCOMPARE(settings.validate(sidUnused43, probe), QString());
    QCOMPARE(probe.currentInt, 5);
    QCOMPARE(boxTexts().size(), 1);
}

void TestSettings::getLine_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");

    QTest::newRow("int") << 15 << "40" << "DescriptionTab\t= 40\t//steps\n";
    // The setters do not validate and the line prints what is held, so a negative value appears as
    // it is.
    QTest::newRow("negative int") << 10 << "-2" << "DecimalPoint\t= -2\n";
    QTest::newRow("pair") << 49 << "70,80" << "ReminderSpriteWindowSize\t= \"70 80\"\n";
    QTest::newRow("text") << 27 << "utf-8" << "htmlCharset\t= \"utf-8\"\t\n";
    // Text with percent signs must come out literally and must not be read as a format.
    QTest::newRow("text holding %s and %i") << 63 << "%s %i" << "tmPauseString\t= \"%s %i\"\n";
    // The factory line of this setting has no quotes because its value is empty. Once a value is
    // set the quotes appear, and the blank before the equals sign stays.
    QTest::newRow("text after the empty line") << 1 << "2024.01.02_03.04.05"
                                               << "AutoDateTime = \"2024.01.02_03.04.05\"\n";
    QTest::newRow("list text") << 62 << "((\"a\",\"b\"))" << "TableHeader\t=((\"a\",\"b\"))\n";
}

void TestSettings::getLine()
{
    QFETCH(int, id);
    QFETCH(QString, value);
    QFETCH(QString, line);

    Settings settings;
    // Taken before any change, so the first round can prove that setting a current value leaves
    // the default line alone. The second round sets the default and expects the same text.
    const QString factory = settings.getLine(id, true);
    setValueText(settings, id, value);
    QCOMPARE(settings.getLine(id), line);
    QCOMPARE(settings.getLine(id, true), factory);
    setValueText(settings, id, value, true);
    QCOMPARE(settings.getLine(id, true), line);
}

void TestSettings::saveAllDefaultToRegistry()
{
    Settings settings;
    // Remembers the default written at construction, since the later change to this setting must
    // not reach the storage.
    const QString backupDir = settings.sValue(sidBackupDir);
    settings.setIValue(sidDescriptionTab, 44, true);
    settings.setPValue(sidReminderSpriteWindowSize, 90, 91, true);
    settings.setIValue(sidmnAutosave, 0, true);
    settings.setSValue(sidmnDataLocale, "KOI8-R", true);
    // The defaults of BackupDir and mnDefaultThemesName can be changed in the object, but saving
    // skips them and the storage keeps the values from construction. The notInDocument flag is not
    // the reason: mnAutosave carries it too and is saved.
    settings.setSValue(sidBackupDir, "/elsewhere", true);
    settings.setIValue(sidmnDefaultThemesName, 1, true);
    settings.setIValue(sidDescriptionGoToEnd, 1);   // a current value is not a default
    settings.saveAllDefaultToRegistry();

    QCOMPARE(storedValue("Defaults/Description editor/DescriptionTab").toString(), QString("44"));
    QCOMPARE(storedValue("Defaults/Reminder/ReminderSpriteWindowSize").toString(), QString("90,91"));
    QCOMPARE(storedValue("Defaults/mnAutosave").toString(), QString("0"));
    QCOMPARE(storedValue("Defaults/mnDataLocale").toString(), QString("KOI8-R"));
    QCOMPARE(storedValue("Defaults/Backup/BackupDir").toString(), backupDir);
    QCOMPARE(storedValue("Defaults/mnDefaultThemesName").toString(), QString("0"));
    QCOMPARE(storedValue("Defaults/Description editor/DescriptionGoToEnd").toString(), QString("0"));
    // The auto update group is left out when saving, just as at construction, so the key does not
    // exist at all.
    QVERIFY(!storedValue("Defaults/Auto update. No Change./AutoWrapMainText").isValid());
}

void TestSettings::defaultsStorageKey_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("storageKey");

    QTest::newRow("group") << "Description editor" << "DescriptionTab" << "Defaults/Description editor/DescriptionTab";
    // Without a group the path has no empty part, so no double slash appears. Without a key the
    // result is empty even if a group is given.
    QTest::newRow("no group") << "" << "mnAutosave" << "Defaults/mnAutosave";
    QTest::newRow("no key") << "HTML" << "" << "";
}

void TestSettings::defaultsStorageKey()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, storageKey);
    // The leading :: is needed because this method has the name of the free function and would
    // hide it.
    QCOMPARE(::defaultsStorageKey(group, key), storageKey);
}

void TestSettings::resolveExistingFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("resolved");

    // Qt Test runs a data function before init() is called for its rows, so the files made here
    // must survive the reset of the settings.
    const QString appFolder = QmrTest::env().applicationFolder();
    const QString absolute = QmrTest::env().tempPath("sound-absolute.wav");
    // Opening for writing creates an empty file, and the temporary closes it again at the end of
    // the statement. Existence is all the test needs.
    QFile(absolute).open(QIODevice::WriteOnly);
    QFile(appFolder + "/reminder.wav").open(QIODevice::WriteOnly);
    QDir().mkpath(appFolder + "/sounds");

    QTest::newRow("absolute existing") << absolute << absolute;
    // A relative name is resolved against the application folder, and the result is the full path.
    QTest::newRow("relative under the application folder") << "reminder.wav" << appFolder + "/reminder.wav";
    QTest::newRow("absolute missing") << QmrTest::env().tempPath("missing.wav") << "";
    QTest::newRow("relative missing") << "missing.wav" << "";
    // The folder made above exists under this name, so this row shows that existence alone is not
    // enough: the path must lead to a file. Every failure gives an empty string.
    QTest::newRow("a folder is no file") << "sounds" << "";
    QTest::newRow("empty") << "" << "";
}

void TestSettings::resolveExistingFile()
{
    QFETCH(QString, path);
    QFETCH(QString, resolved);
    QCOMPARE(::resolveExistingFile(path), resolved);
}

QMR_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
