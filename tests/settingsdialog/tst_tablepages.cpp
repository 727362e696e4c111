/*
 * Tests the two settings pages that edit a list in a table: the table header sets and the HTML
 * substitutions, the latter with its choice of character set. Helpers turn table rows into strings
 * such as "Plan|Day|-|Task" and fill a table from such strings, so test data and expectations stay
 * readable. For both pages checkListStore() runs the full way: fill, check, store, compare the
 * saved text, load again. The tests share the stored settings, which init() resets, so values have
 * to be set before the page is loaded from them.
 */
#include "settingsdialogtesthelpers.h"

#include "htmlsubstsettingsframe.h"
#include "settingsdialog.h"
#include "tableheadersettingsframe.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

using namespace SettingsDialogTest;

namespace {

// The rows of a table, cells joined by "|", a cell without an item as "-".
QStringList rowsOf(const BaseTable *table)
{
    // A missing item and an item with empty text stay apart: the first gives "-", the second an
    // empty piece, as in "a|".
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells.append(table->hasCellItem(row, column) ? table->cellText(row, column) : QStringLiteral("-"));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// A column without a header item gives "?", which no expected list contains, so a missing header
// shows up as a failed comparison.
QStringList headersOf(const BaseTable *table)
{
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers.append(table->horizontalHeaderItem(column) ? table->horizontalHeaderItem(column)->text() : "?");
    return headers;
}

// Takes the format of rowsOf(), except that "-" is plain text here and leaves no cell without an
// item. Empty pieces are kept by split(), so "Plan|Day||" sets four cells, the last two to an
// empty text.
void fill(BaseTable *table, const QStringList &rows)
{
    // Going down to no rows drops the old items. Otherwise a row with few cells would keep loaded
    // texts in the cells it does not name.
    table->setRowCount(0);
    for (int row = 0; row < rows.size(); ++row) {
        table->setRowCount(row + 1);
        const QStringList cells = rows.at(row).split(QLatin1Char('|'));
        for (int column = 0; column < cells.size(); ++column)
            table->setCellText(row, column, cells.at(column));
    }
}

// Edits a cell as the user does: opens its editor, types, presses Return.
void editCell(BaseTable *table, int row, int column, const QString &text)
{
    table->setCurrentCell(row, column);
    table->doEditCell();
    QLineEdit *editor = nullptr;
    // An editor closed by an earlier edit can still be a child of the viewport while it waits for
    // its deletion, so only a visible one counts.
    const QList<QLineEdit *> editors = table->viewport()->findChildren<QLineEdit *>();
    for (QLineEdit *candidate : editors) {
        if (candidate->isVisible())
            editor = candidate;
    }
    // A failed check leaves only this helper. The calling test runs on, with the failure already
    // recorded.
    QVERIFY(editor);
    // With everything selected, insert() replaces the old text instead of adding to it.
    editor->selectAll();
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes the editor on the next turn of the event loop.
    const QPointer<QLineEdit> open(editor);
    // The editor may be hidden first and deleted later. The QPointer turns null on deletion, so
    // either state ends the wait.
    QTRY_VERIFY(!open || !open->isVisible());
}

// The page must be one of the two table pages, as the second cast is used without a check.
BaseTable *tableOf(SettingsFrame *page)
{
    if (auto *headers = qobject_cast<TableHeaderSettingsFrame *>(page))
        return headers->table();
    return qobject_cast<HTMLSubstSettingsFrame *>(page)->table();
}

// The rows stored as current value and as default: the setting, its
// "Defaults/" key, and the page reloaded from it.
void checkListStore(int pageIndex, int id, const QStringList &rows, const QString &stored,
                    const std::function<void(SettingsFrame *)> &checkReloaded)
{
    // The first pass stores the current value, the second the default. Each has its own settings
    // and dialog, so the second pass sees nothing of the first.
    for (const bool asDefault : {false, true}) {
        QmrTest::env().resetSettings();
        Fixture fixture;
        Settings settings;
        // Read straight after the reset and before anything is stored, so this is the value the
        // program comes with.
        const QString factory = settings.sValue(id);
        const QString storageKey = defaultsStorageKey(settings.group(id), settings.key(id));
        SettingsDialog dialog(&settings, nullptr, true);
        SettingsFrame *page = dialog.page(pageIndex);
        page->loadPage(CurrentValues);
        fill(tableOf(page), rows);
        QVERIFY(page->checkPage());
        page->storePage(asDefault, false);
        QCOMPARE(settings.sValue(id, asDefault), stored);
        // Storing a current value must leave the default at the factory text; only the second pass
        // may change it.
        QCOMPARE(settings.sValue(id, true), asDefault ? stored : factory);
        // The default is also looked up in the storage itself, not just through Settings. The
        // helper needs its namespace here because the parameter "stored" hides it.
        QCOMPARE(SettingsDialogTest::stored(storageKey).toString(), asDefault ? stored : factory);
        // Loads from the source just written, so the page is compared with what was saved and not
        // with what the other source holds.
        page->loadPage(asDefault ? DefaultValues : CurrentValues);
        checkReloaded(page);
        // Neither the check, the storing nor the loading may have brought up a message.
        QCOMPARE(boxTexts(), QStringList());
    }
}

} // namespace

// QtTest runs a slot once for each row of the slot with the same name and "_data" at the end, so a
// new case usually needs just a new row.
class TestTablePages : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void headerSetsLoad_data();
    void headerSetsLoad();
    void headerSetsStore_data();
    void headerSetsStore();
    void renamesFollowIntoTheDocument();
    void nameColumnStays();
    void substitutionsLoad_data();
    void substitutionsLoad();
    void substitutionsStore_data();
    void substitutionsStore();
    void charsetChoiceEnabling();
    void charsetNameMustBeKnown_data();
    void charsetNameMustBeKnown();
};

