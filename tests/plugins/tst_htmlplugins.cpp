/*
 * Checks the plug-ins that pull links out of HTML, strip its tags, and turn a text into a list of
 * themes and back. The link and tag tests only pass a text to process, with no window or theme.
 * The list tests change or read a document, so they build their own Fixture and look at texts,
 * names, order and undo steps. The split into fragments is checked alone first, then in the tree,
 * and last by joining generated lists back into their text.
 */
#include "qmrtest.h"

#include "plugintesthelpers.h"

#include "htmlplugins.h"

#include <QRandomGenerator>

using PluginTest::plugin;

class TestHtmlPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { createPlugins(); }

    void extractUrls_data();
    void extractUrls();
    void extractCompleteUrls_data();
    void extractCompleteUrls();
    void deleteTags_data();
    void deleteTags();
    void fragments_data();
    void fragments();
    void htmlToList();
    void htmlToListNamesNoSystemTheme_data();
    void htmlToListNamesNoSystemTheme();
    void htmlToListNothingToDo();
    void listToHtml();
    void listJoinsBackToText();
};

namespace {

const QString emoji = PluginTest::emoji();

// Takes the stored texts, not the names, of one level only, in sibling order.
QStringList childTexts(const QuillItem *parent)
{
    QStringList texts;
    for (QuillItem *child = parent->firstChild(); child; child = child->nextSibling())
        texts.append(child->getText(QuillItem::colText));
    return texts;
}

} // namespace

void TestHtmlPlugins::extractUrls_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no anchor gives the empty list") << "plain <b>text</b>" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only white space") << " \n\t" << "";
    // Tag and attribute names match in either case and with either kind of quotes. The last link
    // is followed by a line break too.
    QTest::newRow("links in text order") << "x<a href=\"one\">1</a> <A HREF='two'>2</A>" << "one\ntwo\n";
    // The line breaks between the anchors are dropped with the other text; those in the result are
    // the list's own.
    QTest::newRow("CRLF between anchors") << "<a href=\"one\">1</a>\r\n<a href=\"two\">2</a>\r\n" << "one\ntwo\n";
    QTest::newRow("surrogate pairs in a link") << QLatin1String("<a href=\"") + emoji + QLatin1String("\">x</a>")
                                               << emoji + QLatin1Char('\n');
}

void TestHtmlPlugins::extractUrls()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString result = plugin("plURLs")->process(input, nullptr, nullptr);
    // A null text would pass this comparison with an empty one, hence the separate check below.
    QCOMPARE(result, expected);
    // No link is still a result: the text of the theme becomes the empty list.
    QVERIFY(!result.isNull());
}

void TestHtmlPlugins::extractCompleteUrls_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the help's example") << "<a href=\"https://www.example.com\">Search</a>"
                                        << "<a href=\"https://www.example.com\">Search</a><BR>\n";
    // Each anchor is copied as it was written, with its capitals and single quotes; only the line
    // end is added.
    QTest::newRow("text between links goes")
        << "before <a href=\"a\">A</a> middle <A Href='b'>B</A> after"
        << "<a href=\"a\">A</a><BR>\n<A Href='b'>B</A><BR>\n";
    // An anchor with a name but no href is no link.
    QTest::newRow("a named target is passed over")
        << "<a name=\"top\"></a><a href=\"a\">A</a>" << "<a href=\"a\">A</a><BR>\n";
    QTest::newRow("an empty link is passed over")
        << "<a href=\"\">none</a> <a href=\"b\">B</a>" << "<a href=\"b\">B</a><BR>\n";
    // The tag name has to be a alone, not merely begin with it.
    QTest::newRow("other tags that begin with a") << "<abbr>x</abbr><a href=\"c\">C</a>" << "<a href=\"c\">C</a><BR>\n";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only white space") << "  \n" << "";
    QTest::newRow("CRLF inside the label") << "<a href=\"a\">A\r\nB</a>" << "<a href=\"a\">A\r\nB</a><BR>\n";
    QTest::newRow("surrogate pairs") << QLatin1String("<a href=\"a\">") + emoji + QLatin1String("</a>")
                                     << QLatin1String("<a href=\"a\">") + emoji + QLatin1String("</a><BR>\n");
}

void TestHtmlPlugins::extractCompleteUrls()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(plugin("plURLsTag")->process(input, nullptr, nullptr), expected);
}

void TestHtmlPlugins::deleteTags_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // A lone > makes no tag, and a text without tags comes back as it is, blanks and line ends
    // included.
    QTest::newRow("no tag: unchanged") << "a + b = c, 2 > 1" << "a + b = c, 2 > 1";
    QTest::newRow("tags go, entities are read") << "<p>one &amp; <b>two</b></p>" << "one & two";
    // The line break stands between the paragraphs; none follows the last one.
    QTest::newRow("paragraphs become lines") << "<p>one</p><p>two</p>" << "one\ntwo";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only white space") << " \t\n" << " \t\n";
    QTest::newRow("CRLF in a plain text stays") << "a\r\nb" << "a\r\nb";
    QTest::newRow("surrogate pairs") << QLatin1String("<b>") + emoji + QLatin1String("</b>") << emoji;
}

