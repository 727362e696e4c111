// A data file is read a piece at a time and cut into its records as it is
// read. However small the pieces, the load must be exactly the load of the
// whole file read at once: the same themes with the same fields, the same
// registry, settings, boxes and System log lines.

#include "datafiletesthelpers.h"

#include "datafilescan.h"
#include "settingid.h"

#include <QRandomGenerator>
#include <QTextCodec>

using namespace DataFileTest;

namespace {

// Each header line ends with a line feed, so a test can append `<!--0-->R` directly and the first
// record starts on a line of its own.
const QByteArray utf8Header("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--|TableHeaders=-->\n");

// A System log line without the clock at its start.
QStringList logWithoutClock()
{
    // The clock ends at the first tab. A line without a tab is kept whole, because indexOf gives
    // -1 and the cut then starts at 0.
    QStringList lines;
    for (const QString &line : QmrTest::env().services.syslog)
        lines.append(line.mid(line.indexOf(QLatin1Char('\t')) + 1));
    return lines;
}

// Everything a load leaves behind that a user or a later step can see.
QString outcomeOfLoad(const QByteArray &bytes, Kind kind, int flags, int pieceSize, const QStringList &codecs)
{
    // Several loads run inside one test and share one environment. The boxes and log lines read
    // further down must come from this load alone.
    QmrTest::env().clearRecords();
    // Has to stay a named local: the piece size must still be in force when loadBytes runs.
    // Callers pass 0 for the reference load of the whole file.
    const PieceSize pieces(pieceSize);
    CodecAnswers answers;
    // Both loads of a comparison get the same answers in the same order, and the questions asked
    // are part of the outcome. An extra or missing question therefore shows up as a difference.
    for (const QString &codec : codecs)
        answers.answers.enqueue(codec);
    Document doc(kind);
    QuillItem *parent = nullptr;
    if (flags & LoadIntoItem)
        parent = doc->createTopChild(doc->root(), QStringLiteral("under"), QString());
    const int result = loadBytes(*doc, bytes, QStringLiteral("pieces.qmr"), flags, parent);
    // The result code and version come first, so loads that fail are compared as well, not only
    // those that fill the tree.
    QStringList out{QStringLiteral("result %1, version %2").arg(result).arg(doc->formatVersion()),
                    DocTest::dumpTree(doc.doc.get())};
    if (QuillData *companion = doc->companion())
        out << QStringLiteral("companion:") << DocTest::dumpTree(companion);
    if (kind != Kind::Bare) {
        out << QStringLiteral("settings:") << doc.settings.sValue(sidmnDataLocale)
            << doc.settings.sValue(sidDescriptionPictureDirName) << doc.settings.sValue(sidTableHeader);
    }
    // The label lines keep the lists apart. Without them, a text that moved from the boxes to the
    // log could still join to the same string.
    out << QStringLiteral("asked:") << answers.asked;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        out << QStringLiteral("box %1|%2|%3").arg(box.kind).arg(box.title, box.text);
    out << QStringLiteral("log:") << logWithoutClock();
    return out.join(QLatin1Char('\n'));
}

// Random data-file text: records, header lines, escapes, line ends and the
// bytes that make a reader choose, in every order.
class RandomFile
{
public:
    explicit RandomFile(quint32 seed) : m_random(seed) {}

