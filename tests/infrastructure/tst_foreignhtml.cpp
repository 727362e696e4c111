/*
 * Checks the functions that turn HTML from elsewhere into text the editor can use: tag conversion,
 * address rewriting, cutting out a fragment, space cleanup and plain-text extraction. Table-driven
 * tests pair a function that fills rows with one that runs once per row and compares the result
 * with the "expected" column. Conversion is mostly tested through a variant that takes the
 * platform name as an argument, so the Windows rules run on other systems too. The tests share
 * only constants and a helper for the home folder.
 */
#include "qmrtest.h"

#include "foreignhtml.h"
#include "windowtesthelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString otherPlatform = QStringLiteral("xcb");
const QString windows = QStringLiteral("windows");

// Builds the start of a picture tag up to the file name, so a row only appends the rest, such as
// a.png and the closing quote. QDir::homePath() has no trailing slash, hence the added one. The
// tag is always lower case, which matters where the input was upper case.
QString homePrefix()
{
    return QStringLiteral("<img src=\"") + QDir::homePath() + QLatin1Char('/');
}

} // namespace

// Qt Test finds the private slots by name and pairs each one with the slot of the same name ending
// in _data. Several slots are named like the free function they test, so those calls need a
// leading :: or the member would hide the function.
class TestForeignHtml : public QObject
{
    Q_OBJECT

private slots:
    void convertForeignHtml_data();
    void convertForeignHtml();
    void addressesOnWindows_data();
    void addressesOnWindows();
    void addressesKeptOnThisPlatform();
    void picturesAgainstTheDocumentFolder();
    void extractHtmlFragment_data();
    void extractHtmlFragment();
    void selectedPlainText();
    void normalizeSpaces_data();
    void normalizeSpaces();
    void hasHtmlTag_data();
    void hasHtmlTag();
    void plainTextOf_data();
    void plainTextOf();
};

