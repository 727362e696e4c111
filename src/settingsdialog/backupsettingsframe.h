#pragma once

#include "settingsframe.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

// Page "Backup": whether dated backup copies are made, where, and whether
// only the newest version of a day is kept.
class BackupSettingsFrame : public SettingsFrame
{
    Q_OBJECT
public:
    BackupSettingsFrame(Settings *settings, const QString &title, QWidget *parent, const char *objectName = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());

    void loadPage(int source) override;
    void storePage(bool asDefault, bool facePass) override;
    // Warns about a missing folder and lets the dialog save all the same.
    bool checkPage() override;

    QCheckBox *enableBox() const { return m_enable; }
    QLineEdit *folderEdit() const { return m_folder; }
    QToolButton *selectButton() const { return m_select; }
    QCheckBox *keepNewestBox() const { return m_keepNewest; }

public slots:
    void setFolderForBackup();
    void setEnabledBackup(int state);

private:
    QCheckBox *m_enable;
    QToolButton *m_select;
    QLineEdit *m_folder;
    QCheckBox *m_keepNewest;
};
