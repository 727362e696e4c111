/*
 * Checks the free functions that find anchors in HTML text, cut them into text, label and href,
 * list their targets and reduce HTML to plain text. Qt Test calls a slot ending in _data first and
 * then runs the slot of the same name once per row. The rows run from the search for a tag,
 * through parsing at a position, up to the functions that take a whole text. No state is shared
 * between rows, so they can be added or moved freely.
 */
#include "qmrtest.h"

#include "htmlscan.h"

class TestHtmlScan : public QObject
{
    Q_OBJECT

private slots:
    void findAnchorTag_data();
    void findAnchorTag();
    void parseAnchor_data();
    void parseAnchor();
    void parseAnchorFailure_data();
    void parseAnchorFailure();
    void anchorHrefList_data();
    void anchorHrefList();
    void htmlToPlainText_data();
    void htmlToPlainText();
};

void TestHtmlScan::findAnchorTag_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");

    QTest::newRow("after another tag") << "<b><A href=\"x\">" << 0 << 3;
    QTest::newRow("from skips an earlier one") << "<a><a>" << 1 << 3;
    QTest::newRow("at from itself") << "<a><a>" << 3 << 3;
    // The search looks only at the angle bracket and the letter, so "<abbr>" is a hit at 0.
    // Telling real anchors apart is left to parseAnchor, whose failure rows include such a tag
    // without an href.
    QTest::newRow("longer tag name matches too") << "<abbr>" << 0 << 0;
    QTest::newRow("none") << "<b>text</b>" << 0 << -1;
    QTest::newRow("negative from counts from the start") << "x<a>" << -5 << 1;
}

void TestHtmlScan::findAnchorTag()
{
    QFETCH(QString, html);
    QFETCH(int, from);
    QFETCH(int, expected);
    // The leading :: is needed: inside this class the bare name would mean the test slot, which
    // takes no arguments.
    QCOMPARE(::findAnchorTag(html, from), expected);
}

void TestHtmlScan::parseAnchor_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("tagOnly");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("href");
    QTest::addColumn<int>("end");

    const QString simple = QStringLiteral("<a href=\"x.htm\">Go</a>tail");
    // The end is the position just past what was taken. The opening tag is 16 characters long,
    // "Go" brings it to 18 and "</a>" to 22, so "tail" stays unread.
    QTest::newRow("full anchor") << simple << 0 << false << "<a href=\"x.htm\">Go</a>" << "Go" << "x.htm" << 22;
    QTest::newRow("tag only") << simple << 0 << true << "<a href=\"x.htm\">" << "" << "x.htm" << 16;
    QTest::newRow("blanks around equals, single quotes")
        << "<A  HREF  =  'y'>z</A>" << 0 << false << "<A  HREF  =  'y'>z</A>" << "z" << "y" << 22;
    // Positions count QString characters, so the no-break space counts as one although UTF-8 needs
    // two bytes for it: the opening tag ends at 14, the label at 15 and the closing tag at 19.
    QTest::newRow("tab and no-break space are blanks")
        << QString("<a\thref\u00a0=\t\"t\">l</a>") << 0 << false << QString("<a\thref\u00a0=\t\"t\">l</a>") << "l"
        << "t" << 19;
    QTest::newRow("href directly after the letter a")
        << "<ahref=\"u\">x</a>" << 0 << false << "<ahref=\"u\">x</a>" << "x" << "u" << 16;
    // The text part begins at the start position and not at the bracket, so "see " belongs to it.
    // The end is 4 + 17 = 21.
    QTest::newRow("text starts at the given position")
        << "see <a href=\"u\">x</a>" << 0 << false << "see <a href=\"u\">x</a>" << "x" << "u" << 21;
    QTest::newRow("closing quote need not match")
        << "<a href=\"u'>x</a>" << 0 << false << "<a href=\"u'>x</a>" << "x" << "u" << 17;
    QTest::newRow("href after other attributes")
        << "<a class=\"c\" href=\"u\">x</a>" << 0 << false << "<a class=\"c\" href=\"u\">x</a>" << "x" << "u"
        << 27;
    QTest::newRow("no closing anchor takes the rest")
        << "<a href=\"u\">rest of text" << 0 << false << "<a href=\"u\">rest of text" << "rest of text" << "u"
        << 24;
    // The end stops at the length of the text, 16, and does not count the bracket that is not
    // there.
    QTest::newRow("closing anchor without angle bracket")
        << "<a href=\"u\">x</a" << 0 << false << "<a href=\"u\">x</a" << "x" << "u" << 16;
    // The second opening tag stands at 12 + 4 = 16. Parsing stops there, so a second call from the
    // returned position picks up the inner anchor: 16 + 19 = 35.
    const QString unclosed = QStringLiteral("<a href=\"1\">one <a href=\"2\">two</a>");
    QTest::newRow("not closed before the next anchor")
        << unclosed << 0 << false << "<a href=\"1\">one " << "one " << "1" << 16;
    QTest::newRow("the next anchor parsed from there")
        << unclosed << 16 << false << "<a href=\"2\">two</a>" << "two" << "2" << 35;
}

