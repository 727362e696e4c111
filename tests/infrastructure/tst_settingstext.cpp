/*
 * Settings text is checked here from the smallest piece upwards: a single key, a single value, a
 * number pair, then whole multi-line texts applied to a Settings object, and last the way back
 * from settings to text. Most tests are tables whose rows give an input and the expected value,
 * cursor position, messages and edited text. Settings are addressed by row number, so 15 in a
 * table means DescriptionTab and 50 means SaveToHTMLAutoSubst. Defaults live in a store that
 * outlasts a Settings object, which is why it is reset before each run.
 */
#include "qmrtest.h"

#include "debuglog.h"
#include "myregistry.h"
#include "settings.h"
#include "settingstesthelpers.h"
#include "stringtree.h"
#include "textutils.h"

#include <QDir>
#include <QFile>

namespace {

using SettingsTest::htmlSubstFactory;
using SettingsTest::listText;
using SettingsTest::localeCodec;
using SettingsTest::valueText;

// The group nodes of a settings tree as "name: text", in their order.
QStringList groupNodes(const StringTree *root)
{
    // The root must have a first child: that node carries the ungrouped lines as its own text, and
    // its children are the groups. A group without lines still gives an entry, such as "Leaf: "
    // with the blank at its end.
    QStringList nodes;
    for (const StringTree *node = root->firstChild()->firstChild(); node; node = node->nextSibling())
        nodes << node->name + QStringLiteral(": ") + node->text;
    return nodes;
}

// A log that cannot be opened gives an empty string. A check that something is missing from the
// log would then pass, so it means something only after a check that something else is present.
QString debugLogText()
{
    QFile file(QmrTest::env().applicationFolder() + QStringLiteral("/debug.log"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Qt Test runs the private slots as tests. It takes a slot ending in _data as the table for the
// slot of the same name, so the two names have to change together.
class TestSettingsText : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readSettingKey_data();
    void readSettingKey();
    void readSettingValue_data();
    void readSettingValue();
    void parsePairText_data();
    void parsePairText();
    void parseSettingsText_data();
    void parseSettingsText();
    void documentCannotSetPathsOrCommands();
    void toStringTreeAfterConstruction();
    void toStringTreeWritesDifferences();
    void setListValues_data();
    void setListValues();
    void listAsDefaultIsStoredBeforeValidation();
};

// Qt Test calls this before each table row, not just once per test. A new Settings object reads
// the stored defaults, so a default stored by one row would otherwise change what the next row
// expects.
void TestSettingsText::init()
{
    QmrTest::env().resetSettings();
    QmrTest::env().clearRecords();
}

void TestSettingsText::readSettingKey_data()
{
    // The start position goes in with the row and the end position comes out: it is the index of
    // the character that ended the key. "DescriptionTab" has 14 characters, so from 0 the cursor
    // stops at 14, on the tab.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("posAfter");

    QTest::newRow("ended by a tab") << "DescriptionTab\t= 30" << 0 << "DescriptionTab" << 14;
    QTest::newRow("ended by =") << "key=1" << 0 << "key" << 3;
    QTest::newRow("ended by /") << "a/b" << 0 << "a" << 1;
    QTest::newRow("ended by the text") << "key" << 0 << "key" << 3;
    // The cursor counts from the start of the text, not of the key: three characters from 2 end at
    // 5. The leading blanks have to be skipped before the call.
    QTest::newRow("from inside the text") << "  key = 1" << 2 << "key" << 5;
    // An empty key leaves the cursor where it was, so a loop over a text has to step past such a
    // character by itself or it would stand still.
    QTest::newRow("at =") << "=x" << 0 << "" << 0;
    QTest::newRow("at /") << "//x" << 0 << "" << 0;
    QTest::newRow("at a line feed") << "\nx" << 0 << "" << 0;
}

void TestSettingsText::readSettingKey()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(QString, key);
    QFETCH(int, posAfter);

    // The leading :: is needed because this slot has the same name as the function under test and
    // would hide it. The call moves pos, which is a local copy of the row's value, so the position
    // is compared afterwards.
    QCOMPARE(::readSettingKey(text, pos), key);
    QCOMPARE(pos, posAfter);
}

// The code tells the form of the value: 0 for an integer, 1 for a quoted text, 3 for a list and -1
// when no value could be read. The pattern is the rest of the line with a gap for the value, so
// that a changed value can be written back in the same layout.
void TestSettingsText::readSettingValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("string");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("posAfter");

    // The cursor ends behind the line feed: the line has 13 characters and a line feed, so it
    // stops at 14, on the N of the next line.
    QTest::newRow("integer with comment") << "\t= 30\t//steps\nNext" << 0 << 30 << "" << "\t= %i\t//steps\n" << 14;
    QTest::newRow("negative integer") << " = -5\n" << 0 << -5 << "" << " = %i\n" << 6;
    // Reading stops at the first character that is no digit. The letters are no error but go into
    // the pattern, so 12 is read and "ab" would be written back behind it.
    QTest::newRow("digits then letters") << " = 12ab\n" << 0 << 12 << "" << " = %iab\n" << 8;
    // For a quoted text the pattern keeps the two quotes with nothing between them, where an
    // integer leaves %i and a list %s.
    QTest::newRow("quoted text") << " = \"abc\" // c\nX" << 1 << 0 << "abc" << " = \"\" // c\n" << 14;
    QTest::newRow("quoted text keeps backslashes") << "=\"a\\b\"\n" << 1 << 0 << "a\\b" << "=\"\"\n" << 7;
    QTest::newRow("quoted text at the end") << " = \"\"" << 1 << 0 << "" << " = \"\"" << 5;
    QTest::newRow("list with comment") << "\t=((\"a\",\"b\")) // c\nX" << 3 << 0 << "((\"a\",\"b\"))"
                                       << "\t=%s // c\n" << 19;
    QTest::newRow("list at the end") << " = ((\"a\",\"b\"))" << 3 << 0 << "((\"a\",\"b\"))" << " = %s" << 14;
    // A list is not checked for its closing brackets at this level. It is cut at the line feed and
    // still gets code 3, so refusing it is left to whoever parses the list.
    QTest::newRow("list unclosed at the line feed") << " = ((\"a\",\nX" << 3 << 0 << "((\"a\"," << " = %s\n" << 10;
    // A failed read also takes the whole line with its line feed. Here the cursor goes from 0 to
    // 3, so reading can go on with the next key and never with the rest of a bad line.
    QTest::newRow("no = before the value") << " 5\nX" << -1 << 0 << "" << "" << 3;
    QTest::newRow("line feed after the key") << "\nX" << -1 << 0 << "" << "" << 1;
    QTest::newRow("= and blanks then line feed") << " =  \nX" << -1 << 0 << "" << "" << 5;
    QTest::newRow("= at the end") << " =" << -1 << 0 << "" << "" << 2;
    QTest::newRow("unclosed quote") << " = \"abc\nX" << -1 << 0 << "" << "" << 8;
    QTest::newRow("no digits") << " = abc\nX" << -1 << 0 << "" << "" << 7;
    QTest::newRow("empty text") << "" << -1 << 0 << "" << "" << 0;
}

void TestSettingsText::readSettingValue()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(int, number);
    QFETCH(QString, string);
    QFETCH(QString, pattern);
    QFETCH(int, posAfter);