    // Builds the file in a fixed order: header lines as bytes, the body as text, encoding, one
    // damaged byte, then the checksum line. Optional parts hang on a pick: `pick(12) != 0` keeps a
    // line in 11 of 12 files, `pick(10) == 0` adds one in 1 of 10.
    QByteArray make()
    {
        // Decides both the declared set and the codec of the body. The two may still disagree: a
        // body in Windows-1251 can be declared as ISO-8859-1, which reads as other letters but
        // must do so alike in both loads.
        const bool utf8 = pick(5) != 0;
        QByteArray bytes;
        if (pick(10) == 0)
            bytes += "\xEF\xBB\xBF";
        if (pick(12) != 0)
            bytes += "<!--|FormatVersion=" + QByteArray::number(pickOf({15, 15, 15, 2, 16, 3})) + "-->\n";
        if (pick(12) != 0)
            bytes += "<!--|DataLocale=\"" + QByteArray(utf8 ? pickOf({"UTF-8", "UTF-8", "NoSuchSet"})
                                                             : pickOf({"Windows-1251", "ISO-8859-1"}))
                     + "\"-->\n";
        // The value can hold something that looks like the start of a record, or a line feed, so
        // finding the end of the header is tested too.
        if (pick(3) != 0)
            bytes += "<!--|TableHeaders=" + QByteArray(pickOf({"", "a", "<!--0 early", "x\ny"})) + "-->\n";
        if (pick(4) == 0)
            bytes += "<!--|PicturesDirName=\"pics\"-->\n";
        QString body;
        // The root has no line feed before it because the header lines end with one. Every later
        // record brings its own, which also ends the text before it.
        if (pick(8) != 0)
            body += QStringLiteral("<!--0[01.03.2020]-->Root");
        const int records = int(pick(12));
        for (int i = 0; i < records; ++i) {
            body += QLatin1Char('\n') + tag() + name();
            if (pick(3) != 0)
                body += QLatin1Char('\n') + text();
        }
        if (pick(6) == 0)
            body += QLatin1Char('\n') + text();
        QTextCodec *codec = QTextCodec::codecForName(utf8 ? "UTF-8" : "Windows-1251");
        // Encoded in one go. Characters that Windows-1251 lacks, such as the Japanese ones, are
        // replaced by the codec, so such a file still holds one byte per character.
        bytes += codec->fromUnicode(body);
        // The position runs from 0 to the size inclusive, so the byte can also land at the very
        // start or end, or inside a header line. It goes in before the checksum is taken, so a
        // damaged file can still have a matching sum.
        if (pick(8) == 0)
            bytes.insert(int(pick(uint(bytes.size() + 1))), pickOf({"\xE6", "\xFF", "\x80", "\r"}));
        // Of the six values, 4 and 5 reach the default, so a plain matching line is twice as
        // likely as each other ending. The others are no line, a line followed by a line feed, a
        // sum taken without the CRs, and a sum with a character that is not hexadecimal.
        switch (pick(6)) {
        case 0:
            break;
        case 1:
            bytes = withCrcLine(bytes) + "\n";
            break;
        case 2:
            bytes = withCrcLineWithoutCrs(bytes);
            break;
        case 3:
            bytes += "\n<!--|CRC=0000000g";
            break;
        default:
            bytes = withCrcLine(bytes);
            break;
        }
        return bytes;
    }

    // Gives 0 to range - 1. A range of 0 gives 0 and draws no number from the generator.
    quint32 pick(uint range) { return range ? m_random.bounded(range) : 0; }

    // The list must not be empty, since the element at index 0 would then be read past its end.
    // Repeating a value raises its chance: 15 appears three times among six versions, so half of
    // the version lines carry it.
    template <typename T>
    T pickOf(std::initializer_list<T> values)
    {
        return *(values.begin() + pick(uint(values.size())));
    }

private:
    QString tag()
    {
        // Levels 1 and 2 are doubled so that many records fit the tree, while a second 0, a -1 or
        // a jump to 5 provokes the level errors.
        QString tag = QStringLiteral("<!--") + QString::number(pickOf({1, 1, 2, 2, 3, 0, -1, 5}));
        tag += QLatin1String(pickOf({"", "", "", "@", "@@"}));
        if (pick(4) == 0)
            tag += QLatin1String(pickOf({"mark", "link"})) + QString::number(pick(4) + 1);
        // The forms include a day that does not exist, 31 February, and a date written with
        // slashes, so dates that may be refused are covered as well.
        if (pick(2) == 0)
            tag += QLatin1String(pickOf({"[02.03.2020]", "[|]", "[04.03.2020;-3]", "[31.02.2020]", "[1/2/2003;x]"}));
        if (pick(4) == 0)
            tag += QLatin1String(pickOf({"(type=rich)", "(type=html)", "(type=table,header=\"h\"\"q\",colomns=(10,-1))",
                                         "(align=center;format=bold,italic)", "(type=bogus)", " blank"}));
        if (pick(10) == 0)
            tag += QStringLiteral("\nsecond line of the tag");
        return tag + QStringLiteral("-->");
    }

