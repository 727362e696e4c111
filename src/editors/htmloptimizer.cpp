/*
 * Shortens the HTML that Qt writes by dropping declarations Qt supplies by itself on reading and
 * by using short tags for common styles; the strong mode drops nearly all other styling too.
 * optimizeHtml() first lets convertHeadings() turn suitable paragraphs into headings, then
 * TagPasses rewrites the remaining tags in one walk. That order is needed, because the second step
 * turns the bold declaration by which a heading is recognised into a tag. Both steps read the text
 * through Tokenizer and edit style values through EditableTag. simplifyHtml() wraps this and can
 * first cut the text down to the content of its body.
 */
#include "htmloptimizer.h"

#include <QStringRef>
#include <QVarLengthArray>
#include <QVector>

namespace {

const QLatin1String startFragmentMarker("<!--StartFragment-->");
const QLatin1String endFragmentMarker("<!--EndFragment-->");
const QLatin1String bodyOpen("<body");
const QLatin1String bodyClose("</body");

// What Qt writes for a block that has no indent and no side margins; a block
// read without them gets the same values. The zero margins Qt writes on every
// list stay: a list read without them gets 12 pixels above and below.
const QLatin1String defaultBlockDeclarations[] = {
    QLatin1String(" margin-left:0px"), QLatin1String(" margin-right:0px"), QLatin1String(" -qt-block-indent:0"),
    QLatin1String(" text-indent:0px"), QLatin1String(" -qt-list-indent: 1"),
};

// A paragraph read without margins has these; a list item has none.
const QLatin1String paragraphTopMargin(" margin-top:12px");
const QLatin1String paragraphBottomMargin(" margin-bottom:12px");
const QLatin1String itemTopMargin(" margin-top:0px");
const QLatin1String itemBottomMargin(" margin-bottom:0px");

// The look Qt gives every link; a link read back gets it again.
const QLatin1String linkUnderline(" text-decoration: underline");
const QLatin1String linkColour(" color:#0000ff");

// Matching is exact, so a weight of 700, or bold written without the leading blank, stays a style
// and does not become a tag.
const QLatin1String boldDeclaration(" font-weight:600");
const QLatin1String italicDeclaration(" font-style:italic");
const QLatin1String underlineDeclaration(" text-decoration: underline");

const QLatin1String emptyParagraphMark("-qt-paragraph-type:empty");

const QLatin1String courierFamily("'Courier New,courier'");
const QLatin1String shortCourierFamily("'courier'");

// The font sizes of the heading levels 1 to 5, in this order.
const QLatin1String headingSizes[] = {
    QLatin1String("xx-large"), QLatin1String("x-large"), QLatin1String("large"),
    QLatin1String("medium"),   QLatin1String("small"),
};

// The blank keeps "<pre" out, and it also means that a bare "<p>" without attributes does not
// match.
const QLatin1String paragraphTagStart("<p ");
const QLatin1String itemTagStart("<li ");
const QLatin1String anchorTagStart("<a href=");
const QLatin1String anchorCloseStart("</a");
const QLatin1String styledSpanStart("<span style=\"");
const QLatin1String spanCloseTag("</span>");
const QLatin1String alignAttribute("align=\"");
const QLatin1String lowerStyleAttribute("style=\"");

// Bits that are combined in OpenSpan::simpleTags: bold and underline together give 5.
enum SimpleTag : unsigned { BoldTag = 1, ItalicTag = 2, UnderlineTag = 4 };

enum class TokenKind { Text, Tag, Comment };

// A half-open range of positions in the text, not a copy: "<b>x" gives a tag from 0 to 3 and a
// text from 3 to 4. The string must stay unchanged as long as its tokens are used.
struct Token
{
    TokenKind kind = TokenKind::Text;
    int start = 0;
    int end = 0;
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char('_');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f');
}

// The name of the tag that starts at start, without the slash of a closing tag.
QStringRef tagName(const QString &html, int start, int end)
{
    // Both "<p align" and "</p>" give "p"; "<!DOCTYPE" gives an empty name because "!" is no name
    // character. The result points into html.
    int i = start + 1;
    if (i < end && html.at(i) == QLatin1Char('/'))
        ++i;
    const int nameStart = i;
    while (i < end && isNameChar(html.at(i)))
        ++i;
    return html.midRef(nameStart, i - nameStart);
}

bool isClosingTag(const QString &html, int start, int end)
{
    return start + 1 < end && html.at(start + 1) == QLatin1Char('/');
}

bool startsWithAt(const QString &html, int position, QLatin1String prefix)
{
    // midRef() cuts the range off at the end of the string, so a position too near the end simply
    // compares unequal.
    return html.midRef(position, prefix.size()) == prefix;
}

// Splits HTML into text, tags and comments. A "<" opens a tag only before a
// letter, "/", "!" or "?"; a tag runs to the next ">" (Qt writes ">" inside
// attribute values as an entity), a comment to the next "-->". The content of
// script and style elements is text, whatever it holds.
class Tokenizer
{
public:
    explicit Tokenizer(const QString &html)
        : m_html(html)
    {
    }

