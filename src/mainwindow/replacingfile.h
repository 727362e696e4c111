#pragma once

// A file written beside its target that takes the target's place only once
// it is complete and on the disk: the target holds its old bytes or the new
// ones, never a part of them, whatever ends the program meanwhile. The
// program's saves go through it: the document and its exports, the side
// files and the backup copies.

#include "datafileformat.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QDateTime;

class ReplacingFile
{
public:
    // The temporary file's name: the target's path, "." and the first free
    // number from 1 to 99 (notes.qmr.1); or eight random digits and ".txt"
    // in the target's folder.
    enum class Naming { Numbered, Random };
    // The permission bits of the new file: those of the target when it exists,
    // else those of any new file; or for the user alone (0600).
    enum class Access { LikeTarget, Private };
    // The step that failed.
    enum class Step { None, Create, Write, Sync, Close, Rename, SyncFolder };

    static const int numberedCandidates = 99;

    // A target that is a symbolic link is the file it points to.
    explicit ReplacingFile(const QString &targetPath);
    // An uncommitted temporary file is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the temporary file; it never opens a file that exists.
    bool open(Naming naming, Access access);
    // Large writes start their way to the disk at once, so that the final
    // sync of the commit finds little left to do.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes);
    // Empties the file again, to be written anew.
    bool truncate();
    // The times the file carries once it has replaced the target.
    bool setFileTimes(const QDateTime &lastRead, const QDateTime &lastModified);
    // Puts the data on the disk, then the file in the target's place, then
    // the folder's new entry on the disk. On a failure before the target is
    // replaced, the temporary file is removed and the target is untouched.
    bool commit();
    // Removes the temporary file; the target is untouched.
    void rollback();

    bool isOpen() const { return m_fd >= 0; }
    QString targetPath() const { return m_target; }
    // The temporary file; after a failed open the last name tried.
    QString temporaryPath() const { return m_temporary; }
    Step failedStep() const { return m_failedStep; }
    QString errorString() const;

private:
    bool fail(Step step);
    bool createNumbered(int mode);
    bool createRandom(int mode);
    bool createAt(const QString &path, int mode);
    void removeTemporary();

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    qint64 m_written = 0;
    qint64 m_onItsWay = 0;
    Step m_failedStep = Step::None;
    int m_error = 0;
};

// Memory that a writer writes into and that passes the bytes on to the
// temporary file as they come, from a thread of its own: the disk works while
// the writer does, and the writer can still read its text back. The CRC of
// what it passed on is kept as it comes, so that the CRC line reads nothing
// back while the bytes were all appended. Nothing else may use the file until
// finish() has returned.
class WriteThroughBuffer : public QBuffer, public RunningChecksum
{
public:
    // Without summing, as for a text that gets no CRC line, it has no checksum to give.
    explicit WriteThroughBuffer(ReplacingFile &file, bool summing = true);
    ~WriteThroughBuffer() override;
    WriteThroughBuffer(const WriteThroughBuffer &) = delete;
    WriteThroughBuffer &operator=(const WriteThroughBuffer &) = delete;

    bool checksumSoFar(quint32 *crc) const override;

    // Waits until the file holds all that the buffer does; false when a
    // write failed (the file tells the step).
    bool finish();

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    void hand(const QByteArray &chunk);
    void work();
    void stopWorker();

    ReplacingFile &m_file;
    const bool m_summing;
    qint64 m_passed = 0;
    quint32 m_crc = 0;
    // A write that did not append: the file is written anew at the end.
    bool m_diverged = false;
    QByteArray m_chunk;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_queue;
    bool m_stopping = false;
    // Set and read by the worker only until it is joined.
    bool m_failed = false;
    std::thread m_worker;
};
