#include "replacingfile.h"

#include "leftoverfiles.h"
#include "textutils.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int randomNameTries = 100;
const char randomNameExtension[] = "txt";
const int newFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
const int privateMode = S_IRUSR | S_IWUSR;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

timespec timespecOf(const QDateTime &time)
{
    timespec spec{};
    if (!time.isValid()) {
        spec.tv_nsec = UTIME_OMIT;
        return spec;
    }
    const qint64 ms = time.toMSecsSinceEpoch();
    spec.tv_sec = time_t(ms / 1000);
    spec.tv_nsec = long(ms % 1000) * 1000000L;
    if (spec.tv_nsec < 0) {
        spec.tv_sec -= 1;
        spec.tv_nsec += 1000000000L;
    }
    return spec;
}

// Some file systems cannot sync a folder; that is no failure of the save.
bool syncFolderOf(const QString &path, int *error)
{
    const int fd = ::open(nativePath(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    *error = errno;
    ::close(fd);
    return synced;
}

} // namespace

ReplacingFile::ReplacingFile(const QString &targetPath)
    : m_target(QFileInfo(targetPath).absoluteFilePath())
{
    // Replacing a link would leave the file it points to as it was.
    const QFileInfo info(m_target);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        m_target = info.canonicalFilePath();
}

ReplacingFile::~ReplacingFile()
{
    if (isOpen())
        rollback();
}

bool ReplacingFile::open(Naming naming, Access access)
{
    if (isOpen())
        rollback();
    m_failedStep = Step::None;
    m_error = 0;
    // A save that a dead run left half done must not take the names of this one.
    LeftoverFiles::clean();

    struct stat target{};
    const bool targetExists = ::stat(nativePath(m_target).constData(), &target) == 0;
    const bool likeTarget = access == Access::LikeTarget;
    // Created for the user alone, then opened up as far as the target is:
    // the new text is never readable to more people than the old one.
    const int mode = likeTarget && !targetExists ? newFileMode : privateMode;
    const bool created = naming == Naming::Numbered ? createNumbered(mode) : createRandom(mode);
    if (!created)
        return false;
    if (likeTarget && targetExists) {
        // Only root may give the file to the target's owner; it stays the saver's otherwise.
        if (target.st_uid != ::geteuid() || target.st_gid != ::getegid()) {
            const int given = ::fchown(m_fd, target.st_uid, target.st_gid);
            Q_UNUSED(given)
        }
        ::fchmod(m_fd, target.st_mode & 07777);
    }
    return true;
}

bool ReplacingFile::createNumbered(int mode)
{
    for (int number = 1; number <= numberedCandidates; ++number) {
        if (createAt(m_target + QLatin1Char('.') + QString::number(number), mode))
            return true;
        if (m_error != EEXIST)
            return fail(Step::Create);
    }
    return fail(Step::Create);
}

bool ReplacingFile::createRandom(int mode)
{
    const QString folder = QFileInfo(m_target).absolutePath() + QLatin1Char('/');
    for (int i = 0; i < randomNameTries; ++i) {
        if (createAt(folder + randomFileName(QLatin1String(randomNameExtension)), mode))
            return true;
        if (m_error != EEXIST)
            return fail(Step::Create);
    }
    return fail(Step::Create);
}

bool ReplacingFile::createAt(const QString &path, int mode)
{
    m_temporary = path;
    m_fd = LeftoverFiles::create(path, O_WRONLY, mode, LeftoverFiles::Kind::Temporary);
    m_error = m_fd < 0 ? errno : 0;
    return m_fd >= 0;
}

bool ReplacingFile::write(const char *data, qint64 size)
{
    if (!isOpen())
        return false;
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(m_fd, data + done, size_t(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_error = written < 0 ? errno : ENOSPC;
            return fail(Step::Write);
        }
        done += written;
    }
    return true;
}

bool ReplacingFile::write(const QByteArray &bytes)
{
    return write(bytes.constData(), bytes.size());
}

bool ReplacingFile::setFileTimes(const QDateTime &lastRead, const QDateTime &lastModified)
{
    if (!isOpen())
        return false;
    const timespec times[2] = {timespecOf(lastRead), timespecOf(lastModified)};
    if (::futimens(m_fd, times) == 0)
        return true;
    m_error = errno;
    return false;
}

bool ReplacingFile::commit()
{
    if (!isOpen())
        return false;
    if (::fsync(m_fd) != 0) {
        m_error = errno;
        return fail(Step::Sync);
    }
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) {
        m_error = errno;
        return fail(Step::Close);
    }
    // rename replaces the target in one step: there is no moment without it.
    if (::rename(nativePath(m_temporary).constData(), nativePath(m_target).constData()) != 0) {
        m_error = errno;
        return fail(Step::Rename);
    }
    LeftoverFiles::drop(m_temporary);
    if (!syncFolderOf(m_target, &m_error)) {
        m_failedStep = Step::SyncFolder;
        return false;
    }
    return true;
}

void ReplacingFile::rollback()
{
    removeTemporary();
}

QString ReplacingFile::errorString() const
{
    return m_error ? QString::fromLocal8Bit(std::strerror(m_error)) : QString();
}

bool ReplacingFile::fail(Step step)
{
    m_failedStep = step;
    if (step != Step::Create)
        removeTemporary();
    return false;
}

void ReplacingFile::removeTemporary()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_failedStep == Step::Create || m_temporary.isEmpty())
        return;
    ::unlink(nativePath(m_temporary).constData());
    LeftoverFiles::drop(m_temporary);
}
