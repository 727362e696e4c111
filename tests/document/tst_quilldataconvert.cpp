/*
 * Checks how a document turns theme texts into HTML and how it writes its table header sets as one
 * line of text and reads them back. Most tests are tables of input and exact expected output, so a
 * change in spacing or line feeds of the generated HTML shows up here. The fixture supplies known
 * header sets through its settings, while the formatting test needs no settings at all.
 */
#include "qmrtest.h"

#include "datafileformat.h"
#include "documenttesthelpers.h"
#include "settings.h"
#include "stringtree.h"

using namespace DocTest;

namespace {

// A document with settings whose header sets are known: "Two" with the
// titles "First" and "Second", "Quote\"" with one title.
struct Fixture
{
    // The document gets the raw settings pointer, so the settings member must be declared before
    // it. That order also keeps the settings alive until the document is gone.
    Fixture()
        : settings(freshSettings())
        , doc(nullptr, nullptr, settings.get())
    {
        // Two levels of escaping meet here. After the C++ one, the list contains \" and \\, which
        // its own format reads as a quote and a single backslash, giving the name Quote" and the
        // title a\b.
        settings->setTableHeaderList(
            QStringLiteral("((\"\",\"1\"),(\"Two\",\"First\",\"Second\"),(\"Quote\\\"\",\"a\\\\b\"))"));
    }
    // Resets the stored settings before a new object is made, so header lists set by an earlier
    // fixture do not show through. It is static because it runs in the initializer list, before
    // the fixture is complete.
    static std::unique_ptr<Settings> freshSettings()
    {
        QmrTest::env().resetSettings();
        return std::make_unique<Settings>();
    }
    QuillItem *theme(int type, const QString &header = QString())
    {
        QuillItem *item = appendTheme(doc, doc.root(), QStringLiteral("t"));
        item->setInt(QuillItem::colTypeFlags, type);
        // A null string means that no header is set at all, while an empty but non-null name would
        // be set.
        if (!header.isNull())
            item->setTableHeader(header);
        return item;
    }

    std::unique_ptr<Settings> settings;
    QuillData doc;
};

// The plain-text paragraphs of the document's text-to-HTML, as the exports get them.
QString paragraphs(const QString &html)
{
    // The fragment is put into a table with a single cell. An empty fragment still gives the
    // frame, which differs from the empty result for an empty text.
    return QStringLiteral("<table><tr><td>\n") + html + QStringLiteral("</td></tr></table>\n");
}

} // namespace

class TestQuillDataConvert : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void convertAnyTypeToHTML_data();
    void convertAnyTypeToHTML();
    void unknownKindIsReported();
    void removeHiddenParts_data();
    void removeHiddenParts();
    void formattedTextToHtml_data();
    void formattedTextToHtml();
    void tableHeadersText_data();
    void tableHeadersText();
    void tableHeadersTextReadsBack();
};

