/*
 * Drives the table editor through real clicks, keys, actions and direct calls, and compares the
 * outcome as cell rows, titles, text, widths and the modified flag. A test builds its own fixture,
 * loads a text in which tabs part the cells and line feeds part the rows, makes a change and then
 * reads the table back. Expected rows are written with a bar between cells and a dash for an empty
 * cell. Many expectations follow what the user sees, so the tests convert between visual positions
 * and logical indexes whenever a header section may have been dragged. Tests that click or open a
 * cell editor show the window first, because both depend on visible widgets.
 */
#include "qmrtest.h"

#include "settingid.h"
#include "settings.h"
#include "tabletable.h"
#include "tabletableobject.h"
#include "tabletesthelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

using TableTest::rowsOf;
using TableTest::titlesOf;

namespace {

// A theme table in a window of its own, with fresh settings; no box shown before it counts.
struct Fixture
{
    // The order matters. The stored settings are reset before a Settings object is made, so
    // nothing set by an earlier test is carried over, and the header sets are stored before the
    // table gets the settings.
    explicit Fixture(const QString &headerSets = QString())
    {
        TableTest::registerKeyActions();
        QmrTest::env().resetSettings();
        settings = std::make_unique<Settings>();
        // An empty argument leaves the header list of the fresh settings untouched, which is how a
        // test asks for the factory set.
        if (!headerSets.isEmpty())
            settings->setTableHeaderList(headerSets);
        object = std::make_unique<TableObject>(&window, "MainTableEdit", &window);
        table = object->table();
        object->setSettings(settings.get());
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(object->widget());
        window.resize(600, 400);
        QmrTest::env().clearRecords();
    }

    // Header name and widths go in before the text, so they are already known when the text is
    // laid out. Widths are listed by column from the left; -1 stands for a column without a kept
    // width.
    void load(const QString &text, const QString &header = QString(), const QList<int> &widths = {})
    {
        object->setTableHeader(header, widths);
        object->setText(text);
    }

