/*
 * Builds small documents in memory, saves them and compares the bytes, the result code, the
 * message boxes and the log lines with exact expectations. Data goes from userTheme and makeLink
 * into the document, then out through saveDataToStream (directly or by way of branchBytes),
 * savedBytes or saveDataToFile; several tests load the bytes into a second document to check the
 * way back. The document belongs to its test, but boxes and log lines collect in the shared
 * QmrTest::env(), so they are cleared before a test runs and again inside tests that count a
 * second save. Most expected texts hold the current date, since themes made during a test are
 * dated today.
 */
#include "datafiletesthelpers.h"

#include "stringtree.h"
#include "undoredo.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace DataFileTest;

namespace {

// Day and month are padded to two digits and the year is not, so 5 March 2024 gives [05.03.2024].
// This is the full form of a date group; dateGroups covers the shorter and longer forms.
QString todayGroup()
{
    const QDate today = currentLocalDate();
    return QString::asprintf("[%02d.%02d.%d]", today.day(), today.month(), today.year());
}

QByteArray today()
{
    // The group holds only digits, dots and brackets, so Latin-1 loses nothing and the result can
    // be joined to byte literals.
    return todayGroup().toLatin1();
}

// Saves one branch, or the marked themes when a list is given, into memory without a CRC line,
// which is why expected texts compared with it end at the last theme. The result code is dropped,
// so a test that needs it calls saveDataToStream itself.
QByteArray branchBytes(QuillData &doc, QuillItem *current, int flags, const MarkedTreeItemList *marked = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QTextStream stream(&buffer);
    QString codec;
    doc.saveDataToStream(stream, current, marked, flags, nullptr, nullptr, QLatin1String(bufferFileName), nullptr,
                         false, codec, marked != nullptr, false, false);
    // The stream keeps its last characters in its own buffer; without the flush the returned bytes
    // would lack their end.
    stream.flush();
    return buffer.data();
}

// A file that takes the first bytes it is given and then fails every write.
class FillingDevice : public QIODevice
{
public:
    explicit FillingDevice(qint64 capacity) : m_capacity(capacity) {}

protected:
    // Reading back is an error too, so a save that tries to read what it wrote cannot succeed on
    // this device.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        // A block is taken whole or refused whole. With a capacity of 10 and 8 bytes taken, a
        // block of 3 returns -1 and the count stays at 8, so the device never holds part of a
        // block.
        if (m_taken + length > m_capacity)
            return -1;
        m_taken += length;
        return length;
    }

private:
    // Both values count bytes. m_taken grows only with accepted blocks and therefore never exceeds
    // m_capacity.
    qint64 m_capacity;
    qint64 m_taken = 0;
};

} // namespace

class TestDataFileWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so a
    // count such as "one box" refers to a single row.
    void init() { QmrTest::env().clearRecords(); }

    void emptyDocument_data();
    void emptyDocument();
    void referencesKeepTheCrcLine();
    void unusableCharacterSetIsReplaced();
    void branchOfALink();
    void markAndLinkGroupsOfABranch_data();
    void markAndLinkGroupsOfABranch();
    void markWithoutLinkIsOrdinary();
    void markedThemes();
    void resolvedLinks();
    void resolvedLinksNeverLoop();
    void lostLinkDataIsRepaired();
    void lostLinkDataNeverReplacesTheFile();
    void tagLikeLines_data();
    void tagLikeLines();
    void unclosedTagLineKeepsTheNextTheme();
    void onlyText();
    void treeStructures_data();
    void treeStructures();
    void withoutHiddenParts();
    void onlyTheDescription();
    void writeErrors();
    void deviceFillingUpDuringTheRecords_data();
    void deviceFillingUpDuringTheRecords();
    void deviceFullBeforeTheCrcLine();
    void fileBytesAreTheTextInMemory_data();
    void fileBytesAreTheTextInMemory();
    void dateGroups_data();
    void dateGroups();
    void fileReplacedOnlyWhenComplete();
    void leftoverOfACutSaveGoes_data();
    void leftoverOfACutSaveGoes();
    void tableHeaderNamesSurvive();
    void plaintextIsNeverLogged();
    void autosaveGivesUpWithoutWriting();
};

void TestDataFileWriter::emptyDocument_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    // The three header lines common to all rows. The character set named here holds only because
    // emptyDocument sets it before saving.
    const QByteArray start = "<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->\n<!--|TableHeaders=-->";
    // Even a document without user themes writes its root, at level 0 with the name "/". The rows
    // stop there because withCrcLine supplies the rest.
    QTest::newRow("bare") << int(Kind::Bare) << start + "\n<!--0" + today() + "-->/";
    const QByteArray pictures = "\n<!--|PicturesDirName=\"<FileBase>.files\"-->";
    QTest::newRow("with settings") << int(Kind::WithSettings) << start + pictures + "\n<!--0" + today() + "-->/";
    // A document of this kind also has a theme Trash at level 1, whose SYSTEM line follows its
    // name as the first line below it.
    QTest::newRow("of a main window") << int(Kind::OfWindow)
                                      << start + pictures + "\n<!--0" + today() + "-->/\n<!--1" + today()
                                             + "-->Trash\n<!--SYSTEM=Trash-->";
}

void TestDataFileWriter::emptyDocument()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    Document doc{Kind(kind)};
    doc.settings.setSValue(sidmnDataLocale, QStringLiteral("UTF-8"));
    int result = -2;
    QCOMPARE(savedBytes(*doc, 0, &result), withCrcLine(body));
    QCOMPARE(result, int(WriteDone));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// Characters outside the chosen character set are written as decimal references, and the CRC must
