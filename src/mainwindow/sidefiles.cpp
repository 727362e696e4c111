/*
 * Keeps two side files for a document: an emergency file held open and registered with the crash
 * slot, and an autosave file of which only the name is kept. choose creates both and drops the
 * previous pair; nextSecond then drives autosave, or only refreshes the copy in memory when
 * autosave is off. Every write gets its text from the host through serialise, and the crash slot
 * gets the same text with the Leaf texts added. At the end either removeAtClose or
 * saveForSessionEnd decides which files stay. An empty path member means that there is no such
 * file.
 */
#include "sidefiles.h"

#include "datafileformat.h"
#include "diagnostics.h"
#include "leftoverfiles.h"
#include "quilldata.h"
#include "replacingfile.h"
#include "savemessages.h"
#include "settingid.h"
#include "settings.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using SaveMessages::windowText;

namespace {

const char unnamedBaseName[] = "errorsave.!!!";
const char autosaveSuffix[] = ".autosave";
const char recoveryFolderName[] = "recovery";
const char leafThemeName[] = "Leaf";
const int sideFileCandidates = 99;
const int shortestAutosavePeriod = 10;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// A file of the user alone, never one that exists already: -1 when it cannot be made.
int createExclusively(const QString &path, int flags)
{
    return LeftoverFiles::create(path, flags, S_IRUSR | S_IWUSR, LeftoverFiles::Kind::SideFile);
}

// The document's folder and the base of its side files' names.
struct SideFileBase
{
    QString folder;
    QString name;