    QString name()
    {
        // The first part is plain ASCII, so Latin-1 reads it exactly. The second holds letters
        // outside ASCII and goes through fromUtf8, which relies on the compiler storing these
        // literals as UTF-8.
        return QLatin1String(pickOf({"", "A", "__settings", "__reminder", "Hash ## name", "bad # name", "\r"}))
               + QString::fromUtf8(pickOf({"", "", "\u0437\u0430\u043c\u0435\u0442\u043a\u0430", "\u65e5\u672c"}));
    }

    QString text()
    {
        QString text;
        // One to eight fragments. Their meaning depends on what they land next to: after "\n" the
        // fragment `<!--3-->tag-like` stands at the start of a line, after "word " it does not.
        const int pieces = int(pick(8)) + 1;
        for (int i = 0; i < pieces; ++i) {
            text += QString::fromUtf8(pickOf({"word ", "## ", "&##65; ", "&#1078; ", "# lone ", "\n", "\r\n",
                                              "<!--3-->tag-like\n", " <!--3-->protected\n", "<!--7 unclosed\n",
                                              "<!--x-->\n", "<!--SYSTEM=Trash-->", "\u0437\u0430\u043c\u0435\u0442\u043a\u0430 ",
                                              "\u65e5\u672c ", "\xF0\x9F\x98\x80", "\uFEFF", "-->", "<!--|CRC=",
                                              "<p>rich</p>\n"}));
        }
        return text;
    }

    // All choices come from this one sequence. Adding, removing or reordering a single pick
    // changes every later file of a seed.
    QRandomGenerator m_random;
};

} // namespace

// Two kinds of test support each other. Some compare the outcomes of whole loads, others question
// DataFileScan directly, because equal outcomes prove little for a file that the scan declines to
// read. Q_OBJECT in a .cpp file also needs the moc include at the end.
class TestDataFileScan : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row.
    void init() { QmrTest::env().clearRecords(); }

    void piecesLoadAsTheWholeFile_data();
    void piecesLoadAsTheWholeFile();
    void randomFilesLoadAlike_data();
    void randomFilesLoadAlike();
    void whichFilesAreReadInPieces_data();
    void whichFilesAreReadInPieces();
    void utf8AsTheCodecReadsIt_data();
    void utf8AsTheCodecReadsIt();
    void checksumLine_data();
    void checksumLine();
    void recordsAndLines();
};

