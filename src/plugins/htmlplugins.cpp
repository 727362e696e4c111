/*
 * Works on HTML source as a plain string: lists its links, strips its tags, cuts it into subthemes
 * or joins subthemes into one text. The tag parsing is left to shared scan functions, while the
 * loops here hold the position and decide where to cut or copy. Most plug-ins hand back a text,
 * but the list maker changes the theme tree and returns a null string. The cutting drops no
 * character, which is what lets the joining plug-in put the pieces together without separators.
 */
#include "htmlplugins.h"

#include "foreignhtml.h"
#include "htmlscan.h"
#include "quilldata.h"
#include "quillitem.h"
#include "textutils.h"

namespace {

const char exampleHost[] = "https://www.example.com";
const QChar tagOpen = QLatin1Char('<');
const QChar tagClose = QLatin1Char('>');
const char lineBreakTag[] = "<BR>\n";

// The position after a border tag whose name ends before at: the name must
// be followed by ">" or by blanks and attributes up to a ">"; -1 for none.
int borderTagEnd(const QString &html, int at)
{
    if (at >= html.size())
        return -1;
    const QChar next = html.at(at);
    if (next == tagClose)
        return at + 1;
    // Another letter here means a longer name: in "<PRE>" the R follows the P, so the tag is no
    // paragraph border.
    if (!isBlankChar(next, false))
        return -1;
    // An attribute list that never reaches a ">" makes no border.
    const int close = html.indexOf(tagClose, at);
    return close < 0 ? -1 : close + 1;
}

// The bounds check lets callers probe past the end of the text. Only the text is folded to upper
// case, so the letter asked for must be a capital.
bool isLetter(const QString &html, int at, char upper)
{
    return at < html.size() && html.at(at).toUpper() == QLatin1Char(upper);
}

} // namespace

plURLs::plURLs()
    : Plugin(QStringLiteral("plURLs"), QStringLiteral(":/ExtractUrls"))
{
    const QString host = QLatin1String(exampleHost);
    describe(tr("Extract URLs"), tr("HTML"),
             tr("Extract URLs - text between <b>&lt;a href=\"</b> and <b>&gt;</b>"), QStringLiteral("L"),
             tr("\tIt extracts URLs from the HTML text that defined the tag <a href=\"...\">. Result is fragment of "
                "text with URL per line.\n\tFor example, fragment \n...<a href=\"")
                 + host + tr("\">...\n of source text forms the line\n") + host);
}

// A null list is exchanged for an empty string that is not null, so isNull() on the result is
// false even without links.
QString plURLs::process(QString text, QWidget *, QuillItem *)
{
    // No link is a result too: the empty list.
    const QString list = anchorHrefList(text);
    return list.isNull() ? QLatin1String("") : list;
}

plURLsTag::plURLsTag()
    : Plugin(QStringLiteral("plURLsTag"), QStringLiteral(":/UrlsTag"))
{
    describe(tr("Extract Complete URLs"), tr("HTML"),
             tr("Extract URLs with text and <b>&lt;a href ...&gt;</b> tag and <b>&lt;/a&gt;</b> tag"),
             QStringLiteral("Ctrl+L"),
             tr("\tIt extracts URLs from HTML text with tags and text. URL is defined the tag <a href...>\n\tFor "
                "example, fragment \n<a href=\"")
                 + QLatin1String(exampleHost) + tr("\">Search</a>\n has no changes and will be send to result."));
}

// Goes from anchor to anchor and copies those that have a link, each followed by a line break tag.
// parseAnchor moves its position argument past what it has read; an unmoved position means that it
// found no anchor.
QString plURLsTag::process(QString text, QWidget *, QuillItem *)
{
    QString result(QLatin1String(""));
    int pos = 0;
    for (;;) {
        const int at = findAnchorTag(text, pos);
        if (at < 0)
            break;
        int after = at;
        const HtmlAnchor anchor = parseAnchor(text, after, false);
        // An anchor without a link (a named target) is passed over: the links after it still count.
        if (after == at || anchor.href.isEmpty()) {
            // Stepping over the two characters "<a" keeps the search from finding the same tag
            // again and looping forever.
            pos = at + 2;
            continue;
        }
        result += anchor.text;
        result += QLatin1String(lineBreakTag);
        pos = after;
    }
    return result;
}

plHTMLtoText::plHTMLtoText()
    : Plugin(QStringLiteral("plHTMLtoText"), QStringLiteral(":/HtmlToText"))
{
    describe(tr("Delete Tags"), tr("HTML"), tr("Only delete tags from HTML text"), QStringLiteral("D"),
             tr("\tIt delete tags from the HTML text. Tag is a consecutive text begining of the symbol '<' and "
                "terminating of the symbol '>'."));
}

QString plHTMLtoText::process(QString text, QWidget *, QuillItem *)
{
    return plainTextOf(text);
}

