#pragma once

// The crash save. When the program dies of a fault (SIGSEGV, SIGBUS,
// SIGABRT, SIGFPE, SIGILL), every document with unsaved changes goes to its
// emergency file, and a report of it waits for the next start.
//
// A signal handler may take no lock, allocate nothing and wait for no one:
// the crashing code may hold the allocator's lock or the document's, and its
// memory may be damaged. So the handler writes, with plain write calls, only
// what the program prepared while it ran normally: each window's last
// snapshot of its document, already in the data-file format, and the lines
// of the report. A watchdog ends the process should the disk not answer.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace CrashSave {

// How long the handler may take before the watchdog ends the process.
const int watchdogSeconds = 8;

// Installs the handlers for the process; later calls do nothing.
void installHandlers();
// The handler's work without the end of the process: for the tests.
void saveAllOnCrash();

// The report file in the user's data folder, unless a test points elsewhere.
QString reportPath();
void setReportPath(const QString &path);
// Adds a report of a save made outside a signal handler (a session that a
// signal ended).
void appendToReport(const QString &text);
// The report of such a save of a window's document into the file.
QString savedFileReport(const QString &title, const QString &path, bool saved);
// The report of the emergency saves of an earlier run, removed once taken;
// empty when there is none.
QString takeReport();
// Shows that report, when there is one, titled "Log for crash saving".
void showEarlierReport();

} // namespace CrashSave

// A window's place in the crash save: its emergency file and what the file
// gets when the program dies.
class CrashSaveSlot
{
public:
    // A window beyond the last place the process has is not crash saved.
    CrashSaveSlot();
    ~CrashSaveSlot();
    CrashSaveSlot(const CrashSaveSlot &) = delete;
    CrashSaveSlot &operator=(const CrashSaveSlot &) = delete;

    bool isValid() const { return m_index >= 0; }
    // The emergency file open for writing (-1 for none), its path, and the
    // title of the window the report names.
    void setFile(int fd, const QString &path, const QString &title);
    // The whole emergency file: the document as data-file text, taken at
    // that time; empty when nothing is unsaved.
    void setSnapshot(const QByteArray &content, const QDateTime &taken);
    bool hasSnapshot() const { return !m_content.isEmpty(); }
    QDateTime snapshotTime() const { return m_taken; }

private:
    void publish();

    int m_index = -1;
    int m_fd = -1;
    QString m_path;
    QString m_title;
    QByteArray m_content;
    QDateTime m_taken;
};