    // Each token starts where the one before it ended, so the tokens together cover the text
    // without a gap. The passes rely on this: whatever they copy unchanged is complete.
    bool next(Token &token)
    {
        const int size = m_html.size();
        if (m_position >= size)
            return false;
        // The last tag opened a script or style element. Its content comes out as one text up to
        // the closing tag, or up to the end of the text if there is none. The field is cleared
        // first, so the closing tag is then read as a normal tag; with empty content that happens
        // in this same call.
        if (m_rawTextEnd.size() > 0) {
            int end = m_html.indexOf(m_rawTextEnd, m_position, Qt::CaseInsensitive);
            if (end < 0)
                end = size;
            m_rawTextEnd = QLatin1String();
            if (end > m_position) {
                token = {TokenKind::Text, m_position, end};
                m_position = end;
                return true;
            }
        }
        if (opensTag(m_position)) {
            token.start = m_position;
            if (startsWithAt(m_html, m_position, QLatin1String("<!--"))) {
                // The search starts behind the four characters of the opening, so the dashes of
                // "<!-->" do not close the comment they open.
                const int close = m_html.indexOf(QLatin1String("-->"), m_position + 4);
                token.kind = TokenKind::Comment;
                token.end = close < 0 ? size : close + 3;
            } else {
                // A tag that is never closed takes the rest of the text. A tag token therefore
                // need not end in ">", and the code that edits tags checks for that.
                const int close = m_html.indexOf(QLatin1Char('>'), m_position + 1);
                token.kind = TokenKind::Tag;
                token.end = close < 0 ? size : close + 1;
                noteRawTextElement(token);
            }
            m_position = token.end;
            return true;
        }
        // The character at m_position opens no tag, so the search can start one further on. In "a
        // < b<br>" the first "<" stands before a blank and is passed over, which gives the text "a
        // < b" and then the tag.
        int next = m_html.indexOf(QLatin1Char('<'), m_position + 1);
        while (next >= 0 && !opensTag(next))
            next = m_html.indexOf(QLatin1Char('<'), next + 1);
        token = {TokenKind::Text, m_position, next < 0 ? size : next};
        m_position = token.end;
        return true;
    }

private:
    bool opensTag(int i) const
    {
        if (m_html.at(i) != QLatin1Char('<') || i + 1 >= m_html.size())
            return false;
        const QChar c = m_html.at(i + 1);
        return c.isLetter() || c == QLatin1Char('/') || c == QLatin1Char('!') || c == QLatin1Char('?');
    }

    void noteRawTextElement(const Token &token)
    {
        // opensTag() has seen a character after the "<", so a tag is at least two characters long
        // and end - 2 does not fall before its start. Closing and self-closing tags have no
        // content to protect.
        if (isClosingTag(m_html, token.start, token.end) || m_html.at(token.end - 2) == QLatin1Char('/'))
            return;
        const QStringRef name = tagName(m_html, token.start, token.end);
        if (name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
            m_rawTextEnd = QLatin1String("</script");
        else if (name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)
            m_rawTextEnd = QLatin1String("</style");
    }

    // Only a reference: the string must outlive the tokenizer and must not change while it runs.
    const QString &m_html;
    int m_position = 0;
    QLatin1String m_rawTextEnd;
};

void appendRange(QString &out, const QString &html, int start, int end)
{
    if (end > start)
        out.append(html.constData() + start, end - start);
}

// One tag whose style attributes can be edited declaration by declaration.
// A declaration is the text between two ";" of a style value (not counting
// ";" inside quotes or parentheses, as in a data URI); the passes match it
// exactly as Qt writes it, with its leading blank. Nothing outside the style
// values changes except that a whole style attribute can be dropped.
class EditableTag
{
public:
    // The attributes are parsed once, here. The removals then only set flags, and the new text of
    // the tag is made in appendTo().
    EditableTag(const QString &html, int start, int end)
        : m_html(html)
        , m_start(start)
        , m_end(end)
    {
        parseAttributes();
    }

