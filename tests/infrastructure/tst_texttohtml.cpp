/*
 * Checks the functions that turn plain note text into HTML: substitution from a table, linking of
 * addresses, paragraph building, colour names and the base path for images. Most tests are table
 * driven: a slot ending in _data fills rows of input and expected text, and the slot of the same
 * name without that ending runs once per row and compares. The whole chain is tested through
 * textToHtml, and its stages are tested separately so that a failure can be placed. Expected links
 * are built by the small helpers at the top, which write target and label exactly as given, so a
 * row must spell out any escaping itself.
 */
#include "qmrtest.h"

#include "editorservices.h"
#include "settings.h"
#include "texttohtml.h"
#include "windowtesthelpers.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

namespace {

// These words stand in table cells for cases that a QString cannot express, such as a null
// pointer. They are compared by value, so none may double as real input for its column.
const QString noSettings = QStringLiteral("none");
const QString factoryTable = QStringLiteral("factory");
const QString noWindow = QStringLiteral("no window");

// Null for "none", the factory table for "factory", else settings whose
// substitution list is the given text.
std::unique_ptr<Settings> settingsWithTable(const QString &table)
{
    // A null result is a case of its own: textToHtml then makes entities itself, while
    // applyHtmlSubstitution returns the text unchanged.
    if (table == noSettings)
        return nullptr;
    auto settings = std::make_unique<Settings>();
    if (table != factoryTable) {
        const QString error = settings->setHtmlSubstList(table);
        // A refused table gives just a warning here, since a helper that returns a value cannot
        // use the QtTest macros. The row still runs and is judged by its comparison.
        if (!error.isEmpty())
            qWarning("table refused: %s", qPrintable(error));
    }
    return settings;
}

QString link(const QString &target, const QString &label)
{
    // The two-argument arg() fills both markers in one pass, so percent sequences in the target,
    // such as %22, are not taken for markers.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target, label);
}

QString link(const QString &word)
{
    return link(word, word);
}

const QString nbsp = QString(QChar::Nbsp);

} // namespace

// QtTest finds the private slots through the meta-object and runs them in declaration order.
// Several slots share their name with the free function they test, which hides it inside the
// class; hence the leading :: in those calls.
class TestTextToHtml : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each data row as well as before each plain test, so settings
    // changed by one row do not reach the next.
    void init();

    void documentHeader();
    void textToHtml_data();
    void textToHtml();
    void applyHtmlSubstitution_data();
    void applyHtmlSubstitution();
    void autoLinkUrls_data();
    void autoLinkUrls();
    void autoLinkPrefixWithEmptyPrefix();
    void textToParagraphs_data();
    void textToParagraphs();
    void defaultMarginComesFromTheEditor();
    void colorToHex_data();
    void colorToHex();
    void documentBasePath_data();
    void documentBasePath();
};

void TestTextToHtml::init()
{
    QmrTest::env().resetSettings();
}

void TestTextToHtml::documentHeader()
{
    const QString header = htmlDocumentHeader();
    QCOMPARE(header,
             QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
                            "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
                            "<html><head><meta name=\"qrichtext\" content=\"1\" />\n"
                            "<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head>\n"));
    // The header leaves the html element open, so the caller adds the body and the closing tag.
    // Parsing the result shows that the style rule does not turn up as visible text.
    QTextDocument document;
    document.setHtml(header + QStringLiteral("<body>text</body></html>"));
    QCOMPARE(document.toPlainText(), QStringLiteral("text"));
}