void TestHtmlPlugins::deleteTags()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(plugin("plHTMLtoText")->process(input, nullptr, nullptr), expected);
}

void TestHtmlPlugins::fragments_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    // A br closes the fragment it stands in, while a p opens the next one. So the first cut falls
    // after the br and the second before the p.
    QTest::newRow("the Part's example") << "one<br>two<p>three" << QStringList{"one<br>", "two", "<p>three"};
    // The cut before the p is made even at the very start, which leaves an empty first fragment. A
    // br at the end leaves none after it, as a later row shows.
    QTest::newRow("a first paragraph makes an empty fragment") << "<p>a" << QStringList{"", "<p>a"};
    // The slash directly after the name makes this another tag; a blank or > has to follow br.
    QTest::newRow("br written with a slash is no border") << "a<br/>b" << QStringList{"a<br/>b"};
    QTest::newRow("br with a blank is one") << "a<br />b<BR >c" << QStringList{"a<br />", "b<BR >", "c"};
    QTest::newRow("p with attributes") << "a<p class=\"x\">b" << QStringList{"a", "<p class=\"x\">b"};
    QTest::newRow("pre is no paragraph") << "a<pre>b</pre>" << QStringList{"a<pre>b</pre>"};
    // The first anchor stays with the text before it; only a second one in the same fragment makes
    // a cut.
    QTest::newRow("a second anchor begins a fragment")
        << "x<a href=\"1\">1</a> y <a href=\"2\">2</a>z"
        << QStringList{"x<a href=\"1\">1</a> y ", "<a href=\"2\">2</a>z"};
    // The br starts a new fragment, where the second anchor is the first. Without the new count an
    // empty fragment would stand between the two.
    QTest::newRow("an anchor after a border counts anew")
        << "<a href=\"1\">1</a><br><a href=\"2\">2</a>"
        << QStringList{"<a href=\"1\">1</a><br>", "<a href=\"2\">2</a>"};
    QTest::newRow("closing tags make no border") << "a</p>b</a>c" << QStringList{"a</p>b</a>c"};
    QTest::newRow("a tag without its end") << "a<b" << QStringList{"a<b"};
    QTest::newRow("a final border leaves no empty fragment") << "a<br>" << QStringList{"a<br>"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("CRLF") << "a\r\n<p>b\r\n" << QStringList{"a\r\n", "<p>b\r\n"};
}

// Joining the fragments must give the input back, so a split may neither drop nor add a character.
// The way back from list to text rests on this.
void TestHtmlPlugins::fragments()
{
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    const QStringList fragments = plHTMLTextToHTMLList::fragments(input);
    QCOMPARE(fragments, expected);
    QCOMPARE(fragments.join(QString()), input);
}

// The result of process is null because the outcome is the new branch, not a text. The call runs
// inside undoRoundTrip, which reports trouble as a text, so an empty one means success.
void TestHtmlPlugins::htmlToList()
{
    PluginTest::Fixture f;
    QuillItem *page = PluginTest::appendTextTheme(*f, f->root(), QStringLiteral("Page"), QString());
    const QString text = QStringLiteral("one<br>two<p>three");
    QString before;
    const QString error = DocTest::undoRoundTrip(*f, [&]() {
        QVERIFY(plugin("plHTMLTextToHTMLList")->process(text, nullptr, page).isNull());
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Looked up in the tree as it stands after the round trip. The first fragment ends with a br,
    // which reads as a line break, so its name ends with a blank.
    QuillItem *list = page->firstChild();
    QCOMPARE(DocTest::name(list), QStringLiteral("HTML List"));
    QCOMPARE(list->getText(QuillItem::colText), QString());
    QCOMPARE(childTexts(list), (QStringList{"one<br>", "two", "<p>three"}));
    // Names are the plain texts with line breaks as blanks.
    QCOMPARE(DocTest::childNames(list), (QStringList{"one ", "two", "three"}));
    QCOMPARE(page->getText(QuillItem::colText), QString());

    // A link's list goes under its mark.
    plugin("plHTMLTextToHTMLList")->process(QStringLiteral("x"), nullptr, f.link);
    // Mark already has the child "Under mark", so finding the list first shows that it is placed
    // before the existing children.
    QCOMPARE(DocTest::name(f.mark->firstChild()), QStringLiteral("HTML List"));
    QVERIFY(!f.link->firstChild());
}

// A fragment that would be named __reminder or __settings gets a ~ in front. The second row has an
// empty first fragment, so there the name comes from the second one.
void TestHtmlPlugins::htmlToListNamesNoSystemTheme_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");

    QTest::newRow("reminder") << "__reminder<p>x" << "~__reminder";
    QTest::newRow("settings") << "<p>__settings" << "~__settings";
    QTest::newRow("an ordinary name") << "_reminder<p>x" << "_reminder";
}

void TestHtmlPlugins::htmlToListNamesNoSystemTheme()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    PluginTest::Fixture f;
    plugin("plHTMLTextToHTMLList")->process(text, nullptr, f.notes);
    QuillItem *list = f.notes->firstChild();
    QVERIFY(DocTest::childNames(list).contains(name));
    QVERIFY(!DocTest::childNames(list).contains(QStringLiteral("__reminder")));
    QVERIFY(!DocTest::childNames(list).contains(QStringLiteral("__settings")));
}

