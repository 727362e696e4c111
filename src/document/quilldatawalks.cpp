// Walks of the tree and what they tell about a branch: its size, its lost
// link data, its newest theme, its encrypted roots and table headers, its
// whole text, the export numbering and the HTML list of contents.

#include "quilldata.h"

#include "codeunitscan.h"
#include "diagnostics.h"
#include "textutils.h"
#include "texttohtml.h"

#include <QColor>

#include <utility>

namespace {

// The pieces of one line of the HTML list of contents; the exports depend on them.
const char contentsLineStart[] = "<br>";
const char contentsAnchorStart[] = "<a href=\"#";
const char contentsAnchorEnd[] = "\">";
const char contentsNumberedName[] = "%1. %2";
const char contentsLinkForm[] = "<i>%1L. %2</i>";

// Names go through the text-to-HTML with these lines per paragraph, but without paragraphs.
const int contentsLinesPerParagraph = 20;

// The theme after the branch of node in a depth-first walk of top; null at
// the end of top. Used to step over a link's branch.
QuillItem *nextAfterBranch(const QuillItem *node, const QuillItem *top)
{
    while (node && node != top && !node->nextSibling())
        node = node->parent();
    return node && node != top ? node->nextSibling() : nullptr;
}

} // namespace

void QuillData::walkTree(QuillItem *start, int mode, const Visitor &visitor)
{
    if (!visitor)
        return;
    visitor(nullptr, WalkStart);
    if (!start)
        start = m_root;
    if (!start)
        return;
    if (start->isLink() && (mode & WalkLinkStartAlone)) {
        visitor(start, WalkLink);
        return;
    }
    QuillItem *top = findMark(start);
    if (!top)
        return;
    visitor(top, WalkTheme);
    for (QuillItem *node = top->firstChild(); node;) {
        if (node->isLink()) {
            visitor(node, WalkLink);
            node = nextAfterBranch(node, top);
        } else {
            visitor(node, WalkTheme);
            node = node->nextInBranch(top);
        }
    }
}

template <typename Positions>
void QuillData::setPositionsOfBranch(QuillItem *branch, Positions positions)
{
    // The themes walkTree visits as themes, without a call for each: a load
    // of many themes ends here.
    QuillItem *top = findMark(branch ? branch : m_root);
    if (!top)
        return;
    beginEditTree();
    beginUndoSeries();
    for (QuillItem *node = top; node;) {
        if (node != top && node->isLink()) {
            node = nextAfterBranch(node, top);
            continue;
        }
        const auto [cursor, scroll] = positions(node);
        if (node->getInt(QuillItem::colCursorPosition) != cursor)
            node->setInt(QuillItem::colCursorPosition, cursor);
        if (node->getInt(QuillItem::colScrollPosition) != scroll)
            node->setInt(QuillItem::colScrollPosition, scroll);
        node = node->nextInBranch(top);
    }
    endUndoSeries();
    endEditTree(true);
}

void QuillData::resetPositions(QuillItem *branch)
{
    setPositionsOfBranch(branch, [](const QuillItem *) { return std::make_pair(0, 0); });
}

void QuillData::placePositionsAtEnd(QuillItem *branch)
{
    setPositionsOfBranch(branch, [](const QuillItem *theme) {
        return std::make_pair(theme->getText(QuillItem::colText).size(), -1);
    });
}

void QuillData::clearVisualItems()
{
    if (!m_root)
        return;
    beginEditTree();
    // Every row pointer goes, also those of themes a link hides: none may outlive its row.
    for (QuillItem *node = m_root; node; node = node->nextInBranch(m_root))
        node->setVisualItem(nullptr);
    endEditTree(false);
}

void QuillData::countForStatistics(BranchStatistics &statistics, QuillItem *theme, int kind, bool withTexts)
{
    switch (kind) {
    case WalkStart:
        statistics.bytes = 0;
        statistics.lines = 0;
        statistics.themes = 0;
        statistics.notEmptyThemes = 0;
        statistics.lostCount = 0;
        statistics.lostText.clear();
        break;
    case WalkLink:
        statistics.bytes += theme->getText(QuillItem::colName).size();
        ++statistics.themes;
        statistics.lostCount += findLostDataInLink(theme, statistics.lostText);
        break;
    case WalkTheme: {
        ++statistics.themes;
        if (!withTexts)
            break;
        const QString text = getDescription(theme, true);
        statistics.bytes += theme->getText(QuillItem::colName).size() + text.size();
        statistics.lines += countCodeUnits(text.utf16(), text.size(), [](ushort unit) { return unit == '\n'; }) + 1;
        if (!isBlankText(text))
            ++statistics.notEmptyThemes;
        break;
    }
    default:
        break;
    }
}