void TestForeignHtml::convertForeignHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("keepRelativeImages");
    QTest::addColumn<QString>("expected");

    // A line feed right after the opening tag is dropped, while later ones become a br plus the
    // line feed. Thus "\nline1\nline2" keeps a single break.
    QTest::newRow("pre block, first line on a new line")
        << "<pre>\nline1\nline2</pre>" << 0 << "<p><tt>line1<br>\nline2</tt></p>";
    QTest::newRow("pre block, first line after the tag") << "<pre>a\nb</pre>x" << 0 << "<p><tt>a<br>\nb</tt></p>x";
    QTest::newRow("pre with pre-wrap keeps its style")
        << "<pre style=\"white-space: pre-wrap\">x</pre>" << 0
        << "<p style=\"white-space: pre-wrap\"><tt>x</tt></p>";
    // Only the "white-space: pre" text is cut from the style, so an empty attribute or a lone
    // semicolon remains. The closing tag stays as written, which is why these rows expect no
    // closing tt.
    QTest::newRow("p with white-space pre becomes a pre block")
        << "<p style=\"white-space: pre\">a\nb</p>" << 0 << "<p style=\"\"><tt>a<br>\nb</p>";
    QTest::newRow("upper-case P with the style")
        << "<P STYLE=\"WHITE-SPACE: PRE\">x</P>" << 0 << "<p STYLE=\"\"><tt>x</P>";
    QTest::newRow("div with white-space pre")
        << "<div style=\"white-space: pre;\">a</div>" << 0 << "<p style=\";\"><tt>a</div>";
    QTest::newRow("p and div without the style") << "<p style=\"color:red\">a</p><div>b</div>" << 0
                                                 << "<p style=\"color:red\">a</p><div>b</div>";
    // The tag name has to end after "p" or "pre". Longer names, including one continued by a
    // non-ASCII letter, pass through untouched.
    QTest::newRow("param is no p") << "<param style=\"white-space: pre\">" << 0
                                   << "<param style=\"white-space: pre\">";
    QTest::newRow("preview and prefix are no pre")
        << "<preview>a\nb</preview><prefix>" << 0 << "<preview>a\nb</preview><prefix>";
    QTest::newRow("pre followed by a non-ASCII letter") << "<pre\u00e9>a\nb" << 0 << "<pre\u00e9>a\nb";
    QTest::newRow("pre without closing tag runs to the end") << "<pre>a\nb" << 0 << "<p><tt>a<br>\nb";
    QTest::newRow("pre tag without closing angle") << "x <pre class=" << 0 << "x <pre class=";
    QTest::newRow("two pre blocks in any case")
        << "<pre>a</pre><PRE>\nb\nc</PRE>" << 0 << "<p><tt>a</tt></p><p><tt>b<br>\nc</tt></p>";
    QTest::newRow("strike becomes s") << "<strike>x</strike>" << 0 << "<s>x</s>";
    QTest::newRow("STRIKE stays") << "<STRIKE>x</STRIKE>" << 0 << "<STRIKE>x</STRIKE>";
    // Whatever stands between the tag name and the closing angle shrinks to one space, a slash
    // included, and the case of the name is kept.
    QTest::newRow("br loses its attributes") << "a<br clear=\"all\">b" << 0 << "a<br >b";
    QTest::newRow("BR with a slash") << "a<BR/>b<br />c" << 0 << "a<BR >b<br >c";
    QTest::newRow("br without attributes stays") << "a<br>b" << 0 << "a<br>b";
    QTest::newRow("br without closing angle") << "a<br clear" << 0 << "a<br clear";
    QTest::newRow("hr starts a paragraph") << "<hr>text" << 0 << "<hr>\n<p>text";
    // A line feed alone does not count as an existing paragraph: the new one is inserted before
    // it, so both appear in the result.
    QTest::newRow("hr with attributes before a line feed")
        << "<hr size=\"2\">\nx" << 0 << "<hr size=\"2\">\n<p>\nx";
    QTest::newRow("hr already followed by a paragraph") << "<hr>\n<p>x" << 0 << "<hr>\n<p>x";
    QTest::newRow("HR already followed by a P") << "<HR>\n<P>x" << 0 << "<HR>\n<P>x";
    QTest::newRow("hr at the end") << "a<hr>" << 0 << "a<hr>\n<p>";
    // Only the property name is removed; its value stays behind as ":150%". The same word in the
    // running text must survive.
    QTest::newRow("line-height removed from tags only")
        << "<p style=\"line-height:150%; color:red\">a line-height b</p>" << 0
        << "<p style=\":150%; color:red\">a line-height b</p>";
    QTest::newRow("Line-Height in any case")
        << "<span STYLE=\"Line-Height:2\">x</span>" << 0 << "<span STYLE=\":2\">x</span>";
    QTest::newRow("relative picture made absolute without window")
        << "<img src=\"./a.png\">" << 0 << homePrefix() + "a.png\">";
    // The upper-case tag is rewritten only because the exact lower-case form also occurs in the
    // text, and it comes out in lower case. The next row has no such form and stays unchanged.
    QTest::newRow("relative picture in any case once the exact one is there")
        << "<IMG SRC=\"./b.png\"><img src=\"./a.png\">" << 0 << homePrefix() + "b.png\">" + homePrefix() + "a.png\">";
    QTest::newRow("only another case: unchanged") << "<IMG SRC=\"./b.png\">" << 0 << "<IMG SRC=\"./b.png\">";
    QTest::newRow("bit 0 keeps relative pictures") << "<img src=\"./a.png\">" << 1 << "<img src=\"./a.png\">";
    // The argument is read as bits: 3 has bit 0 set and keeps the relative address, while 2 does
    // not, so the picture is made absolute.
    QTest::newRow("bit 0 with other bits") << "<img src=\"./a.png\">" << 3 << "<img src=\"./a.png\">";
    QTest::newRow("other bits only") << "<img src=\"./a.png\">" << 2 << homePrefix() + "a.png\">";
    QTest::newRow("root-relative addresses stay") << "<a href=\"//h/x\"><img src=\"/p.png\">" << 0
                                                  << "<a href=\"//h/x\"><img src=\"/p.png\">";
    QTest::newRow("no markup") << "just text\nlines" << 0 << "just text\nlines";
}

