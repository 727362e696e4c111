/*
 * Checks the free functions of textutils.h with Qt Test, from text, number and font conversion to
 * temporary files, paths, widgets and keys. Most checks are table-driven: a slot ending in _data
 * declares typed columns and fills rows, then the slot of the same name runs once per row and
 * fetches the columns by name and type. File tests work in subfolders of one temporary directory.
 * The functions behind randomNumber keep their state between calls, so a test that predicts a
 * number or a file name must seed that state itself, immediately before the call it checks.
 */
#include "qmrtest.h"

#include "textutils.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <climits>
#include <limits>
#include <cmath>

namespace {

// Marks an int out-parameter that parseInt must leave alone.
const int untouched = -777;

// A known state, so that the names the generator gives next are known too.
const unsigned fixedSeed = 20240305u;

// Gives the whole file as text. A file that can't be opened yields a marker text instead of an
// empty string, so a missing file fails a comparison visibly and isn't mistaken for an empty one.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

// Creates the file or replaces its content, and reports success when the device took as many bytes
// as were given. The local QFile closes on return, so a later readAll of the same path sees the
// data.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The next count names createUniqueTempFile will try after randomNumber(seed).
QStringList namesAfterSeed(unsigned seed, int count)
{
    // The seeding call draws a number too: it sets the state, advances it once and returns the
    // result. The names therefore start with the second draw, and a test must repeat exactly this
    // call before createUniqueTempFile to make it meet the same names.
    randomNumber(seed);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(randomFileName(QStringLiteral("txt")));
    return names;
}

} // namespace

// Several slots bear the name of the function they test. Inside the class the plain name finds the
// slot, so such calls need the leading :: to reach the function in textutils.h.
class TestTextUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void inPlaceLineEdits_data();
    void inPlaceLineEdits();
    void scrubControlChars_data();
    void scrubControlChars();
    void splitLines_data();
    void splitLines();
    void lineIndexOf_data();
    void lineIndexOf();
    void lineStartOffset_data();
    void lineStartOffset();
    void lineAndColumnAt_data();
    void lineAndColumnAt();
    void blanks_data();
    void blanks();
    void zeroFillBlanks_data();
    void zeroFillBlanks();
    void fillPercent_data();
    void fillPercent();
    void matchesAt_data();
    void matchesAt();
    void elideAround_data();
    void elideAround();
    void elideAroundNeverExceedsMaxLength();
    void textFromUtf8();
    void readQuotedText_data();
    void readQuotedText();
    void intListToText_data();
    void intListToText();
    void intListFromText_data();
    void intListFromText();

    void parseInt_data();
    void parseInt();
    void parseIntAfterBlanks_data();
    void parseIntAfterBlanks();
    void groupedNumberText_data();
    void groupedNumberText();
    void rounding_data();
    void rounding();
    void randomNumberFollowsTheGenerator();
    void randomFileNameHasEightDigits();

    void pointAndSizeFromText_data();
    void pointAndSizeFromText();
    void pointAndSizeToText();
    void fontToString();
    void fontFromString_data();
    void fontFromString();
    void lineHeightTenths();
    void dateTimeText_data();
    void dateTimeText();
    void dateTimeFromTextRejects_data();
    void dateTimeFromTextRejects();
    void dateText_data();
    void dateText();

    void createUniqueTempFileMakesANewFile();
    void createUniqueTempFileSkipsExistingNames();
    void createUniqueTempFileGivesUpAfterHundredNames();
    void createUniqueTempFileNeverFollowsALink();
    void isSamePath_data();
    void isSamePath();
    void fileNamesAreCaseSensitive();
    void toBackslashes();
    void correctPath_data();
    void correctPath();
    void streamHasData();

    void widgetAncestry();
    void setUpdatesEnabledRecursive();
    void raiseAndActivateRestoresAMinimisedWindow();
    void drawImageAt();
    void rgbWithoutAlpha();
    void sortCaseInsensitive();
    void layoutIndependentKey_data();
    void layoutIndependentKey();
    void isTextEditingKey_data();
    void isTextEditingKey();

private:
    // Created with the test object and removed with its content when that object is destroyed.
    // Tests choose different subfolder names here, since a file left by one of them would
    // otherwise change the names or counts another one expects.
    QTemporaryDir m_dir;
};

// Qt Test calls this before the other slots and skips them if it fails, so no file test runs
// without a usable directory.
void TestTextUtils::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// One table serves six functions with the same signature; the first column names the function, and
// inPlaceLineEdits turns that name into a call. A new operation needs a branch there as well as
// rows here.
void TestTextUtils::inPlaceLineEdits_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tabs to blanks") << "tabsToBlanks" << "a\tb\t\tc\n" << "a b  c\n";
    // CR and LF are treated differently: both CRs vanish and both LFs become blanks, so the b and
    // c that were parted by a lone CR end up joined.
    QTest::newRow("line breaks: CR removed, LF blank") << "lineBreaksToBlanks" << "a\r\nb\rc\n" << "a bc ";
    // Exactly one final LF goes. Without its CR the text is "a\nb\n\n", and dropping the last
    // character leaves "a\nb\n", so an intended empty last line survives.
    QTest::newRow("CR and one final LF") << "removeCRAndFinalLF" << "a\r\nb\n\n" << "a\nb\n";
    QTest::newRow("CR only") << "removeCRAndFinalLF" << "a\rb" << "ab";
    QTest::newRow("CR before final LF") << "removeCRAndFinalLF" << "a\r\n" << "a";
#ifdef Q_OS_WIN
    QTest::newRow("native line ends") << "toNativeLineEnds" << "a\nb\n" << "a\r\nb\r\n";
#else
    QTest::newRow("native line ends") << "toNativeLineEnds" << "a\nb\n" << "a\nb\n";
#endif
    QTest::newRow("append LF") << "appendLineFeed" << "a\n" << "a\n\n";
    QTest::newRow("append LF to empty") << "appendLineFeed" << "" << "\n";
    QTest::newRow("trailing LFs") << "removeTrailingLineFeeds" << "a\n\nb\n\n\n" << "a\n\nb";
    // The removal runs backwards from the end and halts at the first other character. Here it
    // takes one LF, meets the CR and leaves the earlier LF alone.
    QTest::newRow("trailing LFs, CR stops") << "removeTrailingLineFeeds" << "a\n\r\n" << "a\n\r";
    QTest::newRow("only LFs") << "removeTrailingLineFeeds" << "\n\n" << "";
}

void TestTextUtils::inPlaceLineEdits()
{
    QFETCH(QString, operation);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // Stays null if the operation name matches no branch, so a misspelt row fails at the address
    // check below and can't pass unnoticed.
    QString *returned = nullptr;
    if (operation == QLatin1String("tabsToBlanks"))
        returned = &tabsToBlanks(text);
    else if (operation == QLatin1String("lineBreaksToBlanks"))
        returned = &lineBreaksToBlanks(text);
    else if (operation == QLatin1String("removeCRAndFinalLF"))
        returned = &removeCRAndFinalLF(text);
    else if (operation == QLatin1String("toNativeLineEnds"))
        returned = &toNativeLineEnds(text);
    else if (operation == QLatin1String("appendLineFeed"))
        returned = &appendLineFeed(text);
    else if (operation == QLatin1String("removeTrailingLineFeeds"))
        returned = &removeTrailingLineFeeds(text);
    // Comparing addresses shows that the reference returned is the argument itself, which allows
    // calls to be chained. A function that returned some other string with the right text would
    // fail here.
    QVERIFY2(returned == &text, "changes the argument and returns it");
    QCOMPARE(text, expected);
}