    QString path(const QString &suffix, int number) const
    {
        // For notes.qmr the first emergency name is notes.qmr1 and the first autosave name
        // notes.qmr.autosave1.
        return folder + QLatin1Char('/') + name + suffix + QString::number(number);
    }
};

// The first of the numbered names that can be created: its descriptor, or
// -1; path holds the last name tried.
int createFirstFree(const SideFileBase &base, const QString &suffix, int flags, QString *path)
{
    for (int number = 1; number <= sideFileCandidates; ++number) {
        *path = base.path(suffix, number);
        const int fd = createExclusively(*path, flags);
        // Only a name already taken leads to the next number. Another error, such as a folder
        // without write permission, ends the search at once, and path then names the file for the
        // report.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

SideFileBase baseFor(const QString &documentPath)
{
    if (documentPath.isEmpty())
        return {SideFiles::unnamedFolder(), QLatin1String(unnamedBaseName)};
    const QFileInfo document(documentPath);
    return {document.absolutePath(), document.fileName()};
}

} // namespace

SideFilesHost::~SideFilesHost() = default;

bool AutosaveGate::beginAutosave()
{
    QMutexLocker locker(&m_mutex);
    // The test and the change happen under one lock, so an autosave and a close that start
    // together cannot both get through.
    if (m_closing || m_autosaveRunning)
        return false;
    m_autosaveRunning = true;
    return true;
}

void AutosaveGate::endAutosave()
{
    QMutexLocker locker(&m_mutex);
    m_autosaveRunning = false;
}

bool AutosaveGate::beginClosing()
{
    QMutexLocker locker(&m_mutex);
    if (m_autosaveRunning)
        return false;
    // Stays set until cancelClosing, and keeps autosaves from starting meanwhile.
    m_closing = true;
    return true;
}

void AutosaveGate::cancelClosing()
{
    QMutexLocker locker(&m_mutex);
    m_closing = false;
}

bool AutosaveGate::isAutosaveRunning() const
{
    QMutexLocker locker(&m_mutex);
    return m_autosaveRunning;
}

bool AutosaveGate::isClosing() const
{
    QMutexLocker locker(&m_mutex);
    return m_closing;
}

SideFiles::SideFiles(SideFilesHost &host)
    : m_host(host)
{
}

SideFiles::~SideFiles()
{
    // The file itself stays on the disk. The host is asked for its title on the way, so it must
    // still be alive here.
    closeEmergencyFile(false);
}

QString SideFiles::unnamedFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/')
           + QLatin1String(recoveryFolderName);
}

void SideFiles::choose(const QString &documentPath)
{
    // Side files that a dead run left empty free their names first.
    LeftoverFiles::clean();
    m_documentPath = documentPath;
    const SideFileBase base = baseFor(documentPath);
    // Only the program's own recovery folder is narrowed to the user; a document's folder keeps
    // its permissions.
    if (documentPath.isEmpty() && QDir().mkpath(base.folder))
        ::chmod(nativePath(base.folder).constData(), S_IRWXU);

    QString tried;
    // The old files still exist at this point, so choosing again for the same document yields
    // another number: with notes.qmr1 in use, the new file becomes notes.qmr2 if that is free.
    const int emergency = createFirstFree(base, QString(), O_RDWR, &tried);
    if (emergency >= 0) {
        closeEmergencyFile(true);
        m_emergencyFd = emergency;
        m_emergencyPath = tried;
    } else {
        // The old file stays in place, and open.
        showError(windowText("Cannot open error save data file \"%1\" for write").arg(tried),
                  m_host.sideFilesWindow());
    }

    const int autosave = createFirstFree(base, QLatin1String(autosaveSuffix), O_WRONLY, &tried);
    if (autosave >= 0) {
        // Only the name is kept; the file stays empty until the first autosave.
        ::close(autosave);
        removeFile(m_autosavePath);
        m_autosavePath = tried;
    } else {
        showError(windowText("Cannot open file \"%1\"").arg(tried), m_host.sideFilesWindow());
    }

    // What follows concerns the new document: neither an earlier failed save nor the snapshot of
    // the previous text may carry over.
    m_lastSaveFailed = false;
    m_failing = false;
    // Registers the descriptor anew in either case: the new one, since closing the old file
    // cleared the slot, or the old one if no new file could be made.
    m_crashSlot.setFile(m_emergencyFd, m_emergencyPath, m_host.sideFilesTitle());
    m_crashSlot.setSnapshot(QByteArray(), QDateTime());
}

void SideFiles::nextSecond()
{
    // A counter of -1 means that startCountdown has not been called yet.
    if (m_counter < 0 || m_gate.isAutosaveRunning() || m_gate.isClosing())
        return;
    const Settings &settings = m_host.sideFilesSettings();
    const int period = qMax(settings.iValue(sidmnAutosaveTime), shortestAutosavePeriod);
    // With a period of 60, sixty ticks with pending changes raise the counter from 0 to 60 and the
    // next tick acts. A tick without pending changes starts the count again, and a setting of 3
    // counts as 10.
    if (m_counter < period) {
        m_counter = m_host.isAutosavePending() ? m_counter + 1 : 0;
        return;
    }
    // A write of the document is under way: the countdown waits at its end.
    if (m_host.isBusy())
        return;
    // Reset before the attempt, so a failed autosave is tried again only after another full
    // period.
    m_counter = 0;
    if (settings.iValue(sidmnAutosave) == 0) {
        prepareCrashSave();
        return;
    }
    if (autosave())
        m_host.setModifiedState(2);
}

bool SideFiles::autosave()
{
    if (!m_gate.beginAutosave())
        return false;
    const bool written = writeAutosave();
    m_gate.endAutosave();
    return written;
}

bool SideFiles::writeAutosave()
{
    QWidget *parent = m_host.sideFilesWindow();
    if (m_autosavePath.isEmpty()) {
        failed([parent](bool silent) { showError(windowText("Cannot create autosave file"), parent, silent); });
        return false;
    }
    // The previous autosave keeps its name and content until commit puts the complete new file in
    // its place.
    ReplacingFile file(m_autosavePath);
    if (!file.open(ReplacingFile::Naming::Random, ReplacingFile::Access::Private)) {
        failed([parent](bool silent) { showError(windowText("Cannot create autosave file"), parent, silent); });
        return false;
    }
    QString messages;
    // Declared after the file it refers to, so it is destroyed first.
    WriteThroughBuffer buffer(file);
    m_host.showAutosaveNotice(true);
    const int result = serialise(buffer, WriteAutosave, QLatin1String(autosaveFileName), &messages);
    // Runs even when the writer failed, because the worker thread may still be using the file, and
    // neither rollback nor commit may touch it before that ends.
    const bool inFile = buffer.finish();
    m_host.showAutosaveNotice(false);
    const QByteArray bytes = buffer.data();
    const QString temporary = file.temporaryPath();
    if (!SaveMessages::isWritten(result)) {
        file.rollback();
        failed([=](bool silent) { SaveMessages::reportWriterFailure(result, temporary, parent, silent); });
        return false;
    }
    // A file in place whose folder entry could not be synced is still the autosave.
    if (!(inFile && file.commit()) && file.failedStep() != ReplacingFile::Step::SyncFolder) {
        // A failed rename is reported with the autosave file's name, other failures with the
        // temporary file's. If the buffer could not be passed on, commit is not tried and the
        // file's destructor removes the temporary file.
        const bool renameFailed = file.failedStep() == ReplacingFile::Step::Rename;
        const QString autosave = m_autosavePath;
        failed([=](bool silent) {
            if (renameFailed)
                showWarning(windowText("Error saving in temporary file \"%1\"").arg(autosave), parent, silent);
            else
                showError(SaveMessages::errorSaving(temporary), parent, silent);
        });
        return false;
    }
    // A success ends the streak, so the next failure shows its box again.
    m_failing = false;
    if (!messages.isEmpty())
        showWarning(messages, parent);
    // Uses the bytes just written and so spares a second pass through the writer.
    takeCrashCopy(bytes);
    return true;
}

void SideFiles::failed(const std::function<void(bool silent)> &report)
{
    // The first failure of a streak shows its box; the others go to the System log.
    report(m_failing);
    m_failing = true;
}

void SideFiles::documentWritten(const QByteArray &bytes, bool saved)
{
    // Remembered for removeAtClose, which keeps a filled autosave file only after a failed save.
    m_lastSaveFailed = !saved;
    // Once the document is in its own file, the crash copy is out of date. After a failed save the
    // bytes become the new copy, but empty bytes leave the earlier one in place.
    if (saved)
        m_crashSlot.setSnapshot(QByteArray(), QDateTime());
    else if (!bytes.isEmpty())
        takeCrashCopy(bytes);
}

void SideFiles::prepareCrashSave()
{
    QByteArray bytes;
    // If the writer fails, the previous crash copy stays.
    if (SaveMessages::isWritten(serialise(0, QLatin1String(errorSaveFileName), &bytes)))
        takeCrashCopy(bytes);
}

int SideFiles::serialise(QBuffer &buffer, int flags, const QString &specialName, QString *messages)
{
    QTextStream stream(&buffer);
    QString collected;
    // The writer always gets a place for its messages; without one from the caller they are
    // collected and dropped.
    const int result = m_host.writeSideFile(stream, flags, specialName, messages ? messages : &collected);
    // The stream holds text back, which must be in the buffer before the caller reads it.
    stream.flush();
    return result;
}

int SideFiles::serialise(int flags, const QString &specialName, QByteArray *bytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const int result = serialise(buffer, flags, specialName, nullptr);
    *bytes = buffer.data();
    return result;
}

void SideFiles::takeCrashCopy(const QByteArray &dataFileText)
{
    m_crashSlot.setSnapshot(emergencyContent(dataFileText), QDateTime::currentDateTime());
}

QByteArray SideFiles::emergencyContent(const QByteArray &dataFileText)
{
    QByteArray content = dataFileText;
    // The document's own CRC line goes, since a new one at the end covers the Leaf texts too. Text
    // without one gets a closing line break if it lacks it, so that the first Leaf tag starts on
    // its own line.
    if (content.size() >= crcLineLength && content.mid(content.size() - crcLineLength).startsWith(crcKey))
        content.chop(crcLineLength);
    else if (!content.isEmpty() && !content.endsWith('\n'))
        content += '\n';
    QuillData *doc = m_host.sideFilesDocument();
    const QString codecName = doc && doc->settings() ? doc->settings()->sValue(sidmnDataLocale) : QString();
    QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1());
    // A missing document or an unknown codec name leads to the default codec, so the Leaf texts
    // can still be encoded.
    if (!codec)
        codec = QTextCodec::codecForName(defaultDataCodecName);
    const QString tag = QuillData::themeTagText(ThemeTag(1, QDate::currentDate(), 0)) + QLatin1String(leafThemeName);
    const QList<LeafText> leaves = m_host.leafTexts();
    for (const LeafText &leaf : leaves) {
        // The open text of an encrypted branch never reaches the disk.
        if (!doc || !leaf.theme || doc->codedBranchRoot(leaf.theme))
            continue;
        bool reported = true;
        // A line of the Leaf text that looks like a theme tag would otherwise split the theme when
        // the file is read.
        QString text = doc->protectTagLines(leaf.text, reported, nullptr, leaf.theme);
        escapeForCodec(codec, text, 0);
        content += codec->fromUnicode(tag + QLatin1Char('\n') + text + QLatin1Char('\n'));
    }
    content += crcLineFor(content).toLatin1();
    return content;
}