    // Returns false when the window is not exposed in time, so callers wrap it in QVERIFY and stop
    // there instead of clicking on a window that is not shown.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Clicks the title of the column at a visual position.
    void clickTitle(int position)
    {
        // The header's geometry calls take logical indexes, so the visual position is converted
        // first. The click lands in the middle of the section because a press near its edge would
        // start a resize instead of a title click.
        QHeaderView *header = table->horizontalHeader();
        const int column = header->logicalIndex(position);
        const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                           header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

    // The open cell editor; null when none is shown.
    QLineEdit *cellEditor() const
    {
        // Qt deletes a closed cell editor later, through the event loop, so a hidden one can still
        // be among the children. The visibility check skips it; it also means that nothing is
        // found while the window itself is hidden.
        const QList<QLineEdit *> editors = table->viewport()->findChildren<QLineEdit *>();
        for (QLineEdit *editor : editors) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    // Selects the cells of one column from firstRow to lastRow, both included. The old selection
    // is cleared first because setRangeSelected adds to what is already selected, and the
    // clipboard commands depend on exactly one cell being selected.
    void select(int firstRow, int column, int lastRow)
    {
        table->clearSelection();
        table->setRangeSelected(QTableWidgetSelectionRange(firstRow, column, lastRow, column), true);
    }

    // Members are destroyed in reverse order: the table object goes first, while the settings and
    // the window it was given still exist. Keep this order when adding members.
    TableTest::SettingsWindow window;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<TableObject> object;
    // Taken from the object in the constructor; the fixture does not delete it.
    Table *table = nullptr;
};

// Gives a braced list the exact type QList<int>, which the test columns and QCOMPARE require; a
// bare initializer list would not compile there.
QList<int> ints(std::initializer_list<int> values)
{
    return QList<int>(values);
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order of declaration. A slot ending
// in _data fills the table of rows for the slot of the same name, which then runs once for each
// row with a new fixture.
class TestTableTable : public QObject
{
    Q_OBJECT

private slots:
    void textRoundTrip_data();
    void textRoundTrip();
    void loadedRowsStayAsTheyAre();
    void titleClicksSort_data();
    void titleClicksSort();
    void cellsStayInTheirRowsAfterTitleClicks_data();
    void cellsStayInTheirRowsAfterTitleClicks();
    void widthsFollowTheVisualOrder_data();
    void widthsFollowTheVisualOrder();
    void automaticWidths();
    void sums_data();
    void sums();
    void headerSets_data();
    void headerSets();
    void settingsRequests_data();
    void settingsRequests();
    void editingCycle_data();
    void editingCycle();
    void aTooltipDoesNotEndAnEdit();
    void pasteNormalisesTheCell();
    void oneCellClipboard();
    void movesFollowTheVisualOrder();
    void rowAndColumnCommands_data();
    void rowAndColumnCommands();
    void positions_data();
    void positions();
    void relayoutKeepsStateAndCell();
    void appendKeepsWhatIsTyped();
    void restoreAndFix();
};

// Nine texts, each run against both table classes, so 18 rows in all. In "a\tb\t\n\tc" the first
// line has three cells, which makes the table three columns wide and pads the second line with an
// empty cell.
void TestTableTable::textRoundTrip_data()
{
    QTest::addColumn<bool>("themeTable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("rows");

    const struct
    {
        // The text written back differs from the text loaded in just two cases, those where a line
        // ends in a tab: trailing empty cells are dropped. A final line feed ends its row and does
        // not begin another, so "x\n" is one row, while "a\n\n" is two.
        const char *name;
        const char *text;
        const char *written;
        QStringList rows;
    } cases[] = {
        {"trailing empty cells are not written", "a\tb\t\n\tc", "a\tb\n\tc", {"a|b|-", "-|c|-"}},
        {"an empty last row keeps its line", "a\n\n", "a\n\n", {"a", "-"}},
        {"a final line feed is kept", "x\n", "x\n", {"x"}},
        {"an empty line is a row", "a\tb\n\nc\t", "a\tb\n\nc", {"a|b", "-|-", "c|-"}},
        {"the empty text is one empty cell", "", "", {"-"}},
        {"rows differ in length", "a\nb\tc\td", "a\nb\tc\td", {"a|-|-", "b|c|d"}},
        {"carriage returns stay in their cells", "a\r\tb\r\nc\r\n", "a\r\tb\r\nc\r\n", {"a\r|b\r", "c\r|-"}},
        {"quotes are text like any other", "\"a\"\t'b'\n\"c\"\"d\"\t\"", "\"a\"\t'b'\n\"c\"\"d\"\t\"",
         {"\"a\"|'b'", "\"c\"\"d\"|\""}},
        {"a lone carriage return is a cell", "\r\n\t\r", "\r\n\t\r", {"\r|-", "-|\r"}},
    };
    for (const auto &c : cases) {
        for (const bool theme : {false, true}) {
            // The table class goes into the row name, so a failure tells which of the two broke.
            QTest::addRow("%s (%s)", c.name, theme ? "theme table" : "base table")
                << theme << QString::fromUtf8(c.text) << QString::fromUtf8(c.written) << c.rows;
        }
    }
}

void TestTableTable::textRoundTrip()
{
    QFETCH(bool, themeTable);
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(QStringList, rows);

    Fixture f;
    // Declared after the fixture, so the base table is destroyed before the window it was given.
    std::unique_ptr<BaseTable> base;
    BaseTable *table = f.table;
    if (!themeTable) {
        base = std::make_unique<BaseTable>(&f.window, "base");
        table = base.get();
    }
    // The spy is attached before the load, so that a change signal sent by setText itself would be
    // counted. A load must leave the table unmodified and silent.
    QSignalSpy changes(table, &BaseTable::textChangedTRUE);
    table->setText(text);
    QCOMPARE(rowsOf(table), rows);
    QCOMPARE(table->text(), written);
    QCOMPARE(table->modifiedState(), 0);
    QCOMPARE(changes.count(), 0);

    // What was written reads back to the same text, and to the same cells
    // unless a column held nothing but trailing empty cells.
    table->setText(table->text());
    // For "a\tb\t\n\tc" the third column is not written, so the second reading has two columns and
    // its rows can't equal the first ones. That is why the cells are compared only when nothing
    // was dropped.
    QCOMPARE(table->text(), written);
    if (written == text)
        QCOMPARE(rowsOf(table), rows);
}

// Covers the way in that bypasses text parsing: rows are handed over as lists of cells. The table
// starts with a changed cell, so the load has to replace old contents and reset the modified state
// as well.
void TestTableTable::loadedRowsStayAsTheyAre()
{
    Fixture f;
    BaseTable table(&f.window, "pairs");
    table.setColumnCount(2);
    table.setHorizontalHeaderLabels({"From", "To"});
    table.setCellText(0, 0, QStringLiteral("old"));
    table.markModified();
    // Stored pairs may hold tabs and line breaks: a load keeps them.
    table.loadRows({{"\t", "&#9;"}, {"a\r\nb"}});
    // The entity stays as its four characters and is not turned into a tab, and the short second
    // row is padded with an empty cell.
    QCOMPARE(rowsOf(&table), (QStringList{"\t|&#9;", "a\r\nb|-"}));
    QCOMPARE(titlesOf(&table), (QStringList{"From", "To"}));
    QCOMPARE(table.modifiedState(), 0);
    // What the user puts in later is normalised.
    table.setCellText(1, 1, QStringLiteral("c\td"));
    QCOMPARE(table.cellText(1, 1), QStringLiteral("c d"));
    QVERIFY(table.isModified());
    // An empty list removes the rows but keeps the two columns.
    table.loadRows({});
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 2);
}

// Clicks are visual column positions, applied in order to the rows b 1, c 2, a 3.
void TestTableTable::titleClicksSort_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("one click sorts up") << ints({0}) << QStringList{"a|3", "b|1", "c|2"};
    QTest::newRow("two clicks sort down") << ints({0, 0}) << QStringList{"c|2", "b|1", "a|3"};
    // The third click does not bring back a, b, c: the rows stay as they were after the second.
    QTest::newRow("a second request up sorts down") << ints({0, 0, 0}) << QStringList{"c|2", "b|1", "a|3"};
    // Sorting by the second column gives 1, 2, 3, which puts the rows back in the order in which
    // they were loaded.
    QTest::newRow("another column sorts up") << ints({0, 1}) << QStringList{"b|1", "c|2", "a|3"};
}

void TestTableTable::titleClicksSort()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, sorted);

