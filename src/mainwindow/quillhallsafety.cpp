/*
 * Takes the window from its first showing, through saves and side files, to its close. The first
 * showWindow() reads the start file or start text between two calls of applyRecentFileRecord(),
 * and then sets the side files going. For saves and autosaves the methods lend the tree and the
 * Leaf windows to helper objects such as m_file and m_sideFiles. The m_busy flag is shared:
 * reading a start text sets it, and the close check and the end of a session ask for it. A close
 * has to pass m_closeCheck before the application drops the window.
 */
#include "quillhall.h"

#include "qmr.h"

#include "aboutdialog.h"
#include "colorlinklistviewitem.h"
#include "datafileformat.h"
#include "leaf.h"
#include "descriptionstackedwidget.h"
#include "linklistview.h"
#include "myregistry.h"
#include "qmraction.h"
#include "qmrapplication.h"
#include "quilldata.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>

// ---- Showing the window and loading its start file

void Quillhall::showWindow()
{
    if (m_shownOnce) {
        QMainWindow::show();
        return;
    }
    // Set before the load, so a call that comes in while it runs only shows the window and does
    // not load twice.
    m_shownOnce = true;
    if (!m_startFileName.isEmpty()) {
        debugTrace(QStringLiteral("Quillhall show and open"));
        // With a start file the window is shown before the load, so the progress can be seen;
        // without one it is shown last, already filled.
        QMainWindow::show();
        showProgress();
        const QFileInfo info(m_startFileName);
        m_documentFolder = info.absolutePath();
        // m_startFileName is still set at this point, which keeps this pass from replacing the
        // folder above with that of the latest recent file. For this reason the name is cleared
        // only further down.
        applyRecentFileRecord(true);
        ColorLinkListViewItem *root = m_tree->rootItem();
        if (root)
            root->setExpanded(false);
        debugTrace(QStringLiteral("Load file"));
        const int result = m_file.load(info.absoluteFilePath(), m_startLoadFlags, true);
        debugTrace(QStringLiteral("End load file"));
        if (root)
            root->setExpanded(true);
        if (result == LoadNothingRead)
            m_documentFolder = QDir::currentPath();
        // The second pass finds its record by m_file.path(), so it has to follow the load.
        applyRecentFileRecord(false);
        treeDataModified(false);
        hideProgress();
        m_startFileName.clear();
        updateStatusBarSlot(QString());
        updateCaption();
        if (root)
            m_tree->updateVisualBranch(root, false);
    } else {
        applyRecentFileRecord(true);
        if (!m_startText.isEmpty()) {
            showProgress();
            // From here until the text is in, the close check and the end of a session see the
            // window as busy.
            setBusy(true);
            m_tree->setCurrentFormatVersion();
            m_tree->loadDataFromStream(m_startText, themeOfRow(m_tree->currentVisualItem()), 0, m_progressBar,
                                       QDateTime::currentDateTime(), QString(), true, nullptr, true, nullptr, false);
            applyRecentFileRecord(false);
            hideProgress();
            setBusy(false);
            m_startText.clear();
        }
        QMainWindow::show();
    }
    // Done after the load because that can set the path, and before the countdown starts.
    m_sideFiles.choose(m_file.path());
    updateStatusBarSlot(QString());
    m_sideFiles.startCountdown();
    m_tree->setFocus(Qt::OtherFocusReason);
    // The document's settings theme may have changed the fonts and the tab width.
    applySettings();
}

// ---- DocumentWindow

QString Quillhall::flushLeafWindows(QuillItem *theme, int mode)
{
    return m_leaves.flushLeafWindows(theme, mode);
}

bool Quillhall::isReminderLocked() const
{
    return m_reminderCmds.isReminderLocked();
}

void Quillhall::setWindowUpdatesEnabled(QWidget *widget, bool on)
{
    MiscCommands::setWindowUpdatesEnabled(widget ? widget : this, on);
}

bool Quillhall::isBusy() const
{
    return m_busy;
}

void Quillhall::setBusy(bool busy)
{
    m_busy = busy;
}

// ---- DocumentFileHost

int Quillhall::writeDocument(QTextStream &stream, int flags, const QString &fileName, QString *messages,
                             const QString &codecName, bool appendCrc)
{
    showProgress();
    QString codec = codecName;
    // The seventh argument is false when flags contain writeExportPages and true otherwise;
    // writeSideFile() passes a plain true there.
    const int result = m_tree->saveDataToStream(stream, flags, m_progressBar, messages, fileName, nullptr,
                                                !(flags & writeExportPages), codec, false, appendCrc, false);
    hideProgress();
    return result;
}

int Quillhall::loadDocument(const QString &path, int loadFlags)
{
    return loadIntoTheme(path, loadFlags, nullptr);
}

int Quillhall::documentFileCrc() const
{
    QuillData *data = m_tree->quillData();
    // -1 stands for a missing document here, whereas documentFormatVersion() answers 0.
    return data ? data->lastFileCrc() : -1;
}

int Quillhall::documentFormatVersion() const
{
    QuillData *data = m_tree->quillData();
    return data ? data->formatVersion() : 0;
}

void Quillhall::flushLeafWindows()
{
    flushLeafWindows(m_tree->quillData() ? m_tree->quillData()->root() : nullptr, LeafAskAndSave);
}

void Quillhall::makeBackup()
{
    m_backups.backup(m_file.path());
}

void Quillhall::backup()
{
    if (!m_file.path().isEmpty())
        m_backups.backup(m_file.path());
}

int Quillhall::modifiedState() const
{
    return m_tree->getModified();
}

void Quillhall::setModifiedState(int state)
{
    m_tree->setModified(state);
    setCaption(state);
}

