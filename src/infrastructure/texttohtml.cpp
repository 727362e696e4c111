/*
 * Turns text into HTML in passes over whole strings: the pairs of the substitution table, links
 * for addresses, then paragraph tags. textToHtml runs them in that order, each on the result of
 * the one before, and the two later passes find their places by the blanks and line feeds still
 * standing in the text. The passes keep no state between calls, and the table is read from the
 * settings anew each time. The picture paths are separate: they come from the window's data file
 * and take no part in the text passes.
 */
#include "texttohtml.h"

#include "applicationservices.h"
#include "editorservices.h"
#include "settings.h"
#include "stringtree.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVector>

namespace {

const QString plainParagraph = QStringLiteral("<p >");
const QString colouredParagraph = QStringLiteral("<p style=\" margin-top:%1px; margin-bottom:%2px; %3\">");
const QString paragraphBackground = QStringLiteral(" background-color: %1;");
const QString keptBlanks = QStringLiteral(" white-space:pre-wrap;");
// Must stand after keptBlanks: these constants are initialised in the order they are written, and
// this one copies that value.
const QString blankKeepingParagraph = QStringLiteral("<p style=\"") + keptBlanks + QStringLiteral("\">");
const QString lineBreakTag = QStringLiteral("<br>");
const QString whiteHex = QStringLiteral("#ffffff");
const QString relativeBasePath = QStringLiteral("./");
const QChar lineFeed = QLatin1Char('\n');
const QChar blank = QLatin1Char(' ');
const QChar slash = QLatin1Char('/');

const char *const linkPrefixes[] = {"http://", "https://", "ftp://", "www.", "file://"};
const QString linkOpen = QStringLiteral("<a href=\"");
const QString linkMiddle = QStringLiteral("\">");
const QString linkClose = QStringLiteral("</a>");
const QString unsafeInLinkTarget = QStringLiteral("\"'<>`");

// Decides both where a linked word may begin and where it ends. Punctuation is no break, so a
// comma or a closing parenthesis right after an address becomes part of its link.
bool isLinkBreak(QChar c)
{
    switch (c.unicode()) {
    case '\t':
    case '\n':
    case ' ':
    case 0x00a0:
        return true;
    default:
        return false;
    }
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A character reference ("&amp;", "&#34;", "&#x22;") begins at the "&" at position.
bool isEntityAt(const QString &text, int position)
{
    int i = position + 1;
    const int size = text.size();
    if (i < size && text.at(i) == QLatin1Char('#')) {
        ++i;
        bool hex = false;
        if (i < size && (text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
            hex = true;
            ++i;
        }
        const int digits = i;
        while (i < size && (hex ? isHexDigit(text.at(i)) : isAsciiDigit(text.at(i))))
            ++i;
        // At least one digit and the closing ";" are needed: "&#34;" passes, while "&#;" and
        // "&#34" do not, so linkLabel escapes their "&".
        return i > digits && i < size && text.at(i) == QLatin1Char(';');
    }
    // A name starts with a letter and may go on with digits, as in "&frac12;". It is not looked up
    // in a list: letters and digits closed by ";" are enough.
    if (i >= size || !isAsciiLetter(text.at(i)))
        return false;
    while (i < size && (isAsciiLetter(text.at(i)) || isAsciiDigit(text.at(i))))
        ++i;
    return i < size && text.at(i) == QLatin1Char(';');
}

// The word as the target of a link: the characters that could end the
// attribute or open a tag are percent-encoded. Entities stay as they are.
QString linkTarget(const QString &word)
{
    QString target;
    target.reserve(word.size());
    for (const QChar c : word) {
        // The five characters have codes from 0x22 to 0x60, so the number comes out as two digits
        // without padding: a double quote gives %22, "<" gives %3C. A character below 0x10 would
        // need a leading zero.
        if (unsafeInLinkTarget.contains(c))
            target += QLatin1Char('%') + QString::number(c.unicode(), 16).toUpper();
        else
            target += c;
    }
    return target;
}

// The word as the label of a link: raw markup characters become entities,
// entities that the substitution table made stay.
QString linkLabel(const QString &word)
{
    QString label;
    label.reserve(word.size());
    for (int i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        // The entity test keeps "a&amp;b" as it is, where escaping every "&" would show the reader
        // "&amp;"; a bare "a&b" becomes "a&amp;b".
        if (c == QLatin1Char('<'))
            label += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            label += QLatin1String("&gt;");
        else if (c == QLatin1Char('&') && !isEntityAt(word, i))
            label += QLatin1String("&amp;");
        else
            label += c;
    }
    return label;
}

struct Substitution
{
    QString source;
    QString target;
};

QVector<Substitution> substitutionPairs(const Settings *settings)
{
    QVector<Substitution> pairs;
    const StringTree *list = settings ? settings->listValue(sidSaveToHTMLAutoSubst) : nullptr;
    if (!list || !list->firstChild())
        return pairs;
    // The pairs hang below the list's first child, not below its top node; name is the source and
    // text the target.
    for (const StringTree *pair = list->firstChild()->firstChild(); pair; pair = pair->nextSibling()) {
        // An empty source would match at every position and move applyHtmlSubstitution forward by
        // nothing, so its loop would never end. An empty target is allowed and deletes the source.
        if (!pair->name.isEmpty())
            pairs.append({pair->name, pair->text});
    }
    return pairs;
}

QString paragraphTag(const QColor &background, int margin, bool keepBlanks)
{
    const QString hex = colorToHex(background);
    // Relies on colorToHex giving lower-case digits. On white the margin is dropped too, not just
    // the background.
    if (hex == whiteHex)
        return keepBlanks ? blankKeepingParagraph : plainParagraph;
    return colouredParagraph.arg(margin).arg(margin).arg(paragraphBackground.arg(hex)
                                                          + (keepBlanks ? keptBlanks : QString()));
}

// The folder of the window's data file; "" without a window or for a document never saved.
QString documentFolder(const MainWindowHost *window)
{
    const QString dataFile = window ? window->dataFilePath() : QString();
    if (dataFile.isEmpty())
        return QString();
    const QDir folder = QFileInfo(dataFile).absoluteDir();
    const QString canonical = folder.canonicalPath();
    // A folder that is gone has no canonical path; its absolute one still
    // names where the pictures were.
    return canonical.isEmpty() ? folder.absolutePath() : canonical;
}

} // namespace

QString htmlDocumentHeader()
{
    // The style in the header keeps runs of blanks in paragraphs and list items, so text under it
    // needs no blank-keeping tags of its own.
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
                          "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
                          "<html><head><meta name=\"qrichtext\" content=\"1\" />\n") +
           QLatin1String(htmlParagraphStyle) + QStringLiteral("</head>\n");
}

QString textToHtml(const QString &text, const Settings *settings, int linesPerParagraph, bool makeParagraphs,
                   const QColor &background, int margin)
{
    // Substitution first, so that the links and paragraph tags made after it
    // are not rewritten. A caller without settings (the System log) has no
    // table at all and still gives plain text: its markup characters become
    // the entities that the factory table would make.
    const QString substituted = settings ? applyHtmlSubstitution(text, settings) : text.toHtmlEscaped();
    // Links must come before paragraphs: behind a paragraph tag an address would follow ">"
    // instead of a break and would not be linked.
    const QString html = autoLinkUrls(substituted);
    if (!makeParagraphs)
        return html;
    return textToParagraphs(html, linesPerParagraph, background, margin);
}

QString applyHtmlSubstitution(const QString &text, const Settings *settings)
{
    const QVector<Substitution> pairs = substitutionPairs(settings);
    if (pairs.isEmpty())
        return text;
    QString result;
    result.reserve(text.size() + text.size() / 8);
    const QStringView view(text);
    int copied = 0;
    for (int position = 0; position < text.size();) {
        const Substitution *match = nullptr;
        // The first match in table order wins, not the longest: with "-" listed before "->", the
        // longer source is never reached.
        for (const Substitution &pair : pairs) {
            if (view.mid(position).startsWith(pair.source, Qt::CaseInsensitive)) {
                match = &pair;
                break;
            }
        }
        if (!match) {
            ++position;
            continue;
        }
        // Unmatched text is copied in one run. With "<" to "&lt;", "a<b" matches at 1: "a" and the
        // target are added, copied becomes 2, and the "b" follows after the loop.
        result += view.mid(copied, position - copied);
        result += match->target;
        position += match->source.size();
        copied = position;
    }
    result += view.mid(copied);
    return result;
}

QString autoLinkUrls(const QString &text)
{
    QString result = text;
    for (const char *prefix : linkPrefixes)
        result = autoLinkPrefix(result, QLatin1String(prefix));
    return result;
}

QString autoLinkPrefix(const QString &text, const QString &prefix)
{
    if (prefix.isEmpty())
        return text;
    const int size = text.size();
    QString result;
    int copied = 0;
    int search = 0;
    for (;;) {
        const int at = text.indexOf(prefix, search);
        if (at < 0)
            break;
        if (at > 0 && !isLinkBreak(text.at(at - 1))) {
            search = at + 1;
            continue;
        }
        if (result.isEmpty())
            result.reserve(size + size / 4);
        result += QStringView(text).mid(copied, at - copied);
        int end = at;
        while (end < size && !isLinkBreak(text.at(end)))
            ++end;
        const QString word = text.mid(at, end - at);
        result += linkOpen + linkTarget(word) + linkMiddle + linkLabel(word) + linkClose;
        // The break is copied unchanged and stepped over. It still counts as the start of the next
        // word, since the test above looks in text, not in result.
        if (end < size)
            result += text.at(end++);
        copied = search = end;
    }
    // A link ends beyond position 0, so copied is still 0 only when none was made.
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

QString textToParagraphs(const QString &text, int linesPerParagraph, const QColor &background, int margin,
                         bool keepBlanks)
{
    if (text.isEmpty())
        return QString();
    if (margin < 0)
        margin = defaultParagraphMargin();
    const QString tag = paragraphTag(background, margin, keepBlanks);
    // Where blanks are kept, a line feed between the paragraphs would be
    // one more line.
    const QString nextParagraph = keepBlanks ? tag : lineFeed + tag;
    // The tag holds no line feed, so the replacements and the split below meet only those of the
    // text.
    QString body = tag + text;
    if (linesPerParagraph < 0)
        return body.replace(lineFeed, lineBreakTag);
    if (linesPerParagraph == 0)
        return body.replace(lineFeed, nextParagraph);

    const QStringList parts = body.split(lineFeed);
    if (parts.size() == 1)
        return body;
    QString result = parts.first();
    result.reserve(body.size() + parts.size() * tag.size());
    // A paragraph just opened by an empty line, still without text.
    bool fresh = parts.first() == tag;
    // Counts the line breaks within the current paragraph. It is 0 whenever fresh is true, and the
    // limit is at least 1 here, so a fresh paragraph is never full.
    int breaks = 0;
    for (int i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (!part.isEmpty()) {
            // With a limit of 1, the lines a, b, c give a and b joined by a break, which brings
            // breaks to 1, and then c in a new paragraph.
            if (breaks >= linesPerParagraph) {
                result += nextParagraph + part;
                breaks = 0;
            } else if (fresh) {
                result += part;
                fresh = false;
            } else {
                result += lineBreakTag + part;
                ++breaks;
            }
        } else if (breaks < linesPerParagraph && fresh) {
            // Keeps the fresh paragraph from being empty.
            result += blank;
            fresh = false;
            ++breaks;
        } else {
            // An empty line ends the paragraph whatever its count: a, an empty line and b give two
            // paragraphs, b following the tag opened here without a line break.
            result += nextParagraph;
            fresh = true;
            breaks = 0;
        }
    }
    return result;
}

QString colorToHex(const QColor &color)
{
    // The mask drops the alpha byte, which would make eight digits; the padding keeps leading
    // zeros, so pure blue is "#0000ff".
    return QStringLiteral("#%1").arg(color.rgb() & 0xffffffu, 6, 16, QLatin1Char('0'));
}

QString documentBasePath(const MainWindowHost *window, bool absolute)
{
    if (!absolute)
        return relativeBasePath;
    QString folder = documentFolder(window);
    // Without a saved document the pictures are taken from the home folder:
    // a bare "/" would make the sources protocol-relative URLs ("//name").
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The root folder already ends with a slash and must not get a second one.
    if (!folder.endsWith(slash))
        folder += slash;
    return folder;
}

// The quote of the source attribute is left open: the caller adds the picture's name, the closing
// quote and the end of the tag.
QString imgSrcPrefix(const MainWindowHost *window, bool absolute)
{
    return QLatin1String(htmlImgSrcPrefix) + documentBasePath(window, absolute);
}
