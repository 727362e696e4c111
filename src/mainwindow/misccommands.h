#pragma once

// The main window's small commands: the window-wide Home key, the symbol
// table, the short description, the settings dialog with the application of
// fonts and settings, the tree's delete and information commands, the
// renaming of a table header set across the document, the start text of a
// new window, screen updates switched for a whole window, and the state of
// the "Portable" command.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DescriptionStackedWidget;
class LeafWindows;
class LinkListView;
class QAction;
class QDialog;
class QWidget;
class Settings;
class SettingsDialog;
class SymbolsDialog;

// What the miscellaneous commands need of their main window.
class MiscCommandsHost
{
public:
    virtual ~MiscCommandsHost();
    // The window: the parent of the dialogs and the owner of the focus.
    virtual QWidget *commandsWindow() = 0;
    virtual Settings *commandsSettings() = 0;
    virtual LinkListView *commandsView() = 0;
    virtual DescriptionStackedWidget *commandsStack() = 0;
    // Null while the window has none.
    virtual LeafWindows *commandsLeafWindows() = 0;
    // Runs the dialog modally: a QDialog::DialogCode.
    virtual int runDialog(QDialog &dialog) = 0;
    // Calls the function once after the delay, unless the window has gone by then.
    virtual void runLater(int msecs, std::function<void()> call) = 0;
};

class MiscCommands : public QObject
{
    Q_OBJECT
public:
    explicit MiscCommands(MiscCommandsHost &host, QObject *parent = nullptr);
    ~MiscCommands() override;

    // Makes the settings dialog once and fills its pages from the current values.
    SettingsDialog *initSettingsDialog();
    // True when the dialog was accepted; page 0 to 8 opens that page, else the last shown.
    bool execSettingsDialog(int page);
    void renameTableHeader(const QString &oldName, const QString &newName);
    // Enabled while the settings live in the registry or the local file, checked for the local file.
    static void updatePortableAction(QAction *action);
    // The screen updates of the widget's whole window; nothing when already so.
    static void setWindowUpdatesEnabled(QWidget *widget, bool enabled);
    // The short description, translated.
    static QString readmeText();

    SettingsDialog *settingsDialog() const;
    SymbolsDialog *symbolsDialog() const;

public slots:
    void gotoHome();
    void menuSymbols();
    void menuReadme();
    void menuTest();
    void menuSettings();
    void applyFonts();
    void applySettings();
    void menuDelete();
    void menuDeleteNoTrash();
    void menuClearTrash();
    void menuInformation();

private:
    MiscCommandsHost &m_host;
    QPointer<SettingsDialog> m_settingsDialog;
    QPointer<SymbolsDialog> m_symbolsDialog;
};
