/*
 * Checks the text layer under the documents on short strings, buffers and devices, with no
 * document loaded. It goes from single tags and their search in a text, through the escaping of
 * hash signs and of characters a codec lacks, to the checksum line at the end and the two classes
 * that carry written bytes to a device. Expected checksums come from a bitwise calculation in the
 * test helpers, so an error shared by writer and checker would still show. The slots parseTag and
 * findNextTag bear the names of the functions they test, hence the :: in the calls.
 */
#include "datafiletesthelpers.h"

#include "datafileformat.h"
#include "quillitem.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <QTextCodec>
#include <QTextStream>

namespace {

// Builds the expected line: the key and eight lower-case hex digits, filled with zeros on the
// left, so a sum of 0x1a2b reads 00001a2b. A body in a file must already end with its line feed,
// as that is summed too.
QByteArray crcLine(const QByteArray &body)
{
    return QByteArray("<!--|CRC=")
           + QByteArray::number(DataFileTest::bitwiseCrc32(body), 16).rightJustified(8, '0');
}

// codecForName returns null for an encoding this Qt build lacks. qFatal then ends the program, so
// callers may use the pointer at once.
QTextCodec *codec(const char *name)
{
    QTextCodec *found = QTextCodec::codecForName(name);
    if (!found)
        qFatal("no codec %s", name);
    return found;
}

} // namespace

class TestDataFileFormat : public QObject
{
    Q_OBJECT

private slots:
    // crcLineCannotReadBack expects exactly two syslog entries and other tests expect none, so
    // entries of earlier tests must be gone.
    void init() { QmrTest::env().clearRecords(); }

    void parseTag_data();
    void parseTag();
    void defaultsAndFormatting();
    void findNextTag_data();
    void findNextTag();
    void tagLineStarts_data();
    void tagLineStarts();
    void escapes_data();
    void escapes();
    void damagedEscapes_data();
    void damagedEscapes();
    void hashSignsInPlace();
    void crcBytes_data();
    void crcBytes();
    void crcLineOnDevicesAndStrings();
    void crcLineCannotReadBack();
    void dataTextResults();
    void utf8SinkWritesWhatTheStreamWrites_data();
    void utf8SinkWritesWhatTheStreamWrites();
    void utf8SinkRefusesLoneSurrogates_data();
    void utf8SinkRefusesLoneSurrogates();
    void utf8SinkOnAFullDevice();
    void crcLineFromTheRunningChecksum();
};

