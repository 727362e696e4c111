/*
 * Binds a document to its file and carries out its loads and saves, with the main window reached
 * only through DocumentFileHost. A load records the path, whether the file is the document's own
 * data file and whether it came in damaged; save uses these to choose between a plain overwrite, a
 * question and "Save file as". Both save and writeTo end in write, which fills a temporary file
 * and puts it in the target's place as the last step. One running flag together with the window's
 * busy flag keeps a second write from starting inside the first.
 */
#include "documentfile.h"

#include "datafileformat.h"
#include "diagnostics.h"
#include "qmrapplication.h"
#include "replacingfile.h"
#include "savemessages.h"
#include "temporarystate.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

using SaveMessages::windowText;

namespace {

// The window's busy flag while a file operation runs, then as it was.
TemporaryState busyWindow(DocumentFileHost &host)
{
    return TemporaryState(host.isBusy(), [&host](bool on) { host.setBusy(on); });
}

bool isDataFileLoad(int loadFlags)
{
    return loadFlags != LoadDirListing && !(loadFlags & LoadAnyText);
}

// The values are the positions of the buttons in askAboutDamagedFile, whose answer is cast
// straight to this type. Reordering the buttons there means renumbering here.
enum DamagedFileChoice { SaveUnderOtherName = 0, ReplaceDamagedFile = 1, KeepDamagedFile = 2 };

DamagedFileChoice askAboutDamagedFile(const QString &fileName, QWidget *parent)
{
    const QString text =
        windowText("File \"%1\" did not load without errors: saving over it replaces it with what was loaded, "
                   "and what could not be read is lost.\nSave the document under another name?")
            .arg(fileName);
    const QStringList buttons{windowText("Save as..."), windowText("Replace the file"), windowText("Cancel")};
    return DamagedFileChoice(messagePresenter()->askChoice(windowText("Warning"), text, QString(), buttons,
                                                           SaveUnderOtherName, KeepDamagedFile, parent));
}

} // namespace

DocumentFileHost::~DocumentFileHost() = default;

DocumentFile::DocumentFile(DocumentFileHost &host)
    : m_host(host)
{
}

QString DocumentFile::displayName() const
{
    return QFileInfo(m_path).fileName();
}

void DocumentFile::setFile(const QString &path, bool ownDataFile)
{
    // Absolute once: the side files and the backups then lie beside this
    // file, wherever the current folder goes later.
    m_path = path.isEmpty() ? QString() : absoluteStartPath(path);
    // A DIR listing or a plain text leaves this empty while m_path is set. An empty name is what
    // sends save to "Save file as" instead of over the source.
    m_fileName = ownDataFile ? m_path : QString();
    m_loadedWithErrors = false;
}

int DocumentFile::load(const QString &path, int loadFlags, bool ownDataFile)
{
    // Binding comes first because it makes the path absolute for the load and clears
    // m_loadedWithErrors, which is worked out again below from the result.
    setFile(path, ownDataFile);
    int result = LoadNothingRead;
    {
        const TemporaryState running(m_running);
        const TemporaryState busy = busyWindow(m_host);
        result = m_host.loadDocument(m_path, loadFlags);
    }
    m_foreignText = loadFlags & LoadAnyText;
    if (result == LoadNothingRead) {
        setFile(QString(), false);
        return result;
    }
    // A partial tree saved over its file would lose what did not load.
    m_loadedWithErrors =
        !m_fileName.isEmpty() && (result == LoadFailed || (isDataFileLoad(loadFlags) && isDamagedDataFile(m_path)));
    return result;
}