// still match the bytes that result from that.
void TestDataFileWriter::referencesKeepTheCrcLine()
{
    Document doc(Kind::WithSettings);
    doc.settings.setSValue(sidmnDataLocale, QStringLiteral("Windows-1251"));
    userTheme(*doc, doc->root(), QString::fromUtf8("Ц 日"), QString::fromUtf8("x 😀"));
    int result = -2;
    const QByteArray bytes = savedBytes(*doc, 0, &result);
    QCOMPARE(result, int(WriteReferencesBit));
    QVERIFY(bytes.contains("<!--|DataLocale=\"Windows-1251\"-->"));
    // Windows-1251 holds the first letter as the byte d6 but not U+65E5, which becomes 26085. The
    // emoji U+1F600 is two UTF-16 units, D83D and DE00, and each gets its own reference: 55357 and
    // 56832.
    QVERIFY(bytes.contains("-->\xd6 &#26085;\nx &#55357;&#56832;\n<!--|CRC="));
    bool hasLine = false;
    QVERIFY(checkCrcBytes(bytes, &hasLine));
    QVERIFY(hasLine);
}

void TestDataFileWriter::unusableCharacterSetIsReplaced()
{
    Document doc;
    userTheme(*doc, doc->root(), QString::fromUtf8("Ц"));
    int result = -2;
    // The character set asked for is refused and UTF-8 used instead. The header must name the set
    // really used, or a reader would decode the file wrongly; the replacement is logged once and
    // does not change the result code.
    const QByteArray bytes = savedBytes(*doc, 0, &result, QStringLiteral("UTF-16"));
    QCOMPARE(result, int(WriteDone));
    QVERIFY(bytes.startsWith("<!--|FormatVersion=15-->\n<!--|DataLocale=\"UTF-8\"-->"));
    QVERIFY(bytes.contains(QString::fromUtf8("-->Ц").toUtf8()));
    QCOMPARE(logLinesWith(QStringLiteral("The character set \"UTF-16\" cannot hold a data file")), 1);
}

void TestDataFileWriter::branchOfALink()
{
    Document doc;
    QuillItem *mark = userTheme(*doc, doc->root(), QStringLiteral("M"), QStringLiteral("mark text"));
    userTheme(*doc, mark, QStringLiteral("C"));
    QuillItem *link = userTheme(*doc, doc->root(), QStringLiteral("L"));
    makeLink(*doc, mark, link);
    // The mark gets dates other than today's so that the output shows whose date is written:
    // [01.01.2020] comes from the mark, while the name L comes from the link.
    doc->setDateCreation(mark, QDate(2020, 1, 1));
    doc->setDateModification(mark, QDate(2020, 1, 1));
    const QByteArray c = "<!--1" + today() + "-->C";
    // Without WriteRootLinkAsIs the mark stands for the link, under the link's name.
    QCOMPARE(branchBytes(*doc, link, WriteBranch),
             "<!--|TableHeaders=-->\n<!--0[01.01.2020]-->L\nmark text\n" + c);
    // With it the link itself, without its mark's themes: pasted back it is a
    // link of the mark again, and they would hide behind it.
    const QByteArray asIs = branchBytes(*doc, link, WriteBranch | WriteRootLinkAsIs);
    // The root now stands at level 1 with its link group and its own date. The mark's text is
    // still written, but C is not.
    QCOMPARE(asIs, "<!--|TableHeaders=-->\n<!--1link1" + today() + "-->L\nmark text");
    QString buffer = QString::fromUtf8(asIs);
    QVERIFY(doc->pasteCopyBuffer(doc->root(), unescapeHashSigns(buffer)));
    QuillItem *pasted = doc->root()->lastChild();
    // The comparison with link matters: had the paste added nothing, lastChild would still be L,
    // which is a link as well, and the check would pass for the wrong theme.
    QVERIFY(pasted != link && pasted->isLink());
    QCOMPARE(doc->findMark(pasted), mark);
    QCOMPARE(pasted->childCount(), 0);
    QCOMPARE(logLinesWith(QStringLiteral("a theme under a link")), 0);
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
}

void TestDataFileWriter::markAndLinkGroupsOfABranch_data()
{
    QTest::addColumn<bool>("linkInside");
    QTest::addColumn<QByteArray>("expected");
    // A mark keeps its number only when at least one of its links is written with it. The link
    // whose mark lies outside the branch becomes an ordinary theme in both rows.
    QTest::newRow("mark with a link in the branch")
        << true << "<!--0" + today() + "-->B\n<!--1mark1" + today() + "-->M\nm\n<!--1link1" + today()
                       + "-->inner link\n<!--1" + today() + "-->outer mark's link";
    QTest::newRow("mark whose links are all outside")
        << false << "<!--0" + today() + "-->B\n<!--1" + today() + "-->M\nm\n<!--1" + today() + "-->outer mark's link";
}

void TestDataFileWriter::markAndLinkGroupsOfABranch()
{
    QFETCH(bool, linkInside);
    QFETCH(QByteArray, expected);
    Document doc;
    QuillItem *branch = userTheme(*doc, doc->root(), QStringLiteral("B"));
    QuillItem *mark = userTheme(*doc, branch, QStringLiteral("M"), QStringLiteral("m"));
    QuillItem *outside = userTheme(*doc, doc->root(), QStringLiteral("outside link"));
    makeLink(*doc, mark, outside);
    if (linkInside)
        makeLink(*doc, mark, userTheme(*doc, branch, QStringLiteral("inner link")));
    // This mark is outside the branch and its link inside. Without WriteResolveLinks its text must
    // not reach the output, neither as a theme nor in the link's place.
    QuillItem *outerMark = userTheme(*doc, doc->root(), QStringLiteral("outer mark"), QStringLiteral("not written"));
    makeLink(*doc, outerMark, userTheme(*doc, branch, QStringLiteral("outer mark's link")));
    // Dates of the same day as the branch root's are written as "[|]" under it.
    const QByteArray written = branchBytes(*doc, branch, WriteBranch);
    // The rows spell every date in full, and the replacements shorten those at level 1. The branch
    // root at level 0 is not touched, because no written parent has a date it could refer to. The
    // third pattern needs the date right after the level, so it cannot match mark or link groups.
    QByteArray sameDay = expected;
    sameDay.replace("<!--1mark1" + today(), "<!--1mark1[|]");
    sameDay.replace("<!--1link1" + today(), "<!--1link1[|]");
    sameDay.replace("<!--1" + today(), "<!--1[|]");
    QCOMPARE(written, "<!--|TableHeaders=-->\n" + sameDay);
}

