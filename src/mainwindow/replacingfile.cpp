#include "replacingfile.h"

#include "checksums.h"
#include "leftoverfiles.h"
#include "textutils.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int randomNameTries = 100;
const char randomNameExtension[] = "txt";
const int newFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
const int privateMode = S_IRUSR | S_IWUSR;
// How much written data is handed to the disk's writeback at a time.
const qint64 writebackStep = 4 * 1024 * 1024;
// How much text the write-through buffer gathers before its thread writes it.
const int handOverSize = 1024 * 1024;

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
    m_written = 0;
    m_onItsWay = 0;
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
    m_written += size;
#ifdef SYNC_FILE_RANGE_WRITE
    if (m_written - m_onItsWay >= writebackStep) {
        // Only started: the sync of the commit waits for it and reports what fails.
        ::sync_file_range(m_fd, m_onItsWay, m_written - m_onItsWay, SYNC_FILE_RANGE_WRITE);
        m_onItsWay = m_written;
    }
#endif
    return true;
}

bool ReplacingFile::truncate()
{
    if (!isOpen())
        return false;
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
        m_error = errno;
        return fail(Step::Write);
    }
    m_written = 0;
    m_onItsWay = 0;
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
    // Held open across the rename, the old file gives its space back only
    // when it is closed, and that close need not keep the save waiting.
    const int previous = ::open(nativePath(m_target).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // rename replaces the target in one step: there is no moment without it.
    const bool renamed = ::rename(nativePath(m_temporary).constData(), nativePath(m_target).constData()) == 0;
    m_error = renamed ? 0 : errno;
    if (previous >= 0 && renamed)
        std::thread([previous] { ::close(previous); }).detach();
    else if (previous >= 0)
        ::close(previous);
    if (!renamed)
        return fail(Step::Rename);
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

WriteThroughBuffer::WriteThroughBuffer(ReplacingFile &file, bool summing)
    : m_file(file)
    , m_summing(summing)
{
    open(QIODevice::ReadWrite);
}

WriteThroughBuffer::~WriteThroughBuffer()
{
    stopWorker();
}

qint64 WriteThroughBuffer::writeData(const char *data, qint64 length)
{
    const qint64 at = pos();
    const qint64 written = QBuffer::writeData(data, length);
    if (written != length || m_diverged)
        return written;
    if (at != m_passed) {
        m_diverged = true;
        return written;
    }
    m_chunk.append(data, int(length));
    m_passed += length;
    if (m_summing)
        m_crc = crc32(data, length, m_crc);
    if (m_chunk.size() >= handOverSize) {
        hand(m_chunk);
        m_chunk.clear();
    }
    return written;
}

bool WriteThroughBuffer::checksumSoFar(quint32 *crc) const
{
    *crc = m_crc;
    return m_summing && !m_diverged && m_passed == size();
}

void WriteThroughBuffer::hand(const QByteArray &chunk)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(chunk);
    }
    if (!m_worker.joinable())
        m_worker = std::thread([this] { work(); });
    m_wake.notify_one();
}

void WriteThroughBuffer::work()
{
    for (;;) {
        QByteArray chunk;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_queue.empty())
                return;
            chunk = m_queue.front();
            m_queue.pop_front();
        }
        // After a failure the file is gone; what comes is only taken off the queue.
        if (!m_failed && !m_file.write(chunk))
            m_failed = true;
    }
}

void WriteThroughBuffer::stopWorker()
{
    if (!m_worker.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

bool WriteThroughBuffer::finish()
{
    if (!m_chunk.isEmpty() && !m_diverged) {
        hand(m_chunk);
        m_chunk.clear();
    }
    stopWorker();
    if (m_failed || !m_file.isOpen())
        return false;
    if (m_diverged)
        return m_file.truncate() && m_file.write(buffer());
    return true;
}
