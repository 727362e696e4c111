/*
 * Drives the key settings page inside a real SettingsDialog, using a handful of commands
 * registered for the purpose. Those commands live for the whole run, while settings, fixture and
 * dialog are built anew before each test and each data row. A test selects a tree row, which fills
 * the key fields, edits the fields and presses the set button, which writes them to the row's
 * third column. The KeyAction itself changes only when the page is stored, and saveShortcuts() and
 * loadShortcuts() then carry its keys through the settings file.
 */
#include "settingsdialogtesthelpers.h"

#include "correctedrichtextedit.h"
#include "keysequenceeditor.h"
#include "keysettinsframe.h"
#include "settingsdialog.h"
#include "shortcuts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

using namespace SettingsDialogTest;

namespace {

// An empty text becomes an empty sequence and keeps its place in the list, so the result has as
// many entries as the input.
QList<QKeySequence> keys(const QStringList &texts)
{
    QList<QKeySequence> result;
    for (const QString &text : texts)
        result.append(QKeySequence::fromString(text, QKeySequence::PortableText));
    return result;
}

// One row of the table below. The keys are in portable text form, as keys() reads them, and become
// the factory keys of the command.
struct TestCommand
{
    const char *name;
    int context;
    int group;
    QStringList keys;
};

// Commands of the test: a comma key and a two-chord sequence, one key, two keys, four keys.
const TestCommand testCommands[] = {
    {"KeysComma", kacMainWindow, kagMainWindow, {"Ctrl+,", "Ctrl+K, Ctrl+S"}},
    {"KeysOne", kacMainWindow, kagMainWindow, {"Ctrl+Q"}},
    {"KeysTwo", kacMainWindow, kagTree, {"Ctrl+1", "Ctrl+2"}},
    {"KeysFour", kacPlainEdit, kagTextEditor, {"F5", "F6", "F7", "F8"}},
    {"KeysHidden", kacMainWindow, kagNoGroup, {"F9"}},
};

// Finds a command only in the given context, so KeysFour has to be asked for with kacPlainEdit.
KeyAction *command(const char *name, int context = kacMainWindow)
{
    return findKeyAction(QLatin1String(name), context);
}

// A disabled field reads as "<off>", which keeps it apart from a field that is open but empty.
QStringList fieldTexts(const KeySettinsFrame &page)
{
    QStringList texts;
    for (int i = 0; i < KeySettinsFrame::fieldCount; ++i) {
        const QLineEdit *field = page.field(i);
        texts.append(field->isEnabled() ? field->text() : QStringLiteral("<off>"));
    }
    return texts;
}

} // namespace

class TestKeySettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void groupsAndRows();
    void selectingARow_data();
    void selectingARow();
    void emptyingAFieldMovesTheNextUp();
    void keysPressedInAFieldAreRecorded();
    void setKeys_data();
    void setKeys();
    void conflictWarning_data();
    void conflictWarning();
    void resetShowsTheFactoryKeys();
    void storedKeysReadBack_data();
    void storedKeysReadBack();
    void columnWidthsAreKept();

private:
    void select(const QString &storageKey);

    // Members are destroyed in reverse order: the dialog first, then the settings it points to,
    // then the fixture with the services it uses. Keep this order when adding members.
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<SettingsDialog> m_dialog;
    // Taken from m_dialog and fetched again by init(), so it must not be kept beyond one test.
    KeySettinsFrame *m_page = nullptr;
};

// Runs once, before the first init(). The commands have to exist before a dialog is built, because
// its page makes its rows from them.
void TestKeySettingsPage::initTestCase()
{
    registerDialogCommands();
    for (const TestCommand &row : testCommands)
        KeyAction::addKeyAction(QLatin1String(row.name), QStringLiteral("Test %1").arg(QLatin1String(row.name)),
                                keys(row.keys), row.context, row.group, true);
}

void TestKeySettingsPage::init()
{
    QmrTest::env().resetSettings();
    // Tests change currentKeys directly or by storing the page, and the KeyAction objects outlive
    // them, so the factory keys are put back here.
    for (const TestCommand &row : testCommands) {
        KeyAction *found = command(row.name, row.context);
        found->currentKeys = found->defaultKeys;
    }
    // The old dialog goes while its settings and the fake services still exist.
    m_dialog.reset();
    // The old fixture has to be gone before the new one is made. Its destructor sets the global
    // services and chooser to null, and with a plain assignment that would happen after the new
    // constructor had installed its own.
    m_fixture.reset();
    m_fixture = std::make_unique<Fixture>();
    m_settings = std::make_unique<Settings>();
    m_dialog = std::make_unique<SettingsDialog>(m_settings.get(), nullptr, true);
    m_dialog->loadAllPages();
    m_page = qobject_cast<KeySettinsFrame *>(m_dialog->page(SettingsDialog::KeysPage));
}