    bool startsWith(QLatin1String prefix) const
    {
        // The length is checked first because the string goes on behind the tag; without it a
        // prefix could match characters that belong to the following text.
        return m_end - m_start >= prefix.size() && startsWithAt(m_html, m_start, prefix);
    }

    bool isNamed(QLatin1String name) const
    {
        return tagName(m_html, m_start, m_end).compare(name, Qt::CaseInsensitive) == 0;
    }

    bool isClosing() const { return isClosingTag(m_html, m_start, m_end); }
    bool isSelfClosing() const { return m_end - m_start >= 2 && m_html.at(m_end - 2) == QLatin1Char('/'); }

    // Takes repeated copies as well, in each style attribute of the tag.
    void removeEvery(QLatin1String declaration)
    {
        for (Style &style : m_styles) {
            for (Declaration &d : style.declarations) {
                if (!d.removed && d.text == declaration)
                    remove(d);
            }
        }
    }

    // Takes one copy and leaves further ones. The return value tells openSpan() whether to write a
    // short tag in place of the declaration.
    bool removeFirst(QLatin1String declaration)
    {
        for (Style &style : m_styles) {
            for (Declaration &d : style.declarations) {
                if (!d.removed && d.text == declaration) {
                    remove(d);
                    return true;
                }
            }
        }
        return false;
    }

    // The first two remaining declarations of one value that follow each other.
    bool removeFirstPair(QLatin1String first, QLatin1String second)
    {
        for (Style &style : m_styles) {
            // Starts anew for each style value, so a pair is never made from two attributes.
            // Removed declarations do not count: two that had only a removed one between them are
            // neighbours.
            Declaration *previous = nullptr;
            for (Declaration &d : style.declarations) {
                if (d.removed)
                    continue;
                if (previous && previous->text == first && d.text == second) {
                    remove(*previous);
                    remove(d);
                    return true;
                }
                previous = &d;
            }
        }
        return false;
    }

    // Every style attribute goes, except Qt's mark of an empty paragraph:
    // without it the paragraph's placeholder line break would become a line.
    void removeStyleAttributes()
    {
        for (Style &style : m_styles) {
            bool keptMark = false;
            for (Declaration &d : style.declarations) {
                if (!keptMark && d.text.trimmed() == emptyParagraphMark)
                    keptMark = true;
                else
                    d.removed = true;
            }
            // With the mark present the attribute stays and holds just the mark, so "
            // margin-top:12px;" beside it disappears. Without it the whole attribute goes. The
            // text after the last ";" is lost in both cases.
            style.dropped = !keptMark;
            style.changed = true;
            style.rest = QStringRef();
        }
        m_changed = m_changed || !m_styles.isEmpty();
    }

    // The first colour and the first background colour, each as " name:value;".
    QString colourDeclarations() const
    {
        // Colour comes before background in the result, whatever the order in the tag, and the
        // blanks are made uniform. With neither present the result is empty, which tells
        // openSpan() to leave out the whole span. Text after the last ";" is not searched.
        QString colour;
        QString background;
        for (const Style &style : m_styles) {
            for (const Declaration &d : style.declarations) {
                if (d.removed)
                    continue;
                const QStringRef property = propertyName(d.text);
                if (colour.isEmpty() && property.compare(QLatin1String("color"), Qt::CaseInsensitive) == 0)
                    colour = declarationText(d.text);
                else if (background.isEmpty()
                         && property.compare(QLatin1String("background-color"), Qt::CaseInsensitive) == 0)
                    background = declarationText(d.text);
            }
        }
        return colour + background;
    }

    // A span that has lost every property: nothing but an empty style attribute is left.
    bool isEmptiedSpan() const
    {
        // True only for exactly <span style=""> once the removed declarations are left out: the
        // value has to start 13 characters into the tag, and the ">" has to follow the closing
        // quote. A span with a class or any other attribute must stay, since dropping it would
        // lose that attribute.
        if (m_styles.size() != 1 || !m_otherAttributes.isEmpty() || !startsWith(styledSpanStart))
            return false;
        const Style &style = m_styles.first();
        return isEmpty(style) && style.valueStart == m_start + styledSpanStart.size()
               && style.attributeEnd == m_end - 1 && m_html.at(m_end - 1) == QLatin1Char('>');
    }