// The rows mark the edges of the replaced range: codes 1 and 31 become one blank apiece, while 0,
// 32, 127 and 0xA0 stay. The length of the text doesn't change in these rows, so positions in it
// remain usable.
void TestTextUtils::scrubControlChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("CR, LF and tab") << "a\rb\nc\td" << "a b c d";
    QTest::newRow("codes 1 and 31") << QString(QChar(1)) + "x" + QChar(31) << " x ";
    // Built from a QChar because a C string literal would end at the zero code and give an empty
    // text.
    QTest::newRow("code 0 kept") << QString(QChar(0)) + "x" << QString(QChar(0)) + "x";
    QTest::newRow("blank and DEL kept") << QString(" ") + QChar(127) << QString(" ") + QChar(127);
    QTest::newRow("no-break space kept") << QString(QChar(0xA0)) << QString(QChar(0xA0));
}

void TestTextUtils::scrubControlChars()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // Kept for comparison after the call: unlike the line edits above, this function must return a
    // new string and leave its argument as it was.
    const QString original = text;
    QCOMPARE(::scrubControlChars(text), expected);
    QCOMPARE(text, original);
}

// An LF ends a piece and doesn't open another one. So "a\nb\n" has two pieces, "a\n\n" has "a" and
// an empty one, and a last piece without LF still counts. CR is an ordinary character here and
// stays at the end of its piece.
void TestTextUtils::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty text") << "" << QStringList();
    QTest::newRow("one line") << "a" << QStringList{"a"};
    QTest::newRow("final LF adds nothing") << "a\nb\n" << QStringList{"a", "b"};
    QTest::newRow("double LF gives an empty piece") << "a\n\nb" << QStringList{"a", "", "b"};
    QTest::newRow("lone LF") << "\n" << QStringList{""};
    QTest::newRow("two final LFs") << "a\n\n" << QStringList{"a", ""};
    QTest::newRow("CR stays") << "a\r\nb" << QStringList{"a\r", "b"};
}

void TestTextUtils::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    QCOMPARE(::splitLines(text), expected);
}

// The result is the zero-based number of the first line equal to the wanted text as a whole, or
// -1. Empty lines count, so in "one\n\ntwo" the word two has index 2.
void TestTextUtils::lineIndexOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected");

    QTest::newRow("first line") << "one\ntwo\none" << "one" << 0;
    QTest::newRow("middle line") << "one\ntwo\nthree" << "two" << 1;
    QTest::newRow("last line") << "one\ntwo\nthree" << "three" << 2;
    QTest::newRow("empty line counted") << "one\n\ntwo" << "two" << 2;
    QTest::newRow("empty line found") << "one\n\ntwo" << "" << 1;
    QTest::newRow("prefix is no match") << "one\ntwo" << "tw" << -1;
    QTest::newRow("longer is no match") << "one\ntwo" << "two\n" << -1;
    QTest::newRow("case matters") << "One" << "one" << -1;
    // Differs from splitLines, which gives no pieces at all for an empty text. Code that uses this
    // index on the result of splitLines must allow for that.
    QTest::newRow("empty text has one empty line") << "" << "" << 0;
}

void TestTextUtils::lineIndexOf()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(int, expected);

    QCOMPARE(::lineIndexOf(text, line), expected);
}

void TestTextUtils::lineStartOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("expected");

    QTest::newRow("line 0 is base") << "ab\ncd" << 0 << 100 << 100;
    QTest::newRow("line 1") << "ab\ncd\nef" << 1 << 100 << 103;
    QTest::newRow("line 2") << "ab\ncd\nef" << 2 << 100 << 106;
    QTest::newRow("after a final LF") << "ab\n" << 1 << 10 << 13;
    // The text has one LF where two are needed. The fallback is its length 5 less 1, which is 4,
    // and the base of 100 isn't added, so a caller can't subtract the base blindly.
    QTest::newRow("too few LFs: length - 1 without base") << "ab\ncd" << 2 << 100 << 4;
}

void TestTextUtils::lineStartOffset()
{
    QFETCH(QString, text);
    QFETCH(int, lineNumber);
    QFETCH(int, base);
    QFETCH(int, expected);

    QCOMPARE(::lineStartOffset(text, lineNumber, base), expected);
}

// The QPoint holds the column in x and the line in y, both counted from 0. With countTabs set, x
// is the number of tabs between the start of the line and the position, in other words the index
// of a table cell.
void TestTextUtils::lineAndColumnAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("countTabs");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("start") << "ab\ncd" << 0 << false << QPoint(0, 0);
    QTest::newRow("in the first line") << "ab\ncd" << 2 << false << QPoint(2, 0);
    QTest::newRow("start of the second line") << "ab\ncd" << 3 << false << QPoint(0, 1);
    QTest::newRow("in the third line") << "ab\n\ncdef" << 6 << false << QPoint(2, 2);
    QTest::newRow("end without final LF") << "ab\ncd" << 5 << false << QPoint(2, 1);
    QTest::newRow("end after final LF") << "ab\ncd\n" << 6 << false << QPoint(0, 2);
    // A position past the end acts like the end itself: 50 gives the same point as 6 in the row
    // above.
    QTest::newRow("beyond the end after final LF") << "ab\ncd\n" << 50 << false << QPoint(0, 2);
    QTest::newRow("tabs before the position") << "x\na\tb\tc\td" << 6 << true << QPoint(2, 1);
    QTest::newRow("tab at the position not counted") << "a\tb" << 1 << true << QPoint(0, 0);
    QTest::newRow("tabs of earlier lines not counted") << "\t\t\na" << 4 << true << QPoint(0, 1);
}

void TestTextUtils::lineAndColumnAt()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(bool, countTabs);
    QFETCH(QPoint, expected);

    QCOMPARE(::lineAndColumnAt(text, position, countTabs), expected);
}

// Three questions are asked of one text: whether its first character is blank, whether it is when
// LF counts too, and whether the whole text is blank. The first two look at character 0, so no row
// may have an empty text.
void TestTextUtils::blanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blankChar");
    QTest::addColumn<bool>("blankCharWithLF");
    QTest::addColumn<bool>("blankText");

    QTest::newRow("blank") << " " << true << true << true;
    QTest::newRow("no-break space") << QString(QChar(0xA0)) << true << true << true;
    QTest::newRow("tab") << "\t" << true << true << true;
    QTest::newRow("LF") << "\n" << false << true << true;
    QTest::newRow("CR") << "\r" << false << false << false;
    QTest::newRow("letter") << "a" << false << false << false;
    // The bytes C2 A0 are the UTF-8 form of the no-break space. The first character is a plain
    // blank, so this row tests the mixture through the third column.
    QTest::newRow("mixed blanks") << " \t\n\xC2\xA0" << true << true << true;
    // CR isn't blank for any of the three checks. The first two columns are true because of the
    // leading blank; the CR further on makes the text as a whole not blank.
    QTest::newRow("blanks and CR") << " \r\n" << true << true << false;
}

void TestTextUtils::blanks()
{
    QFETCH(QString, text);
    QFETCH(bool, blankChar);
    QFETCH(bool, blankCharWithLF);
    QFETCH(bool, blankText);

    QCOMPARE(isBlankChar(text.at(0)), blankChar);
    QCOMPARE(isBlankChar(text.at(0), true), blankCharWithLF);
    QCOMPARE(isBlankText(text), blankText);
    // A null string has no character that could break the rule, so it counts as blank.
    QVERIFY(isBlankText(QString()));
}

// With separators given, filling is off until the first of them, goes on after a separator and
// stops at a digit. So in " 5: 7" the blank before 5 stays and the one before 7 becomes 0, which
// gives " 5:07".
void TestTextUtils::zeroFillBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no separators: every blank") << "  7 1" << "" << "00701";
    QTest::newRow("time") << " 5: 7" << ".:" << " 5:07";
    QTest::newRow("date") << " 5. 3.2024" << ".:" << " 5.03.2024";
    // The blank after the colon is filled, then the digit 2 turns filling off, so the blank before
    // 3 remains.
    QTest::newRow("digit stops filling") << "1: 2 3" << ":" << "1:02 3";
    QTest::newRow("separator restarts filling") << "a: : b" << ":" << "a:0:0b";
    QTest::newRow("blanks before first separator kept") << "  :  " << ":" << "  :00";
}