// An empty storage key selects the second top-level row, which is a group and not a command.
// Making a row current is what fills the key fields.
void TestKeySettingsPage::select(const QString &storageKey)
{
    QTreeWidgetItem *row = storageKey.isEmpty() ? m_page->tree()->topLevelItem(1) : m_page->commandRow(storageKey);
    QVERIFY(row);
    m_page->tree()->setCurrentItem(row);
}

void TestKeySettingsPage::groupsAndRows()
{
    QTreeWidget *tree = m_page->tree();
    QCOMPARE(tree->topLevelItemCount(), 13);
    QStringList groups;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        groups.append(tree->topLevelItem(i)->text(0));
    QCOMPARE(groups, (QStringList{"Global", "Main window", "Tree", "Text editor", "Table", "Browser", "Leaf",
                                  "Plugins dialog", "Log dialog", "Search", "Reminder", "Timing",
                                  "Settings dialog"}));
    const QTreeWidgetItem *row = m_page->commandRow("MainWindow_KeysComma");
    QVERIFY(row);
    // The group constants double as the index of the group's top-level row.
    QCOMPARE(row->parent(), tree->topLevelItem(kagMainWindow));
    QCOMPARE(row->text(1), QString("Test KeysComma"));
    // The column joins the keys with a bare comma, so "Ctrl+," and "Ctrl+K, Ctrl+S" give two
    // commas in a row: the first is the key, the second the separator. The comma inside the chord
    // sequence is followed by a space.
    QCOMPARE(row->text(2), QString("Ctrl+,,Ctrl+K, Ctrl+S"));
    // A command in kagNoGroup gets no row at all.
    QVERIFY(!m_page->commandRow("MainWindow_KeysHidden"));
    QVERIFY(m_page->commandRow("SettingsKeys_SettingsSetKeySequences"));
    QVERIFY(tree->topLevelItem(kagSettingsDialog)->isExpanded());
}

void TestKeySettingsPage::selectingARow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("fields");

    // The page opens one field more than the command has keys, up to the three there are. A group
    // row opens none, one key opens two fields and two keys open all three.
    QTest::newRow("group row") << "" << QStringList{"<off>", "<off>", "<off>"};
    QTest::newRow("one key") << "MainWindow_KeysOne" << QStringList{"Ctrl+Q", "", "<off>"};
    QTest::newRow("two keys") << "MainWindow_KeysTwo" << QStringList{"Ctrl+1", "Ctrl+2", ""};
    QTest::newRow("comma key and two chords") << "MainWindow_KeysComma"
                                              << QStringList{"Ctrl+,", "Ctrl+K, Ctrl+S", ""};
    // The fourth key, F8, has no field and is not shown here.
    QTest::newRow("four keys") << "PlainEdit_KeysFour" << QStringList{"F5", "F6", "F7"};
}

void TestKeySettingsPage::selectingARow()
{
    QFETCH(QString, row);
    QFETCH(QStringList, fields);
    select(row);
    QCOMPARE(fieldTexts(*m_page), fields);
}

void TestKeySettingsPage::emptyingAFieldMovesTheNextUp()
{
    select("MainWindow_KeysTwo");
    m_page->field(0)->setText(QString());
    // Ctrl+2 moves from the second field to the first, and with one key left only one empty field
    // stays open behind it.
    QCOMPARE(fieldTexts(*m_page), (QStringList{"Ctrl+2", "", "<off>"}));
    m_page->field(0)->setText(QString());
    QCOMPARE(fieldTexts(*m_page), (QStringList{"", "<off>", "<off>"}));
}