    Fixture f;
    QVERIFY(f.show());
    f.load(QStringLiteral("b\t1\nc\t2\na\t3"));
    // Attached after the load, so only signals caused by the clicks are counted.
    QSignalSpy changes(f.table, &BaseTable::textChangedTRUE);
    for (const int position : clicks)
        f.clickTitle(position);
    QCOMPARE(rowsOf(f.table), sorted);
    // The sorted rows are a change to keep.
    QVERIFY(f.table->isModified());
    QVERIFY(changes.count() > 0);
}

// After two clicks on the first column the rows stand as c, b, a. With sorting still active, a
// paste of "aa" over "c" would sink below "b"; the expected rows keep it on top, so a click must
// sort once and not leave the table sorting itself.
void TestTableTable::cellsStayInTheirRowsAfterTitleClicks_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("rows");

    const QStringList loaded{"z|9|last", "y|8|-", "x|7|first", "-|q|-"};
    QTest::newRow("the first text of a new table") << QList<int>() << "load" << loaded;
    QTest::newRow("a text loaded after one click") << ints({0}) << "load" << loaded;
    QTest::newRow("a text loaded after two clicks") << ints({0, 0}) << "load" << loaded;
    QTest::newRow("a text loaded after clicks on two columns") << ints({1, 0, 1}) << "load" << loaded;
    QTest::newRow("a paste into the sorted column") << ints({0, 0}) << "paste"
                                                    << QStringList{"aa|2|x", "b|1|-", "a|3|-"};
    QTest::newRow("a row moved down") << ints({0, 0}) << "move" << QStringList{"b|1|-", "c|2|x", "a|3|-"};
    QTest::newRow("an edit of the sorted column")
        << ints({0, 0}) << "edit" << QStringList{"a0|2|x", "b|1|-", "a|3|-"};
}

// While sorting is enabled, QTableWidget moves a row as soon as a cell in the sorted column is
// set, so cells written afterwards by row number would land in other rows. A load, paste, move or
// edit after title clicks must not suffer from that.
void TestTableTable::cellsStayInTheirRowsAfterTitleClicks()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QString, change);
    QFETCH(QStringList, rows);

    Fixture f;
    QVERIFY(f.show());
    f.load(QStringLiteral("b\t1\nc\t2\tx\na\t3"));
    for (const int position : clicks)
        f.clickTitle(position);
    // The cell meant is the top left one as seen, while item() and setCurrentCell() take logical
    // indexes, hence the conversion.
    const int top = f.table->verticalHeader()->logicalIndex(0);
    const int first = f.table->horizontalHeader()->logicalIndex(0);
    f.table->setCurrentCell(top, first);
    // A current cell alone is not a selection, and the paste case needs this one cell selected
    // too.
    f.select(top, first, top);
    if (change == QLatin1String("load")) {
        const QString unsorted = QStringLiteral("z\t9\tlast\ny\t8\nx\t7\tfirst\n\tq");
        f.load(unsorted);
        QCOMPARE(f.table->text(), unsorted);
        QCOMPARE(f.table->modifiedState(), 0);
    } else if (change == QLatin1String("paste")) {
        QApplication::clipboard()->setText(QStringLiteral("aa"));
        f.table->paste();
    } else if (change == QLatin1String("move")) {
        f.table->moveBelow();
    } else {
        // The edit case sets the item directly, without opening a cell editor.
        f.table->item(top, first)->setText(QStringLiteral("a0"));
    }
    QCOMPARE(rowsOf(f.table), rows);
}

// Expected widths are listed in visual order, with -1 for a column that has no kept width and with
// such columns left off at the end. So a column resized to 150 and dragged to the front gives just
// {150}.
void TestTableTable::widthsFollowTheVisualOrder_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("resized");     // the logical column the user widens to 150, -1 none
    QTest::addColumn<int>("dragFrom");    // a visual position dragged to the front, -1 none
    QTest::addColumn<bool>("removeFirst");
    QTest::addColumn<QList<int>>("widths");

    QTest::newRow("a resized column") << QList<int>() << 1 << -1 << false << ints({-1, 150});
    QTest::newRow("a resized column dragged to the front") << QList<int>() << 1 << 1 << false << ints({150});
    QTest::newRow("a kept width dragged aside") << ints({80}) << -1 << 1 << false << ints({-1, 80});
    // The first column has a stored 80 and the second is widened to 150. Dragging the second to
    // the front makes the list 150, 80: a width goes with its column, not with its position.
    QTest::newRow("a kept and a resized width swapped") << ints({80}) << 1 << 1 << false << ints({150, 80});
    QTest::newRow("the resized column removed") << QList<int>() << 0 << -1 << true << QList<int>();
    // With -1 and 90 stored, removing the first column moves the 90 to position 0.
    QTest::newRow("the column before a kept width removed") << ints({-1, 90}) << -1 << -1 << true << ints({90});
}

void TestTableTable::widthsFollowTheVisualOrder()
{
    QFETCH(QList<int>, stored);
    QFETCH(int, resized);
    QFETCH(int, dragFrom);
    QFETCH(bool, removeFirst);
    QFETCH(QList<int>, widths);

    Fixture f;
    f.load(QStringLiteral("alpha\tbeta\tgamma\none\ttwo\tthree"), QString(), stored);
    // The steps run as resize, drag, remove. The resize comes first because it names a logical
    // column, and the removal last because it looks up which column is in front after the drag.
    QHeaderView *header = f.table->horizontalHeader();
    if (resized >= 0)
        header->resizeSection(resized, 150);
    if (dragFrom >= 0)
        header->moveSection(dragFrom, 0);
    if (removeFirst) {
        f.table->setCurrentCell(0, header->logicalIndex(0));
        f.table->removeColumn();
    }
    QCOMPARE(f.table->columnsWidth(), widths);
    // A new layout of the same text keeps every width at its column.
    f.table->setTableFont(f.table->font());
    QCOMPARE(f.table->columnsWidth(), widths);
    // The list is by position but columnWidth() takes a logical index. Entries of -1 are skipped,
    // since such a column has whatever width the layout gives it.
    for (int position = 0; position < widths.size(); ++position) {
        if (widths.at(position) != -1)
            QCOMPARE(f.table->columnWidth(header->logicalIndex(position)), widths.at(position));
    }
}