void TestDataFileScan::piecesLoadAsTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The kind travels as an int, a type the column can hold without registration, and is cast
    // back where it is used.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("codecs");

    for (const char *name : {"tree.qmr", "window.qmr", "cyrillic1251.qmr", "empty.qmr"}) {
        // The same bytes are loaded three ways: as a document of its own, under an existing theme,
        // and into a bare document, whose outcome leaves out the settings.
        const QByteArray golden = readBytes(goldenPath(QString::fromLatin1(name)));
        QTest::newRow(name) << golden << int(Kind::OfWindow) << 0 << QStringList();
        QTest::newRow(qPrintable(QStringLiteral("%1 under a theme").arg(QLatin1String(name))))
            << golden << int(Kind::OfWindow) << int(LoadIntoItem) << QStringList();
        QTest::newRow(qPrintable(QStringLiteral("%1, bare document").arg(QLatin1String(name))))
            << golden << int(Kind::Bare) << 0 << QStringList();
    }
    // Mixes LF and CRLF within one text and adds a mark with a link to it, so a CR and its LF can
    // fall into different pieces.
    const QByteArray body = "<!--0[01.03.2020]-->R\n<!--1-->A\nline one\r\nline two\r\n<!--2mark1-->B\n<!--1link1-->C";
    QTest::newRow("CRLF line ends") << withCrcLine(utf8Header + body) << int(Kind::OfWindow) << 0 << QStringList();
    QTest::newRow("no CRC line") << QByteArray(utf8Header + body) << int(Kind::OfWindow) << 0 << QStringList();
    QTest::newRow("CRC line and a line feed") << QByteArray(withCrcLine(utf8Header + body) + "\n")
                                              << int(Kind::OfWindow) << 0 << QStringList();
    QTest::newRow("a tag over two lines") << withCrcLine(utf8Header + "<!--0-->R\n<!--1\n(type=rich)-->A\ntext\n<!--1-->B")
                                          << int(Kind::OfWindow) << 0 << QStringList();
    QTest::newRow("an unclosed tag ends the records")
        << withCrcLine(utf8Header + "<!--0-->R\n<!--1-->A\n<!--4 open\n<!--1-->B\nno close") << int(Kind::OfWindow)
        << 0 << QStringList();
    QTest::newRow("level errors") << withCrcLine(utf8Header + "<!--0-->R\n<!--0-->A\n<!---3-->B\n<!--1 x-->C")
                                  << int(Kind::OfWindow) << 0 << QStringList();
    // The literal is split before the A because a hexadecimal escape takes every hexadecimal digit
    // that follows, and A is one.
    QTest::newRow("byte order mark") << withCrcLine("\xEF\xBB\xBF" + utf8Header + "<!--0-->R\n<!--1-->\xEF\xBB\xBF" "A")
                                     << int(Kind::OfWindow) << 0 << QStringList();
    QTest::newRow("two byte order marks")
        << withCrcLine("\xEF\xBB\xBF\xEF\xBB\xBF" + utf8Header + "<!--0-->R\n<!--1-->A") << int(Kind::OfWindow) << 0
        << QStringList();
    QTest::newRow("records start inside the header")
        << withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"--><!--0-->R\n<!--1-->A")
        << int(Kind::OfWindow) << 0 << QStringList();
    QTest::newRow("table headers and picture folder")
        << withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--|TableHeaders=a\nb-->\n"
                       "<!--|PicturesDirName=\"pics\"-->\n<!--0-->R\n<!--1(type=table,header=\"a\")-->T")
        << int(Kind::OfWindow) << 0 << QStringList();
    // Has no checksum line on purpose: a line after it would give the lone lead byte followers,
    // and the sequence would no longer be cut by the end of the file.
    QTest::newRow("a sequence cut by the end")
        << QByteArray(utf8Header + "<!--0-->R\n<!--1-->A\ntext \xE6") << int(Kind::OfWindow) << 0
        << QStringList{QStringLiteral("UTF-8")};
    QTest::newRow("invalid bytes, asked again") << withCrcLine(utf8Header + "<!--0-->R\n<!--1-->\xFF\xFE")
                                                << int(Kind::OfWindow) << 0 << QStringList{QStringLiteral("ISO-8859-1")};
    QTest::newRow("unknown character set")
        << withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"NoSuchSet\"-->\n<!--0-->R\n<!--1-->A")
        << int(Kind::OfWindow) << 0 << QStringList{QStringLiteral("UTF-8")};
    // Read whole, the damaged line was cut as characters, taking the end of the last text with it.
    QTest::newRow("a damaged CRC line with a character of three bytes")
        << QByteArray(utf8Header + "<!--0-->R\n<!--1-->A\ntext/\n<!--|CRC=c\xEF\xBB\xBF" "e0dd") << int(Kind::OfWindow)
        << 0 << QStringList();
    QTest::newRow("no root record") << withCrcLine(utf8Header + "<!--1-->A") << int(Kind::OfWindow) << 0
                                    << QStringList();
    QTest::newRow("old format without lines 1 and 2") << QByteArray("<!--0-->R\n<!--1-->A\n# text")
                                                      << int(Kind::OfWindow) << 0 << QStringList();
}

void TestDataFileScan::piecesLoadAsTheWholeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(int, flags);
    QFETCH(QStringList, codecs);
    const QString whole = outcomeOfLoad(bytes, Kind(kind), flags, 0, codecs);
    // With pieces of 1 byte every tag, CRLF and multibyte character is split. Sizes 2, 3, 5 and 16
    // move the cuts to other places, and 4096 holds a short file in one piece.
    for (const int piece : {1, 2, 3, 5, 16, 4096}) {
        const QString inPieces = outcomeOfLoad(bytes, Kind(kind), flags, piece, codecs);
        if (inPieces != whole) {
            QCOMPARE(inPieces, whole);
        }
    }
}

