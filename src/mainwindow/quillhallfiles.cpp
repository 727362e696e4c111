// The main window's file commands through the file operations, and its part
// of the recent files: the record it fills and applies, and the Recents menu.

#include "quillhall.h"

#include "qmr.h"

#include "colorlinklistviewitem.h"
#include "descriptionstackedwidget.h"
#include "debuglog.h"
#include "diagnostics.h"
#include "linklistview.h"
#include "qmraction.h"
#include "qmrapplication.h"
#include "quilldata.h"
#include "recentfiles.h"
#include "settingid.h"
#include "textbrowser.h"
#include "texteditwrapper.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>

namespace {

// The application keeps "." as its release folder until one is chosen; no
// save may start in the current folder because of that.
bool &releaseFolderChosen()
{
    // One flag for the whole process: a folder chosen from one window counts for the others too,
    // and each run starts with false again.
    static bool chosen = false;
    return chosen;
}

// What applying a record asks of the window, on its own members.
class WindowForRecord : public RecordedWindow
{
public:
    // The window is held by reference and must outlive this object. The flag is a copy taken at
    // construction, so it does not follow a later change in the window.
    WindowForRecord(Quillhall &window, bool wholeBranchShown)
        : m_window(window)
        , m_wholeBranchShown(wholeBranchShown)
    {
    }

    bool isWindowMaximized() const override { return m_window.isMaximized(); }
    int windowWidth() const override { return m_window.width(); }
    void setSplitterSizes(const QList<int> &sizes) override
    {
        m_window.splitter()->setSizes(sizes);
        // QSplitter sends splitterMoved() for a dragged handle but not for setSizes(), so the
        // window's handler is called by hand.
        m_window.mainSplitterMoved();
    }
    void restoreNormalGeometry() override { m_window.restoreNormalGeometry(); }
    void setWindowMaximized(bool maximized) override { m_window.setMaximized(maximized); }
    void showWholeBranch() override
    {
        // The command toggles: a window that shows the branch already keeps it.
        if (!m_wholeBranchShown)
            m_window.menuWhollyBranch();
    }
    void applyTreeViewPart(const RecentFileRecord *record) override
    {
        m_window.treeView()->applyRecentFileRecord(record);
    }

private:
    Quillhall &m_window;
    bool m_wholeBranchShown;
};

} // namespace

// ---- File commands

void Quillhall::menuFileOperation(int mode, const QString &preName)
{
    m_fileOperations.menuFileOperation(mode, preName);
}

void Quillhall::menuAppendFile() { menuFileOperation(AppendFileMode); }
void Quillhall::menuSaveAsFile() { menuFileOperation(SaveAsMode); }
void Quillhall::menuSaveBranch() { menuFileOperation(SaveBranchMode); }
void Quillhall::menuKeyHelp() { menuFileOperation(KeyHelpMode); }
void Quillhall::menuSaveBranchForRelease() { menuFileOperation(SaveReleaseMode); }
void Quillhall::menuSaveBranchWithoutHidden() { menuFileOperation(SaveWithoutHiddenMode); }
void Quillhall::menuSaveBranchResolveLinks() { menuFileOperation(SaveResolveLinksMode); }
void Quillhall::menuSaveOnly1Description() { menuFileOperation(SaveOnlyTextMode); }
void Quillhall::menuMergeFile() { menuFileOperation(MergeFileMode); }
void Quillhall::menuMergeCurrent() { menuFileOperation(MergeCurrentMode); }

void Quillhall::menuOpenFile()
{
    debugTrace(QStringLiteral("openFile"));
    menuFileOperation(OpenMode);
    debugTrace(QStringLiteral("end openFile"));
}

void Quillhall::menuReopenFile()
{
    // Recorded first, while the tree, the splitter and the scroll position still show the state
    // before the reload. A document without a path gets no record.
    rememberRecentFile();
    menuFileOperation(ReopenMode);
}

void Quillhall::menuReopenLastFile()
{
    QMRApplication *app = qmrApp();
    if (app) {
        // The first record in list order whose file still exists wins. If the first path is gone
        // and the second is a file, the second is opened and the rest are not looked at.
        for (const RecentFileRecord &record : app->recentFileList().records()) {
            if (QFileInfo(record.FilePath).isFile()) {
                menuFileOperation(ReopenMode, record.FilePath);
                return;
            }
        }
    }
    showWarning(tr("No last file"), this);
}

void Quillhall::saveAs()
{
    menuFileOperation(SaveAsMode);
}

// ---- FileOperationsHost

void Quillhall::showProgress(bool shown)
{
    if (shown)
        showProgress();
    else
        hideProgress();
}