// Columns without a kept width are sized by the table within a lower and an upper limit. The
// window is shown first, as the upper limit depends on the real width of the table.
void TestTableTable::automaticWidths()
{
    Fixture f;
    QVERIFY(f.show());
    f.load(QStringLiteral("a\tb\nc\td"));
    QHeaderView *header = f.table->horizontalHeader();
    // Short texts: at least the narrowest column.
    QVERIFY(f.table->columnWidth(0) >= 15);
    header->resizeSection(1, 140);
    QCOMPARE(f.table->columnsWidth(), ints({-1, 140}));
    // Setting a default width forgets the kept widths: the 140 from before is gone from the list.
    f.table->setDefaultSectionWidth(1);
    QCOMPARE(f.table->columnsWidth(), QList<int>());

    // Never wider than 98 percent of what the table shows.
    const QString wide(400, QLatin1Char('W'));
    f.load(wide + QStringLiteral("\tx"));
    const int visible = f.table->width() - f.table->verticalHeader()->width();
    // Integer division, so the limit can be slightly above 98 percent: with 560 visible pixels,
    // 560 / 50 is 11 and the column gets 549.
    QCOMPARE(f.table->columnWidth(0), visible - visible / 50);

    // The narrowing command stops short of the narrowest column.
    f.table->setCurrentCell(0, 1);
    // The command takes off 5 and must not go below 15. From 19 it would reach 14, so the width
    // stays; from 20 it reaches exactly 15, which is allowed.
    header->resizeSection(1, 19);
    f.table->decriseColumnWidth();
    QCOMPARE(f.table->columnWidth(1), 19);
    header->resizeSection(1, 20);
    f.table->decriseColumnWidth();
    QCOMPARE(f.table->columnWidth(1), 15);
}

// The first column picks how numbers are read: 0 takes a point or a comma as the decimal sign, 1
// only the point, 2 only the comma. In modes 1 and 2 the other sign groups digits and is dropped,
// so "1,5" is 15 in mode 1, and with 1234.5 the sum is 1249.5.
void TestTableTable::sums_data()
{
    QTest::addColumn<int>("decimalPoint");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("expression");

    QTest::newRow("point or comma") << 0 << QStringList{"1,5", "2", "-0.5"} << 3.0 << "1.5 + 2 - 0.5";
    // With both signs allowed, "1,234.5" holds two decimal signs and is skipped as text, leaving 2
    // + 4.
    QTest::newRow("point or comma: a grouped number is text")
        << 0 << QStringList{"1,234.5", "2", "4"} << 6.0 << "2 + 4";
    QTest::newRow("point only: commas group digits")
        << 1 << QStringList{"1,234.5", "1,5"} << 1249.5 << "1234.5 + 15";
    QTest::newRow("point only: two points are text") << 1 << QStringList{"1.2.3", "1", "2"} << 3.0 << "1 + 2";
    QTest::newRow("comma only: points group digits")
        << 2 << QStringList{"1.234,5", "1.5"} << 1249.5 << "1234.5 + 15";
    QTest::newRow("comma only: two commas are text") << 2 << QStringList{"1,2,3", "1", "2"} << 3.0 << "1 + 2";
    // A minus stays attached to the first number, while for later ones it becomes the operator
    // between the terms, as in "1.5 + 2 - 0.5".
    QTest::newRow("a negative first number") << 0 << QStringList{"-2", "3"} << 1.0 << "-2 + 3";
    QTest::newRow("blanks and exponents") << 0 << QStringList{" 2 ", "1e3"} << 1002.0 << "2 + 1000";
    // Common number parsers accept these words, and a single one would spoil the sum, so they have
    // to be treated as text.
    QTest::newRow("words that read as numbers") << 0 << QStringList{"Nan", "inf", "2", "3"} << 5.0 << "2 + 3";
    // The sum is still returned for a lone number, but the expression stays empty, and the action
    // goes by the expression.
    QTest::newRow("one number is no sum") << 0 << QStringList{"5", "x"} << 5.0 << "";
    QTest::newRow("empty cells are left out") << 0 << QStringList{"", "7", "", "1"} << 8.0 << "7 + 1";
}

