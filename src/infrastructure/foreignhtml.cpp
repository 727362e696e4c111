/*
 * Rewrites HTML by plain text searches, without building a document tree, into a form the rich
 * text engine can show. convertForeignHtmlOn runs the passes one after the other, each on the
 * whole text the one before returned. A tag pass finds its tags with forEachTag and collects its
 * edits in a Rewriter, which hands back the source text when nothing was replaced. The other
 * public helpers work apart from these passes: they cut the fragment out of a document, tidy
 * blanks and reduce rich text to plain text.
 */
#include "foreignhtml.h"

#include "codeunitscan.h"
#include "editorservices.h"
#include "richtexteditbase.h"
#include "texttohtml.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString windowsPlatform = QStringLiteral("windows");
const QString whiteSpacePre = QStringLiteral("white-space: pre");
const QString lineHeight = QStringLiteral("line-height");
// The opening patterns for p, div and pre stop before the ">" so that attributes may follow. They
// therefore also match longer names, as "<p" does in pre or param, which is why those passes ask
// letterFollows.
const QString paragraphOpen = QStringLiteral("<p");
const QString divOpen = QStringLiteral("<div");
const QString preOpen = QStringLiteral("<pre");
const QString preClose = QStringLiteral("</pre");
const QString ttOpen = QStringLiteral("<tt>");
// Has no ">" of its own: it takes the place of "</pre", and the ">" that follows in the source
// then closes the paragraph tag.
const QString ttParagraphClose = QStringLiteral("</tt></p");
const QString lineBreakOpen = QStringLiteral("<br");
const QString ruleOpen = QStringLiteral("<hr");
const QString paragraphAfterRule = QStringLiteral("\n<p");
const QString insertedParagraph = QStringLiteral("\n<p>");
const QString htmlOpen = QStringLiteral("<html");
const QString htmlClose = QStringLiteral("</html");
const QString bodyOpen = QStringLiteral("<body");
const QString bodyClose = QStringLiteral("</body");
const QString startFragment = QStringLiteral("<!--StartFragment-->");
const QString endFragment = QStringLiteral("<!--EndFragment-->");
const QChar tagStart = QLatin1Char('<');
const QChar tagEnd = QLatin1Char('>');
const QChar lineFeed = QLatin1Char('\n');
const QChar blank = QLatin1Char(' ');

// Root-relative and protocol-relative addresses, protocol-relative ones
// first so that they are not taken for root-relative ones.
const char *const windowsAddressFixes[][2] = {
    {"href='//", "href='http://"}, {"src='//", "src='http://"},   {"href='/", "href='./"},
    {"src='/", "src='./"},         {"href=\"//", "href=\"http://"}, {"src=\"//", "src=\"http://"},
    {"href=\"/", "href=\"./"},     {"src=\"/", "src=\"./"},
};

// Builds a rewritten copy of a text from unchanged runs and replacements, so
// that each pass stays linear in the length of the text.
class Rewriter
{
public:
    explicit Rewriter(const QString &text) : m_text(text) {}

    // Copies the text up to position, then puts the replacement in place of
    // the text up to resumeAt.
    void replace(int position, int resumeAt, const QString &replacement)
    {
        // Reserved at the first replacement, an eighth above the source length: 800 characters get
        // room for 900. A text without hits costs no allocation.
        if (!m_changed)
            m_result.reserve(m_text.size() + m_text.size() / 8);
        m_changed = true;
        // Replacements must come in text order and without overlap: position may not lie before
        // m_copied, the resumeAt of the previous call.
        m_result += QStringView(m_text).mid(m_copied, position - m_copied);
        m_result += replacement;
        m_copied = resumeAt;
    }

    QString result()
    {
        if (!m_changed)
            return m_text;
        // Adds the tail behind the last replacement, so this is called once, after all
        // replacements.
        m_result += QStringView(m_text).mid(m_copied);
        return m_result;
    }

private:
    // A reference, not a copy: the text must outlive the rewriter and stay unchanged while it
    // works.
    const QString &m_text;
    QString m_result;
    int m_copied = 0;
    bool m_changed = false;
};

bool letterFollows(const QString &text, int position)
{
    return position < text.size() && text.at(position).isLetter();
}

// Calls visit(at, close) for every tag that begins with open (ignoring case)
// and has its closing ">" at close, in text order; visit tells where the
// search goes on. A tag without its ">" ends the walk: no later one has one.
template <typename Visit>
void forEachTag(const QString &html, const QString &open, Visit visit)
{
    int from = 0;
    while (from < html.size()) {
        const int at = html.indexOf(open, from, Qt::CaseInsensitive);
        if (at < 0)
            return;
        const int close = html.indexOf(tagEnd, at + open.size());
        if (close < 0)
            return;
        // visit has to return a position behind at, or the same tag would be found again without
        // end.
        from = visit(at, close);
    }
}

