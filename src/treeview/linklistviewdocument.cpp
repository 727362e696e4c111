// Calls of the tree view that the document answers: each takes the lock by
// the forwarding rule and gives a neutral result without a document. The
// status text and the branch information are the view's own.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "debuglog.h"
#include "linklistviewlock.h"
#include "quilldata.h"
#include "undoredo.h"

#include <QDir>
#include <QToolTip>

namespace {

// A null pointer that carries its type: handed over as the neutral result it is a QuillItem *,
// which a bare nullptr is not.
QuillItem *const noTheme = nullptr;

} // namespace

// Theme tests and reads

int LinkListView::getThemeType(QuillItem *theme)
{
    // Without a document the type reads 0, the same as for a theme whose type is 0, so this call
    // is no test for an open document.
    return forwardToDocument(this, 0, [&](QuillData *document) { return document->getThemeType(theme); });
}

bool LinkListView::isPlainTheme(QuillItem *theme)
{
    // A false here has two readings: the theme is not plain, or there is no document. The format
    // tests below share this, so a false from one of them does not prove that another holds.
    return forwardToDocument(this, false, [&](QuillData *document) { return document->isPlainTheme(theme); });
}

bool LinkListView::isRichTheme(QuillItem *theme)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->isRichTheme(theme); });
}

bool LinkListView::isHtmlTheme(QuillItem *theme)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->isHtmlTheme(theme); });
}

bool LinkListView::isTableTheme(QuillItem *theme)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->isTableTheme(theme); });
}

bool LinkListView::isTrash(QuillItem *theme)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->isTrash(theme); });
}

bool LinkListView::isCodedText(QuillItem *theme)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->isCodedText(theme); });
}

bool LinkListView::isCoded(QuillItem *theme)
{
    // Asks the document's isCodedVariant, while isCodedText above asks its isCodedText. The two
    // are separate tests, and one must not be put in place of the other.
    return forwardToDocument(this, false, [&](QuillData *document) { return document->isCodedVariant(theme); });
}

bool LinkListView::isLinkItem(const QuillItem *theme)
{
    // Goes straight to isLink and not through forwardToDocument, so here a missing document does
    // not turn the answer into false.
    return isLink(theme);
}

bool LinkListView::hasSameMark(QuillItem *a, QuillItem *b)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->hasSameMark(a, b); });
}

QuillItem *LinkListView::findMark(QuillItem *theme)
{
    // A null theme is answered before the forwarding, so it costs no lock. findMarkOfVisualItem
    // relies on this test for a row that has no theme.
    if (!theme)
        return nullptr;
    return forwardToDocument(this, noTheme, [&](QuillData *document) { return document->findMark(theme); });
}

QuillItem *LinkListView::findMarkOfVisualItem(ColorLinkListViewItem *row)
{
    // A null row gives null at once; for another row its theme goes through findMark, so both
    // calls give the same mark for the same theme.
    return row ? findMark(row->quillItem()) : nullptr;
}

int LinkListView::getLevel(QuillItem *theme)
{
    // The neutral level is 0, so a caller that needs to tell a real level 0 from a missing
    // document has to check for the document itself.
    return forwardToDocument(this, 0, [&](QuillData *document) { return document->getLevel(theme); });
}

QuillItem *LinkListView::findLastDescendant(QuillItem *theme)
{
    // Null comes back without a document, so a loop that runs up to the last descendant needs a
    // test for null before it starts.
    return forwardToDocument(this, noTheme, [&](QuillData *document) { return document->findLastDescendant(theme); });
}

QDate LinkListView::getDateModification(QuillItem *theme)
{
    // The default QDate is null and not valid, so isValid tells a caller that no date was read.
    return forwardToDocument(this, QDate(),
                             [&](QuillData *document) { return document->getDateModification(theme); });
}

QDate LinkListView::getDateCreation(QuillItem *theme)
{
    return forwardToDocument(this, QDate(), [&](QuillData *document) { return document->getDateCreation(theme); });
}

QDate LinkListView::parseDate(const QString &text)
{
    // The leading :: picks the free function. Without it the name would find this very method, and
    // the call would recurse without end. No document is needed for parsing.
    return ::parseDate(text);
}

QString LinkListView::getThemeLocation(QuillItem *theme, bool fromRoot)
{
    return forwardToDocument(this, QString(),
                             [&](QuillData *document) { return document->getThemeLocation(theme, fromRoot); });
}

