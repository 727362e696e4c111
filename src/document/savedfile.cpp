/*
 * Makes a finished save durable and clears away copies that interrupted saves left beside the
 * file. The clean-up lists candidates by name, then tests owner and file type, age, and last the
 * content. A candidate that fails a test is skipped and stays on disk.
 */
#include "savedfile.h"

#include "datafileformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The six letters that stand for "XXXXXX" in the temporary name of a save.
const int temporarySuffixLength = 6;
// A leftover is a copy of a data file: one larger than this is none of ours.
const qint64 largestLeftover = qint64(512) * 1024 * 1024;

bool isTemporarySuffix(const QString &suffix)
{
    if (suffix.size() != temporarySuffixLength)
        return false;
    for (const QChar c : suffix) {
        const ushort u = c.unicode();
        // ASCII ranges on purpose: QChar::isLetter would accept letters of other scripts too.
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            return false;
    }
    return true;
}

// A regular file of this user, not a link: the status of the name itself.
bool isOwnRegularFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISREG(status.st_mode) && status.st_uid == ::getuid();
#else
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.isWritable();
#endif
}

bool holdsCompleteDataFile(const QString &path)
{
    QFile file(path);
    // The size is tested before readAll, so an oversized file is never loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestLeftover)
        return false;
    const QByteArray bytes = file.readAll();
    bool hasLine = false;
    // hasLine is tested beside the check result, so a file without a CRC line does not count as
    // complete.
    return bytes.startsWith(formatVersionKey) && checkCrcBytes(bytes, &hasLine) && hasLine;
}

} // namespace

bool syncFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // Syncing a file does not cover its directory entry; the folder needs an fsync of its own.
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
#else
    Q_UNUSED(path)
    return true;
#endif
}

int removeSaveLeftovers(const QString &path, const QDateTime &saveStarted)
{
    const QFileInfo saved(path);
    const QString prefix = saved.fileName() + QLatin1Char('.');
    const QDir folder = saved.absoluteDir();
    int removed = 0;
    const QStringList names =
        folder.entryList({prefix + QString(temporarySuffixLength, QLatin1Char('?'))}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // The wildcard only narrows the list: "?" matches any character and letter case is
        // ignored. For notes.dat, the name notes.dat.aB3dEf is listed but rejected here for its
        // digit.
        if (!name.startsWith(prefix) || !isTemporarySuffix(name.mid(prefix.size())))
            continue;
        const QString leftover = folder.filePath(name);
        // A file written at or after the start may belong to the running save, so it stays. The
        // content test reads the whole file and therefore comes last.
        if (!isOwnRegularFile(leftover) || QFileInfo(leftover).lastModified() >= saveStarted
            || !holdsCompleteDataFile(leftover))
            continue;
        if (QFile::remove(leftover))
            ++removed;
    }
    return removed;
}
