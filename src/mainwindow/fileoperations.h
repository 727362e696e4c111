#pragma once

// The file commands of a main window that need a file dialog: opening a file
// in a new window or in this one, inserting and merging files, "Save file
// as", the branch saves and exports, and the key help. One driver runs them
// all by mode; the mode chooses the dialog, its formats, the reader's or the
// writer's flags and what becomes of the window afterwards.

#include <QString>
#include <QStringList>

class DocumentFile;
class QuillItem;
class QWidget;

// The formats the file dialogs offer.
enum class FileFormat {
    Ordinary,
    OrdinaryAnyFile,
    Tree,
    TreeWithoutLeaves,
    Html,
    HtmlWithoutTree,
    Palm,
    Text,
    DirListing,
    AnyText,
    KeyHelp
};

// The modes of menuFileOperation.
enum FileOperationMode {
    AppendFileMode = 1,
    SaveAsMode = 2,
    SaveBranchMode = 3,
    ReopenMode = 4,
    OpenMode = 5,
    KeyHelpMode = 6,
    SaveReleaseMode = 7,
    SaveWithoutHiddenMode = 8,
    SaveResolveLinksMode = 9,
    SaveOnlyTextMode = 10,
    MergeFileMode = 11,
    MergeCurrentMode = 12
};

// The dialog filter of a format: its translated name and its pattern.
QString fileFormatFilter(FileFormat format);
// The formats a mode's dialog offers, the first one preselected.
QList<FileFormat> fileOperationFormats(int mode);
// The format whose filter the dialog gave back; OrdinaryAnyFile for one that is none of them.
FileFormat fileFormatOfFilter(const QString &filter, const QList<FileFormat> &formats);
// The WriteFlags of a save mode with the chosen format.
int fileOperationWriteFlags(int mode, FileFormat format);
// The LoadFlags of a load mode with the chosen format.
int fileOperationLoadFlags(int mode, FileFormat format);
// The name with the format's extension, unless it already ends with it (in any case).
QString withFormatExtension(const QString &name, FileFormat format);
// Whether the format is written with a CRC line.
bool fileFormatHasCrc(FileFormat format);
// "keyhelp.qmr" in the program's data folders: the application folder,
// then the installed data folders; the first that exists, else the one in
// the application folder.
QString defaultKeyHelpPath();

// Where the file dialogs come from; tests put in one that answers at once.
class FileChooser
{
public:
    virtual ~FileChooser();
    // The chosen file, or an empty text when the dialog was cancelled; the
    // chosen filter goes to selectedFilter.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filters, QString *selectedFilter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filters, QString *selectedFilter) = 0;
};

// What the file commands need of their main window.
class FileOperationsHost
{
public:
    virtual ~FileOperationsHost();
    // The parent of the dialogs and reports.
    virtual QWidget *operationsWindow() = 0;
    // Stores the shown editor's text into the current theme.
    virtual void storeEditedText() = 0;
    // Lets every Leaf window of the tree ask whether to save its text, and store it.
    virtual void flushLeafWindows() = 0;
    // 0 saved, 1 modified, 2 autosaved; setting it sets the caption too.
    virtual int modifiedState() const = 0;
    virtual void setModifiedState(int state) = 0;
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void showProgress(bool shown) = 0;
    // The theme of the current row, or null.
    virtual QuillItem *currentTheme() = 0;
    virtual QuillItem *rootTheme() = 0;
    // The tree view has marked themes: the branch saves may write them instead.
    virtual bool hasMarkedThemes() const = 0;
    // The folder the open dialogs start in, and the folder of the save
    // dialogs; absolute paths.
    virtual QString documentFolder() const = 0;
    virtual void setDocumentFolder(const QString &folder) = 0;
    virtual QString dialogFolder() const = 0;
    virtual void setDialogFolder(const QString &folder) = 0;
    // The one release folder of all windows; empty until the first release save.
    virtual QString releaseFolder() const = 0;
    virtual void setReleaseFolder(const QString &folder) = 0;
    // The value of the data character set setting, the codec of "Only text".
    virtual QString dataLocale() const = 0;
    virtual void rememberRecentFile(const QString &path) = 0;
    // A new main window on the file, shown (and so loaded).
    virtual void openWindow(const QString &path, int loadFlags, const char *objectName) = 0;

    // Before the document is replaced: closes the Leaf windows (with their
    // save questions), stops the timing and forgets every theme of the old
    // tree. False when something refused: the document stays.
    virtual bool releaseDocument() = 0;
    // Forgets the shown theme and empties the tree (the backup copy of the old file comes first).
    virtual void clearDocument() = 0;
    // Opens the side files for the current names.
    virtual void openSideFiles() = 0;
    // The window's settings back to their defaults, before a new document.
    virtual void resetSettings() = 0;
    virtual void applyRecentFileRecord(bool beforeLoad) = 0;
    virtual void applySettings() = 0;

    // A detached theme to load a file under before it is merged.
    virtual QuillItem *newDetachedRoot() = 0;
    // Reads the file under the current theme, or under the merge root: a LoadResult.
    virtual int loadIntoTheme(const QString &path, int loadFlags, QuillItem *mergeRoot) = 0;
    virtual void deleteForever(QuillItem *theme) = 0;
    virtual void mergeBranch(QuillItem *target, QuillItem *root) = 0;

    // After a load: the tree gets the focus, the caption is brought up to date.
    virtual void loadFinished() = 0;
    virtual void refreshStatusBar() = 0;
};

class FileOperations
{
public:
    FileOperations(FileOperationsHost &host, DocumentFile &file);

    // Runs a file command; a non-empty preName is the file, without a
    // dialog, read or written in the ordinary format of any file name.
    void menuFileOperation(int mode, const QString &preName = QString());

    // The key help of this window; a file chosen once is opened directly after.
    QString keyHelpFile() const { return m_keyHelpFile; }
    void setKeyHelpFile(const QString &path) { m_keyHelpFile = path; }

    // Null restores the platform's dialogs.
    static void setFileChooser(FileChooser *chooser);
    static FileChooser *fileChooser();

private:
    bool prepare(int mode);
    QString chooseFile(int mode, const QString &preName, FileFormat *format);
    QString suggestedName(int mode) const;
    void save(int mode, QString target, FileFormat format);
    void reopen(const QString &path, FileFormat format);
    void insert(int mode, const QString &path, FileFormat format);
    void openKeyHelp();

    FileOperationsHost &m_host;
    DocumentFile &m_file;
    QString m_keyHelpFile;
};
