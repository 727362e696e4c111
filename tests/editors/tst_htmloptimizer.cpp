/*
 * Checks that the HTML passes shorten rich text without changing what a reader sees. One group of
 * tests builds a QTextDocument, sends its toHtml() through simplifyHtml(), reads the body into a
 * second document and compares the two, with the character formats turned into strings by
 * styledRuns() and foreignStyles(). Another group compares exact mark-up before and after a pass.
 * Standard mode has to keep the whole character style; strong mode keeps the text, the simple
 * tags, links and colours and drops the rest. In both modes a second run must find nothing more to
 * change.
 */
#include "qmrtest.h"

#include "htmloptimizer.h"
#include "texttohtml.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

#include <functional>

namespace {

using DocumentBuilder = std::function<void(QTextCursor &)>;

QTextCharFormat bold()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

QTextCharFormat coloured(const char *colour)
{
    QTextCharFormat format;
    format.setForeground(QColor(QLatin1String(colour)));
    return format;
}

// Qt writes the adjustment as a size word: 3 is xx-large, 2 x-large, 1 large, 0 medium and -1
// small. Together with bold these are the looks that the passes turn into H1 to H5.
QTextCharFormat heading(int sizeAdjustment)
{
    QTextCharFormat format = bold();
    format.setProperty(QTextFormat::FontSizeAdjustment, sizeAdjustment);
    return format;
}

// Underlined and blue, #0000ff, is the very look that the passes remove from a span inside an
// anchor, so a document with such links exercises that rule.
QTextCharFormat link(const QString &target)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(target);
    format.setFontUnderline(true);
    format.setForeground(QColor(Qt::blue));
    return format;
}

// The check comes first because a missing brush would otherwise read as black, and text without a
// colour could not be told from text set to black.
QString colourText(const QTextCharFormat &format, QTextFormat::Property property)
{
    return format.hasProperty(property) ? format.brushProperty(property).color().name() : QString();
}

// The character style of a format as the tests compare it; the colours and
// the simple styles first, everything else after the "|".
QString styleText(const QTextCharFormat &format, bool simpleOnly)
{
    // With simpleOnly the result has no "|" part and no size step, so two documents can be
    // compared in what strong mode promises to keep.
    QStringList simple;
    if (format.fontWeight() != QFont::Normal)
        simple << QStringLiteral("weight %1").arg(format.fontWeight());
    if (format.fontItalic())
        simple << "italic";
    if (format.fontUnderline())
        simple << "underline";
    if (!colourText(format, QTextFormat::ForegroundBrush).isEmpty())
        simple << "colour " + colourText(format, QTextFormat::ForegroundBrush);
    if (!colourText(format, QTextFormat::BackgroundBrush).isEmpty())
        simple << "background " + colourText(format, QTextFormat::BackgroundBrush);
    if (format.isAnchor())
        simple << "link " + format.anchorHref();
    QStringList other;
    // Strong mode keeps a size step only as a heading.
    if (format.intProperty(QTextFormat::FontSizeAdjustment) != 0 && !simpleOnly)
        simple << QStringLiteral("size step %1").arg(format.intProperty(QTextFormat::FontSizeAdjustment));
    // Asks whether the property is there, not for its value: a size written out counts as a style
    // of its own even if it equals the default.
    if (format.hasProperty(QTextFormat::FontPointSize))
        other << QStringLiteral("points %1").arg(format.fontPointSize());
    if (format.hasProperty(QTextFormat::FontFamily))
        other << "family " + format.fontFamily();
    if (format.fontStrikeOut())
        other << "strike";
    if (format.verticalAlignment() != QTextCharFormat::AlignNormal)
        other << QStringLiteral("vertical %1").arg(format.verticalAlignment());
    if (simpleOnly)
        return simple.join(", ");
    return simple.join(", ") + " | " + other.join(", ");
}

// The document as runs of equally styled text, one line per run, with the
// block breaks as runs of their own; neighbouring runs of one style merge,
// so that the split into fragments does not count.
QStringList styledRuns(const QTextDocument &document, bool simpleOnly)
{
    QStringList runs;
    QString lastStyle;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            runs << "<block>";
            lastStyle.clear();
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString style = styleText(fragment.charFormat(), simpleOnly);
            if (!runs.isEmpty() && style == lastStyle) {
                // The new text goes in before the quote that closes the run: a run "ab" in italic
                // followed by "c" in italic becomes "abc" with one style note.
                runs.last().insert(runs.last().indexOf(QLatin1String("\" [")), fragment.text());
            } else {
                runs << "\"" + fragment.text() + "\" [" + style + "]";
                lastStyle = style;
            }
        }
    }
    return runs;
}