    void appendTo(QString &out)
    {
        // Done last, so that declarations already removed do not count as a change.
        markCourier();
        if (!m_changed && !hasDroppableEmptyStyle()) {
            appendRange(out, m_html, m_start, m_end);
            return;
        }
        // position is the end of what has been copied or skipped so far. The styles are stored in
        // the order of the text, so the pieces between them can be copied one after the other.
        int position = m_start;
        for (const Style &style : qAsConst(m_styles)) {
            // A dropped attribute takes the blank before it along, so <p style="x:y;"> becomes
            // <p>; an attribute that merely became empty leaves that blank and gives <p >.
            if (style.dropped) {
                appendRange(out, m_html, position, style.attributeStart);
                position = style.attributeEnd;
            } else if (isDroppableEmpty(style)) {
                appendRange(out, m_html, position, style.nameStart);
                position = style.attributeEnd;
            } else if (style.changed) {
                appendRange(out, m_html, position, style.valueStart);
                appendValue(out, style);
                position = style.valueEnd;
            }
        }
        appendRange(out, m_html, position, m_end);
    }

private:
    struct Declaration
    {
        QStringRef text;
        bool removed = false;
        // An index and not a pointer, because appending another style can move the ones already
        // stored.
        int style = 0;
    };

    // Positions count from the start of the whole text. For <p style="a:b;"> at position 0 they
    // are attributeStart 2, nameStart 3, valueStart 10, valueEnd 14 and attributeEnd 15.
    struct Style
    {
        Style() = default;
        Style(int attributeStart, int nameStart, int valueStart, int valueEnd, int attributeEnd, bool quoted)
            : attributeStart(attributeStart)
            , nameStart(nameStart)
            , valueStart(valueStart)
            , valueEnd(valueEnd)
            , attributeEnd(attributeEnd)
            , quoted(quoted)
        {
        }

        int attributeStart = 0;  // the blank before the name
        int nameStart = 0;
        int valueStart = 0;
        int valueEnd = 0;
        int attributeEnd = 0;  // after the closing quote
        // Also false when an opening quote has no closing one inside the tag.
        bool quoted = false;
        bool changed = false;
        bool dropped = false;
        QVarLengthArray<Declaration, 8> declarations;
        // A last declaration without its ";" lands here, so the removals by exact text do not find
        // it.
        QStringRef rest;  // after the last ";"
    };

    static QStringRef propertyName(const QStringRef &declaration)
    {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        return (colon < 0 ? declaration : declaration.left(colon)).trimmed();
    }

    static QString declarationText(const QStringRef &declaration)
    {
        return QLatin1Char(' ') + declaration.trimmed() + QLatin1Char(';');
    }

    static bool isEmpty(const Style &style)
    {
        // Even a single blank left after the last ";" counts as content.
        if (!style.rest.isEmpty())
            return false;
        for (const Declaration &d : style.declarations) {
            if (!d.removed)
                return false;
        }
        return true;
    }

    // An empty value written as style="" goes with its name; the blank before stays.
    bool isDroppableEmpty(const Style &style) const
    {
        // The name, "=" and quote must take exactly the seven characters of style=" in lower case.
        // Forms such as STYLE="" or style = "" are left alone.
        return style.quoted && isEmpty(style) && style.valueStart - style.nameStart == lowerStyleAttribute.size()
               && startsWithAt(m_html, style.nameStart, lowerStyleAttribute)
               && m_html.at(style.valueStart - 1) == QLatin1Char('"');
    }

    bool hasDroppableEmptyStyle() const
    {
        for (const Style &style : m_styles) {
            if (!style.dropped && isDroppableEmpty(style))
                return true;
        }
        return false;
    }

    void remove(Declaration &d)
    {
        // The three flags belong together: the declaration is skipped, its style value is
        // rewritten, and appendTo() does not copy the tag as it was.
        d.removed = true;
        m_styles[d.style].changed = true;
        m_changed = true;
    }

    void markCourier()
    {
        // The shorter name is put in only when a value is rewritten. Without these flags a tag
        // with no other change would be copied with the long name.
        for (Style &style : m_styles) {
            for (const Declaration &d : style.declarations) {
                if (!d.removed && d.text.contains(courierFamily)) {
                    style.changed = true;
                    m_changed = true;
                }
            }
        }
    }

    void appendValue(QString &out, const Style &style) const
    {
        for (const Declaration &d : style.declarations) {
            if (d.removed)
                continue;
            if (d.text.contains(courierFamily))
                out.append(d.text.toString().replace(courierFamily, shortCourierFamily));
            else
                out.append(d.text);
            // The stored text does not include its ";", so it is added again for each declaration
            // that stays.
            out.append(QLatin1Char(';'));
        }
        out.append(style.rest);
    }