// Rows with ok false list the fields as well: a tag with an error still gives what could be read
// from it, and the rest takes the defaults, such as level 1 and today's date.
void TestDataFileFormat::parseTag_data()
{
    QTest::addColumn<QString>("tagText");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("id");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("markers");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QList<int>>("columns");

    const QDate today = currentLocalDate();
    const QList<int> none;
    // Two at signs set the expand marker; a single one, in the next row, sets the visible marker.
    // mark4 gives the id 4, while link12 there gives -12.
    QTest::newRow("all groups with the expand marker")
        << "<!--2@@mark4[03.05.2019;7](type=rich)-->" << true << 2 << 4 << QDate(2019, 5, 3) << 7 << int(TextRich)
        << "expand" << "" << none;
    QTest::newRow("visible marker") << "<!--1@link12-->" << true << 1 << -12 << today << 0 << int(TextPlain)
                                    << "visible" << "" << none;
    QTest::newRow("root without groups") << "<!--0-->" << true << 0 << 0 << today << 0 << int(TextPlain) << ""
                                         << "" << none;
    // Groups may come in another order, and of a repeated group the last one counts: mark5
    // replaces mark2, and 04.05.2006 replaces 01.02.2003.
    QTest::newRow("groups in another order, repeated")
        << "<!--3(type=html)[01.02.2003]mark2[04.05.2006;-2]mark5-->" << true << 3 << 5 << QDate(2006, 5, 4) << -2
        << int(TextHtml) << "" << "" << none;
    // The bar means the parent's day. A tag on its own doesn't know its parent, so the parser
    // returns specialDate() and leaves the real date to its caller.
    QTest::newRow("same date as the parent") << "<!--2[|]-->" << true << 2 << 0 << specialDate() << 0
                                             << int(TextPlain) << "" << "" << none;
    QTest::newRow("same date with days") << "<!--2[|;3]-->" << true << 2 << 0 << specialDate() << 3
                                         << int(TextPlain) << "" << "" << none;
    QTest::newRow("slashes in the date") << "<!--1[3/5/2019]-->" << true << 1 << 0 << QDate(2019, 5, 3) << 0
                                         << int(TextPlain) << "" << "" << none;
    // 31 February is replaced by today without an error, and the 4 days after the semicolon are
    // still taken.
    QTest::newRow("invalid date keeps today") << "<!--1[31.02.2020;4]-->" << true << 1 << 0 << today << 4
                                              << int(TextPlain) << "" << "" << none;
    // The spelling colomns is accepted as well as columns in the next row, and a doubled quote
    // inside the header stands for one quote.
    QTest::newRow("table with a doubled quote and colomns")
        << "<!--1(type=table,header=\"A\"\"B\",colomns=(10,20))-->" << true << 1 << 0 << today << 0
        << int(TextTable) << "" << "A\"B" << QList<int>{10, 20};
    QTest::newRow("table with default widths") << "<!--1(type=table,columns=(-1,30))-->" << true << 1 << 0 << today
                                               << 0 << int(TextTable) << "" << "" << QList<int>{-1, 30};
    QTest::newRow("header with a blank, a hash and Cyrillic")
        << QString::fromUtf8("<!--1(type=table,header=\"Ц #1\")-->") << true << 1 << 0 << today << 0
        << int(TextTable) << "" << QString::fromUtf8("Ц #1") << none;
    QTest::newRow("blank before mark") << "<!--1 mark2-->" << false << 1 << 2 << today << 0 << int(TextPlain) << ""
                                       << "" << none;
    QTest::newRow("capital Mark") << "<!--1Mark2-->" << false << 1 << 0 << today << 0 << int(TextPlain) << "" << ""
                                  << none;
    QTest::newRow("negative mark number") << "<!--1mark-3-->" << false << 1 << 0 << today << 0 << int(TextPlain)
                                          << "" << "" << none;
    // A missing number counts as 0 and is no error, unlike the minus sign in the row above.
    QTest::newRow("mark without number") << "<!--1mark-->" << true << 1 << 0 << today << 0 << int(TextPlain) << ""
                                         << "" << none;
    // The group has no closing bracket, so the tag fails, yet its date counts and mark3 behind it
    // is still found.
    QTest::newRow("unclosed date group keeps its date")
        << "<!--1[01.01.2020mark3-->" << false << 1 << 3 << QDate(2020, 1, 1) << 0 << int(TextPlain) << "" << ""
        << none;
    // The unknown group is passed over up to its closing bracket, so the mark behind it still
    // counts.
    QTest::newRow("unknown group skipped whole") << "<!--1(size=3)mark2-->" << false << 1 << 2 << today << 0
                                                 << int(TextPlain) << "" << "" << none;
    QTest::newRow("rich with table items") << "<!--1(type=rich,header=\"x\")-->" << false << 1 << 0 << today << 0
                                           << int(TextRich) << "" << "" << none;
    QTest::newRow("character above 255") << QString::fromUtf8("<!--1日-->") << false << 1 << 0 << today << 0
                                         << int(TextPlain) << "" << "" << none;
    QTest::newRow("negative level") << "<!---2mark1-->" << false << -2 << 1 << today << 0 << int(TextPlain) << ""
                                    << "" << none;
    QTest::newRow("no level") << "<!--mark1-->" << false << 1 << 1 << today << 0 << int(TextPlain) << "" << ""
                              << none;
    QTest::newRow("text after the end") << "<!--1-->x" << false << 1 << 0 << today << 0 << int(TextPlain) << ""
                                        << "" << none;
    QTest::newRow("no end") << "<!--4mark1" << false << 4 << 1 << today << 0 << int(TextPlain) << "" << ""
                            << none;
    QTest::newRow("no tag") << "<!-1-->" << false << 1 << 0 << today << 0 << int(TextPlain) << "" << "" << none;
}