void TestTextUtils::zeroFillBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, separators);
    QFETCH(QString, expected);

    QCOMPARE(::zeroFillBlanks(text, separators), expected);
}

// Both fill functions run on one format. Each replaces the first placeholder of its own kind and
// leaves later ones and the other kind, so a format with %s and %i can be filled in two steps.
void TestTextUtils::fillPercent_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("filledS");
    QTest::addColumn<QString>("filledI");

    QTest::newRow("both") << "%s has %i items" << "X has %i items" << "%s has -12 items";
    QTest::newRow("first only") << "%s%s %i%i" << "X%s %i%i" << "%s%s -12%i";
    QTest::newRow("upper case is no placeholder") << "%S %I" << "%S %I" << "%S %I";
    QTest::newRow("none") << "plain" << "plain" << "plain";
}

void TestTextUtils::fillPercent()
{
    QFETCH(QString, format);
    QFETCH(QString, filledS);
    QFETCH(QString, filledI);

    QCOMPARE(fillPercentS(format, "X"), filledS);
    QCOMPARE(fillPercentI(format, -12), filledI);
}

// Letter case is ignored and the pattern has to begin exactly at the position. Positions outside
// the text give false, as does a pattern longer than what is left: at 2 in "ab<p" there are two
// characters for the three of "<p>".
void TestTextUtils::matchesAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("expected");

    QTest::newRow("at start") << "<HTML>" << "<html" << 0 << true;
    QTest::newRow("inside") << "ab<P >" << "<p" << 2 << true;
    QTest::newRow("wrong place") << "ab<p>" << "<p" << 1 << false;
    QTest::newRow("runs past the end") << "ab<p" << "<p>" << 2 << false;
    QTest::newRow("at the very end") << "abc" << "C" << 2 << true;
    QTest::newRow("negative position") << "abc" << "a" << -1 << false;
    QTest::newRow("beyond the end") << "abc" << "a" << 10 << false;
}

void TestTextUtils::matchesAt()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, position);
    QFETCH(bool, expected);

    QCOMPARE(::matchesAt(text, what, position), expected);
}

// The ellipses count towards maxLength. With 20 allowed, a cut at one end leaves 17 characters and
// a cut at both ends leaves 14, so the expected texts below have a length of exactly 20 wherever
// letters were dropped.
void TestTextUtils::elideAround_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("withinTabs");
    QTest::addColumn<QString>("expected");

    const QString letters = "abcdefghijklmnopqrstuvwxyz";
    QTest::newRow("empty") << "" << 0 << 20 << false << "";
    QTest::newRow("shorter is whole") << letters.left(19) << 10 << 20 << false << letters.left(19);
    // A text is kept whole when it is shorter than maxLength, not when it is equally long. This
    // row and the one before fix that edge at 19 and 20.
    QTest::newRow("exactly maxLength is elided") << letters.left(20) << 0 << 20 << false
                                                 << "abcdefghijklmnopq...";
    QTest::newRow("near the start") << letters << 5 << 20 << false << "abcdefghijklmnopq...";
    QTest::newRow("near the end") << letters << 20 << 20 << false << "...jklmnopqrstuvwxyz";
    QTest::newRow("in the middle") << letters << 13 << 20 << false << "...cdefghijklmnop...";
    QTest::newRow("negative position is 0") << letters << -5 << 20 << false << "abcdefghijklmnopq...";
    QTest::newRow("position beyond the end is the last") << letters << 99 << 20 << false
                                                         << "...jklmnopqrstuvwxyz";
    // Seven is the smallest limit in effect. The ten letters become four plus three dots although
    // the caller asked for 3.
    QTest::newRow("maxLength below 7 counts as 7") << letters.left(10) << 0 << 3 << false << "abcd...";
    // With withinTabs set, the result is cut down to the piece between the tabs on either side of
    // the position. Position 12 lies in the second cell, which runs from 9 to 16.
    QTest::newRow("cell around the position") << "cell one\tcell two\tcell three" << 12 << 40 << true
                                              << "cell two";
    QTest::newRow("first cell") << "cell one\tcell two" << 2 << 40 << true << "cell one";
    QTest::newRow("last cell") << "cell one\tcell two" << 12 << 40 << true << "cell two";
    QTest::newRow("without tabs ignores cells") << "cell one\tcell two" << 12 << 40 << false
                                                << "cell one\tcell two";
    // Shortening comes before the cut to the cell. The window of 14 characters from 20 to 33 holds
    // ten A, the tab at 30 and "mat"; the cut at that tab then removes the front dots with the A
    // and leaves the rear dots.
    QTest::newRow("cell after a front ellipsis") << QString(30, 'A') + "\tmatch here\t" + QString(30, 'B') << 31
                                                 << 20 << true << "mat...";
}

void TestTextUtils::elideAround()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, maxLength);
    QFETCH(bool, withinTabs);
    QFETCH(QString, expected);

    QCOMPARE(::elideAround(text, position, maxLength, withinTabs), expected);
}

// Checks the length limit on random input, including tabs, empty texts and positions outside the
// text, where hand-written rows would hardly reach each combination.
void TestTextUtils::elideAroundNeverExceedsMaxLength()
{
    // The fixed seed makes every run use the same inputs, so a failure comes back. This generator
    // is local and leaves the state behind randomNumber alone.
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round) {
        const int length = random.bounded(0, 120);
        QString text;
        for (int i = 0; i < length; ++i)
            text += random.bounded(8) == 0 ? QChar('\t') : QChar('a' + random.bounded(26));
        // The text has at most 119 characters and the position runs from -5 to 129, so both ends
        // are overrun in some rounds.
        const int position = random.bounded(-5, 130);
        const int maxLength = random.bounded(0, 60);
        const bool withinTabs = random.bounded(2) == 1;
        const QString result = ::elideAround(text, position, maxLength, withinTabs);
        // The limit is at least 7 because smaller values of maxLength count as 7. The chained arg
        // calls work because the text consists of letters and tabs and can't contain a percent
        // mark that a later arg would replace.
        QVERIFY2(result.size() <= qMax(maxLength, 7),
                 qPrintable(QStringLiteral("round %1: \"%2\" at %3, max %4").arg(round).arg(text).arg(position).arg(maxLength)));
    }
}

// A null pointer must give a null string, which is also empty; for "" the test asks just for
// emptiness. The middle check decodes two- and one-byte sequences and needs this source file to be
// kept in UTF-8.
void TestTextUtils::textFromUtf8()
{
    QVERIFY(::textFromUtf8(nullptr).isNull());
    QCOMPARE(::textFromUtf8("Gr\xC3\xBC\xC3\x9F \xD0\x94"), QString::fromUtf8("Grüß Д"));
    QVERIFY(::textFromUtf8("").isEmpty());
}

// The position is both input and output. After a complete value it stands behind the closing
// quote, without a quote at the start it stays put, and when the closing quote is lacking it
// becomes -1 and the value is empty.
void TestTextUtils::readQuotedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("positionAfter");

    QTest::newRow("empty value") << "\"\"" << 0 << "" << 2;
    // The text has six characters. The two quotes in the middle stand for one, so the value has
    // three characters and reading ends at 6.
    QTest::newRow("doubled quote") << "\"a\"\"b\"" << 0 << "a\"b" << 6;
    QTest::newRow("no closing quote") << "\"abc" << 0 << "" << -1;
    // The last two quotes are read as a doubled one, which leaves nothing to close the value. The
    // result is -1, not the value a.
    QTest::newRow("doubled quote then no close") << "\"a\"\"" << 0 << "" << -1;
    QTest::newRow("not at a quote") << "x\"a\"" << 0 << "" << 0;
    QTest::newRow("from the middle") << "key = \"v\" rest" << 6 << "v" << 9;
    // The outer two quotes enclose the value and the four between them are two doubled ones, hence
    // a value of two quotes.
    QTest::newRow("only doubled quotes") << "\"\"\"\"\"\"" << 0 << "\"\"" << 6;
    QTest::newRow("value before the next quote") << "\"a\" \"b\"" << 0 << "a" << 3;
    QTest::newRow("position at the end") << "\"a\"" << 3 << "" << 3;
}