plHTMLTextToHTMLList::plHTMLTextToHTMLList()
    : Plugin(QStringLiteral("plHTMLTextToHTMLList"), QStringLiteral(":/HtmlTextToHtmlList"))
{
    describe(tr("HTML to List Converter"), tr("HTML"), tr("Convert HTML text to list"), QStringLiteral("H"),
             tr("\tIt splits the HTML text to fragments. The border of fragment is any tag from <br>, <p>, <a href>. "
                "It create a new theme for each fragment. These themes are subthemes of new theme with name \"HTML "
                "List\". The order of themes in the list corresponds with order of fragments of the text. Every node "
                "of the list has text - fragment and name - fragment cleaned from tags."));
    setRefusal(Refusal::SelectionAndMultiple);
}

// The current fragment begins at start, while pos runs ahead looking for tags. Each cut appends
// the text from start up to the cut and moves start there, so the fragments neither overlap nor
// leave gaps. "a<p>b<br>c" gives "a", "<p>b<br>" and "c": the first cut falls before the "<" of
// the paragraph at 1, the second behind the ">" of the break at 9.
QStringList plHTMLTextToHTMLList::fragments(const QString &html)
{
    QStringList result;
    const int n = html.size();
    int start = 0;
    bool hasAnchor = false;
    int pos = 0;
    while (pos < n) {
        const int open = html.indexOf(tagOpen, pos);
        // A "<" as the last character opens no tag; it stays in the final fragment.
        if (open < 0 || open + 1 >= n)
            break;
        if (isLetter(html, open + 1, 'P')) {
            const int end = borderTagEnd(html, open + 2);
            if (end >= 0) {
                // A paragraph begins the next fragment.
                result.append(html.mid(start, open - start));
                start = open;
                hasAnchor = false;
                pos = end;
                continue;
            }
        } else if (isLetter(html, open + 1, 'B') && isLetter(html, open + 2, 'R')) {
            const int end = borderTagEnd(html, open + 3);
            if (end >= 0) {
                // A line break ends the fragment it stands in.
                result.append(html.mid(start, end - start));
                start = end;
                hasAnchor = false;
                pos = end;
                continue;
            }
        } else if (isLetter(html, open + 1, 'A')) {
            int after = open;
            parseAnchor(html, after, true);
            // An unmoved position means no anchor was read; the scan goes on behind "<a" without a
            // cut.
            if (after == open) {
                pos = open + 2;
                continue;
            }
            // A second anchor in one fragment begins the next one.
            if (hasAnchor) {
                result.append(html.mid(start, open - start));
                start = open;
            }
            // The first anchor makes no cut, so text before it shares its fragment. Text between
            // two anchors stays with the first, as the cut falls at the second one's "<".
            hasAnchor = true;
            pos = after;
            continue;
        }
        // Tags that are no border arrive here, also those like "<PRE>" that failed the name check
        // above, and are skipped whole.
        const int close = html.indexOf(tagClose, open + 1);
        if (close < 0)
            break;
        pos = close + 1;
    }
    // After a closing "<br>" start equals n, and no empty fragment is added.
    if (start < n)
        result.append(html.mid(start));
    return result;
}

// The result is the new list in the tree, so the returned text is null on every path. The undo
// series is opened inside the tree edit and closed before it.
QString plHTMLTextToHTMLList::process(QString text, QWidget *, QuillItem *theme)
{
    QuillData *doc = theme ? theme->owner() : nullptr;
    if (!doc || text.isEmpty())
        return QString();
    doc->beginEditTree();
    doc->beginUndoSeries();
    QuillItem *list = doc->insertTopChild(doc->findMark(theme), tr("HTML List"), QLatin1String(""));
    QuillItem *previous = nullptr;
    for (const QString &fragment : fragments(text)) {
        // A fragment named like a system theme would be read as one at the next load.
        const QString name = doc->escapeSystemThemeName(scrubControlChars(plainTextOf(fragment)));
        QuillItem *item = doc->insertTopChild(list, name, fragment);
        // Each item goes in at the top and is then moved behind its predecessor; without the move,
        // fragments a, b, c would stand as c, b, a.
        if (previous)
            doc->moveItem(item, previous);
        previous = item;
    }
    doc->endUndoSeries();
    doc->endEditTree(true);
    return QString();
}

plHTMLListToHTMLText::plHTMLListToHTMLText()
    : Plugin(QStringLiteral("plHTMLListToHTMLText"), QStringLiteral(":/HtmlListToHtmlText"))
{
    describe(tr("List to HTML Converter"), tr("HTML"), tr("Convert HTML list to text"), QStringLiteral("Ctrl+H"),
             tr("\tIt converts back to solid HTML text the HTML list, that it makes by plugin \"HTML to List "
                "converter\".It not uses names of themes of the list.\n\tIt takes text of subthemes serially and "
                "saves its to one theme.It processes only direct subthemes of the first level of choosen theme."));
    setRefusal(Refusal::SelectionAndMultiple);
}

// The passed text is ignored: the result is built from the direct children's texts in sibling
// order. No theme, no owner or no children gives an empty string, not null.
QString plHTMLListToHTMLText::process(QString, QWidget *, QuillItem *theme)
{
    QString result(QLatin1String(""));
    QuillData *doc = theme ? theme->owner() : nullptr;
    if (!doc)
        return result;
    // A link shows its mark's list.
    const QuillItem *mark = doc->findMark(theme);
    for (QuillItem *child = mark ? mark->firstChild() : nullptr; child; child = child->nextSibling())
        result += doc->getDescription(child, true);
    return result;
}