void Quillhall::documentWritten(const QByteArray &bytes, bool saved)
{
    m_sideFiles.documentWritten(bytes, saved);
}

// ---- SideFilesHost

QString Quillhall::sideFilesTitle()
{
    return windowTitle();
}

QuillData *Quillhall::sideFilesDocument()
{
    return m_tree->quillData();
}

int Quillhall::writeSideFile(QTextStream &stream, int flags, const QString &specialName, QString *messages)
{
    // A side file is no change of the document: nothing of it may reach the undo steps.
    const bool recording = m_tree->isUndoRedoEnabled();
    m_tree->setUndoRedoEnabled(false);
    const bool serialising = m_tree->isSerialising();
    m_tree->setSerialising(true);
    QString codec;
    const int result = m_tree->saveDataToStream(stream, flags, nullptr, messages, specialName, nullptr, true, codec,
                                                false, true, false);
    // Both flags return to the values found at the start, not to fixed ones, so a call made while
    // undo is off leaves it off. A return added before this point would skip that.
    m_tree->setSerialising(serialising);
    m_tree->setUndoRedoEnabled(recording);
    return result;
}

bool Quillhall::isAutosavePending()
{
    return m_tree->isAutosavePending();
}

void Quillhall::showAutosaveNotice(bool shown)
{
    // An empty text makes updateStatusBar() show the tree's own status text again.
    updateStatusBarSlot(shown ? tr("Autosave...") : QString());
}

QList<LeafText> Quillhall::leafTexts()
{
    // The texts the Leaf windows have not given back to their themes yet.
    QList<LeafText> texts;
    for (Leaf *leaf : m_leaves.list().leaves()) {
        // Unchanged windows and those without a theme are left out: of three windows with one
        // changed, the list gets one entry.
        if (leaf->isModified() && leaf->theme())
            texts.append({leaf->theme(), leaf->text()});
    }
    return texts;
}

// ---- CloseCheckHost

bool Quillhall::isBusyForClose() const
{
    return m_busy || m_file.isBusy();
}

void Quillhall::rememberRecentFile()
{
    rememberRecentFile(m_file.path());
}

bool Quillhall::finishRename()
{
    return m_tree->canClose();
}

bool Quillhall::closeLeafWindows()
{
    return m_leaves.closeLeafWindows();
}

void Quillhall::dropLeafWindows()
{
    m_leaves.dropLeafWindows();
}

bool Quillhall::isTimingRunning() const
{
    return m_timingCmds.isTimingRunning();
}

void Quillhall::stopTiming()
{
    m_timingCmds.stopTiming();
}

bool Quillhall::settleChanges()
{
    return m_file.settleChanges();
}

// ---- SessionEndWindow

bool Quillhall::isSessionEndDeferred() const
{
    // One condition more than isBusyForClose(): a running autosave also puts off the end of the
    // session.
    return m_busy || m_file.isBusy() || m_sideFiles.gate().isAutosaveRunning();
}

void Quillhall::endSession()
{
    m_closeCheck.closeForSessionEnd();
    if (QMRApplication *app = qmrApp())
        app->removeMainWindow(this);
    // hide() and not close(), which would go through closeEvent() and ask canCloseDocument() once
    // more.
    hide();
}

// ---- Closing

void Quillhall::closeEvent(QCloseEvent *event)
{
    if (!m_closeCheck.canCloseDocument()) {
        event->ignore();
        return;
    }
    if (m_moveMode)
        menuLocation();
    event->accept();
    if (QMRApplication *app = qmrApp())
        app->removeMainWindow(this);
}

bool Quillhall::tryCloseWindow()
{
    // QWidget::close() runs closeEvent() and returns false if the event was ignored, so the result
    // tells whether the window was let go.
    return close();
}

void Quillhall::menuExit()
{
    close();
}

void Quillhall::menuCloseAll()
{
    if (QMRApplication *app = qmrApp())
        app->closeAllWindows();
}

void Quillhall::menuSaveFile()
{
    m_file.save();
    // The state is read back from the tree instead of being taken as unchanged, so the caption
    // does not depend on the save having worked.
    setCaption(m_tree->getModified());
}

void Quillhall::menuNewFile()
{
    if (QMRApplication *app = qmrApp()) {
        if (ApplicationWindow *window = app->newMainWindow(QString(), 0, nullptr, "Main", Qt::Window))
            window->showWindow();
    }
}

// ---- The portable settings, the about box and the update check.

void Quillhall::updatePortableAction()
{
    MiscCommands::updatePortableAction(command(QStringLiteral("Portable")));
}

void Quillhall::menuPortable()
{
    bool moved = false;
    switch (settingsStorageMode()) {
    case StorageMode::Local:
        moved = moveSettingsToSystem();
        break;
    case StorageMode::System:
        moved = moveSettingsToLocal();
        break;
    default:
        break;
    }
    QMRApplication *app = qmrApp();
    // A failed move leaves the mode as it was; the check mark must say so too.
    if (!moved || !app) {
        updatePortableAction();
        return;
    }
    // The storage mode is common to all windows, so each Quillhall window gets its check mark
    // renewed; other kinds of window are passed over.
    for (ApplicationWindow *window : app->windowList()) {
        if (auto *hall = dynamic_cast<Quillhall *>(window))
            hall->updatePortableAction();
    }
}

void Quillhall::menuAbout()
{
    BranchStatistics statistics = m_tree->branchStatistics(nullptr, nullptr, 0);
    AboutDialog about(QString::number(statistics.bytes), this);
    runDialog(about);
}

void Quillhall::menuUpdate()
{
    if (QMRApplication *app = qmrApp())
        app->showUpdateDialog();
}

void Quillhall::menuAdvices()
{
    if (QMRApplication *app = qmrApp())
        app->showAdvices(true);
}

