/*
 * Keeps dated copies of a document in a folder of its own below the backup folder. backup() takes
 * that folder from the settings, tests that the document can be read, makes the folders from the
 * top down, and then decides by the modification times of copy and document whether to set the old
 * copy aside, replace it or leave it. Each copy carries the document's own file times, and these
 * comparisons rest on that.
 */
#include "backupcopies.h"

#include "diagnostics.h"
#include "replacingfile.h"
#include "settingid.h"
#include "settings.h"
#include "textutils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const qint64 copyBlockSize = 64000;
const int folderHashLength = 8;
const char dayFolderForm[] = "yyyy_MM_dd";

QString text(const char *source)
{
    return QCoreApplication::translate("Quillhall", source);
}

// The folder's own path where it exists: a folder reached through a link is
// the same folder.
QString realFolderOf(const QString &path)
{
    // Only the folder is resolved, not a link that is the file itself. canonicalFilePath() is
    // empty for a folder that does not exist.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    const QString canonical = folder.canonicalFilePath();
    return canonical.isEmpty() ? folder.absoluteFilePath() : canonical;
}

} // namespace

// The settings are held by reference and read at each backup, so they must outlive this object.
BackupCopies::BackupCopies(const Settings &settings, QWidget *window)
    : m_settings(settings)
    , m_window(window)
{
}

QString BackupCopies::backupFolder() const
{
    if (m_settings.iValue(sidBackupEnable) == 0)
        return QString();
    QString folder = m_settings.sValue(sidBackupDir);
    if (folder.isEmpty())
        return QString();
    if (m_settings.iValue(sidmnCorrectPathesIfUnix) != 0)
        folder = correctPath(folder);
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString BackupCopies::documentFolderName(const QString &documentPath)
{
    // Two files named notes.txt in different folders differ only in this part, the first 8 of the
    // 40 hex digits. Another hash or length would give known documents new folders and leave their
    // earlier copies behind.
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(realFolderOf(documentPath)), QCryptographicHash::Sha1).toHex();
    return QFileInfo(documentPath).fileName() + QLatin1Char('_') + QString::fromLatin1(hash.left(folderHashLength));
}

QString BackupCopies::dayFolderName(const QString &copyPath)
{
    return QFileInfo(copyPath).lastModified().date().toString(QLatin1String(dayFolderForm));
}

bool BackupCopies::backup(const QString &documentPath)
{
    const QString folder = backupFolder();
    if (folder.isEmpty() || documentPath.isEmpty())
        return true;
    const QString source = QFileInfo(documentPath).absoluteFilePath();
    {
        // Opened only to see that it can be read, so that an unreadable document leaves no empty
        // folders.
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            report(text("Cannot open file \"%1\"").arg(source) + text(" for backup"));
            return false;
        }
    }
    // The factory folder lies in the user's data folder, which may not exist
    // yet; a folder the user chose is made only when its parent exists.
    const bool factoryFolder =
        QDir::cleanPath(m_settings.sValue(sidBackupDir)) == QDir::cleanPath(m_settings.factorySValue(sidBackupDir));
    if (!makeFolder(folder, factoryFolder))
        return false;
    const QString documentFolder = folder + QLatin1Char('/') + documentFolderName(source);
    if (!makeFolder(documentFolder, false))
        return false;
    const QString name = QFileInfo(source).fileName();
    const QString mainCopy = documentFolder + QLatin1Char('/') + name;

    const QFileInfo copyInfo(mainCopy);
    if (copyInfo.exists()) {
        // This is the time of the document state that the copy holds, not of the copying. With a
        // copy of 5 March 2024 and a document changed on 6 March, the copy goes to 2024_03_05 and
        // is then replaced. Within one day it is replaced only if it is older and
        // sidBackupKeepNewestVersion is not 0.
        const QDateTime copyTime = copyInfo.lastModified();
        const QDateTime sourceTime = QFileInfo(source).lastModified();
        if (copyTime.date() < sourceTime.date()) {
            // The first copy of a later day: the older one moves to its day's folder first.
            const QString dayFolder = documentFolder + QLatin1Char('/') + dayFolderName(mainCopy);
            if (!makeFolder(dayFolder, false))
                return false;
            const QString dayCopy = dayFolder + QLatin1Char('/') + name;
            bool notWritable = false;
            if (!copy(mainCopy, dayCopy, &notWritable)) {
                report(notWritable ? text("Cannot write to file \"%1\"").arg(dayCopy)
                                   : text("Cannot copy file \"%1\" to file \"%2\"").arg(mainCopy, dayCopy));
                return false;
            }
        } else if (!(copyTime < sourceTime && m_settings.iValue(sidBackupKeepNewestVersion) != 0)) {
            // The day's copy stays.
            return true;
        }
    }
    bool notWritable = false;
    if (!copy(source, mainCopy, &notWritable)) {
        report(text("Cannot copy file \"%1\" to file \"%2\"").arg(source, mainCopy));
        return false;
    }
    return true;
}

// mkdir sets the owner-only rights as the folder is made. The second isDir() accepts a folder that
// something else made in the meantime.
bool BackupCopies::makeFolder(const QString &path, bool withParents)
{
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).absolutePath();
    if (withParents && !QFileInfo(parent).isDir())
        QDir().mkpath(parent);
    // Only the user reads the copies of the user's notes.
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0 || QFileInfo(path).isDir())
        return true;
    report(text("Cannot create directory \"%1\"").arg(path));
    return false;
}

bool BackupCopies::copy(const QString &source, const QString &target, bool *targetNotWritable)
{
    QFile input(source);
    // Taken before the copy reads the source, which may touch its access time.
    const QFileInfo sourceInfo(source);
    const QDateTime lastRead = sourceInfo.lastRead();
    const QDateTime lastModified = sourceInfo.lastModified();
    if (!input.open(QIODevice::ReadOnly))
        return false;
    ReplacingFile output(target);
    if (!output.open(ReplacingFile::Naming::Random, ReplacingFile::Access::Private)) {
        *targetNotWritable = true;
        return false;
    }
    for (;;) {
        // The end and a read error both give an empty block; error() after the loop tells them
        // apart, so that a half-read source is not committed.
        const QByteArray block = input.read(copyBlockSize);
        if (block.isEmpty())
            break;
        if (!output.write(block))
            return false;
    }
    if (input.error() != QFileDevice::NoError)
        return false;
    output.setFileTimes(lastRead, lastModified);
    // A commit that fails only at the SyncFolder step still counts as a copy made.
    return output.commit() || output.failedStep() == ReplacingFile::Step::SyncFolder;
}

void BackupCopies::report(const QString &message)
{
    showReport(text("Backup error"), message, m_window, false, ReportCriticalKind);
}
