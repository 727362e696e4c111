/*
 * Carries out the file commands of a main window: open, reopen, append, merge, the saves and the
 * key help. menuFileOperation takes each through the same stages: refuse while busy, let prepare
 * ask or store what must come first, choose a file and its format, then open, reopen, insert or
 * save. Mode and format together give the write or load flags, the name's extension and whether a
 * CRC line is added. The document itself is reached through FileOperationsHost, and its binding to
 * a file through DocumentFile.
 */
#include "fileoperations.h"

#include "applicationservices.h"
#include "datafileformat.h"
#include "debuglog.h"
#include "diagnostics.h"
#include "documentfile.h"
#include "filedialogs.h"
#include "quillitem.h"
#include "savemessages.h"
#include "temporarystate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using SaveMessages::windowText;

namespace {

const char keyHelpFileName[] = "keyhelp.qmr";
const char mainWindowName[] = "Main";
const char keyHelpWindowName[] = "KeyHelp";
const QString filterSeparator = QStringLiteral(";;");

// One format as the dialogs show it: the translated name followed by the pattern.
// fileFormatOfFilter finds the format again by comparing this whole text, so no two formats
// offered together may give the same one. The two "Ordinar format" rows differ only in their
// pattern.
struct FormatRow
{
    FileFormat format;
    const char *name;
    const char *comment;
    // Every file matches "(*)": a Linux file name need not have a dot.
    const char *pattern;
};

const FormatRow formatRows[] = {
    {FileFormat::Ordinary, "Ordinar format", nullptr, " (*.qmr)"},
    {FileFormat::OrdinaryAnyFile, "Ordinar format", nullptr, " (*)"},
    {FileFormat::Tree, "Tree structure", "STR_FormatTreeStructure", " (*.qmr)"},
    {FileFormat::TreeWithoutLeaves, "Tree structure without last leaves", "STR_FormatTreeStructure", " (*.qmr)"},
    {FileFormat::Html, "Simple HTML [4.0]", "STR_FormatHTML", " (*.htm *.html)"},
    {FileFormat::HtmlWithoutTree, "Simple HTML [4.0] without tree", "STR_FormatHTMLNoTree", " (*.htm *.html)"},
    {FileFormat::Palm, "Palm [MIME 1.0]", "STR_FormatPalm", " (*.txt)"},
    {FileFormat::Text, "Only text", "STR_FormatText", " (*)"},
    {FileFormat::DirListing, "Files of DIR command [MS DOS]", "STR_FormatDOS_Dir", " (*)"},
    {FileFormat::AnyText, "Any text", "STR_FormatAnyText", " (*)"},
    {FileFormat::KeyHelp, "Key help (keyhelp.qmr)", nullptr, ""},
};

// The order matters: chooseFile preselects the first format of a list.
const QList<FileFormat> saveFormats{FileFormat::Ordinary,        FileFormat::Tree,
                                    FileFormat::TreeWithoutLeaves, FileFormat::Html,
                                    FileFormat::HtmlWithoutTree, FileFormat::Palm,
                                    FileFormat::Text,            FileFormat::OrdinaryAnyFile};
const QList<FileFormat> openFormats{FileFormat::Ordinary, FileFormat::OrdinaryAnyFile, FileFormat::DirListing,
                                    FileFormat::AnyText};

bool isSaveMode(int mode)
{
    switch (mode) {
    case SaveAsMode:
    case SaveBranchMode:
    case SaveReleaseMode:
    case SaveWithoutHiddenMode:
    case SaveResolveLinksMode:
    case SaveOnlyTextMode:
        return true;
    default:
        return false;
    }
}

// The branch saves that write the marked themes instead, when there are any.
bool mayWriteMarkedThemes(int mode)
{
    // SaveWithoutHiddenMode is a branch save too but is left out, so it writes the current branch
    // without asking about marked themes.
    return mode == SaveBranchMode || mode == SaveReleaseMode || mode == SaveResolveLinksMode
        || mode == SaveOnlyTextMode;
}

bool isOrdinary(FileFormat format)
{
    return format == FileFormat::Ordinary || format == FileFormat::OrdinaryAnyFile;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// The name without everything from its last "." on.
QString withoutSuffix(const QString &name)
{
    // "plan.v2.qmr" gives "plan.v2", and ".qmr" gives an empty name, for which chooseFile starts
    // the dialog with the folder alone.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

class DialogFileChooser : public FileChooser
{
public:
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filters,
                         QString *selectedFilter) override
    {
        return askOpenFileName(parent, caption, folder, filters, selectedFilter);
    }
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filters,
                         QString *selectedFilter) override
    {
        return askSaveFileName(parent, caption, folder, filters, selectedFilter);
    }
};

// One chooser for the whole process, and not owned: whoever installs it keeps it alive until it is
// replaced. Null brings back the program's dialogs.
FileChooser *installedChooser = nullptr;

} // namespace