void TestQuillDataConvert::convertAnyTypeToHTML_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("plain text") << int(TextPlain) << QString() << "a" << paragraphs("<p >a");
    // The rich kind alone is not enough: without tags the text is converted like plain text.
    QTest::newRow("rich kind, plain text") << int(TextRich) << QString() << "a" << paragraphs("<p >a");
    QTest::newRow("rich text") << int(TextRich) << QString() << "<b>a</b>" << paragraphs("<b>a</b>");
    QTest::newRow("read-only HTML") << int(TextHtml) << QString() << "<i>a</i>" << paragraphs("<i>a</i>");
    QTest::newRow("empty text") << int(TextPlain) << QString() << "" << "";
    QTest::newRow("table: titles first")
        << int(TextTable) << "Two" << "a\tb\nc\td"
        << "<table border=\"1\">\n<tr><td>First</td><td>Second</td></tr>\n<tr><td>a</td><td>b</td></tr>\n"
           "<tr><td>c</td><td>d</td></tr>\n</table>\n";
    // The first row has three cells but the set has two titles, so the last one is continued as
    // "Second2". The empty line becomes a row with one empty cell, the final line feed adds no
    // row, and short rows are not filled up.
    QTest::newRow("table: titles filled up to the widest row")
        << int(TextTable) << "Two" << "a\tb\tc\n\nd\n"
        << "<table border=\"1\">\n<tr><td>First</td><td>Second</td><td>Second2</td></tr>\n"
           "<tr><td>a</td><td>b</td><td>c</td></tr>\n<tr><td></td></tr>\n<tr><td>d</td></tr>\n</table>\n";
    // The text is taken literally, so an entity already in it is escaped again: &amp; becomes
    // &amp;amp;.
    QTest::newRow("table: cells and titles are escaped")
        << int(TextTable) << "Quote\"" << "<b>&amp;</b>"
        << "<table border=\"1\">\n<tr><td>a\\b</td></tr>\n<tr><td>&lt;b&gt;&amp;amp;&lt;/b&gt;</td></tr>\n</table>\n";
    QTest::newRow("table: a header set that does not exist")
        << int(TextTable) << "Missing" << "x\ty"
        << "<table border=\"1\">\n<tr><td>1</td><td>2</td></tr>\n<tr><td>x</td><td>y</td></tr>\n</table>\n";
}

void TestQuillDataConvert::convertAnyTypeToHTML()
{
    QFETCH(int, type);
    QFETCH(QString, header);
    QFETCH(QString, text);
    QFETCH(QString, html);
    Fixture f;
    QuillItem *mark = f.theme(type, header);
    QCOMPARE(f.doc.convertAnyTypeToHTML(mark, text, 0), html);
    // A link is converted by its mark's kind.
    QuillItem *link = appendTheme(f.doc, f.doc.root(), QStringLiteral("l"));
    // The mark gets 1 and the link -1, which makes them a pair. The link has no kind or header of
    // its own here, so equal output can come only from the mark.
    registerAs(f.doc, mark, 1);
    registerAs(f.doc, link, -1);
    QCOMPARE(f.doc.convertAnyTypeToHTML(link, text, WriteIntegratePictures), html);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataConvert::unknownKindIsReported()
{
    Fixture f;
    QuillItem *theme = f.theme(TextPlain);
    // The kind 3 is not one that the conversion handles. It reports this once and returns the
    // frame without content, so the text "a" is left out.
    theme->setIntUR(QuillItem::colTypeFlags, 3);
    QCOMPARE(f.doc.convertAnyTypeToHTML(theme, QStringLiteral("a"), 0), paragraphs(QString()));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
}

void TestQuillDataConvert::removeHiddenParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing hidden") << "x y" << "x y";
    QTest::newRow("tags in any case") << "x<HIDDEN>y</Hidden>z" << "xz";
    QTest::newRow("no closing tag hides the rest") << "x<hidden>y" << "x";
    // The first closing tag ends the part opened by the first tag, and the inner opening tag is
    // just hidden text. What follows, "c", is shown, and so is the second closing tag, which has
    // nothing left to close.
    QTest::newRow("no nesting: the first closing tag ends it") << "x<hidden>a<hidden>b</hidden>c</hidden>d"
                                                               << "xc</hidden>d";
    QTest::newRow("several parts") << "a<hidden>1</hidden>b<hidden>2</hidden>c" << "abc";
    QTest::newRow("an unclosed second part") << "a<hidden>1</hidden>b<hidden>2" << "ab";
    QTest::newRow("a closing tag alone is shown") << "a</hidden>b" << "a</hidden>b";
    QTest::newRow("empty") << "" << "";
}

void TestQuillDataConvert::removeHiddenParts()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(QuillData::removeHiddenParts(text), shown);
}