void TestTextUtils::readQuotedText()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, expected);
    QFETCH(int, positionAfter);

    // This call moves the local position, so its check has to come after it.
    QCOMPARE(::readQuotedText(text, position), expected);
    QCOMPARE(position, positionAfter);
}

void TestTextUtils::intListToText_data()
{
    QTest::addColumn<QList<int>>("list");
    QTest::addColumn<QString>("expected");

    // An empty list is written as nothing at all, not as "()". Reading either form gives an empty
    // list, but they leave the position in different places.
    QTest::newRow("empty") << QList<int>() << "";
    QTest::newRow("one") << QList<int>{7} << "(7)";
    QTest::newRow("several, no blanks") << QList<int>{1, -20, 300} << "(1,-20,300)";
}

void TestTextUtils::intListToText()
{
    QFETCH(QList<int>, list);
    QFETCH(QString, expected);

    QCOMPARE(::intListToText(list), expected);
    int position = 0;
    // Each row is also read back, so writer and reader have to agree on sign, commas and
    // parentheses. The empty row passes because a text without a parenthesis reads as an empty
    // list.
    QCOMPARE(::intListFromText(::intListToText(list), position), list);
}

// An empty result alone doesn't tell why: no list, an unclosed one, an empty one and a spoiled one
// look alike. The position differs: it stays, moves past the opening parenthesis, or moves past
// the closing one.
void TestTextUtils::intListFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("positionAfter");

    QTest::newRow("list") << "(1,2,3)" << 0 << QList<int>{1, 2, 3} << 7;
    QTest::newRow("list in a line") << "x=(4,-5) y" << 2 << QList<int>{4, -5} << 8;
    QTest::newRow("no parenthesis") << "1,2" << 0 << QList<int>() << 0;
    // Without a closing parenthesis the position stops just behind the opening one, at 1, and the
    // numbers 1 and 2 are dropped.
    QTest::newRow("no closing parenthesis") << "(1,2" << 0 << QList<int>() << 1;
    QTest::newRow("empty parentheses") << "()" << 0 << QList<int>() << 2;
    // One bad piece discards the whole list, yet the position still moves behind the closing
    // parenthesis at 5, so a caller can go on reading the line after it.
    QTest::newRow("empty piece spoils all") << "(1,,2)" << 0 << QList<int>() << 6;
    QTest::newRow("word spoils all") << "(1,x)" << 0 << QList<int>() << 5;
    QTest::newRow("trailing comma spoils all") << "(1,)" << 0 << QList<int>() << 4;
    QTest::newRow("position past the end") << "(1)" << 3 << QList<int>() << 3;
}

void TestTextUtils::intListFromText()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QList<int>, expected);
    QFETCH(int, positionAfter);

    QCOMPARE(::intListFromText(text, position), expected);
    QCOMPARE(position, positionAfter);
}

// The function returns where the number ends. If that equals the start, nothing was read and the
// out-parameter keeps its value; if digits were read that can't be converted, the end moves on and
// the value becomes 0.
void TestTextUtils::parseInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expectedEnd");
    QTest::addColumn<int>("expectedValue");

    // A minus without a digit isn't consumed, so the end stays at 0 and not at 1.
    QTest::newRow("lone minus") << "-" << 0 << 0 << untouched;
    QTest::newRow("minus then letter") << "-x" << 0 << 0 << untouched;
    QTest::newRow("digits then letters") << "12ab" << 0 << 2 << 12;
    QTest::newRow("negative") << "-42," << 0 << 3 << -42;
    QTest::newRow("from the middle") << "ab12" << 2 << 4 << 12;
    QTest::newRow("leading zeros") << "007" << 0 << 3 << 7;
    // The eleven digits are skipped although their value doesn't fit an int, so reading can
    // continue behind them. The value 0 is then no different from a real zero in the text.
    QTest::newRow("eleven digits beyond int") << "12345678901" << 0 << 11 << 0;
    QTest::newRow("int maximum") << "2147483647" << 0 << 10 << INT_MAX;
    QTest::newRow("one past int maximum") << "2147483648" << 0 << 10 << 0;
    // The minimum has a magnitude one larger than the maximum. It is accepted here, while the same
    // digits without the minus give 0 in the row above, so the sign has to take part in the range
    // check.
    QTest::newRow("int minimum") << "-2147483648" << 0 << 11 << INT_MIN;
    QTest::newRow("no blank skipped") << " 5" << 0 << 0 << untouched;
    QTest::newRow("no plus accepted") << "+5" << 0 << 0 << untouched;
    QTest::newRow("position at the end") << "12" << 2 << 2 << untouched;
    QTest::newRow("position beyond the end") << "12" << 9 << 9 << untouched;
    QTest::newRow("empty text") << "" << 0 << 0 << untouched;
    // The four bytes are two digits in UTF-8, so the end is 2 in characters. They pass as digits
    // when the number is delimited, but the conversion yields 0.
    QTest::newRow("Arabic-Indic digits collected, not converted") << QString::fromUtf8("\xD9\xA3\xD9\xA4;") << 0
                                                                  << 2 << 0;
    QTest::newRow("mixed digits") << QString::fromUtf8("1\xD9\xA3") << 0 << 2 << 0;
    QTest::newRow("superscript is no digit") << QString::fromUtf8("\xC2\xB2") << 0 << 0 << untouched;
}

void TestTextUtils::parseInt()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, expectedEnd);
    QFETCH(int, expectedValue);

    // Preset on each run, so rows that expect the marker prove that the function wrote nothing. No
    // row may use the marker as a real result.
    int value = untouched;
    QCOMPARE(::parseInt(text, &value, position), expectedEnd);
    QCOMPARE(value, expectedValue);
    // A caller that just wants the end may pass no target; the returned position has to be the
    // same.
    QCOMPARE(::parseInt(text, nullptr, position), expectedEnd);
}

// Skips blanks and tabs, then reads as parseInt does. In " \t 12 34" the number begins at 3 and
// ends at 5.
void TestTextUtils::parseIntAfterBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expectedEnd");
    QTest::addColumn<int>("expectedValue");

    QTest::newRow("blanks and tabs skipped") << " \t 12 34" << 0 << 5 << 12;
    QTest::newRow("second number") << "12  34" << 2 << 6 << 34;
    // When no number follows, the original position comes back and not the one behind the blanks,
    // so comparing end and start still tells whether something was read.
    QTest::newRow("nothing after blanks") << "12   " << 2 << 2 << untouched;
    QTest::newRow("letter after blanks") << "  x" << 0 << 0 << untouched;
    QTest::newRow("no blanks") << "-3" << 0 << 2 << -3;
    QTest::newRow("LF is not skipped") << "\n5" << 0 << 0 << untouched;
}

void TestTextUtils::parseIntAfterBlanks()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, expectedEnd);
    QFETCH(int, expectedValue);

    int value = untouched;
    QCOMPARE(::parseIntAfterBlanks(text, &value, position), expectedEnd);
    QCOMPARE(value, expectedValue);
}