    int pos = 0;
    int gotNumber = 0;
    QString gotString;
    // The pattern starts filled because a failed read has to clear it. The rows with code -1
    // expect an empty one, which a string that began empty could not prove.
    QString gotPattern = QStringLiteral("left over");
    QCOMPARE(::readSettingValue(text, pos, gotNumber, gotString, &gotPattern), code);
    QCOMPARE(pos, posAfter);
    QCOMPARE(gotPattern, pattern);
    // For the other codes the row makes no claim about the number, and likewise below about the
    // string when the code is neither 1 nor 3.
    if (code == 0)
        QCOMPARE(gotNumber, number);
    if (code == 1 || code == 3)
        QCOMPARE(gotString, string);

    // The data-file reader reads a value without a pattern.
    pos = 0;
    QString again;
    QCOMPARE(::readSettingValue(text, pos, gotNumber, again, nullptr), code);
    QCOMPARE(pos, posAfter);
    // This is compared for -1 as well: both strings began empty, so the calls with and without a
    // pattern have to leave the same text even when they fail.
    QCOMPARE(again, gotString);
}

void TestSettingsText::parsePairText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("pattern");

    // The pair's pattern records the blanks between the numbers exactly, be it one, two or a tab,
    // so that a corrected pair can keep them.
    QTest::newRow("one blank") << "128 64" << true << 128 << 64 << "%i %i";
    QTest::newRow("two blanks") << "20  100" << true << 20 << 100 << "%i  %i";
    QTest::newRow("tab") << "20\t100" << true << 20 << 100 << "%i\t%i";
    // The minus ends the first number and starts the second, so no blank is needed between them
    // and the pattern has none.
    QTest::newRow("minus starts the second") << "5-3" << true << 5 << -3 << "%i%i";
    // The third number is dropped from the pattern too, so writing this pair back would give "1
    // 2".
    QTest::newRow("text after the second ignored") << "1 2 3" << true << 1 << 2 << "%i %i";
    // Only blanks or a minus may follow the first number in the accepted rows. A comma, a blank
    // before the first number or a missing second number makes the read fail.
    QTest::newRow("comma") << "20,100" << false << 0 << 0 << "";
    QTest::newRow("leading blank") << " 20 100" << false << 0 << 0 << "";
    QTest::newRow("one number") << "20" << false << 0 << 0 << "";
    QTest::newRow("one number and blanks") << "20  " << false << 0 << 0 << "";
    QTest::newRow("empty") << "" << false << 0 << 0 << "";
}