QString fileFormatFilter(FileFormat format)
{
    for (const FormatRow &row : formatRows) {
        if (row.format == format)
            return QCoreApplication::translate("Quillhall", row.name, row.comment) + QLatin1String(row.pattern);
    }
    return QString();
}

// The formats a command offers, which also limits what it can produce. A release can only be HTML
// without the tree and a merge reads only the ordinary format. An unknown mode gets an empty list,
// so its dialog has no filter.
QList<FileFormat> fileOperationFormats(int mode)
{
    switch (mode) {
    case AppendFileMode:
        return {FileFormat::Ordinary, FileFormat::OrdinaryAnyFile, FileFormat::AnyText};
    case ReopenMode:
    case OpenMode:
        return openFormats;
    case KeyHelpMode:
        return {FileFormat::KeyHelp};
    case SaveReleaseMode:
        return {FileFormat::HtmlWithoutTree};
    case SaveOnlyTextMode:
        return {FileFormat::Html, FileFormat::HtmlWithoutTree, FileFormat::Palm, FileFormat::Text,
                FileFormat::OrdinaryAnyFile};
    case MergeFileMode:
    case MergeCurrentMode:
        return {FileFormat::Ordinary};
    default:
        return isSaveMode(mode) ? saveFormats : QList<FileFormat>();
    }
}

FileFormat fileFormatOfFilter(const QString &filter, const QList<FileFormat> &formats)
{
    for (const FileFormat format : formats) {
        if (fileFormatFilter(format) == filter)
            return format;
    }
    // A filter that matches nothing is taken as the ordinary format under any name: no extension
    // is added, no special load flag is set, and a save gets its CRC line.
    return FileFormat::OrdinaryAnyFile;
}

// The mode says which part of the document is written, the format says how, and the two sets of
// flags are joined. SaveReleaseMode with HtmlWithoutTree gives WriteBranch, WriteWithoutTree and
// WriteHtml. SaveAsMode with an ordinary format gives 0, the value by which DocumentFile::writeTo
// knows a save of the whole document.
int fileOperationWriteFlags(int mode, FileFormat format)
{
    int flags = 0;
    switch (mode) {
    case SaveBranchMode:
        flags = WriteBranch;
        break;
    case SaveReleaseMode:
        flags = WriteBranch | WriteWithoutTree;
        break;
    case SaveWithoutHiddenMode:
        flags = WriteBranch | WriteWithoutHidden;
        break;
    case SaveResolveLinksMode:
        flags = WriteBranch | WriteResolveLinks;
        break;
    case SaveOnlyTextMode:
        flags = WriteBranch | WriteOnlyDescription;
        break;
    default:
        break;
    }
    switch (format) {
    case FileFormat::Tree:
        return flags | WriteTreeStructure;
    case FileFormat::TreeWithoutLeaves:
        return flags | WriteWithoutLastLeaves;
    case FileFormat::Html:
        return flags | WriteHtml;
    case FileFormat::HtmlWithoutTree:
        return flags | WriteHtml | WriteWithoutTree;
    case FileFormat::Palm:
        return flags | WritePalm;
    case FileFormat::Text:
        return flags | WriteOnlyText;
    default:
        return flags;
    }
}

int fileOperationLoadFlags(int mode, FileFormat format)
{
    // A merge always reads data-file text into a theme, whatever the format says. An append keeps
    // the format: with AnyText it gives LoadIntoItem and LoadAnyText together.
    if (mode == MergeFileMode || mode == MergeCurrentMode)
        return LoadIntoItem;
    int flags = mode == AppendFileMode ? LoadIntoItem : 0;
    if (format == FileFormat::DirListing)
        flags |= LoadDirListing;
    else if (format == FileFormat::AnyText)
        flags |= LoadAnyText;
    return flags;
}

// Adds the extension the format calls for unless the name ends in it, in any case of letters: as
// Ordinary, "plan.QMR" stays and "plan.txt" becomes "plan.txt.qmr". HTML accepts both ".htm" and
// ".html". The remaining formats, Tree among them, keep the name as it was chosen.
QString withFormatExtension(const QString &name, FileFormat format)
{
    const auto endsWith = [&name](const char *suffix) {
        return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
    };
    switch (format) {
    case FileFormat::Ordinary:
        return endsWith(".qmr") ? name : name + QLatin1String(".qmr");
    case FileFormat::Html:
    case FileFormat::HtmlWithoutTree:
        return endsWith(".htm") || endsWith(".html") ? name : name + QLatin1String(".htm");
    case FileFormat::Palm:
        return endsWith(".txt") ? name : name + QLatin1String(".txt");
    default:
        return name;
    }
}