// Blanks part at most four groups of three from the right, and what is left in front stays
// together. That looks usual up to 15 digits; 1234567890123456 has 16 and so starts with an
// undivided 1234.
void TestTextUtils::groupedNumberText_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("one digit") << qint64(7) << "7";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("one thousand") << qint64(1000) << "1 000";
    QTest::newRow("inner zeros kept") << qint64(1002003) << "1 002 003";
    QTest::newRow("seven digits") << qint64(1234567) << "1 234 567";
    QTest::newRow("twelve digits") << qint64(999999999999) << "999 999 999 999";
    QTest::newRow("thirteen digits") << qint64(1000000000000) << "1 000 000 000 000";
    QTest::newRow("sixteen digits") << qint64(1234567890123456) << "1234 567 890 123 456";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9223372 036 854 775 807";
    QTest::newRow("negative") << qint64(-1234) << "-1 234";
    // The magnitude of this value is one more than the largest qint64, so it can't be negated in
    // that type. The row catches code that drops the sign that way before it groups the digits.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9223372 036 854 775 808";
}

void TestTextUtils::groupedNumberText()
{
    QFETCH(qint64, number);
    QFETCH(QString, expected);

    QCOMPARE(::groupedNumberText(number), expected);
}

// Rounding takes halves away from zero, flooring goes towards negative infinity, so -2.5 gives -3
// for both but -2.4 gives -2 and -3. Values beyond int stop at its limits and a NaN gives 0, as a
// plain cast would be undefined for them.
void TestTextUtils::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::addColumn<int>("floored");

    QTest::newRow("half up") << 2.5 << 3 << 2;
    QTest::newRow("half away from zero") << -2.5 << -3 << -3;
    QTest::newRow("below half") << 2.4 << 2 << 2;
    QTest::newRow("negative below half") << -2.4 << -2 << -3;
    QTest::newRow("small half") << 0.5 << 1 << 0;
    QTest::newRow("negative small half") << -0.5 << -1 << -1;
    QTest::newRow("whole") << -3.0 << -3 << -3;
    QTest::newRow("too large saturates") << 1e20 << INT_MAX << INT_MAX;
    QTest::newRow("too small saturates") << -1e20 << INT_MIN << INT_MIN;
    QTest::newRow("not a number") << std::nan("") << 0 << 0;
}

void TestTextUtils::rounding()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QFETCH(int, floored);

    QCOMPARE(roundToInt(value), rounded);
    QCOMPARE(floorToInt(value), floored);
    // The float versions share the expected values, so a new row must still round and floor alike
    // after it is narrowed to float.
    QCOMPARE(roundFloatToInt(float(value)), rounded);
    QCOMPARE(floorFloatToInt(float(value)), floored);
    QCOMPARE(minOf(rounded, floored), qMin(rounded, floored));
    QCOMPARE(maxOf(rounded, floored), qMax(rounded, floored));
}

void TestTextUtils::randomNumberFollowsTheGenerator()
{
    // x := x * 1103515245 + 12345 on 32 bits; the result is the state mod 1e8.
    QCOMPARE(randomNumber(1), 3527590u);
    // A zero argument continues the sequence, any other seeds it. From state 1 the first step
    // gives 1103527590 and the second 2524885223, whose last eight digits are 24885223.
    QCOMPARE(randomNumber(0), 24885223u);
    QCOMPARE(randomNumber(0), 62824084u);
    // Seeding with 1 again gives the first number again, whatever was drawn before. The tests with
    // prepared file names depend on this.
    QCOMPARE(randomNumber(1), 3527590u);

    // Below 100000000 a number has at most eight digits, which the fixed width of the random file
    // names needs.
    for (int i = 0; i < 1000; ++i)
        QVERIFY(randomNumber(0) < 100000000u);
}

void TestTextUtils::randomFileNameHasEightDigits()
{
    // This seed leaves the state from which the next number is 42.
    randomNumber(3053596364u);
    // The number 42 is padded with zeros to eight digits. A random draw would seldom show missing
    // padding, hence the chosen seed.
    QCOMPARE(randomFileName("txt"), QStringLiteral("00000042.txt"));

    const QRegularExpression form(QStringLiteral("^\\d{8}\\.qmr$"));
    for (int i = 0; i < 200; ++i) {
        const QString name = randomFileName("qmr");
        QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
    }
}

// Both readers want two whole numbers with one comma and nothing else, not even a blank. In rows
// marked invalid the two number columns are ignored.
void TestTextUtils::pointAndSizeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    QTest::newRow("pair") << "12,5" << true << 12 << 5;
    QTest::newRow("negative pair") << "-30,-4" << true << -30 << -4;
    QTest::newRow("zeros") << "0,0" << true << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("comma and nothing") << "12," << false << 0 << 0;
    QTest::newRow("semicolon") << "12;5" << false << 0 << 0;
    QTest::newRow("nothing before the comma") << ",5" << false << 0 << 0;
    QTest::newRow("three numbers") << "1,2,3" << false << 0 << 0;
    QTest::newRow("blank after the comma") << "1, 2" << false << 0 << 0;
    QTest::newRow("trailing letter") << "1,2x" << false << 0 << 0;
}

void TestTextUtils::pointAndSizeFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, first);
    QFETCH(int, second);

    // A bad text gives different fallbacks: the point is 0,0, which is also a legal value, while
    // the size is -1,-1, which QSize itself reports as invalid. So a failed read can be recognised
    // for sizes but not for points.
    QCOMPARE(pointFromText(text), valid ? QPoint(first, second) : QPoint(0, 0));
    QCOMPARE(sizeFromText(text), valid ? QSize(first, second) : QSize(-1, -1));
}

void TestTextUtils::pointAndSizeToText()
{
    QCOMPARE(pointToText(-3, 40), QStringLiteral("-3,40"));
    QCOMPARE(sizeToText(640, 480), QStringLiteral("640,480"));
    // The ends of the int range survive being written and read, including the minimum with its
    // longer magnitude.
    QCOMPARE(pointFromText(pointToText(INT_MIN, INT_MAX)), QPoint(INT_MIN, INT_MAX));
    QCOMPARE(pointToSize(QPoint(3, -4)), QSize(3, -4));
    QCOMPARE(sizeToPoint(QSize(5, 6)), QPoint(5, 6));
}

// The form is the family, a bar, then point size, weight and slant. Weights are on the scale where
// normal is 50, and the slant is 1 for italic and for oblique alike, so that difference is lost in
// the text.
void TestTextUtils::fontToString()
{
    QFont font(QStringLiteral("DejaVu Sans"), 14, 75, true);
    QCOMPARE(::fontToString(font), QStringLiteral("DejaVu Sans|14,75,1"));
    font.setStyle(QFont::StyleOblique);
    QCOMPARE(::fontToString(font), QStringLiteral("DejaVu Sans|14,75,1"));
    font.setStyle(QFont::StyleNormal);
    font.setWeight(QFont::Normal);
    QCOMPARE(::fontToString(font), QStringLiteral("DejaVu Sans|14,50,0"));
}

void TestTextUtils::fontFromString_data()
{
    // Fields that the text leaves out come from the application font, so the expected values are
    // taken from it at run time and don't depend on the fonts of a machine.
    const QFont app = QGuiApplication::font();
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");

    QTest::newRow("all fields") << "Serif Face|14,75,1" << "Serif Face" << 14 << 75 << true;
    QTest::newRow("not italic") << "Serif Face|9,25,0" << "Serif Face" << 9 << 25 << false;
    QTest::newRow("size and weight keep the style") << "Serif Face|12,75" << "Serif Face" << 12 << 75
                                                    << app.italic();
    QTest::newRow("size only") << "Serif Face|15" << "Serif Face" << 15 << app.weight() << app.italic();
    QTest::newRow("family only") << "Serif Face|" << "Serif Face" << app.pointSize() << app.weight()
                                 << app.italic();
    QTest::newRow("no bar: application font") << "Serif Face 14" << app.family() << app.pointSize()
                                              << app.weight() << app.italic();
    // One character after a number is skipped whatever it is, so semicolons work like commas.
    QTest::newRow("separators are not checked") << "Mono|10;63;1" << "Mono" << 10 << 63 << true;
    // Reading goes from left to right and ends at x. The size 10 is already taken; weight and
    // slant stay those of the application font although a 1 follows.
    QTest::newRow("stops at the first missing number") << "Mono|10,x,1" << "Mono" << 10 << app.weight()
                                                       << app.italic();
    // A size of 0 is passed over but doesn't stop the reading: weight 75 and italic are still
    // applied. In the next row 500 is lowered to 99, the top of the weight scale.
    QTest::newRow("size 0 ignored") << "Mono|0,75,1" << "Mono" << app.pointSize() << 75 << true;
    QTest::newRow("weight kept in range") << "Mono|10,500,0" << "Mono" << 10 << 99 << false;
}