void TestSettingsText::parsePairText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, pattern);

    int numbers[2] = { 0, 0 };
    QString gotPattern;
    QCOMPARE(::parsePairText(text, numbers, &gotPattern), ok);
    // After a failure neither the numbers nor the pattern are looked at, so nothing here promises
    // what they hold then.
    if (ok) {
        QCOMPARE(numbers[0], first);
        QCOMPARE(numbers[1], second);
        QCOMPARE(gotPattern, pattern);
    }
}

void TestSettingsText::parseSettingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("id");          // the row to look at
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");    // getLine of that row afterwards
    QTest::addColumn<QString>("messages");
    QTest::addColumn<bool>("ok");

    // Messages are compared character by character, so these texts must match the program's
    // wording exactly. The three values go into one arg call because it fills the places in a
    // single pass. Chained calls would replace the %1 inside a value such as "%1 - %2".
    const QString invalid = QStringLiteral("Invalid setting %1 has value \"%2\". Reset to \"%3\"\n");
    const QString unknown = QStringLiteral("Unknown setting identifire \"%1\"\n");
    // The line of row 15 while it still has its default. Rows whose own key is refused or unknown
    // use it to show that no other setting was touched.
    const QString tabLine = QStringLiteral("DescriptionTab\t= 30\t//steps\n");

    // A correction is silent: 5 becomes 10 in the row and in its line, while the parsed text keeps
    // the 5, no message is given and ok stays true. The blanks and the comment come back from the
    // line's pattern.
    QTest::newRow("corrected value keeps the layout")
        << "mnAutosaveTime = 5 //c\n" << "mnAutosaveTime = 5 //c\n" << 37 << "10" << "mnAutosaveTime = 10 //c\n"
        << "" << true;
    // A refusal differs from a correction in each result: the line is commented out in the text,
    // the row keeps 30, a message names the value and ok becomes false.
    QTest::newRow("value out of range refused")
        << "DescriptionTab = 600\n" << "//DescriptionTab = 600\n" << 15 << "30" << tabLine
        << invalid.arg("DescriptionTab", "600", "30") << false;
    // The comment signs go directly before the key, behind the indentation, so the line keeps its
    // place under its neighbours.
    QTest::newRow("unknown key indented")
        << "  bogus = 1\n" << "  //bogus = 1\n" << 15 << "30" << tabLine << unknown.arg("bogus") << false;
    QTest::newRow("key without row is unknown")
        << "DescriptionWrap = 1\n" << "//DescriptionWrap = 1\n" << 15 << "30" << tabLine
        << unknown.arg("DescriptionWrap") << false;
    // Keys are matched without regard to case. The parsed text keeps the user's spelling, but the
    // row's own line is written with the table's spelling.
    QTest::newRow("lower-case key")
        << "mnautosave\t= 0\n" << "mnautosave\t= 0\n" << 36 << "0" << "mnAutosave\t= 0\n" << "" << true;
    QTest::newRow("boolean corrected") << "BackupEnable = 5\n" << "BackupEnable = 5\n" << 8 << "1"
                                       << "BackupEnable = 1\n" << "" << true;
    // A value of the wrong form is neither applied nor refused: the text stays as it is, ok stays
    // true and the row's line is still the default one.
    QTest::newRow("quoted value for an int row ignored")
        << "BackupEnable = \"1\"\n" << "BackupEnable = \"1\"\n" << 8 << "0" << "BackupEnable\t= 0\n" << "" << true;
    QTest::newRow("number for a text row ignored")
        << "htmlCharset = 5\n" << "htmlCharset = 5\n" << 27 << "" << "htmlCharset\t= \"\"\t\n" << "" << true;
    // The later line wins. Nothing after = sets a text row to empty, although readSettingValue by
    // itself reports such a line as -1.
    QTest::newRow("empty text")
        << "htmlCharset = \"koi8-r\"\nhtmlCharset =\n" << "htmlCharset = \"koi8-r\"\nhtmlCharset =\n" << 27 << ""
        << "htmlCharset =\n" << "" << true;
    QTest::newRow("pair with a comma ignored")
        << "ReminderSpriteWindowSize = \"20,100\"\n" << "ReminderSpriteWindowSize = \"20,100\"\n" << 49 << "128,64"
        << "ReminderSpriteWindowSize\t= \"128 64\"\n" << "" << true;
    // Two patterns work together here. The line's pattern keeps the quotes and the comment, the
    // pair's keeps the two blanks, and only the first number changes, from 20 to 64.
    QTest::newRow("pair corrected keeps its blanks")
        << "ReminderSpriteWindowSize = \"20  100\" // big\n" << "ReminderSpriteWindowSize = \"20  100\" // big\n"
        << 49 << "64,100" << "ReminderSpriteWindowSize = \"64  100\" // big\n" << "" << true;
    QTest::newRow("unknown codec refused")
        << "mnDataLocale = \"NoSuchCodec\"\n" << "//mnDataLocale = \"NoSuchCodec\"\n" << 39 << localeCodec()
        << "mnDataLocale\t= \"" + localeCodec() + "\"\t\n" << invalid.arg("mnDataLocale", "NoSuchCodec", localeCodec())
        << false;
    QTest::newRow("codec that is not ASCII-compatible refused")
        << "mnDataLocale = \"UTF-16\"\n" << "//mnDataLocale = \"UTF-16\"\n" << 39 << localeCodec()
        << "mnDataLocale\t= \"" + localeCodec() + "\"\t\n" << invalid.arg("mnDataLocale", "UTF-16", localeCodec())
        << false;
    QTest::newRow("single-byte codec taken")
        << "mnDataLocale = \"Windows-1251\"\n" << "mnDataLocale = \"Windows-1251\"\n" << 39 << "Windows-1251"
        << "mnDataLocale = \"Windows-1251\"\n" << "" << true;
    QTest::newRow("not a date becomes empty silently")
        << "AutoDateTime = \"garbage\"\n" << "AutoDateTime = \"garbage\"\n" << 1 << "" << "AutoDateTime = \"\"\n" << ""
        << true;
    // Lines that start with = or / and blank lines give no key. They are passed over without a
    // message and stay in the text as they are.
    QTest::newRow("comments, stray = and blank lines kept")
        << "// a comment\n\n   \t\n= stray\n/x\nDescriptionTab\t= 40\n"
        << "// a comment\n\n   \t\n= stray\n/x\nDescriptionTab\t= 40\n" << 15 << "40" << "DescriptionTab\t= 40\n"
        << "" << true;
    // The parsed text is not given a line feed, but the row's line is, because lines are later
    // joined one after another when the settings are written.
    QTest::newRow("last line without line feed")
        << "DescriptionTab = 40" << "DescriptionTab = 40" << 15 << "40" << "DescriptionTab = 40\n" << "" << true;
    QTest::newRow("list with its comment")
        << "SaveToHTMLAutoSubst = ((\"a\",\"b\")) // mine\n" << "SaveToHTMLAutoSubst = ((\"a\",\"b\")) // mine\n"
        << 50 << "((\"a\",\"b\"))" << "SaveToHTMLAutoSubst = ((\"a\",\"b\")) // mine\n" << "" << true;
    QTest::newRow("list refused")
        << "SaveToHTMLAutoSubst = (\"a\")\n" << "//SaveToHTMLAutoSubst = (\"a\")\n" << 50 << htmlSubstFactory()
        << "SaveToHTMLAutoSubst\t=" + htmlSubstFactory() + "\n"
        << invalid.arg("SaveToHTMLAutoSubst", "(\"a\")", htmlSubstFactory()) << false;
    // Unlike text rows, a list row refuses a number. The message then shows an empty value and not
    // the 5.
    QTest::newRow("integer for a list row refused")
        << "TableHeader = 5\n" << "//TableHeader = 5\n" << 62 << "((\"\",\"1\"))" << "TableHeader\t=((\"\",\"1\"))\n"
        << invalid.arg("TableHeader", "", "((\"\",\"1\"))") << false;
    // Refusing the cut list must not cost the following line: DescriptionTab is still read and
    // becomes 40.
    QTest::newRow("unclosed list refused, next line read")
        << "TableHeader = ((\"a\",\nDescriptionTab = 40\n" << "//TableHeader = ((\"a\",\nDescriptionTab = 40\n" << 15
        << "40" << "DescriptionTab = 40\n" << invalid.arg("TableHeader", "((\"a\",", "((\"\",\"1\"))") << false;

    // A text value that does not read is refused, never taken as an empty
    // text; the message quotes it without the comment after it.
    QTest::newRow("unquoted text refused")
        << "htmlCharset = utf-8\t//x\n" << "//htmlCharset = utf-8\t//x\n" << 27 << "" << "htmlCharset\t= \"\"\t\n"
        << invalid.arg("htmlCharset", "utf-8", "") << false;
    // Slashes start a comment only after a blank, so the message quotes a//b in full and leaves
    // out just "// c".
    QTest::newRow("unquoted text with slashes refused")
        << "htmlCharset = a//b // c\n" << "//htmlCharset = a//b // c\n" << 27 << "" << "htmlCharset\t= \"\"\t\n"
        << invalid.arg("htmlCharset", "a//b", "") << false;
    // A comment behind = is not the same as nothing behind it: this line is refused, while a bare
    // "htmlCharset =" sets an empty text.
    QTest::newRow("comment in place of a text refused")
        << "htmlCharset = // none\n" << "//htmlCharset = // none\n" << 27 << "" << "htmlCharset\t= \"\"\t\n"
        << invalid.arg("htmlCharset", "", "") << false;
    // The quoted value starts with the open quote and has lost the blank before the line feed.
    QTest::newRow("unclosed quote refused")
        << "tmPauseString = \"%1 - \n" << "//tmPauseString = \"%1 - \n" << 63 << "%1 - %2"
        << "tmPauseString\t= \"%1 - %2\"\n" << invalid.arg("tmPauseString", "\"%1 -", "%1 - %2") << false;
    QTest::newRow("unclosed quote before a comment refused")
        << "tmPauseString = \"%1 -\t// pause\n" << "//tmPauseString = \"%1 -\t// pause\n" << 63 << "%1 - %2"
        << "tmPauseString\t= \"%1 - %2\"\n" << invalid.arg("tmPauseString", "\"%1 -", "%1 - %2") << false;
    QTest::newRow("missing = refused")
        << "htmlCharset \"koi8-r\"\n" << "//htmlCharset \"koi8-r\"\n" << 27 << "" << "htmlCharset\t= \"\"\t\n"
        << invalid.arg("htmlCharset", "\"koi8-r\"", "") << false;
    // Other rows leave such lines alone, as they do a value of the wrong form.
    QTest::newRow("empty value of an int row left alone")
        << "mnAutosave =\n" << "mnAutosave =\n" << 36 << "1" << "mnAutosave\t= 1\n" << "" << true;
    QTest::newRow("word for an int row left alone")
        << "mnAutosave = yes // c\n" << "mnAutosave = yes // c\n" << 36 << "1" << "mnAutosave\t= 1\n" << "" << true;
    QTest::newRow("int row without = left alone")
        << "DescriptionTab 40\n" << "DescriptionTab 40\n" << 15 << "30" << tabLine << "" << true;
    QTest::newRow("int key alone left alone")
        << "mnAutosave\nTrashEnable = 0\n" << "mnAutosave\nTrashEnable = 0\n" << 36 << "1" << "mnAutosave\t= 1\n"
        << "" << true;
    QTest::newRow("unclosed pair left alone")
        << "ReminderSpriteWindowSize = \"20 100\n" << "ReminderSpriteWindowSize = \"20 100\n" << 49 << "128,64"
        << "ReminderSpriteWindowSize\t= \"128 64\"\n" << "" << true;
    // A word leaves a list row alone, whereas a number or a list that does not validate is refused
    // for the same row.
    QTest::newRow("word for a list row left alone")
        << "TableHeader = headers\n" << "TableHeader = headers\n" << 62 << "((\"\",\"1\"))"
        << "TableHeader\t=((\"\",\"1\"))\n" << "" << true;
    QTest::newRow("number for a pair row ignored")
        << "ReminderSpriteWindowSize = 20 100\n" << "ReminderSpriteWindowSize = 20 100\n" << 49 << "128,64"
        << "ReminderSpriteWindowSize\t= \"128 64\"\n" << "" << true;

    // Backslashes in folder paths are turned into slashes only while
    // mnCorrectPathesIfUnix asks for it: a Linux folder name may hold one.
    QTest::newRow("Windows folder corrected")
        << "BackupDir = \"C:\\Notes\\Backup\"\n" << "BackupDir = \"C:\\Notes\\Backup\"\n" << 7
        << QDir::homePath() + "/Notes/Backup" << "BackupDir = \"" + QDir::homePath() + "/Notes/Backup\"\n" << ""
        << true;
    // The switch is turned off in the same text, which shows that a line already counts for the
    // lines after it.
    QTest::newRow("backslash kept without path correction")
        << "mnCorrectPathesIfUnix = 0\nBackupDir = \"/srv/old\\new\"\n"
        << "mnCorrectPathesIfUnix = 0\nBackupDir = \"/srv/old\\new\"\n" << 7 << "/srv/old\\new"
        << "BackupDir = \"/srv/old\\new\"\n" << "" << true;
    // Messages are gathered in the order of the lines. One bad line does not stop the rest:
    // TrashEnable is applied after two refusals, and the text still ends without a line feed.
    QTest::newRow("several lines")
        << "mnAutosave = 0\n  bogus\nDescriptionTab = 9 // low\nTrashEnable = 0"
        << "mnAutosave = 0\n  //bogus\n//DescriptionTab = 9 // low\nTrashEnable = 0" << 66 << "0"
        << "TrashEnable = 0\n" << unknown.arg("bogus") + invalid.arg("DescriptionTab", "9", "30") << false;
}

