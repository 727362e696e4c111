/*
 * Runs the two tree commands as fixed sequences of calls on the host, which does the actual import
 * or generation, and then brings the display up to date. The folder question is held as a
 * replaceable function, so insertFilesTree does not depend on a particular dialog.
 */
#include "treetools.h"

#include "diagnostics.h"
#include "filedialogs.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Quillhall", text);
}

} // namespace

TreeToolsHost::~TreeToolsHost() = default;

TreeTools::TreeTools(TreeToolsHost &host)
    : m_host(host)
    , m_askFolder(&askExistingDirectory)
{
}

void TreeTools::insertFilesTree()
{
    // Without a question function the path is empty, which counts as Cancel.
    const QString chosen =
        m_askFolder ? m_askFolder(m_host.toolsWindow(), tr("Select folder"), m_host.documentFolder(),
                                  QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks)
                    : QString();
    if (chosen.isEmpty())
        return;
    const QDir folder(chosen);
    // Marked before the options are asked: a cancelled import leaves it so too.
    m_host.markModified();
    m_host.showProgress();
    m_host.setBusy(true);
    m_host.showStatusMessage(folder.absolutePath());
    if (QuillItem *theme = m_host.currentTheme()) {
        m_host.insertDirTree(folder, m_host.progressBar(), theme);
        m_host.showCurrentRowExpanded();
    }
    m_host.hideProgress();
    m_host.setBusy(false);
}

bool TreeTools::generateTree()
{
    QuillItem *theme = m_host.currentTheme();
    // Stored before generating, so that the theme holds what was typed in the editor. The display
    // and the modified mark are updated after a failure too.
    m_host.storeEditedText();
    const bool generated = m_host.generateTree(theme) == 0;
    if (!generated)
        showError(tr("Error when generating branch"));
    m_host.showDescription(theme);
    m_host.showStatusMessage(QString());
    m_host.markModified();
    return generated;
}

void TreeTools::setFolderQuestion(FolderQuestion question)
{
    m_askFolder = std::move(question);
}