// A null text and a null theme each have to leave the tree alone. The Fixture clears the undo
// history at its end, so a count of 0 means that no step was added.
void TestHtmlPlugins::htmlToListNothingToDo()
{
    PluginTest::Fixture f;
    const QString before = DocTest::dumpTree(&*f);
    QVERIFY(plugin("plHTMLTextToHTMLList")->process(QString(), nullptr, f.notes).isNull());
    QVERIFY(plugin("plHTMLTextToHTMLList")->process(QStringLiteral("x"), nullptr, nullptr).isNull());
    QCOMPARE(DocTest::dumpTree(&*f), before);
    QCOMPARE(f->getUndoStepCount(), 0);
}

void TestHtmlPlugins::listToHtml()
{
    // Notes has five children, and their texts are joined with nothing between them. The link has
    // no text of its own and gives that of its mark, while "gRAND" one level deeper is left out.
    PluginTest::Fixture f;
    // The texts of the direct children, joined; names and deeper themes do not count.
    QCOMPARE(plugin("plHTMLListToHTMLText")->process(QStringLiteral("ignored"), nullptr, f.notes),
             QStringLiteral("zZaBc<p>Hello  <b>World</b></p>mark textbEtA"));
    // Grand has no children: the result is empty but not null, and so it is for a null theme.
    const QString empty = plugin("plHTMLListToHTMLText")->process(QString(), nullptr, f.grand);
    QVERIFY(empty.isEmpty() && !empty.isNull());
    QVERIFY(!plugin("plHTMLListToHTMLText")->process(QString(), nullptr, nullptr).isNull());
    // A link shows its mark's children.
    QCOMPARE(plugin("plHTMLListToHTMLText")->process(QString(), nullptr, f.link), QStringLiteral("uNDER"));
}

// Joining the list made from a text gives the text back, for generated
// mixes of borders, anchors, other tags and text.
void TestHtmlPlugins::listJoinsBackToText()
{
    // The unfinished pieces can be completed by their neighbours: "<p" followed by ">" makes a
    // border that no single piece holds.
    const QStringList pieces{"<p>",      "<P class=\"c\">", "<br>",        "<BR />",     "<br/>",  "<pre>",
                             "</p>",     "<a href=\"u\">",  "<A HREF='v'>", "</a>",       "<a name=x>",
                             "<b>",      "</b>",            "<",           ">",          "text",   " ",
                             "\r\n",     "\n",              "__reminder",  "&amp;",      "<p",     "<br",
                             "<a href=", QString::fromUcs4(U"\U0001F600"), QString::fromUtf8("\xd0\xb6")};
    PluginTest::Fixture f;
    // Fixed seeds make a failure repeatable. The generator runs on from round to round, so
    // repeating a round means running those before it with the same seed.
    for (const quint32 seed : {1u, 2u, 3u, 17u, 4242u, 20240601u}) {
        QRandomGenerator random(seed);
        for (int round = 0; round < 40; ++round) {
            QString text;
            // The upper bound is exclusive: 1 to 29 pieces, so the text is never empty.
            const int count = random.bounded(1, 30);
            for (int i = 0; i < count; ++i)
                text += pieces.at(random.bounded(pieces.size()));
            // Each round gets a page of its own, so its first child is the list just made and not
            // one from an earlier round.
            QuillItem *page = PluginTest::appendTextTheme(*f, f->root(), QStringLiteral("Page"), text);
            plugin("plHTMLTextToHTMLList")->process(text, nullptr, page);
            // The null text does no harm, since this plug-in reads the children of the theme and
            // ignores the text passed in.
            const QString joined = plugin("plHTMLListToHTMLText")->process(QString(), nullptr, page->firstChild());
            if (joined != text)
                QFAIL(qPrintable(QStringLiteral("seed %1 round %2: %3 gave %4")
                                     .arg(seed)
                                     .arg(round)
                                     .arg(DocTest::escaped(text), DocTest::escaped(joined))));
        }
    }
}

QMR_TEST_MAIN(TestHtmlPlugins)
#include "tst_htmlplugins.moc"
