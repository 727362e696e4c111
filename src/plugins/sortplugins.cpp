/*
 * Sorts the lines of a text, or the children of a theme, when the matching plug-in is run through
 * process(). For text, process() picks plain or rich sorting by the theme's type and by the look
 * of the text, and returns the new text. For children it changes the tree in place and returns a
 * null string. The text sorts share one case-insensitive comparison and are stable, while the
 * order of the children comes from QuillData::sortChildren().
 */
#include "sortplugins.h"

#include "foreignhtml.h"
#include "quilldata.h"
#include "quillitem.h"
#include "stringlist.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <vector>

namespace {

const QString lineFeed = QStringLiteral("\n");

// Compares by character code after folding case, not by the rules of a language: "10" comes before
// "9", and "Zebra" before a word that starts with an umlaut. It must stay a strict "less", as
// std::stable_sort requires.
bool lessIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Empty, or only the carriage return of a CRLF line end.
bool isEmptyLine(const QString &line)
{
    return line.isEmpty() || line == QLatin1String("\r");
}

} // namespace

void sortLinesStable(QStringList &lines)
{
    std::stable_sort(lines.begin(), lines.end(), lessIgnoringCase);
}

plSimpleSort::plSimpleSort()
    : Plugin(QStringLiteral("plSimpleSort"), QStringLiteral(":/SimpleSort"))
{
    setKinds(TextPlain | TextRich);
    describe(tr("Simple Sorting"), tr("Sorting"), tr("Ascending sort lines"), QStringLiteral("S"),
             tr("It split the text to strings by End Of Line symbols and sorting strings ascending without case "
                "sensitive. It deletes empty strings."));
}

QString plSimpleSort::process(QString text, QWidget *, QuillItem *theme)
{
    QuillData *doc = theme ? theme->owner() : nullptr;
    if (!doc)
        return QLatin1String("");
    // Both tests are needed: a theme that is not plain may still hold text without markup, and
    // that is sorted by lines as well.
    if (doc->getThemeType(theme) != TextPlain && Qt::mightBeRichText(text))
        return sortRich(text);
    return sortPlain(text);
}

// Splits at line feeds, drops the empty lines, sorts, and ends each remaining line with a line
// feed, the last one too. "pear\n\nApple\nfig" becomes "Apple\nfig\npear\n". A carriage return
// stays at the end of its line and moves with it.
QString plSimpleSort::sortPlain(const QString &text)
{
    StringList pieces;
    pieces.split(text, lineFeed);
    QStringList lines;
    lines.reserve(pieces.count());
    for (int i = 0; i < pieces.count(); ++i) {
        if (!isEmptyLine(pieces.at(i)))
            lines.append(pieces.at(i));
    }
    sortLinesStable(lines);
    QString result(QLatin1String(""));
    for (const QString &line : qAsConst(lines)) {
        result += line;
        result += lineFeed;
    }
    return result;
}

QString plSimpleSort::sortRich(const QString &html)
{
    // The plain text to sort by and the formatted form to put out, kept together so that sorting
    // moves both.
    struct Paragraph
    {
        QString key;
        QString html;
    };
    QTextDocument document;
    document.setHtml(html);
    std::vector<Paragraph> paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(&document);
        cursor.setPosition(block.position());
        // A block's length counts its closing separator, so one is taken off to select the text
        // alone. A block at 10 with length 6 is selected from 10 to 15.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        paragraphs.push_back({block.text(), QTextDocumentFragment(cursor).toHtml()});
    }
    // By the text alone, so that a paragraph never sorts after a longer one it begins;
    // equal texts keep their order.
    std::stable_sort(paragraphs.begin(), paragraphs.end(),
                     [](const Paragraph &a, const Paragraph &b) { return lessIgnoringCase(a.key, b.key); });
    QString result(QLatin1String(""));
    // toHtml() wraps every piece in a complete HTML document, so just the fragment is taken from
    // each before they are joined.
    for (const Paragraph &paragraph : paragraphs)
        result += extractHtmlFragment(paragraph.html);
    return result;
}

SortChildrenPlugin::SortChildrenPlugin(const QString &objectName, const QString &iconResource, bool ascending)
    : Plugin(objectName, iconResource)
    , m_ascending(ascending)
{
    setKinds(allThemeKinds());
    setRefusal(Refusal::SelectionAndNewTheme);
}

QString SortChildrenPlugin::process(QString, QWidget *, QuillItem *theme)
{
    QuillData *doc = theme ? theme->owner() : nullptr;
    if (!doc)
        return QString();
    // The sort stands between the begin and end calls, so both must stay paired around any further
    // change to the tree. The text passed in is not used.
    doc->beginEditTree();
    doc->sortChildren(theme, m_ascending);
    doc->endEditTree(true);
    return QString();
}

plSortChild::plSortChild()
    : SortChildrenPlugin(QStringLiteral("plSortChild"), QStringLiteral(":/SortChildren"), true)
{
    describe(tr("Sort Children of Theme"), tr("Sorting"), tr("Ascending sort the children of theme"),
             QStringLiteral("Ctrl+S"), tr("\tIt sorts all direct subthemes ascending by names of themes without case "
                                          "sensitive."));
}

plSortChildRev::plSortChildRev()
    : SortChildrenPlugin(QStringLiteral("plSortChildRev"), QStringLiteral(":/SortChildrenRev"), false)
{
    describe(tr("Reverse Sorting of Children of a Theme"), tr("Sorting Rev"), tr("Descending sort the children of "
                                                                                 "theme"),
             QStringLiteral("Ctrl+Alt+S"), tr("\tIt sorts all direct subthemes descending by names of themes without "
                                              "case sensitive."));
}