void TestTextUtils::fontFromString()
{
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    QFETCH(bool, italic);

    const QFont font = ::fontFromString(text);
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.weight(), weight);
    QCOMPARE(font.italic(), italic);
}

void TestTextUtils::lineHeightTenths()
{
    const QFont font = QGuiApplication::font();
    const int height = QFontMetrics(font).height();
    QCOMPARE(::lineHeightTenths(10, font), height);
    QCOMPARE(::lineHeightTenths(30, font), 3 * height);
    // The factor is in tenths of a line, so 15 means one and a half. Multiplying before the
    // division matters: with a height of 17, 15 * 17 / 10 is 25, whereas 15 / 10 first would give
    // 17.
    QCOMPARE(::lineHeightTenths(15, font), 15 * height / 10);
    QCOMPARE(::lineHeightTenths(0, font), 0);
}

// The day has no leading zero here, unlike in dateText, while month, hour and minute have two
// digits. Seconds aren't part of the text, so rows must leave them at 0 or the way back in
// dateTimeText would fail.
void TestTextUtils::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");

    QTest::newRow("single-digit day not padded") << QDateTime(QDate(2024, 3, 5), QTime(7, 9)) << "5.03.2024 07:09";
    QTest::newRow("two-digit day") << QDateTime(QDate(1999, 12, 31), QTime(23, 59)) << "31.12.1999 23:59";
    QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 10), QTime(0, 0)) << "10.01.2000 00:00";
}

void TestTextUtils::dateTimeText()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);

    QCOMPARE(::dateTimeText(dateTime), expected);
    QCOMPARE(dateTimeFromText(expected), dateTime);
}

void TestTextUtils::dateTimeFromTextRejects_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("ISO form") << "2024-03-05 07:09";
    QTest::newRow("no time") << "5.03.2024";
    // The form is right but February has no day 31, so the date must be refused and not moved into
    // March.
    QTest::newRow("no such day") << "31.02.2024 10:00";
}

void TestTextUtils::dateTimeFromTextRejects()
{
    QFETCH(QString, text);

    QVERIFY(!dateTimeFromText(text).isValid());
}

// Day and month are padded to two digits, the year is written as it is: 987 keeps three digits.
void TestTextUtils::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    QTest::newRow("padded day and month") << QDate(2024, 3, 5) << "05.03.2024";
    QTest::newRow("two digits") << QDate(1999, 12, 31) << "31.12.1999";
    QTest::newRow("short year unpadded") << QDate(987, 1, 2) << "02.01.987";
}

void TestTextUtils::dateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);

    QCOMPARE(::dateText(date), expected);
}

// The file passed in supplies the folder through its name. On success the same object has a new
// random name in that folder and is open for writing, so the caller goes on with it and reads the
// name from it.
void TestTextUtils::createUniqueTempFileMakesANewFile()
{
    const QString folder = m_dir.filePath("fresh");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + "/document.qmr");

    QVERIFY(createUniqueTempFile(file));
    QVERIFY(file.isOpen());
    QVERIFY(file.isWritable());
    const QFileInfo info(file.fileName());
    QCOMPARE(info.absolutePath(), QFileInfo(folder).absoluteFilePath());
    QVERIFY2(QRegularExpression("^\\d{8}\\.txt$").match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
    QCOMPARE(file.write("saved"), qint64(5));
    // Closing writes out what QFile has buffered; readAll opens the path anew and might otherwise
    // find the file still empty.
    file.close();
    QCOMPARE(readAll(info.absoluteFilePath()), QStringLiteral("saved"));
}

void TestTextUtils::createUniqueTempFileSkipsExistingNames()
{
    const QString folder = m_dir.filePath("almostfull");
    QVERIFY(QDir().mkpath(folder));
    // Takes 99 of the next 100 names, so the last allowed try is the one that succeeds. This fails
    // if the function makes fewer tries or opens a name that is in use.
    const QStringList names = namesAfterSeed(fixedSeed, 100);
    for (int i = 0; i < 99; ++i)
        QVERIFY(writeFile(folder + "/" + names.at(i), "keep"));

    // Working out the names has moved the generator on by 101 draws. Without this seeding the
    // function would try other names, find the first one free and prove nothing.
    randomNumber(fixedSeed);
    QFile file(folder + "/document.qmr");
    QVERIFY(createUniqueTempFile(file));
    QCOMPARE(QFileInfo(file.fileName()).fileName(), names.at(99));
    file.close();
    // The old files must keep their content: opening one for writing would have emptied it.
    for (int i = 0; i < 99; ++i)
        QCOMPARE(readAll(folder + "/" + names.at(i)), QStringLiteral("keep"));
}

// With all hundred names taken the function must return false and leave the file closed, so a
// caller has to check the result before it writes.
void TestTextUtils::createUniqueTempFileGivesUpAfterHundredNames()
{
    const QString folder = m_dir.filePath("full");
    QVERIFY(QDir().mkpath(folder));
    const QStringList names = namesAfterSeed(fixedSeed, 100);
    for (const QString &name : names)
        QVERIFY(writeFile(folder + "/" + name, "keep"));

    randomNumber(fixedSeed);
    QFile file(folder + "/document.qmr");
    QVERIFY(!createUniqueTempFile(file));
    QVERIFY(!file.isOpen());
    for (const QString &name : names)
        QCOMPARE(readAll(folder + "/" + name), QStringLiteral("keep"));
    // A count of 100 shows two things: the prepared names were all different, and the failed call
    // left no further file behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 100);
}

// Puts links under the first two names, one to an existing file and one to a target that doesn't
// exist. Both names have to count as taken, so the third is used.
void TestTextUtils::createUniqueTempFileNeverFollowsALink()
{
    const QString folder = m_dir.filePath("planted");
    QVERIFY(QDir().mkpath(folder));
    const QString victim = m_dir.filePath("victim.txt");
    QVERIFY(writeFile(victim, "precious"));
    const QStringList names = namesAfterSeed(fixedSeed, 3);
    QVERIFY(QFile::link(victim, folder + "/" + names.at(0)));
    // For a link without a target Qt reports that the file doesn't exist. A check by existence
    // alone would take this name as free, and opening it would create the target outside the
    // folder.
    QVERIFY(QFile::link(m_dir.filePath("nowhere.txt"), folder + "/" + names.at(1)));

    randomNumber(fixedSeed);
    QFile file(folder + "/document.qmr");
    QVERIFY(createUniqueTempFile(file));
    QCOMPARE(QFileInfo(file.fileName()).fileName(), names.at(2));
    file.write("autosave");
    file.close();
    QCOMPARE(readAll(victim), QStringLiteral("precious"));
    // Had the second link been opened for writing, its target would exist by now.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("nowhere.txt")));
}

