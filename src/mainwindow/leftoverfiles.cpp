/*
 * Keeps a small text journal of files that exist only for a while, so that a later run can remove
 * what a dead one left. create() appends an entry with this process's pid before it opens the
 * file, and drop() takes that entry out again. clean() goes through the entries of all runs,
 * leaves those whose process still lives, and deletes or merely forgets the rest. The in-memory
 * set from ownFiles() tells this run's entries from those of an earlier process that had the same
 * pid.
 */
#include "leftoverfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char journalFileName[] = "unfinished-files";
const char journalRewriteSuffix[] = ".new";
const char temporaryMark = 'T';
const char sideFileMark = 'S';

struct Entry
{
    qint64 pid = 0;
    char kind = temporaryMark;
    QByteArray path;  // as the file system names it

    // One journal line is pid, mark and path, parted by single spaces. Percent encoding turns
    // spaces and newlines in a path into %20 and %0A, so readJournal() can split on both: pid 4120
    // with "/tmp/a b" gives "4120 T %2Ftmp%2Fa%20b".
    QByteArray line() const
    {
        return QByteArray::number(pid) + ' ' + kind + ' ' + path.toPercentEncoding() + '\n';
    }
};

QString &journalOverride()
{
    static QString path;
    return path;
}

// The files of this run that are noted, by path.
QHash<QByteArray, char> &ownFiles()
{
    static QHash<QByteArray, char> files;
    return files;
}

QByteArray journalName()
{
    return QFile::encodeName(LeftoverFiles::journalPath());
}

bool ensureJournalFolder()
{
    const QString folder = QFileInfo(LeftoverFiles::journalPath()).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    return true;
}

QList<Entry> readJournal()
{
    QList<Entry> entries;
    QFile file(LeftoverFiles::journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // A line cut short by a run that ended while appending, or the empty piece after the last
        // newline, does not have three fields and is passed over.
        if (fields.size() != 3 || fields.at(1).size() != 1)
            continue;
        Entry entry;
        bool ok = false;
        entry.pid = fields.at(0).toLongLong(&ok);
        entry.kind = fields.at(1).at(0);
        entry.path = QByteArray::fromPercentEncoding(fields.at(2));
        if (ok && !entry.path.isEmpty())
            entries.append(entry);
    }
    return entries;
}

// write() may take only part of the bytes, so the loop goes on from where it stopped and retries
// when a signal interrupts it.
bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Replaced as a whole, so that a run ended half way leaves the old journal or the new one.
void writeJournal(const QList<Entry> &entries)
{
    const QByteArray name = journalName();
    if (entries.isEmpty()) {
        ::unlink(name.constData());
        return;
    }
    QByteArray text;
    for (const Entry &entry : entries)
        text += entry.line();
    const QByteArray rewrite = name + journalRewriteSuffix;
    const int fd =
        ::open(rewrite.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    const bool written = writeAll(fd, text);
    if (::close(fd) != 0 || !written || ::rename(rewrite.constData(), name.constData()) != 0)
        ::unlink(rewrite.constData());
}

bool isRunning(qint64 pid)
{
    if (pid == qint64(::getpid()))
        return true;
    // Signal 0 sends nothing and only asks whether the process exists; EPERM means that it does
    // but belongs to another user. The pid must be positive, because kill() takes zero and
    // negative numbers as process groups.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool isEmptyFile(const QByteArray &path)
{
    struct stat status{};
    return ::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
}

// Notes a file this run is about to create.
void note(const QString &path, LeftoverFiles::Kind kind)
{
    Entry entry;
    entry.pid = ::getpid();
    entry.kind = kind == LeftoverFiles::Kind::Temporary ? temporaryMark : sideFileMark;
    entry.path = QFile::encodeName(path);
    ownFiles().insert(entry.path, entry.kind);
    if (!ensureJournalFolder())
        return;
    const int fd = ::open(journalName().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    writeAll(fd, entry.line());
    ::close(fd);
}

} // namespace

namespace LeftoverFiles {

QString journalPath()
{
    if (!journalOverride().isEmpty())
        return journalOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/')
           + QLatin1String(journalFileName);
}

void setJournalPath(const QString &path)
{
    journalOverride() = path;
}


int create(const QString &path, int flags, int mode, Kind kind)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat existing{};
    // A name that is taken is never noted: a later run would remove the file of someone else.
    if (::lstat(name.constData(), &existing) == 0) {
        errno = EEXIST;
        return -1;
    }
    note(path, kind);
    const int fd = ::open(name.constData(), flags | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        // drop() works on files itself and can change errno, so the error of open() is kept across
        // it for the caller.
        const int error = errno;
        drop(path);
        errno = error;
    }
    return fd;
}

void drop(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (ownFiles().remove(name) == 0)
        return;
    QList<Entry> entries = readJournal();
    const qint64 self = ::getpid();
    const int before = entries.size();
    // Going from the end keeps the indexes still to be visited right after a removal.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).pid == self && entries.at(i).path == name)
            entries.removeAt(i);
    }
    if (entries.size() != before)
        writeJournal(entries);
}

void clean()
{
    QList<Entry> entries = readJournal();
    const qint64 self = ::getpid();
    const int before = entries.size();
    for (int i = entries.size() - 1; i >= 0; --i) {
        const Entry &entry = entries.at(i);
        // An entry with our pid that is not in ownFiles() was written by an earlier process with
        // the same number, and is treated as a dead run's.
        const bool ours = entry.pid == self && ownFiles().contains(entry.path);
        if (ours || (entry.pid != self && isRunning(entry.pid)))
            continue;
        // A path that a file of this run has taken since is not the dead run's any more.
        const bool takenAgain = ownFiles().contains(entry.path);
        // The file goes before the entry does, as entry refers into the list and must not be used
        // after removeAt(). A side file with data stays on disk, but its entry is removed all the
        // same.
        if (!takenAgain && (entry.kind == temporaryMark || isEmptyFile(entry.path)))
            ::unlink(entry.path.constData());
        entries.removeAt(i);
    }
    if (entries.size() != before)
        writeJournal(entries);
}

} // namespace LeftoverFiles
