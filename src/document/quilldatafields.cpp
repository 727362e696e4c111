// The fields of one theme under undo: its name, its text, its dates, its
// numbers and positions and its text kind. The content of a link is read and
// written on its mark; name, dates and numbers stay on the theme itself.

#include "quilldata.h"

#include "action.h"
#include "diagnostics.h"
#include "foreignhtml.h"
#include "loadsession.h"
#include "texttohtml.h"
#include "undoredo.h"

#include <QColor>
#include <QStringList>
#include <QTextDocument>

namespace {

// The names of the kinds in the branch question; they are not translated.
const char *branchTypeName(int type)
{
    switch (type) {
    case TextPlain:
        return "'Plain text'";
    case TextRich:
        return "'Rich text'";
    case TextHtml:
        return "'HTML'";
    case TextTable:
        return "'Table'";
    default:
        return nullptr;
    }
}

// The buttons of the conflict question, in their order.
enum ConflictAnswer { StayOldText = 0, StayNewText = 1, CancelLoad = 2 };

void appendLine(QString &text, const QString &line)
{
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += line;
}

// A field is recorded only when it changes, so that loads and resets do not
// fill the history with steps that change nothing.
void setIntIfChanged(QuillItem *theme, int field, int value)
{
    if (theme->getInt(field) != value)
        theme->setInt(field, value);
}

// Dates are stored as days before the program start.
bool storeDate(QuillData &doc, QuillItem *theme, int field, const QDate &date)
{
    if (!theme)
        return false;
    doc.beginEditTree();
    theme->setInt(field, int(date.daysTo(programStartDate())));
    doc.endEditTree(true);
    return true;
}

} // namespace

bool QuillData::setThemeName(QuillItem *theme, const QString &name)
{
    if (!theme)
        return false;
    QString cleaned = name;
    normalizeSpaces(cleaned);
    beginUndoSeries();
    theme->setText(QuillItem::colName, cleaned, true);
    if (!m_isLoad) {
        m_lastChangedTheme = theme;
        emit updateHeaderWidth(theme);
    }
    endUndoSeries();
    emitDataChangedIfIdle();
    return true;
}

bool QuillData::storeItemDescription(QuillItem *theme, const QString &text, bool touchDate)
{
    if (!theme)
        return false;
    QString cleaned = text;
    normalizeSpaces(cleaned);
    // Compared as it would be stored, so that storing the same text again records nothing.
    if (getDescription(theme) == cleaned)
        return false;
    // Runs while the editor stores its text, so it asks no view to store anything.
    ++m_treeIsNotStable;
    beginUndoSeries();
    theme->setText(QuillItem::colText, cleaned, true);
    if (touchDate)
        touchModificationDate(theme);
    endUndoSeries();
    endEditTree(true);
    if (!m_isLoad)
        emit internalUpdateTheme(theme, QuillItem::colText);
    return true;
}

bool QuillData::setItemDescription(QuillItem *theme, const QString &text, bool touchDate)
{
    storeItemDescription(theme, text, touchDate);
    return true;
}

bool QuillData::isRefusedTarget(QuillItem *mark)
{
    return mark && (mark->isTrash() || isCodedText(mark));
}

bool QuillData::setDescription(QuillItem *theme, const QString &text, bool touchDate)
{
    QuillItem *mark = findMark(theme);
    if (!mark || isRefusedTarget(mark))
        return true;
    if (storeItemDescription(mark, text, touchDate) && mark != theme && !m_isLoad)
        emit internalUpdateTheme(theme, QuillItem::colText);
    return true;
}

void QuillData::setAsLink(QuillItem *theme)
{
    if (!theme) {
        assertReport(false, 18007, QStringLiteral("setAsLink"));
        return;
    }
    setItemDescription(theme, QString(), false);
}

void QuillData::appendTextToSource(QuillItem *theme, const QString &s)
{
    if (!theme)
        return;
    setDescription(theme, textWithLine(getDescription(theme), getThemeType(theme), s), true);
}

QString QuillData::textWithLine(QString text, int type, const QString &line) const
{
    switch (type) {
    case TextPlain:
    case TextTable:
        appendLine(text, line);
        break;
    case TextRich:
    case TextHtml:
        if (Qt::mightBeRichText(text))
            text += textToHtml(line, m_settings, -1, true, QColor(Qt::white), -1);
        else
            appendLine(text, line);
        break;
    default:
        assertReport(false, 18069, QStringLiteral("appendTextToSource"));
        text += line;
        break;
    }
    return text;
}