BranchStatistics QuillData::branchStatistics(BranchStatistics *accumulator, QuillItem *branch, int mode)
{
    BranchStatistics &statistics = accumulator ? *accumulator : m_statistics;
    walkTree(branch, mode,
             [this, &statistics](QuillItem *theme, int kind) { countForStatistics(statistics, theme, kind); });
    return statistics;
}

BranchStatistics QuillData::themesAndLostData(QuillItem *branch, int mode)
{
    BranchStatistics statistics;
    walkTree(branch, mode,
             [this, &statistics](QuillItem *theme, int kind) { countForStatistics(statistics, theme, kind, false); });
    return statistics;
}

QString QuillData::branchSummary(QuillItem *theme)
{
    // A link asked for while loading has no mark yet, and a null start would walk the whole tree.
    QuillItem *mark = findMark(theme);
    if (!mark)
        return QString();
    const BranchStatistics statistics = branchStatistics(nullptr, mark, WalkPlain);
    return tr("Branch size in bytes = %1").arg(statistics.bytes) + tr("\nLines = %1").arg(statistics.lines)
           + tr("\nNot empty themes = %1").arg(statistics.notEmptyThemes);
}

BranchStatistics QuillData::codedRoots(BranchStatistics *accumulator, QuillItem *branch, int mode)
{
    BranchStatistics &statistics = accumulator ? *accumulator : m_statistics;
    walkTree(branch, mode, [this, &statistics](QuillItem *theme, int kind) {
        if (kind == WalkStart)
            statistics.codedRoots.clear();
        else if (kind == WalkTheme && isCoded(theme))
            statistics.codedRoots.append(theme);
    });
    return statistics;
}

BranchStatistics QuillData::tableHeadersOfBranch(BranchStatistics *accumulator, QuillItem *branch, int mode,
                                                 bool withCodedContent)
{
    BranchStatistics &statistics = accumulator ? *accumulator : m_statistics;
    walkTree(branch, mode, [this, &statistics, withCodedContent](QuillItem *theme, int kind) {
        if (kind == WalkStart) {
            statistics.tableHeaders.clear();
            return;
        }
        // A link stands for its mark, whose table it shows.
        if (getThemeType(theme) != TextTable)
            return;
        // The root of an encrypted branch stays visible; what lies below it does not.
        if (!withCodedContent) {
            const QuillItem *mark = findMark(theme);
            if (mark && codedBranchRoot(mark->parent()))
                return;
        }
        const QString header = tableHeader(theme);
        if (!statistics.tableHeaders.contains(header))
            statistics.tableHeaders.append(header);
    });
    return statistics;
}

int QuillData::findLostDataInLink(QuillItem *link, QString &report)
{
    if (!link || !link->isLink()) {
        assertReport(false, 18012, QStringLiteral("LinkListView::findLostDataInLink"));
        return 0;
    }
    int count = 0;
    const QString ownText = link->getText(QuillItem::colText);
    if (!ownText.isEmpty()) {
        report += ownText + QLatin1Char('\n');
        count = 1;
    }
    for (QuillItem *node = link->firstChild(); node; node = node->nextInBranch(link)) {
        report += node->getText(QuillItem::colName) + QLatin1Char('\n');
        if (!node->isLink())
            report += getDescription(node) + QLatin1Char('\n');
        count += 2;
    }
    return count;
}

bool QuillData::isSystemOrTrash(const QuillItem *theme) const
{
    return theme && (theme == m_settingsThemeItem || theme == m_reminderThemeItem || theme == m_trashItem);
}

QuillItem *QuillData::newestTheme(QuillItem *theme) const
{
    QuillItem *top = findMark(theme);
    QuillItem *newest = nullptr;
    int newestDays = 0;
    for (QuillItem *node = top; node;) {
        if (isSystemOrTrash(node)) {
            node = nextAfterBranch(node, top);
            continue;
        }
        // Field -1 counts days back from the program start: the smallest is the latest;
        // among equal dates the last one met wins.
        const int days = node->getInt(QuillItem::colDateModification);
        if (!newest || days <= newestDays) {
            newest = node;
            newestDays = days;
        }
        node = node->isLink() ? nextAfterBranch(node, top) : node->nextInBranch(top);
    }
    return newest;
}

QString QuillData::branchText(QuillItem *theme)
{
    if (!theme || theme->isLink())
        return QString();
    // Each child adds a line feed and its own branch text, which is empty for a link.
    QString text = getDescription(theme, true);
    for (QuillItem *node = theme->firstChild(); node;) {
        text += QLatin1Char('\n');
        if (node->isLink()) {
            node = nextAfterBranch(node, theme);
            continue;
        }
        text += getDescription(node, true);
        node = node->nextInBranch(theme);
    }
    return text;
}