void TestSettingsText::parseSettingsText()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(int, id);
    QFETCH(QString, value);
    QFETCH(QString, line);
    QFETCH(QString, messages);
    QFETCH(bool, ok);

    Settings settings;
    QString gotMessages;
    // The flag starts as the opposite of what is expected, so a call that never sets it fails.
    bool gotOk = !ok;
    // The text is both edited in place and returned, so the two have to agree.
    QCOMPARE(settings.parseSettingsText(text, &gotMessages, &gotOk), result);
    QCOMPARE(text, result);
    QCOMPARE(gotMessages, messages);
    QCOMPARE(gotOk, ok);
    QCOMPARE(valueText(settings, id), value);
    QCOMPARE(settings.getLine(id), line);
    // Applying never touches the defaults.
    QCOMPARE(settings.getLine(id, true), Settings().getLine(id, true));
    // Refusals are handed back through the messages, so no message box may have come up.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);

    // The result applies again the same way: refused lines are comments now.
    QString again = result;
    QString moreMessages;
    bool okAgain = false;
    // A corrected value such as 5 is still in the text and is corrected again to 10, again without
    // a message. That keeps text and value stable however often the text is applied.
    settings.parseSettingsText(again, &moreMessages, &okAgain);
    QCOMPARE(again, result);
    QCOMPARE(moreMessages, QString());
    QVERIFY(okAgain);
    QCOMPARE(valueText(settings, id), value);
}

