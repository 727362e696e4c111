/*
 * Checks how themes remember a table layout and how the named header sets in the settings are
 * found, merged and renamed. A theme's record holds the name of a header set and the column
 * widths; the name leads to a set in the settings, and the set gives the column titles. A link has
 * no record of its own and goes through its mark. Sets are written as text in which a list holds
 * the set's name first and its titles after it. The tests mostly start from Fixture, which makes
 * fresh settings and a small tree.
 */
#include "qmrtest.h"

#include "documenttable.h"
#include "documenttesthelpers.h"
#include "settings.h"
#include "stringtree.h"

using namespace DocTest;

namespace {

// A document with settings: root: T (a table, mark 1), L (a link to T), P (plain).
struct Fixture
{
    // The settings are made before the document, which receives a plain pointer to them.
    Fixture()
        : settings(freshSettings())
        , doc(nullptr, nullptr, settings.get())
    {
        t = appendTheme(doc, doc.root(), QStringLiteral("T"));
        // Setting the type is what gives T its record; nothing else in the constructor touches
        // table data.
        t->setInt(QuillItem::colTypeFlags, TextTable);
        l = appendTheme(doc, doc.root(), QStringLiteral("L"));
        p = appendTheme(doc, doc.root(), QStringLiteral("P"));
        registerAs(doc, t, 1);
        registerAs(doc, l, -1);
    }
    // Resets the stored settings before reading them, so that nothing written by an earlier test
    // gets in.
    static std::unique_ptr<Settings> freshSettings()
    {
        QmrTest::env().resetSettings();
        return std::make_unique<Settings>();
    }
    // setTableHeaderList() returns an error text, empty on success. A failing comparison leaves
    // just this helper: the test goes on, but counts as failed.
    void setHeaders(const QString &text) { QCOMPARE(settings->setTableHeaderList(text), QString()); }
    QString headers() const { return stringTreeToText(settings->listValue(sidTableHeader)); }

    // Has to stay declared ahead of doc: members are built in this order and destroyed in reverse,
    // so the settings outlive the document that points to them.
    std::unique_ptr<Settings> settings;
    QuillData doc;
    QuillItem *t, *l, *p;
};

// An editor's table reduced to the two values that tableLayoutChanged() compares with a theme's
// record.
class FakeTable : public DocumentTable
{
public:
    QString headerName() const override { return header; }
    QList<int> columnsWidth() const override { return widths; }
    QString header;
    QList<int> widths;
};

} // namespace

class TestQuillDataTables : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void aNewTableHasAnEmptyRecord();
    void aLinkUsesItsMarksRecord();
    void widthsOfAThemeWithoutRecordAreReported();
    void tableLayoutChanged_data();
    void tableLayoutChanged();
    void tableHeaderColumns_data();
    void tableHeaderColumns();
    void tableHeaderColumnsOfAThemeWithoutRecord();
    void withoutSettingsThereAreNoSets();
    void mergeTableHeaders_data();
    void mergeTableHeaders();
    void exchangeTableHeader_data();
    void exchangeTableHeader();
};

