#include "texttohtml.h"

#include <QColor>
#include <QStringList>

namespace {

const QString plainParagraph = QStringLiteral("<p >");
const QString colouredParagraph = QStringLiteral("<p style=\" margin-top:%1px; margin-bottom:%2px; %3\">");
const QString paragraphBackground = QStringLiteral(" background-color: %1;");
const QString lineBreakTag = QStringLiteral("<br>");
const QString whiteHex = QStringLiteral("#ffffff");
const QChar lineFeed = QLatin1Char('\n');
const QChar blank = QLatin1Char(' ');

// The margin Qt gives a default paragraph until the rich editor has measured it.
const int defaultParagraphMargin = 12;

QString paragraphTag(const QColor &background, int margin)
{
    const QString hex = colorToHex(background);
    if (hex == whiteHex)
        return plainParagraph;
    return colouredParagraph.arg(margin).arg(margin).arg(paragraphBackground.arg(hex));
}

// Only the characters that would otherwise be read as markup.
QString escapeMarkup(const QString &text)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '&':
            result += QLatin1String("&amp;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

} // namespace

// The settings' substitution table and the automatic links are not applied
// yet: only the characters that would be read as markup are escaped.
QString textToHtml(const QString &text, const Settings *, int linesPerParagraph, bool makeParagraphs,
                   const QColor &background, int margin)
{
    const QString html = escapeMarkup(text);
    if (!makeParagraphs)
        return html;
    return textToParagraphs(html, linesPerParagraph, background, margin);
}

QString textToParagraphs(const QString &text, int linesPerParagraph, const QColor &background, int margin)
{
    if (text.isEmpty())
        return QString();
    if (margin < 0)
        margin = defaultParagraphMargin;
    const QString tag = paragraphTag(background, margin);
    QString body = tag + text;
    if (linesPerParagraph < 0)
        return body.replace(lineFeed, lineBreakTag);
    if (linesPerParagraph == 0)
        return body.replace(lineFeed, lineFeed + tag);

    const QStringList parts = body.split(lineFeed);
    if (parts.size() == 1)
        return body;
    QString result = parts.first();
    result.reserve(body.size() + parts.size() * tag.size());
    // A paragraph just opened by an empty line, still without text.
    bool fresh = parts.first() == tag;
    int breaks = 0;
    for (int i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (!part.isEmpty()) {
            if (breaks >= linesPerParagraph) {
                result += lineFeed + tag + part;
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
            result += lineFeed + tag;
            fresh = true;
            breaks = 0;
        }
    }
    return result;
}

QString plainParagraphTag()
{
    return plainParagraph;
}

QString colorToHex(const QColor &color)
{
    return QStringLiteral("#%1").arg(color.rgb() & 0xffffffu, 6, 16, QLatin1Char('0'));
}