void TestTablePages::init()
{
    // QtTest calls this before each data row too, not just once for each slot.
    QmrTest::env().resetSettings();
}

void TestTablePages::headerSetsLoad_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("rows");

    // The table is as wide as its longest set, here a name and three titles. "Costs" has only two
    // titles, so its last cell has no item, and the empty title inside "Plan" gives none either.
    QTest::newRow("current") << int(CurrentValues) << QStringList{"Costs|Item|Sum|-", "Plan|Day|-|Task"};
    QTest::newRow("default") << int(DefaultValues) << QStringList{"Old|A"};
    // The factory list is one set without a name and with the single title "1".
    QTest::newRow("factory") << int(FactoryValues) << QStringList{"-|1"};
}

void TestTablePages::headerSetsLoad()
{
    QFETCH(int, source);
    QFETCH(QStringList, rows);
    Fixture fixture;
    Settings settings;
    // The last argument selects the default value. The three sources hold different lists, so
    // loading from the wrong one is noticed.
    settings.setSValue(sidTableHeader, R"((("Old","A")))", true);
    QCOMPARE(settings.setTableHeaderList(R"((("Costs","Item","Sum"),("Plan","Day","","Task")))"), QString());
    SettingsDialog dialog(&settings, nullptr, true);
    auto *page = qobject_cast<TableHeaderSettingsFrame *>(dialog.page(SettingsDialog::TablePage));
    page->loadPage(source);
    QCOMPARE(rowsOf(page->table()), rows);
    QCOMPARE(headersOf(page->table()).first(), QString("Name"));
    // Behind "Name" the columns are headed by their own index: four columns give Name, 1, 2, 3.
    for (int column = 1; column < page->table()->columnCount(); ++column)
        QCOMPARE(headersOf(page->table()).at(column), QString::number(column));
}

void TestTablePages::headerSetsStore_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("stored");

    // The raw string's own delimiters take the outermost pair of parentheses, so the stored text
    // is (("Costs")).
    QTest::newRow("name alone") << QStringList{"Costs"} << R"((("Costs")))";
    // An empty title between others holds its place, or "Task" would move from the third title to
    // the second. Behind the last filled title it holds nothing and is cut, as the next row shows.
    QTest::newRow("empty title inside kept") << QStringList{"Plan|Day||Task"} << R"((("Plan","Day","","Task")))";
    QTest::newRow("empty titles after dropped") << QStringList{"Plan|Day||"} << R"((("Plan","Day")))";
    QTest::newRow("empty row dropped") << QStringList{"A|1", "||", "B|2"} << R"((("A","1"),("B","2")))";
    // Quotes and backslashes get a backslash in front: C:\x is stored as C:\\x.
    QTest::newRow("quotes and backslashes") << QStringList{"Say \"hi\"|C:\\x"} << R"((("Say \"hi\"","C:\\x")))";
}

void TestTablePages::headerSetsStore()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, stored);
    checkListStore(SettingsDialog::TablePage, sidTableHeader, rows, stored, [&](SettingsFrame *page) {
        QCOMPARE(qobject_cast<TableHeaderSettingsFrame *>(page)->headerListText(), stored);
    });
}