void TestDataFileScan::randomFilesLoadAlike_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make a failure repeatable. The last one is beyond the range of a signed int,
    // hence the unsigned type throughout.
    for (const quint32 seed : {11u, 12u, 13u, 2026u, 31337u, 4000000007u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestDataFileScan::randomFilesLoadAlike()
{
    QFETCH(quint32, seed);
    // One generator serves all rounds and also picks the kind, flags and piece size, so a failing
    // round can only be reached again by running the rounds before it.
    RandomFile random(seed);
    const int rounds = 40;
    int readInPieces = 0;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray bytes = random.make();
        {
            QFile file(writeBytes(QStringLiteral("random.qmr"), bytes));
            QVERIFY(file.open(QIODevice::ReadOnly));
            readInPieces += DataFileScan(file, file.size() + 1).isRead() ? 1 : 0;
        }
        const Kind kind = random.pickOf({Kind::OfWindow, Kind::OfWindow, Kind::WithSettings, Kind::Bare});
        const int flags = random.pick(5) == 0 ? int(LoadIntoItem) : 0;
        // The generated files stay within a few kilobytes, so the last size takes the file in one
        // piece, but still through the scan.
        const int piece = random.pickOf({1, 2, 3, 7, 64, 1 << 20});
        // One answer is ready for files that name an unknown set or hold bytes their set cannot
        // read.
        const QStringList codecs{QStringLiteral("UTF-8")};
        const QString whole = outcomeOfLoad(bytes, kind, flags, 0, codecs);
        const QString inPieces = outcomeOfLoad(bytes, kind, flags, piece, codecs);
        if (inPieces != whole) {
            // Percent encoding keeps the listed tag characters and line feeds readable and shows
            // other special bytes by value, such as %E6, so the exact file can be rebuilt from the
            // message.
            qWarning("seed %u, round %d, pieces of %d bytes, file:\n%s", seed, round, piece,
                     bytes.toPercentEncoding(" \n<>!-=\"#[]();:,.|@").constData());
            QCOMPARE(inPieces, whole);
        }
    }
    // Files that the pieces never read would compare the whole file with itself.
    qInfo("seed %u: %d of %d files read in pieces", seed, readInPieces, rounds);
    // With 40 rounds, at least 10 files must have gone through the scan.
    QVERIFY(readInPieces >= rounds / 4);
}

// The rows set the boundary: the format line must come first, apart from byte order marks, the
// locale line must name a known set that is UTF-8 or has one byte per character, every byte must
// be readable, and there must be a root record. An old version or an absent checksum line is no
// obstacle.
void TestDataFileScan::whichFilesAreReadInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("inPieces");

    const QByteArray records = "<!--0-->R\n<!--1-->A\ntext";
    QTest::newRow("UTF-8") << withCrcLine(utf8Header + records) << true;
    QTest::newRow("Windows-1251") << readBytes(goldenPath(QStringLiteral("cyrillic1251.qmr"))) << true;
    QTest::newRow("byte order mark") << withCrcLine("\xEF\xBB\xBF" + utf8Header + records) << true;
    QTest::newRow("no CRC line") << QByteArray(utf8Header + records) << true;
    QTest::newRow("older version") << QByteArray("<!--|FormatVersion=2-->\n<!--|DataLocale=\"UTF-8\"-->\n" + records)
                                   << true;
    QTest::newRow("no format line") << QByteArray("<!--|DataLocale=\"UTF-8\"-->\n" + records) << false;
    QTest::newRow("format line not at the start")
        << QByteArray("\n<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n" + records) << false;
    QTest::newRow("two byte order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" + utf8Header + records) << true;
    QTest::newRow("no locale line") << QByteArray("<!--|FormatVersion=15-->\n" + records) << false;
    QTest::newRow("unknown set") << QByteArray("<!--|FormatVersion=15-->\n<!--|DataLocale=\"NoSuchSet\"-->\n" + records)
                                 << false;
    QTest::newRow("a set of two bytes a character")
        << QByteArray("<!--|FormatVersion=15-->\n<!--|DataLocale=\"Shift_JIS\"-->\n" + records) << false;
    QTest::newRow("a byte UTF-8 cannot read") << withCrcLine(utf8Header + records + "\xFF") << false;
    QTest::newRow("a sequence cut by the end") << QByteArray(utf8Header + records + "\xE6") << false;
    // The checksum line is not exempt: a bad byte there also sends the file to the other way of
    // reading.
    QTest::newRow("a byte UTF-8 cannot read in the CRC line")
        << QByteArray(utf8Header + records + "\n<!--|CRC=fedac9e\xA1") << false;
    QTest::newRow("a bad byte in the header")
        << QByteArray("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--|TableHeaders=\xFF-->\n" + records)
        << false;
    QTest::newRow("no root record") << withCrcLine(utf8Header + "<!--1-->A") << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

void TestDataFileScan::whichFilesAreReadInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, inPieces);
    // The verdict must not depend on the piece size, even where the deciding byte is the last of
    // the file and everything before it has already been read.
    for (const int piece : {1, 4, 1 << 20}) {
        const PieceSize pieces(piece);
        QFile file(writeBytes(QStringLiteral("which.qmr"), bytes));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const DataFileScan scan(file, file.size() + 1);
        QVERIFY2(scan.isRead() == inPieces, qPrintable(QStringLiteral("pieces of %1 bytes").arg(piece)));
    }
}