void TestTableTable::sums()
{
    QFETCH(int, decimalPoint);
    QFETCH(QStringList, cells);
    QFETCH(double, sum);
    QFETCH(QString, expression);

    Fixture f;
    // The setting changes after the table was given its settings, so the table has to look it up
    // later than that.
    f.settings->setIValue(sidDecimalPoint, decimalPoint);
    // One cell to a line gives a single column, which is then selected from top to bottom.
    f.load(cells.join(QLatin1Char('\n')));
    f.select(0, 0, cells.size() - 1);
    QString made;
    QCOMPARE(f.table->sumOfSelected(&made), sum);
    QCOMPARE(made, expression);

    QAction *calc = EditorTest::action(f.table, QStringLiteral("TableCalcSum"));
    QVERIFY(calc);
    QCOMPARE(calc->isEnabled(), !expression.isEmpty());
    // A marker for the case without a sum: the action is disabled then, triggering it does
    // nothing, and the marker must still be on the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    calc->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             expression.isEmpty() ? QStringLiteral("before") : QString::number(sum, 'g', 6));
    QCOMPARE(EditorTest::shownBoxes(), QStringList());
}

// A set is a list whose first string is its name and whose other strings are the titles. Columns
// beyond the last title continue it as a series: "1" goes on as 2 and 3, "Sum" as Sum2 and Sum3.
void TestTableTable::headerSets_data()
{
    QTest::addColumn<QString>("sets");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("titles");

    // The name "Budget" occurs twice on purpose: the box must list it once, and the first set,
    // Item and Sum, is the one used.
    const QString budget = QStringLiteral("((\"\",\"1\"),(\"Budget\",\"Item\",\"Sum\"),(\"Bare\"),(\"Budget\",\"X\"))");
    QTest::newRow("factory set numbers the columns")
        << QString() << "" << "a\tb\tc" << "" << QStringList{""} << QStringList{"1", "2", "3"};
    QTest::newRow("a set's titles continue as a series")
        << budget << "Budget" << "a\tb\tc\td" << "Budget" << QStringList{"", "Budget", "Bare"}
        << QStringList{"Item", "Sum", "Sum2", "Sum3"};
    // The table grows to two columns for the two titles, yet the text read back is still "a",
    // because the added cell is empty and trailing.
    QTest::newRow("more titles than cells give empty columns")
        << budget << "Budget" << "a" << "Budget" << QStringList{"", "Budget", "Bare"} << QStringList{"Item", "Sum"};
    QTest::newRow("a set without titles numbers the columns")
        << budget << "Bare" << "a\tb" << "Bare" << QStringList{"", "Budget", "Bare"} << QStringList{"1", "2"};
    QTest::newRow("a name no set carries takes the empty name")
        << budget << "Gone" << "a\tb" << "" << QStringList{"", "Budget", "Bare"} << QStringList{"1", "2"};
    QTest::newRow("without a set of the empty name the box still shows it")
        << "((\"Pair\",\"L\",\"R\"))" << "Gone" << "a\tb\tc" << "" << QStringList{"", "Pair"}
        << QStringList{"1", "2", "3"};
}

void TestTableTable::headerSets()
{
    QFETCH(QString, sets);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shownName);
    QFETCH(QStringList, names);
    QFETCH(QStringList, titles);

    // The sets are passed to the constructor, so they are stored before the table sees its
    // settings.
    Fixture f(sets);
    f.load(text, name);
    QCOMPARE(f.table->headerName(), shownName);
    QStringList items;
    // The box is read item by item, so order and duplicates are checked along with the names.
    for (int i = 0; i < f.table->headerCombo()->count(); ++i)
        items << f.table->headerCombo()->itemText(i);
    QCOMPARE(items, names);
    QCOMPARE(titlesOf(f.table), titles);
    QCOMPARE(f.table->text(), text);

    // After a drag the titles stay where they are and the contents move under them.
    if (f.table->columnCount() > 1) {
        f.table->horizontalHeader()->moveSection(1, 0);
        QStringList moved = titles;
        for (QString &title : moved) {
            if (title.isEmpty())
                title = QStringLiteral(" ");
        }
        QCOMPARE(titlesOf(f.table), moved);
    }
}

// Starts from a table showing "Budget". The answers are used up one per dialog, true for accepted
// and false for cancelled, and the request count tells how many dialogs were opened.
void TestTableTable::settingsRequests_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("removeBudget");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("a known name asks nothing") << "Budget" << QList<bool>() << false << 0
                                               << QStringList{"Item", "Sum"};
    QTest::newRow("an unknown name asks, and a cancel keeps the box's set")
        << "Gone" << QList<bool>{false} << false << 1 << QStringList{"Item", "Sum"};
    QTest::newRow("an accepted dialog that keeps the box's set")
        << "Gone" << QList<bool>{true} << false << 1 << QStringList{"Item", "Sum"};
    // The dialog for "Gone" is accepted, but "Budget" was removed meanwhile, so there is no set to
    // go back to and a second request follows. Whatever its answer, the columns end up numbered.
    QTest::newRow("the box's set gone in the dialog asks once more")
        << "Gone" << QList<bool>{true, false} << true << 2 << QStringList{"1", "2"};
    QTest::newRow("the box's set gone, then the empty name accepted")
        << "Gone" << QList<bool>{true, true} << true << 2 << QStringList{"1", "2"};
}