QuillItem *QuillData::findItem(const QuillItem *theme) const
{
    return m_root ? m_root->findInBranch(theme) : nullptr;
}

QList<QuillItem *> QuillData::marksAndLinks(QuillItem *theme) const
{
    QList<QuillItem *> found;
    QuillItem *top = findMark(theme);
    if (!top)
        return found;
    for (QuillItem *node = top->firstChild(); node;) {
        if (node->isLink()) {
            found.append(node);
            node = nextAfterBranch(node, top);
            continue;
        }
        if (node->isMark())
            found.append(node);
        node = node->nextInBranch(top);
    }
    return found;
}

QuillItem *QuillData::findInListByNumber(const QList<QuillItem *> &list, int number)
{
    if (number == 0)
        return nullptr;
    const int wanted = qAbs(number);
    for (QuillItem *theme : list) {
        if (!theme || (number > 0 ? !theme->isMark() : !theme->isLink()))
            continue;
        bool ok = false;
        const int named = theme->getText(QuillItem::colName).toInt(&ok, 10);
        if (ok && named == wanted)
            return theme;
    }
    return nullptr;
}

bool QuillData::canCodeBranch(QuillItem *theme) const
{
    if (!theme)
        return false;
    if (theme->isLink())
        return true;
    // Every theme of the branch down to its links may be neither the Trash nor already encrypted.
    for (QuillItem *node = theme; node;) {
        if (node != theme && node->isLink()) {
            node = nextAfterBranch(node, theme);
            continue;
        }
        if (node->isCoded() || node->isTrash())
            return false;
        node = node->nextInBranch(theme);
    }
    return true;
}

void QuillData::numberThemesForExport(bool countLinks)
{
    // The numbers are working values of the export: they are set without
    // recording, so that an export neither marks the document modified nor
    // drops the redo history.
    if (!m_root || !m_root->firstChild())
        return;
    const auto numberGroup = [this, countLinks](QuillItem *parent) {
        int position = 0;
        for (QuillItem *child = parent->firstChild(); child; child = child->nextSibling()) {
            const bool counted = child != m_settingsThemeItem && child != m_trashItem
                                 && (countLinks || !child->isLink());
            setExportSiblingNumber(child, counted ? ++position : 0);
        }
    };
    int counter = 1;
    for (QuillItem *node = m_root->firstChild(); node;) {
        if (!node->prevSibling())
            numberGroup(node->parent());
        const bool link = node->isLink();
        setExportSequenceNumber(node, link && !countLinks ? -1 : counter++);
        node = link ? nextAfterBranch(node, m_root) : node->nextInBranch(m_root);
    }
}

void QuillData::contentsHtml(QuillItem *theme, QString &out, QuillItem *top)
{
    out.clear();
    if (!theme)
        return;
    if (theme->isLink()) {
        out = QStringLiteral("<p>");
        return;
    }
    QuillItem *mark = findMark(theme);
    QuillItem *first = mark ? mark->firstChild() : nullptr;
    if (!first)
        return;
    QuillItem *exportTop = top ? top : m_root;
    const QString prefix = first == exportTop ? QString() : outlineNumber(findMark(first->parent()), top);
    const QColor white(Qt::white);
    for (QuillItem *child = first; child; child = child->nextSibling()) {
        if (isSystemOrTrash(child))
            continue;
        const QString name =
            textToHtml(child->getText(QuillItem::colName), m_settings, contentsLinesPerParagraph, false, white, -1);
        const int sequence = child->getInt(QuillItem::colExportSequence);
        QString line = QLatin1String(contentsLineStart);
        if (sequence != -1) {
            line += QLatin1String(contentsAnchorStart) + QString::number(sequence) + QLatin1String(contentsAnchorEnd)
                    + QStringLiteral("<b>") + prefix
                    + QString::fromLatin1(contentsNumberedName)
                          .arg(QString::number(child->getInt(QuillItem::colExportSibling)), name)
                    + QStringLiteral("</b></a>");
        } else {
            // A link that was not counted: an anchor to its mark when the mark is exported too.
            QuillItem *linked = findMark(child);
            const QString label = QStringLiteral("<b>") + QString::fromLatin1(contentsLinkForm).arg(prefix, name)
                                  + QStringLiteral("</b>");
            if (linked && exportTop->isAncestorOf(linked)) {
                line += QLatin1String(contentsAnchorStart)
                        + QString::number(linked->getInt(QuillItem::colExportSequence))
                        + QLatin1String(contentsAnchorEnd) + label + QStringLiteral("</a>");
            } else {
                line += label;
            }
        }
        out += line;
    }
}
