// Calls of the tree view that the document answers: each takes the lock by
// the forwarding rule and gives a neutral result without a document.

#include "linklistview.h"

#include "debuglog.h"
#include "linklistviewlock.h"
#include "quilldata.h"

int LinkListView::loadData(const QString &fileName, QuillItem *theme, int flags, QProgressBar *progressBar,
                           QuillItem *other, bool silent)
{
    return forwardToDocument(this, 0, [&](QuillData *document) {
        debugLog(QStringLiteral("LinkListView::loadData %1").arg(fileName));
        return document->loadData(fileName, theme, flags, progressBar, other, silent);
    });
}

int LinkListView::saveDataToFile(const QString &path, int flags)
{
    return forwardToDocument(this, -1, [&](QuillData *document) { return document->saveDataToFile(path, flags); });
}

QString LinkListView::getThemePath(const QuillItem *theme, bool topLevelAlone)
{
    return forwardToDocument(this, QString(),
                             [&](QuillData *document) { return document->getThemePath(theme, topLevelAlone); });
}

void LinkListView::setUndoRedoEnabled(bool on)
{
    forwardToDocument(this, [&](QuillData *document) { document->setUndoRedoEnabled(on); });
}

int LinkListView::getThemeType(QuillItem *theme)
{
    return forwardToDocument(this, 0, [&](QuillData *document) { return document->getThemeType(theme); });
}

bool LinkListView::isCodedText(QuillItem *theme)
{
    return forwardToDocument(this, false, [&](QuillData *document) { return document->isCodedText(theme); });
}

QuillItem *LinkListView::findMark(QuillItem *theme)
{
    if (!theme)
        return nullptr;
    return forwardToDocument(this, static_cast<QuillItem *>(nullptr),
                             [&](QuillData *document) { return document->findMark(theme); });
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

void LinkListView::changeBranchType(int type, QuillItem *theme)
{
    forwardToDocument(this, [&](QuillData *document) { document->changeBranchType(type, theme); });
}

bool LinkListView::setCurrentThemeType(int type)
{
    return forwardToDocument(this, false,
                             [&](QuillData *document) { return document->setThemeType(m_currentTheme, type); });
}

void LinkListView::applyReminderSettings()
{
    forwardToDocument(this, [](QuillData *document) { document->applyReminderSettings(); });
}

QuillItem *LinkListView::getPreviousItem()
{
    // Only compared: the theme may have left the tree since.
    return forwardToDocument(this, static_cast<QuillItem *>(nullptr),
                             [&](QuillData *document) { return document->findItem(m_previousTheme); });
}
