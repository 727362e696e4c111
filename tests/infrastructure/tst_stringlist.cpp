/*
 * Tests the StringList class by building a list from a QStringList, running an operation on it and
 * reading the items back for QCOMPARE. The helpers listOf and itemsOf do both translations through
 * append, count and at, so a defect in one of those shows up in many tests at once. Most tests are
 * table driven: a _data slot fills in rows and Qt Test runs the slot of the same name once for
 * each row. Every slot builds its own lists, so the tests share no state and need no order.
 */
#include "qmrtest.h"

#include "stringlist.h"

namespace {

QStringList itemsOf(const StringList &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.at(i));
    return items;
}

StringList listOf(const QStringList &items)
{
    // Appending keeps the order, so an item's position in the literal is also its index in the
    // list. Duplicates and empty strings are appended like other items.
    StringList list;
    for (const QString &item : items)
        list.append(item);
    return list;
}

} // namespace

class TestStringList : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void indexOf_data();
    void indexOf();
    void editsReturnIndexes();
    void removeAt_data();
    void removeAt();
    void moveToFront_data();
    void moveToFront();
    void split_data();
    void split();
    void concat_data();
    void concat();
    void concatThenSplitRoundTrips_data();
    void concatThenSplitRoundTrips();
    void copiesAreIndependent();
};

void TestStringList::construction()
{
    QCOMPARE(StringList().count(), 0);
    const StringList one(QStringLiteral("only"));
    QCOMPARE(itemsOf(one), QStringList{QStringLiteral("only")});
}

void TestStringList::indexOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("expected");

    // The list is a, B, c, a, b.
    QTest::newRow("forward from start") << "a" << 0 << false << 0;
    // The start index is inclusive: from 1 the "a" at 0 is passed over and the one at 3 is found,
    // while from 3 that same item still matches.
    QTest::newRow("forward skips earlier items") << "a" << 1 << false << 3;
    QTest::newRow("forward from the match itself") << "a" << 3 << false << 3;
    QTest::newRow("forward past the last match") << "a" << 4 << false << -1;
    QTest::newRow("backward from the end") << "a" << 4 << true << 3;
    QTest::newRow("backward from before the last") << "a" << 2 << true << 0;
    QTest::newRow("backward includes from") << "c" << 2 << true << 2;
    QTest::newRow("backward stops at 0") << "c" << 1 << true << -1;
    QTest::newRow("case-sensitive forward") << "b" << 0 << false << 4;
    QTest::newRow("case-sensitive backward") << "B" << 4 << true << 1;
    QTest::newRow("absent") << "z" << 0 << false << -1;
    // An index of 99 on five items leaves nothing to look at going forward, but a backward search
    // starts at the last item, so the next row finds "b" at 4.
    QTest::newRow("from beyond the end forward") << "a" << 99 << false << -1;
    QTest::newRow("from beyond the end backward") << "b" << 99 << true << 4;
    QTest::newRow("negative from backward") << "a" << -1 << true << -1;
}

void TestStringList::indexOf()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(bool, backward);
    QFETCH(int, expected);

    const StringList list = listOf({"a", "B", "c", "a", "b"});
    QCOMPARE(list.indexOf(text, from, backward), expected);
}

// Each expected index depends on the edits before it, so the steps can't be reordered. The list
// grows as b; b,d; a,b,d; then "c" goes after index 1 and lands at 2, and "e" goes after the last
// item, 3, and lands at 4.
void TestStringList::editsReturnIndexes()
{
    StringList list;
    QCOMPARE(list.append("b"), 0);
    QCOMPARE(list.append("d"), 1);
    QCOMPARE(list.prepend("a"), 0);
    QCOMPARE(list.insertAfter("c", 1), 2);
    QCOMPARE(list.insertAfter("e", 3), 4);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(itemsOf(list), (QStringList{"a", "b", "c", "d", "e"}));
    list.setAt("C", 2);
    QCOMPARE(itemsOf(list), (QStringList{"a", "b", "C", "d", "e"}));
    // A second "a" gets a new index at the end, since append does not look for an equal item.
    QCOMPARE(list.append("a"), 5);
}

// The result is the given index minus one, even when nothing is removed: 3 gives 2 and -1 gives
// -2. A loop that removes items and then increments the returned index therefore lands on the item
// that moved into the gap.
void TestStringList::removeAt_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("first") << 0 << -1 << QStringList{"b", "c"};
    QTest::newRow("middle") << 1 << 0 << QStringList{"a", "c"};
    QTest::newRow("last") << 2 << 1 << QStringList{"a", "b"};
    QTest::newRow("past the end") << 3 << 2 << QStringList{"a", "b", "c"};
    QTest::newRow("negative") << -1 << -2 << QStringList{"a", "b", "c"};
}