// Passes no window, so relative pictures resolve against the home folder.
void TestForeignHtml::convertForeignHtml()
{
    QFETCH(QString, html);
    QFETCH(int, keepRelativeImages);
    QTEST(convertForeignHtmlOn(otherPlatform, html, nullptr, keepRelativeImages), "expected");
}

// Most rows set bit 0 so that the address rewriting shows on its own, without relative pictures
// being made absolute afterwards.
void TestForeignHtml::addressesOnWindows_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("keepRelativeImages");
    QTest::addColumn<QString>("expected");

    // Two leading slashes have to be told apart from one: "//host/p" gains "http:", whereas "/x"
    // gains a dot in front.
    QTest::newRow("protocol-relative link") << "<a href=\"//host/p\">" << 1 << "<a href=\"http://host/p\">";
    QTest::newRow("protocol-relative picture") << "<img src=\"//host/p.png\">" << 1
                                               << "<img src=\"http://host/p.png\">";
    QTest::newRow("root-relative link") << "<a href=\"/x\">" << 1 << "<a href=\"./x\">";
    QTest::newRow("root-relative picture") << "<img src=\"/p.png\">" << 1 << "<img src=\"./p.png\">";
    QTest::newRow("single quotes") << "<a href='//h'><a href='/x'><img src='//h/p'><img src='/p'>" << 1
                                   << "<a href='http://h'><a href='./x'><img src='http://h/p'><img src='./p'>";
    QTest::newRow("case-sensitive") << "<a HREF=\"//h\"><IMG SRC=\"/p\">" << 1 << "<a HREF=\"//h\"><IMG SRC=\"/p\">";
    QTest::newRow("full addresses stay") << "<a href=\"http://h/\"><img src=\"./p\">" << 1
                                         << "<a href=\"http://h/\"><img src=\"./p\">";
    // Shows the order of the steps: "/p.png" first becomes "./p.png", and only then can it be
    // resolved against the home folder.
    QTest::newRow("root-relative picture then made absolute") << "<img src=\"/p.png\">" << 0
                                                              << homePrefix() + "p.png\">";
}

void TestForeignHtml::addressesOnWindows()
{
    QFETCH(QString, html);
    QFETCH(int, keepRelativeImages);
    QTEST(convertForeignHtmlOn(windows, html, nullptr, keepRelativeImages), "expected");
}

void TestForeignHtml::addressesKeptOnThisPlatform()
{
    // The expected text holds only off Windows, so the test fails here first if it runs on that
    // platform.
    QVERIFY(QGuiApplication::platformName() != windows);
    // The strike tag proves that the conversion ran at all, since the addresses are expected back
    // unchanged.
    const QString html = QStringLiteral("<a href=\"//host/p\"><img src=\"/p.png\"><strike>");
    QCOMPARE(::convertForeignHtml(html, nullptr, 1), QStringLiteral("<a href=\"//host/p\"><img src=\"/p.png\"><s>"));
}

void TestForeignHtml::picturesAgainstTheDocumentFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeMainWindow window;
    window.path = dir.path() + QStringLiteral("/notes.qmr");
    // The expected path has symbolic links resolved, as the temporary folder may be reached
    // through one. The folder must exist, because canonicalFilePath() returns an empty string
    // otherwise.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    QCOMPARE(::convertForeignHtml(QStringLiteral("<p><img src=\"./notes.files/a.png\"></p>"), &window, 0),
             QStringLiteral("<p><img src=\"") + folder + QStringLiteral("/notes.files/a.png\"></p>"));
}

void TestForeignHtml::extractHtmlFragment_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // The markers match in any case. With no html tag present, nothing but the markers is removed,
    // so the body tags stay.
    QTest::newRow("without html only the markers go")
        << "<body><!--StartFragment-->a<!--endfragment--></body>" << "<body>a</body>";
    QTest::newRow("whole document")
        << "<html><head><title>t</title></head><body style=\"x\">\n<!--StartFragment--><p>a</p><!--EndFragment-->\n"
           "</body></html>"
        << "<p>a</p>\n";
    QTest::newRow("text between body tag and first tag dropped")
        << "<html><body>lead<p>a</p></body></html>" << "<p>a</p>";
    QTest::newRow("upper case, no closing tags") << "<HTML><BODY><p>a" << "<p>a";
    // Without a body tag the result starts at the first tag after html, and the closing html tag
    // goes together with the line feed behind it.
    QTest::newRow("html without body") << "<html><head></head><p>a</p></html>\n" << "<head></head><p>a</p>";
    QTest::newRow("html without a following tag") << "<html>text only" << "<html>text only";
    // Only the last closing html tag ends the content; an earlier one stays in the result.
    QTest::newRow("last closing html tag") << "<html><p>a</html>b</html>" << "<p>a</html>b";
    QTest::newRow("plain text") << "a < b" << "a < b";
}