// Judges a file by its CRC line. Format versions below firstEscapedFormatVersion are not judged
// and count as undamaged. Otherwise the load's own finding decides: 1 gives false, 0 gives true,
// and -1 has the file read again. A file that can no longer be opened counts as damaged, so saving
// over it asks first.
bool DocumentFile::isDamagedDataFile(const QString &path) const
{
    if (m_host.documentFormatVersion() < firstEscapedFormatVersion)
        return false;
    // The load has just read and summed the same bytes.
    const int checked = m_host.documentFileCrc();
    if (checked >= 0)
        return checked == 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const qint64 size = file.size();
    // An empty file is not mapped; like a failed mapping it falls through to readAll. fromRawData
    // makes no copy, so the check has to finish before unmap.
    if (uchar *mapped = size > 0 ? file.map(0, size) : nullptr) {
        const bool checked = checkCrcBytes(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), int(size)),
                                           nullptr);
        file.unmap(mapped);
        return !checked;
    }
    return !checkCrcBytes(file.readAll(), nullptr);
}

// Takes no running flag itself: saveAs leads back into writeTo, and write would refuse that save
// if the flag were already set. write takes the flag for the overwrite path.
DocumentFile::Outcome DocumentFile::save()
{
    if (isBusy())
        return Outcome::Refused;
    m_host.storeEditedText();
    // saveAs returns nothing, so the outcome is read from the modified state. Only 0 counts as
    // saved; 2, autosaved, does not.
    const auto savedAs = [this] {
        m_host.saveAs();
        return m_host.modifiedState() == 0 ? Outcome::Saved : Outcome::Cancelled;
    };
    if (m_fileName.isEmpty() || m_foreignText)
        return savedAs();
    if (m_loadedWithErrors) {
        switch (askAboutDamagedFile(m_fileName, m_host.fileWindow())) {
        case SaveUnderOtherName:
            return savedAs();
        case ReplaceDamagedFile:
            break;
        default:
            return Outcome::Cancelled;
        }
    }
    // The Leaf windows may ask the user something, so they are dealt with before write marks the
    // window busy.
    m_host.flushLeafWindows();
    WriteRequest request;
    // write calls this once the temporary file is open, so no backup is made when the target's
    // folder cannot take a new file.
    request.beforeWrite = [this] {
        m_host.makeBackup();
        m_host.storeEditedText();
        m_host.rememberRecentFile(m_path);
        return true;
    };
    QByteArray bytes;
    const Outcome outcome = write(m_path, request, windowText(". Cannot rename temporary file"), &bytes);
    if (outcome == Outcome::Saved) {
        m_loadedWithErrors = false;
        m_host.setModifiedState(0);
    }
    // A refused or cancelled save changed nothing and is not reported to the host. For a failed
    // one the bytes are empty if opening or the writer failed, but hold the full text if only the
    // last steps to the disk failed.
    if (outcome == Outcome::Saved || outcome == Outcome::Failed)
        m_host.documentWritten(bytes, outcome == Outcome::Saved);
    return outcome;
}

DocumentFile::Outcome DocumentFile::writeTo(const QString &target, const WriteRequest &request)
{
    QByteArray bytes;
    // Success is not passed on to the host here, because the target may be an export or a branch.
    // The caller follows with adoptSavedFile when the document is to move to the new file.
    const Outcome outcome = write(absoluteStartPath(target), request, QString(), &bytes);
    // A failed save of the whole document under another name is a failed save all the same.
    if (outcome == Outcome::Failed && request.flags == 0 && request.appendCrc)
        m_host.documentWritten(bytes, false);
    return outcome;
}

void DocumentFile::adoptSavedFile(const QString &path)
{
    // Also clears m_loadedWithErrors: the new file holds the document as it was written, so the
    // next save has nothing to ask about.
    setFile(path, true);
    m_foreignText = false;
    m_host.setModifiedState(0);
    m_host.documentWritten(QByteArray(), true);
}

bool DocumentFile::settleChanges()
{
    if (m_host.modifiedState() == 0)
        return true;
    switch (askToSaveChanges(m_fileName, m_host.fileWindow())) {
    case SaveChangesAnswer::Discard:
        // Discard leaves the modified state as it is; only the answer lets the caller go on.
        return true;
    case SaveChangesAnswer::Save:
        save();
        // A save that failed or was cancelled keeps the document where it is.
        return m_host.modifiedState() == 0;
    default:
        return false;
    }
}