void TestStringList::removeAt()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    QFETCH(QStringList, after);

    StringList list = listOf({"a", "b", "c"});
    QCOMPARE(list.removeAt(index), expected);
    QCOMPARE(itemsOf(list), after);
}

void TestStringList::moveToFront_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("three copies leave one") << QStringList{"x", "a", "x", "b", "x"} << "x"
                                            << QStringList{"x", "a", "b"};
    // Two neighbouring copies show that removing one does not make the search step over the next,
    // which has just moved into its place.
    QTest::newRow("adjacent copies") << QStringList{"a", "x", "x"} << "x" << QStringList{"x", "a"};
    QTest::newRow("absent text is added") << QStringList{"a", "b"} << "new" << QStringList{"new", "a", "b"};
    QTest::newRow("empty list") << QStringList() << "a" << QStringList{"a"};
    // Copies are matched with case, so "X" stays and is only pushed back by one.
    QTest::newRow("other case kept") << QStringList{"X", "x"} << "x" << QStringList{"x", "X"};
}

void TestStringList::moveToFront()
{
    QFETCH(QStringList, before);
    QFETCH(QString, text);
    QFETCH(QStringList, after);

    StringList list = listOf(before);
    list.moveToFront(text);
    QCOMPARE(itemsOf(list), after);
}

// A separator ends an item, so nothing is added after a final one, while a leading or doubled
// separator yields an empty item. The separator is matched without regard to case, unlike the text
// in indexOf.
void TestStringList::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("plain") << "a,b,c" << "," << QStringList{"a", "b", "c"};
    QTest::newRow("ends with separator") << "a,b," << "," << QStringList{"a", "b"};
    QTest::newRow("starts with separator") << ",a" << "," << QStringList{"", "a"};
    QTest::newRow("adjacent separators") << "a,,b" << "," << QStringList{"a", "", "b"};
    QTest::newRow("comma is only comma") << "a;b.c" << "," << QStringList{"a;b.c"};
    QTest::newRow("letter separator either case") << "1x2X3" << "x" << QStringList{"1", "2", "3"};
    QTest::newRow("longer separator ignoring case") << "oneENDtwoendthree" << "End"
                                                   << QStringList{"one", "two", "three"};
    QTest::newRow("line feeds") << "first\nsecond\n" << "\n" << QStringList{"first", "second"};
    // The empty text before the comma counts as an item and the empty rest after it does not,
    // which gives one item. Empty text gives none.
    QTest::newRow("only the separator") << "," << "," << QStringList{""};
    QTest::newRow("empty text") << "" << "," << QStringList();
    QTest::newRow("empty separator keeps the text whole") << "abc" << "" << QStringList{"abc"};
}

void TestStringList::split()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, expected);

    // The list starts with items to show that split replaces the old content instead of adding to
    // it.
    StringList list = listOf({"old", "items"});
    list.split(text, separator);
    QCOMPARE(itemsOf(list), expected);
}

void TestStringList::concat_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty list") << QStringList() << "";
    QTest::newRow("one item") << QStringList{"a"} << "a\n";
    // Each item is followed by the separator, so the empty middle item contributes a bare line
    // feed.
    QTest::newRow("last item followed too") << QStringList{"a", "", "b"} << "a\n\nb\n";
}

void TestStringList::concat()
{
    QFETCH(QStringList, items);
    QFETCH(QString, expected);

    QCOMPARE(listOf(items).concat("\n"), expected);
}

void TestStringList::concatThenSplitRoundTrips_data()
{
    QTest::addColumn<QStringList>("items");

    QTest::newRow("several") << QStringList{"alpha", "", "gamma"};
    QTest::newRow("one") << QStringList{"only"};
    QTest::newRow("none") << QStringList();
}

void TestStringList::concatThenSplitRoundTrips()
{
    QFETCH(QStringList, items);

    StringList back;
    // The first row becomes "alpha<sep><sep>gamma<sep>". Splitting restores three items because
    // the final separator adds none, and "<SEP>" matches because case is ignored. Items that
    // contain the separator would not survive this trip.
    back.split(listOf(items).concat("<sep>"), "<SEP>");
    QCOMPARE(itemsOf(back), items);
}

void TestStringList::copiesAreIndependent()
{
    StringList original = listOf({"a", "b"});
    StringList copy = original;
    // One edit overwrites a shared position and the next one grows the list, so the original would
    // show either change if the two lists used the same storage.
    copy.setAt("changed", 0);
    copy.append("c");
    QCOMPARE(itemsOf(original), (QStringList{"a", "b"}));
    QCOMPARE(itemsOf(copy), (QStringList{"changed", "b", "c"}));
}

// The moc file is included below because the Q_OBJECT class is declared in a .cpp file. Without it
// the meta-object code would be missing when linking.
QMR_TEST_MAIN(TestStringList)
#include "tst_stringlist.moc"