void TestTableTable::settingsRequests()
{
    QFETCH(QString, picked);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, removeBudget);
    QFETCH(int, requests);
    QFETCH(QStringList, titles);

    Fixture f(QStringLiteral("((\"\",\"1\"),(\"Budget\",\"Item\",\"Sum\"))"));
    f.load(QStringLiteral("a\tb"), QStringLiteral("Budget"));
    // Answers are queued beforehand because the dialogs are requested inside headerChanged(),
    // which does not return until they are answered.
    for (const bool answer : answers)
        f.window.answers.enqueue(answer);
    if (removeBudget) {
        // Stands in for a user who deletes "Budget" in the dialog: only the set with the empty
        // name is left.
        f.window.whileShown = [&f] { f.settings->setTableHeaderList(QStringLiteral("((\"\",\"1\"))")); };
    }
    QSignalSpy changes(f.table, &BaseTable::textChangedTRUE);
    f.table->headerChanged(picked);
    QCOMPARE(f.window.requests, requests);
    QCOMPARE(titlesOf(f.table), titles);
    // Picking a header counts as a change in every case here, even when the dialog was cancelled
    // and the titles are the same as before.
    QVERIFY(f.table->isModified());
    QVERIFY(changes.count() > 0);

    // The settings command asks once; without an owner that has the dialog nothing is asked.
    f.window.requests = 0;
    EditorTest::action(f.table, QStringLiteral("TableSettings"))->trigger();
    QCOMPARE(f.window.requests, 1);
    // Neither a parent nor an owner: gotoSettings() has nobody to ask and must return without a
    // message box.
    Table lone(nullptr, "lone", nullptr);
    lone.gotoSettings();
    QCOMPARE(EditorTest::shownBoxes(), QStringList());
}

// An edit counts as a change only if the cell's text differs afterwards; opening and closing the
// editor on the same text leaves the table unmodified.
void TestTableTable::editingCycle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");   // null: the edit is closed by releasing Escape
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("modified");

    QTest::newRow("typing into an empty cell") << "a\t" << "x" << QStringList{"a|x"} << true;
    QTest::newRow("replacing a text") << "a\tb" << "c" << QStringList{"a|c"} << true;
    QTest::newRow("an empty cell left empty") << "a\t" << "" << QStringList{"a|-"} << false;
    QTest::newRow("Escape on an empty cell") << "a\t" << QString() << QStringList{"a|-"} << false;
    QTest::newRow("a text left as it was") << "a\tb" << "b" << QStringList{"a|b"} << false;
}

void TestTableTable::editingCycle()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QFETCH(bool, modified);

    Fixture f;
    QVERIFY(f.show());
    f.load(text);
    // Cells are solid until an edit is asked for.
    for (int column = 0; column < f.table->columnCount(); ++column) {
        // An empty cell may have no item at all, in which case there are no flags to look at.
        if (const QTableWidgetItem *cell = f.table->item(0, column))
            QVERIFY(!(cell->flags() & Qt::ItemIsEditable));
    }
    // Both signals write to one list, so the comparison below checks their order as well as their
    // number.
    QStringList events;
    QObject::connect(f.table, &BaseTable::startEdit, [&events](int row, int column) {
        events << QStringLiteral("start %1,%2").arg(row).arg(column);
    });
    QObject::connect(f.table, &BaseTable::endEdit, [&events] { events << QStringLiteral("end"); });

    f.table->setCurrentCell(0, 1);
    QTest::keyClick(f.table, Qt::Key_Space);
    QLineEdit *editor = f.cellEditor();
    QVERIFY(editor);
    QVERIFY(f.table->isEditing());
    // Tests for null, not for empty: an empty string is an edit too, in which insert() replaces
    // the selected text with nothing.
    if (typed.isNull()) {
        // The press goes to the editor, which closes on it; the release then reaches the table,
        // and that is where the edit is ended.
        QTest::keyPress(editor, Qt::Key_Escape);
        QTest::keyRelease(f.table, Qt::Key_Escape);
    } else {
        editor->selectAll();
        editor->insert(typed);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // The editor closes through the event loop, so the check waits for it instead of looking once.
    QTRY_VERIFY(!f.cellEditor());
    QCOMPARE(events, (QStringList{"start 0,1", "end"}));
    QVERIFY(!f.table->isEditing());
    QCOMPARE(rowsOf(f.table), rows);
    QCOMPARE(f.table->isModified(), modified);
    if (const QTableWidgetItem *cell = f.table->item(0, 1))
        QVERIFY(!(cell->flags() & Qt::ItemIsEditable));
}

// Calls the hover handler directly, with an item other than the one being edited. The editor has
// to stay open, and the typed text must still go to its own cell, with a single end signal for the
// whole edit.
void TestTableTable::aTooltipDoesNotEndAnEdit()
{
    Fixture f;
    QVERIFY(f.show());
    f.load(QStringLiteral("a\tb\nc\td"));
    QSignalSpy ends(f.table, &BaseTable::endEdit);
    f.table->doEditCell(0, 0);
    QVERIFY(f.cellEditor());
    // The pointer passes over another cell while the user types.
    f.table->_onItem(f.table->item(1, 1));
    QVERIFY(f.table->isEditing());
    QCOMPARE(ends.count(), 0);
    f.cellEditor()->selectAll();
    f.cellEditor()->insert(QStringLiteral("e"));
    QTest::keyClick(f.cellEditor(), Qt::Key_Return);
    QTRY_VERIFY(!f.cellEditor());
    QCOMPARE(ends.count(), 1);
    QCOMPARE(f.table->text(), QStringLiteral("e\tb\nc\td"));
}

