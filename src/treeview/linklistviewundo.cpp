// Undo and redo from the tree, and the editing state the main window keeps
// through the view: undo recording, the serialising flag, the exchange of the
// editor's text with the document, and the reminder's switches.

#include "linklistview.h"

#include "colorlinklistviewitem.h"
#include "documentwindow.h"
#include "linklistviewlock.h"
#include "quilldata.h"
#include "undoredo.h"

void LinkListView::menuDeleteUndoRedo()
{
    // An operation that is still open may hold themes of the history: the
    // clear waits for its end.
    forwardToDocument(this, [](QuillData *document) { document->undoRedo()->requestClear(); });
}

void LinkListView::menuUndo()
{
    undo();
}

void LinkListView::undo()
{
    undoRedoStep(true);
}

void LinkListView::redo()
{
    undoRedoStep(false);
}

void LinkListView::undoRedoStep(bool undoStep)
{
    finishRename();
    DataLock lock(this);
    QuillData *document = lock.data();
    if (!document) {
        if (undoStep)
            m_history.clear();
        return;
    }
    // A step may take out or change any theme: the document closes the Leaf
    // windows of the whole tree without saving, when the user agrees.
    if (DocumentWindow *window = documentWindowOf(m_mainWindow)) {
        if (!mayCloseLeaves(window->flushLeafWindows(document->root(), DocumentWindow::LeafList)))
            return;
    }
    // The themes of the history may come back elsewhere or not at all.
    if (undoStep)
        m_history.clear();
    if (QuillItem *current = themeOfRow(currentVisualItem()))
        document->setLastTouchedItem(current);
    if (undoStep)
        document->undo();
    else
        document->redo();
    // The document's end of the step has brought the rows in line and dropped
    // what the view held of themes the step took out; the theme the step
    // touched is shown. One that the step took out has no row.
    if (ColorLinkListViewItem *row = validateItem(document->lastTouchedItem(), MakeRow)) {
        setCurrentItem(row);
        scrollToItem(row);
    }
}

bool LinkListView::isUndoRedoEnabled()
{
    return forwardToDocument(this, false, [](QuillData *document) { return document->isUndoRedoEnabled(); });
}

bool LinkListView::isEditTreeFinished() const
{
    // Asked every second, also while a command holds the document: no lock.
    return !m_data || m_data->isEditTreeFinished();
}

void LinkListView::setSerialising(bool on)
{
    forwardToDocument(this, [on](QuillData *document) { document->setSerialising(on); });
}

bool LinkListView::isSerialising()
{
    return forwardToDocument(this, false, [](QuillData *document) { return document->isSerialising(); });
}

QString LinkListView::getDescription(QuillItem *theme, bool withEditorText)
{
    return forwardToDocument(this, QString(), [&](QuillData *document) {
        return document->getDescription(theme, withEditorText);
    });
}

void LinkListView::putEditedDescription(const QString &text)
{
    forwardToDocument(this, [&](QuillData *document) { document->setEditedDescription(text); });
}

void LinkListView::reminderSoundOperation(bool off)
{
    forwardToDocument(this, [off](QuillData *document) { document->setReminderSoundOff(off); });
}

void LinkListView::showReminderLog()
{
    forwardToDocument(this, [](QuillData *document) { document->showReminderLog(); });
}

void LinkListView::menuAllTodayTasks()
{
    forwardToDocument(this, [](QuillData *document) { document->menuAllTodayTasks(); });
}