// A set renamed on the page is renamed in the document's tables when the
// page is stored, each rename in the order made; a set that had no name
// gets one without a rename.
void TestTablePages::renamesFollowIntoTheDocument()
{
    Fixture fixture;
    FakeHost host;
    Settings settings;
    QCOMPARE(settings.setTableHeaderList(R"((("A","x"),("","y")))"), QString());
    const std::unique_ptr<SettingsDialog> opened = openedDialog(settings, &host);
    auto *page = qobject_cast<TableHeaderSettingsFrame *>(opened->page(SettingsDialog::TablePage));
    // editCell() finds an editor only if it is visible, so the page has to be the one on show.
    opened->currentRowChanged(SettingsDialog::TablePage);
    editCell(page->table(), 0, 0, "B");
    editCell(page->table(), 0, 0, "C");
    editCell(page->table(), 1, 0, "D");
    editCell(page->table(), 0, 1, "z");
    // Four edits make two renames. Row 1 had no name before it became "D", and "z" changes a
    // title, not a name.
    QCOMPARE(page->table()->headerRenames.size(), 2);
    // Forgets the calls made up to now, so that the list below holds only those caused by storing.
    host.calls.clear();
    page->storePage(false, false);
    // The order matters: "B" exists in the document only after the first rename, so the second
    // would find nothing if it came first.
    QCOMPARE(host.calls, (QStringList{"rename A>B", "rename B>C"}));
    QCOMPARE(settings.sValue(sidTableHeader), QString(R"((("C","z"),("D","y")))"));
    page->loadPage(CurrentValues);
    // No rename is left after loading, so storing again cannot repeat one.
    QVERIFY(page->table()->headerRenames.isEmpty());
}

void TestTablePages::nameColumnStays()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    auto *page = qobject_cast<TableHeaderSettingsFrame *>(dialog.page(SettingsDialog::TablePage));
    page->loadPage(FactoryValues);
    TableHeaderSettings *table = page->table();
    table->setCurrentCell(0, 0);
    // The current cell is in the name column, so nothing is removed and the count stays at Name
    // and 1.
    table->removeColumn();
    QCOMPARE(table->columnCount(), 2);
    table->addColumn();
    QCOMPARE(headersOf(table), (QStringList{"Name", "1", "2"}));
    table->setCurrentCell(0, 1);
    // The row was "-|1|-". The new column goes in at index 1 and pushes the title "1" to index 2,
    // while the headers are numbered afresh.
    table->addColumnBefore();
    QCOMPARE(headersOf(table), (QStringList{"Name", "1", "2", "3"}));
    QCOMPARE(rowsOf(table), QStringList{"-|-|1|-"});
    // Index 2 now holds the title "1", so the title leaves together with its column.
    table->setCurrentCell(0, 2);
    table->removeColumn();
    QCOMPARE(headersOf(table), (QStringList{"Name", "1", "2"}));
    QCOMPARE(rowsOf(table), QStringList{"-|-|-"});
    page->findChild<QToolButton *>("TableAddRow")->click();
    QCOMPARE(table->rowCount(), 2);
}

void TestTablePages::substitutionsLoad_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("charset");

    // An empty replacement is loaded as a cell without an item, hence "long|-".
    QTest::newRow("current, in the order written") << int(CurrentValues) << QStringList{"a|b", "long|-"}
                                                   << "windows-1251";
    QTest::newRow("default") << int(DefaultValues) << QStringList{"x|y"} << "default";
    // An empty charset in these rows means that the box for adding one is off; "default" means
    // that it is on without a name of its own.
    QTest::newRow("factory") << int(FactoryValues)
                             << QStringList{"\\>|>", "\\<|<", "\\\"|\"", "\"|&quot;", ">|&gt;", "<|&lt;", "&|&amp;"}
                             << "";
}

void TestTablePages::substitutionsLoad()
{
    QFETCH(int, source);
    QFETCH(QStringList, rows);
    QFETCH(QString, charset);
    Fixture fixture;
    Settings settings;
    settings.setSValue(sidSaveToHTMLAutoSubst, R"((("x","y")))", true);
    QCOMPARE(settings.setHtmlSubstList(R"((("a","b"),("long","")))"), QString());
    settings.setSValue(sidhtmlCharset, "windows-1251");
    settings.setSValue(sidhtmlCharset, "default", true);
    SettingsDialog dialog(&settings, nullptr, true);
    auto *page = qobject_cast<HTMLSubstSettingsFrame *>(dialog.page(SettingsDialog::HtmlPage));
    // Shows whether loading touches the field: only a source with a named character set replaces
    // this text, the other two leave it.
    page->charsetEdit()->setText("kept");
    page->loadPage(source);
    QCOMPARE(rowsOf(page->table()), rows);
    QCOMPARE(page->table()->columnCount(), 2);
    QCOMPARE(page->addCharsetBox()->isChecked(), !charset.isEmpty());
    QCOMPARE(page->dataCharsetButton()->isEnabled(), !charset.isEmpty());
    QCOMPARE(page->setCharsetButton()->isChecked(), charset == "windows-1251");
    QCOMPARE(page->charsetEdit()->isEnabled(), charset == "windows-1251");
    QCOMPARE(page->charsetEdit()->text(), charset == "windows-1251" ? charset : QString("kept"));
}