QuillItem *Quillhall::rootTheme()
{
    QuillData *data = m_tree->quillData();
    return data ? data->root() : nullptr;
}

bool Quillhall::hasMarkedThemes() const
{
    return !m_tree->markedThemes().isEmpty();
}

QString Quillhall::documentFolder() const
{
    // While no folder is set, the current folder is looked up at each call, so the answer can
    // change with it.
    return QDir(m_documentFolder.isEmpty() ? QDir::currentPath() : m_documentFolder).absolutePath();
}

void Quillhall::setDocumentFolder(const QString &folder)
{
    // Stored as an absolute path, so a later change of the process's current folder does not move
    // it.
    m_documentFolder = QDir(folder).absolutePath();
}

QString Quillhall::dialogFolder() const
{
    // Falls back in steps: the dialog folder, then the document folder, then the current folder.
    // Until a dialog folder is set, the dialogs follow the document.
    return m_dialogFolder.isEmpty() ? documentFolder() : m_dialogFolder;
}

void Quillhall::setDialogFolder(const QString &folder)
{
    m_dialogFolder = QDir(folder).absolutePath();
}

QString Quillhall::releaseFolder() const
{
    QMRApplication *app = qmrApp();
    if (!app || !releaseFolderChosen())
        return QString();
    return app->releaseFolder().absolutePath();
}

void Quillhall::setReleaseFolder(const QString &folder)
{
    if (QMRApplication *app = qmrApp()) {
        app->setReleaseFolder(QDir(folder));
        // Set only along with the application's folder; without an application the flag stays as
        // it was and releaseFolder() still returns an empty string.
        releaseFolderChosen() = true;
    }
}

QString Quillhall::dataLocale() const
{
    return m_settings.sValue(sidmnDataLocale);
}

void Quillhall::openWindow(const QString &path, int loadFlags, const char *objectName)
{
    if (QMRApplication *app = qmrApp()) {
        // showWindow() and not plain show(): in a window of this class the first call also loads
        // the start file.
        if (ApplicationWindow *window = app->newMainWindow(path, loadFlags, nullptr, objectName, Qt::Window))
            window->showWindow();
    }
}

bool Quillhall::releaseDocument()
{
    // The Leaf windows come first because they can refuse to close; on false the timing has not
    // been stopped.
    if (!closeLeafWindows())
        return false;
    stopTiming();
    return true;
}

void Quillhall::clearDocument()
{
    // The search and its log records follow the document's clear.
    m_shownMark = nullptr;
    m_tree->clear();
}

void Quillhall::openSideFiles()
{
    m_sideFiles.choose(m_file.path());
}

void Quillhall::resetSettings()
{
    m_settings.setCurrentToDefaults();
}

// With one argument the flag means beforeLoad. The geometry flag is passed as false here, so a
// caller that must hold on to the geometry needs the two-argument form.
void Quillhall::applyRecentFileRecord(bool beforeLoad)
{
    applyRecentFileRecord(false, beforeLoad);
}

QuillItem *Quillhall::newDetachedRoot()
{
    return m_tree->newItem();
}

int Quillhall::loadIntoTheme(const QString &path, int loadFlags, QuillItem *mergeRoot)
{
    // Taken first: closing the root moves a current row inside it up to the root.
    QuillItem *current = currentTheme();
    ColorLinkListViewItem *root = m_tree->rootItem();
    if (root)
        root->setExpanded(false);
    const int result = m_tree->loadData(path, current, loadFlags, m_progressBar, mergeRoot, false);
    // Opened again whatever the result, also after a failed load. The pointer was taken before
    // loadData(), so that call must keep the root row alive.
    if (root)
        root->setExpanded(true);
    return result;
}

void Quillhall::deleteForever(QuillItem *theme)
{
    m_tree->deleteForever(theme, true);
}

void Quillhall::mergeBranch(QuillItem *target, QuillItem *root)
{
    m_tree->mergeBranch(target, root);
}

void Quillhall::loadFinished()
{
    m_tree->setFocus(Qt::OtherFocusReason);
    updateStatusBarSlot(QString());
    updateCaption();
}

void Quillhall::refreshStatusBar()
{
    updateStatusBarSlot(QString());
}

// ---- Recent files

RecentFileRecord Quillhall::fillRecentFileRecord()
{
    // The tree view fills its part of the record first, then recordWindowState() gets the window's
    // part. It is given both the normal geometry and the current width, which differ while the
    // window is maximised. FilePath is left to the callers, which set it before they add the
    // record.
    RecentFileRecord record = m_tree->getRecentFileRecord();
    const QList<int> sizes = m_splitter->sizes();
    recordWindowState(&record, normalGeometry(), isMaximized(), width(), sizes.value(0), m_wholeBranchShown,
                      m_stack->scrollPosition());
    return record;
}

