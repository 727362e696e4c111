/*
 * Joins the window to its find-and-replace engine and to the plug-in run, mostly by passing calls
 * on. Menu commands go into m_find, which calls back here to lock the document, move the current
 * row, store or show the text and reach the find dialog. Plug-ins are run from their dialog with
 * the window as host and use the same text adapter, m_pane. createFindAndPlugins() must run before
 * the other commands, since they use m_find and m_pane without a test.
 */
#include "quillhall.h"

#include "qmr.h"

#include "colorlinklistviewitem.h"
#include "descriptionstackedwidget.h"
#include "finddialog.h"
#include "findreplace.h"
#include "linklistview.h"
#include "pluginsdialog.h"
#include "qmrapplication.h"
#include "tabletableobject.h"
#include "textbrowser.h"
#include "quillhalltextpane.h"
#include "texteditwrapper.h"
#include "userevent.h"

#include <QTextCursor>

// Find and replace and the plug-ins: both see the window's document through
// its tree view and its shown text through small adapters over the editor stack.

void Quillhall::createFindAndPlugins()
{
    m_pane = std::make_unique<StackTextPane>(m_stack);
    m_find = new FindReplace(*this, this);
    m_find->setDocument(m_tree->quillData());
}

// ---- What find, replace and the plug-ins share

QWidget *Quillhall::findWindowWidget()
{
    return this;
}

QuillData *Quillhall::lockDocument()
{
    return m_tree->lockData();
}

void Quillhall::unlockDocument()
{
    m_tree->unlockData();
}

void Quillhall::setCurrentTheme(QuillItem *theme)
{
    if (ColorLinkListViewItem *row = m_tree->validateItem(theme, LinkListView::MakeRow))
        m_tree->setCurrentItem(row);
}

void Quillhall::closeItemNameEditBox()
{
    m_tree->closeItemNameEditBox();
}

void Quillhall::storeMainText()
{
    storeMainText1(true);
}

void Quillhall::showDescription()
{
    showCurrentDescription();
}

void Quillhall::treeDataModified()
{
    treeDataModified(true);
}

// ---- FindWindow

FindDialog *Quillhall::findDialog(bool create)
{
    // The application supplies the dialog on the first request, and it is kept for later ones.
    // Without create, or without an application, the result can be null.
    if (create && !m_findDialog) {
        if (QMRApplication *app = qmrApp())
            m_findDialog = app->findDialog(this);
    }
    return m_findDialog;
}

void Quillhall::markTheme(QuillItem *theme)
{
    if (ColorLinkListViewItem *row = m_tree->validateItem(theme, LinkListView::MakeRow))
        m_tree->selectVisualItem(row, false);
}

void Quillhall::editThemeName(QuillItem *theme, int position, int length, bool open)
{
    // The name is not opened here. The row, position and length are stored first, then an event is
    // posted that the event loop delivers later, once the caller is done. A theme without a row
    // clears the stored item and posts nothing.
    m_nameEditItem = m_tree->validateItem(theme, LinkListView::MakeRow);
    m_nameEditCursor = position;
    m_nameEditLength = length;
    if (open && m_nameEditItem)
        QCoreApplication::postEvent(this, new cet_CORRECT_SHOW_DESCRIPTION);
}

void Quillhall::focusTree()
{
    m_tree->setFocus(Qt::OtherFocusReason);
    m_treeWasFocused = true;
}

void Quillhall::focusEditor()
{
    m_stack->focusCurrentEditor();
    m_treeWasFocused = false;
}

FindTextPane *Quillhall::textPane()
{
    return m_stack->currentDescriptionBox() == BoxNone ? nullptr : m_pane.get();
}

void Quillhall::hideFindDialog()
{
    m_find->windowClosing();
}

void Quillhall::findAction()
{
    m_find->findAction();
}

void Quillhall::replaceAction()
{
    m_find->replaceAction();
}

void Quillhall::findLogCleared()
{
    m_find->findLogCleared();
}

void Quillhall::goToFindLogLine(int line, bool current)
{
    m_find->goToFindLogLine(line, current);
}

void Quillhall::noteFindLogLines(int from, int to)
{
    m_find->noteFindLogLines(from, to);
}

void Quillhall::menuFind()
{
    m_find->showFindDialog(false);
}

void Quillhall::menuReplace()
{
    m_find->showFindDialog(true);
}

void Quillhall::menuFindNext()
{
    // The numbers 1 to 6 are an agreement with menuCommand(), from 1 here to 6 for the multiple
    // search; changing one side alone starts another command.
    m_find->menuCommand(1);
}

void Quillhall::menuNextTheme()
{
    m_find->menuCommand(2);
}

void Quillhall::menuReplaceNext()
{
    m_find->menuCommand(3);
}

void Quillhall::menuReplaceAll()
{
    m_find->menuCommand(4);
}

void Quillhall::menuFindAllAction()
{
    m_find->menuCommand(5);
}

void Quillhall::menuMultiFindAllAction()
{
    m_find->menuCommand(6);
}

void Quillhall::menuOpenLogAction()
{
    m_find->menuOpenLogAction();
}

void Quillhall::menuBreakFindReplace()
{
    m_find->menuBreakFindReplace();
}

// ---- PluginRunWindow

PluginEditor *Quillhall::currentEditor()
{
    return m_pane->wrapper() ? m_pane.get() : nullptr;
}

void Quillhall::menuPlugins()
{
    if (isBusy())
        return;
    if (!m_pluginsDialog) {
        m_pluginsDialog = new PluginsDialog(this, &m_settings);
        m_pluginsDialog->installEventFilters(this);
        connect(m_pluginsDialog, &PluginsDialog::needHelpWindow, this, &Quillhall::openHelpWindow);
    }
    if (m_pluginsDialog->exec() == QDialog::Accepted)
        plParseAndDo(*this, *m_pluginsDialog);
    // Deletion waits until exec() has returned and plParseAndDo() has read the dialog. The pointer
    // is cleared only if the dialog really went, and the next call then builds a new one.
    if (m_pluginsDialog->isDeletePending() && m_pluginsDialog->deleteIfPossible())
        m_pluginsDialog = nullptr;
}

void Quillhall::openHelpWindow(const QString &startText)
{
    QMRApplication *app = qmrApp();
    ApplicationWindow *window = app ? app->newMainWindow(QString(), 0, nullptr, "Main", Qt::Window) : nullptr;
    if (auto *help = dynamic_cast<Quillhall *>(window)) {
        // Must come before showWindow(), which reads the start text in its first call and only if
        // there is no start file.
        help->setStartText(startText);
        help->showWindow();
    }
}
