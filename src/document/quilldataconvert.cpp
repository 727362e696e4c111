// Conversions of theme texts for the data-file writer and reader: any text
// kind to an HTML fragment, the removal of hidden parts, old paragraph
// formatting to HTML, and the table-header line. They change nothing.

#include "quilldata.h"

#include "datafileformat.h"
#include "diagnostics.h"
#include "exporthtml.h"
#include "stringtree.h"
#include "tabletext.h"
#include "textutils.h"
#include "texttohtml.h"

#include <QColor>
#include <QTextDocument>

#include <memory>

namespace {

// The exports and the writer depend on these pieces as they are.
const char textCellStart[] = "<table><tr><td>\n";
const char textCellEnd[] = "</td></tr></table>\n";
const char tableStart[] = "<table border=\"1\">\n";
const char tableRowStart[] = "<tr><td>";
const char tableCellBreak[] = "</td><td>";
const char tableRowEnd[] = "</td></tr>\n";
const char tableEnd[] = "</table>\n";
const char pageStart[] = "<html>\n";
const char pageEnd[] = "\n</html>";
const char emptyParagraph[] = "<p>&nbsp;</p>";
const char hiddenOpen[] = "<hidden>";
const char hiddenClose[] = "</hidden>";

// Text turned into HTML here: one paragraph per 20 lines.
const int linesPerParagraph = 20;

// The bits of ThemeTag::format.
const int formatUnderline = 1;
const int formatBold = 2;
const int formatItalic = 4;

QString plainTextToHtml(const QString &text, const Settings *settings)
{
    return textToHtml(text, settings, linesPerParagraph, true, QColor(Qt::white), -1);
}

// A table row of cells that come from the user's text, so they are escaped.
QString tableRow(const QStringList &cells)
{
    QStringList escaped;
    escaped.reserve(cells.size());
    for (const QString &cell : cells)
        escaped.append(cell.toHtmlEscaped());
    return QLatin1String(tableRowStart) + escaped.join(QLatin1String(tableCellBreak)) + QLatin1String(tableRowEnd);
}

QString alignmentAttribute(int align)
{
    switch (align) {
    case 1:
        return QStringLiteral("right");
    case 3:
        return QStringLiteral("center");
    case 4:
        return QStringLiteral("justify");
    default:
        return QString();
    }
}

QString colourDigits(QRgb rgb)
{
    return QStringLiteral("%1").arg(rgbWithoutAlpha(rgb), 6, 16, QLatin1Char('0'));
}

} // namespace

QString QuillData::convertAnyTypeToHTML(QuillItem *theme, const QString &text, int flags)
{
    if (text.isEmpty())
        return text;
    QString html;
    switch (getThemeType(theme)) {
    case TextPlain:
        html = plainTextToHtml(text, m_settings);
        break;
    case TextRich:
    case TextHtml:
        if (Qt::mightBeRichText(text))
            html = htmlForExport(text, m_settings, flags & WriteIntegratePictures, mainWindow());
        else
            html = plainTextToHtml(text, m_settings);
        break;
    case TextTable: {
        QStringList titles;
        tableHeaderColumnsOf(titles, theme);
        QList<QStringList> rows;
        QList<int> widths;
        tableTextToRows(text, rows, titles, widths);
        QString table = QLatin1String(tableStart) + tableRow(titles);
        for (const QStringList &row : qAsConst(rows))
            table += tableRow(row);
        return table + QLatin1String(tableEnd);
    }
    default:
        assertReport(false, 18010, QStringLiteral("convertAnyTypeToHTML"));
        break;
    }
    return QLatin1String(textCellStart) + html + QLatin1String(textCellEnd);
}

QString QuillData::removeHiddenParts(const QString &text)
{
    const QLatin1String open(hiddenOpen);
    const QLatin1String close(hiddenClose);
    int openAt = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (openAt < 0)
        return text;
    QString result = text.left(openAt);
    // Hidden parts do not nest: the first closing tag after an opening one ends it.
    for (;;) {
        const int closeAt = text.indexOf(close, openAt, Qt::CaseInsensitive);
        if (closeAt < 0)
            return result;
        const int shownFrom = closeAt + close.size();
        openAt = text.indexOf(open, closeAt, Qt::CaseInsensitive);
        if (openAt < 0)
            return result + text.midRef(shownFrom);
        result += text.midRef(shownFrom, openAt - shownFrom);
    }
}

QString QuillData::formattedTextToHtml(const QString &text, const ThemeTag &tag) const
{
    if (!tag.hasFormatting())
        return text;
    const QString align = alignmentAttribute(tag.align);
    QString opening = align.isEmpty() ? QStringLiteral("<p>") : QStringLiteral("<p align=\"%1\">").arg(align);
    QString closing = QStringLiteral("</p>");
    const bool colour = tag.colour != ThemeTag::defaultColour;
    const bool background = tag.background != ThemeTag::defaultBackground;
    if (colour || background) {
        QStringList style;
        if (colour)
            style.append(QStringLiteral("color:#%1;").arg(colourDigits(tag.colour)));
        if (background)
            style.append(QStringLiteral("background:#%1;").arg(colourDigits(tag.background)));
        opening += QStringLiteral("<span style=\"%1\">").arg(style.join(QLatin1Char(' ')));
        closing.prepend(QStringLiteral("</span>"));
    }
    const struct
    {
        int bit;
        const char *open;
        const char *close;
    } formats[] = {{formatUnderline, "<u>", "</u>"}, {formatBold, "<b>", "</b>"}, {formatItalic, "<i>", "</i>"}};
    for (const auto &format : formats) {
        if (tag.format & format.bit) {
            opening += QLatin1String(format.open);
            closing.prepend(QLatin1String(format.close));
        }
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line feed ends the last line; it starts no empty one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QStringList paragraphs;
    paragraphs.reserve(lines.size());
    for (const QString &line : qAsConst(lines)) {
        paragraphs.append(line.isEmpty() ? QString::fromLatin1(emptyParagraph)
                                         : opening + plainTextToHtml(line, m_settings) + closing);
    }
    return QLatin1String(pageStart) + paragraphs.join(QLatin1Char('\n')) + QLatin1String(pageEnd);
}

QString QuillData::tableHeadersText(const QStringList &names) const
{
    if (names.isEmpty())
        return QString();
    StringTree root;
    StringTree *sets = root.newChild();
    // Each set goes to the front, so the sets stand in the reverse order of the names.
    for (const QString &name : names) {
        if (const StringTree *set = findTableHeader(name))
            set->copyTo(sets->newChild());
    }
    return stringTreeToText(&root);
}