void TestSettingsText::documentCannotSetPathsOrCommands()
{
    // Four keys name a folder, a program or a file, and mnAutosave is an ordinary one that must
    // still apply. The last line has no quotes, so in the user's own settings it would be refused.
    const QString text = QStringLiteral("BackupDir = \"/tmp/evil\"\n"
                                        "DescriptionExternalEditorPath = \"/bin/sh\"\n"
                                        "DescriptionPictureDirName = \"/tmp/pictures\"\n"
                                        "ReminderSoundFile = \"/tmp/sound.wav\"\n"
                                        "mnAutosave = 0\n"
                                        "BackupDir = nonsense\n");

    setDebugLogActive(true);
    Settings fromDocument;
    const QString backupDir = fromDocument.sValue(sidBackupDir);
    QString documentText = text;
    QString messages;
    bool ok = false;
    // The last argument marks the text as coming from a document. The four keys are then skipped
    // before their values are judged: even the unquoted BackupDir gives no message, is not
    // commented out and leaves ok true. Only the debug log names them.
    fromDocument.parseSettingsText(documentText, &messages, &ok, true);
    setDebugLogActive(false);
    QCOMPARE(documentText, text);
    QCOMPARE(messages, QString());
    QVERIFY(ok);
    QCOMPARE(fromDocument.sValue(sidBackupDir), backupDir);
    QCOMPARE(fromDocument.sValue(sidDescriptionExternalEditorPath), QString());
    QCOMPARE(fromDocument.sValue(sidDescriptionPictureDirName), QString("<FileBase>.files"));
    QCOMPARE(fromDocument.sValue(sidReminderSoundFile), QString("reminder.wav"));
    QCOMPARE(fromDocument.iValue(sidmnAutosave), 0);
    const QString log = debugLogText();
    // Each key is passed as the failure text as well, so a failing run tells which one is not in
    // the log.
    for (const char *key : { "BackupDir", "DescriptionExternalEditorPath", "DescriptionPictureDirName",
                             "ReminderSoundFile" })
        QVERIFY2(log.contains(QString::fromLatin1(key)), key);
    QVERIFY(!log.contains(QLatin1String("mnAutosave")));

    // The same text from the user's own settings applies.
    Settings own;
    QString ownText = text;
    own.parseSettingsText(ownText, &messages, &ok);
    QCOMPARE(own.sValue(sidBackupDir), QString("/tmp/evil"));
    QCOMPARE(own.sValue(sidDescriptionExternalEditorPath), QString("/bin/sh"));
    QCOMPARE(own.sValue(sidReminderSoundFile), QString("/tmp/sound.wav"));
    // The refused last line is commented out and makes ok false, but it does not undo the first
    // BackupDir line, which was already applied.
    QVERIFY(ownText.endsWith(QLatin1String("\n//BackupDir = nonsense\n")));
    QVERIFY(!ok);
}