void TestDataFileFormat::parseTag()
{
    QFETCH(QString, tagText);
    QFETCH(bool, ok);
    QFETCH(int, level);
    QFETCH(int, id);
    QFETCH(QDate, date);
    QFETCH(int, dayOffset);
    QFETCH(int, type);
    QFETCH(QString, markers);
    QFETCH(QString, header);
    QFETCH(QList<int>, columns);

    // Starts with leftovers from another tag. parseTag must reset what the text doesn't mention: a
    // row without a table expects an empty header, not "old".
    ThemeTag tag(7, QDate(1999, 9, 9), 9, 9);
    tag.header = QStringLiteral("old");
    QCOMPARE(::parseTag(tagText, tag), ok);
    QCOMPARE(tag.level, level);
    QCOMPARE(tag.id, id);
    QCOMPARE(tag.date, date);
    QCOMPARE(tag.dayOffset, dayOffset);
    QCOMPARE(tag.type, type);
    QCOMPARE(tag.visibleMarker, markers == QLatin1String("visible"));
    QCOMPARE(tag.expandMarker, markers == QLatin1String("expand"));
    QCOMPARE(tag.header, header);
    QCOMPARE(tag.columns, columns);
    QVERIFY(!tag.hasFormatting());
}

void TestDataFileFormat::defaultsAndFormatting()
{
    ThemeTag fresh;
    QCOMPARE(fresh.level, 1);
    QCOMPARE(fresh.date, currentLocalDate());
    QCOMPARE(fresh.type, int(TextPlain));
    QCOMPARE(fresh.colour, QRgb(0xff000000));
    QCOMPARE(fresh.background, QRgb(0xffffffff));
    QVERIFY(!fresh.hasFormatting());

    ThemeTag tag;
    // One tag serves several parses here, so values of one text must not reach the next. Names
    // become numbers: center is 3, right further down is 1, and bold with italic gives the
    // combined value 6.
    QVERIFY(::parseTag(QStringLiteral("<!--1(align=center;format=bold,italic)-->"), tag));
    QCOMPARE(tag.align, 3);
    QCOMPARE(tag.format, 6);
    QVERIFY(tag.hasFormatting());

    // The text holds six hex digits in upper or lower case, without opacity. The parser adds it,
    // so 0x1a2B3c becomes 0xff1a2b3c.
    QVERIFY(::parseTag(QStringLiteral("<!--1(color=0x1a2B3c;bkcolor=0xff0000)-->"), tag));
    QCOMPARE(tag.colour, QRgb(0xff1a2b3c));
    QCOMPARE(tag.background, QRgb(0xffff0000));
    QVERIFY(tag.hasFormatting());

    // An empty format list is valid and means 0, and the item after the semicolon is still read.
    QVERIFY(::parseTag(QStringLiteral("<!--1(format=;align=right)-->"), tag));
    QCOMPARE(tag.format, 0);
    QCOMPARE(tag.align, 1);

    // Five digits are no colour: the parse fails and the value falls back to opaque black.
    QVERIFY(!::parseTag(QStringLiteral("<!--1(color=0x12345)-->"), tag));
    QCOMPARE(tag.colour, QRgb(0xff000000));

    QVERIFY(!::parseTag(QString(), tag));
}

// position is the index of the tag's first character. Rows that expect no tag leave it unused, as
// the test then compares with from.
void TestDataFileFormat::findNextTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("position");

    QTest::newRow("at the start") << "<!--0-->root\ntext" << 0 << "<!--0-->" << 0;
    QTest::newRow("after a line feed") << "text\n<!--12mark3-->name" << 0 << "<!--12mark3-->" << 5;
    QTest::newRow("in the middle of a line") << "a <!--1-->b\nc" << 0 << "" << 0;
    QTest::newRow("CRC line") << "x\n<!--|CRC=00000000" << 0 << "" << 0;
    QTest::newRow("Trash marker") << "<!--SYSTEM=Trash-->" << 0 << "" << 0;
    // The search for the end runs across lines, so an unclosed "<!--5" takes the end of the next
    // tag and swallows it. This is why text lines that look like tags need a blank in front when
    // they are saved.
    QTest::newRow("end on a later line") << "a\n<!--5 not closed\nb\n<!--1-->c" << 0 << "<!--5 not closed\nb\n<!--1-->"
                                         << 2;
    QTest::newRow("no end anywhere") << "a\n<!--5 open\n<!--6 open" << 0 << "" << 0;
    QTest::newRow("negative level") << "<!---1-->x" << 0 << "<!---1-->" << 0;
    // Searching from 1 starts inside the first tag, which is no longer seen. It has 8 characters
    // and a line feed follows, so the next tag is at 9.
    QTest::newRow("from a later position") << "<!--0-->\n<!--1-->a" << 1 << "<!--1-->" << 9;
    QTest::newRow("a minus without digits") << "<!---->\n<!--2-->" << 0 << "<!--2-->" << 8;
}