// A p or div tag that asks for preformatted text becomes a pre tag without that style.
QString preStyledToPre(const QString &html, const QString &open)
{
    Rewriter rewriter(html);
    forEachTag(html, open, [&](int at, int close) {
        const int nameEnd = at + open.size();
        if (letterFollows(html, nameEnd))
            return at + 1;
        // Takes the ">" along, so the new tag is complete: a p tag with style="white-space: pre"
        // becomes a pre tag with style="".
        QString attributes = html.mid(nameEnd, close + 1 - nameEnd);
        if (!attributes.contains(whiteSpacePre, Qt::CaseInsensitive))
            return at + 1;
        attributes.remove(whiteSpacePre, Qt::CaseInsensitive);
        rewriter.replace(at, close + 1, preOpen + attributes);
        return close + 1;
    });
    return rewriter.result();
}

// A pre block becomes a paragraph in <tt> whose lines end with <br>, since
// the rich text engine does not keep the line breaks of pre.
QString preToParagraphs(const QString &html)
{
    Rewriter rewriter(html);
    const int size = html.size();
    forEachTag(html, preOpen, [&](int at, int close) {
        const int nameEnd = at + preOpen.size();
        if (letterFollows(html, nameEnd))
            return at + 1;
        int blockStart = close + 1;
        // HTML ignores a line feed directly behind the opening pre tag; kept, it would become an
        // empty first line here.
        if (blockStart < size && html.at(blockStart) == lineFeed)
            ++blockStart;
        const int end = html.indexOf(preClose, blockStart, Qt::CaseInsensitive);
        // Without a closing tag the block reaches to the end of the text, and returning size then
        // ends the walk.
        const int blockEnd = end < 0 ? size : end;
        QString block = html.mid(blockStart, blockEnd - blockStart);
        block.replace(lineFeed, QStringLiteral("<br>\n"));
        // The run from nameEnd through close carries the attributes and the ">" of the pre tag
        // over to the paragraph.
        QString replacement = paragraphOpen + html.midRef(nameEnd, close + 1 - nameEnd) + ttOpen + block;
        if (end < 0) {
            rewriter.replace(at, size, replacement);
            return size;
        }
        replacement += ttParagraphClose;
        rewriter.replace(at, end + preClose.size(), replacement);
        // Goes on behind the whole block, so tags inside it are not visited.
        return end + preClose.size();
    });
    return rewriter.result();
}

QString lineBreaksWithoutAttributes(const QString &html)
{
    Rewriter rewriter(html);
    forEachTag(html, lineBreakOpen, [&](int at, int close) {
        const int attributes = at + lineBreakOpen.size();
        // Whatever stands between the name and the ">" shrinks to one blank, even the slash of a
        // self-closed break. A bare break has close equal to attributes and stays as it is.
        if (close > attributes)
            rewriter.replace(attributes, close, QString(blank));
        return close;
    });
    return rewriter.result();
}

// The rich text engine puts the text after a rule into the rule's block.
QString paragraphsAfterRules(const QString &html)
{
    Rewriter rewriter(html);
    forEachTag(html, ruleOpen, [&](int, int close) {
        const int after = close + 1;
        // Equal positions make this an insertion that removes nothing. Only a line feed followed
        // at once by "<p" counts as a paragraph already there.
        if (!QStringView(html).mid(after).startsWith(paragraphAfterRule, Qt::CaseInsensitive))
            rewriter.replace(after, after, insertedParagraph);
        return after;
    });
    return rewriter.result();
}

// Without the property name the rest of the declaration is ignored.
QString withoutLineHeights(const QString &html)
{
    // The pattern below hits every tag, so this test spares a text without the property the whole
    // walk.
    if (!html.contains(lineHeight, Qt::CaseInsensitive))
        return html;
    Rewriter rewriter(html);
    forEachTag(html, QString(tagStart), [&](int at, int close) {
        QString tag = html.mid(at, close + 1 - at);
        // Only the inside of tags is touched, so the same words in running text survive. A style
        // of "line-height: 120%" is left as ": 120%".
        if (tag.contains(lineHeight, Qt::CaseInsensitive))
            rewriter.replace(at, close + 1, tag.remove(lineHeight, Qt::CaseInsensitive));
        return close + 1;
    });
    return rewriter.result();
}

} // namespace