void TestKeySettingsPage::keysPressedInAFieldAreRecorded()
{
    select("MainWindow_KeysTwo");
    // A chord is recorded as a sequence, not typed, and opens the next field;
    // Backspace empties the field and the next moves up.
    QTest::keyClick(m_page->field(0), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // The chord replaces the text of its field; Ctrl+2 in the next field stays.
    QCOMPARE(fieldTexts(*m_page), (QStringList{"Ctrl+Shift+K", "Ctrl+2", ""}));
    QTest::keyClick(m_page->field(1), Qt::Key_F5, Qt::AltModifier);
    QCOMPARE(fieldTexts(*m_page), (QStringList{"Ctrl+Shift+K", "Alt+F5", ""}));
    QTest::keyClick(m_page->field(0), Qt::Key_Backspace);
    QCOMPARE(fieldTexts(*m_page), (QStringList{"Alt+F5", "", "<off>"}));
}

void TestKeySettingsPage::setKeys_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("message");

    QTest::newRow("one key") << "MainWindow_KeysOne" << QStringList{"Alt+Q"} << "Alt+Q" << "";
    // Emptying the second field ends the list, so Alt+3 in the third is not taken and the column
    // holds Alt+1 alone.
    QTest::newRow("gap after the first") << "MainWindow_KeysTwo" << QStringList{"Alt+1", "", "Alt+3"} << "Alt+1"
                                         << "";
    // The first two fields both hold keys of KeysComma, but the later warning replaces the earlier
    // one. The lone comma in the third field ends the column text with two commas, separator and
    // key.
    QTest::newRow("comma keys and chords") << "MainWindow_KeysOne" << QStringList{"Ctrl+,", "Ctrl+K, Ctrl+S", ","}
                                           << "Ctrl+,,Ctrl+K, Ctrl+S,,"
                                           << "<Ctrl+K, Ctrl+S> conflicts with MainWindow_KeysComma";
    QTest::newRow("none") << "MainWindow_KeysOne" << QStringList{""} << "" << "";
    QTest::newRow("typed in lower case") << "MainWindow_KeysOne" << QStringList{"ctrl+shift+x"} << "Ctrl+Shift+X"
                                         << "";
    // The row starts with four keys. Setting it from the three fields drops F8.
    QTest::newRow("four keys keep three") << "PlainEdit_KeysFour" << QStringList{"F5", "F6", "F7"} << "F5,F6,F7"
                                          << "";
    // A text that is no key sequence leaves the column as it was and only shows a message.
    QTest::newRow("not a key") << "MainWindow_KeysOne" << QStringList{"Frobnicate"} << "Ctrl+Q"
                               << "<Frobnicate> is not a key sequence";
}

void TestKeySettingsPage::setKeys()
{
    QFETCH(QString, row);
    QFETCH(QStringList, typed);
    QFETCH(QString, column);
    QFETCH(QString, message);
    select(row);
    // Fields past the end of typed keep the text that selecting the row gave them, or what moving
    // up left there.
    for (int i = 0; i < typed.size(); ++i)
        m_page->field(i)->setText(typed.at(i));
    m_page->setButton()->click();
    QCOMPARE(m_page->commandRow(row)->text(2), column);
    QCOMPARE(m_page->messageArea()->toPlainText(), message);
    // The registry changes only when the page is stored.
    QCOMPARE(command("KeysOne")->currentKeys, keys({"Ctrl+Q"}));
}

void TestKeySettingsPage::conflictWarning_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("first field") << 0 << "Ctrl+Q" << "<Ctrl+Q> conflicts with MainWindow_KeysOne";
    QTest::newRow("second field") << 1 << "Ctrl+," << "<Ctrl+,> conflicts with MainWindow_KeysComma";
    // Ctrl+Q belongs to KeysOne, yet in the third field it brings no warning.
    QTest::newRow("third field is not checked") << 2 << "Ctrl+Q" << "";
    QTest::newRow("no conflict") << 0 << "Ctrl+Alt+Shift+F12" << "";
}

void TestKeySettingsPage::conflictWarning()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // KeysTwo has two keys, so all three fields are open, and it holds none of the typed keys
    // itself.
    select("MainWindow_KeysTwo");
    m_page->field(field)->setText(typed);
    QCOMPARE(m_page->messageArea()->toPlainText(), message);
    // Only a warning: the key can be set all the same.
    m_page->setButton()->click();
    // The other keys stay in the column, for example "Ctrl+Q,Ctrl+2", so the typed key is looked
    // for inside the text.
    QVERIFY(m_page->commandRow("MainWindow_KeysTwo")->text(2).contains(typed));
}