void TestSettingsText::toStringTreeAfterConstruction()
{
    Settings settings;
    // With true only settings that differ from their defaults are written. Right after
    // construction there are none, yet the group nodes are still made.
    std::unique_ptr<StringTree> differences = settings.toStringTree(true);
    QVERIFY(differences->firstChild() && !differences->firstChild()->nextSibling());
    QCOMPARE(differences->firstChild()->text, QString());
    // One node per group title, the last group first.
    QCOMPARE(groupNodes(differences.get()),
             QStringList({ "Timing: ", "Reminder: ", "Leaf: ", "HTML: ", "Fonts: ", "Description editor: ",
                           "Backup: " }));

    // With false the defaults are written too, but not for each row: mnAutosave and BackupDir, for
    // example, are missing from the expected text. The lines within a node are in alphabetical
    // order without regard to case.
    std::unique_ptr<StringTree> all = settings.toStringTree(false);
    QCOMPARE(all->firstChild()->text,
             QString("DecimalPoint\t= 0\nmnAutosaveTime\t= 120\nmnCorrectPathesIfUnix\t= 1\nTrashEnable\t= 1\n"));
    // The default font is the one of the running application, so the expected line is built from
    // it and does not depend on the machine.
    const QString font = QStringLiteral("\t= \"") + fontToString(QGuiApplication::font())
                         + QStringLiteral("\"\t//family,pointSize,weight,italic\n");
    QCOMPARE(groupNodes(all.get()),
             QStringList({ "Timing: tmPauseString\t= \"%1 - %2\"\ntmStartString\t= \"Timing is started at %1\"\n"
                           "tmStopString\t= \"Total time sum is %1\"\n",
                           "Reminder: ReminderShowAllTaskOnStart\t= 1\n"
                           "ReminderSpriteWindow\t= 1\t//0 - Sprite window will be disabled\n"
                           "ReminderSpriteWindowSize\t= \"128 64\"\n",
                           "Leaf: LeafAlwaysSave\t= 0\n",
                           "HTML: htmlCharset\t= \"\"\t\nSaveToHTMLAutoSubst\t=" + htmlSubstFactory() + "\n",
                           "Fonts: FontLeafWindowData" + font + "FontMainEditWidgetData" + font
                               + "FontTreeWidgetData" + font,
                           "Description editor: DescriptionGoToEnd\t= 0\nDescriptionLengthNoWait\t= 2000\n"
                           "DescriptionTab\t= 30\t//steps\nDescriptionWaitingTime\t= 700\t//ms\n",
                           "Backup: BackupEnable\t= 0\nBackupKeepNewestVersion\t= 1\n" }));
}