void TestTextToHtml::textToHtml_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("paragraphs");
    QTest::addColumn<QString>("expected");

    // White space ends a link and punctuation does not, so the comma becomes part of both target
    // and label.
    QTest::newRow("comma in the link, blank after it")
        << noSettings << "see http://a.b/c, then" << 0 << false
        << "see " + link("http://a.b/c,") + " then";
    QTest::newRow("no settings: markup characters become entities")
        << noSettings << "a <b> & \"c\"" << 0 << false << "a &lt;b&gt; &amp; &quot;c&quot;";
    // The quotes are already entities when the link is built, so they cannot close href early, and
    // the linking step does not escape their ampersands again.
    QTest::newRow("no settings: a link cannot leave its attribute")
        << noSettings << "http://x\"onmouseover=\"y" << 0 << false
        << link("http://x&quot;onmouseover=&quot;y");
    QTest::newRow("no settings: paragraphs")
        << noSettings << "one\ntwo" << 0 << true << "<p >one\n<p >two";
    QTest::newRow("factory table: entities in target and label")
        << factoryTable << "x < y & http://a?b=\"1\"&c=2" << 0 << false
        << "x &lt; y &amp; " + link("http://a?b=&quot;1&quot;&amp;c=2");
    QTest::newRow("factory table: backslash escapes give markup")
        << factoryTable << "\\<b\\>bold\\</b\\> \\\"q\\\"" << 0 << false << "<b>bold</b> \"q\"";
    // The steps are: the table turns \< and \> into raw < and >, then linking writes them as %3C
    // and %3E in the target and as &lt; and &gt; in the label.
    QTest::newRow("factory table: raw markup made by an escape stays out of the link")
        << factoryTable << "http://x\\<b\\>" << 0 << false << link("http://x%3Cb%3E", "http://x&lt;b&gt;");
    QTest::newRow("factory table: paragraphs of 20 lines")
        << factoryTable << "a\nb & c" << 20 << true << "<p >a<br>b &amp; c";
    // This table has no pair for the quote, so it reaches the linking step raw. It must be encoded
    // inside the attribute but has no special meaning in the label.
    QTest::newRow("table without quote: quote percent-encoded in the target")
        << "((\"zz\",\"Z\"))" << "http://x\"onmouseover=\"y" << 0 << false
        << link("http://x%22onmouseover=%22y", "http://x\"onmouseover=\"y");
    QTest::newRow("table without markup pairs: tags out of the link")
        << "((\"zz\",\"Z\"))" << "http://x<script>&y" << 0 << false
        << link("http://x%3Cscript%3E&y", "http://x&lt;script&gt;&amp;y");
    QTest::newRow("substitution runs before the links")
        << "((\"go:\",\"http://\"))" << "go:x" << 0 << false << link("http://x");
    // If links were made first, the letter a of the new <a> tag would itself become [A].
    QTest::newRow("links are not substituted")
        << "((\"a\",\"[A]\"))" << "http://b" << 0 << false << link("http://b");
}

void TestTextToHtml::textToHtml()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, paragraphs);
    const std::unique_ptr<Settings> settings = settingsWithTable(table);
    // White gives a bare <p > tag, so the margin of -1 has no effect on these rows.
    QTEST(::textToHtml(text, settings.get(), lines, paragraphs, QColor(Qt::white), -1), "expected");
}

void TestTextToHtml::applyHtmlSubstitution_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no settings: unchanged") << noSettings << "a<b & c" << "a<b & c";
    QTest::newRow("factory table") << factoryTable << "\\<i\\> \"x\" <y> & z"
                                   << "<i> &quot;x&quot; &lt;y&gt; &amp; z";
    // An empty source would match at every position, so the pair is passed over and just b is
    // replaced.
    QTest::newRow("empty source skipped") << "((\"\",\"X\"),(\"b\",\"B\"))" << "abc" << "aBc";
    QTest::newRow("source in lower case matches upper case") << "((\"ab\",\"x\"))" << "AB ab aB" << "x x x";
    // Matching ignores case, so the pair for a also takes the A, and the second pair is not
    // reached.
    QTest::newRow("first pair at a position wins") << "((\"a\",\"1\"),(\"A\",\"2\"))" << "aA" << "11";
    // The pairs are given shorter first, yet ab wins where it fits: at position 0 the text is
    // "aa", so a gives 1, then "ab" gives 2.
    QTest::newRow("longer source stored first") << "((\"a\",\"1\"),(\"ab\",\"2\"))" << "aab" << "12";
    // Scanning goes on after the inserted text. A second scan of the new b would give "cc".
    QTest::newRow("target not scanned again") << "((\"a\",\"b\"),(\"b\",\"c\"))" << "ab" << "bc";
    QTest::newRow("source at the end") << "((\"end\",\"E\"))" << "the end" << "the E";
    QTest::newRow("no match") << "((\"q\",\"Q\"))" << "abc" << "abc";
}

void TestTextToHtml::applyHtmlSubstitution()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    const std::unique_ptr<Settings> settings = settingsWithTable(table);
    QTEST(::applyHtmlSubstitution(text, settings.get()), "expected");
}

