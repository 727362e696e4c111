/*
 * Checks two free functions: tableTextToRows(), which splits text into rows at line feeds and
 * cells at tabs, and nextHeaderTitle(), which derives the title that follows a given one. The
 * first changes its list arguments in place, so the tests read those lists after the call. The
 * test slots share the functions' names, and the leading :: is needed to reach the functions from
 * inside the class.
 */
#include "qmrtest.h"

#include "tabletext.h"

class TestTableText : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void tableTextToRows_data();
    void tableTextToRows();
    void emptyTitlesAreReported();
    void nextHeaderTitle_data();
    void nextHeaderTitle();
};

void TestTableText::tableTextToRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("filledTitles");
    QTest::addColumn<QList<int>>("widths");
    // rows: the cells joined by "|", the rows by "/".
    QTest::newRow("two rows of two cells") << "a\tb\nc\td" << QStringList{"A", "B"} << "a|b/c|d"
                                           << QStringList{"A", "B"} << QList<int>{40, -1};
    // Four cells meet one title, so three titles are added by counting on from Col9, each with a
    // width of -1.
    QTest::newRow("titles filled up to the widest row")
        << "a\tb\tc\td" << QStringList{"Col9"} << "a|b|c|d" << QStringList{"Col9", "Col10", "Col11", "Col12"}
        << QList<int>{40, -1, -1, -1};
    QTest::newRow("a final line feed starts no row") << "a\n" << QStringList{"1"} << "a" << QStringList{"1"}
                                                     << QList<int>{40};
    QTest::newRow("an empty line is a row of one empty cell") << "a\n\nb" << QStringList{"1"} << "a//b"
                                                              << QStringList{"1"} << QList<int>{40};
    QTest::newRow("an empty text has no rows") << "" << QStringList{"1"} << "" << QStringList{"1"} << QList<int>{40};
    // Widths follow the cells and not the titles: one cell leaves the single width as it is,
    // although there are three titles.
    QTest::newRow("more titles than cells stay") << "a" << QStringList{"A", "B", "C"} << "a"
                                                 << QStringList{"A", "B", "C"} << QList<int>{40};
}

void TestTableText::tableTextToRows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    QFETCH(QString, rows);
    QFETCH(QStringList, filledTitles);
    QFETCH(QList<int>, widths);
    // Filled beforehand to show that new rows are appended and earlier ones stay.
    QList<QStringList> read = {{"kept"}};
    QList<int> columnWidths = {40};
    ::tableTextToRows(text, read, titles, columnWidths);
    QCOMPARE(read.takeFirst(), QStringList{"kept"});
    QStringList joined;
    for (const QStringList &row : qAsConst(read))
        joined.append(row.join(QLatin1Char('|')));
    QCOMPARE(joined.join(QLatin1Char('/')), rows);
    QCOMPARE(titles, filledTitles);
    QCOMPARE(columnWidths, widths);
}

void TestTableText::emptyTitlesAreReported()
{
    QList<QStringList> rows;
    QStringList titles;
    QList<int> widths;
    ::tableTextToRows(QStringLiteral("a\tb"), rows, titles, widths);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    // Without a title to count on from, none is made up; the call shows one box.
    QVERIFY(titles.isEmpty());
}

void TestTableText::nextHeaderTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("next");
    QTest::newRow("a number") << "1" << "2";
    QTest::newRow("a trailing number") << "Col9" << "Col10";
    QTest::newRow("leading zeros go") << "x007" << "x8";
    QTest::newRow("no number") << "Name" << "Name2";
    QTest::newRow("a number inside") << "2nd" << "2nd2";
    // The digits exceed a 64-bit integer, so they are kept as plain text and a 2 is appended, as
    // for a title without a number.
    QTest::newRow("too long a number") << "n99999999999999999999" << "n999999999999999999992";
    QTest::newRow("empty") << "" << "2";
}

void TestTableText::nextHeaderTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, next);
    QCOMPARE(::nextHeaderTitle(title), next);
}

QMR_TEST_MAIN(TestTableText)
#include "tst_tabletext.moc"