// Strong mode keeps nothing of a style but what its simple tags and colours give.
QStringList foreignStyles(const QTextDocument &document)
{
    // Collects what styleText() puts after the "|", together with the text it belongs to, so that
    // a failing comparison shows where the style was left. An empty list is the wanted result.
    QStringList found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QString other = styleText(it.fragment().charFormat(), false).section(" | ", 1);
            if (!other.isEmpty())
                found << it.fragment().text() + ": " + other;
        }
    }
    return found;
}

// The last argument asks for the contents of the body instead of the whole text, which is the form
// that readBody() wraps again.
QString bodyHtml(const QString &wholeHtml, int mode)
{
    return simplifyHtml(wholeHtml, mode, false);
}

// A stored body as the rich editor reads it, in a document of Qt's head.
void readBody(QTextDocument &document, const QString &body)
{
    // The body tag is written without a style, so font defaults that toHtml() had put there do not
    // come back by themselves.
    document.setHtml(htmlDocumentHeader() + "<body>" + body + "</body></html>");
}

} // namespace

// Test columns hold their values through Qt's meta-type system, which has to be told about these
// two types before addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(DocumentBuilder)
Q_DECLARE_METATYPE(QTextCharFormat)

class TestHtmlOptimizer : public QObject
{
    Q_OBJECT

private slots:
    void documentsReadBack_data();
    void documentsReadBack();
    void textBetweenTagsIsNeverChanged_data();
    void textBetweenTagsIsNeverChanged();
    void rewrites_data();
    void rewrites();
    void simplifyHtml_data();
    void simplifyHtml();
    void randomDocumentsReadBack_data();
    void randomDocumentsReadBack();
    void listsKeepTheirSpacing();
    void deepNestingAndHugeTags();
};