    void parseAttributes()
    {
        int i = m_start + 1;
        if (i < m_end && m_html.at(i) == QLatin1Char('/'))
            ++i;
        while (i < m_end && isNameChar(m_html.at(i)))
            ++i;
        // Leaves out the ">" when there is one; a tag cut off by the end of the text has none.
        const int end = m_html.at(m_end - 1) == QLatin1Char('>') ? m_end - 1 : m_end;
        while (i < end) {
            const int attributeStart = i;
            while (i < end && isBlank(m_html.at(i)))
                ++i;
            const int nameStart = i;
            while (i < end && !isBlank(m_html.at(i)) && m_html.at(i) != QLatin1Char('=')
                   && m_html.at(i) != QLatin1Char('/'))
                ++i;
            // No name was found here, so one character is skipped; otherwise the loop would stand
            // still. Blanks at the end of the tag come here too and move i past end, which ends
            // the loop.
            if (i == nameStart) {
                ++i;  // a stray "/" or "="
                continue;
            }
            const QStringRef name = m_html.midRef(nameStart, i - nameStart);
            // Looks ahead for "=" without moving i. When an attribute has no value, the blanks
            // behind it must still be there, as they become the attributeStart of the next one.
            int probe = i;
            while (probe < end && isBlank(m_html.at(probe)))
                ++probe;
            if (probe >= end || m_html.at(probe) != QLatin1Char('=')) {
                m_otherAttributes.append(name);
                continue;
            }
            i = probe + 1;
            while (i < end && isBlank(m_html.at(i)))
                ++i;
            int valueStart = i;
            int valueEnd;
            int attributeEnd;
            bool quoted = false;
            if (i < end && (m_html.at(i) == QLatin1Char('"') || m_html.at(i) == QLatin1Char('\''))) {
                const QChar quote = m_html.at(i);
                valueStart = i + 1;
                const int close = m_html.indexOf(quote, valueStart);
                // A closing quote that lies behind the end of the tag does not count; the value
                // then runs to the end of the tag.
                quoted = close >= 0 && close < end;
                valueEnd = quoted ? close : end;
                attributeEnd = quoted ? close + 1 : end;
            } else {
                while (i < end && !isBlank(m_html.at(i)))
                    ++i;
                valueEnd = i;
                attributeEnd = i;
            }
            i = attributeEnd;
            // Other attributes are noted by name only, which is enough for isEmptiedSpan() to know
            // that the span carries something else.
            if (name.compare(QLatin1String("style"), Qt::CaseInsensitive) != 0) {
                m_otherAttributes.append(name);
                continue;
            }
            // The style has to be in the list before it is split, because splitDeclarations()
            // fills it in place by index.
            m_styles.append(Style(attributeStart, nameStart, valueStart, valueEnd, attributeEnd, quoted));
            splitDeclarations(m_styles.size() - 1);
        }
    }

    void splitDeclarations(int index)
    {
        Style &style = m_styles[index];
        QChar quote;
        int depth = 0;
        int from = style.valueStart;
        // From " color:red; font-size:9pt" this makes one declaration, " color:red", and leaves "
        // font-size:9pt" as the rest. Within quotes only the same kind of quote ends the quoted
        // part, so an apostrophe in double quotes is harmless.
        for (int i = style.valueStart; i < style.valueEnd; ++i) {
            const QChar c = m_html.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                // A surplus ")" must not make the depth negative, or no later ";" would split the
                // value.
                depth = qMax(depth - 1, 0);
            } else if (c == QLatin1Char(';') && depth == 0) {
                Declaration d;
                d.text = m_html.midRef(from, i - from);
                d.style = index;
                style.declarations.append(d);
                from = i + 1;
            }
        }
        style.rest = m_html.midRef(from, style.valueEnd - from);
    }