void TestDataFileFormat::findNextTag()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(QString, tag);
    QFETCH(int, position);
    // Goes in as the place to search from and comes out as the start of the tag found; without a
    // tag it must stay unchanged.
    int pos = from;
    QCOMPARE(::findNextTag(text, pos), tag);
    QCOMPARE(pos, tag.isEmpty() ? from : position);
    if (!tag.isEmpty()) {
        QVERIFY(isTagAt(text, pos));
        // The end is the position just behind "-->": the 14 characters of "<!--12mark3-->" at 5
        // give 19.
        QCOMPARE(tagEndAt(text, pos), pos + tag.size());
    }
}

void TestDataFileFormat::tagLineStarts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("likeTag");
    QTest::newRow("level and end") << "<!--3-->" << true;
    // No end is needed to look like a tag, because findNextTag would take the end from a later
    // line.
    QTest::newRow("level without end") << "<!--5 not closed" << true;
    QTest::newRow("negative level") << "<!---7" << true;
    QTest::newRow("letter") << "<!--a-->" << false;
    QTest::newRow("CRC key") << "<!--|CRC=" << false;
    QTest::newRow("blank in front") << " <!--3-->" << false;
    QTest::newRow("other digits") << QString::fromUtf8("<!--٣-->") << false;
}

void TestDataFileFormat::tagLineStarts()
{
    QFETCH(QString, line);
    QFETCH(bool, likeTag);
    QCOMPARE(startsLikeTag(line, 0), likeTag);
}

// references tells whether a character had to be written as a decimal reference; doubled hash
// signs alone leave it false.
void TestDataFileFormat::escapes_data()
{
    QTest::addColumn<QByteArray>("codecName");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("references");

    QTest::newRow("hash in UTF-8") << QByteArray("UTF-8") << 0 << "A#" << "A##" << false;
    // Without the doubling, this text of the user would come back from the file as the letter A.
    QTest::newRow("reference-like text") << QByteArray("UTF-8") << 0 << "&#65;" << "&##65;" << false;
    QTest::newRow("Cyrillic in UTF-8") << QByteArray("UTF-8") << 0 << QString::fromUtf8("Ц日") << QString::fromUtf8("Ц日")
                                       << false;
    QTest::newRow("lone surrogate in UTF-8") << QByteArray("UTF-8") << 0 << QString(QChar(0xD83D)) + "x"
                                             << "&#55357;x" << true;
    QTest::newRow("Cyrillic in Windows-1251") << QByteArray("Windows-1251") << 0 << QString::fromUtf8("Привет #1")
                                              << QString::fromUtf8("Привет ##1") << false;
    QTest::newRow("CJK in Windows-1251") << QByteArray("Windows-1251") << 0 << QString::fromUtf8("a日b")
                                         << "a&#26085;b" << true;
    // The emoji is two UTF-16 units, 0xD83D and 0xDE00, and each half gets a reference of its own:
    // 55357 and 56832.
    QTest::newRow("pair in Windows-1251") << QByteArray("Windows-1251") << 0 << QString::fromUtf8("a😀b")
                                          << "a&#55357;&#56832;b" << true;
    // Codecs commonly write a question mark for a character they lack, so a real one in the text
    // must not be mistaken for a loss and turned into a reference.
    QTest::newRow("question mark beside CJK") << QByteArray("Windows-1251") << 0 << QString::fromUtf8("日?日")
                                              << "&#26085;?&#26085;" << true;
    QTest::newRow("hash and CJK") << QByteArray("Windows-1251") << 0 << QString::fromUtf8("#日") << "##&#26085;"
                                  << true;
    // With WriteHtml the hash stays single, while a character the codec lacks still becomes a
    // reference.
    QTest::newRow("HTML keeps the hash") << QByteArray("Windows-1251") << int(WriteHtml) << QString::fromUtf8("#日")
                                         << "#&#26085;" << true;
    QTest::newRow("only text keeps the hash") << QByteArray("UTF-8") << int(WriteOnlyText) << "A#" << "A#" << false;
    QTest::newRow("Latin-1 in IBM866") << QByteArray("IBM866") << 0 << QString::fromUtf8("é") << "&#233;" << true;
}