void SideFiles::removeAtClose(bool tellUser)
{
    closeEmergencyFile(true);
    // An autosave file of size 0 was created but never filled, so there is nothing in it to keep.
    if (m_lastSaveFailed && QFileInfo(m_autosavePath).size() > 0)
        keepAutosaveFile(tellUser);
    else
        removeFile(m_autosavePath);
}

void SideFiles::keepAutosaveFile(bool tellUser)
{
    const QString kept = m_autosavePath;
    // The file is the user's now: no later run removes it.
    LeftoverFiles::drop(kept);
    // With the name forgotten, nothing here can delete the kept file any more.
    m_autosavePath.clear();
    const QString text =
        windowText("The last save of the document failed: its autosave file \"%1\" holds the last copy and is kept.")
            .arg(kept);
    if (tellUser)
        showWarning(text, m_host.sideFilesWindow());
    else
        CrashSave::appendToReport(text + QLatin1Char('\n'));
}

bool SideFiles::saveForSessionEnd()
{
    m_gate.beginClosing();
    // choose may have failed to create the file, so the end of the session tries once more.
    if (m_emergencyPath.isEmpty()) {
        QString tried;
        m_emergencyFd = createFirstFree(baseFor(m_documentPath), QString(), O_RDWR, &tried);
        if (m_emergencyFd >= 0)
            m_emergencyPath = tried;
    }
    QByteArray bytes;
    bool saved = SaveMessages::isWritten(serialise(0, QLatin1String(errorSaveFileName), &bytes))
                 && !m_emergencyPath.isEmpty();
    if (saved) {
        ReplacingFile file(m_emergencyPath);
        // Stops at the first step that fails. The commit puts a new file under the emergency name,
        // while m_emergencyFd still refers to the one it replaced; that descriptor is closed
        // below.
        saved = file.open(ReplacingFile::Naming::Random, ReplacingFile::Access::Private)
                && file.write(emergencyContent(bytes)) && file.commit();
    }
    // Copied because the member is cleared on success, while the report still needs the name.
    const QString path = m_emergencyPath;
    if (saved) {
        // The file holds the user's changes now; it stays for the next start.
        LeftoverFiles::drop(path);
        m_emergencyPath.clear();
    }
    // After a success the path is already empty and the file stays; after a failure it is removed.
    closeEmergencyFile(!saved);
    CrashSave::appendToReport(CrashSave::savedFileReport(m_host.sideFilesTitle(), path, saved));
    // The emergency file holds the newest copy; without it an autosaved one is all there is.
    if (!saved && QFileInfo(m_autosavePath).size() > 0)
        keepAutosaveFile(false);
    else
        removeFile(m_autosavePath);
    return saved;
}

void SideFiles::closeEmergencyFile(bool remove)
{
    if (m_emergencyFd >= 0) {
        ::close(m_emergencyFd);
        m_emergencyFd = -1;
    }
    // The slot must not keep a descriptor that is closed, as its number may be given to another
    // file.
    m_crashSlot.setFile(-1, QString(), m_host.sideFilesTitle());
    m_crashSlot.setSnapshot(QByteArray(), QDateTime());
    if (remove)
        removeFile(m_emergencyPath);
}

// Clears the caller's path member as well, so a second call does nothing.
void SideFiles::removeFile(QString &path)
{
    if (path.isEmpty())
        return;
    ::unlink(nativePath(path).constData());
    LeftoverFiles::drop(path);
    path.clear();
}