    const QString &m_html;
    const int m_start;
    const int m_end;
    bool m_changed = false;
    QVarLengthArray<Style, 2> m_styles;
    QVarLengthArray<QStringRef, 4> m_otherAttributes;
};

// The heading level (1 to 5) of a span tag that makes its paragraph a
// heading: bold and one of the named sizes, nothing else; 0 for any other tag.
int headingLevel(const QString &html, const Token &span)
{
    EditableTag tag(html, span.start, span.end);
    if (!tag.startsWith(styledSpanStart))
        return 0;
    // The default declarations are taken out first, because the comparison below is with the
    // complete tag, and any further property has to make it fail.
    for (const QLatin1String &declaration : defaultBlockDeclarations)
        tag.removeEvery(declaration);
    QString text;
    tag.appendTo(text);
    for (int level = 1; level <= 5; ++level) {
        // A size of x-large with weight 600 and nothing else gives level 2. The order counts as
        // well: the size has to come before the weight.
        const QString pattern = QLatin1String("<span style=\" font-size:") + headingSizes[level - 1]
                                + QLatin1String("; font-weight:600;\">");
        if (text == pattern)
            return level;
    }
    return 0;
}

bool isParagraphClose(const QString &html, const Token &token)
{
    return token.kind == TokenKind::Tag && isClosingTag(html, token.start, token.end)
           && tagName(html, token.start, token.end) == QLatin1String("p");
}

bool isParagraphOpen(const QString &html, const Token &token)
{
    return token.kind == TokenKind::Tag && token.end - token.start > paragraphTagStart.size()
           && startsWithAt(html, token.start, paragraphTagStart);
}

// " align=\"...\"" of a paragraph tag, or "".
QString alignmentOf(const QString &html, const Token &paragraph)
{
    const QStringRef tag = html.midRef(paragraph.start, paragraph.end - paragraph.start);
    const int align = tag.indexOf(alignAttribute);
    if (align < 0)
        return QString();
    // From <p align="center" style="..."> this takes the part up to the second quote. If that
    // quote is missing, everything up to the end of the tag is taken, without its ">".
    int close = tag.indexOf(QLatin1Char('"'), align + alignAttribute.size());
    if (close < 0)
        close = tag.endsWith(QLatin1Char('>')) ? tag.size() - 2 : tag.size() - 1;
    return QLatin1Char(' ') + tag.mid(align, close - align + 1);
}

// The start of the last paragraph closing tag, -1 when there is none.
int lastParagraphClose(const QString &html)
{
    // A match can also be the start of "</pre>", which the test of the next character rejects
    // before the search goes on to the left. At position 0 it has to stop: a start of -1 would
    // mean the end of the string, and the loop would begin again.
    int at = html.lastIndexOf(QLatin1String("</p"));
    while (at >= 0) {
        const int after = at + 3;
        if (after >= html.size() || !isNameChar(html.at(after)))
            return at;
        at = at > 0 ? html.lastIndexOf(QLatin1String("</p"), at - 1) : -1;
    }
    return -1;
}

// A paragraph that holds nothing but one span of a heading size in bold
// becomes a heading of that level; only the paragraph's alignment stays.
QString convertHeadings(const QString &html)
{
    // All tokens are collected first, since a paragraph can be judged only after looking ahead to
    // its end.
    QVector<Token> tokens;
    {
        Tokenizer tokenizer(html);
        Token token;
        while (tokenizer.next(token))
            tokens.append(token);
    }
    const int lastClose = lastParagraphClose(html);
    QString out;
    out.reserve(html.size());
    // Everything before this position is already in out or has been replaced. Paragraphs that are
    // not converted leave it alone and are copied later in one piece.
    int copied = 0;
    const int count = tokens.size();
    for (int i = 0; i < count; ++i) {
        const Token &paragraph = tokens.at(i);
        if (!isParagraphOpen(html, paragraph) || i + 1 >= count)
            continue;
        const Token &span = tokens.at(i + 1);
        // The span has to follow the paragraph tag directly; even a blank between them is a text
        // token and prevents the heading.
        if (span.kind != TokenKind::Tag)
            continue;
        const int level = headingLevel(html, span);
        if (level == 0)
            continue;
        // Looks for the first closing span tag and gives up at the border of a paragraph. With
        // spans inside each other this finds the inner end; the outer end or more text follows it,
        // and the test of the endings below then refuses the paragraph.
        int close = i + 2;
        bool broken = false;
        while (close < count) {
            const Token &token = tokens.at(close);
            if (token.kind == TokenKind::Tag && html.midRef(token.start, token.end - token.start) == spanCloseTag)
                break;
            if (isParagraphClose(html, token) || isParagraphOpen(html, token)) {
                broken = true;
                break;
            }
            ++close;
        }
        if (broken || close >= count)
            continue;
        // Three endings are accepted right after the span: the paragraph's closing tag; the next
        // paragraph tag, if a closing tag still comes somewhere after this paragraph's start; or
        // the end of the text, if none does. Anything else means the paragraph holds more than the
        // span.
        const bool closeFollows = lastClose > paragraph.start;
        const int after = close + 1;
        const bool endsAtClose = after < count && isParagraphClose(html, tokens.at(after));
        const bool endsAtNext = after < count && closeFollows && isParagraphOpen(html, tokens.at(after));
        const bool endsAtEnd = after >= count && !closeFollows;
        if (!endsAtClose && !endsAtNext && !endsAtEnd)
            continue;

        const QString levelText = QString::number(level);
        // For a centred paragraph with an x-large bold span around "Title" this writes <H2
        // align="center">Title</H2>. The last ">" is written below or taken over from the old
        // closing tag.
        appendRange(out, html, copied, paragraph.start);
        out += QLatin1String("<H") + levelText + alignmentOf(html, paragraph) + QLatin1Char('>');
        appendRange(out, html, span.end, tokens.at(close).start);
        out += QLatin1String("</H") + levelText;
        if (endsAtClose) {
            // The rest of "</p...>" closes the heading.
            copied = tokens.at(after).start + 3;
            i = after;
        } else {
            // There is no closing tag to take the ">" from. Setting i to the span's end makes the
            // loop look at the next paragraph tag, which may start a heading as well.
            out += QLatin1Char('>');
            copied = tokens.at(close).end;
            i = close;
        }
    }
    // A conversion always moves this beyond 0, so 0 means that no heading was found.
    if (copied == 0)
        return html;
    appendRange(out, html, copied, html.size());
    return out;
}

// A span as it was opened: what its closing tag turns into.
struct OpenSpan
{
    // Set when the opening tag was not written; a closing tag without it would then be left over.
    bool dropClose = false;
    unsigned simpleTags = 0;
};

void appendOpeningTags(QString &out, unsigned tags)
{
    if (tags & BoldTag)
        out += QLatin1String("<b>");
    if (tags & ItalicTag)
        out += QLatin1String("<i>");
    if (tags & UnderlineTag)
        out += QLatin1String("<u>");
}

// The reverse of the order in appendOpeningTags(), so the tags nest properly: bold and italic open
// as <b><i> and close as </i></b>.
void appendClosingTags(QString &out, unsigned tags)
{
    if (tags & UnderlineTag)
        out += QLatin1String("</u>");
    if (tags & ItalicTag)
        out += QLatin1String("</i>");
    if (tags & BoldTag)
        out += QLatin1String("</b>");
}

bool isFragmentMarker(const QString &html, const Token &token)
{
    // The whole comment has to be the marker, in upper or lower case; a comment that only contains
    // it is kept.
    const QStringRef text = html.midRef(token.start, token.end - token.start);
    return text.compare(startFragmentMarker, Qt::CaseInsensitive) == 0
           || text.compare(endFragmentMarker, Qt::CaseInsensitive) == 0;
}

// Every pass that works on single tags, on the spans and their closing tags,
// and inside links, in one walk over the text.
class TagPasses
{
public:
    // The open spans and the link counter carry over from tag to tag, so one object serves for one
    // run over one text.
    TagPasses(const QString &html, int mode)
        : m_html(html)
        , m_strong(mode == OptimizeStrong)
    {
    }