// A tab or line break kept inside a cell would be read as a cell or row border the next time the
// text is loaded. The tab becomes one blank and the carriage return with its line feed also just
// one, so "x\ty\r\nz" turns into "x y z".
void TestTableTable::pasteNormalisesTheCell()
{
    Fixture f;
    f.load(QStringLiteral("a\tb"));
    f.table->setCurrentCell(0, 1);
    f.select(0, 1, 0);
    QApplication::clipboard()->setText(QStringLiteral("x\ty\r\nz"));
    f.table->paste();
    QCOMPARE(rowsOf(f.table), QStringList{"a|x y z"});
    QVERIFY(f.table->isModified());
}

// Cut, copy and paste work on one cell only. The marker "clip" shows that neither cut nor copy
// wrote to the clipboard, and the unchanged rows show that paste did not read from it.
void TestTableTable::oneCellClipboard()
{
    Fixture f;
    f.load(QStringLiteral("a\tb\nc\td"));
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    // Two cells with text: the clipboard commands leave everything alone.
    f.table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
    f.table->cut();
    f.table->copy();
    f.table->paste();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clip"));
    QCOMPARE(rowsOf(f.table), (QStringList{"a|b", "c|d"}));
    QVERIFY(!f.table->isModified());

    f.table->clearSelection();
    f.select(1, 1, 1);
    f.table->cut();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("d"));
    QCOMPARE(rowsOf(f.table), (QStringList{"a|b", "c|-"}));
    f.select(0, 0, 0);
    f.table->copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a"));
}

// Text and move commands must both go by the order on screen. A move takes the whole column or row
// along, so the second line is checked as well as the first.
void TestTableTable::movesFollowTheVisualOrder()
{
    Fixture f;
    f.load(QStringLiteral("a\tb\tc\n1\t2"));
    // The user drags the last column to the front: c a b.
    f.table->horizontalHeader()->moveSection(2, 0);
    // The second line had no third cell, so its empty cell is now in front and is written as a
    // leading tab.
    QCOMPARE(f.table->text(), QStringLiteral("c\ta\tb\n\t1\t2"));
    // "a" moves left as the user sees it, past "c".
    f.table->setCurrentCell(0, 0);
    f.table->moveLeft();
    QCOMPARE(f.table->text(), QStringLiteral("a\tc\tb\n1\t\t2"));
    // "a" is already at the left edge, so this move changes nothing.
    f.table->moveLeft();
    QCOMPARE(f.table->text(), QStringLiteral("a\tc\tb\n1\t\t2"));
    // Two steps take "a" from the left edge to the right one, past "c" and then "b".
    f.table->moveRight();
    f.table->moveRight();
    QCOMPARE(f.table->text(), QStringLiteral("c\tb\ta\n\t2\t1"));
    f.table->moveBelow();
    QCOMPARE(f.table->text(), QStringLiteral("\t2\t1\nc\tb\ta"));
    f.table->moveAbove();
    QCOMPARE(f.table->text(), QStringLiteral("c\tb\ta\n\t2\t1"));
    QVERIFY(f.table->isModified());
}

// The commands start from the cell "b", in row 0 and column 1. Inserting before or after the
// current cell makes the new row or column current, while appending at the end leaves the current
// cell where it was.
void TestTableTable::rowAndColumnCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QPoint>("current");   // column, row

    // The new last row is empty and has a line feed of its own, hence two at the end; with only
    // one, reading the text back would lose the row.
    QTest::newRow("add row") << "TableAddRow" << "a\tb\nc\td\n\n" << QStringList{"1", "2"} << QPoint(1, 0);
    QTest::newRow("add row before") << "TableAddRowBeforeCurrent" << "\na\tb\nc\td" << QStringList{"1", "2"}
                                    << QPoint(1, 0);
    QTest::newRow("add row after") << "TableAddRowAfterCurrent" << "a\tb\n\nc\td" << QStringList{"1", "2"}
                                   << QPoint(1, 1);
    QTest::newRow("remove row") << "TableRemoveRow" << "c\td" << QStringList{"1", "2"} << QPoint(1, 0);
    // A new last column holds only trailing empty cells, so the text does not show it; the third
    // title does.
    QTest::newRow("add column") << "TableAddColumn" << "a\tb\nc\td" << QStringList{"1", "2", "3"}
                                << QPoint(1, 0);
    QTest::newRow("add column before") << "TableAddColumnBeforeCurrent" << "a\t\tb\nc\t\td"
                                       << QStringList{"1", "2", "3"} << QPoint(1, 0);
    QTest::newRow("add column after") << "TableAddColumnAfterCurrent" << "a\tb\nc\td"
                                      << QStringList{"1", "2", "3"} << QPoint(2, 0);
    // The current column was the last one, so the current cell moves to the column that remains.
    QTest::newRow("remove column") << "TableRemoveColumn" << "a\nc" << QStringList{"1"} << QPoint(0, 0);
}

void TestTableTable::rowAndColumnCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    QFETCH(QPoint, current);

    Fixture f;
    f.load(QStringLiteral("a\tb\nc\td"));
    f.table->setCurrentCell(0, 1);
    QAction *action = EditorTest::action(f.table, command);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(f.table->text(), text);
    QCOMPARE(titlesOf(f.table), titles);
    QCOMPARE(QPoint(f.table->currentColumn(), f.table->currentRow()), current);
    QVERIFY(f.table->isModified());
    // The kept widths stay one per column.
    f.table->horizontalHeader()->resizeSection(f.table->columnCount() - 1, 77);
    QCOMPARE(f.table->columnsWidth().size(), f.table->columnCount());
}

