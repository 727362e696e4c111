/*
 * Checks the searches for a 16-bit code unit, and the counting of such units, against lists of
 * known positions. Each row builds a text of plain letters with marks at chosen places. Three
 * searches walk it from hit to hit until they return its length, and all three have to give the
 * same positions. The rows put marks and starting points at the edges of blocks, smaller steps and
 * the tail.
 */
#include "qmrtest.h"

#include "codeunitscan.h"

namespace {

bool isMark(ushort unit)
{
    return unit == '#';
}

// A text of the given length with marks at the given positions.
QString markedText(int length, const QList<int> &marks)
{
    QString text(length, QLatin1Char('a'));
    for (const int at : marks)
        text[at] = QLatin1Char('#');
    return text;
}

} // namespace

class TestCodeUnitScan : public QObject
{
    Q_OBJECT

private slots:
    void findsEveryUnitAroundTheBlocks_data();
    void findsEveryUnitAroundTheBlocks();
    void countsAroundTheBlocks_data();
    void countsAroundTheBlocks();
};

void TestCodeUnitScan::findsEveryUnitAroundTheBlocks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<int>("from");
    QTest::newRow("empty") << 0 << QList<int>() << 0;
    QTest::newRow("none in blocks and tail") << 100 << QList<int>() << 0;
    QTest::newRow("first unit") << 100 << QList<int>{0} << 0;
    QTest::newRow("last of a block") << 100 << QList<int>{codeUnitScanBlock - 1} << 0;
    QTest::newRow("first of a block") << 100 << QList<int>{codeUnitScanBlock} << 0;
    QTest::newRow("in the tail") << 70 << QList<int>{69} << 0;
    QTest::newRow("shorter than a block") << 5 << QList<int>{3} << 0;
    QTest::newRow("several in one block") << 100 << QList<int>{40, 41, 50, 63} << 0;
    QTest::newRow("from inside a block") << 200 << QList<int>{10, 45, 46, 130, 199} << 11;
    // The start equals the length, so each search has to return 40 at once and the loops never
    // run.
    QTest::newRow("from the end") << 40 << QList<int>{39} << 40;
    // The bit-mask search looks at 16 and then 8 units at a time.
    QTest::newRow("around the halves of a step")
        << 40 << QList<int>{7, 8, 15, 16, 23, 24, 31, 32, 39} << 0;
    QTest::newRow("one step of eight and a tail") << 13 << QList<int>{12} << 0;
    QTest::newRow("from inside a step to its hit") << 48 << QList<int>{3, 20, 47} << 4;
}

void TestCodeUnitScan::findsEveryUnitAroundTheBlocks()
{
    QFETCH(int, length);
    QFETCH(QList<int>, marks);
    QFETCH(int, from);
    QString text = markedText(length, marks);
    // Units that share a byte with the mark are no mark.
    for (int at = 0; at < length; at += 5) {
        // 0x2300 | '#' is 0x2323, whose two bytes both equal the mark's low byte, so a search that
        // compares bytes would report it.
        if (!marks.contains(at))
            text[at] = QChar(ushort(0x2300 | '#'));
    }
    QList<int> found;
    // The length stands for no further hit. A hit at the last unit makes the next search start at
    // the length itself, which has to be accepted.
    for (int at = findCodeUnit(text.utf16(), from, length, isMark); at < length;
         at = findCodeUnit(text.utf16(), at + 1, length, isMark))
        found.append(at);
    QList<int> foundEqual;
    for (int at = findCodeUnitEqual(text.utf16(), from, length, '#'); at < length;
         at = findCodeUnitEqual(text.utf16(), at + 1, length, '#'))
        foundEqual.append(at);
    // The marks as any of three units.
    QString mixed = text;
    // Marks take the three units in turn: 40, 41, 50 and 63 become '#', 0x00A0, 0 and '#'. The
    // zero shows that a null unit inside the text does not end the search.
    const ushort three[] = {'#', 0x00A0, 0};
    for (int k = 0; k < marks.size(); ++k)
        mixed[marks.at(k)] = QChar(three[k % 3]);
    QList<int> foundOf;
    for (int at = findCodeUnitOf(mixed.utf16(), from, length, '#', 0x00A0, 0); at < length;
         at = findCodeUnitOf(mixed.utf16(), at + 1, length, '#', 0x00A0, 0))
        foundOf.append(at);
    // The searches give ascending positions, so a row has to list its marks in ascending order and
    // without repeats.
    QList<int> expected;
    for (const int at : qAsConst(marks)) {
        if (at >= from)
            expected.append(at);
    }
    QCOMPARE(found, expected);
    QCOMPARE(foundEqual, expected);
    QCOMPARE(foundOf, expected);
}

void TestCodeUnitScan::countsAroundTheBlocks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("marks");
    QTest::newRow("empty") << 0 << QList<int>();
    QTest::newRow("tail only") << 7 << QList<int>{0, 6};
    QTest::newRow("exactly two blocks") << 2 * codeUnitScanBlock << QList<int>{0, 31, 32, 63};
    QTest::newRow("blocks and tail") << 100 << QList<int>{1, 33, 64, 96, 99};
    QTest::newRow("every unit") << 40 << [] {
        QList<int> all;
        for (int i = 0; i < 40; ++i)
            all.append(i);
        return all;
    }();
}

void TestCodeUnitScan::countsAroundTheBlocks()
{
    QFETCH(int, length);
    QFETCH(QList<int>, marks);
    const QString text = markedText(length, marks);
    // A position listed twice in a row would be one mark in the text but two in marks.size().
    QCOMPARE(countCodeUnits(text.utf16(), length, isMark), marks.size());
}

QMR_TEST_MAIN(TestCodeUnitScan)
#include "tst_codeunitscan.moc"