void TestDataFileWriter::markWithoutLinkIsOrdinary()
{
    Document doc;
    QuillItem *mark = userTheme(*doc, doc->root(), QStringLiteral("lonely mark"));
    // Registers the mark with no link at all. The theme then counts as a mark in memory, yet the
    // save treats it as ordinary, as it does a mark whose links are all outside the branch.
    doc->setMarkLinkId(mark, doc->storage().insert(mark, nullptr, 0));
    QVERIFY(mark->isMark());
    const QByteArray bytes = savedBytes(*doc);
    QVERIFY(bytes.contains("\n<!--1" + today() + "-->lonely mark\n"));
    QVERIFY(!bytes.contains("mark1"));
}

void TestDataFileWriter::markedThemes()
{
    Document doc;
    QuillItem *a = userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("a"));
    userTheme(*doc, a, QStringLiteral("A1"));
    userTheme(*doc, doc->root(), QStringLiteral("between"));
    QuillItem *b = userTheme(*doc, doc->root(), QStringLiteral("B"));
    // The list names B before A, the reverse of their order in the tree, and the output must
    // follow the list. Each marked theme starts at level 1 with a full date, A1 follows at level 2
    // below its own parent, and the unmarked theme between them is left out.
    const MarkedTreeItemList marked{b, a};
    QCOMPARE(branchBytes(*doc, a, WriteBranch, &marked),
             "<!--|TableHeaders=-->\n<!--1" + today() + "-->B\n<!--1" + today() + "-->A\na\n<!--2[|]-->A1");
}

void TestDataFileWriter::resolvedLinks()
{
    Document doc;
    QuillItem *branch = userTheme(*doc, doc->root(), QStringLiteral("B"));
    QuillItem *outerMark = userTheme(*doc, doc->root(), QStringLiteral("outer"), QStringLiteral("<p>rich</p>"));
    // The type is set on the mark only. That the link is written with (type=rich) shows that the
    // type is taken from the mark along with the text.
    doc->setThemeTypeRaw(outerMark, TextRich);
    userTheme(*doc, outerMark, QStringLiteral("outer child"), QStringLiteral("child text"));
    QuillItem *link = userTheme(*doc, branch, QStringLiteral("link"));
    makeLink(*doc, outerMark, link);
    QuillItem *innerMark = userTheme(*doc, branch, QStringLiteral("inner"));
    QuillItem *innerLink = userTheme(*doc, branch, QStringLiteral("inner link"));
    // The outer pair was linked first and holds number 1, so this pair is written as mark2 and
    // link2. Numbers are not counted afresh for the branch.
    makeLink(*doc, innerMark, innerLink);
    const QByteArray written = branchBytes(*doc, branch, WriteBranch | WriteResolveLinks);
    // The outside mark's content is written in the link's place; links inside stay links.
    QCOMPARE(written, "<!--|TableHeaders=-->\n<!--0" + today() + "-->B\n<!--1[|](type=rich)-->link\n<p>rich</p>\n<!--2"
                          + today() + "-->outer child\nchild text\n<!--1mark2[|]-->inner\n<!--1link2[|]-->inner link");
}

// The links form a circle: the branch leads to first, first to second, and second back to first.
// Each link name must appear exactly once, so the expansion goes through both marks and ends at
// "back to first" instead of entering first again.
void TestDataFileWriter::resolvedLinksNeverLoop()
{
    Document doc;
    QuillItem *branch = userTheme(*doc, doc->root(), QStringLiteral("B"));
    QuillItem *first = userTheme(*doc, doc->root(), QStringLiteral("first"));
    QuillItem *second = userTheme(*doc, doc->root(), QStringLiteral("second"));
    makeLink(*doc, first, userTheme(*doc, branch, QStringLiteral("to first")));
    makeLink(*doc, second, userTheme(*doc, first, QStringLiteral("to second")));
    makeLink(*doc, first, userTheme(*doc, second, QStringLiteral("back to first")));
    const QByteArray written = branchBytes(*doc, branch, WriteBranch | WriteResolveLinks);
    QCOMPARE(written.count("-->to first"), 1);
    QCOMPARE(written.count("-->to second"), 1);
    QCOMPARE(written.count("-->back to first"), 1);
}

