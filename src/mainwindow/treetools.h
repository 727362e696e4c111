#pragma once

// The two tree tools of the main window that build themes from outside
// material: "Insert files tree" puts a folder's file tree under the current
// theme, and "Generate Tree" turns the current theme's own text, read as
// data-file text, into its subthemes. The document does the import and the
// reading; these commands ask, mark the document and show the result.

#include <QFileDialog>
#include <QString>

#include <functional>

class QDir;
class QProgressBar;
class QuillItem;
class QWidget;

// What the tree tools need of their main window.
class TreeToolsHost
{
public:
    virtual ~TreeToolsHost();
    // The parent of the folder chooser.
    virtual QWidget *toolsWindow() = 0;
    // The theme of the tree's current row, or null when there is none.
    virtual QuillItem *currentTheme() = 0;
    // The absolute path of the document's folder.
    virtual QString documentFolder() = 0;
    // Stores the shown editor's text into the current theme.
    virtual void storeEditedText() = 0;
    // Modified state 1 and the window caption for it.
    virtual void markModified() = 0;
    // The status bar's progress bar, and showing and hiding it: the window's
    // MainWindowHost members serve these too.
    virtual QProgressBar *progressBar() const = 0;
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    // The window's busy flag, owned by this window.
    virtual void setBusy(bool busy) = 0;
    virtual void showStatusMessage(const QString &text) = 0;
    // The tree view's folder import under the theme (the document asks for the options).
    virtual void insertDirTree(const QDir &folder, QProgressBar *progressBar, QuillItem *theme) = 0;
    // The tree view's generation of subthemes; 0 when done.
    virtual int generateTree(QuillItem *theme) = 0;
    // Expands the current row and shows its theme's text again.
    virtual void showCurrentRowExpanded() = 0;
    // Shows the theme's text in the editor stack; the theme may be null.
    virtual void showDescription(QuillItem *theme) = 0;
};

class TreeTools
{
public:
    explicit TreeTools(TreeToolsHost &host);

    // "Insert files tree": a folder chosen by the user, under the current theme.
    void insertFilesTree();
    // "Generate Tree" on the current theme; false when the document refused or failed.
    bool generateTree();

    // Asks for a folder: "" for Cancel. The default is the program's folder dialog.
    using FolderQuestion =
        std::function<QString(QWidget *parent, const QString &caption, const QString &folder, QFileDialog::Options)>;
    void setFolderQuestion(FolderQuestion question);

private:
    TreeToolsHost &m_host;
    FolderQuestion m_askFolder;
};