void TestDataFileFormat::escapes()
{
    QFETCH(QByteArray, codecName);
    QFETCH(int, flags);
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(bool, references);
    QString escaped = text;
    QCOMPARE(escapeForCodec(codec(codecName), escaped, flags), references);
    QCOMPARE(escaped, written);
    // What the codec writes reads back as the escaped text, and decoding gives the text again.
    QCOMPARE(codec(codecName)->toUnicode(codec(codecName)->fromUnicode(escaped)), escaped);
    // These two flags leave hash signs single, so decodeDataText is no inverse for such text and
    // the way back isn't tested.
    if (!(flags & (WriteHtml | WriteOnlyText))) {
        bool ok = false;
        QCOMPARE(decodeDataText(escaped, &ok), text);
        QVERIFY(ok);
    }
}

// A hash sign that is neither doubled nor part of a full reference is kept as it stands, and ok
// turns false while the rest is still decoded.
void TestDataFileFormat::damagedEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no hash") << "plain" << "plain" << true;
    QTest::newRow("doubled before digits") << "&##65;" << "&#65;" << true;
    QTest::newRow("reference") << "x&#1094;y" << QString::fromUtf8("xцy") << true;
    // The number is cut to one 16-bit unit: 65601 - 65536 = 65, the letter A.
    QTest::newRow("number modulo 65536") << "&#65601;" << "A" << true;
    QTest::newRow("other decimal digits") << QString::fromUtf8("&#٦٥;") << "A" << true;
    QTest::newRow("hash at the start") << "#abc" << "#abc" << false;
    QTest::newRow("hash after a letter") << "a#b" << "a#b" << false;
    QTest::newRow("no digits") << "&#;" << "&#;" << false;
    QTest::newRow("no semicolon") << "&#12 x" << "&#12 x" << false;
    QTest::newRow("hash at the end") << "abc#" << "abc#" << false;
    // The first two signs become one and the third, left alone, is kept and reported: three turn
    // into two.
    QTest::newRow("three hashes") << "a###b" << "a##b" << false;
}

void TestDataFileFormat::damagedEscapes()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QFETCH(bool, ok);
    // Begins as the opposite of the expected value, so the test fails if the function doesn't set
    // it.
    bool decodedOk = !ok;
    QCOMPARE(decodeDataText(text, &decodedOk), decoded);
    QCOMPARE(decodedOk, ok);
}

void TestDataFileFormat::hashSignsInPlace()
{
    QString text = QStringLiteral("#a##b");
    QCOMPARE(escapeHashSigns(text), QStringLiteral("##a####b"));
    // Works on the text the line above has already changed in place: the run of four goes back to
    // two, and the doubled first sign to one.
    QCOMPARE(unescapeHashSigns(text), QStringLiteral("#a##b"));
}

void TestDataFileFormat::crcBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasLine");
    QTest::addColumn<bool>("matches");

    const QByteArray body("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--0-->/\n");
    QTest::newRow("matching line") << body + crcLine(body) << true << true;
    QByteArray flipped = body + crcLine(body);
    // Index 30 is the D of DataLocale, and flipping its lowest bit makes it E. The line is still
    // recognised, but its sum no longer fits.
    flipped[30] = flipped[30] ^ 1;
    QTest::newRow("a flipped byte") << flipped << true << false;
    // The line has to be the very end of the bytes; one more line feed and it no longer counts as
    // present.
    QTest::newRow("line feed after the line") << body + crcLine(body) + "\n" << false << false;
    QTest::newRow("no line") << body << false << false;
    QTest::newRow("upper-case digits") << body + crcLine(body).toUpper() << true
                                       << true;
    // The bytes have Windows line ends, while the sum is that of the body with plain line feeds,
    // so the check has to pass over the carriage returns.
    QByteArray windows = body;
    windows.replace("\n", "\r\n");
    QTest::newRow("checksum of the text without CRs") << windows + crcLine(body) << true << true;
    // Place and key decide whether there is a line. Bad digits make the match fail, not the
    // finding.
    QTest::newRow("not hex") << body + QByteArray("<!--|CRC=1234567x") << true << false;
    QTest::newRow("shorter than a line") << QByteArray("<!--|CRC=") << false << false;
    QTest::newRow("only the line of nothing") << crcLine(QByteArray()) << true << true;
}