void TestDataFileWriter::lostLinkDataIsRepaired()
{
    Document doc;
    QuillItem *mark = userTheme(*doc, doc->root(), QStringLiteral("M"), QStringLiteral("m"));
    QuillItem *link = userTheme(*doc, doc->root(), QStringLiteral("L"));
    makeLink(*doc, mark, link);
    // The text goes straight into the link's own item after the link was made. Such data is hidden
    // behind the mark and would have no place in a saved link.
    link->setTextUR(QuillItem::colText, QStringLiteral("own text"));
    userTheme(*doc, link, QStringLiteral("own child"), QStringLiteral("child text"));
    // Undo is switched on only after the set-up, so the single undo at the end can take back
    // nothing but the repair.
    doc->setUndoRedoEnabled(true);

    int result = 0;
    const QByteArray first = savedBytes(*doc, 0, &result);
    QCOMPARE(result, int(WriteDataLost));
    QCOMPARE(boxesWith(QStringLiteral("Data lost. 3 symbols lost")), 1);
    // Starts as true so that checkCrcBytes has to clear it. A save that lost data writes no CRC
    // line, although its bytes already contain the repair theme.
    bool hasLine = true;
    checkCrcBytes(first, &hasLine);
    QVERIFY(!hasLine);
    // What the link held is kept in the repair theme, and the link holds nothing of its own.
    QuillItem *repair = doc->root()->firstChild();
    QCOMPARE(DocTest::name(repair), QLatin1String(repairThemeName));
    QCOMPARE(repair->getText(QuillItem::colText), QStringLiteral("own text\nown child\nchild text\n"));
    QCOMPARE(DocTest::childNames(repair), QStringList({"own child"}));
    QVERIFY(link->getText(QuillItem::colText).isEmpty());
    QVERIFY(!link->firstChild());
    QVERIFY(first.contains("-->!!!!!Repair text\nown text"));

    // The next save finds nothing lost.
    QmrTest::env().clearRecords();
    // The repair changed the document itself, so saving again gives a normal result and a CRC line
    // with no further call in between.
    const QByteArray second = savedBytes(*doc, 0, &result);
    QCOMPARE(result, int(WriteDone));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QVERIFY(checkCrcBytes(second, &hasLine));
    QCOMPARE(DocTest::checkConsistency(doc.doc.get()), QString());
    // One undo gives the link its own data back.
    doc->undo();
    QCOMPARE(link->getText(QuillItem::colText), QStringLiteral("own text"));
    QCOMPARE(DocTest::childNames(link), QStringList({"own child"}));
}

// A save that finds lost data leaves the file on disk as it was but still repairs the document.
// The second save of the same path therefore succeeds and writes the repair theme ahead of M and
// L.
void TestDataFileWriter::lostLinkDataNeverReplacesTheFile()
{
    Document doc;
    QuillItem *mark = userTheme(*doc, doc->root(), QStringLiteral("M"));
    QuillItem *link = userTheme(*doc, doc->root(), QStringLiteral("L"));
    makeLink(*doc, mark, link);
    link->setTextUR(QuillItem::colText, QStringLiteral("own text"));
    const QString path = writeBytes(QStringLiteral("kept.qmr"), "previous content");
    QCOMPARE(doc->saveDataToFile(path, 0), int(WriteDataLost));
    QCOMPARE(readBytes(path), QByteArray("previous content"));
    QCOMPARE(doc->saveDataToFile(path, 0), int(WriteDone));
    Document back;
    QCOMPARE(back->loadData(path, nullptr, 0, nullptr, nullptr, false), int(Loaded));
    QCOMPARE(DocTest::childNames(back->root()), QStringList({"!!!!!Repair text", "M", "L"}));
}

void TestDataFileWriter::tagLikeLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("protectedLines");
    // A line that begins with the tag start and a level number, negative ones included, would be
    // read as a new theme, so it gets one blank in front. A letter or a bar after the start, or a
    // tag further along the line, leaves the text unchanged.
    QTest::newRow("tag line") << "<!--3-->x" << " <!--3-->x" << 1;
    QTest::newRow("tag line not closed") << "a\n<!--5 not closed" << "a\n <!--5 not closed" << 1;
    QTest::newRow("negative level") << "<!---1 y" << " <!---1 y" << 1;
    // Each protected line gets its own blank and its own log line, but the user sees one box for
    // the whole save: here two log lines and one box.
    QTest::newRow("two lines") << "<!--1-->\n<!--2-->" << " <!--1-->\n <!--2-->" << 2;
    QTest::newRow("letter after the start") << "<!--a-->x" << "<!--a-->x" << 0;
    QTest::newRow("CRC line") << "<!--|CRC=00000000" << "<!--|CRC=00000000" << 0;
    QTest::newRow("not at a line start") << "x <!--3-->" << "x <!--3-->" << 0;
    QTest::newRow("after an empty line") << "a\n\n<!--4-->" << "a\n\n <!--4-->" << 1;
    QTest::newRow("after markup lines") << "<p>a</p>\n<p>b</p>\n<!--2 x" << "<p>a</p>\n<p>b</p>\n <!--2 x" << 1;
    QTest::newRow("opening inside a line") << "<b><!--1--></b>\n<!--x" << "<b><!--1--></b>\n<!--x" << 0;
}

void TestDataFileWriter::tagLikeLines()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(int, protectedLines);
    Document doc;
    userTheme(*doc, doc->root(), QStringLiteral("A"), text);
    const QByteArray bytes = savedBytes(*doc);
    // The search text spans from the name line to the CRC line, so it also fails if anything was
    // added before or after the theme's text.
    QVERIFY(bytes.contains("-->A\n" + written.toUtf8() + "\n<!--|CRC="));
    QCOMPARE(boxesWith(QStringLiteral("Found unexpected tag(s). See system log")), protectedLines ? 1 : 0);
    QCOMPARE(logLinesWith(QStringLiteral("In the file set space before tag \"")), protectedLines);
    if (protectedLines)
        QCOMPARE(logLinesWith(QStringLiteral("\" in theme \"//A\" of saved tree")), protectedLines);
    // Read back, the text keeps the protecting blanks and nothing else changes.
    Document back;
    QCOMPARE(loadBytes(*back, bytes), int(Loaded));
    QCOMPARE(back->root()->firstChild()->getText(QuillItem::colText), written);
}

// The tag-like line of A has no closing part. Taken for a tag it could swallow what follows, so
// the test checks that B comes back as a theme of its own beside A.
void TestDataFileWriter::unclosedTagLineKeepsTheNextTheme()
{
    Document doc;
    userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("<!--5 not closed"));
    userTheme(*doc, doc->root(), QStringLiteral("B"), QStringLiteral("b"));
    Document back;
    QCOMPARE(loadBytes(*back, savedBytes(*doc)), int(Loaded));
    QCOMPARE(outline(back->root()), QStringLiteral("/|\n  A| <!--5 not closed\n  B|b"));
}

