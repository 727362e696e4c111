#pragma once

// The settings dialog of one main window: nine pages of that window's
// settings, the shortcuts, the table header sets and the HTML substitutions.
// It writes nothing while it is open; the window stores the pages after an
// accepted close, in the save mode of the button that closed it.

#include "dialog.h"

#include <QVector>

class QListWidget;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class Settings;
class SettingsFrame;

class SettingsDialog : public Dialog
{
    Q_OBJECT
public:
    // 0 all settings to the document, 1 only the differences from the
    // defaults, 2 all as defaults with the document unchanged.
    enum SaveMode { SaveAll = 0, SaveDifferences = 1, SaveAllAsDefault = 2 };
    // The pages in the order of the page list; the main window opens the
    // dialog on a page by this number.
    enum Page { MainPage, FontsPage, KeysPage, TextPage, BackupPage, HtmlPage, TablePage, ReminderPage, TimingPage,
                PageCount };

    SettingsDialog(Settings *settings, QWidget *parent, bool modal, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SettingsDialog() override;

    // Stores the editor's text into its theme, then fills every page from the current values.
    void loadAllPages();
    void loadPageAt(int index, int source);
    void storeAllPages(bool asDefault);
    bool checkAllPages();

    int saveMode() const { return m_saveMode; }
    SettingsFrame *page(int index) const;
    int currentPage() const;

    QToolButton *saveDifferencesButton() const { return m_saveDifferences; }
    QToolButton *saveAllButton() const { return m_saveAll; }
    QToolButton *saveAllAsDefaultButton() const { return m_saveAllAsDefault; }
    QToolButton *cancelButton() const { return m_cancel; }

public slots:
    void currentRowChanged(int row);
    void onSaveDif();
    void onSaveAll();
    void onSetDefault();
    void onReject();
    void onAccept();
    void saveState();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void closeWithMode(int mode, QToolButton *pressed);
    QToolButton *createButton(const QString &icon, double pixmapScale, int iconSide, const QString &toolTip);
    void addSaveAction(const char *actionName, QToolButton *button, void (SettingsDialog::*slot)());
    void restoreGeometry();

    QTabWidget *m_tabs = nullptr;
    int m_saveMode = SaveAll;
    Settings *m_settings;
    QListWidget *m_pageList = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    QVector<SettingsFrame *> m_pages;
    QToolButton *m_saveDifferences = nullptr;
    QToolButton *m_saveAll = nullptr;
    QToolButton *m_saveAllAsDefault = nullptr;
    QToolButton *m_cancel = nullptr;
    // No geometry is recorded while the dialog is being built.
    bool m_built = false;
};