bool DocumentFile::isBusy() const
{
    return m_running || m_host.isBusy();
}

DocumentFile::Outcome DocumentFile::write(const QString &target, const WriteRequest &request,
                                          const QString &renameFailureText, QByteArray *written)
{
    // save has checked this already, but its question and the Leaf windows come between the two
    // checks.
    if (isBusy())
        return Outcome::Refused;
    const TemporaryState running(m_running);
    const TemporaryState busy = busyWindow(m_host);
    QWidget *parent = m_host.fileWindow();
    ReplacingFile file(target);
    if (!file.open(ReplacingFile::Naming::Numbered, ReplacingFile::Access::LikeTarget)) {
        showError(SaveMessages::cannotOpenForWrite(file.temporaryPath()), parent);
        return Outcome::Failed;
    }
    if (request.beforeWrite && !request.beforeWrite()) {
        file.rollback();
        return Outcome::Cancelled;
    }
    // The disk gets the text as it is written; the CRC line takes the buffer's
    // running checksum, summed only for a text that gets one.
    WriteThroughBuffer buffer(file, request.appendCrc);
    int result = WriteDone;
    {
        // The inner block ends the stream before the buffer is finished. Text still held in the
        // stream's own buffer would otherwise miss the file.
        QTextStream stream(&buffer);
        result = m_host.writeDocument(stream, request.flags, file.temporaryPath(), nullptr, request.codecName,
                                      request.appendCrc);
        stream.flush();
    }
    const bool inFile = buffer.finish();
    // The writer's own failure is looked at before inFile, so the user reads its reason rather
    // than a general disk error.
    if (!SaveMessages::isWritten(result)) {
        SaveMessages::reportWriterFailure(result, file.temporaryPath(), parent);
        file.rollback();
        return Outcome::Failed;
    }
    *written = buffer.data();
    if (inFile && file.commit())
        return Outcome::Saved;
    // The step travels as an int because the header declares reportWriteFailure without knowing
    // ReplacingFile.
    reportWriteFailure(int(file.failedStep()), file.temporaryPath(), target, renameFailureText);
    return Outcome::Failed;
}

void DocumentFile::reportWriteFailure(int step, const QString &temporaryName, const QString &target,
                                      const QString &renameFailureText)
{
    QWidget *parent = m_host.fileWindow();
    // From the rename on, the message names the target; for earlier steps it names the temporary
    // file, where the trouble was. A failed folder sync is a warning too, yet write still returns
    // Failed, so the document stays modified.
    switch (ReplacingFile::Step(step)) {
    case ReplacingFile::Step::Rename:
        showWarning(SaveMessages::errorSaving(target) + renameFailureText, parent);
        break;
    case ReplacingFile::Step::SyncFolder:
        // The file is in place, but whether it stays there after a power cut is not sure.
        showWarning(SaveMessages::errorSaving(target), parent);
        break;
    default:
        showError(SaveMessages::errorSaving(temporaryName), parent);
        break;
    }
}

SaveChangesAnswer askToSaveChanges(const QString &fileName, QWidget *parent)
{
    const QStringList buttons{windowText("Yes"), windowText("No"), windowText("Cancel")};
    const int answer = messagePresenter()->askChoice(
        windowText("Warning"), windowText("Current file \"%1\" was changed.Save?").arg(fileName), QString(), buttons,
        0, 2, parent);
    // 0 and 1 are the positions of "Yes" and "No". Every other answer counts as Cancel, so an
    // unexpected one discards nothing.
    if (answer == 0)
        return SaveChangesAnswer::Save;
    return answer == 1 ? SaveChangesAnswer::Discard : SaveChangesAnswer::Cancel;
}