// The rows hold functions and not documents, because a QTextDocument cannot be copied into a test
// table.
void TestHtmlOptimizer::documentsReadBack_data()
{
    QTest::addColumn<DocumentBuilder>("build");

    // The lambda is wrapped by hand: the table checks the type of each value against its column,
    // and a bare lambda has a type of its own.
    QTest::newRow("bold and colour spans") << DocumentBuilder([](QTextCursor &c) {
        c.insertText("bold", bold());
        QTextCharFormat boldRed = bold();
        boldRed.setForeground(QColor("#ff0000"));
        c.insertText("bold red", boldRed);
        c.insertText(" plain ", QTextCharFormat());
        c.insertText("green", coloured("#00aa00"));
        QTextCharFormat back;
        back.setBackground(QColor("#ffff00"));
        c.insertText("on yellow", back);
    });
    QTest::newRow("italic, underline and all three") << DocumentBuilder([](QTextCursor &c) {
        QTextCharFormat italic;
        italic.setFontItalic(true);
        c.insertText("italic", italic);
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        c.insertText("underline", underline);
        QTextCharFormat all = bold();
        all.setFontItalic(true);
        all.setFontUnderline(true);
        c.insertText("all three", all);
        all.setForeground(QColor("#123456"));
        c.insertText("all three coloured", all);
    });
    QTest::newRow("heading sizes") << DocumentBuilder([](QTextCursor &c) {
        // Goes through the five sizes from 3 down to -1. The new block gets a plain character
        // format, so that no heading style runs on into the next paragraph.
        for (int adjustment = 3; adjustment >= -1; --adjustment) {
            c.insertText(QStringLiteral("Heading %1").arg(adjustment), heading(adjustment));
            c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        c.insertText("body", QTextCharFormat());
    });
    QTest::newRow("centred heading") << DocumentBuilder([](QTextCursor &c) {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.setBlockFormat(centred);
        c.insertText("Title", heading(2));
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        c.insertText("text", QTextCharFormat());
    });
    // A heading tag gives size and weight but no colour, so if this paragraph became a plain
    // heading its red would be missing in styledRuns().
    QTest::newRow("heading-sized paragraph with a colour stays a paragraph") << DocumentBuilder([](QTextCursor &c) {
        QTextCharFormat format = heading(3);
        format.setForeground(QColor("#ff0000"));
        c.insertText("Red title", format);
    });
    // One heading tag has one size, while these two spans have the steps 3 and 2; merging them
    // under one tag would change one of them.
    QTest::newRow("paragraph of two heading spans") << DocumentBuilder([](QTextCursor &c) {
        c.insertText("Big", heading(3));
        c.insertText("Bigger", heading(2));
    });
    QTest::newRow("links") << DocumentBuilder([](QTextCursor &c) {
        c.insertText("see ", QTextCharFormat());
        c.insertText("the site", link("https://example.org/"));
        c.insertText(" and ", QTextCharFormat());
        QTextCharFormat boldLink = link("file:notes.txt");
        boldLink.setFontWeight(QFont::Bold);
        c.insertText("a bold file", boldLink);
        c.insertText(" end", QTextCharFormat());
    });
    QTest::newRow("lists") << DocumentBuilder([](QTextCursor &c) {
        c.insertText("before", QTextCharFormat());
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        // createList() makes the current block the first item, so it has to follow the
        // insertBlock() that ends the paragraph "before".
        c.createList(QTextListFormat::ListDisc);
        c.insertText("first ", QTextCharFormat());
        c.insertText("item", bold());
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        c.insertText("second", coloured("#0000aa"));
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        c.createList(QTextListFormat::ListDecimal);
        c.insertText("numbered", QTextCharFormat());
    });
    QTest::newRow("table cells") << DocumentBuilder([](QTextCursor &c) {
        c.insertText("above", QTextCharFormat());
        QTextTable *table = c.insertTable(2, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText("bold cell", bold());
        table->cellAt(0, 1).firstCursorPosition().insertText("red cell", coloured("#ff0000"));
        // Margins of 12 are what the passes drop from a paragraph tag as its default. Here such a
        // paragraph sits in a table cell, beside cells with bold, coloured and heading text.
        QTextBlockFormat spaced;
        spaced.setTopMargin(12);
        spaced.setBottomMargin(12);
        QTextCursor cell = table->cellAt(1, 0).firstCursorPosition();
        cell.setBlockFormat(spaced);
        cell.insertText("spaced", QTextCharFormat());
        table->cellAt(1, 1).firstCursorPosition().insertText("Title", heading(1));
    });
    // Inserting an empty string adds no text, so the first call must leave no trace. The two block
    // breaks in a row leave one empty paragraph between "a" and "b", which has to survive as an
    // empty line.
    QTest::newRow("empty spans and empty paragraphs") << DocumentBuilder([](QTextCursor &c) {
        c.insertText("", bold());
        c.insertText("a", QTextCharFormat());
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        c.insertBlock(QTextBlockFormat(), bold());
        c.insertText("b", QTextCharFormat());
    });
    // Point size, family, strike-out and raised text belong to the part after the "|". Standard
    // mode must keep them, while strong mode must drop them and still keep the bold, the italics
    // and the red of the same spans.
    QTest::newRow("other styles") << DocumentBuilder([](QTextCursor &c) {
        QTextCharFormat big;
        big.setFontPointSize(20);
        big.setFontWeight(QFont::Bold);
        big.setForeground(QColor("#aa0000"));
        c.insertText("big bold red", big);
        QTextCharFormat family;
        family.setFontFamily("DejaVu Serif");
        family.setFontItalic(true);
        c.insertText("serif", family);
        QTextCharFormat strike;
        strike.setFontStrikeOut(true);
        c.insertText("struck", strike);
        QTextCharFormat sup;
        sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        c.insertText("2", sup);
    });
    QTest::newRow("paragraph margins") << DocumentBuilder([](QTextCursor &c) {
        QTextBlockFormat spaced;
        spaced.setTopMargin(12);
        spaced.setBottomMargin(12);
        c.setBlockFormat(spaced);
        c.insertText("spaced", bold());
        QTextBlockFormat indented;
        // Unlike the 12 above, these values are no defaults of a paragraph, so they have to be
        // written out.
        indented.setLeftMargin(30);
        indented.setTextIndent(10);
        c.insertBlock(indented, QTextCharFormat());
        c.insertText("indented", QTextCharFormat());
    });
}

// Compares the document with what comes back from each mode. The unoptimized body goes first as a
// baseline: if that comparison fails, the difference comes from writing, cutting or reading the
// body and not from the passes.
void TestHtmlOptimizer::documentsReadBack()
{
    QFETCH(DocumentBuilder, build);
    QTextDocument original;
    QTextCursor cursor(&original);
    build(cursor);
    const QString html = original.toHtml();

    // Read without the body's defaults, the body alone holds every style.
    QTextDocument unoptimized;
    readBody(unoptimized, bodyHtml(html, OptimizeNone));
    QCOMPARE(styledRuns(unoptimized, false), styledRuns(original, false));

    const QString standard = bodyHtml(html, OptimizeStandard);
    QTextDocument standardRead;
    readBody(standardRead, standard);
    QCOMPARE(standardRead.toPlainText(), original.toPlainText());
    QCOMPARE(styledRuns(standardRead, false), styledRuns(original, false));
    // The left side is the body alone and the right side the whole document with its head.
    QVERIFY2(standard.size() <= html.size(), qPrintable(standard));

    const QString strong = bodyHtml(html, OptimizeStrong);
    QTextDocument strongRead;
    readBody(strongRead, strong);
    QCOMPARE(strongRead.toPlainText(), original.toPlainText());
    // Both sides leave out the styles that strong mode drops, so this comparison cannot notice one
    // that stayed. The next one looks for exactly those.
    QCOMPARE(styledRuns(strongRead, true), styledRuns(original, true));
    QCOMPARE(foreignStyles(strongRead), QStringList());

    for (const int mode : {int(OptimizeStandard), int(OptimizeStrong)}) {
        // The cut to the body and the passes have to be stable together: the first result, fed in
        // again with the same arguments, must come back as it is.
        for (const bool wholeText : {false, true}) {
            // The leading :: reaches the free function; without it the name would mean the test
            // slot of this class.
            const QString once = ::simplifyHtml(html, mode, wholeText);
            QCOMPARE(::simplifyHtml(once, mode, wholeText), once);
        }
    }
}

// Each text looks like a piece of mark-up that one of the passes edits. A pass that replaced such
// strings anywhere, and not just inside tags, would eat what the user typed.
void TestHtmlOptimizer::textBetweenTagsIsNeverChanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTextCharFormat>("format");

    // The plain format is the usual case; the bold, link and heading formats put the text right
    // beside real mark-up of the same wording.
    const QTextCharFormat plain;
    const QTextCharFormat linked = link("https://example.org/");
    QTest::newRow("default margin") << " margin-left:0px;" << plain;
    QTest::newRow("courier family") << "'Courier New,courier'" << plain;
    QTest::newRow("bold weight") << " font-weight:600;" << plain;
    QTest::newRow("bold weight in bold") << " font-weight:600;" << bold();
    QTest::newRow("list indent") << " -qt-list-indent: 1;" << plain;
    QTest::newRow("paragraph margin") << " margin-top:12px;" << plain;
    QTest::newRow("link look as link label") << " text-decoration: underline; color:#0000ff;" << linked;
    QTest::newRow("empty style") << "style=\"\"" << plain;
    QTest::newRow("fragment marker") << "<!--StartFragment-->" << plain;
    // Qt writes a span with the same size and weight for heading(3), so the real pattern and its
    // copy in the text follow each other.
    QTest::newRow("heading pattern")
        << "<span style=\" font-size:xx-large; font-weight:600;\">" << heading(3);
    QTest::newRow("a tag start") << "<p style=\" margin-top:12px;\">" << plain;
}

void TestHtmlOptimizer::textBetweenTagsIsNeverChanged()
{
    QFETCH(QString, text);
    QFETCH(QTextCharFormat, format);
    QTextDocument original;
    QTextCursor cursor(&original);
    // The text goes in twice, first in the row's format and then plain in a paragraph of its own,
    // so it is tried both inside a styled span and without one.
    cursor.insertText(text, format);
    cursor.insertBlock();
    cursor.insertText(text, QTextCharFormat());
    const QString html = original.toHtml();

    for (const int mode : {int(OptimizeStandard), int(OptimizeStrong)}) {
        QTextDocument read;
        readBody(read, bodyHtml(html, mode));
        QCOMPARE(read.toPlainText(), original.toPlainText());
    }
}

// Each row gives the exact result, blanks included. The mode is a plain number: 0 leaves the text
// alone, 1 is the standard mode and 2 the strong one.
void TestHtmlOptimizer::rewrites_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");

    // All six properties are as Qt writes them for an ordinary paragraph. Four say nothing new and
    // go, but the zero margins above and below must stay, because a paragraph without them is read
    // with margins of 12. That is the difference between p and shortP.
    const QString p = "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
                      "-qt-block-indent:0; text-indent:0px;\">";
    const QString shortP = "<p style=\" margin-top:0px; margin-bottom:0px;\">";
    QTest::newRow("mode none changes nothing") << p + "<span style=\" font-weight:600;\">x</span></p>" << 0
                                               << p + "<span style=\" font-weight:600;\">x</span></p>";
    QTest::newRow("default block properties") << p + "x</p>" << 1 << shortP + "x</p>";
    // The other way round, 12 above and below is the default and can go. The blank before the
    // removed attribute stays, which gives "<p >".
    QTest::newRow("default paragraph margins") << "<p style=\" margin-top:12px; margin-bottom:12px;\">x</p>" << 1
                                               << "<p >x</p>";
    // The default of 12 belongs to paragraphs; in a table cell the same words set a margin of
    // their own.
    QTest::newRow("paragraph margins outside a paragraph stay")
        << "<td style=\" margin-top:12px;\">x</td>" << 1 << "<td style=\" margin-top:12px;\">x</td>";
    // For a list item zero is the default, so its margins go. The next row shows that the list
    // around it keeps its zero margins and loses just the indent of 1.
    QTest::newRow("list item margins")
        << "<li style=\" margin-top:0px; margin-bottom:0px; margin-left:0px;\">x</li>" << 1 << "<li >x</li>";
    QTest::newRow("list margins stay")
        << "<ul style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px; "
           "-qt-list-indent: 1;\"><li>x</li></ul>"
        << 1 << "<ul style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px;\"><li>x</li></ul>";
    // The simple tag goes around the span and what is left of the style stays inside, so opening
    // and closing tags still nest.
    QTest::newRow("bold span with colour") << "<span style=\" font-weight:600; color:#ff0000;\">x</span>" << 1
                                           << "<b><span style=\" color:#ff0000;\">x</span></b>";
    // The order is fixed as b, i, u from the outside in, and the one closing span tag becomes
    // three closing tags in reverse order.
    QTest::newRow("bold, italic and underline only")
        << "a<span style=\" font-weight:600; font-style:italic; text-decoration: underline;\">x</span>b" << 1
        << "a<b><i><u>x</u></i></b>b";
    QTest::newRow("span that was empty already") << "<span style=\"\">x</span>" << 1 << "x";
    // Both spans end in the same closing tag, so each end has to be matched with its own start:
    // the inner one becomes </i> and the outer one </b>.
    QTest::newRow("nested spans keep their nesting")
        << "<span style=\" font-weight:600;\"><span style=\" font-style:italic;\">x</span>y</span>" << 1
        << "<b><i>x</i>y</b>";
    QTest::newRow("link look") << "<a href=\"u\"><span style=\" text-decoration: underline; color:#0000ff;\">l</span></a>"
                               << 1 << "<a href=\"u\">l</a>";
    // The anchor gives its look back to "l". The span of "m" is the second in the same anchor, so
    // it is treated like any other span and becomes an underline tag and a colour.
    QTest::newRow("only the first link look of an anchor")
        << "<a href=\"u\"><span style=\" text-decoration: underline; color:#0000ff;\">l</span>"
           "<span style=\" text-decoration: underline; color:#0000ff;\">m</span></a>"
        << 1 << "<a href=\"u\">l<u><span style=\" color:#0000ff;\">m</span></u></a>";
    QTest::newRow("link look outside a link stays a style")
        << "<span style=\" text-decoration: underline; color:#0000ff;\">x</span>" << 1
        << "<u><span style=\" color:#0000ff;\">x</span></u>";
    // The whole paragraph is one span with a heading look, so paragraph and span together shrink
    // to one tag, and the margins go too because the heading tag stands for the look.
    QTest::newRow("heading") << p + "<span style=\" font-size:xx-large; font-weight:600;\">T</span></p>" << 1
                             << "<H1>T</H1>";
    QTest::newRow("heading keeps its alignment")
        << "<p align=\"center\" style=\" margin-top:0px;\"><span style=\" font-size:x-large; font-weight:600;\">T</span></p>"
        << 1 << "<H2 align=\"center\">T</H2>";
    QTest::newRow("heading levels 3 to 5")
        << "<p ><span style=\" font-size:large; font-weight:600;\">a</span></p>"
           "<p ><span style=\" font-size:medium; font-weight:600;\">b</span></p>"
           "<p ><span style=\" font-size:small; font-weight:600;\">c</span></p>"
        << 1 << "<H3>a</H3><H4>b</H4><H5>c</H5>";
    // The paragraph has no end tag, so the heading must be closed where the next paragraph opens;
    // otherwise "b" would become part of it.
    QTest::newRow("heading ended by the next paragraph")
        << "<p ><span style=\" font-size:large; font-weight:600;\">a</span><p >b</p>" << 1 << "<H3>a</H3><p >b</p>";
    QTest::newRow("heading at the end without a closing tag")
        << "<p ><span style=\" font-size:large; font-weight:600;\">a</span>" << 1 << "<H3>a</H3>";
    QTest::newRow("heading with a line break inside")
        << "<p ><span style=\" font-size:large; font-weight:600;\">a<br />b</span></p>" << 1 << "<H3>a<br />b</H3>";
    // The span has to cover the whole paragraph. With an "x" before it the paragraph stays, and
    // bold and size are handled as in any other span.
    QTest::newRow("no heading with text before the span")
        << "<p >x<span style=\" font-size:large; font-weight:600;\">a</span></p>" << 1 << "<p >x<b><span style=\" font-size:large;\">a</span></b></p>";
    QTest::newRow("no heading with two spans")
        << "<p ><span style=\" font-size:large; font-weight:600;\">a</span><span style=\" color:#ff0000;\">b</span></p>"
        << 1 << "<p ><b><span style=\" font-size:large;\">a</span></b><span style=\" color:#ff0000;\">b</span></p>";
    QTest::newRow("courier family") << "<span style=\" font-family:'Courier New,courier';\">x</span>" << 1
                                    << "<span style=\" font-family:'courier';\">x</span>";
    QTest::newRow("fragment markers in any case") << "<!--startfragment-->x<!--EndFragment-->" << 1 << "x";
    QTest::newRow("other comments stay") << "<!-- margin-left:0px; -->x" << 1 << "<!-- margin-left:0px; -->x";
    // The semicolon before base64 is inside url(...), so it does not end the property. Splitting
    // there would cut the address and leave a broken style.
    QTest::newRow("semicolon inside a data address")
        << "<p style=\" background-image:url(data:image/png;base64,AB); margin-left:0px;\">x</p>" << 1
        << "<p style=\" background-image:url(data:image/png;base64,AB);\">x</p>";
    // HTML reads the contents of these two elements as raw text, so even a complete tag inside the
    // script string must not be edited.
    QTest::newRow("script and style contents are text")
        << "<style> p { margin-left:0px; }</style><script>s=\"<p style=\\\" margin-top:12px;\\\">\";</script>" << 1
        << "<style> p { margin-left:0px; }</style><script>s=\"<p style=\\\" margin-top:12px;\\\">\";</script>";
    // A less-than sign followed by a blank opens no tag. The pass has to skip it and still find
    // the real paragraph tag after it.
    QTest::newRow("a lone less-than is text") << "a < b margin-left:0px; <p style=\" margin-left:0px;\">" << 1
                                              << "a < b margin-left:0px; <p >";
    // The two colours come out in a fixed order, text colour first, although the input has the
    // background first.
    QTest::newRow("strong keeps colours only")
        << "<span style=\" font-family:'x'; font-size:20pt; background-color:#00ff00; color:#ff0000;\">x</span>" << 2
        << "<span style=\" color:#ff0000; background-color:#00ff00;\">x</span>";
    // When the opening tag goes, its own closing tag must go with it, or a stray </span> would
    // stay before the "y".
    QTest::newRow("strong removes a span without colours with its closing tag")
        << "<span style=\" font-size:20pt;\">x</span>y" << 2 << "xy";
    QTest::newRow("strong keeps the simple tags") << "<span style=\" font-weight:600; font-size:20pt;\">x</span>" << 2
                                                  << "<b>x</b>";
    QTest::newRow("strong starts at the first character")
        << "<span style=\" font-size:20pt; color:#ff0000;\">x</span>" << 2 << "<span style=\" color:#ff0000;\">x</span>";
    QTest::newRow("strong removes styles of other tags")
        << "<p align=\"right\" style=\" margin-top:5px;\"><img src=\"a.png\" style=\"width:3px\" /></p>" << 2
        << "<p align=\"right\"><img src=\"a.png\" /></p>";
    QTest::newRow("strong keeps headings") << "<p ><span style=\" font-size:large; font-weight:600;\">a</span></p>"
                                           << 2 << "<H3>a</H3>";
    // Without this mark Qt would read the paragraph as one that holds a line break, and the empty
    // line would grow. It is therefore kept although all other styles of the tag go.
    QTest::newRow("strong keeps the mark of an empty paragraph")
        << "<p style=\"-qt-paragraph-type:empty; margin-top:0px; font-weight:600;\"><br /></p>" << 2
        << "<p style=\"-qt-paragraph-type:empty;\"><br /></p>";
    // Names are matched without regard to case. The rewritten opening tag is in small letters,
    // while the property name and the closing tag stay as they were written.
    QTest::newRow("strong keeps a colour written in capitals")
        << "<SPAN STYLE=\"COLOR:red; font-size:9pt\">x</SPAN>" << 2 << "<span style=\" COLOR:red;\">x</SPAN>";
}