void TestKeySettingsPage::resetShowsTheFactoryKeys()
{
    select("MainWindow_KeysTwo");
    m_page->field(0)->setText("Alt+9");
    m_page->field(1)->setText(QString());
    m_page->setButton()->click();
    QCOMPARE(m_page->commandRow("MainWindow_KeysTwo")->text(2), QString("Alt+9"));
    // Reset puts the factory keys of the selected command back into both its row and the fields.
    m_page->resetButton()->click();
    QCOMPARE(m_page->commandRow("MainWindow_KeysTwo")->text(2), QString("Ctrl+1,Ctrl+2"));
    QCOMPARE(fieldTexts(*m_page), (QStringList{"Ctrl+1", "Ctrl+2", ""}));

    // Changed in the registry behind the page's back. loadPage() shows these current keys even
    // when asked for the default values; only the factory button brings Ctrl+Q back, and that in
    // the row alone, as the last check shows.
    command("KeysOne")->currentKeys = keys({"Alt+O"});
    m_page->loadPage(DefaultValues);
    QCOMPARE(m_page->commandRow("MainWindow_KeysOne")->text(2), QString("Alt+O"));
    m_page->factoryButton()->click();
    QCOMPARE(m_page->commandRow("MainWindow_KeysOne")->text(2), QString("Ctrl+Q"));
    QCOMPARE(command("KeysOne")->currentKeys, keys({"Alt+O"}));
}

void TestKeySettingsPage::storedKeysReadBack_data()
{
    QTest::addColumn<QStringList>("typed");

    QTest::newRow("comma key") << QStringList{"Ctrl+,"};
    QTest::newRow("comma key then two chords") << QStringList{"Ctrl+,", "Ctrl+K, Ctrl+S"};
    // Commas are key, separator and chord divider at once here: joined, the keys read "Ctrl+K,
    // Ctrl+S,,,Alt+,".
    QTest::newRow("two chords then the comma") << QStringList{"Ctrl+K, Ctrl+S", ",", "Alt+,"};
    QTest::newRow("plain keys") << QStringList{"F2", "Shift+F2"};
    QTest::newRow("no key") << QStringList{""};
}

// What the page stores is what the registry writes and reads back after a restart.
void TestKeySettingsPage::storedKeysReadBack()
{
    QFETCH(QStringList, typed);
    // KeysComma starts with two keys. typed.value(i) is empty past the end of the list, so fields
    // without a typed key are cleared of them.
    select("MainWindow_KeysComma");
    // From the last field on, so that no emptied field takes up the next one's keys.
    for (int i = KeySettinsFrame::fieldCount - 1; i >= 0; --i)
        m_page->field(i)->setText(typed.value(i));
    m_page->setButton()->click();
    m_page->storePage(false, false);
    // A command without keys holds one empty sequence, not an empty list. Empty entries are taken
    // out first, and a single one is put back if nothing else is left.
    QList<QKeySequence> expected = keys(typed);
    expected.removeAll(QKeySequence());
    if (expected.isEmpty())
        expected.append(QKeySequence());
    KeyAction *comma = command("KeysComma");
    QCOMPARE(comma->currentKeys, expected);
    QCOMPARE(command("KeysOne")->currentKeys, keys({"Ctrl+Q"}));

    saveShortcuts();
    // With the factory keys back in place, any other keys compared below can only come from
    // loadShortcuts().
    comma->currentKeys = comma->defaultKeys;
    loadShortcuts();
    QCOMPARE(comma->currentKeys, expected);
    m_page->loadPage(CurrentValues);
    select("MainWindow_KeysComma");
    // Only the typed fields are compared; those after them may be open or off.
    QStringList shown = fieldTexts(*m_page).mid(0, typed.size());
    QCOMPARE(shown, typed);
}

void TestKeySettingsPage::columnWidthsAreKept()
{
    m_page->tree()->setColumnWidth(0, 211);
    m_page->tree()->setColumnWidth(1, 133);
    // A width reaches the services as soon as the column is resized, without storing the page.
    QCOMPARE(m_fixture->services.commandWidth, 211);
    QCOMPARE(m_fixture->services.descriptionWidth, 133);
    // The second dialog has the widths from its construction on; its pages are not loaded.
    SettingsDialog another(m_settings.get(), nullptr, true);
    auto *page = qobject_cast<KeySettinsFrame *>(another.page(SettingsDialog::KeysPage));
    QCOMPARE(page->tree()->columnWidth(0), 211);
    QCOMPARE(page->tree()->columnWidth(1), 133);
}

QMR_TEST_MAIN(TestKeySettingsPage)
#include "tst_keysettingspage.moc"