void TestTablePages::substitutionsStore_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("stored");

    QTest::newRow("pairs") << QStringList{"a|b", "c|d"} << R"((("a","b"),("c","d")))";
    QTest::newRow("empty replacement") << QStringList{"a|"} << R"((("a","")))";
    // An ordinary string, not a raw one. The tab is stored as a backslash and the letter t, and
    // the single backslash is doubled.
    QTest::newRow("escaped") << QStringList{"\"|&quot;", "\\|\t"} << "((\"\\\"\",\"&quot;\"),(\"\\\\\",\"\\t\"))";
}

void TestTablePages::substitutionsStore()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, stored);
    checkListStore(SettingsDialog::HtmlPage, sidSaveToHTMLAutoSubst, rows, stored, [&](SettingsFrame *page) {
        // The row "a|" comes back as "a|-", since an empty replacement gets no item on loading.
        // The copy is needed because replaceInStrings() changes the list it is called on.
        QCOMPARE(rowsOf(qobject_cast<HTMLSubstSettingsFrame *>(page)->table()),
                 QStringList(rows).replaceInStrings(QRegularExpression("\\|$"), "|-"));
    });

    // A From cell left empty keeps the dialog open.
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    auto *page = qobject_cast<HTMLSubstSettingsFrame *>(dialog.page(SettingsDialog::HtmlPage));
    // The valid rows come first and the faulty one last, so the check has to go through the whole
    // table to find it.
    fill(page->table(), QStringList(rows) << "|x");
    QVERIFY(!page->checkPage());
    QCOMPARE(boxTexts(), QStringList{"Error on \"HTML Subst\" page: Cell of first column cannot be empty."});
}

void TestTablePages::charsetChoiceEnabling()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    auto *page = qobject_cast<HTMLSubstSettingsFrame *>(dialog.page(SettingsDialog::HtmlPage));
    page->loadPage(FactoryValues);
    QVERIFY(!page->addCharsetBox()->isChecked());
    QVERIFY(!page->dataCharsetButton()->isEnabled() && !page->setCharsetButton()->isEnabled());
    QVERIFY(!page->charsetEdit()->isEnabled());
    // The box enables both buttons, but the data button is the one chosen, so the name field stays
    // disabled until the other button is checked.
    page->addCharsetBox()->setChecked(true);
    QVERIFY(page->dataCharsetButton()->isEnabled() && page->dataCharsetButton()->isChecked());
    QVERIFY(!page->charsetEdit()->isEnabled());
    page->setCharsetButton()->setChecked(true);
    QVERIFY(page->charsetEdit()->isEnabled());
    // The table keeps its two columns.
    page->table()->addColumn();
    page->table()->setCurrentCell(0, 1);
    page->table()->removeColumn();
    QCOMPARE(page->table()->columnCount(), 2);
}

void TestTablePages::charsetNameMustBeKnown_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    // The choice is "set" for a name typed in the field, "data" for the character set of the data,
    // and "off" for none.
    QTest::newRow("known name") << "set" << "windows-1251" << true;
    QTest::newRow("known in another case") << "set" << "utf-8" << true;
    QTest::newRow("an alias") << "set" << "latin1" << true;
    QTest::newRow("a quote after a known name") << "set" << "UTF-8\"" << false;
    QTest::newRow("markup") << "set" << "x\"><script>alert(1)</script>" << false;
    QTest::newRow("unknown") << "set" << "klingon" << false;
    QTest::newRow("empty") << "set" << "" << false;
    // A name that will not be written is not checked, so the same kind of text passes here and in
    // the next row.
    QTest::newRow("data set: the field is not used") << "data" << "x\"><b>" << true;
    QTest::newRow("no meta line") << "off" << "x\"><b>" << true;
}

// The name goes into the meta line of every HTML export: only a name of a
// character set passes.
void TestTablePages::charsetNameMustBeKnown()
{
    QFETCH(QString, choice);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    Fixture fixture;
    Settings settings;
    const std::unique_ptr<SettingsDialog> opened = openedDialog(settings);
    auto *page = qobject_cast<HTMLSubstSettingsFrame *>(opened->page(SettingsDialog::HtmlPage));
    // For "off" the set button is still checked below and the field filled, so only the box
    // decides that the name is ignored.
    page->addCharsetBox()->setChecked(choice != "off");
    (choice == "data" ? page->dataCharsetButton() : page->setCharsetButton())->setChecked(true);
    page->charsetEdit()->setText(name);
    // Saving closes the dialog only if the pages pass their checks; a refused name leaves it open
    // with one message.
    opened->saveAllButton()->click();
    QCOMPARE(!opened->isVisible(), accepted);
    QCOMPARE(boxTexts(), accepted ? QStringList()
                                  : QStringList{QString("Error on \"HTML Subst\" page: \"%1\" is not the name of a "
                                                        "character set.")
                                                    .arg(name)});
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QMR_TEST_MAIN(TestTablePages)
#include "tst_tablepages.moc"