void TestTextToHtml::autoLinkUrls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("at the start") << "http://a" << link("http://a");
    QTest::newRow("after a blank") << "x http://a" << "x " + link("http://a");
    QTest::newRow("after a tab") << "x\thttp://a" << "x\t" + link("http://a");
    QTest::newRow("after a line feed") << "x\nhttp://a" << "x\n" + link("http://a");
    QTest::newRow("after a no-break space") << "x" + nbsp + "http://a" << "x" + nbsp + link("http://a");
    QTest::newRow("after a letter") << "xhttp://a" << "xhttp://a";
    QTest::newRow("after a quote") << "\"http://a\"" << "\"http://a\"";
    // A carriage return is not a break character: it neither lets a link start nor, as the next
    // row shows, ends one.
    QTest::newRow("after a carriage return") << "x\rhttp://a" << "x\rhttp://a";
    QTest::newRow("carriage return inside the link") << "http://a\rb c" << link("http://a\rb") + " c";
    QTest::newRow("break character after the link kept")
        << "http://a\nnext" << link("http://a") + "\nnext";
    QTest::newRow("https linked once") << "https://s/p" << link("https://s/p");
    QTest::newRow("http with www linked once") << "http://www.x.org" << link("http://www.x.org");
    QTest::newRow("www with the bare word as target") << "see www.x.org" << "see " + link("www.x.org");
    QTest::newRow("ftp and file") << "ftp://h/f file:///tmp/a"
                                  << link("ftp://h/f") + " " + link("file:///tmp/a");
    QTest::newRow("prefix alone at the end") << "go http://" << "go " + link("http://");
    QTest::newRow("prefixes are case-sensitive") << "HTTP://a Www.b" << "HTTP://a Www.b";
    QTest::newRow("two links and text between")
        << "a http://b c https://d" << "a " + link("http://b") + " c " + link("https://d");
    QTest::newRow("quote percent-encoded, label keeps it")
        << "http://x\"onmouseover=\"y" << link("http://x%22onmouseover=%22y", "http://x\"onmouseover=\"y");
    QTest::newRow("apostrophe and backtick percent-encoded")
        << "http://x'`y" << link("http://x%27%60y", "http://x'`y");
    // The ampersand stays as it is in the target but becomes an entity in the label.
    QTest::newRow("markup in the label escaped")
        << "http://x<b>&c" << link("http://x%3Cb%3E&c", "http://x&lt;b&gt;&amp;c");
    QTest::newRow("entities left alone")
        << "http://x&quot;&#34;&#x22;&amp;" << link("http://x&quot;&#34;&#x22;&amp;");
    // An entity needs a body and a semicolon: &#; and &#x; have no digits and &q has no semicolon,
    // so their ampersands are escaped in the label.
    QTest::newRow("incomplete entities escaped in the label")
        << "http://x&#;&q&#x;" << link("http://x&#;&q&#x;", "http://x&amp;#;&amp;q&amp;#x;");
    QTest::newRow("no address") << "plain text" << "plain text";
}

void TestTextToHtml::autoLinkUrls()
{
    QFETCH(QString, text);
    QTEST(::autoLinkUrls(text), "expected");
}

void TestTextToHtml::autoLinkPrefixWithEmptyPrefix()
{
    // An empty prefix would match everywhere, so the text comes back unchanged.
    QCOMPARE(autoLinkPrefix(QStringLiteral("a b"), QString()), QStringLiteral("a b"));
    QCOMPARE(autoLinkPrefix(QStringLiteral("x mail:me"), QStringLiteral("mail:")),
             QStringLiteral("x ") + link(QStringLiteral("mail:me")));
}

void TestTextToHtml::textToParagraphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QString>("expected");

    const QColor white(Qt::white);
    const QColor light(0xff, 0xff, 0xe0);
    QTest::newRow("empty text") << "" << 0 << light << 12 << "";
    QTest::newRow("negative count: one paragraph") << "a\nb\n\nc" << -1 << white << 0 << "<p >a<br>b<br><br>c";
    // With zero each line feed starts a paragraph, so an empty line gives an empty one, and so
    // does a final line feed.
    QTest::newRow("zero: a paragraph per line") << "a\n\nb" << 0 << white << 0 << "<p >a\n<p >\n<p >b";
    QTest::newRow("zero: final line feed") << "a\n" << 0 << white << 0 << "<p >a\n<p >";
    QTest::newRow("one line") << "abc" << 3 << white << 0 << "<p >abc";
    // A positive count N allows N+1 lines in a paragraph: with 1, four lines fall into two pairs.
    QTest::newRow("N=1: a b c d") << "a\nb\nc\nd" << 1 << white << 0 << "<p >a<br>b\n<p >c<br>d";
    // The empty line ends the paragraph early and is itself dropped, although the count would have
    // allowed all three lines.
    QTest::newRow("N=2: empty line starts a paragraph") << "a\n\nb" << 2 << white << 0 << "<p >a\n<p >b";
    // The first empty line ends the paragraph, and the second is kept as a single blank that
    // counts as a line. With N=1 b therefore lands in a new paragraph; with N=2, in the next row,
    // it follows after <br>.
    QTest::newRow("N=1: two empty lines") << "a\n\n\nb" << 1 << white << 0 << "<p >a\n<p > \n<p >b";
    QTest::newRow("N=2: two empty lines") << "a\n\n\nb" << 2 << white << 0 << "<p >a\n<p > <br>b";
    QTest::newRow("N=2: final line feed") << "a\n" << 2 << white << 0 << "<p >a\n<p >";
    QTest::newRow("N=1: leading empty line") << "\na\nb" << 1 << white << 0 << "<p >a<br>b";
    QTest::newRow("N=20: lines up to 21 per paragraph") << "1\n2\n3" << 20 << white << 0 << "<p >1<br>2<br>3";
    QTest::newRow("coloured paragraph")
        << "a\nb" << 0 << light << 12
        << "<p style=\" margin-top:12px; margin-bottom:12px;  background-color: #ffffe0;\">a\n"
           "<p style=\" margin-top:12px; margin-bottom:12px;  background-color: #ffffe0;\">b";
    QTest::newRow("coloured, zero margin")
        << "a" << 0 << QColor(Qt::cyan) << 0
        << "<p style=\" margin-top:0px; margin-bottom:0px;  background-color: #00ffff;\">a";
    QTest::newRow("white ignores the margin") << "a" << 0 << white << 30 << "<p >a";
    QTest::newRow("negative margin: the default")
        << "a" << 0 << light << -1
        << "<p style=\" margin-top:12px; margin-bottom:12px;  background-color: #ffffe0;\">a";
}

