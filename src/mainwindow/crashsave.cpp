/*
 * Saves unsaved documents from inside a crash handler. In normal running each CrashSaveSlot takes
 * a place in a fixed table and, at each new file or snapshot, swaps in a freshly built Prepared
 * whose texts are already encoded. On a crash signal the handler walks the table, writes the
 * snapshots to descriptors that are already open, logs the outcome in a report file and lets the
 * signal end the process. takeReport() later reads and deletes that file.
 */
#include "crashsave.h"

#include "diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char reportFileName[] = "emergency-save.log";
const int maxSlots = 64;
const int crashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
// The handler's own stack: a crash may come from a stack that has run out.
const size_t handlerStackSize = 256 * 1024;
alignas(16) char handlerStack[handlerStackSize];

// What the handler writes for one window, made while the program ran
// normally and never changed afterwards.
struct Prepared
{
    // With -1 there is no file to write, and the report gets noFile instead.
    int fd = -1;
    QByteArray path;
    QByteArray content;
    QByteArray head;
    QByteArray done;
    QByteArray failedHead;
    QByteArray failedTail;
    QByteArray noFile;
};

struct Slot
{
    std::atomic<bool> taken{false};
    std::atomic<Prepared *> prepared{nullptr};
    // The previous one stays alive for one change more: a handler that runs
    // on another thread may still be reading it.
    Prepared *retired = nullptr;
};

Slot crashSlots[maxSlots];
// A plain array, so that the handler can pass it to open() without a Qt call. An empty string
// means that no path is set yet.
char reportPathBuffer[PATH_MAX] = {0};
// Set once and never cleared: a different crash signal during the save enters the handler again,
// skips the saving and ends the process.
volatile sig_atomic_t crashSaving = 0;
std::atomic<bool> handlersInstalled{false};

QString text(const char *source)
{
    return QCoreApplication::translate("Quillhall", source);
}

QByteArray bytes(const QString &text)
{
    return text.toUtf8();
}

QString rule(const QString &title)
{
    return QStringLiteral("-------------") + title + QStringLiteral("-------------\n");
}

QString doneText()
{
    return QStringLiteral("!!!Message!!!\n") + text("Correct saving") + QStringLiteral("\n\n");
}

QString failedText()
{
    return QStringLiteral("!!!Message!!!\n") + text("It save data with errors %1") + QStringLiteral("\n\n");
}

// Async-signal-safe from here to the end of the namespace: plain system
// calls on memory that nothing changes meanwhile.

int writeAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a full disk, since trying again could loop for ever.
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += size_t(written);
    }
    return 0;
}

void append(int fd, const QByteArray &text)
{
    if (fd >= 0)
        writeAll(fd, text.constData(), size_t(text.size()));
}

void appendNumber(int fd, int number)
{
    // Filled from the end: 28 puts 8 in digits[15] and 2 in digits[14], and the two bytes from
    // there on are written.
    char digits[16];
    int length = 0;
    unsigned value = unsigned(number < 0 ? -number : number);
    do {
        digits[sizeof digits - 1 - length++] = char('0' + value % 10);
        value /= 10;
    } while (value && length < int(sizeof digits) - 1);
    if (number < 0)
        digits[sizeof digits - 1 - length++] = '-';
    if (fd >= 0)
        writeAll(fd, digits + sizeof digits - length, size_t(length));
}

// 0, or the errno of the step that failed.
int writeSnapshot(const Prepared &prepared)
{
    // An earlier save through this descriptor leaves its offset at the end, hence the rewind.
    // ftruncate then drops the rest of a longer earlier save: 500 bytes written over 900 would
    // otherwise keep 400 old ones.
    if (::lseek(prepared.fd, 0, SEEK_SET) != 0)
        return errno;
    if (const int error = writeAll(prepared.fd, prepared.content.constData(), size_t(prepared.content.size())))
        return error;
    if (::ftruncate(prepared.fd, off_t(prepared.content.size())) != 0)
        return errno;
    return ::fsync(prepared.fd) == 0 ? 0 : errno;
}

int openReport()
{
    if (!reportPathBuffer[0])
        return -1;
    // Appends, so that reports collect until they are read. O_NOFOLLOW makes the open fail when
    // the last part of the path is a symbolic link.
    return ::open(reportPathBuffer, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
}

void saveAll()
{
    int report = -1;
    for (Slot &slot : crashSlots) {
        const Prepared *prepared = slot.prepared.load();
        if (!prepared)
            continue;
        if (prepared->content.isEmpty()) {
            // Nothing unsaved: the empty emergency file is of no use to anyone.
            if (prepared->fd >= 0)
                ::unlink(prepared->path.constData());
            continue;
        }
        // Opened at the first window with something to report, so a crash with nothing unsaved
        // leaves no report. If it cannot be opened, append() does nothing and the documents are
        // still saved.
        if (report < 0)
            report = openReport();
        if (prepared->fd < 0) {
            append(report, prepared->noFile);
            continue;
        }
        append(report, prepared->head);
        const int error = writeSnapshot(*prepared);
        if (error == 0) {
            append(report, prepared->done);
        } else {
            append(report, prepared->failedHead);
            appendNumber(report, error);
            append(report, prepared->failedTail);
        }
    }
    if (report >= 0) {
        ::fsync(report);
        ::close(report);
    }
}

void restoreDefault(int signalNumber)
{
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
}

// The signal is blocked while its handler runs, so the raise at the end stays pending and takes
// effect, with the default action, on return.
void crashHandler(int signalNumber)
{
    if (!crashSaving) {
        crashSaving = 1;
        // Should a write hang (a disk that does not answer), the alarm's
        // default action ends the process.
        restoreDefault(SIGALRM);
        ::alarm(CrashSave::watchdogSeconds);
        saveAll();
    }
    // Ends the process as the signal would have: the system records the
    // crash as what it was.
    restoreDefault(signalNumber);
    ::raise(signalNumber);
}

} // namespace