QString LinkListView::getThemePath(const QuillItem *theme, bool topLevelAlone)
{
    return forwardToDocument(this, QString(),
                             [&](QuillData *document) { return document->getThemePath(theme, topLevelAlone); });
}

QString LinkListView::escapeSystemThemeName(const QString &name)
{
    // Without a document the result is empty and not the name unchanged, so a caller must not
    // store it as a name unchecked. The rename in place calls the document's own method under the
    // lock it already has.
    return forwardToDocument(this, QString(),
                             [&](QuillData *document) { return document->escapeSystemThemeName(name); });
}

QString LinkListView::tableHeader(QuillItem *theme)
{
    return forwardToDocument(this, QString(), [&](QuillData *document) { return document->tableHeader(theme); });
}

QList<int> LinkListView::tableColumnsWidth(QuillItem *theme)
{
    // An empty list is the neutral result; a caller that reads widths by column index has to check
    // the size first.
    return forwardToDocument(this, QList<int>(),
                             [&](QuillData *document) { return document->tableColumnsWidth(theme); });
}

int LinkListView::getScrollDescriptionPosition(QuillItem *theme)
{
    return forwardToDocument(this, 0,
                             [&](QuillData *document) { return document->getScrollDescriptionPosition(theme); });
}

int LinkListView::getDescriptionPosition(QuillItem *theme)
{
    return forwardToDocument(this, 0, [&](QuillData *document) { return document->getDescriptionPosition(theme); });
}

QString LinkListView::themeTagText(const ThemeTag &tag)
{
    // The text comes from a static method, so the document is left unnamed and unused in the
    // lambda. Forwarding still matters: without a document the text is empty.
    return forwardToDocument(this, QString(), [&](QuillData *) { return QuillData::themeTagText(tag); });
}

int LinkListView::getModified()
{
    // The fallback is -1 and not 0, which keeps a missing document apart from the state 0. A
    // caller that only tests for non-zero would take a missing document for a changed one, so
    // compare with the exact state.
    return forwardToDocument(this, -1, [](QuillData *document) { return document->modifiedState(); });
}

// The test against 1 is made inside the lambda, so the state and the answer belong to the same
// locked call. Another non-zero state, say 2, gives false here although getModified returns it as
// it is.
bool LinkListView::isAutosavePending()
{
    // Only a modification sets it; a save and an autosave clear it.
    return forwardToDocument(this, false, [](QuillData *document) { return document->modifiedState() == 1; });
}

bool LinkListView::hasPassword()
{
    return forwardToDocument(this, false, [](QuillData *document) { return document->hasPassword(); });
}

int LinkListView::getUndoStepCount()
{
    // The four counters of undo and redo, of steps and of actions, fall back to 0, so without a
    // document they read as an empty history.
    return forwardToDocument(this, 0, [](QuillData *document) { return document->getUndoStepCount(); });
}

int LinkListView::getRedoStepCount()
{
    return forwardToDocument(this, 0, [](QuillData *document) { return document->getRedoStepCount(); });
}

int LinkListView::getUndoActionCount()
{
    return forwardToDocument(this, 0, [](QuillData *document) { return document->getUndoActionCount(); });
}

int LinkListView::getRedoActionCount()
{
    return forwardToDocument(this, 0, [](QuillData *document) { return document->getRedoActionCount(); });
}

bool LinkListView::isUndoRedoIdle()
{
    // A missing document reads as not idle. Code that waits for true would therefore wait in vain
    // once the document is gone.
    return forwardToDocument(this, false, [](QuillData *document) { return document->isUndoRedoIdle(); });
}

QuillData *LinkListView::getCompanionData()
{
    // The cast gives the fallback the same pointer type that the lambda returns. The caller goes
    // on using the pointer after this call has ended, so it works outside the lock taken here.
    return forwardToDocument(this, static_cast<QuillData *>(nullptr),
                             [](QuillData *document) { return document->companion(); });
}

ReminderScheduler *LinkListView::getReminder()
{
    return forwardToDocument(this, static_cast<ReminderScheduler *>(nullptr),
                             [](QuillData *document) { return document->reminder(); });
}

QuillItem *LinkListView::existingReminderTheme()
{
    // Reads reminderThemeItem, whereas the next method calls the document's reminderTheme. These
    // are two different calls of the document, so choose between them on purpose.
    return forwardToDocument(this, noTheme, [](QuillData *document) { return document->reminderThemeItem(); });
}