void TestDataFileScan::utf8AsTheCodecReadsIt_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::newRow("two bytes") << QByteArray("\xC3\xA9");
    QTest::newRow("three bytes") << QByteArray("\xE6\x97\xA5");
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80");
    // F4 8F BF BF is U+10FFFF, the last code point. The row with F4 90 80 80 would be U+110000,
    // one above it.
    QTest::newRow("highest code point") << QByteArray("\xF4\x8F\xBF\xBF");
    QTest::newRow("noncharacter") << QByteArray("\xEF\xBF\xBE");
    QTest::newRow("zero width no-break space") << QByteArray("\xEF\xBB\xBF");
    // Built from a count and a character because a string literal would end at the NUL and give an
    // empty array.
    QTest::newRow("NUL") << QByteArray(1, '\0');
    QTest::newRow("above the highest code point") << QByteArray("\xF4\x90\x80\x80");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("overlong two") << QByteArray("\xC0\x80");
    QTest::newRow("overlong three") << QByteArray("\xE0\x80\x80");
    QTest::newRow("overlong four") << QByteArray("\xF0\x80\x80\x80");
    QTest::newRow("five bytes") << QByteArray("\xF8\x88\x80\x80\x80");
    QTest::newRow("continuation alone") << QByteArray("\x80");
    // E6 announces three bytes but the third is a line feed. The line feed must still count as the
    // end of the line, or the tag in the next row would be missed.
    QTest::newRow("cut before a line feed") << QByteArray("\xE6\x97\n");
    QTest::newRow("cut before a tag") << QByteArray("\xE6\x97\n<!--1-->B");
    QTest::newRow("lead byte as a name's end") << QByteArray("\n<!--1-->B\xE6\ntext");
}

// Every sequence in a text, after a run of ASCII and at the edge of one: read in
// pieces exactly when the codec reads it without a replacement character, and
// then to the same text.
void TestDataFileScan::utf8AsTheCodecReadsIt()
{
    QFETCH(QByteArray, sequence);
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(sequence.constData(), sequence.size(), &state);
    // Both counters are needed. When a state is passed, an incomplete sequence at the end is
    // counted as remaining and not as invalid.
    const bool codecReads = state.invalidChars == 0 && state.remainingChars == 0;
    // The lengths lie around multiples of 16. After 15 letters a sequence of three bytes takes
    // offsets 15 to 17 of the run and crosses 16; after 16 letters it begins exactly there.
    for (const QByteArray &before : {QByteArray(), QByteArray(15, 'a'), QByteArray(16, 'b'), QByteArray(31, 'c')}) {
        const QByteArray bytes = withCrcLine(utf8Header + "<!--0-->R\n<!--1-->A\n" + before + sequence + "tail");
        {
            QFile file(writeBytes(QStringLiteral("utf8.qmr"), bytes));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(DataFileScan(file, file.size() + 1).isRead(), codecReads);
        }
        const QStringList codecs{QStringLiteral("UTF-8")};
        QCOMPARE(outcomeOfLoad(bytes, Kind::OfWindow, 0, 3, codecs), outcomeOfLoad(bytes, Kind::OfWindow, 0, 0, codecs));
    }
}