// Builds the files before the rows run. Existing files are the same if links and dots lead to one
// file; for missing ones the cleaned-up absolute paths have to agree.
void TestTextUtils::isSamePath_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("expected");

    const QString base = m_dir.filePath("paths");
    QDir().mkpath(base + "/sub");
    writeFile(base + "/Notes.qmr", "upper");
    // Differs from the file above in the case of one letter, so the row that expects two files
    // needs a file system that tells them apart.
    writeFile(base + "/notes.qmr", "lower");
    QFile::link(base + "/Notes.qmr", base + "/link.qmr");

    QTest::newRow("same existing file") << base + "/Notes.qmr" << base + "/Notes.qmr" << true;
    QTest::newRow("through dot-dot") << base + "/sub/../Notes.qmr" << base + "/Notes.qmr" << true;
    QTest::newRow("through a link") << base + "/link.qmr" << base + "/Notes.qmr" << true;
    QTest::newRow("case differs: two files") << base + "/notes.qmr" << base + "/Notes.qmr" << false;
    // Neither path exists, so there is nothing to resolve on disk; removing the dot parts turns
    // both into sub/gone.qmr below the base folder.
    QTest::newRow("same missing file") << base + "/sub/./gone.qmr" << base + "/gone.qmr/../sub/gone.qmr" << true;
    // Qt gives an empty canonical path for a missing file. Comparing just those would make any two
    // missing files equal, which this row and the next rule out.
    QTest::newRow("two different missing files") << base + "/gone1.qmr" << base + "/gone2.qmr" << false;
    QTest::newRow("missing and existing") << base + "/gone.qmr" << base + "/Notes.qmr" << false;
    QTest::newRow("missing, case differs") << base + "/Gone.qmr" << base + "/gone.qmr" << false;
    // Two equal empty texts still name no file, so the answer is false.
    QTest::newRow("two empty paths") << "" << "" << false;
    QTest::newRow("empty and existing") << "" << base + "/Notes.qmr" << false;
    QTest::newRow("relative and absolute") << QDir::current().relativeFilePath(base + "/Notes.qmr")
                                           << base + "/Notes.qmr" << true;
}

void TestTextUtils::isSamePath()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, expected);

    QCOMPARE(::isSamePath(first, second), expected);
    // The order of the two paths must not matter, which is of interest where one exists and the
    // other doesn't.
    QCOMPARE(::isSamePath(second, first), expected);
}

// The answer is fixed by the platform the code is built for and doesn't depend on the folder or
// disk in use.
void TestTextUtils::fileNamesAreCaseSensitive()
{
#ifdef Q_OS_WIN
    QVERIFY(isFileNameCaseInsensitive());
    QCOMPARE(fileNameCaseSensitivity(), Qt::CaseInsensitive);
#else
    QVERIFY(!isFileNameCaseInsensitive());
    QCOMPARE(fileNameCaseSensitivity(), Qt::CaseSensitive);
#endif
}

void TestTextUtils::toBackslashes()
{
    QString path = QStringLiteral("C:/Data/notes.qmr");
    // The address of the result shows that the argument itself was changed and returned. The
    // conversion takes place on every platform.
    QCOMPARE(&::toBackslashes(path), &path);
    QCOMPARE(path, QStringLiteral("C:\\Data\\notes.qmr"));
}

// On platforms other than Windows a drive is replaced by the home folder and backslashes turn into
// slashes. Dropping the two characters of the drive from "C:\\" leaves one separator, hence the
// slash after the home path, while "C:" leaves nothing.
void TestTextUtils::correctPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QString home = QDir::homePath();
    QTest::newRow("drive with backslashes") << "C:\\Backup\\Notes" << home + "/Backup/Notes";
    QTest::newRow("drive with slashes") << "C:/Backup" << home + "/Backup";
    QTest::newRow("lower-case drive") << "d:\\x" << home + "/x";
    QTest::newRow("drive root") << "C:\\" << home + "/";
    QTest::newRow("bare drive") << "C:" << home;
    QTest::newRow("backslashes only") << "pictures\\2024" << "pictures/2024";
    QTest::newRow("network share") << "\\\\server\\share" << "//server/share";
    QTest::newRow("Linux path unchanged") << "/usr/share/quillmere" << "/usr/share/quillmere";
    QTest::newRow("relative path unchanged") << "backup" << "backup";
    QTest::newRow("colon later is no drive") << "notes:old" << "notes:old";
    // A drive counts when the colon is followed by a separator or by the end of the text. Here a
    // letter follows, and on Linux this can be an ordinary file name.
    QTest::newRow("drive-relative form is no drive") << "C:notes" << "C:notes";
    QTest::newRow("empty") << "" << "";
}

void TestTextUtils::correctPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

#ifdef Q_OS_WIN
    // On Windows such paths are valid as they stand, so the expected column isn't used and the
    // path must come back unchanged.
    QCOMPARE(::correctPath(path), path);
#else
    QCOMPARE(::correctPath(path), expected);
#endif
}

// Covers a stream without a device, one with nothing written and one whose text is still in its
// own buffer. A QTextStream writes out its rest when destroyed, so the buffers are declared before
// their streams and outlive them.
void TestTextUtils::streamHasData()
{
    QTextStream detached;
    QVERIFY(!::streamHasData(detached));

    QBuffer empty;
    QVERIFY(empty.open(QIODevice::WriteOnly));
    QTextStream emptyStream(&empty);
    QVERIFY(!::streamHasData(emptyStream));

    // Buffered text counts once it is flushed to the device.
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QTextStream stream(&buffer);
    stream << "<!--|FormatVersion=15-->\n";
    // Shows that the text hasn't reached the device yet. Looking at the device position at this
    // moment would give the wrong answer, so streamHasData has to flush first; the last check
    // confirms that it did.
    QCOMPARE(buffer.pos(), qint64(0));
    QVERIFY(::streamHasData(stream));
    QVERIFY(buffer.pos() > 0);
}

// The parent chain runs from field through dialog, inner and central up to window; lone stands
// apart. The main window is on the stack and deletes the others as its descendants.
void TestTextUtils::widgetAncestry()
{
    QMainWindow window;
    auto *central = new QWidget(&window);
    window.setCentralWidget(central);
    auto *inner = new QWidget(central);
    auto *dialog = new QDialog(inner);
    auto *field = new QWidget(dialog);
    QWidget lone;

    // A widget counts as inside itself, and the dialog below doesn't interrupt the chain although
    // it is a window of its own.
    QVERIFY(isWidgetInside(inner, inner));
    QVERIFY(isWidgetInside(inner, &window));
    QVERIFY2(isWidgetInside(field, &window), "a dialog's widgets lie inside the dialog's owner");
    QVERIFY(!isWidgetInside(&window, inner));
    QVERIFY(!isWidgetInside(&lone, &window));
    QVERIFY(!isWidgetInside(nullptr, &window));
    QVERIFY(!isWidgetInside(inner, nullptr));

    QCOMPARE(nearestDialogOrMainWindow(inner), static_cast<QWidget *>(&window));
    QCOMPARE(nearestDialogOrMainWindow(field), static_cast<QWidget *>(dialog));
    // The search starts at the parent, not at the widget: a dialog yields its owner, and a main
    // window without a parent yields null.
    QCOMPARE(nearestDialogOrMainWindow(dialog), static_cast<QWidget *>(&window));
    QCOMPARE(nearestDialogOrMainWindow(&window), static_cast<QWidget *>(nullptr));
    QCOMPARE(nearestDialogOrMainWindow(nullptr), static_cast<QWidget *>(nullptr));

    QVERIFY(belongsToWindow(inner, &window));
    QVERIFY(belongsToWindow(field, dialog));
    // Stricter than isWidgetInside: just the nearest dialog or main window counts, so field
    // belongs to the dialog and not to the window behind it.
    QVERIFY(!belongsToWindow(field, &window));
    QVERIFY(!belongsToWindow(&window, nullptr));
    // The nearest window of lone is null as well. A bare comparison with the null argument would
    // say true, so null has to be refused separately.
    QVERIFY(!belongsToWindow(&lone, nullptr));
}

// In Qt a child disabled on its own stays disabled when its parent is enabled again. So both
// directions are checked on three levels, and a null widget must be accepted.
void TestTextUtils::setUpdatesEnabledRecursive()
{
    QWidget top;
    auto *child = new QWidget(&top);
    auto *grandChild = new QWidget(child);
    top.show();

    ::setUpdatesEnabledRecursive(&top, false);
    QVERIFY(!top.updatesEnabled());
    QVERIFY(!child->updatesEnabled());
    QVERIFY(!grandChild->updatesEnabled());

    ::setUpdatesEnabledRecursive(&top, true);
    QVERIFY(top.updatesEnabled());
    QVERIFY(child->updatesEnabled());
    QVERIFY(grandChild->updatesEnabled());
    ::setUpdatesEnabledRecursive(nullptr, true);
}