bool QuillData::setDateModification(QuillItem *theme, const QDate &date)
{
    return storeDate(*this, theme, QuillItem::colDateModification, date);
}

bool QuillData::setDateCreation(QuillItem *theme, const QDate &date)
{
    return storeDate(*this, theme, QuillItem::colDateCreation, date);
}

QDate QuillData::getDateModification(QuillItem *theme) const
{
    return theme ? programStartDate().addDays(-theme->getInt(QuillItem::colDateModification)) : programStartDate();
}

void QuillData::touchModificationDate(QuillItem *theme)
{
    if (!theme) {
        pointerAssert(theme, 2006, "1008");
        return;
    }
    const QDate today = currentLocalDate();
    if (getDateModification(theme) != today)
        setDateModification(theme, today);
}

void QuillData::changeDateModification(QuillItem *theme, const QDate &date)
{
    if (!theme || !date.isValid())
        return;
    beginEditTree();
    beginUndoSeries();
    if (getDateCreation(theme) > date)
        setDateCreation(theme, date);
    setDateModification(theme, date);
    endUndoSeries();
    endEditTree(true);
}

void QuillData::changeDateCreation(QuillItem *theme, const QDate &date)
{
    if (!theme || !date.isValid())
        return;
    beginEditTree();
    beginUndoSeries();
    if (date > getDateModification(theme))
        setDateModification(theme, date);
    setDateCreation(theme, date);
    endUndoSeries();
    endEditTree(true);
}

void QuillData::setMarkLinkId(QuillItem *theme, int number)
{
    if (!theme)
        return;
    beginUndoSeries();
    theme->setInt(QuillItem::colMarkLinkId, number);
    endUndoSeries();
}

void QuillData::storageChangeId(QuillItem *item, int newID)
{
    if (!item)
        return;
    beginEditTree();
    beginUndoSeries();
    // A first child with a branch of its own stays: only a leaf can go
    // without taking the themes below it along.
    QuillItem *first = item->firstChild();
    // A first child that is a mark stays: other links show its text. So does
    // one that the registry telling this theme still holds in its walk. A
    // link leaves the registry before it goes, or its record would keep it.
    if (newID == 0 && item->isLink() && first && !first->firstChild() && !first->isMark()
        && !first->getTemporaryInt(QuillItem::bitDeleteGuard)) {
        m_storage.deleteEntry(first->getMarkLinkId(), m_undoRedo, first);
        deleteThemeWithoutSubthemes(first);
    }
    setMarkLinkId(item, newID);
    endUndoSeries();
    endEditTree(true);
}

void QuillData::setDescriptionPosition(QuillItem *theme, int position)
{
    // Runs while the editor stores its text, so it asks no view to store anything.
    ++m_treeIsNotStable;
    beginUndoSeries();
    if (QuillItem *mark = findMark(theme))
        mark->setInt(QuillItem::colCursorPosition, position);
    endUndoSeries();
    endEditTree(false);
}

void QuillData::setScrollDescriptionPosition(QuillItem *theme, int position)
{
    beginEditTree();
    beginUndoSeries();
    if (QuillItem *mark = findMark(theme))
        mark->setInt(QuillItem::colScrollPosition, position);
    endUndoSeries();
    endEditTree(false);
}

void QuillData::setExportSequenceNumber(QuillItem *theme, int number)
{
    if (theme)
        theme->setIntUR(QuillItem::colExportSequence, number);
}

void QuillData::setExportSiblingNumber(QuillItem *theme, int number)
{
    if (theme)
        theme->setIntUR(QuillItem::colExportSibling, number);
}

bool QuillData::setThemeTypeRaw(QuillItem *theme, int type)
{
    beginEditTree();
    QuillItem *mark = nullptr;
    // While loading a link is not resolved: its mark may still be missing.
    if (theme)
        mark = m_isLoad ? (theme->isLink() ? nullptr : theme) : findMark(theme);
    if (mark && !isRefusedTarget(mark) && mark->getInt(QuillItem::colTypeFlags) != (type & textTypeMask))
        mark->setInt(QuillItem::colTypeFlags, type);
    endEditTree(true);
    return true;
}