bool fileFormatHasCrc(FileFormat format)
{
    // The tree without its last leaves gets no CRC line, nor do HTML, Palm and plain text.
    return isOrdinary(format) || format == FileFormat::Tree;
}

QString defaultKeyHelpPath()
{
    // Never the current folder: whatever file lies there under that name
    // would open as a document, reminder tasks and all.
    const QString inApplicationFolder = applicationFolder() + QLatin1Char('/') + QLatin1String(keyHelpFileName);
    if (QFileInfo(inApplicationFolder).isFile())
        return inApplicationFolder;
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    for (const QString &folder : folders) {
        const QString candidate = folder + QLatin1Char('/') + QLatin1String(keyHelpFileName);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // Returned even though no such file is there. menuFileOperation then finds it unreadable and
    // asks the user, with the dialog starting in this folder.
    return inApplicationFolder;
}

FileChooser::~FileChooser() = default;
FileOperationsHost::~FileOperationsHost() = default;

void FileOperations::setFileChooser(FileChooser *chooser)
{
    installedChooser = chooser;
}

FileChooser *FileOperations::fileChooser()
{
    static DialogFileChooser dialogs;
    return installedChooser ? installedChooser : &dialogs;
}

FileOperations::FileOperations(FileOperationsHost &host, DocumentFile &file)
    : m_host(host)
    , m_file(file)
    , m_keyHelpFile(defaultKeyHelpPath())
{
}

void FileOperations::menuFileOperation(int mode, const QString &preName)
{
    // Relies on AppendFileMode being the lowest and MergeCurrentMode the highest of the mode
    // values. A mode added outside that range would be ignored without a word.
    if (mode < AppendFileMode || mode > MergeCurrentMode)
        return;
    // A load or a write runs: a second file command would work on the same document.
    if (m_file.isBusy())
        return;
    if (!prepare(mode))
        return;
    // The file is opened only to see whether it can be read; the temporary QFile closes it at
    // once. If it cannot be read, the command goes on to the dialog and remembers the file chosen
    // there.
    if (mode == KeyHelpMode && QFileInfo(m_keyHelpFile).isFile() && QFile(m_keyHelpFile).open(QIODevice::ReadOnly)) {
        openKeyHelp();
        return;
    }
    FileFormat format = FileFormat::OrdinaryAnyFile;
    const QString chosen = chooseFile(mode, preName, &format);
    if (chosen.isEmpty())
        return;
    switch (mode) {
    case OpenMode:
        // The file goes to another window, so this window's document and status bar stay as they
        // are and the method returns without the refresh at its end.
        m_host.openWindow(chosen, fileOperationLoadFlags(mode, format), mainWindowName);
        debugLog(QStringLiteral("Ready file operation"));
        debugLog(QStringLiteral("Return by fopen"));
        return;
    case KeyHelpMode:
        m_keyHelpFile = chosen;
        openKeyHelp();
        return;
    case ReopenMode:
        reopen(chosen, format);
        break;
    case AppendFileMode:
    case MergeFileMode:
    case MergeCurrentMode:
        insert(mode, chosen, format);
        break;
    default:
        save(mode, chosen, format);
        break;
    }
    m_host.refreshStatusBar();
}

// Does what has to happen before a file is chosen, and returns false to end the command with
// nothing touched. Reopening settles unsaved changes, an insert names its target theme and asks,
// and a save stores the editor's text so that it is written too.
bool FileOperations::prepare(int mode)
{
    switch (mode) {
    case ReopenMode:
        // The Leaf windows go first: what they hand back belongs to the
        // document that the save question is about.
        if (!m_host.releaseDocument())
            return false;
        // A save that failed or was cancelled keeps the document.
        return m_file.settleChanges();
    case AppendFileMode:
    case MergeFileMode:
    case MergeCurrentMode: {
        // Only MergeFileMode aims at the root; an append and MergeCurrentMode go to the current
        // theme. insert makes the same choice, so the question names the theme that is really
        // changed.
        QuillItem *theme = mode == MergeFileMode ? m_host.rootTheme() : m_host.currentTheme();
        const QString name = theme ? theme->getText(QuillItem::colName) : QString();
        const QString question = mode == AppendFileMode ? windowText("It insert new file in theme \"%1\"")
                                                        : windowText("It merge new file in theme \"%1\"");
        return askQuestion(question.arg(name), m_host.operationsWindow());
    }
    default:
        if (isSaveMode(mode))
            m_host.storeEditedText();
        return true;
    }
}

// Proposes a name for the save dialog. A branch save takes the nearest non-empty theme name, from
// the current theme upwards. The root's name is not used: at the root, or when every theme below
// it on the way is unnamed, the document's own path is proposed.
QString FileOperations::suggestedName(int mode) const
{
    if (mode == SaveAsMode)
        return m_file.path();
    QuillItem *theme = m_host.currentTheme();
    if (!theme)
        return QString();
    if (!theme->parent())
        return m_file.path();
    for (; theme && theme->parent(); theme = theme->parent()) {
        const QString name = theme->getText(QuillItem::colName);
        if (!name.isEmpty())
            return name;
    }
    return m_file.path();
}

QString FileOperations::chooseFile(int mode, const QString &preName, FileFormat *format)
{
    // A name given by the caller skips the dialog. Its format is the ordinary one under any name,
    // so save writes to exactly that name without adding an extension.
    if (!preName.isEmpty()) {
        *format = FileFormat::OrdinaryAnyFile;
        return preName;
    }
    const QList<FileFormat> formats = fileOperationFormats(mode);
    QStringList filterList;
    for (const FileFormat each : formats)
        filterList.append(fileFormatFilter(each));
    const QString filters = filterList.join(filterSeparator);
    QString folder;
    if (mode == SaveReleaseMode)
        folder = m_host.releaseFolder();
    else if (mode == KeyHelpMode)
        folder = folderOf(m_keyHelpFile);
    else if (isSaveMode(mode))
        folder = m_host.dialogFolder();
    // Covers the open, reopen, append and merge commands, which set no folder above, as well as a
    // release or dialog folder that is not known yet.
    if (folder.isEmpty())
        folder = m_host.documentFolder();
    QString selected = filterList.value(0);
    QString chosen;
    QWidget *parent = m_host.operationsWindow();
    if (isSaveMode(mode)) {
        // The suffix of the name, never a dot of a folder above it.
        const QString suggestion = withoutSuffix(QFileInfo(suggestedName(mode)).fileName());
        // Only the last part of the suggested path is used, below the folder picked above:
        // "/home/docs.d/plan.qmr" suggests "plan". A theme name with a slash is cut in the same
        // way, so "Work/Plans" suggests "Plans".
        const QString start = suggestion.isEmpty() ? folder : folder + QLatin1Char('/') + suggestion;
        QString caption = windowText("Save file as");
        if (mode != SaveAsMode) {
            QuillItem *current = m_host.currentTheme();
            caption = windowText("Save theme \"%1\" in file")
                          .arg(current ? current->getText(QuillItem::colName) : QString());
        }
        chosen = fileChooser()->saveFileName(parent, caption, start, filters, &selected);
    } else {
        chosen = fileChooser()->openFileName(parent, windowText("Open file"), folder, filters, &selected);
    }
    *format = fileFormatOfFilter(selected, formats);
    return chosen;
}

void FileOperations::save(int mode, QString target, FileFormat format)
{
    // The extension is added before the path is made absolute, so the write, the recent files and
    // the folders remembered below all use the same final name.
    target = QFileInfo(withFormatExtension(target, format)).absoluteFilePath();
    DocumentFile::WriteRequest request;
    request.flags = fileOperationWriteFlags(mode, format);
    request.appendCrc = fileFormatHasCrc(format);
    // Only plain text is written in the data locale's codec. For the other formats the name stays
    // empty, which means the document's own.
    if (format == FileFormat::Text)
        request.codecName = m_host.dataLocale();
    // Runs inside DocumentFile::write, with the temporary file open and the window busy. Answering
    // No to the question about marked themes returns false, which drops the temporary file and
    // leaves an existing target as it was.
    request.beforeWrite = [this, mode] {
        debugLog(QStringLiteral("Ready file operation"));
        m_host.flushLeafWindows();
        if (mayWriteMarkedThemes(mode) && m_host.hasMarkedThemes())
            return askQuestion(windowText("Save marked theme(s)?"), m_host.operationsWindow());
        return true;
    };
    // write has already shown the user what went wrong, so nothing is added here and no folder or
    // recent file is remembered.
    if (m_file.writeTo(target, request) != DocumentFile::Outcome::Saved)
        return;
    const QString folder = folderOf(target);
    // Only now: the list keeps no record of a file that does not exist yet.
    if (mode == SaveAsMode)
        m_host.rememberRecentFile(target);
    // The document moves to the new file only when it was saved whole in its own format. After
    // "Save file as" in HTML, for example, it still belongs to its old file and keeps its modified
    // state.
    if (mode == SaveAsMode && isOrdinary(format)) {
        m_file.adoptSavedFile(target);
        m_host.setDialogFolder(folder);
        // The document folder follows the save only while it is still the program's current
        // folder; one set by an earlier reopen is kept.
        if (QDir(m_host.documentFolder()) == QDir::current())
            m_host.setDocumentFolder(folder);
    } else if (mode == SaveReleaseMode) {
        m_host.setReleaseFolder(folder);
    }
}

// Replaces the window's document. The order counts: the old tree is cleared, the new name bound
// and the folders set before the side files are opened, since those lie beside the document's
// file. Only then is the file read, and the settings are applied after the load.
void FileOperations::reopen(const QString &path, FileFormat format)
{
    debugLog(QStringLiteral("freopen clearMainTree()"));
    m_host.clearDocument();
    const int loadFlags = fileOperationLoadFlags(ReopenMode, format);
    const bool ownDataFile = isOrdinary(format);
    m_file.setFile(path, ownDataFile);
    // A DIR listing starts as modified, since its tree exists in no data file yet. The other
    // formats start as saved.
    m_host.setModifiedState(loadFlags & LoadDirListing ? 1 : 0);
    const QString folder = folderOf(m_file.path());
    m_host.setDocumentFolder(folder);
    m_host.setDialogFolder(folder);
    debugLog(QStringLiteral("initerrorsave datafile()"));
    m_host.openSideFiles();
    m_host.resetSettings();
    int result = LoadNothingRead;
    {
        m_host.showProgress(true);
        m_host.applyRecentFileRecord(true);
        result = m_file.load(path, loadFlags, ownDataFile);
        m_host.showProgress(false);
    }
    // Undoes the modified mark of a listing that could not be read: the document is empty and
    // unnamed then, and there is nothing to save.
    if (result == LoadNothingRead)
        m_host.setModifiedState(0);
    // Opened a second time because load may have unbound the document. After a file that could not
    // be read, the side files must follow the unnamed document and not the failed path.
    m_host.openSideFiles();
    m_host.applyRecentFileRecord(false);
    m_host.applySettings();
    m_host.loadFinished();
}

// Reads a file into the existing tree. An append loads straight into the current theme. A merge
// loads into a detached root first and joins that to the target only when the load succeeded, so a
// failed merge leaves no half-read themes in the document.
void FileOperations::insert(int mode, const QString &path, FileFormat format)
{
    m_host.storeEditedText();
    m_host.setModifiedState(1);
    m_host.showProgress(true);
    int result = LoadNothingRead;
    {
        // Sets the window's flag, not DocumentFile's own; its isBusy looks at both, so file
        // commands are refused during the insert all the same.
        const TemporaryState busy(m_host.isBusy(), [this](bool on) { m_host.setBusy(on); });
        QuillItem *mergeRoot = mode == AppendFileMode ? nullptr : m_host.newDetachedRoot();
        // A merge without its detached theme would read the file into the current theme.
        if (mode != AppendFileMode && !mergeRoot)
            return;
        result = m_host.loadIntoTheme(path, fileOperationLoadFlags(mode, format), mergeRoot);
        if (mergeRoot) {
            // Negative results are the failed loads. The detached root belongs to no tree, so it
            // has to be deleted here.
            if (result < 0) {
                m_host.deleteForever(mergeRoot);
            } else {
                QuillItem *target = mode == MergeFileMode ? m_host.rootTheme() : m_host.currentTheme();
                // Without a current theme the merge goes to the root.
                m_host.mergeBranch(target ? target : m_host.rootTheme(), mergeRoot);
            }
        }
    }
    // Only ever set here: a data file inserted into a text that is no data
    // file must not let "Save file" write the data format over that text.
    if (fileOperationLoadFlags(mode, format) & LoadAnyText)
        m_file.setForeignText(true);
    m_host.showProgress(false);
    // Set again after the load, so that the document counts as changed whatever state the load
    // left behind.
    m_host.setModifiedState(1);
    m_host.loadFinished();
}

void FileOperations::openKeyHelp()
{
    // Load flags of 0 read the key help as an ordinary data file. The window name differs from the
    // "Main" that OpenMode passes.
    m_host.openWindow(m_keyHelpFile, 0, keyHelpWindowName);
}