void TestTextToHtml::textToParagraphs()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(QColor, background);
    QFETCH(int, margin);
    QTEST(::textToParagraphs(text, lines, background, margin), "expected");
}

void TestTextToHtml::defaultMarginComesFromTheEditor()
{
    QCOMPARE(defaultParagraphMargin(), 12);
    setDefaultParagraphMargin(7);
    const QString html = ::textToParagraphs(QStringLiteral("a"), 0, QColor(Qt::yellow), -1);
    // The default is shared by the whole process and must be restored before the comparison,
    // because a failing QCOMPARE leaves the function at once and later calls would still get 7.
    setDefaultParagraphMargin(12);
    QCOMPARE(html, QStringLiteral("<p style=\" margin-top:7px; margin-bottom:7px;  background-color: #ffff00;\">a"));
}

void TestTextToHtml::colorToHex_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("expected");

    QTest::newRow("light yellow") << QColor(0xff, 0xff, 0xe0) << "#ffffe0";
    QTest::newRow("black zero-filled") << QColor(Qt::black) << "#000000";
    // Each channel takes two digits, so 1, 2, 3 gives 010203 and not 123.
    QTest::newRow("small values") << QColor(1, 2, 3) << "#010203";
    QTest::newRow("alpha ignored") << QColor(1, 2, 3, 4) << "#010203";
}

void TestTextToHtml::colorToHex()
{
    QFETCH(QColor, color);
    QTEST(::colorToHex(color), "expected");
}

void TestTextToHtml::documentBasePath_data()
{
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("expected");

    // Static, because the folder must still exist when the rows run, after this function has
    // returned; a local object would delete it on return.
    static QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString real = dir.path() + QStringLiteral("/real");
    QVERIFY(QDir().mkpath(real));
    const QString linked = dir.path() + QStringLiteral("/linked");
    QVERIFY(QFile::link(real, linked));
    // The temporary folder may itself lie behind a symbolic link, so the expected path is resolved
    // too.
    const QString canonical = QFileInfo(real).canonicalFilePath();
    const QString home = QDir::homePath() + QLatin1Char('/');

    QTest::newRow("relative without window") << noWindow << false << "./";
    QTest::newRow("relative with window") << real + "/notes.qmr" << false << "./";
    QTest::newRow("no window: the home folder") << noWindow << true << home;
    QTest::newRow("never saved: the home folder") << "" << true << home;
    // Just the folder is resolved through the link; notes.qmr is not created by this test.
    QTest::newRow("saved: the canonical folder") << linked + "/notes.qmr" << true << canonical + "/";
    QTest::newRow("document in the root: one slash") << "/notes.qmr" << true << "/";
    // A missing folder has no canonical path, as Qt returns an empty string for it, so the
    // expected result is the path as given.
    QTest::newRow("folder gone: its absolute path")
        << dir.path() + "/gone/notes.qmr" << true << dir.path() + "/gone/";
}

void TestTextToHtml::documentBasePath()
{
    QFETCH(QString, dataFile);
    QFETCH(bool, absolute);
    QFETCH(QString, expected);
    FakeMainWindow window;
    window.path = dataFile;
    const MainWindowHost *host = dataFile == noWindow ? nullptr : &window;
    QCOMPARE(::documentBasePath(host, absolute), expected);
    // The prefix ends inside the open src attribute, so the caller adds the file name and the
    // closing quote.
    QCOMPARE(imgSrcPrefix(host, absolute), QStringLiteral("<img src=\"") + expected);
}

// The moc file is included below because the Q_OBJECT class is declared in a source file; without
// it the meta-object code would be missing at link time.
QMR_TEST_MAIN(TestTextToHtml)
#include "tst_texttohtml.moc"
