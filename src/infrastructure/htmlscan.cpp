/*
 * Reads anchors and paragraphs out of HTML by searching for "<" and ">", with no parser behind it.
 * parseAnchor is the core: it takes one anchor at a position the caller holds and moves that
 * position only on success. anchorHrefList relies on this to tell a refused tag from a read one as
 * it walks the text. htmlToPlainText works on its own, dropping the tags and turning paragraphs
 * and line breaks into line feeds.
 */
#include "htmlscan.h"

#include "textutils.h"

#include <QStringRef>

namespace {

const QString tagOpen = QStringLiteral("<");
const QString tagClose = QStringLiteral(">");
const QString tagSlash = QStringLiteral("/");
const QString tagEquals = QStringLiteral("=");
const QString tagA = QStringLiteral("A");
const QString tagHref = QStringLiteral("HREF");
const QString tagP = QStringLiteral("P");
const QString tagBr = QStringLiteral("BR");

// These are built from the constants above and must stay below them, since objects in one source
// file are initialised in the order of their definition.
const QString anchorPattern = tagOpen + tagA;
const QString closingAnchorPattern = tagOpen + tagSlash + tagA;
const QString closingParagraph = tagSlash + tagP;

const QChar doubleQuote = QLatin1Char('"');
const QChar singleQuote = QLatin1Char('\'');
const QString paragraphBreak = QStringLiteral("\n\n");
const QChar lineBreak = QLatin1Char('\n');

bool isTagBlank(QChar c)
{
    return isBlankChar(c, false);
}

// The first position at or after from that is not a blank; the text length when there is none.
int skipBlanks(const QString &text, int from)
{
    const int n = text.size();
    while (from < n && isTagBlank(text.at(from)))
        ++from;
    return from;
}

bool isLetterA(QChar c)
{
    return c.toUpper() == tagA.at(0);
}

// The index after the first ">" at or after from; the text length without one.
int indexAfterClose(const QString &text, int from)
{
    const int close = text.indexOf(tagClose, from);
    return close < 0 ? text.size() : close + 1;
}

// Appends a run of text as one line: carriage returns go, line feeds become blanks.
void appendRun(QString &result, const QString &html, int from, int to)
{
    QString run = html.mid(from, to - from);
    result += lineBreaksToBlanks(run);
}

} // namespace

int findAnchorTag(const QString &html, int from)
{
    // A negative start would make indexOf count from the end of the text, so it is raised to 0.
    return html.indexOf(anchorPattern, qMax(from, 0), Qt::CaseInsensitive);
}