void TestDataFileWriter::onlyText()
{
    Document doc;
    // In this mode the hash signs stay single and the tag-like line gets no blank, unlike in a
    // data file.
    QuillItem *mark = userTheme(*doc, doc->root(), QStringLiteral("A#"), QStringLiteral("a # text\n<!--3-->"));
    makeLink(*doc, mark, userTheme(*doc, doc->root(), QStringLiteral("link")));
    userTheme(*doc, doc->root(), QStringLiteral("B"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QTextStream stream(&buffer);
    QString codec = QStringLiteral("UTF-8");
    QCOMPARE(doc->saveDataToStream(stream, doc->root(), nullptr, WriteOnlyText, nullptr, nullptr,
                                   QStringLiteral("out.txt"), nullptr, false, codec, false, false, false),
             int(WriteDone));
    stream.flush();
    // Names and texts follow each other line by line with no levels, dates or header. The link
    // leaves no line at all, not even its name.
    QCOMPARE(buffer.data(), QByteArray("/\nA#\na # text\n<!--3-->\nB"));
}

void TestDataFileWriter::treeStructures_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("tree structure") << int(WriteTreeStructure) << QStringList({"/", "A", "B", "C", "D"});
    // In the tree built by the test, A holds B and C, and C holds D. B and D have no children and
    // are dropped; C stays, since it is judged by the tree as it is and not by what remains after
    // D is gone.
    QTest::newRow("without last leaves") << int(WriteWithoutLastLeaves) << QStringList({"/", "A", "C"});
}

void TestDataFileWriter::treeStructures()
{
    QFETCH(int, flags);
    QFETCH(QStringList, names);
    Document doc;
    QuillItem *a = userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("text of A"));
    userTheme(*doc, a, QStringLiteral("B"), QStringLiteral("text of B"));
    QuillItem *c = userTheme(*doc, a, QStringLiteral("C"));
    userTheme(*doc, c, QStringLiteral("D"), QStringLiteral("text of D"));
    const QByteArray bytes = savedBytes(*doc, flags);
    QVERIFY(!bytes.contains("text of"));
    QStringList written;
    for (const QByteArray &line : bytes.split('\n')) {
        // Lines that start with a bar after the tag start are header and CRC lines, not themes.
        // The name begins three characters after the start of the closing part, which is the
        // length of that part.
        if (line.startsWith("<!--") && !line.startsWith("<!--|"))
            written.append(QString::fromUtf8(line.mid(line.indexOf("-->") + 3)));
    }
    QCOMPARE(written, names);
}

void TestDataFileWriter::withoutHiddenParts()
{
    Document doc;
    // The opening and closing tags differ in case on purpose: they must be matched without regard
    // to it, and both go together with the text between them, which leaves xy.
    QuillItem *a = userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("x<HIDDEN>secret</hidden>y"));
    QCOMPARE(branchBytes(*doc, a, WriteBranch | WriteWithoutHidden),
             "<!--|TableHeaders=-->\n<!--0" + today() + "-->A\nxy");
}

void TestDataFileWriter::onlyTheDescription()
{
    Document doc;
    QuillItem *a = userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("only # this\n<!--1-->"));
    userTheme(*doc, a, QStringLiteral("child"), QStringLiteral("not this"));
    // Only the text of the branch root is written: no header, no name, no child. The tag-like line
    // stays as it is, because this mode adds no blank.
    QCOMPARE(branchBytes(*doc, a, WriteBranch | WriteOnlyDescription | WriteOnlyText),
             QByteArray("only # this\n<!--1-->"));
    // An encrypted theme's text is never written alone.
    a->setCoded(true);
    // The same call on an encrypted theme writes nothing and tells the user once, instead of
    // giving out the text on its own.
    QCOMPARE(branchBytes(*doc, a, WriteBranch | WriteOnlyDescription | WriteOnlyText), QByteArray());
    QCOMPARE(boxesWith(QStringLiteral("The text of an encrypted theme is not written.")), 1);
    a->setCoded(false);
}

void TestDataFileWriter::writeErrors()
{
    Document doc;
    userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("text"));
    // On Linux this device can be opened but refuses every write as if the disk were full. Systems
    // without it skip the test.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::ReadWrite))
        QSKIP("no /dev/full");
    QTextStream stream(&full);
    QString codec;
    QCOMPARE(doc->saveDataToStream(stream, doc->root(), nullptr, 0, nullptr, nullptr, QStringLiteral("full.qmr"),
                                   nullptr, true, codec, false, true, false),
             int(WriteErrorBit));
    QCOMPARE(boxesWith(QStringLiteral("Error writing file\nfull.qmr")), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.first().kind, int(ReportCriticalKind));

    // With a log the error goes there instead of a box.
    QmrTest::env().clearRecords();
    QString log;
    // A text stream keeps its failed state after an error, so the second save needs a new one to
    // start from a good state. The device underneath is the same.
    QTextStream again(&full);
    QCOMPARE(doc->saveDataToStream(again, doc->root(), nullptr, WriteAutosave, nullptr, &log,
                                   QLatin1String(autosaveFileName), nullptr, true, codec, false, true, false),
             int(WriteErrorBit));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    // The log gets the same message and name as the box, each on its own line below an error mark.
    QCOMPARE(log, QStringLiteral("!!!Error!!!\nError writing file\n____autosave____\n"));

    // A file that cannot be made is reported the same way.
    QmrTest::env().clearRecords();
    // The folder does not exist and is not created by the save. The box must show the full path,
    // since here the path is all the user has to go by.
    const QString nowhere = QmrTest::env().tempPath("no such folder/file.qmr");
    QCOMPARE(doc->saveDataToFile(nowhere, 0), int(WriteErrorBit));
    QCOMPARE(boxesWith(QStringLiteral("Error writing file\n") + nowhere), 1);
}