void TestQuillDataConvert::formattedTextToHtml_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("format");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<quint32>("background");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    const quint32 black = ThemeTag::defaultColour;
    const quint32 white = ThemeTag::defaultBackground;
    // With default alignment, format and colours the text is returned as it is, without the html
    // frame and with its line feed.
    QTest::newRow("no formatting: unchanged") << 0 << 0 << black << white << "t\n" << "t\n";
    // The format is a sum of bits: 1 underlines, 2 is bold and 4 is italic, so 6 gives bold and
    // italic. The alignment is a plain number, where 3 means centered.
    QTest::newRow("centered bold italic")
        << 3 << 6 << black << white << "t" << "<html>\n<p align=\"center\"><b><i><p >t</i></b></p>\n</html>";
    // The highest byte of the colour is left out: 0xffff0000 is written as #ff0000. A text colour
    // equal to the default adds no style entry.
    QTest::newRow("a red background")
        << 0 << 0 << black << 0xffff0000u << "t"
        << "<html>\n<p><span style=\"background:#ff0000;\"><p >t</span></p>\n</html>";
    QTest::newRow("colour and background, underlined, right")
        << 1 << 1 << 0xff0000ffu << 0xff00ff00u << "t"
        << "<html>\n<p align=\"right\"><span style=\"color:#0000ff; background:#00ff00;\"><u><p >t</u></span></p>\n</html>";
    // Each line becomes its own paragraph with the full formatting. An empty line gets a
    // non-breaking space and no formatting, and the final line feed does not start another
    // paragraph.
    QTest::newRow("justified lines, an empty one, a final line feed")
        << 4 << 2 << black << white << "a\n\nb\n"
        << "<html>\n<p align=\"justify\"><b><p >a</b></p>\n<p>&nbsp;</p>\n"
           "<p align=\"justify\"><b><p >b</b></p>\n</html>";
    QTest::newRow("an empty text") << 0 << 4 << black << white << "" << "<html>\n<p>&nbsp;</p>\n</html>";
}

void TestQuillDataConvert::formattedTextToHtml()
{
    QFETCH(int, align);
    QFETCH(int, format);
    QFETCH(quint32, colour);
    QFETCH(quint32, background);
    QFETCH(QString, text);
    QFETCH(QString, html);
    QuillData doc(nullptr, nullptr, nullptr);
    ThemeTag tag;
    tag.align = align;
    tag.format = format;
    tag.colour = colour;
    tag.background = background;
    QCOMPARE(doc.formattedTextToHtml(text, tag), html);
}

void TestQuillDataConvert::tableHeadersText_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");
    QTest::newRow("no names") << QStringList() << "";
    // Names that match no set give a pair of quotes, the written form of an empty list, while
    // having no names at all gives an empty string.
    QTest::newRow("names without sets: an empty list") << QStringList{"Missing"} << "\"\"";
    QTest::newRow("sets in the reverse order of the names")
        << QStringList{"", "Missing", "Two"} << "((\"Two\",\"First\",\"Second\"),(\"\",\"1\"))";
    QTest::newRow("quotes and backslashes are escaped") << QStringList{"Quote\""} << "((\"Quote\\\"\",\"a\\\\b\"))";
}

void TestQuillDataConvert::tableHeadersText()
{
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    Fixture f;
    QCOMPARE(f.doc.tableHeadersText(names), text);
}

void TestQuillDataConvert::tableHeadersTextReadsBack()
{
    Fixture f;
    // The line is taken before the second fixture is built, because building one resets the stored
    // settings.
    const QString line = f.doc.tableHeadersText({"Two", "Quote\""});
    Fixture other;
    // The receiving document starts without the two sets, so finding them later proves that they
    // came from the merged line.
    other.settings->setTableHeaderList(QStringLiteral("((\"\",\"1\"))"));
    other.doc.mergeTableHeaders(line);
    QStringList columns;
    QVERIFY(other.doc.tableHeaderColumns(columns, QStringLiteral("Quote\"")));
    QCOMPARE(columns, QStringList{"a\\b"});
    // The same list is passed again. It must be replaced and not extended, or "a\b" would still
    // stand before the two titles.
    QVERIFY(other.doc.tableHeaderColumns(columns, QStringLiteral("Two")));
    QCOMPARE(columns, (QStringList{"First", "Second"}));
}

QMR_TEST_MAIN(TestQuillDataConvert)
#include "tst_quilldataconvert.moc"
