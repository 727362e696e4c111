/*
 * Lets the user switch backups on, name their folder and choose whether only the newest version is
 * kept. loadPage fills the widgets from one source of settings, and storePage writes them back as
 * current values or as defaults. The enable box governs the other controls through
 * setEnabledBackup, which runs on a click and at the end of loading the box.
 */
#include "backupsettingsframe.h"

#include "diagnostics.h"
#include "keyaction.h"
#include "qmyboxlayout.h"
#include "settings.h"
#include "settingsdialogservices.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

BackupSettingsFrame::BackupSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                                         const char *objectName, Qt::WindowFlags flags)
    : SettingsFrame(settings, title, parent, objectName, flags)
    , m_enable(new QCheckBox(tr("Enable backup"), this))
    , m_select(createToolButton(QStringLiteral(":/Open"), 1.5, 24))
    , m_folder(new QLineEdit(this))
    , m_keepNewest(new QCheckBox(tr("Backup keep newest version"), this))
{
    m_enable->setToolTip(tr("Enable backup"));
    m_keepNewest->setToolTip(tr("Backup keep newest version"));
    bindCommand(m_select, "SettingsSelectDirectory", kacSettingsBackup, tr("Select..."), this,
                &BackupSettingsFrame::setFolderForBackup, 3009, 6068, "SettingsDialog005");
    connectAssert(bool(connect(m_enable, &QCheckBox::stateChanged, this, &BackupSettingsFrame::setEnabledBackup)),
                  3010, "SettingsDialog006");

    auto *label = new QLabel(tr("Folder for backup"), this);
    label->setToolTip(tr("Folder for backup"));
    auto *rows = new QMyVBoxLayout(true);
    rows->addWidget(m_enable);
    auto *folder = new QMyHBoxLayout(true);
    folder->addWidget(label);
    folder->addStretch();
    folder->addWidget(m_select);
    rows->addLayout(folder);
    rows->addWidget(m_folder);
    rows->addWidget(m_keepNewest);
    createPageLayout(rows);
}

void BackupSettingsFrame::loadPage(int source)
{
    const bool enabled = intSetting(sidBackupEnable, source) != 0;
    m_enable->setChecked(enabled);
    // Called directly because setChecked emits stateChanged only on a change: the box starts
    // unchecked, so loading a 0 first would send no signal and leave the folder controls enabled.
    setEnabledBackup(enabled ? Qt::Checked : Qt::Unchecked);
    m_folder->setText(textSetting(sidBackupDir, source));
    m_keepNewest->setChecked(intSetting(sidBackupKeepNewestVersion, source) != 0);
}

void BackupSettingsFrame::setEnabledBackup(int state)
{
    // The signal carries a Qt::CheckState as an int, where checked is 2, so it is compared with
    // the enumerator and not with 1.
    const bool enabled = state == Qt::Checked;
    m_select->setEnabled(enabled);
    m_folder->setEnabled(enabled);
    m_keepNewest->setEnabled(enabled);
}

void BackupSettingsFrame::storePage(bool asDefault, bool)
{
    // Folder and keep-newest are stored even while backup is off, so switching it on again brings
    // them back.
    storeIValue(sidBackupEnable, m_enable->isChecked() ? 1 : 0, asDefault);
    storeSValue(sidBackupDir, scrubbedText(m_folder), asDefault);
    storeIValue(sidBackupKeepNewestVersion, m_keepNewest->isChecked() ? 1 : 0, asDefault);
}

void BackupSettingsFrame::setFolderForBackup()
{
    const QString chosen = settingsChooser()->chooseDirectory(this, tr("Select directory"), scrubbedText(m_folder));
    // An empty result means nothing was chosen; the folder already in the field then stays.
    if (!chosen.isEmpty())
        m_folder->setText(chosen);
}

bool BackupSettingsFrame::checkPage()
{
    if (!QDir(scrubbedText(m_folder)).exists())
        showWarning(tr("Folder for backup doesn't exist"), this, false);
    return true;
}
