// Marks and links in the tree: a link shows and edits the content of its mark,
// so every read of a link's content goes to the mark found here.

#include "quilldata.h"

#include "diagnostics.h"

namespace {

// A walk up through the marks of the parents jumps from a link to its mark.
// On a damaged tree (a link that holds its own mark among its descendants)
// that walk comes round for ever; this notices the return to a theme already
// passed, in constant memory: a checkpoint moved on after 1, 2, 4, ... steps.
class MarkWalkGuard
{
public:
    bool cameBack(const QuillItem *theme)
    {
        if (theme == m_checkpoint)
            return true;
        if (++m_steps == m_stretch) {
            m_checkpoint = theme;
            m_steps = 0;
            m_stretch *= 2;
        }
        return false;
    }

private:
    const QuillItem *m_checkpoint = nullptr;
    qint64 m_steps = 0;
    qint64 m_stretch = 1;
};

} // namespace

QuillItem *QuillData::findMark(QuillItem *theme) const
{
    if (!theme)
        return nullptr;
    if (!theme->isLink())
        return theme;
    if (m_isLoad) {
        // Links are not resolved while their marks may still be missing.
        assertReport(false, 0, QStringLiteral("QuillData::findMark and isLoad==true"));
        return nullptr;
    }
    QuillItem *mark = m_storage.markItem(theme->getMarkLinkId());
    return mark ? mark : theme;
}

QuillItem *QuillData::findLastDescendant(QuillItem *theme) const
{
    QuillItem *start = theme ? theme : m_root;
    if (!start)
        return nullptr;
    QuillItem *current = start;
    while (!current->isLink() && current->lastChild())
        current = current->lastChild();
    return current == start ? nullptr : current;
}

bool QuillData::isInBranchUnchecked(QuillItem *theme, QuillItem *branch, bool themeResolved) const
{
    QuillItem *current = themeResolved ? theme : findMark(theme);
    if (!current)
        return false;
    if (current == branch)
        return true;
    MarkWalkGuard guard;
    for (QuillItem *up = findMark(current->parent()); up && !guard.cameBack(up); up = findMark(up->parent())) {
        if (up == branch)
            return true;
    }
    return false;
}

bool QuillData::isInBranch(QuillItem *theme, QuillItem *branch, bool themeResolved) const
{
    return theme && branch && isInBranchUnchecked(theme, branch, themeResolved);
}

bool QuillData::isInBranchOfMark(QuillItem *theme, QuillItem *branch, bool themeResolved) const
{
    QuillItem *mark = findMark(branch);
    QuillItem *current = themeResolved ? theme : findMark(theme);
    if (!mark || !current)
        return false;
    // Up through the parents themselves, not through their marks.
    for (QuillItem *up = current; up; up = up->parent()) {
        if (up == mark)
            return true;
    }
    return false;
}

bool QuillData::isTrash(QuillItem *theme) const
{
    const QuillItem *mark = findMark(theme);
    return mark && mark->isTrash();
}

bool QuillData::isCoded(QuillItem *theme) const
{
    const QuillItem *mark = findMark(theme);
    return mark && mark->isCoded();
}

QuillItem *QuillData::codedBranchRoot(QuillItem *theme) const
{
    MarkWalkGuard guard;
    for (QuillItem *current = theme; current && !guard.cameBack(current);) {
        QuillItem *mark = findMark(current);
        if (!mark)
            return nullptr;
        if (mark->isCoded())
            return current;
        current = mark->parent();
    }
    return nullptr;
}

bool QuillData::startsWithCodedMarker(const QString &text)
{
    return text.startsWith(QLatin1String(codedMarker), Qt::CaseSensitive);
}

bool QuillData::isClosedCodedTheme(QuillItem *theme)
{
    // While loading, a link's mark may still be unread: no closed root is
    // known through it. Only a damaged file puts themes under a link.
    if (m_isLoad && theme && theme->isLink())
        return false;
    QuillItem *mark = findMark(theme);
    return mark && startsWithCodedMarker(getItemDescription(mark, false));
}

QString QuillData::getDescription(QuillItem *theme, bool withEditorText)
{
    QuillItem *mark = findMark(theme);
    if (!mark)
        return QString();
    // The contents of a closed encrypted branch are not shown.
    if (isClosedCodedTheme(mark->parent()))
        return QLatin1String(codedMarker);
    if (mark->isTrash())
        return QLatin1String(trashMarker);
    if (withEditorText) {
        m_editedDescription = QString();
        emit needEditedDescription(theme);
        if (!m_editedDescription.isNull())
            return m_editedDescription;
    }
    return mark->getText(QuillItem::colText);
}