// optimizeHtml() both edits its argument and returns the result, so both are checked. The last
// line runs it on the text it has just rewritten, which must not change again.
void TestHtmlOptimizer::rewrites()
{
    QFETCH(QString, html);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QString text = html;
    QCOMPARE(optimizeHtml(text, mode), expected);
    QCOMPARE(text, expected);
    QCOMPARE(optimizeHtml(text, mode), expected);
}

void TestHtmlOptimizer::simplifyHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("wholeText");
    QTest::addColumn<QString>("expected");

    // The upper-case tag with an attribute, the line feed after it and the fragment markers make
    // the search for the body meet all of them at once.
    const QString document = "<html><head></head><BODY style=\"x\">\n<!--StartFragment-->"
                             "<p style=\" margin-top:12px;\">a</p><!--EndFragment--></body></html>";
    QTest::newRow("mode none, body only") << document << 0 << false << "<p style=\" margin-top:12px;\">a</p>";
    QTest::newRow("standard, body only") << document << 1 << false << "<p >a</p>";
    // The whole text keeps the line feed after the body tag and, in standard mode, the style of
    // that tag; the next row shows strong mode removing the style.
    QTest::newRow("standard, whole text")
        << document << 1 << true << "<html><head></head><BODY style=\"x\">\n<p >a</p></body></html>";
    QTest::newRow("strong, whole text removes the body style")
        << document << 2 << true << "<html><head></head><BODY>\n<p>a</p></body></html>";
    // Without an opening tag nothing is cut at the end, so the stray closing tag stays, but the
    // leading line feed still goes.
    QTest::newRow("no body stays whole") << "\n<p >a</p></body>" << 0 << false << "<p >a</p></body>";
    // Both tags are needed for a cut; with one missing the text comes back as it was.
    QTest::newRow("body without its end stays whole") << "<body>a" << 0 << false << "<body>a";
    QTest::newRow("only one leading line feed goes") << "<body>\n\nx</body>" << 0 << false << "\nx";
    QTest::newRow("empty text") << "" << 1 << false << "";
}