void TestDataFileFormat::crcBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasLine);
    QFETCH(bool, matches);
    bool found = !hasLine;
    QCOMPARE(checkCrcBytes(bytes, &found), matches);
    QCOMPARE(found, hasLine);
}

void TestDataFileFormat::crcLineOnDevicesAndStrings()
{
    // Open for reading too: on a plain device writeCrcLine reads back what was written to sum it,
    // and crcLineCannotReadBack shows it failing without that.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QTextStream stream(&buffer);
    stream.setCodec("UTF-8");
    stream << QString::fromUtf8("<!--0-->Ц");
    // On a device the call adds the line feed itself and includes it in the sum, so the expected
    // body below ends with one.
    QCOMPARE(writeCrcLine(stream), 0);
    const QByteArray body = QString::fromUtf8("<!--0-->Ц\n").toUtf8();
    QCOMPARE(buffer.data(), body + crcLine(body));
    bool hasLine = false;
    QVERIFY(checkCrcLine(stream, &hasLine));
    QVERIFY(hasLine);

    // A text in memory: the UTF-8 bytes, no line feed in front.
    QString text;
    QTextStream textStream(&text);
    textStream << QString::fromUtf8("<!--1-->Ц");
    QCOMPARE(writeCrcLine(textStream), 0);
    const QByteArray textBody = QString::fromUtf8("<!--1-->Ц").toUtf8();
    QCOMPARE(text.toUtf8(), textBody + crcLine(textBody));
    QVERIFY(checkCrcLine(textStream, &hasLine));

    // In Windows-1251 the checksum covers the bytes as written.
    QBuffer cyrillic;
    cyrillic.open(QIODevice::ReadWrite);
    QTextStream cyrillicStream(&cyrillic);
    cyrillicStream.setCodec("Windows-1251");
    cyrillicStream << QString::fromUtf8("Ц");
    QCOMPARE(writeCrcLine(cyrillicStream), 0);
    // Ц is the single byte D6 in Windows-1251, so the sum runs over D6 and the line feed, not over
    // the two bytes it has in UTF-8.
    QCOMPARE(cyrillic.data(), QByteArray("\xd6\n") + crcLine("\xd6\n"));
    QVERIFY(QmrTest::env().services.syslog.isEmpty());
}

void TestDataFileFormat::crcLineCannotReadBack()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // The temporary file just provides a name, which is opened again for writing alone so that
    // reading back must fail. The file object stays alive, as its destructor removes the file.
    file.close();
    QFile writeOnly(file.fileName());
    QVERIFY(writeOnly.open(QIODevice::WriteOnly));
    QTextStream stream(&writeOnly);
    stream << "<!--0-->x";
    QCOMPARE(writeCrcLine(stream), -1);
    const QStringList &log = QmrTest::env().services.syslog;
    QCOMPARE(log.size(), 2);
    QVERIFY(log.at(0).contains(QLatin1String("Programmer error.Cannot add CRC string")));
    QVERIFY(log.at(1).contains(QLatin1String("Error when add CRC string")));
    writeOnly.close();
    QFile back(file.fileName());
    QVERIFY(back.open(QIODevice::ReadOnly));
    // The call fails without taking back its line feed: the text ends with it and no checksum line
    // follows.
    QCOMPARE(back.readAll(), QByteArray("<!--0-->x\n"));

    QString empty;
    QTextStream emptyStream(&empty);
    QCOMPARE(writeCrcLine(emptyStream), -1);
    QVERIFY(empty.isEmpty());
}