    QString run()
    {
        QString out;
        out.reserve(m_html.size());
        Tokenizer tokenizer(m_html);
        Token token;
        while (tokenizer.next(token)) {
            if (token.kind == TokenKind::Text)
                appendRange(out, m_html, token.start, token.end);
            else if (token.kind == TokenKind::Comment)
                appendComment(out, token);
            else
                appendTag(out, token);
        }
        return out;
    }

private:
    void appendComment(QString &out, const Token &token)
    {
        if (!isFragmentMarker(m_html, token))
            appendRange(out, m_html, token.start, token.end);
    }

    void appendTag(QString &out, const Token &token)
    {
        EditableTag tag(m_html, token.start, token.end);
        for (const QLatin1String &declaration : defaultBlockDeclarations)
            tag.removeEvery(declaration);
        if (tag.startsWith(paragraphTagStart)) {
            tag.removeFirst(paragraphTopMargin);
            tag.removeFirst(paragraphBottomMargin);
        } else if (tag.startsWith(itemTagStart)) {
            tag.removeFirst(itemTopMargin);
            tag.removeFirst(itemBottomMargin);
        }
        // Has to come before openSpan(), which would turn the underline of a link into a <u> and
        // so break up the pair that is looked for here.
        stripLinkLook(tag);

        if (tag.isNamed(QLatin1String("span"))) {
            if (tag.isClosing())
                closeSpan(out, token);
            else
                openSpan(out, tag);
            return;
        }
        // Spans have returned by now; they are handled apart because they keep their colours in
        // strong mode.
        if (m_strong)
            tag.removeStyleAttributes();
        tag.appendTo(out);
    }