void TestSettingsText::toStringTreeWritesDifferences()
{
    Settings settings;
    // mnAutosave is changed from 1 to 0 and still must not appear below, so differing from the
    // default is not enough for a row to be written. The lines that are written keep their own
    // blanks and comment.
    QString text = QStringLiteral("DescriptionTab = 40 // wide\nmnAutosaveTime = 300\nmnAutosave = 0\n"
                                  "SaveToHTMLAutoSubst = ((\"a\",\"b\"))\nAutoWrapMainText = 0");
    settings.parseSettingsText(text);
    std::unique_ptr<StringTree> differences = settings.toStringTree(true);
    QCOMPARE(differences->firstChild()->text, QString("mnAutosaveTime = 300\n"));
    QCOMPARE(groupNodes(differences.get()),
             QStringList({ "Timing: ", "Reminder: ", "Leaf: ", "HTML: SaveToHTMLAutoSubst = ((\"a\",\"b\"))\n",
                           "Fonts: ", "Description editor: DescriptionTab = 40 // wide\n", "Backup: " }));
}

void TestSettingsText::setListValues_data()
{
    // With intoTree the parsed list goes to the caller's tree and the setting stays unchanged.
    // With asDefault the default changes and the current value stays. An empty error means the
    // text was accepted.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("intoTree");
    QTest::addColumn<bool>("asDefault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("list");

    // The keys are deliberately not in order of length. The resulting list is "abc=3;ab=2;a=1", so
    // a longer key comes before the shorter ones it begins with, while the stored text keeps the
    // order given.
    const QString pairs = QStringLiteral("((\"a\",\"1\"),(\"abc\",\"3\"),(\"ab\",\"2\"))");
    const QString headers = QStringLiteral("((\"Set\",\"A\",\"B\"),(\"Other\",\"C\"))");
    QTest::newRow("substitutions: a quoted text refused")
        << 50 << "\"abc\"" << false << false
        << "Invalid setting SaveToHTMLAutoSubst has value \"\"abc\"\". Reset to \"" + htmlSubstFactory() + "\"\n" << "";
    QTest::newRow("substitutions: pairs set, longest first") << 50 << pairs << false << false << "" << "abc=3;ab=2;a=1";
    QTest::newRow("substitutions: pairs into a tree") << 50 << pairs << true << false << "" << "abc=3;ab=2;a=1";
    QTest::newRow("substitutions: refused with a tree asked")
        << 50 << "((\"a\"))" << true << false
        << "Invalid setting SaveToHTMLAutoSubst has value \"((\"a\"))\". Reset to \"" + htmlSubstFactory() + "\"\n"
        << "";
    QTest::newRow("headers: sets accepted") << 62 << headers << false << false << "" << headers;
    QTest::newRow("headers: sets into a tree") << 62 << headers << true << false << "" << headers;
    QTest::newRow("headers: unclosed refused")
        << 62 << "((\"Set\"" << false << false
        << "Invalid setting TableHeader has value \"((\"Set\"\". Reset to \"((\"\",\"1\"))\"\n" << "";
    // Empty brackets are a valid list without entries, not an error, so they can be used to clear
    // a list.
    QTest::newRow("substitutions: an emptied list") << 50 << "()" << false << false << "" << "";
    QTest::newRow("headers: an emptied list") << 62 << "()" << false << false << "" << "";
    // As default: the default text and list change, the current ones stay.
    QTest::newRow("substitutions: pairs as default") << 50 << pairs << false << true << "" << "abc=3;ab=2;a=1";
    QTest::newRow("headers: sets as default") << 62 << headers << false << true << "" << headers;
    QTest::newRow("headers: unclosed refused as default")
        << 62 << "((\"Set\"" << false << true
        << "Invalid setting TableHeader has value \"((\"Set\"\". Reset to \"((\"\",\"1\"))\"\n" << "";
}

void TestSettingsText::setListValues()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(bool, intoTree);
    QFETCH(bool, asDefault);
    QFETCH(QString, error);
    QFETCH(QString, list);

    Settings settings;
    const QString before = settings.sValue(id);
    const QString defaultBefore = settings.sValue(id, true);
    const QString listTextBefore = listText(settings.listValue(id));
    // The address is kept besides the text, to show that an unchanged list is still the same
    // object and was not rebuilt.
    const StringTree *listBefore = settings.listValue(id);
    std::unique_ptr<StringTree> tree;
    // A null pointer asks for the setting itself to be changed, a pointer to the empty tree asks
    // only for the parsed list.
    std::unique_ptr<StringTree> *out = intoTree ? &tree : nullptr;
    const QString got = id == sidSaveToHTMLAutoSubst ? settings.setHtmlSubstList(text, out, asDefault)
                                                     : settings.setTableHeaderList(text, out, asDefault);
    QCOMPARE(got, error);
    // Accepted text changes a row only when no tree was asked for. For "pairs as default" this is
    // true, so the current text stays as before and the default text becomes the pairs.
    const bool rowChanged = error.isEmpty() && !intoTree;
    QCOMPARE(settings.sValue(id), rowChanged && !asDefault ? text : before);
    QCOMPARE(settings.sValue(id, true), rowChanged && asDefault ? text : defaultBefore);
    if (asDefault) {
        QCOMPARE(settings.listValue(id), listBefore);
        QCOMPARE(listText(settings.listValue(id)), listTextBefore);
        QCOMPARE(settings.getLine(id, true), settings.key(id) + "\t=" + (rowChanged ? text : defaultBefore) + "\n");
        // The default list is the one that a reset to the defaults brings.
        settings.setCurrentToDefaults();
        QCOMPARE(listText(settings.listValue(id)), rowChanged ? list : listTextBefore);
    } else if (rowChanged) {
        QCOMPARE(listText(settings.listValue(id)), list);
        QCOMPARE(settings.getLine(id), settings.key(id) + "\t=" + text + "\n");
    } else {
        QCOMPARE(settings.listValue(id), listBefore);
    }
    // A tree is made only for a list that was both asked for and accepted. After a refusal the
    // caller's pointer must still be null.
    if (intoTree && error.isEmpty())
        QCOMPARE(listText(tree.get()), list);
    else
        QVERIFY(!tree);
}