// Raising alone would leave a minimised window in its state, so the function also has to restore
// it. Null is accepted, which spares callers a check.
void TestTextUtils::raiseAndActivateRestoresAMinimisedWindow()
{
    QWidget window;
    window.showMinimized();
    QVERIFY(window.isMinimized());
    raiseAndActivate(&window);
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    raiseAndActivate(nullptr);
}

void TestTextUtils::drawImageAt()
{
    QImage target(10, 10, QImage::Format_RGB32);
    // A new QImage has undefined content, so the background must be filled before pixels outside
    // the picture can be compared.
    target.fill(Qt::white);
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);

    ::drawImageAt(&target, picture, 3, 4);
    // The 2 by 2 picture at 3,4 covers x 3 to 4 and y 4 to 5. The first two checks take its
    // opposite corners, the next two take pixels just left of it and diagonally beyond it.
    QCOMPARE(target.pixel(3, 4), QColor(Qt::red).rgb());
    QCOMPARE(target.pixel(4, 5), QColor(Qt::red).rgb());
    QCOMPARE(target.pixel(2, 4), QColor(Qt::white).rgb());
    QCOMPARE(target.pixel(5, 6), QColor(Qt::white).rgb());
    ::drawImageAt(nullptr, picture, 0, 0);
}

void TestTextUtils::rgbWithoutAlpha()
{
    // The top byte of a QRgb is alpha, so this value is 0x78123456 and clearing that byte leaves
    // 0x123456. The result has alpha 0, which as a QRgba value would mean transparent.
    QCOMPARE(::rgbWithoutAlpha(qRgba(0x12, 0x34, 0x56, 0x78)), QRgb(0x123456));
    QCOMPARE(::rgbWithoutAlpha(0xFFFFFFFFu), QRgb(0xFFFFFF));
}

void TestTextUtils::sortCaseInsensitive()
{
    QStringList list{"banana", "Apple", "cherry", "apricot", "Banjo"};
    ::sortCaseInsensitive(list);
    // By character code, Banjo would come before apricot because capitals have the lower codes.
    // The parentheses around the list keep the macro from splitting it at its commas.
    QCOMPARE(list, (QStringList{"Apple", "apricot", "banana", "Banjo", "cherry"}));
}

// The rows follow an order of choice: a Latin or special key stays, then a native key that is a
// Latin letter or digit decides, then on Linux the place of the key. If nothing fits, the key
// comes back unchanged.
void TestTextUtils::layoutIndependentKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<quint32>("nativeKey");
    QTest::addColumn<int>("expected");

    QTest::newRow("Latin letter") << int(Qt::Key_A) << quint32(0) << quint32(0) << int(Qt::Key_A);
    // The native key names another letter, but a key that is already Latin wins, so a user's own
    // Latin layout isn't overruled.
    QTest::newRow("Latin letter keeps its key") << int(Qt::Key_A) << quint32(52) << quint32('z') << int(Qt::Key_A);
    QTest::newRow("special key") << int(Qt::Key_Escape) << quint32(9) << quint32(0) << int(Qt::Key_Escape);
    QTest::newRow("Cyrillic letter, no native key") << 0x0424 << quint32(0) << quint32(0) << 0x0424;
    QTest::newRow("Cyrillic letter, lower-case Latin native")
        << 0x0424 << quint32(0) << quint32('a') << int(Qt::Key_A);
    QTest::newRow("Cyrillic letter, upper-case Latin native")
        << 0x0424 << quint32(0) << quint32('F') << int(Qt::Key_F);
    QTest::newRow("Cyrillic letter, digit native") << 0x0424 << quint32(0) << quint32('5') << int(Qt::Key_5);
    QTest::newRow("Cyrillic letter, Cyrillic keysym, no place") << 0x0424 << quint32(0) << quint32(0x6C6) << 0x0424;
    // Punctuation doesn't replace the letter; otherwise a Cyrillic letter on that key would be
    // lost to shortcuts that use it.
    QTest::newRow("Cyrillic letter, punctuation native") << 0x0416 << quint32(0) << quint32(';') << 0x0416;
#ifdef Q_OS_LINUX
    // X11 and Wayland: the native key is the Cyrillic keysym, the scan code the key's place.
    QTest::newRow("Cyrillic ef on the A key") << 0x0424 << quint32(38) << quint32(0x6C6) << int(Qt::Key_A);
    QTest::newRow("Cyrillic el on the K key") << 0x041B << quint32(45) << quint32(0x6CC) << int(Qt::Key_K);
    // This row and the next three test the ends of the mapped places: 24 and 58 for letters, 10
    // and 19 for digits. Zero comes last because it sits to the right of 9 on the keyboard.
    QTest::newRow("first letter row") << 0x0419 << quint32(24) << quint32(0x6EA) << int(Qt::Key_Q);
    QTest::newRow("last letter row") << 0x042C << quint32(58) << quint32(0x6D8) << int(Qt::Key_M);
    QTest::newRow("first digit") << 0x20AC << quint32(10) << quint32(0x20AC) << int(Qt::Key_1);
    QTest::newRow("zero") << 0x20AC << quint32(19) << quint32(0x20AC) << int(Qt::Key_0);
    // On a Latin layout these places carry punctuation, so they aren't mapped and the Cyrillic key
    // stays, in line with the punctuation row further up.
    QTest::newRow("Cyrillic zhe on the semicolon key") << 0x0416 << quint32(47) << quint32(0x6D6) << 0x0416;
    QTest::newRow("Cyrillic be on the comma key") << 0x0411 << quint32(59) << quint32(0x6C2) << 0x0411;
    QTest::newRow("Cyrillic ha on the bracket key") << 0x0425 << quint32(34) << quint32(0x6C8) << 0x0425;
    QTest::newRow("below the first mapped key") << 0x0424 << quint32(9) << quint32(0x6C6) << 0x0424;
#endif
}

void TestTextUtils::layoutIndependentKey()
{
    QFETCH(int, key);
    QFETCH(quint32, scanCode);
    QFETCH(quint32, nativeKey);
    QFETCH(int, expected);

    // The constructor with native values is needed, since events made without them carry zeros for
    // scan code and native key.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, scanCode, nativeKey, 0);
    QCOMPARE(::layoutIndependentKey(&event), expected);
    // 0x1FFFFFF is the value of Qt::Key_unknown, so a missing event gives a key that matches no
    // real one.
    QCOMPARE(::layoutIndependentKey(nullptr), 0x1FFFFFF);
}

// Codes from 32 to 255 count as typed characters; the rows at 31, 32, 255 and 256 fix the edges.
// Of the special keys, those that can change text count too, while Home, Escape and Pause don't.
void TestTextUtils::isTextEditingKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("expected");

    QTest::newRow("control code") << 31 << false;
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    QTest::newRow("letter") << int(Qt::Key_Q) << true;
    QTest::newRow("last Latin-1") << 255 << true;
    QTest::newRow("beyond Latin-1") << 256 << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << true;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << true;
    QTest::newRow("Pause") << int(Qt::Key_Pause) << false;
    QTest::newRow("Home") << int(Qt::Key_Home) << false;
}

void TestTextUtils::isTextEditingKey()
{
    QFETCH(int, key);
    QFETCH(bool, expected);

    QCOMPARE(::isTextEditingKey(key), expected);
}

// A class with Q_OBJECT in a .cpp file needs its generated moc file included after the class
// definition; without that the meta-object functions of the class would be undefined at link time.
QMR_TEST_MAIN(TestTextUtils)
#include "tst_textutils.moc"