void TestHtmlScan::parseAnchor()
{
    QFETCH(QString, html);
    QFETCH(int, start);
    QFETCH(bool, tagOnly);
    // The position goes in as the start and comes back as the end, hence a variable of its own
    // that the call can change.
    int pos = start;
    const HtmlAnchor anchor = ::parseAnchor(html, pos, tagOnly);
    QTEST(anchor.text, "text");
    QTEST(anchor.label, "label");
    QTEST(anchor.href, "href");
    QTEST(pos, "end");
}

void TestHtmlScan::parseAnchorFailure_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("start");

    // A failure must leave the position untouched and the result empty. A caller that loops
    // therefore has to move on by itself, or it would try the same place again.
    QTest::newRow("empty text") << "" << 0;
    QTest::newRow("position at the end") << "<a href=\"u\">" << 12;
    QTest::newRow("negative position") << "<a href=\"u\">x</a>" << -1;
    QTest::newRow("unquoted href") << "<a href=x>x</a>" << 0;
    QTest::newRow("name but no href") << "<a name=\"n\">x</a>" << 0;
    // Only the first "href" in the tag is considered. Here it follows an x and not a blank, and
    // that ends the attempt.
    QTest::newRow("first href not after a blank") << "<a title=\"t\" xhref=\"u\">x</a>" << 0;
    // Plain text may precede the anchor, another tag may not: the first angle bracket has to open
    // the anchor.
    QTest::newRow("another tag comes first") << "<b><a href=\"u\">x</a></b>" << 0;
    QTest::newRow("longer tag name without href") << "<abbr title=\"x\">x</abbr>" << 0;
    QTest::newRow("href outside the tag") << "<a>href=\"u\"</a>" << 0;
    // In the rows from here on the text breaks off at different stages of the scan, where reading
    // one character too far would go past the end.
    QTest::newRow("text ends after the letter") << "<a" << 0;
    QTest::newRow("text ends in blanks") << "<a   " << 0;
    QTest::newRow("text ends after equals") << "<a href=" << 0;
    QTest::newRow("text ends before equals") << "<a href  " << 0;
    QTest::newRow("lone angle bracket") << "text <" << 0;
}

void TestHtmlScan::parseAnchorFailure()
{
    QFETCH(QString, html);
    QFETCH(int, start);
    for (const bool tagOnly : {false, true}) {
        int pos = start;
        const HtmlAnchor anchor = ::parseAnchor(html, pos, tagOnly);
        QVERIFY(anchor.text.isEmpty());
        QVERIFY(anchor.label.isEmpty());
        QVERIFY(anchor.href.isEmpty());
        QCOMPARE(pos, start);
    }
}

void TestHtmlScan::anchorHrefList_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two anchors") << "<a href=\"first\">1</a> and <A HREF='second'>2</A>" << "first\nsecond\n";
    // parseAnchor fails on this text from position 0, so the list has to begin at the anchor
    // itself, at 3.
    QTest::newRow("other tag right before") << "<b><a href=\"u\">x</a></b>" << "u\n";
    QTest::newRow("anchor without href skipped") << "<a name=\"n\">x</a><a href=\"v\">y</a>" << "v\n";
    // Stopping before the next anchor is what lets both targets appear. Were the first label to
    // run to the end, "2" would be lost.
    QTest::newRow("unclosed anchors") << "<a href=\"1\">one <a href=\"2\">two" << "1\n2\n";
    QTest::newRow("no anchors") << "<p>plain</p>" << "";
    QTest::newRow("angle bracket at the end") << "text<" << "";
    QTest::newRow("empty") << "" << "";
}

void TestHtmlScan::anchorHrefList()
{
    QFETCH(QString, html);
    QTEST(::anchorHrefList(html), "expected");
}

void TestHtmlScan::htmlToPlainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // The closing and the opening paragraph tag between a and b give one pair of line feeds
    // together, not two.
    QTest::newRow("two paragraphs") << "<p>a</p><p>b</p>" << "\n\na\n\nb\n\n";
    QTest::newRow("line break") << "a<br>b" << "a\nb";
    QTest::newRow("line feed becomes a blank") << "a\nb" << "a b";
    // The carriage return vanishes and the line feed after it becomes the blank, so a Windows line
    // end gives one blank.
    QTest::newRow("carriage returns dropped") << "a\r\nb\r" << "a b";
    QTest::newRow("unfinished tag dropped") << "a<b" << "a";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("paragraph with attributes, upper case")
        << "<P class=\"x\">a</P>" << "\n\na\n\n";
    QTest::newRow("self-closing line break") << "a<BR/>b" << "a\nb";
    QTest::newRow("pre counts as paragraph") << "<pre>a</pre>b" << "\n\na\n\nb";
    QTest::newRow("other tags add nothing") << "<b>a</b><i>b</i>" << "ab";
    QTest::newRow("entities stay") << "&lt;a&amp;b&gt;" << "&lt;a&amp;b&gt;";
    // The x between the tags makes the next paragraph tag count again, so a pair of line feeds
    // stands on both sides of it.
    QTest::newRow("text between paragraphs clears the flag") << "<p>a</p>x<p>b" << "\n\na\n\nx\n\nb";
    QTest::newRow("tag closing at the very end") << "a<br>" << "a\n";
}

void TestHtmlScan::htmlToPlainText()
{
    QFETCH(QString, html);
    QTEST(::htmlToPlainText(html), "expected");
}

QMR_TEST_MAIN(TestHtmlScan)
#include "tst_htmlscan.moc"