void TestDataFileScan::checksumLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasLine");
    QTest::addColumn<bool>("crcOk");

    // The CRs in the text make the sum with them and the sum without them differ, so the first two
    // rows really test two ways to match.
    const QByteArray body = utf8Header + "<!--0-->R\n<!--1-->A\nline\r\nline\r\n";
    QTest::newRow("matching") << withCrcLine(body) << true << true;
    QTest::newRow("matching without its CRs") << withCrcLineWithoutCrs(body) << true << true;
    QByteArray wrong = withCrcLine(body);
    // Swaps the last digit for another hexadecimal one, so the line keeps its form and only the
    // value is wrong.
    wrong[wrong.size() - 1] = wrong.at(wrong.size() - 1) == '0' ? '1' : '0';
    QTest::newRow("wrong") << wrong << true << false;
    QTest::newRow("not hexadecimal") << QByteArray(body + "\n<!--|CRC=0000000g") << true << false;
    // The line counts only as the very end of the file. One line feed after it means that there is
    // no checksum line, which is different from a wrong one.
    QTest::newRow("followed by a line feed") << QByteArray(withCrcLine(body) + "\n") << false << false;
    QTest::newRow("none") << body << false << false;
    QTest::newRow("shorter than a CRC line") << QByteArray("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"--><!--0-->")
                                             << false << false;

    // Read in large pieces too; the first CR comes in the middle of one.
    const QByteArray large = utf8Header + "<!--0-->R\n<!--1-->A\n" + QByteArray(100000, 'x') + "\r\n"
                             + QByteArray(100000, 'y') + "\r\n";
    QTest::newRow("large, matching") << withCrcLine(large) << true << true;
    QTest::newRow("large, matching without its CRs") << withCrcLineWithoutCrs(large) << true << true;
    QByteArray largeChanged = withCrcLine(large);
    // Offset 150000 lies in the run of y, after the first CR, so the change has to be noticed by
    // both sums.
    largeChanged[150000] = 'z';
    QTest::newRow("large, a byte changed") << largeChanged << true << false;
}

void TestDataFileScan::checksumLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasLine);
    QFETCH(bool, crcOk);
    bool wholeHasLine = false;
    // The check over the whole array is tested first, so the scan is then held to the same
    // expected values as the plain way.
    QCOMPARE(checkCrcBytes(bytes, &wholeHasLine), crcOk);
    QCOMPARE(wholeHasLine, hasLine);
    for (const int piece : {1, 3, 17, 70000, 1 << 20}) {
        const PieceSize pieces(piece);
        QFile file(writeBytes(QStringLiteral("crc.qmr"), bytes));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const DataFileScan scan(file, file.size() + 1);
        // A wrong or absent checksum does not make the scan decline the file. It is reported
        // separately through hasCrcLine and crcOk.
        QVERIFY(scan.isRead());
        QCOMPARE(scan.hasCrcLine(), hasLine);
        QCOMPARE(scan.crcOk(), crcOk);
    }
}

void TestDataFileScan::recordsAndLines()
{
    const QByteArray bytes =
        withCrcLine("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--|TableHeaders=t-->\n"
                    "<!--|PicturesDirName=\"p\"-->\n<!--0-->R\nroot text\n<!--1\n-->A\n\xD0\xB6\n<!--0 x-->B\nrest");
    const PieceSize pieces(2);
    QFile file(writeBytes(QStringLiteral("records.qmr"), bytes));
    QVERIFY(file.open(QIODevice::ReadOnly));
    DataFileScan scan(file, file.size() + 1);
    QVERIFY(scan.isRead());
    QCOMPARE(scan.tableHeaders(), QStringLiteral("t"));
    // The folder name comes back with its quotes, as it stands in the header line.
    QCOMPARE(scan.pictureDirName(), QStringLiteral("\"p\""));
    QStringList seen;
    DataRecord record;
    // One record object is reused for all calls. Each call gives the text that stood before the
    // tag, so the text of a theme arrives with the next record: "root text" comes with A.
    while (scan.next(record)) {
        seen << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(scan.lastLine())
                    .arg(record.atStart)
                    .arg(DocTest::escaped(record.textBefore), DocTest::escaped(record.tag), record.name)
                    .arg(record.parseFailed);
    }
    // The text of the last record has no tag after it and is fetched once next has returned false.
    // The checksum line is already cut off, and the line feed before it stays.
    seen << DocTest::escaped(scan.takeRest());
    // Only the tags that a report quotes are kept: one that fails, one at a wrong level.
    QCOMPARE(seen, QStringList({QStringLiteral("1|1|||R|0"), QStringLiteral("3|0|root text\\n|<!--1\\n-->|A|1"),
                                QStringLiteral("6|0|\u0436\\n|<!--0 x-->|B|1"), QStringLiteral("rest\\n")}));
}

QMR_TEST_MAIN(TestDataFileScan)
#include "tst_datafilescan.moc"