HtmlAnchor parseAnchor(const QString &html, int &pos, bool tagOnly)
{
    // Each refusal below returns an empty anchor and leaves pos alone. Only the first "<" from pos
    // on is tried, so the caller has to step past a tag that was refused.
    const int n = html.size();
    if (n == 0 || pos < 0 || pos >= n)
        return HtmlAnchor();

    const int open = html.indexOf(tagOpen, pos);
    if (open < 0 || open >= n - 1)
        return HtmlAnchor();
    const int letter = open + 1;
    if (!isLetterA(html.at(letter)) || letter >= n - 1)
        return HtmlAnchor();

    const int attributes = skipBlanks(html, letter + 1);
    if (attributes >= n)
        return HtmlAnchor();
    const int tagEnd = indexAfterClose(html, attributes);

    const QStringRef tag = html.midRef(attributes, tagEnd - attributes);
    const int hrefInTag = tag.indexOf(tagHref, 0, Qt::CaseInsensitive);
    // The first HREF in the tag must open the attributes or follow a blank, so data-href is not
    // taken for it.
    if (hrefInTag < 0 || (hrefInTag > 0 && !isTagBlank(tag.at(hrefInTag - 1))))
        return HtmlAnchor();

    int at = skipBlanks(html, attributes + hrefInTag + tagHref.size());
    if (at >= n || html.at(at) != tagEquals.at(0))
        return HtmlAnchor();
    at = skipBlanks(html, at + 1);
    // Blanks around the equals sign are accepted, a value without quotes is not.
    if (at >= n || (html.at(at) != doubleQuote && html.at(at) != singleQuote))
        return HtmlAnchor();

    // The closing quote need not match the opening one.
    const int valueStart = at + 1;
    const QStringRef valueArea = html.midRef(valueStart, tagEnd - valueStart);
    int valueLength = valueArea.indexOf(doubleQuote);
    if (valueLength < 0)
        valueLength = valueArea.indexOf(singleQuote);
    if (valueLength < 0)
        valueLength = valueArea.size();

    HtmlAnchor anchor;
    anchor.href = html.mid(valueStart, valueLength);
    // The label stays unset here, and pos stops right behind the opening tag instead of behind the
    // whole anchor.
    if (tagOnly) {
        anchor.text = html.mid(pos, tagEnd - pos);
        pos = tagEnd;
        return anchor;
    }

    const int closing = html.indexOf(closingAnchorPattern, tagEnd, Qt::CaseInsensitive);
    const int labelEnd = closing < 0 ? n : closing;
    anchor.label = html.mid(tagEnd, labelEnd - tagEnd);

    int end;
    const int nested = anchor.label.indexOf(anchorPattern, 0, Qt::CaseInsensitive);
    if (nested >= 0) {
        // Not closed before the next anchor opens: this one ends where that one begins.
        anchor.label.truncate(nested);
        // nested counts from the start of the label, which lies at tagEnd: with tagEnd 20 and
        // nested 5 the anchor ends at 25.
        end = tagEnd + nested;
    } else if (closing < 0) {
        end = n;
    } else {
        end = indexAfterClose(html, closing);
    }
    // The text starts at the old pos, so it includes anything before the tag, and successive calls
    // yield runs that join without a gap. It has to be cut before pos moves.
    anchor.text = html.mid(pos, end - pos);
    pos = end;
    return anchor;
}

QString anchorHrefList(const QString &html)
{
    QString result;
    const int n = html.size();
    int pos = 0;
    while (pos < n) {
        const int open = html.indexOf(tagOpen, pos);
        if (open < 0 || open >= n - 1)
            break;
        if (!isLetterA(html.at(open + 1))) {
            pos = open + 2;
            continue;
        }
        int after = open;
        const HtmlAnchor anchor = parseAnchor(html, after, true);
        // A successful parse ends behind the tag, so an unmoved position means refusal. Without
        // the step of two the loop would meet the same "<" again.
        if (after == open) {
            pos = open + 2;
            continue;
        }
        // Each address ends with a line feed, the last one too; an empty href gives an empty line.
        result += anchor.href;
        result += lineBreak;
        pos = after;
    }
    return result;
}

QString htmlToPlainText(const QString &html)
{
    QString result;
    const int n = html.size();
    result.reserve(n);
    // Set after a closing paragraph, so that the next paragraph adds no second break.
    bool broken = false;
    int pos = 0;
    while (pos < n) {
        const int open = html.indexOf(tagOpen, pos);
        if (open < 0) {
            appendRun(result, html, pos, n);
            break;
        }
        const int before = result.size();
        appendRun(result, html, pos, open);
        if (result.size() != before)
            broken = false;

        // Two characters are enough to tell the cases apart. The paragraph test looks at the first
        // one alone, so pre counts as a paragraph as well.
        const QStringRef name = html.midRef(open + 1, 2);
        if (name.startsWith(tagP, Qt::CaseInsensitive)) {
            // Two adjoining paragraphs holding a and b give break, a, break, b, break: the first
            // closing tag sets broken, and the second opening tag uses it up instead of adding a
            // break.
            if (broken)
                broken = false;
            else
                result += paragraphBreak;
        } else if (name.compare(closingParagraph, Qt::CaseInsensitive) == 0) {
            if (!broken) {
                result += paragraphBreak;
                broken = true;
            }
        } else if (name.compare(tagBr, Qt::CaseInsensitive) == 0) {
            result += lineBreak;
        }

        const int close = html.indexOf(tagClose, open);
        // An unclosed tag ends the conversion and the rest is dropped; a ">" at the very end
        // leaves nothing more to read.
        if (close < 0 || close >= n - 1)
            break;
        pos = close + 1;
    }
    return result;
}