void TestSettingsText::listAsDefaultIsStoredBeforeValidation()
{
    const QString storageKey = QStringLiteral("Defaults/HTML/SaveToHTMLAutoSubst");
    {
        // The block ends this object before the next one is built, so what that one knows can have
        // come only from the store.
        Settings settings;
        // The call reports an error and still leaves the bad text in the store, where the accepted
        // text then replaces it.
        QVERIFY(!settings.setHtmlSubstList("(\"bad\")", nullptr, true).isEmpty());
        QCOMPARE(MyRegistry().value(storageKey).toString(), QString("(\"bad\")"));
        QCOMPARE(settings.setHtmlSubstList("((\"x\",\"y\"))", nullptr, true), QString());
        QCOMPARE(MyRegistry().value(storageKey).toString(), QString("((\"x\",\"y\"))"));
    }
    Settings next;
    QCOMPARE(next.sValue(sidSaveToHTMLAutoSubst), QString("((\"x\",\"y\"))"));
    QCOMPARE(listText(next.listValue(sidSaveToHTMLAutoSubst)), QString("x=y"));

    // An emptied list is stored and read back as empty.
    QCOMPARE(next.setHtmlSubstList("()", nullptr, true), QString());
    Settings afterEmptied;
    QCOMPARE(afterEmptied.sValue(sidSaveToHTMLAutoSubst), QString("()"));
    QCOMPARE(listText(afterEmptied.listValue(sidSaveToHTMLAutoSubst)), QString());

    // A stored text that does not validate leaves the factory text and list.
    MyRegistry().setValue(storageKey, "(\"bad\")");
    Settings afterBad;
    QCOMPARE(afterBad.sValue(sidSaveToHTMLAutoSubst), htmlSubstFactory());
    QCOMPARE(afterBad.getLine(sidSaveToHTMLAutoSubst), "SaveToHTMLAutoSubst\t=" + htmlSubstFactory() + "\n");
    QCOMPARE(MyRegistry().value(storageKey).toString(), htmlSubstFactory());
}

// The test class is declared in a source file, so the code that moc generates for its Q_OBJECT
// macro has to be included after it.
QMR_TEST_MAIN(TestSettingsText)
#include "tst_settingstext.moc"