// Positions count characters. In "ab\tc\nd" the tab is 2, "c" is 3, the line feed 4 and "d" 5, so
// 3 finds column 1 and 5 finds row 1, while the line feed belongs to no cell.
void TestTableTable::positions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPoint>("cell");   // column, row

    QTest::newRow("the first cell") << "ab\tc\nd" << 0 << true << QPoint(0, 0);
    QTest::newRow("after a tab") << "ab\tc\nd" << 3 << true << QPoint(1, 0);
    QTest::newRow("on the line feed of the first line") << "ab\tc\nd" << 4 << false << QPoint(-1, -1);
    QTest::newRow("the second line") << "ab\tc\nd" << 5 << true << QPoint(0, 1);
    // Position 5 is the very end of the text; no row begins after a final line feed, so nothing is
    // found.
    QTest::newRow("after the final line feed") << "ab\nd\n" << 5 << false << QPoint(-1, -1);
}

void TestTableTable::positions()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(bool, found);
    QFETCH(QPoint, cell);

    Fixture f;
    f.load(text);
    // Without a current cell beforehand, a failed search can be told from one that happens to pick
    // the first cell.
    f.table->setCurrentCell(-1, -1);
    QCOMPARE(f.object->selectText(position, 2), found);
    QCOMPARE(QPoint(f.table->currentColumn(), f.table->currentRow()), cell);
    // The position reported is the end of the requested range, start plus length, even when no
    // cell was found there.
    QCOMPARE(f.object->cursorPosition(), position + 2);

    f.load(QStringLiteral("a\tb\tc\nd\te\tf\ng\th\ti"));
    // setCursorPosition() counts cells row by row, not characters. A negative number goes to the
    // first cell, and 7 in a table of three columns is row 2, column 1, as 2 * 3 + 1 = 7.
    f.object->setCursorPosition(-5);
    QCOMPARE(QPoint(f.table->currentColumn(), f.table->currentRow()), QPoint(0, 0));
    f.object->setCursorPosition(7);
    QCOMPARE(QPoint(f.table->currentColumn(), f.table->currentRow()), QPoint(1, 2));
    QCOMPARE(f.table->currentCellIndex(), 7);
}

// A new layout fills the table again. It must start from the edited text and not the loaded one,
// and must not reset the modified state as an ordinary load does. Cell index 3 is row 1, column 1
// of two columns.
void TestTableTable::relayoutKeepsStateAndCell()
{
    Fixture f;
    f.load(QStringLiteral("a\tb\nc\td"));
    f.table->setCurrentCell(1, 1);
    f.table->item(0, 0)->setText(QStringLiteral("e"));
    QVERIFY(f.table->isModified());
    // Shown for the first time, the table lays its text out again at its size.
    QVERIFY(f.show());
    QVERIFY(f.table->isModified());
    QCOMPARE(f.table->currentCellIndex(), 3);
    QCOMPARE(f.table->text(), QStringLiteral("e\tb\nc\td"));
    QFont bigger = f.table->font();
    bigger.setPointSize(bigger.pointSize() + 4);
    f.object->setFont(bigger);
    QVERIFY(f.table->isModified());
    QCOMPARE(f.table->currentCellIndex(), 3);
    QCOMPARE(f.table->text(), QStringLiteral("e\tb\nc\td"));
}

// The typed text has to be taken into its cell before the line is added, otherwise filling the
// table again would lose it.
void TestTableTable::appendKeepsWhatIsTyped()
{
    Fixture f;
    QVERIFY(f.show());
    f.load(QStringLiteral("a\tb"));
    f.table->doEditCell(0, 1);
    QVERIFY(f.cellEditor());
    f.cellEditor()->selectAll();
    f.cellEditor()->insert(QStringLiteral("typed"));
    // A timing line arrives while the cell editor is still open.
    f.object->append(QStringLiteral("Timing is started at 09:05"));
    // The text had no final line feed, so one is put in before the new line. Where the text
    // already ends in one, as in the second half, none is added: "x\n" and "y" give "x\ny".
    QCOMPARE(f.object->text(), QStringLiteral("a\ttyped\nTiming is started at 09:05"));
    QVERIFY(f.table->isModified());

    f.load(QStringLiteral("x\n"));
    f.object->append(QStringLiteral("y"));
    QCOMPARE(f.object->text(), QStringLiteral("x\ny"));
}

// Restoring brings back the text last loaded or fixed and clears the modified state. Fixing makes
// the current text the new original, so the later "e" is undone while the "d" put in before it
// stays.
void TestTableTable::restoreAndFix()
{
    Fixture f;
    f.load(QStringLiteral("a\tb"));
    f.table->item(0, 0)->setText(QStringLiteral("c"));
    EditorTest::action(f.table, QStringLiteral("TableRestoreOriginalText"))->trigger();
    QCOMPARE(f.table->text(), QStringLiteral("a\tb"));
    QCOMPARE(f.table->modifiedState(), 0);
    f.table->item(0, 0)->setText(QStringLiteral("d"));
    EditorTest::action(f.table, QStringLiteral("TableFixText"))->trigger();
    f.table->item(0, 1)->setText(QStringLiteral("e"));
    f.table->restoreOriginalText();
    QCOMPARE(f.table->text(), QStringLiteral("d\tb"));
}

// The class is defined in a .cpp file, so the code moc generates for it must be included here,
// after the definition.
QMR_TEST_MAIN(TestTableTable)
#include "tst_tabletable.moc"
