#include "links.h"

#include "applicationservices.h"
#include "diagnostics.h"
#include "textutils.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

namespace {

QString trApp(const char *text)
{
    return QCoreApplication::translate("QMRApplication", text);
}

// Links from documents, pasted HTML and log lines are not trusted: only these
// schemes go to the desktop without a question, because their handlers show
// a page or start a mail and run nothing local.
const char *const openableSchemes[] = {"http", "https", "ftp", "mailto"};

// Files the desktop would run instead of show.
const char *const runnableSuffixes[] = {"desktop", "sh",  "bash", "zsh", "csh",      "ksh",     "fish",
                                        "py",      "pyw", "pl",   "rb",  "php",      "lua",     "tcl",
                                        "js",      "jar", "run",  "bin", "appimage", "command", "exe",
                                        "com",     "bat", "cmd",  "msi", "vbs",      "ps1",     "scr"};

// Content types the desktop would run: programs, their libraries and installers,
// scripts (which derive from the first) and desktop entries.
const char *const runnableMimeTypes[] = {"application/x-executable", "application/x-sharedlib",
                                         "application/x-ms-dos-executable", "application/x-msi",
                                         "application/x-desktop"};

// A refused link may be a whole embedded picture; the report shows its start.
QString shownLink(const QString &text)
{
    const int longest = 200;
    return text.size() > longest ? text.left(longest) + QStringLiteral("...") : text;
}

bool isOpenableScheme(const QString &scheme)
{
    for (const char *allowed : openableSchemes) {
        if (scheme.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool hasRunnableSuffix(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const char *runnable : runnableSuffixes) {
        if (suffix.compare(QLatin1String(runnable), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Judged by what the file holds, not by its execute bits: vfat, NTFS and SMB
// mounts give every picture those.
bool holdsProgram(const QFileInfo &info)
{
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        // What cannot be read cannot be told apart; it may still be run.
        const QFile::Permissions executable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser;
        return info.permissions() & executable;
    }
    const QByteArray head = file.read(4);
    if (head.startsWith("\x7f" "ELF") || head.startsWith("#!"))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    for (const char *runnable : runnableMimeTypes) {
        if (type.inherits(QLatin1String(runnable)))
            return true;
    }
    return false;
}

// A symbolic link is judged by its own name and by its target's.
bool wouldRun(const QString &path)
{
    const QFileInfo info(path);
    if (hasRunnableSuffix(info.fileName()))
        return true;
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty() && hasRunnableSuffix(QFileInfo(target).fileName()))
        return true;
    return info.isFile() && holdsProgram(info);
}

void openLocalFile(const QUrl &url, QWidget *parent)
{
    const QString path = QDir::toNativeSeparators(url.toLocalFile());
    if (wouldRun(url.toLocalFile())) {
        showWarning(trApp("The file \"%1\" was not opened: it is a program or a script.").arg(path), parent);
        return;
    }
    if (askQuestion(trApp("Open the file \"%1\"?").arg(path), parent))
        QDesktopServices::openUrl(url);
}

// The folder of the window's data file; "" without a window or for a document never saved.
QString documentFolder(const MainWindowHost *window)
{
    if (!window)
        return QString();
    const QString dataFile = window->dataFilePath();
    if (dataFile.isEmpty())
        return QString();
    return QFileInfo(dataFile).absoluteDir().canonicalPath();
}

template <typename Edit>
QTextCursor cursorUnder(const Edit *edit, const QPoint &point)
{
    QTextCursor cursor = edit->cursorForPosition(point);
    const QRect before = edit->cursorRect(cursor);
    if (point.x() > before.right()) {
        cursor.movePosition(QTextCursor::NextCharacter);
        // Past the end of a line the next character is on the next line.
        if (edit->cursorRect(cursor).bottom() != before.bottom())
            cursor.movePosition(QTextCursor::PreviousCharacter);
    }
    return cursor;
}

template <typename Edit>
void setTabStop(Edit *edit, int width)
{
    edit->setTabStopDistance(width);
    edit->document()->setIndentWidth(width);
}

} // namespace

QString fileUrlText(const QString &localPath)
{
    return QUrl::fromLocalFile(localPath).toString();
}

QString resolveLinkUrl(const MainWindowHost *window, const QString &link)
{
    if (link.isEmpty())
        return QString();
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isLocalFile())
        return link;
    QString path = url.toLocalFile();
    if (QDir::isRelativePath(path)) {
        int skip = 0;
        while (skip < path.size() && (path.at(skip) == QLatin1Char('/') || path.at(skip) == QLatin1Char('\\')))
            ++skip;
        path.remove(0, skip);
        const QString folder = documentFolder(window);
        if (!path.isEmpty() && !folder.isEmpty())
            path = folder + QLatin1Char('/') + path;
    }
    return QUrl::fromLocalFile(path).toString();
}

void openUrlText(const QString &text, QWidget *parent)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (url.isLocalFile()) {
        openLocalFile(url, parent);
        return;
    }
    if (url.isRelative())
        return;
    if (isOpenableScheme(url.scheme()))
        QDesktopServices::openUrl(url);
    else
        showWarning(trApp("The link \"%1\" was not opened: only web, FTP and mail links and local files are opened.")
                        .arg(shownLink(text)),
                    parent);
}

QTextCharFormat wordCharFormat(QTextCursor &cursor)
{
    const int position = cursor.position();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    const int start = cursor.selectionStart();
    cursor.setPosition(position);
    // The format before the cursor belongs to the previous word at its start.
    if (position == start)
        cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat();
}

QTextCharFormat imageFormatAt(QTextCursor &cursor)
{
    const QTextCharFormat before = cursor.charFormat();
    if (before.isImageFormat())
        return before;
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat();
}

QTextCharFormat linkFormatAt(QTextCursor &cursor)
{
    const QTextCharFormat before = cursor.charFormat();
    if (!before.anchorHref().isEmpty())
        return before;
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat();
}

QString linkOrImageAt(const QTextCursor &cursor)
{
    QTextCursor imageCursor(cursor);
    const QTextCharFormat image = imageFormatAt(imageCursor);
    if (image.isImageFormat()) {
        const QString name = image.toImageFormat().name();
        return QFileInfo(name).isFile() ? fileUrlText(name) : name;
    }
    QTextCursor linkCursor(cursor);
    return linkFormatAt(linkCursor).anchorHref();
}

QString urlAt(const MainWindowHost *window, const QTextCursor &cursor)
{
    return resolveLinkUrl(window, linkOrImageAt(cursor));
}

bool openUrlAt(const MainWindowHost *window, const QTextCursor &cursor)
{
    const QString url = urlAt(window, cursor);
    if (url.isEmpty())
        return false;
    openUrlText(url, dynamic_cast<QWidget *>(const_cast<MainWindowHost *>(window)));
    return true;
}

bool copyUrlAt(const MainWindowHost *window, const QTextCursor &cursor)
{
    QString text = urlAt(window, cursor);
    if (text.isEmpty())
        return false;
    const QUrl url(text, QUrl::TolerantMode);
    if (url.isLocalFile())
        text = QDir::toNativeSeparators(url.toLocalFile());
    QGuiApplication::clipboard()->setText(text);
    return true;
}

QTextCursor cursorAtPoint(QWidget *editor, const QPoint &point)
{
    if (const auto *edit = qobject_cast<const QTextEdit *>(editor))
        return cursorUnder(edit, point);
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(editor))
        return cursorUnder(plain, point);
    return QTextCursor();
}

void setEditorTabStop(QWidget *editor, int tenths)
{
    if (!editor)
        return;
    const int width = lineHeightTenths(tenths, editor->font());
    if (auto *edit = qobject_cast<QTextEdit *>(editor))
        setTabStop(edit, width);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        setTabStop(plain, width);
}

QString matchFileNameCase(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    // On a case-sensitive file system an existing file is already spelled right.
    if (fileNameCaseSensitivity() == Qt::CaseSensitive && info.exists())
        return path;
    const QString name = info.fileName();
    const QDir folder = info.absoluteDir();
    QString match;
    int matches = 0;
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry == name)
            return path;
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            match = entry;
            ++matches;
        }
    }
    // Several spellings: choosing one would be a guess.
    return matches == 1 ? folder.filePath(match) : path;
}