void TestForeignHtml::extractHtmlFragment()
{
    QFETCH(QString, html);
    QTEST(::extractHtmlFragment(html), "expected");
}

void TestForeignHtml::selectedPlainText()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("one"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("two") + QChar(QChar::LineSeparator) + QStringLiteral("three"));
    cursor.select(QTextCursor::Document);
    // QTextCursor::selectedText() separates blocks with U+2029, but a line feed is expected here.
    // The line separator inside a block must stay as it is.
    QCOMPARE(::selectedPlainText(cursor),
             QStringLiteral("one\ntwo") + QChar(QChar::LineSeparator) + QStringLiteral("three"));
    // A fresh cursor has no selection and has to give an empty string.
    QCOMPARE(::selectedPlainText(QTextCursor(&document)), QString());
}

void TestForeignHtml::normalizeSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The no-break space and the NUL each become a plain space, while the soft hyphen vanishes,
    // joining "c" and "d".
    QTest::newRow("no-break space, NUL and soft hyphen")
        << QStringLiteral("a\u00a0b") + QChar(QChar::Null) + QStringLiteral("c\u00add") << "a b cd";
    QTest::newRow("only soft hyphens") << QStringLiteral("\u00ad\u00ad") << "";
    QTest::newRow("other characters untouched") << QStringLiteral("x\ty\u2007z\u200b-") << QStringLiteral("x\ty\u2007z\u200b-");
    QTest::newRow("empty") << "" << "";
}

void TestForeignHtml::normalizeSpaces()
{
    QFETCH(QString, text);
    QString &same = ::normalizeSpaces(text);
    // The function edits its argument in place and returns a reference to that same string, so
    // addresses are compared before the content.
    QCOMPARE(&same, &text);
    QTEST(text, "expected");
}

void TestForeignHtml::hasHtmlTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("lower case") << "x<html>" << true;
    QTest::newRow("upper case with attributes") << "<HTML lang=\"en\">" << true;
    QTest::newRow("only a closing tag") << "</html>" << false;
    QTest::newRow("shorter tag") << "<htm>" << false;
    QTest::newRow("plain") << "html" << false;
}

void TestForeignHtml::hasHtmlTag()
{
    QFETCH(QString, text);
    QTEST(::hasHtmlTag(text), "expected");
}

void TestForeignHtml::plainTextOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Text without tags comes back literally, so "&amp;" is not decoded and line breaks and
    // indentation survive. In the rich text row the entity is decoded.
    QTest::newRow("plain text as it is") << "a &amp; b\n  c" << "a &amp; b\n  c";
    QTest::newRow("rich text") << "<p>a</p><p>b &amp; c</p>" << "a\nb & c";
    // Each picture leaves one space, giving "x y " before the line break.
    QTest::newRow("pictures leave no object characters")
        << "<p>x<img src=\"data:image/png;base64,AAAA\">y<img src=\"missing.png\"></p><p>z</p>"
        << "x y \nz";
}

void TestForeignHtml::plainTextOf()
{
    QFETCH(QString, text);
    const QString plain = ::plainTextOf(text);
    // QTextDocument stands this character in for a picture, so it must not leak into the plain
    // text.
    QVERIFY(!plain.contains(QChar::ObjectReplacementCharacter));
    QTEST(plain, "expected");
}

// The moc include below is needed because the Q_OBJECT class is defined in a source file instead
// of a header.
QMR_TEST_MAIN(TestForeignHtml)
#include "tst_foreignhtml.moc"