void TestDataFileFormat::dataTextResults()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QTextStream stream(&buffer);
    stream.setCodec("Windows-1251");
    // The results are 0 for text written as it is, 2 when references were needed and 1 when the
    // device failed. The last write, further down, needs a reference too, but the failure
    // outweighs it.
    QCOMPARE(writeDataText(stream, QStringLiteral("a#"), 0), 0);
    QCOMPARE(writeDataText(stream, QString::fromUtf8("日"), 0), 2);
    QCOMPARE(writeDataText(stream, QString(), 0), 0);
    QCOMPARE(buffer.data(), QByteArray("a##&#26085;"));

    // On Linux this device opens normally and refuses what is written for lack of space; systems
    // without it skip the rest.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("no /dev/full");
    QTextStream fullStream(&full);
    QCOMPARE(writeDataText(fullStream, QString::fromUtf8("日"), 0), 1);
}

void TestDataFileFormat::utf8SinkWritesWhatTheStreamWrites_data()
{
    QTest::addColumn<QString>("text");
    const auto units = [](std::initializer_list<ushort> list) {
        QString text;
        for (const ushort unit : list)
            text += QChar(unit);
        return text;
    };
    QTest::newRow("empty") << QString();
    QTest::newRow("ASCII shorter than a block") << QStringLiteral("abc\n");
    // Eight characters make up one block, so this row ends exactly on its edge, while the rows
    // around it end before and after it.
    QTest::newRow("ASCII of one block") << QStringLiteral("abcdefgh");
    QTest::newRow("ASCII of blocks and a tail") << QStringLiteral("abcdefghijklmnopq\n<!--1-->x");
    QTest::newRow("hash signs in and around blocks") << QStringLiteral("#bcdefg#ijklmnop#qr##");
    // The bytes at the end are the edges of the encoded lengths: the first and last character of
    // two bytes and the first of three.
    QTest::newRow("two and three bytes") << QString::fromUtf8("abcdefgЦ日x\xc2\x80\xdf\xbf\xe0\xa0\x80");
    // Units from 0x8000 up are negative as a signed short, and 0x7F and 0x80 lie on either side of
    // the limit of ASCII. Seven letters in front put the first such unit in the last place of a
    // block.
    QTest::newRow("units with the high bit of a short")
        << units({'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x8000, 0xFF80, 0xFFFF, 0x7F, 0x80});
    // The high half is the eighth unit and the low half the ninth, so the pair has to be joined
    // over the edge of the block.
    QTest::newRow("a pair across a block") << units({'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xD83D, 0xDE00, '#'});
    QTest::newRow("NUL and a line feed at the end") << units({0, 'a', 0, '\n'});
    QString longText;
    // Some 870,000 bytes of UTF-8, mixing characters of one to four bytes with hash signs, so the
    // sink has to pass data on before flush() is called.
    for (int i = 0; i < 40000; ++i)
        longText += QString::fromUtf8("line #%1 Ц日\xf0\x9f\x98\x80\n").arg(i);
    QTest::newRow("longer than what the sink holds") << longText;
}

void TestDataFileFormat::utf8SinkWritesWhatTheStreamWrites()
{
    QFETCH(QString, text);
    // The sink gets the raw text and doubles the hash signs itself; the expected bytes take the
    // slower way through escapeHashSigns and the codec.
    for (const bool doubled : {false, true}) {
        QString escaped = text;
        if (doubled)
            escapeHashSigns(escaped);
        // What the stream writes before the sink comes first.
        const QByteArray expected = "head\n" + codec("UTF-8")->fromUnicode(escaped) + "\n" + "tail";
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QTextStream stream(&buffer);
        stream.setCodec("UTF-8");
        QVERIFY(Utf8DataSink::serves(stream));
        Utf8DataSink sink(stream);
        QVERIFY(!sink.holdsData());
        stream << "head\n";
        QVERIFY(sink.append(text, doubled));
        sink.appendLineFeed();
        QVERIFY(sink.holdsData());
        // Must come before the stream is used again, or "tail" could reach the device ahead of the
        // bytes the sink still holds.
        QVERIFY(sink.flush());
        stream << "tail";
        stream.flush();
        QCOMPARE(buffer.data(), expected);
        QVERIFY(!sink.failed());
    }
}

void TestDataFileFormat::utf8SinkRefusesLoneSurrogates_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("high at the end") << QString(QStringLiteral("abcdefghij")) + QChar(0xD83D);
    QTest::newRow("low alone") << QString(QStringLiteral("a")) + QChar(0xDE00) + QStringLiteral("bcdefghij");
    QTest::newRow("high before ASCII") << QString(QChar(0xD83D)) + QStringLiteral("abcdefghij");
    // The second high half forms a valid pair with the low one, so it is the first that stands
    // alone.
    QTest::newRow("two highs") << QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00);
}

void TestDataFileFormat::utf8SinkRefusesLoneSurrogates()
{
    QFETCH(QString, text);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QTextStream stream(&buffer);
    stream.setCodec("UTF-8");
    Utf8DataSink sink(stream);
    QVERIFY(sink.append(QStringLiteral("kept"), true));
    // A refused text leaves nothing behind, not even a valid beginning such as abcdefghij, so the
    // buffer ends up with just what was appended before.
    QVERIFY(!sink.append(text, true));
    QVERIFY(sink.flush());
    QCOMPARE(buffer.data(), QByteArray("kept"));
    // Only a stream on a device, in UTF-8 without a byte order mark, is served.
    QString string;
    QTextStream onString(&string);
    QVERIFY(!Utf8DataSink::serves(onString));
    QTextStream cyrillic(&buffer);
    cyrillic.setCodec("Windows-1251");
    QVERIFY(!Utf8DataSink::serves(cyrillic));
    stream.setGenerateByteOrderMark(true);
    QVERIFY(!Utf8DataSink::serves(stream));
}

void TestDataFileFormat::utf8SinkOnAFullDevice()
{
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered, so the error shows as soon as the sink flushes; a buffering QFile could accept
    // the bytes and fail later.
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full");
    QTextStream stream(&full);
    stream.setCodec("UTF-8");
    Utf8DataSink sink(stream);
    // Succeeds because the sink merely holds the few bytes. The error comes with flush(), and from
    // then on the sink stays failed.
    QVERIFY(sink.append(QStringLiteral("text"), false));
    QVERIFY(!sink.flush());
    QVERIFY(sink.failed());
    QVERIFY(!sink.flush());
}

void TestDataFileFormat::crcLineFromTheRunningChecksum()
{
    QBuffer target;
    // Open for writing alone, which made writeCrcLine fail in crcLineCannotReadBack. Here it can
    // take the sum the device keeps while bytes pass through, so nothing is read back.
    target.open(QIODevice::WriteOnly);
    ChecksummingDevice device(target);
    QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QTextStream stream(&device);
    stream.setCodec("UTF-8");
    stream << QString::fromUtf8("<!--0-->Ц");
    QCOMPARE(writeCrcLine(stream), 0);
    const QByteArray body = QString::fromUtf8("<!--0-->Ц\n").toUtf8();
    QCOMPARE(target.data(), body + crcLine(body));
    quint32 crc = 0;
    QVERIFY(device.checksumSoFar(&crc));
    // The running sum goes on over the checksum line too, so it is compared with that of the
    // complete target and not of body.
    QCOMPARE(crc, DataFileTest::bitwiseCrc32(target.data()));
    QVERIFY(QmrTest::env().services.syslog.isEmpty());

    // A device that does not sum has no figure to give.
    QBuffer plainTarget;
    plainTarget.open(QIODevice::WriteOnly);
    // With false the device passes bytes on without summing, and checksumSoFar reports that by its
    // result.
    ChecksummingDevice plain(plainTarget, false);
    QVERIFY(plain.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(plain.write("abc", 3), qint64(3));
    QCOMPARE(plainTarget.data(), QByteArray("abc"));
    QVERIFY(!plain.checksumSoFar(&crc));

    // Nothing written: no line, and the error is told.
    QBuffer emptyTarget;
    emptyTarget.open(QIODevice::WriteOnly);
    ChecksummingDevice empty(emptyTarget);
    QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QTextStream emptyStream(&empty);
    QCOMPARE(writeCrcLine(emptyStream), -1);
    QVERIFY(emptyTarget.data().isEmpty());

    // A device that refuses bytes fails, and stays failed.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full");
    // After a refused write the sum would no longer describe what is on the target, so
    // checksumSoFar has to decline as well.
    ChecksummingDevice failing(full);
    QVERIFY(failing.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(failing.write("x", 1), qint64(-1));
    QVERIFY(failing.failed());
    QVERIFY(!failing.checksumSoFar(&crc));
}

QMR_TEST_MAIN(TestDataFileFormat)
#include "tst_datafileformat.moc"