bool QuillData::descriptionDiffers(QuillItem *theme, const QString &text)
{
    const QString shown = getDescription(theme, false);
    if (shown.isEmpty() && text.isEmpty())
        return false;
    return shown != text;
}

bool QuillData::isCodedText(QuillItem *theme)
{
    return theme && startsWithCodedMarker(getDescription(theme, false));
}

bool QuillData::isInClosedCodedBranch(QuillItem *theme)
{
    MarkWalkGuard guard;
    for (QuillItem *current = theme; current && !guard.cameBack(current);) {
        if (isCodedText(current))
            return true;
        QuillItem *mark = findMark(current);
        current = mark ? mark->parent() : nullptr;
    }
    return false;
}

QString QuillData::tableHeader(QuillItem *theme) const
{
    const QuillItem *mark = findMark(theme);
    return mark ? mark->tableHeader() : QString(QLatin1String(""));
}

int QuillData::getDescriptionPosition(QuillItem *theme) const
{
    const QuillItem *mark = findMark(theme);
    return mark ? mark->getInt(QuillItem::colCursorPosition) : 0;
}

int QuillData::getScrollDescriptionPosition(QuillItem *theme) const
{
    const QuillItem *mark = findMark(theme);
    return mark ? mark->getInt(QuillItem::colScrollPosition) : 0;
}

int QuillData::getThemeType(QuillItem *theme) const
{
    const QuillItem *mark = findMark(theme);
    return mark ? mark->getInt(QuillItem::colTypeFlags) : 0;
}

QDate QuillData::getDateCreation(QuillItem *theme) const
{
    if (!theme) {
        assertReport(false, 18008, QStringLiteral("getDateCreation"));
        return programStartDate();
    }
    return programStartDate().addDays(-theme->getInt(QuillItem::colDateCreation));
}

DatesTag QuillData::datesTag(QuillItem *theme) const
{
    DatesTag tag;
    if (!theme)
        return tag;
    tag.creation = getDateCreation(theme);
    tag.modification = getDateModification(theme);
    QuillItem *parent = theme->parent();
    if (theme != m_root && parent) {
        parent = findMark(parent);
        if (parent && parent != m_root)
            tag.sameAsParent = tag.creation == getDateCreation(parent);
    }
    return tag;
}

QString QuillData::outlineNumber(QuillItem *theme, QuillItem *top) const
{
    if (!theme)
        return QString();
    if (!top)
        top = m_root;
    const int position = theme->getInt(QuillItem::colExportSibling);
    if (position == 0 || theme == top)
        return QString();
    QString text = QStringLiteral("%1.").arg(position);
    MarkWalkGuard guard;
    for (QuillItem *up = theme->parent(); up;) {
        // A walk that comes round has no number to give.
        if (guard.cameBack(up))
            return QString();
        QuillItem *mark = findMark(up);
        if (!mark || mark == top)
            break;
        text.prepend(QStringLiteral("%1.").arg(mark->getInt(QuillItem::colExportSibling)));
        up = mark->parent();
    }
    return text;
}

void QuillData::copyMarkItem(QuillItem *theme, MarkItemContent &content)
{
    if (!theme) {
        assertReport(false, 18005, QStringLiteral("copyMarkItem"));
        return;
    }
    QuillItem *mark = findMark(theme);
    if (!mark)
        return;
    content.text = getItemDescription(mark, true);
    content.position = mark->getInt(QuillItem::colCursorPosition);
    content.type = mark->getInt(QuillItem::colTypeFlags);
    content.scroll = mark->getInt(QuillItem::colScrollPosition);
    content.coded = mark->isCoded();
}

QuillItem *QuillData::getComplementForExchangeMarkLink(QuillItem *theme)
{
    if (!theme || theme->getMarkLinkId() == 0)
        return nullptr;
    QuillItem *partner = m_storage.complementForExchange(theme->getMarkLinkId(), theme);
    if (!partner)
        return nullptr;
    // The mark may not be the link or one of its parents, and neither end may
    // stand in a closed encrypted branch.
    QuillItem *link = theme->isLink() ? theme : partner;
    QuillItem *mark = theme->isLink() ? partner : theme;
    if (isInBranchOfMark(link, mark, true))
        return nullptr;
    if (isInClosedCodedBranch(findMark(link->parent())) || isInClosedCodedBranch(findMark(mark->parent())))
        return nullptr;
    // The Trash keeps its role: it is never made a link, nor its text given to another theme.
    if (mark->isTrash() || link->isTrash())
        return nullptr;
    return partner;
}