void TestDataFileWriter::deviceFillingUpDuringTheRecords_data()
{
    QTest::addColumn<int>("missingBytes");
    // The records are far more than the stream buffers at once.
    QTest::newRow("in the first records") << 90000;
    QTest::newRow("in the middle") << 45000;
    // Only the very last byte has no room, so the error appears only when the final block reaches
    // the device. The test never flushes the stream, hence saveDataToStream has to do so and look
    // at the outcome before it returns.
    QTest::newRow("in the last record") << 1;
}

void TestDataFileWriter::deviceFillingUpDuringTheRecords()
{
    QFETCH(int, missingBytes);
    Document doc;
    for (int i = 0; i < 200; ++i)
        userTheme(*doc, doc->root(), QStringLiteral("Theme %1").arg(i), QString(500, QLatin1Char('a' + i % 26)));
    const QByteArray whole = branchBytes(*doc, doc->root(), 0);
    // Keeps the rows meaningful: with 90000 bytes short, more than 10000 still fit, so the failure
    // comes after some records were accepted and not at the first byte.
    QVERIFY(whole.size() > 100000);

    FillingDevice device(whole.size() - missingBytes);
    QVERIFY(device.open(QIODevice::WriteOnly));
    QTextStream stream(&device);
    QString codec;
    QCOMPARE(doc->saveDataToStream(stream, doc->root(), nullptr, 0, nullptr, nullptr, QStringLiteral("filling.qmr"),
                                   nullptr, false, codec, false, false, false),
             int(WriteErrorBit));
    QCOMPARE(boxesWith(QStringLiteral("Error writing file\nfilling.qmr")), 1);
}

// The records fit, the line before the CRC line does not: a write error like
// any other, never a CRC line read back from a device that cannot be read.
void TestDataFileWriter::deviceFullBeforeTheCrcLine()
{
    Document doc;
    userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("text of A"));
    const QByteArray body = branchBytes(*doc, doc->root(), 0);
    // The capacity is exactly the size of the records, measured by a save with the same flags and
    // no CRC line. Any byte written after them is refused.
    FillingDevice target(body.size());
    QVERIFY(target.open(QIODevice::WriteOnly));
    ChecksummingDevice device(target);
    QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QTextStream stream(&device);
    QString codec;
    // Drops whatever the measuring save recorded, so that the count of one box below belongs to
    // the failing save alone.
    QmrTest::env().clearRecords();
    QCOMPARE(doc->saveDataToStream(stream, doc->root(), nullptr, 0, nullptr, nullptr, QStringLiteral("full.qmr"),
                                   nullptr, false, codec, false, true, false),
             int(WriteErrorBit));
    // Counts all boxes, not only those with the expected text: a second message from the CRC step
    // would fail here.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(boxesWith(QStringLiteral("Error writing file\nfull.qmr")), 1);
}

void TestDataFileWriter::fileBytesAreTheTextInMemory_data()
{
    QTest::addColumn<int>("flags");
    // Of the three rows only this one ends with a CRC line, which the test has to cut off before
    // it compares.
    QTest::newRow("data file") << 0;
    QTest::newRow("only text") << int(WriteOnlyText);
    QTest::newRow("HTML page") << int(WriteHtml);
}