QString convertForeignHtml(const QString &html, const MainWindowHost *window, int keepRelativeImages)
{
    return convertForeignHtmlOn(QGuiApplication::platformName(), html, window, keepRelativeImages);
}

QString convertForeignHtmlOn(const QString &platformName, const QString &html, const MainWindowHost *window,
                             int keepRelativeImages)
{
    // The p and div passes come first, because preToParagraphs must also convert the pre tags they
    // produce.
    QString result = preStyledToPre(html, paragraphOpen);
    result = preStyledToPre(result, divOpen);
    result = preToParagraphs(result);
    result.replace(QLatin1String("<strike"), QLatin1String("<s"));
    result.replace(QLatin1String("</strike"), QLatin1String("</s"));
    if (platformName == windowsPlatform) {
        for (const auto &fix : windowsAddressFixes)
            result.replace(QLatin1String(fix[0]), QLatin1String(fix[1]));
    }
    result = lineBreaksWithoutAttributes(result);
    result = paragraphsAfterRules(result);
    result = withoutLineHeights(result);
    // Only bit 0 counts: 0 and 2 convert the sources, 1 and 3 keep them.
    if (!(keepRelativeImages & 1)) {
        const QString relative = imgSrcPrefix(window, false);
        if (result.contains(relative))
            result.replace(relative, imgSrcPrefix(window, true), Qt::CaseInsensitive);
    }
    return result;
}

QString extractHtmlFragment(const QString &html)
{
    QString result = html;
    const int htmlAt = result.indexOf(htmlOpen, 0, Qt::CaseInsensitive);
    // The cut falls at the next "<" behind the html tag. When there is no html tag, or no "<"
    // after it, both cuts are skipped and only the markers go.
    const int afterHtml = htmlAt < 0 ? -1 : result.indexOf(tagStart, htmlAt + 1);
    if (afterHtml >= 0) {
        result.remove(0, afterHtml);
        const int htmlEnd = result.lastIndexOf(htmlClose, -1, Qt::CaseInsensitive);
        if (htmlEnd >= 0)
            result.truncate(htmlEnd);
        const int bodyAt = result.indexOf(bodyOpen, 0, Qt::CaseInsensitive);
        const int afterBody = bodyAt < 0 ? -1 : result.indexOf(tagStart, bodyAt + 1);
        if (afterBody >= 0) {
            result.remove(0, afterBody);
            const int bodyEnd = result.lastIndexOf(bodyClose, -1, Qt::CaseInsensitive);
            if (bodyEnd >= 0)
                result.truncate(bodyEnd);
        }
    }
    // The markers go last because the body cut looks for the next "<": with a start marker right
    // behind the body tag, the cut stops at the marker and the text following it is kept.
    result.remove(startFragment, Qt::CaseInsensitive);
    result.remove(endFragment, Qt::CaseInsensitive);
    return result;
}

QString selectedPlainText(const QTextCursor &cursor)
{
    // Only paragraph separators are turned; line separators, which stand for breaks inside a
    // paragraph, stay.
    return cursor.selectedText().replace(QChar::ParagraphSeparator, lineFeed);
}

QString &normalizeSpaces(QString &text)
{
    const int size = text.size();
    // Every loaded text passes here, and almost none holds one of the three.
    int i = findCodeUnitOf(text.utf16(), 0, size, QChar::Nbsp, QChar::Null, QChar::SoftHyphen);
    if (i == size)
        return text;
    // data() detaches a shared string, so it is called only once there is something to change.
    QChar *data = text.data();
    // Compacts in place; kept never passes i. For "a", soft hyphen, "b", no-break space, the scan
    // starts at i = 1, "b" moves to index 1, a blank goes to index 2, and the text is cut to
    // length 3.
    int kept = i;
    for (; i < size; ++i) {
        const QChar c = data[i];
        if (c == QChar::SoftHyphen)
            continue;
        data[kept++] = (c == QChar::Nbsp || c == QChar::Null) ? blank : c;
    }
    text.truncate(kept);
    return text;
}

bool hasHtmlTag(const QString &text)
{
    return text.contains(htmlOpen, Qt::CaseInsensitive);
}

QString plainTextOf(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    EditorServices *services = editorServices();
    const std::unique_ptr<RichTextEditBase> edit = services->createRichTextEditWithText(text, nullptr);
    // The pictures go before the text is read, so that they leave no characters in it. The
    // temporary editor is destroyed on return.
    services->removeSelectedImages(edit.get());
    return edit->toPlainText();
}