void Quillhall::rememberRecentFile(const QString &path)
{
    QMRApplication *app = qmrApp();
    if (!app || path.isEmpty())
        return;
    RecentFileRecord record = fillRecentFileRecord();
    record.FilePath = path;
    app->recentFileList().add(record);
}

// Works in two passes around a load. With beforeLoad it takes over the start folders, the reminder
// settings and the date choice from the application, then returns without touching the geometry,
// so keepGeometry has no effect there. Without it the record of the current file is looked up,
// applied and put back in the list, and the line wrap is set.
void Quillhall::applyRecentFileRecord(bool keepGeometry, bool beforeLoad)
{
    QMRApplication *app = qmrApp();
    if (!app)
        return;
    if (beforeLoad) {
        // A window without a file starts its dialogs where the last file lies.
        if (m_startFileName.isEmpty() && m_file.path().isEmpty()) {
            const QStringList recent = app->recentFiles();
            if (!recent.isEmpty()) {
                setDocumentFolder(QFileInfo(recent.first()).absolutePath());
                setDialogFolder(m_documentFolder);
            }
        }
        const AppStateRecord &state = app->appState();
        m_settings.setIValue(sidAutoReminderSoundOff, state.reminderSoundOff);
        m_settings.setPValue(sidAutoReminderSpritePosition, state.reminderSpritePosition.x(),
                             state.reminderSpritePosition.y());
        m_settings.setIValue(sidAutoShowModificationCreationDate, state.showModificationDate);
        m_tree->applyReminderSettings();
        if (QmrAction *sound = command(QStringLiteral("ReminderSoundOff")))
            sound->setChecked(state.reminderSoundOff != 0);
        m_showModificationDate = state.showModificationDate != 0;
        updateStatusBarSlot(QString());
        return;
    }
    WindowForRecord window(*this, m_wholeBranchShown);
    const QString path = m_file.path();
    if (path.isEmpty()) {
        applyRecordToWindow(window, nullptr, keepGeometry, &m_record);
    } else {
        RecentFileList &list = app->recentFileList();
        const RecentFileRecord *found = list.find(path);
        if (found) {
            // The window's normal geometry is the recorded one, also for a
            // maximised window that goes back to normal later.
            if (found->width >= 0 && found->height >= 0)
                setNormalGeometry(QSize(found->width, found->height), QPoint(found->x, found->y),
                                  found->treeWidth);
            // The pointer found leads into the list, and applying the record or adding one can
            // change that list. The copy stays valid through both calls.
            const RecentFileRecord copy = *found;
            applyRecordToWindow(window, &copy, keepGeometry, &m_record);
            list.add(copy);
        } else {
            applyRecordToWindow(window, nullptr, keepGeometry, &m_record);
            // Read after the null record was applied, so the new entry describes the window as it
            // now stands.
            RecentFileRecord record = fillRecentFileRecord();
            record.FilePath = path;
            list.add(record);
        }
    }
    updateStatusBarSlot(QString());
    const bool wrap = m_settings.iValue(sidAutoWrapMainText) != 0;
    m_stack->plainTextEditWrapper()->setLineWrap(wrap);
    m_stack->richTextEditWrapper()->setLineWrap(wrap);
    if (TextBrowser *browser = m_stack->textBrowser())
        browser->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    descriptionWordWrapToggled(wrap);
}

void Quillhall::updateRecentsMenu()
{
    QMRApplication *app = qmrApp();
    if (!app)
        return;
    const QStringList files = recentsMenuFiles(app->recentFileList().records(), app->recentsCount());
    // Each returned action gets a new connection, so fillRecentsMenu() has to return fresh
    // actions; one kept from an earlier fill would call recentsAction() twice for a click.
    for (QAction *action : fillRecentsMenu(m_recentsMenu, files))
        connect(action, &QAction::triggered, this, &Quillhall::recentsAction);
}

void Quillhall::recentsAction()
{
    auto *action = dynamic_cast<QmrAction *>(sender());
    if (!action)
        return;
    debugLog(QStringLiteral("recentsAction()"));
    // The path is read back from the menu text, so the entries must show it in full.
    const QString path = action->text();
    if (!QFileInfo(path).isFile())
        return;
    debugLog(QStringLiteral("recentsAction() 2"));
    // ReopenMode is for a window with neither a path nor changes. With an empty path and
    // getModified() at 1 the test is true and OpenMode is used.
    if (!m_file.path().isEmpty() || m_tree->getModified()) {
        debugLog(QStringLiteral("recentsAction() 3"));
        menuFileOperation(OpenMode, path);
    } else {
        menuFileOperation(ReopenMode, path);
    }
}