QuillItem *LinkListView::reminderTheme()
{
    return forwardToDocument(this, noTheme, [](QuillData *document) { return document->reminderTheme(); });
}

// What findItem answers is returned, not m_previousTheme itself, so a caller gets null where the
// document does not find it.
QuillItem *LinkListView::getPreviousItem()
{
    // Only compared: the theme may have left the tree since.
    return forwardToDocument(this, noTheme, [&](QuillData *document) { return document->findItem(m_previousTheme); });
}

// Changes

QuillItem *LinkListView::insertTopChild(QuillItem *parent, const QString &name, const QString &text)
{
    // Null without a document, here and in the insert at the bottom, so test the result before
    // filling or selecting the new theme.
    return forwardToDocument(this, noTheme,
                             [&](QuillData *document) { return document->insertTopChild(parent, name, text); });
}

QuillItem *LinkListView::insertBottomChild(QuillItem *parent, const QString &name, const QString &text)
{
    return forwardToDocument(this, noTheme,
                             [&](QuillData *document) { return document->insertBottomChild(parent, name, text); });
}

bool LinkListView::setDescription(QuillItem *theme, const QString &text, bool touchDate)
{
    // The answer is the document's own, passed on unchanged; false also stands for a missing
    // document. The same holds for the name below.
    return forwardToDocument(this, false,
                             [&](QuillData *document) { return document->setDescription(theme, text, touchDate); });
}

bool LinkListView::setThemeName(QuillItem *theme, const QString &name)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->setThemeName(theme, name); });
}

void LinkListView::setTableHeader(QuillItem *theme, const QString &name)
{
    // The form without a fallback: there is no result, so without a document the call does nothing
    // and the caller is not told.
    forwardToDocument(this, [&](QuillData *document) { document->setTableHeader(theme, name); });
}

void LinkListView::setTableColumnsWidth(QuillItem *theme, const QList<int> &widths)
{
    forwardToDocument(this, [&](QuillData *document) { document->setTableColumnsWidth(theme, widths); });
}

void LinkListView::exchangeTableHeader(const QString &from, const QString &to, QuillItem *theme, int walkOption)
{
    // An empty name on either side ends the call before the lock is taken, so the document does
    // not get an exchange from or to an empty header by this way.
    if (from.isEmpty() || to.isEmpty())
        return;
    forwardToDocument(this, [&](QuillData *document) { document->exchangeTableHeader(from, to, theme, walkOption); });
}

void LinkListView::setDescriptionPosition(QuillItem *theme, int position)
{
    forwardToDocument(this, [&](QuillData *document) { document->setDescriptionPosition(theme, position); });
}

void LinkListView::setScrollDescriptionPosition(QuillItem *theme, int value)
{
    forwardToDocument(this, [&](QuillData *document) { document->setScrollDescriptionPosition(theme, value); });
}

bool LinkListView::changeDateCreation(QuillItem *theme, const QDate &date)
{
    return forwardToDocument(this, false, [&](QuillData *document) {
        document->changeDateCreation(theme, date);
        // The result tells only that there was a document and a theme, not that the date differed
        // from the old one. With a null theme the document is still called, and the answer is
        // false.
        return theme != nullptr;
    });
}

bool LinkListView::changeDateModification(QuillItem *theme, const QDate &date)
{
    return forwardToDocument(this, false, [&](QuillData *document) {
        document->changeDateModification(theme, date);
        // Same rule as for the creation date: true means a theme was given and a document was
        // there to take the date.
        return theme != nullptr;
    });
}

void LinkListView::changeBranchType(int type, QuillItem *theme)
{
    forwardToDocument(this, [&](QuillData *document) { document->changeBranchType(type, theme); });
}

bool LinkListView::setCurrentThemeType(int type)
{
    // Works on the view's current theme, which setThemeType passes on as it stands, null included;
    // the forwarding and the fallback of false are done there.
    return setThemeType(m_currentTheme, type);
}

bool LinkListView::setThemeType(QuillItem *theme, int type)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->setThemeType(theme, type); });
}

void LinkListView::appendTextToSource(QuillItem *theme, const QString &text)
{
    // Nothing to append to without a theme, so the call ends before it asks for the lock.
    if (!theme)
        return;
    forwardToDocument(this, [&](QuillData *document) { document->appendTextToSource(theme, text); });
}

bool LinkListView::deleteForever(QuillItem *theme, bool linksAnswer)
{
    // The answer about links must be known beforehand, as it goes in with the call. False comes
    // back when there is no document.
    return forwardToDocument(this, false,
                             [&](QuillData *document) { return document->deleteForever(theme, linksAnswer); });
}