bool QuillData::setThemeType(QuillItem *theme, int type)
{
    QuillItem *mark = findMark(theme);
    if (!mark)
        return true;
    const int before = getThemeType(mark);
    if (before == type)
        return true;
    beginEditTree();
    beginUndoSeries();
    if (!m_isLoad)
        setThemeTypeRaw(mark, type);
    endUndoSeries();
    endEditTree(true);
    if (getThemeType(mark) != before)
        emit themeTypeChanged(theme);
    return true;
}

void QuillData::initNewThemeType(QuillItem *theme)
{
    if (!theme)
        return;
    touchModificationDate(theme);
    int type = theme->parent() ? getThemeType(theme->parent()) : TextPlain;
    // Read-only HTML is imported, never written: a new theme under it is plain text.
    if (type == TextHtml || type == 0)
        type = TextPlain;
    setThemeTypeRaw(theme, type);
}

void QuillData::changeBranchType(int type, QuillItem *branch)
{
    const char *name = branchTypeName(type);
    if (!name)
        return;
    if (!askQuestion(tr("Are you sure you whant to change type of FULL BRANCH to %1?").arg(QLatin1String(name)),
                     mainWindow()))
        return;
    m_branchType = type;
    // One command of the user, one undo step, however large the branch.
    beginEditTree();
    beginUndoSeries();
    walkTree(branch, WalkPlain, [this](QuillItem *theme, int kind) {
        if (kind != WalkStart && theme != m_root)
            setThemeType(theme, m_branchType);
    });
    endUndoSeries();
    endEditTree(true);
}

void QuillData::pasteToMarkItem(const MarkItemContent &content, QuillItem *theme)
{
    if (!theme) {
        assertReport(false, 18006, QStringLiteral("pasteToMarkItem"));
        return;
    }
    QuillItem *mark = findMark(theme);
    if (!mark)
        return;
    mark->setCoded(content.coded);
    setDescription(mark, content.text, false);
    setDescriptionPosition(mark, content.position);
    setThemeTypeRaw(mark, content.type);
    setScrollDescriptionPosition(mark, content.scroll);
}

bool QuillData::setLoadedText(QuillItem *theme, const QString &text, bool atStart)
{
    if (!theme)
        return false;
    beginEditTree();
    const bool result = storeLoadedText(theme, text, atStart);
    endEditTree(true);
    return result;
}

void QuillData::setThemeFlag(QuillItem *theme, int flag, bool on)
{
    const int oldWord = theme->rawInt(QuillItem::colTypeFlags);
    const int newWord = on ? oldWord | flag : oldWord & ~flag;
    if (newWord == oldWord)
        return;
    auto action = std::make_unique<ChangeIntFieldQI>(theme, QuillItem::colTypeFlags, oldWord, newWord, m_undoRedo);
    action->redo();
    pushOrDiscard(m_undoRedo, std::move(action));
}

bool QuillData::storeLoadedText(QuillItem *theme, const QString &loaded, bool atStart)
{
    // A link keeps no text of its own.
    if (theme->isLink())
        return true;
    if (!getDescription(theme).isEmpty()) {
        if (loaded.isEmpty())
            return true;
        const QStringList buttons{tr("Stay old text"), tr("Stay new text"), tr("Cancel")};
        const int answer = messagePresenter()->askChoice(tr("Conflict found"),
                                                         tr("Try to replace old text by new text. What to do?"),
                                                         QString(), buttons, CancelLoad, CancelLoad, nullptr);
        if (answer == StayOldText)
            return true;
        if (answer != StayNewText)
            return false;
    }
    QString text = loaded;
    if (mainWindow() && m_loadSession && text == QLatin1String(trashMarker)) {
        if (m_loadSession->takeTrash(theme))
            setThemeFlag(theme, flagTrash, true);
        else
            text.clear();
    }
    // The Trash refuses a text, so it keeps an empty one.
    setDescription(theme, text, false);
    if (isClosedCodedTheme(theme))
        setThemeFlag(theme, flagCoded, true);
    setIntIfChanged(theme, QuillItem::colCursorPosition, atStart ? 0 : text.size());
    setIntIfChanged(theme, QuillItem::colScrollPosition, atStart ? 0 : -1);
    return true;
}