void TestHtmlOptimizer::simplifyHtml()
{
    QFETCH(QString, html);
    QFETCH(int, mode);
    QFETCH(bool, wholeText);
    QFETCH(QString, expected);
    QCOMPARE(::simplifyHtml(html, mode, wholeText), expected);
}

// The seeds are fixed numbers from 1 to 25, so each run tests the same documents and a failure can
// be repeated by running its row.
void TestHtmlOptimizer::randomDocumentsReadBack_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 25; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Documents of random paragraphs, lists and headings, in random character
// styles, with texts that look like the mark-up the passes edit.
void TestHtmlOptimizer::randomDocumentsReadBack()
{
    QFETCH(quint32, seed);
    // A seed gives the same sequence of numbers each time, and the code below takes them in order.
    // Adding, removing or moving one bounded() call changes all documents from that point on.
    QRandomGenerator random(seed);
    // Mostly strings that the passes look for inside tags, along with an entity written as text, a
    // semicolon, letters outside ASCII and double blanks, which a careless rewrite would spoil.
    const QStringList words{"plain", " margin-left:0px;", " font-weight:600;", "'Courier New,courier'",
                            " text-decoration: underline; color:#0000ff;", "style=\"\"", "<p ", "&amp;", "a;b",
                            QString::fromUtf8("\xd0\x96\xc3\xa9"), "  two  blanks "};
    const QStringList colours{"#ff0000", "#0000ff", "#00aa00"};
    QTextDocument original;
    QTextCursor cursor(&original);
    // Gives 3 to 10 blocks, as bounded(8) runs from 0 to 7.
    const int blocks = 3 + random.bounded(8);
    for (int b = 0; b < blocks; ++b) {
        if (b > 0)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        // One block in six becomes a list item and one in six a heading. The list case goes on to
        // the spans below, since the item still needs its text.
        const int kind = random.bounded(6);
        if (kind == 0)
            cursor.createList(random.bounded(2) ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        if (kind == 1) {
            // Takes a size step from -1 to 3, all of those that have a heading. The block gets
            // this one span and no more, so it can really become a heading.
            cursor.insertText(words.at(random.bounded(words.size())), heading(random.bounded(5) - 1));
            continue;
        }
        const int spans = 1 + random.bounded(5);
        for (int i = 0; i < spans; ++i) {
            QTextCharFormat format;
            if (random.bounded(2))
                format.setFontWeight(QFont::Bold);
            if (random.bounded(3) == 0)
                format.setFontItalic(true);
            if (random.bounded(3) == 0)
                format.setFontUnderline(true);
            if (random.bounded(3) == 0)
                format.setForeground(QColor(colours.at(random.bounded(colours.size()))));
            if (random.bounded(5) == 0)
                format.setBackground(QColor("#ffff00"));
            // Not the default size: Qt writes no size that equals the body's.
            if (random.bounded(6) == 0)
                format.setFontPointSize(QList<int>{8, 10, 14, 18, 24}.at(random.bounded(5)));
            // Replaces the format built so far instead of adding to it, so it has to come last.
            // The number in the address keeps two links next to each other apart.
            if (random.bounded(6) == 0)
                format = link("https://example.org/" + QString::number(i));
            cursor.insertText(words.at(random.bounded(words.size())), format);
        }
    }
    const QString html = original.toHtml();

    QTextDocument standard;
    readBody(standard, bodyHtml(html, OptimizeStandard));
    QTextDocument strong;
    readBody(strong, bodyHtml(html, OptimizeStrong));
    // The row names the seed of a failure.
    QCOMPARE(standard.toPlainText(), original.toPlainText());
    QCOMPARE(styledRuns(standard, false), styledRuns(original, false));
    QCOMPARE(strong.toPlainText(), original.toPlainText());
    QCOMPARE(styledRuns(strong, true), styledRuns(original, true));
    QCOMPARE(foreignStyles(strong), QStringList());
    for (const int mode : {int(OptimizeStandard), int(OptimizeStrong)}) {
        const QString once = bodyHtml(html, mode);
        // The body alone has no body tag any more, so it is passed as a whole text and nothing is
        // left to cut.
        QCOMPARE(::simplifyHtml(once, mode, true), once);
    }
}

// styledRuns() looks at characters and not at blocks, so the margins around list items need a
// comparison of their own.
void TestHtmlOptimizer::listsKeepTheirSpacing()
{
    QTextDocument original;
    QTextCursor cursor(&original);
    cursor.insertText("before");
    cursor.insertBlock();
    cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText("one");
    cursor.insertBlock();
    cursor.insertText("two");
    // A fresh block format carries no list, so "after" is an ordinary paragraph. The call without
    // a format, before "two", copies the current one and continues the list.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("after");

    // Gives one line per block with its text and its top and bottom margin, for example "before
    // 0/0", so a failure names the block that moved.
    auto margins = [](const QTextDocument &document) {
        QStringList result;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            result << QStringLiteral("%1 %2/%3").arg(block.text()).arg(block.blockFormat().topMargin())
                          .arg(block.blockFormat().bottomMargin());
        return result;
    };
    QTextDocument read;
    readBody(read, bodyHtml(original.toHtml(), OptimizeStandard));
    QCOMPARE(margins(read), margins(original));
}

void TestHtmlOptimizer::deepNestingAndHugeTags()
{
    // Deep nesting, many paragraphs without closing tags and one huge tag:
    // a pass that searched back or ahead for each of them would never end here.
    QString html;
    // These spans stay open, so the matching of starts and ends has to hold 20000 levels at once
    // and must cope with ends that do not come.
    for (int i = 0; i < 20000; ++i)
        html += "<span style=\" font-weight:600;\">";
    // Each paragraph looks like a heading but has no end tag, so its end has to be found from the
    // start of the next one, 20000 times over.
    for (int i = 0; i < 20000; ++i)
        html += "<p ><span style=\" font-size:large; font-weight:600;\">a</span>";
    // One tag of two million characters with a semicolon in its address: reading it has to take
    // time in proportion to its length.
    html += "<img src=\"data:image/png;base64," + QString(2000000, QLatin1Char('A')) + "\" />";
    QString text = html;
    optimizeHtml(text, OptimizeStrong);
    // The open spans have become bold tags although nothing closes them, and the last check shows
    // that the image address came through with its end intact. The middle is left unchecked, as
    // the test is about finishing in time.
    QVERIFY(text.startsWith("<b><b><b>"));
    QVERIFY(text.endsWith("AAAA\" />"));
}

// As the class is declared in this .cpp file, its moc output has to be included after it.
QMR_TEST_MAIN(TestHtmlOptimizer)
#include "tst_htmloptimizer.moc"