void TestQuillDataTables::aNewTableHasAnEmptyRecord()
{
    Fixture f;
    QVERIFY(f.t->hasTableData());
    QCOMPARE(f.doc.tableHeader(f.t), QString(""));
    QCOMPARE(f.doc.tableColumnsWidth(f.t), QList<int>());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataTables::aLinkUsesItsMarksRecord()
{
    Fixture f;
    // Both values are written through the link and must arrive in the mark's record, without the
    // link getting one.
    f.doc.setTableHeader(f.l, QStringLiteral("Costs"));
    f.doc.setTableColumnsWidth(f.l, {40, -1, 80});
    QCOMPARE(f.t->tableHeader(), QString("Costs"));
    QCOMPARE(f.t->tableColumnsWidth(), (QList<int>{40, -1, 80}));
    QVERIFY(!f.l->hasTableData());
    QCOMPARE(f.doc.tableHeader(f.l), QString("Costs"));
    QCOMPARE(f.doc.tableColumnsWidth(f.l), (QList<int>{40, -1, 80}));
}

void TestQuillDataTables::widthsOfAThemeWithoutRecordAreReported()
{
    Fixture f;
    // P has no record, so the answer is an empty list and one box. The box count is taken before
    // the call with null, which also gives an empty list.
    QCOMPARE(f.doc.tableColumnsWidth(f.p), QList<int>());
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(f.doc.tableColumnsWidth(nullptr), QList<int>());
}

// The record holds "Costs" with the widths 40 and -1; the rows below differ from it in one respect
// at a time.
void TestQuillDataTables::tableLayoutChanged_data()
{
    QTest::addColumn<QString>("editorHeader");
    QTest::addColumn<QList<int>>("editorWidths");
    QTest::addColumn<bool>("changed");
    QTest::newRow("the same") << "Costs" << QList<int>{40, -1} << false;
    QTest::newRow("another header set") << "Other" << QList<int>{40, -1} << true;
    QTest::newRow("another width") << "Costs" << QList<int>{40, 50} << true;
    // The shared columns agree, so the number of columns has to be compared as well.
    QTest::newRow("one column more") << "Costs" << QList<int>{40, -1, -1} << true;
    QTest::newRow("one column less") << "Costs" << QList<int>{40} << true;
}

void TestQuillDataTables::tableLayoutChanged()
{
    QFETCH(QString, editorHeader);
    QFETCH(QList<int>, editorWidths);
    QFETCH(bool, changed);
    Fixture f;
    f.doc.setTableHeader(f.t, QStringLiteral("Costs"));
    f.doc.setTableColumnsWidth(f.t, {40, -1});
    FakeTable table;
    table.header = editorHeader;
    table.widths = editorWidths;
    // The link is passed while the record belongs to T, so the comparison has to go through the
    // mark. Without a table there is nothing to compare, and the answer is false.
    QCOMPARE(f.doc.tableLayoutChanged(f.l, &table), changed);
    QCOMPARE(f.doc.tableLayoutChanged(f.t, nullptr), false);
}

void TestQuillDataTables::tableHeaderColumns_data()
{
    QTest::addColumn<QString>("sets");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("found");
    // "Costs" and "costs" are separate sets, "Blank" starts with an empty title and "Bare" has
    // just its name.
    const QString sets = "((\"\",\"1\"),(\"Costs\",\"Item\",\"Sum\"),(\"costs\",\"x\"),(\"Blank\",\"\",\"b\"),(\"Bare\"))";
    QTest::newRow("a set by its name") << sets << "Costs" << QStringList{"Item", "Sum"} << true;
    QTest::newRow("names are compared exactly") << sets << "costs" << QStringList{"x"} << true;
    QTest::newRow("the empty name") << sets << "" << QStringList{"1"} << true;
    QTest::newRow("no such set") << sets << "Other" << QStringList{"1"} << false;
    // An empty first title makes the set unusable even though a second title, "b", follows.
    QTest::newRow("a set whose first title is empty") << sets << "Blank" << QStringList{"1"} << false;
    QTest::newRow("a set without titles") << sets << "Bare" << QStringList{"1"} << false;
}

void TestQuillDataTables::tableHeaderColumns()
{
    QFETCH(QString, sets);
    QFETCH(QString, name);
    QFETCH(QStringList, columns);
    QFETCH(bool, found);
    Fixture f;
    f.setHeaders(sets);
    // The stale entry shows that the list is replaced rather than added to, also when the set is
    // not found.
    QStringList list = {"stale"};
    QCOMPARE(f.doc.tableHeaderColumns(list, name), found);
    QCOMPARE(list, columns);
}

void TestQuillDataTables::tableHeaderColumnsOfAThemeWithoutRecord()
{
    Fixture f;
    f.setHeaders("((\"\",\"First\",\"Second\"),(\"Costs\",\"Item\"))");
    QStringList list;
    // A theme without a record reads the set without a name.
    QVERIFY(f.doc.tableHeaderColumnsOf(list, f.p));
    QCOMPARE(list, (QStringList{"First", "Second"}));
    f.doc.setTableHeader(f.t, QStringLiteral("Costs"));
    // The path is L, its mark T, the name "Costs" in T's record and then the set with that name.
    // The two titles left from the first call must be gone.
    QVERIFY(f.doc.tableHeaderColumnsOf(list, f.l));
    QCOMPARE(list, QStringList{"Item"});
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// A document without settings must cope with a null pointer: no set is found, the list falls back
// to the single title "1", and merging does nothing.
void TestQuillDataTables::withoutSettingsThereAreNoSets()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QCOMPARE(doc.findTableHeader(QString()), nullptr);
    QStringList list;
    QVERIFY(!doc.tableHeaderColumns(list, QString()));
    QCOMPARE(list, QStringList{"1"});
    doc.mergeTableHeaders("((\"A\",\"a\"))");
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataTables::mergeTableHeaders_data()
{
    QTest::addColumn<QString>("sets");
    QTest::addColumn<QString>("fromFile");
    QTest::addColumn<QString>("merged");
    // A and B are new and end up as A, B, X, Y. Putting them in front one by one in file order
    // would give B, A instead.
    QTest::newRow("new sets go to the front in the file's order")
        << "((\"X\",\"1\"),(\"Y\",\"1\"))" << "((\"A\",\"a\"),(\"B\",\"b\"))"
        << "((\"A\",\"a\"),(\"B\",\"b\"),(\"X\",\"1\"),(\"Y\",\"1\"))";
    // Empty titles at the end do not count when sets are compared, and the set already known keeps
    // its own number of columns. The next row has it the other way round.
    QTest::newRow("extra empty columns make no new set")
        << "((\"A\",\"x\",\"y\"))" << "((\"A\",\"x\",\"y\",\"\",\"\"))" << "((\"A\",\"x\",\"y\"))";
    QTest::newRow("fewer columns, the rest empty, make no new set")
        << "((\"A\",\"x\",\"\"))" << "((\"A\",\"x\"))" << "((\"A\",\"x\",\"\"))";
    // The same name with other titles is another set, so both stay and the file's one stands in
    // front.
    QTest::newRow("another title makes a new set")
        << "((\"A\",\"x\"))" << "((\"A\",\"z\"))" << "((\"A\",\"z\"),(\"A\",\"x\"))";
    QTest::newRow("a known set among new ones")
        << "((\"X\",\"1\"))" << "((\"A\",\"a\"),(\"X\",\"1\"),(\"B\",\"b\"))"
        << "((\"A\",\"a\"),(\"B\",\"b\"),(\"X\",\"1\"))";
    // Behind the C++ escapes the name is Q followed by a quote and the title is a, a backslash and
    // b. They must survive reading and writing unchanged.
    QTest::newRow("titles with quotes and backslashes")
        << "((\"X\",\"1\"))" << "((\"Q\\\"\",\"a\\\\b\"))" << "((\"Q\\\"\",\"a\\\\b\"),(\"X\",\"1\"))";
    // The entry is a bare string and not a list, so it has no titles to compare or add.
    QTest::newRow("an entry without titles is no set") << "((\"X\",\"1\"))" << "(\"A\")" << "((\"X\",\"1\"))";
    // The outer closing bracket is absent, so the text cannot be read as a list. The settings stay
    // as they are and no box appears.
    QTest::newRow("an unreadable text changes nothing")
        << "((\"X\",\"1\"))" << "((\"A\",\"a\")" << "((\"X\",\"1\"))";
    QTest::newRow("an empty text changes nothing") << "((\"X\",\"1\"))" << "" << "((\"X\",\"1\"))";
}

void TestQuillDataTables::mergeTableHeaders()
{
    QFETCH(QString, sets);
    QFETCH(QString, fromFile);
    QFETCH(QString, merged);
    Fixture f;
    f.setHeaders(sets);
    f.doc.mergeTableHeaders(fromFile);
    QCOMPARE(f.headers(), merged);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataTables::exchangeTableHeader_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("headers");
    // Headers of T, C (under P) and D (under P, a record without the name).
    QTest::newRow("the whole tree") << "Old" << "New" << "" << "New New Other";
    QTest::newRow("one branch") << "Old" << "New" << "P" << "Old New Other";
    // L leads to T, so T is renamed, while C lies outside that branch and keeps "Old".
    QTest::newRow("through a link to its mark") << "Old" << "New" << "L" << "New Old Other";
    // An empty name on either side turns the call into nothing; it does not act on tables without
    // a header name, nor clear a name.
    QTest::newRow("an empty old name") << "" << "New" << "" << "Old Old Other";
    QTest::newRow("an empty new name") << "Old" << "" << "" << "Old Old Other";
}

void TestQuillDataTables::exchangeTableHeader()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, branch);
    QFETCH(QString, headers);
    Fixture f;
    // C and D are not given the TextTable type here; setTableHeader() alone is enough for them to
    // hold a name.
    QuillItem *c = appendTheme(f.doc, f.p, QStringLiteral("C"));
    QuillItem *d = appendTheme(f.doc, f.p, QStringLiteral("D"));
    f.doc.setTableHeader(f.t, QStringLiteral("Old"));
    f.doc.setTableHeader(c, QStringLiteral("Old"));
    f.doc.setTableHeader(d, QStringLiteral("Other"));
    // No branch means a null pointer, which stands for the whole tree.
    f.doc.exchangeTableHeader(from, to, branch.isEmpty() ? nullptr : findByName(f.doc, branch), 0);
    QCOMPARE(QStringList({f.t->tableHeader(), c->tableHeader(), d->tableHeader()}).join(QLatin1Char(' ')), headers);
    // Renaming passes through the link without leaving a record on it.
    QVERIFY(!f.l->hasTableData());
}

QMR_TEST_MAIN(TestQuillDataTables)
#include "tst_quilldatatables.moc"
