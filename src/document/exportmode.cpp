#include "exportmode.h"

#include "datafileformat.h"
#include "foreignhtml.h"
#include "quilldata.h"
#include "quillitem.h"
#include "settings.h"
#include "texttohtml.h"

#include <QColor>
#include <QRegularExpression>

namespace {

// The pieces of the HTML page; exported pages are compared with them as they are.
const char pageStartForm[] = "<HTML>\n%1<BODY>\n";
const char headStart[] = "<head>\n";
const char metaLinesForm[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">\n"
                             "<meta name=\"viewport\" content=\"width=device-width\">\n";
const char headEnd[] = "</head>";
const char headingStart[] = "<H1 align=\"center\"><a name=\"";
const char headingName[] = "\">";
const char headingEnd[] = "</a></H1>";
const char anchorStart[] = "<a href=\"#";
const char anchorLabelStart[] = "\"><b>";
const char anchorLabelEnd[] = "</b></a>";
const char italicStart[] = "<i>";
const char italicEnd[] = "</i>";
const char paragraphStart[] = "<p>";
const char paragraphEnd[] = "</p>";

// The value of setting htmlCharset that stands for the data character set,
// and that character set for a document without settings.
const char defaultHtmlCharset[] = "default";
const char dataCharsetWithoutSettings[] = "Windows-1251";
// Names go through the text-to-HTML with these lines per paragraph, but without paragraphs.
const int nameLinesPerParagraph = 20;

// The Palm MIME text: its head before the parts of each start theme, and the head of each part.
const char palmMimeHead[] = "MIME-Version: 1.0\nContent-type: multipart/mixed; boundary=\"simple boundary\"\n\n";
const char palmPartHead[] = "--simple boundary\nContent-Type: Text/plain; charset=ISO-8859-1\n\n";

// A charset that a document brings goes into the page only when it cannot break the tag.
bool isSafeCharsetName(const QString &name)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._:-]+$"));
    return safe.match(name).hasMatch();
}

// A release copy, which keeps no tree: every theme is numbered for the
// export, and a link stands as a reference to its mark.
class ReleaseCopyMode : public ExportMode
{
public:
    ReleaseCopyMode(QuillData *document, int flags)
        : m_doc(document)
        , m_flags(flags)
    {
    }

    QString startThemeHead(QuillItem *) override
    {
        m_doc->numberThemesForExport(m_flags & WriteResolveLinks);
        return QString();
    }

    QString linkLine(QuillItem *link, QuillItem *start) override
    {
        QuillItem *mark = m_doc->findMark(link);
        // Only a mark that the output holds has an anchor to point at.
        if (!mark || mark == link || !start || !start->isAncestorOf(mark))
            return QString();
        return QLatin1String(anchorStart) + QString::number(mark->getInt(QuillItem::colExportSequence))
               + QLatin1String(anchorLabelStart) + QLatin1String(italicStart)
               + nameToHtml(link->getText(QuillItem::colName)) + QLatin1String(italicEnd)
               + QLatin1String(anchorLabelEnd);
    }

protected:
    QString nameToHtml(const QString &name) const
    {
        return textToHtml(name, m_doc->settings(), nameLinesPerParagraph, false, QColor(Qt::white), -1);
    }

    QuillData *m_doc;
    int m_flags;
};

// The HTML page: one heading per theme, with the tree an outline number and
// an index of the children, and the texts converted to HTML.
class HtmlExportMode : public ReleaseCopyMode
{
public:
    HtmlExportMode(QuillData *document, int flags)
        : ReleaseCopyMode(document, flags)
        , m_withTree(!(flags & WriteWithoutTree))
    {
    }

    QString pageStart() override
    {
        const QString charset = pageCharset();
        QString head = QLatin1String(headStart);
        if (!charset.isEmpty())
            head += QString::fromLatin1(metaLinesForm).arg(charset);
        head += QLatin1String(htmlParagraphStyle) + QLatin1String(headEnd);
        return QString::fromLatin1(pageStartForm).arg(head);
    }

    QString heading(QuillItem *theme, const QString &name, QuillItem *start) override
    {
        QString text = QLatin1String(headingStart) + QString::number(theme->getInt(QuillItem::colExportSequence))
                       + QLatin1String(headingName);
        if (m_withTree)
            text += m_doc->outlineNumber(theme, start) + QLatin1Char(' ');
        return text + nameToHtml(name) + QLatin1String(headingEnd);
    }

    QString recordParts(QuillItem *theme, const QString &firstLine, QuillItem *start) override
    {
        if (firstLine.isNull() || !m_withTree)
            return firstLine;
        QString index;
        QuillItem *mark = m_doc->findMark(theme);
        // The themes of an open encrypted branch stand in its coded block, not in the page.
        const bool openCoded = mark && mark->isCoded() && !m_doc->isClosedCodedTheme(mark);
        if (!openCoded)
            m_doc->contentsHtml((m_flags & WriteResolveLinks) ? mark : theme, index, start);
        return QLatin1String(paragraphStart) + firstLine + index + QLatin1String(paragraphEnd);
    }

    QString convertText(QuillItem *theme, const QString &text) override
    {
        // A whole HTML page of its own would open a second page inside this one.
        const QString own = m_doc->getThemeType(theme) == TextHtml ? extractHtmlFragment(text) : text;
        return m_doc->convertAnyTypeToHTML(theme, own, m_flags);
    }

private:
    QString pageCharset() const
    {
        const Settings *settings = m_doc->settings();
        QString charset = settings ? settings->sValue(sidhtmlCharset) : QLatin1String(defaultHtmlCharset);
        if (charset == QLatin1String(defaultHtmlCharset))
            charset = settings ? settings->sValue(sidmnDataLocale) : QLatin1String(dataCharsetWithoutSettings);
        return isSafeCharsetName(charset) ? charset : QString();
    }

    bool m_withTree;
};

// The Palm MIME text: each start theme opens a multipart text, each record is a part.
class PalmExportMode : public ExportMode
{
public:
    QString startThemeHead(QuillItem *) override { return QLatin1String(palmMimeHead); }
    QString partPrefix() override { return QLatin1String(palmPartHead); }
};

} // namespace

ExportMode::~ExportMode() = default;

QString ExportMode::pageStart()
{
    return QString();
}

QString ExportMode::startThemeHead(QuillItem *)
{
    return QString();
}

QString ExportMode::linkLine(QuillItem *, QuillItem *)
{
    return QString();
}

QString ExportMode::heading(QuillItem *, const QString &name, QuillItem *)
{
    return name;
}

QString ExportMode::recordParts(QuillItem *, const QString &firstLine, QuillItem *)
{
    return firstLine;
}

QString ExportMode::convertText(QuillItem *, const QString &text)
{
    return text;
}

QString ExportMode::partPrefix()
{
    return QString();
}

std::unique_ptr<ExportMode> createExportMode(QuillData *document, int flags)
{
    if (flags & WriteHtml)
        return std::make_unique<HtmlExportMode>(document, flags);
    if (flags & WritePalm)
        return std::make_unique<PalmExportMode>();
    if (flags & WriteWithoutTree)
        return std::make_unique<ReleaseCopyMode>(document, flags);
    return nullptr;
}