QuillItem *LinkListView::newItem()
{
    return forwardToDocument(this, noTheme, [](QuillData *document) { return document->newItem(); });
}

void LinkListView::mergeBranch(QuillItem *target, QuillItem *branch)
{
    forwardToDocument(this, [&](QuillData *document) { document->mergeBranch(target, branch); });
}

void LinkListView::insertDirTree(const QDir &folder, QProgressBar *progressBar, QuillItem *theme)
{
    forwardToDocument(this, [&](QuillData *document) { document->insertDirTree(folder, progressBar, theme); });
}

bool LinkListView::generateTree(QuillItem *theme)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->generateTree(theme); });
}

void LinkListView::setModified(int state)
{
    forwardToDocument(this, [&](QuillData *document) { document->setModified(state); });
}

bool LinkListView::setListenClipboard(bool on)
{
    // The document's answer is a value of which any non-zero one counts as true. The current theme
    // goes along with the switch and is read inside the lambda, at the time the document is
    // called.
    return forwardToDocument(this, false,
                             [&](QuillData *document) { return document->setListenClipboard(on, m_currentTheme) != 0; });
}

void LinkListView::setCurrentFormatVersion()
{
    forwardToDocument(this, [](QuillData *document) { document->setCurrentFormatVersion(); });
}

void LinkListView::setTrashEnabled(bool on)
{
    forwardToDocument(this, [&](QuillData *document) { document->setTrashEnabled(on); });
}

void LinkListView::updateSettingsTheme(bool onlyDifferences)
{
    forwardToDocument(this, [&](QuillData *document) { document->updateSettingsTheme(onlyDifferences); });
}

void LinkListView::setUndoRedoEnabled(bool on)
{
    forwardToDocument(this, [&](QuillData *document) { document->setUndoRedoEnabled(on); });
}

void LinkListView::applyReminderSettings()
{
    forwardToDocument(this, [](QuillData *document) { document->applyReminderSettings(); });
}

void LinkListView::setReminderDelay(int minutes, const QString &text)
{
    forwardToDocument(this, [&](QuillData *document) { document->setReminderDelay(minutes, text); });
}

void LinkListView::setTrackReminderTheme(bool on)
{
    // The document knows this switch under another name, setReminderThemeEnabled; search for that
    // name to follow the effect.
    forwardToDocument(this, [&](QuillData *document) { document->setReminderThemeEnabled(on); });
}

bool LinkListView::reloadReminderTasks()
{
    return forwardToDocument(this, false, [](QuillData *document) { return document->reloadReminderTasks(); });
}

bool LinkListView::tasksFromDate(const QDate &date)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->tasksFromDate(date); });
}

bool LinkListView::selectVisualItem(ColorLinkListViewItem *row, bool toggle)
{
    // The root row is refused like a null row, so this way cannot select it. Selection belongs to
    // the view, hence no forwarding to the document.
    if (!row || row == m_rootItem)
        return false;
    return toggleItemSelection(row, toggle);
}

// Files and streams

int LinkListView::loadData(const QString &fileName, QuillItem *theme, int flags, QProgressBar *progressBar,
                           QuillItem *other, bool silent)
{
    return forwardToDocument(this, 0, [&](QuillData *document) {
        // Logged inside the lambda, so the line appears only when there is a document to load
        // into, and before the load, so it is there even if the load fails. Without a document the
        // result is 0.
        debugLog(QStringLiteral("LinkListView::loadData %1").arg(fileName));
        return document->loadData(fileName, theme, flags, progressBar, other, silent);
    });
}

bool LinkListView::loadDataFromStream(const QString &text, QuillItem *parent, int flags, QProgressBar *progressBar,
                                      const QDateTime &fileTime, const QString &fileName, bool crcOk,
                                      QuillItem *other, bool restoreView, const QList<QuillItem *> *list,
                                      bool asCurrent)
{
    return forwardToDocument(this, false, [&](QuillData *document) {
        debugLog(QStringLiteral("loadDataFromStream"));
        // The result is held in a local so that the closing log line can be written before it is
        // returned. The last argument is fixed to false: callers of the view have no say in it.
        const bool loaded = document->loadDataFromStream(text, parent, flags, progressBar, fileTime, fileName, crcOk,
                                                         other, restoreView, list, asCurrent, false);
        // Written whatever the result, so this line in the log marks the end of the load and not
        // its success.
        debugLog(QStringLiteral("End of loadDataFromStream"));
        return loaded;
    });
}