    void stripLinkLook(EditableTag &tag)
    {
        if (tag.startsWith(anchorCloseStart)) {
            // The look belongs to the text of the link. Clearing the counter here keeps a link
            // that had no such look from taking a blue underline out of text after it.
            m_linkLooksToStrip = 0;
            return;
        }
        if (tag.startsWith(anchorTagStart))
            ++m_linkLooksToStrip;
        // One pair goes for each link, wherever it turns up first: in the link tag itself or in a
        // tag inside the link. A second pair in the same link stays.
        if (m_linkLooksToStrip > 0 && tag.removeFirstPair(linkUnderline, linkColour))
            --m_linkLooksToStrip;
    }

    void openSpan(QString &out, EditableTag &tag)
    {
        OpenSpan span;
        // A span with bold and a red colour becomes <b><span style=" color:#ff0000;">, and
        // closeSpan() later writes </span></b>. If bold was all it had, only <b> and </b> remain.
        if (tag.startsWith(styledSpanStart)) {
            if (tag.removeFirst(boldDeclaration))
                span.simpleTags |= BoldTag;
            if (tag.removeFirst(italicDeclaration))
                span.simpleTags |= ItalicTag;
            if (tag.removeFirst(underlineDeclaration))
                span.simpleTags |= UnderlineTag;
        }
        appendOpeningTags(out, span.simpleTags);
        if (tag.isEmptiedSpan()) {
            span.dropClose = true;
        } else if (m_strong) {
            // Strong mode writes a new span with just the colours, so sizes, fonts and other
            // attributes are lost. A span without a colour disappears, but its bold, italic and
            // underline tags stay.
            const QString colours = tag.colourDeclarations();
            if (colours.isEmpty())
                span.dropClose = true;
            else
                out += styledSpanStart + colours + QLatin1String("\">");
        } else {
            tag.appendTo(out);
        }
        // No closing tag will come for a self-closing span, so its short tags are closed at once
        // and nothing is remembered. An entry in the list would be taken by the closing tag of
        // another span.
        if (tag.isSelfClosing())
            appendClosingTags(out, span.simpleTags);
        else
            m_openSpans.append(span);
    }

    void closeSpan(QString &out, const Token &token)
    {
        // A closing tag that matches no opened span, as in a piece cut from a longer text, is
        // copied unchanged.
        if (m_openSpans.isEmpty()) {
            appendRange(out, m_html, token.start, token.end);
            return;
        }
        // Each opened span has left an entry, even one that was not altered, so the last entry
        // belongs to this closing tag.
        const OpenSpan span = m_openSpans.takeLast();
        if (!span.dropClose)
            appendRange(out, m_html, token.start, token.end);
        appendClosingTags(out, span.simpleTags);
    }

    const QString &m_html;
    const bool m_strong;
    int m_linkLooksToStrip = 0;
    QVector<OpenSpan> m_openSpans;
};

} // namespace

QString &optimizeHtml(QString &html, int mode)
{
    // Any other mode leaves the text as it is. The string is changed in place, and the returned
    // reference is the same string.
    if (mode != OptimizeStandard && mode != OptimizeStrong)
        return html;
    // TagPasses keeps a reference to its input, so the text with headings needs a variable of its
    // own while the result goes into html.
    const QString withHeadings = convertHeadings(html);
    html = TagPasses(withHeadings, mode).run();
    return html;
}

QString simplifyHtml(QString html, int mode, bool wholeText)
{
    // Done here as well as in the walk over the tags, so the markers also go in a mode that does
    // not optimize.
    html.remove(startFragmentMarker);
    html.remove(endFragmentMarker);
    if (!wholeText) {
        // Each search depends on the one before, and a missing part gives -1, which leaves the
        // text whole. In <body>Hi</body> the opening tag ends at 5 and the closing tag starts at
        // 8, so two characters from 6 are kept. Taking the last closing tag keeps everything in
        // between.
        const int open = html.indexOf(bodyOpen, 0, Qt::CaseInsensitive);
        const int openEnd = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
        const int close = openEnd < 0 ? -1 : html.lastIndexOf(bodyClose, -1, Qt::CaseInsensitive);
        if (close > openEnd)
            html = html.mid(openEnd + 1, close - openEnd - 1);
    }
    optimizeHtml(html, mode);
    // Qt starts a new line after its body tag, and the cut leaves that line break in front. Just
    // one is removed; further ones stay.
    if (html.startsWith(QLatin1Char('\n')))
        html.remove(0, 1);
    return html;
}