namespace CrashSave {

void installHandlers()
{
    if (handlersInstalled.exchange(true))
        return;
    // Worked out now, because the handler must not call Qt or allocate memory.
    if (!reportPathBuffer[0])
        setReportPath(reportPath());
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = handlerStackSize;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = crashHandler;
    // SA_ONSTACK uses the stack set above, which holds for the calling thread only. The mask keeps
    // back the three ending signals, which could cut a save short.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int ended : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&action.sa_mask, ended);
    for (const int signalNumber : crashSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

void saveAllOnCrash()
{
    // The same save without a signal: no alarm is set and the process goes on.
    saveAll();
}

QString reportPath()
{
    if (reportPathBuffer[0])
        return QFile::decodeName(reportPathBuffer);
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/')
           + QLatin1String(reportFileName);
}

void setReportPath(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // A path that does not fit with its closing zero is ignored and the earlier one stays. The
    // folder is made here, since the handler makes none.
    if (native.size() >= int(sizeof reportPathBuffer))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::memcpy(reportPathBuffer, native.constData(), size_t(native.size()) + 1);
}

void appendToReport(const QString &report)
{
    const int fd = openReport();
    append(fd, bytes(report));
    if (fd >= 0)
        ::close(fd);
}

QString savedFileReport(const QString &title, const QString &path, bool saved)
{
    return rule(title) + text("The program was ended. It save data to file \"%1\"\n").arg(path)
           + (saved ? doneText() : failedText().arg(1));
}

QString takeReport()
{
    QFile file(reportPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString report = QString::fromUtf8(file.readAll());
    file.close();
    file.remove();
    return report;
}

void showEarlierReport()
{
    const QString report = takeReport();
    if (!report.isEmpty()) {
        showReport(QCoreApplication::translate("QMRApplication", "Log for crash saving"), report, nullptr, false,
                   ReportInformationKind);
    }
}

} // namespace CrashSave

CrashSaveSlot::CrashSaveSlot()
{
    for (int i = 0; i < maxSlots; ++i) {
        // Reset in each round, because a failed exchange writes true into it. When all 64 places
        // are taken, m_index is not assigned.
        bool free = false;
        if (crashSlots[i].taken.compare_exchange_strong(free, true)) {
            m_index = i;
            return;
        }
    }
}

CrashSaveSlot::~CrashSaveSlot()
{
    if (!isValid())
        return;
    Slot &slot = crashSlots[m_index];
    // Taken out of the table before it is deleted, so that a handler starting later does not find
    // it. The place is released last, with both pointers clear for its next owner.
    delete slot.prepared.exchange(nullptr);
    delete slot.retired;
    slot.retired = nullptr;
    slot.taken = false;
}

void CrashSaveSlot::setFile(int fd, const QString &path, const QString &title)
{
    m_fd = fd;
    m_path = path;
    m_title = title;
    publish();
}

void CrashSaveSlot::setSnapshot(const QByteArray &content, const QDateTime &taken)
{
    m_content = content;
    m_taken = taken;
    publish();
}

// Builds everything anew from the members, so setFile() and setSnapshot() may come in either
// order.
void CrashSaveSlot::publish()
{
    if (!isValid())
        return;
    auto *prepared = new Prepared;
    prepared->fd = m_fd;
    prepared->path = QFile::encodeName(m_path);
    prepared->content = m_content;
    // Each arg() works on its own text before the parts are joined, so a %1 inside the title or
    // path is not replaced.
    prepared->head = bytes(rule(m_title)
                           + text("!!!Error!!!\nUnknown exception. It save data to file \"%1\"\n").arg(m_path)
                           + text("The file holds the document as it stood at %1\n")
                                 .arg(m_taken.toString(Qt::ISODate)));
    prepared->done = bytes(doneText());
    // The error number is filled in by the handler, which cannot format.
    const QStringList failed = failedText().split(QStringLiteral("%1"));
    // value() gives an empty string if a translation lacks the %1.
    prepared->failedHead = bytes(failed.value(0));
    prepared->failedTail = bytes(failed.value(1));
    prepared->noFile = bytes(rule(m_title) + text("!!!Error!!!\nCannot save file\n") + QStringLiteral("\n"));

    Slot &slot = crashSlots[m_index];
    // After A, B and C are published, C is in the table, B is retired and A is deleted. The
    // exchange comes first, so that the table never points to a deleted one.
    Prepared *previous = slot.prepared.exchange(prepared);
    delete slot.retired;
    slot.retired = previous;
}