int LinkListView::saveDataToFile(const QString &path, int flags)
{
    // -1 marks a missing document, as in the two stream forms below, while loadData uses 0 for the
    // same case. Do not test loading and saving by one common rule.
    return forwardToDocument(this, -1, [&](QuillData *document) { return document->saveDataToFile(path, flags); });
}

int LinkListView::saveDataToStream(QTextStream &stream, int flags, QProgressBar *progressBar, QString *log,
                                   const QString &fileName, QuillItem *branchRoot, bool writeHeader,
                                   QString &codecName, bool useMarked, bool writeCrc, bool insideCoded)
{
    // The short form for the view's own state: it adds the current theme and a pointer to the list
    // of marked themes. The list itself is passed, not a copy, and it goes along whatever
    // useMarked says.
    return saveDataToStreamFrom(stream, m_currentTheme, &m_markedThemes, flags, progressBar, log, fileName,
                                branchRoot, writeHeader, codecName, useMarked, writeCrc, insideCoded);
}

int LinkListView::saveDataToStreamFrom(QTextStream &stream, QuillItem *theme, const QList<QuillItem *> *list,
                                       int flags, QProgressBar *progressBar, QString *log, const QString &fileName,
                                       QuillItem *branchRoot, bool writeHeader, QString &codecName, bool useMarked,
                                       bool writeCrc, bool insideCoded)
{
    return forwardToDocument(this, -1, [&](QuillData *document) {
        // Theme and list come from the caller here, so a save need not follow the view's
        // selection. codecName is a reference the document may write to; without a document it
        // keeps its value and -1 is returned.
        return document->saveDataToStream(stream, theme, list, flags, progressBar, log, fileName, branchRoot,
                                          writeHeader, codecName, useMarked, writeCrc, insideCoded);
    });
}

// Status and information

QString LinkListView::getStatusText() const
{
    // The line starts with the current theme's name and the note is put right behind it. With the
    // current theme Notes, three marked themes and a cut pending, the untranslated text is:
    // Notes[for cut - 3 themes].
    QString text = ::getThemeName(m_currentTheme);
    // A cut goes before a copy: when both are set, only the cut is shown.
    if (m_cutItem) {
        // The count is that of the marks as they are now, so it changes with them while the cut
        // waits. With no marks the cut theme is named instead.
        const QString part = m_markedThemes.isEmpty() ? ::getThemeName(m_cutItem)
                                                      : QString::number(m_markedThemes.size()) + tr(" themes");
        text += tr("[for cut - ") + part + QLatin1Char(']');
    } else if (m_copyItem) {
        // The copy is described by the count and name kept for it; m_copyItem is only tested and
        // not read, so the text does not depend on that theme. A count of 0 stands for a single
        // theme, shown by name: with Plan it gives [for copy - Plan].
        const QString part = m_copyCount != 0 ? QString::number(m_copyCount) + tr(" themes") : m_copyItemName;
        text += tr("[for copy - ") + part + QLatin1Char(']');
    }
    return text;
}

void LinkListView::menuInformation()
{
    // There may be no current row; showBranchInformation takes the null and does nothing.
    showBranchInformation(currentVisualItem());
}

void LinkListView::showBranchInformation(ColorLinkListViewItem *row)
{
    if (!row)
        return;
    // The old tip goes first, both the widget's own and the one on screen. If the summary turns
    // out empty, nothing outdated stays visible.
    setToolTip(QString());
    QToolTip::hideText();
    // The summary is a string of its own, so the tip can be shown after the document call has
    // ended.
    const QString summary =
        forwardToDocument(this, QString(), [row](QuillData *document) { return document->branchSummary(row->quillItem()); });
    // visualItemRect counts from the viewport and showText wants screen coordinates, so the row's
    // top left corner is mapped through the viewport, not through the tree.
    if (!summary.isEmpty())
        QToolTip::showText(viewport()->mapToGlobal(visualItemRect(row).topLeft()), summary, this);
}

BranchStatistics LinkListView::branchStatistics(BranchStatistics *accumulator, QuillItem *theme, int walkOption)
{
    // Without a document empty statistics come back and the accumulator is left as it was.
    return forwardToDocument(this, BranchStatistics(), [&](QuillData *document) {
        return document->branchStatistics(accumulator, theme, walkOption);
    });
}