// A file is written straight from the texts in UTF-8; a stream that must put
// a byte order mark first goes through the stream's own codec. Both must
// hold the same bytes after the mark.
void TestDataFileWriter::fileBytesAreTheTextInMemory()
{
    QFETCH(int, flags);
    Document doc;
    // Hash signs stand at the start, at the end, doubled and alone on a line, so a writer that
    // handles them piece by piece meets every boundary.
    userTheme(*doc, doc->root(), QStringLiteral("##1 #"), QStringLiteral("a # b ## c\n#\nend#"));
    userTheme(*doc, doc->root(), QStringLiteral("lone"),
              QStringLiteral("before ") + QChar(0xD83D) + QStringLiteral(" after # ") + QChar(0xDE00));
    userTheme(*doc, doc->root(), QString::fromUtf8("Ц日\xf0\x9f\x98\x80"),
              QString::fromUtf8("пара \xf0\x9f\x98\x80 日本"));
    // The text is far longer than a text stream buffers. If it reached the device by another way
    // than the short pieces around it, missing flushes would put them in the wrong order, which
    // the theme after it would reveal.
    QString large;
    while (large.size() < 400000)
        large += QString::fromUtf8("строка # line 日本 \xf0\x9f\x98\x80\n");
    userTheme(*doc, doc->root(), QStringLiteral("large"), large);
    userTheme(*doc, doc->root(), QStringLiteral("after the large one"), QStringLiteral("#"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("same.qmr"));
    // The lone surrogates may set the references bit. It is masked out because only the rest of
    // the result matters here.
    QCOMPARE(doc->saveDataToFile(path, flags) & ~int(WriteReferencesBit), int(WriteDone));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QTextStream stream(&buffer);
    // Must be set before anything is written, since the mark can only stand at the start. It is
    // also what sends this save through the stream's codec.
    stream.setGenerateByteOrderMark(true);
    QString codec;
    doc->saveDataToStream(stream, doc->root(), nullptr, flags, nullptr, nullptr, path, nullptr,
                          !(flags & writeExportPages), codec, false, false, false);
    stream.flush();
    QVERIFY(buffer.data().startsWith("\xef\xbb\xbf"));
    QByteArray body = written;
    if (flags == 0) {
        bool hasLine = false;
        QVERIFY(checkCrcBytes(written, &hasLine));
        QVERIFY(hasLine);
        // The extra one is the line end between the last theme and the CRC line; the in-memory
        // save was made without either.
        body.chop(crcLineLength + 1);
    }
    // Three is the length of the UTF-8 byte order mark. Comparing the sizes first gives a readable
    // failure before the long contents are compared.
    QCOMPARE(body.size(), buffer.data().size() - 3);
    QCOMPARE(body, buffer.data().mid(3));
    // The lone surrogates became references on the stream's way.
    QVERIFY(written.contains("&#55357;"));
}

void TestDataFileWriter::dateGroups_data()
{
    QTest::addColumn<QDate>("creation");
    QTest::addColumn<QDate>("modification");
    QTest::addColumn<bool>("sameAsParent");
    QTest::addColumn<QString>("group");
    QTest::newRow("one day") << QDate(2024, 11, 23) << QDate(2024, 11, 23) << false << "[23.11.2024]";
    QTest::newRow("leading zeros") << QDate(2003, 2, 1) << QDate(2003, 2, 1) << false << "[01.02.2003]";
    // When the dates differ, the days from creation to modification follow after a semicolon: 3
    // May to 10 May gives 7, and a modification two days before the creation gives -2 in the next
    // row.
    QTest::newRow("changed later") << QDate(2019, 5, 3) << QDate(2019, 5, 10) << false << "[03.05.2019;7]";
    QTest::newRow("changed earlier") << QDate(2006, 5, 4) << QDate(2006, 5, 2) << false << "[04.05.2006;-2]";
    // 25 years of 365 days are 9125, and the seven leap days from 2000 to 2024 make 9132, so the
    // distance is counted in real calendar days.
    QTest::newRow("over years") << QDate(1999, 12, 31) << QDate(2024, 12, 31) << false << "[31.12.1999;9132]";
    QTest::newRow("short year") << QDate(7, 3, 9) << QDate(7, 3, 9) << false << "[09.03.7]";
    QTest::newRow("before the common era") << QDate(-44, 3, 15) << QDate(-44, 3, 15) << false << "[15.03.-44]";
    QTest::newRow("no date") << QDate() << QDate() << false << "[00.00.0]";
    // The bar replaces only the creation date. The distance is still written when there is one,
    // here 3 days.
    QTest::newRow("parent's date") << QDate(2020, 1, 1) << QDate(2020, 1, 4) << true << "[|;3]";
}

void TestDataFileWriter::dateGroups()
{
    QFETCH(QDate, creation);
    QFETCH(QDate, modification);
    QFETCH(bool, sameAsParent);
    QFETCH(QString, group);
    QCOMPARE(QuillData::dateGroupText(creation, modification, sameAsParent), group);
}

void TestDataFileWriter::fileReplacedOnlyWhenComplete()
{
    Document doc;
    userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("new text"));
    const QString path = writeBytes(QStringLiteral("replaced.qmr"), "old content");
    QCOMPARE(doc->saveDataToFile(path, 0), int(WriteDone));
    const QByteArray bytes = readBytes(path);
    // The file must equal a save into memory, so the way through the disk adds and loses nothing.
    QCOMPARE(bytes, savedBytes(*doc));
    bool hasLine = false;
    QVERIFY(checkCrcBytes(bytes, &hasLine));
    // Nothing but the file itself is left in its folder.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("replaced.qmr*")}, QDir::Files),
             QStringList({"replaced.qmr"}));
}

void TestDataFileWriter::leftoverOfACutSaveGoes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    // A leftover goes only if every condition holds: the saved file's name, a dot and exactly six
    // letters, a regular file, a matching checksum and a time before the save. Each later row
    // breaks one of them and must be kept.
    QTest::newRow("a complete copy of the save") << "notes.qmr.QwErTy" << "copy" << true;
    QTest::newRow("a copy cut short") << "notes.qmr.QwErTy" << "cut" << false;
    QTest::newRow("a copy with a wrong checksum") << "notes.qmr.QwErTy" << "damaged" << false;
    QTest::newRow("another program's file") << "notes.qmr.QwErTy" << "text" << false;
    QTest::newRow("written after the save started") << "notes.qmr.QwErTy" << "newer" << false;
    QTest::newRow("a digit in the pattern") << "notes.qmr.QwErT1" << "copy" << false;
    QTest::newRow("seven letters") << "notes.qmr.QwErTyU" << "copy" << false;
    QTest::newRow("five letters") << "notes.qmr.QwErT" << "copy" << false;
    QTest::newRow("another document's copy") << "other.qmr.QwErTy" << "copy" << false;
    QTest::newRow("a link to a copy") << "notes.qmr.QwErTy" << "symlink" << false;
    QTest::newRow("a folder") << "notes.qmr.QwErTy" << "folder" << false;
}

// Only what is certainly the copy of an earlier save that was cut off
// between its link and its rename goes, once a save of the same file succeeds.
void TestDataFileWriter::leftoverOfACutSaveGoes()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    Document doc;
    userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("text"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.qmr"));
    // The first save supplies a complete copy with a valid checksum, from which the damaged
    // variants are made.
    QCOMPARE(doc->saveDataToFile(path, 0), int(WriteDone));
    const QByteArray copy = readBytes(path);
    const QString leftover = folder.filePath(name);
    // One minute back makes the leftover older than the save that follows. The "newer" kind adds
    // an hour to this and so lies 59 minutes in the future.
    const QDateTime past = QDateTime::currentDateTime().addSecs(-60);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder.path()).mkdir(name));
    } else if (kind == QLatin1String("symlink")) {
        // The target's name does not fit the pattern, so it must survive in any case; the final
        // count includes it.
        const QString target = folder.filePath(QStringLiteral("elsewhere.qmr"));
        QFile::copy(path, target);
        QVERIFY(QFile::link(target, leftover));
    } else {
        QByteArray bytes = copy;
        if (kind == QLatin1String("cut"))
            bytes.chop(30);
        if (kind == QLatin1String("damaged"))
            bytes[bytes.indexOf("text")] = 'T';
        if (kind == QLatin1String("text"))
            bytes = "<!--|CRC=00000000";
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Closing writes the buffered bytes and thereby sets the modification time to now. The
        // time is therefore changed afterwards, on a file opened again, because setFileTime needs
        // an open file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(kind == QLatin1String("newer") ? past.addSecs(3600) : past,
                                 QFileDevice::FileModificationTime));
    }
    // The second save must differ from the first, or finding its text in the file would not prove
    // that it was written.
    doc->setDescription(doc->root()->firstChild(), QStringLiteral("changed"), false);
    QCOMPARE(doc->saveDataToFile(path, 0), int(WriteDone));
    // For a link, exists asks about the target. The second test keeps a link counted as present
    // even if its target had been removed.
    QCOMPARE(QFileInfo::exists(leftover) || QFileInfo(leftover).isSymLink(), !removed);
    QVERIFY(readBytes(path).contains("changed"));
    // Nothing else in the folder went, or came.
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Counts notes.qmr, the leftover unless it was removed, and the link's target if there is one:
    // 1 after a removal, 3 for the link, otherwise 2.
    QCOMPARE(left.size(), (removed ? 1 : 2) + (kind == QLatin1String("symlink") ? 1 : 0));
}

void TestDataFileWriter::tableHeaderNamesSurvive()
{
    Document doc(Kind::WithSettings);
    // The name contains a quote, a hash sign, a backslash and a letter outside ASCII, each of
    // which may need escaping on its way through the settings text and the file.
    const QString name = QString::fromUtf8("Q\"u#o\\te ц");
    // The set as the settings text holds it: every leaf escaped.
    const QString sets = QStringLiteral("((%1,\"a\\\"b\",\"c\\\\d\"),(\"\",\"1\"))").arg(escapeString(name, true));
    QCOMPARE(doc.settings.setTableHeaderList(sets), QString());
    QuillItem *table = userTheme(*doc, doc->root(), QStringLiteral("T"), QStringLiteral("1\t2"));
    doc->setThemeTypeRaw(table, TextTable);
    doc->setTableHeader(table, name);
    doc->setTableColumnsWidth(table, {20, -1});
    const QByteArray first = savedBytes(*doc);

    Document back(Kind::WithSettings);
    QCOMPARE(loadBytes(*back, first), int(Loaded));
    QuillItem *read = back->root()->firstChild();
    QCOMPARE(back->tableHeader(read), name);
    QCOMPARE(back->tableColumnsWidth(read), QList<int>({20, -1}));
    QStringList columns;
    QVERIFY(back->tableHeaderColumnsOf(columns, read));
    // The set held these columns with their quote and backslash escaped; after loading they must
    // be back to the plain characters, with no escape left over.
    QCOMPARE(columns, QStringList({"a\"b", "c\\d"}));
    // Saving the loaded document has to give the same bytes again. Escaping applied twice or
    // undone too often would show here, even if the values above looked right.
    QCOMPARE(savedBytes(*back), first);
}

void TestDataFileWriter::plaintextIsNeverLogged()
{
    Document doc;
    // The branch name, the child's name and its text all contain the word secret, so one search
    // through the log covers every kind of content.
    QuillItem *branch = userTheme(*doc, doc->root(), QStringLiteral("secret branch"));
    userTheme(*doc, branch, QStringLiteral("secret name"), QStringLiteral("<!--1 secret line"));
    QString plaintext;
    QTextStream stream(&plaintext);
    QString codec = QStringLiteral("UTF-8");
    // Unlike in branchBytes, the branch is also passed as the eighth argument and the last flag is
    // set. The message about the tag-like line then mentions an encrypted branch instead of the
    // theme's path and the line itself.
    QCOMPARE(doc->saveDataToStream(stream, branch, nullptr, WriteBranch | WriteRootLinkAsIs, nullptr, nullptr,
                                   QLatin1String(bufferFileName), branch, false, codec, false, true, true),
             int(WriteDone));
    QVERIFY(plaintext.contains(QLatin1String("\n <!--1 secret line")));
    QVERIFY(plaintext.contains(QLatin1String("<!--|CRC=")));
    QCOMPARE(logLinesWith(QStringLiteral("In the file set space before tag in a theme of an encrypted branch")), 1);
    for (const QString &line : QmrTest::env().services.syslog)
        QVERIFY2(!line.contains(QLatin1String("secret")), qPrintable(line));
    // The document must not stay in its plaintext state once the save is over.
    QVERIFY(!doc->isHandlingPlaintext());
}

void TestDataFileWriter::autosaveGivesUpWithoutWriting()
{
    Document doc;
    userTheme(*doc, doc->root(), QStringLiteral("A"), QStringLiteral("text"));
    const QString path = writeBytes(QStringLiteral("autosave.qmr"), "previous autosave");
    // An edit that stays open: the autosave waits ten seconds and then gives up.
    doc->beginEditTree();
    // The wait blocks this thread, so the test takes at least ten seconds; the lower limit proves
    // that the save did not give up at once.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(doc->saveDataToFile(path, WriteAutosave, QString(), nullptr, nullptr, nullptr, nullptr,
                                 QLatin1String(autosaveFileName)),
             int(WriteErrorBit));
    QVERIFY(timer.elapsed() >= 10000);
    // Without closing the edit, the second autosave would wait and give up in the same way.
    doc->endEditTree(false);
    QCOMPARE(readBytes(path), QByteArray("previous autosave"));
    QCOMPARE(logLinesWith(QStringLiteral("It change tree long time. It is dangerous to save.")), 1);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(doc->saveDataToFile(path, WriteAutosave, QString(), nullptr, nullptr, nullptr, nullptr,
                                 QLatin1String(autosaveFileName)),
             int(WriteDone));
    // With the edit closed, the same call replaces the old autosave completely, which also shows
    // that the earlier refusal left nothing behind.
    QCOMPARE(readBytes(path), savedBytes(*doc, WriteAutosave));
}

// The test class is declared in this source file and uses Q_OBJECT, so its meta-object code has to
// be included here, after the class.
QMR_TEST_MAIN(TestDataFileWriter)
#include "tst_datafilewriter.moc"
