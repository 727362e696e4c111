/*
 * Runs one editing of a text in another program: start() resolves the command, writes the text
 * into a new temporary folder and starts the process on that file. After that the process signals
 * or stopWaiting() bring the result. m_result is also the state, because isRunning() only compares
 * it with Running, so a signal that comes late finds another value and is ignored. The bytes
 * written are kept in m_written and compared with the bytes read back, which is how a change is
 * noticed.
 */
#include "externaltexteditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

const QLatin1String temporaryFileName("QmrTemporaryText");
const QLatin1String htmlSuffix(".htm");
const QLatin1String folderTemplate("QMRTemp-XXXXXX");
const QLatin1String filePlaceholder("%f");
const char utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Each object copies this when it is constructed, so a later change does not reach an object that
// already exists.
int quickReturnTime = 1500;

// The user's runtime folder lives in memory and only the user can enter it;
// the temporary folder serves where there is none.
QString privateBaseFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QFileInfo info(runtime);
    if (!runtime.isEmpty() && info.isDir() && info.isWritable())
        return runtime;
    return QDir::tempPath();
}

bool isExecutableFile(const QString &path)
{
    // A folder can carry the executable permission too, so isFile() has to be asked as well.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

ExternalTextEditor::ExternalTextEditor(QObject *parent)
    : QObject(parent)
    , m_quickReturnTime(quickReturnTime)
{
    connect(&m_process, &QProcess::errorOccurred, this, &ExternalTextEditor::onErrorOccurred);
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ExternalTextEditor::onProcessFinished);
}

ExternalTextEditor::~ExternalTextEditor()
{
    // The process object ends a program that still runs; its signals must not
    // reach this half-destroyed object then.
    m_process.disconnect(this);
}

void ExternalTextEditor::setQuickReturnTime(int milliseconds)
{
    quickReturnTime = milliseconds;
}

QString ExternalTextEditor::fileNameFor(const QString &text)
{
    return Qt::mightBeRichText(text) ? temporaryFileName + htmlSuffix : QString(temporaryFileName);
}

bool ExternalTextEditor::start(const QString &command, const QString &text)
{
    m_result = Result::None;
    m_errorText.clear();
    m_editedText.clear();
    QStringList arguments;
    // The command is resolved before anything is written, so this failure leaves no folder behind,
    // while a failed write has one to remove.
    if (!resolveCommand(command, arguments)) {
        m_result = Result::NotExecutable;
        return false;
    }
    if (!writeFile(text)) {
        removeFolder();
        m_result = Result::CannotWrite;
        return false;
    }
    if (arguments.contains(filePlaceholder))
        arguments.replaceInStrings(filePlaceholder, m_filePath);
    else
        arguments.append(m_filePath);

    m_process.setProgram(m_program);
    m_process.setArguments(arguments);
    // An editor that runs in a terminal must not wait for input from us, and
    // what it prints has no reader.
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // Set before the process starts, because onErrorOccurred() ignores a failed start unless the
    // state is Running. True from here means only that the start was requested; a program that
    // cannot start is reported through finished().
    m_result = Result::Running;
    m_clock.start();
    m_process.start();
    return true;
}

void ExternalTextEditor::stopWaiting()
{
    if (!isRunning())
        return;
    // Must be set before readBack(), which then no longer considers ReturnedAtOnce. The folder
    // stays, since the program still has the file open to work on.
    m_abandoned = true;
    readBack(false);
    emit finished();
}

QString ExternalTextEditor::filePath() const
{
    return isRunning() || m_abandoned ? m_filePath : QString();
}

QString ExternalTextEditor::folderPath() const
{
    return m_folder ? m_folder->path() : QString();
}

bool ExternalTextEditor::resolveCommand(const QString &command, QStringList &arguments)
{
    const QString trimmed = command.trimmed();
    if (trimmed.isEmpty())
        return false;
    // A path with blanks in it is one program before it is a command line.
    QString program = trimmed;
    if (!isExecutableFile(program)) {
        arguments = QProcess::splitCommand(trimmed);
        program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    }
    // A bare name is looked up on the search path; a name with a slash is taken as it is. An
    // unsuccessful lookup gives an empty string, which counts as not found.
    if (!program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    const bool found = !program.isEmpty() && isExecutableFile(program);
    m_program = found ? program : trimmed;
    return found;
}

bool ExternalTextEditor::writeFile(const QString &text)
{
    m_folder = std::make_unique<QTemporaryDir>(QDir(privateBaseFolder()).filePath(folderTemplate));
    if (!m_folder->isValid()) {
        m_errorText = m_folder->errorString();
        return false;
    }
    m_filePath = QDir(m_folder->path()).filePath(fileNameFor(text));
    QFile file(m_filePath);
    // NewOnly refuses a file that already exists, and the permissions are narrowed while the file
    // is still empty.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_errorText = file.errorString();
        return false;
    }
    m_written = text.toUtf8();
    // QFile buffers what it writes, so an error such as a full disk may show only at the flush.
    if (file.write(m_written) != m_written.size() || !file.flush()) {
        m_errorText = file.errorString();
        return false;
    }
    file.close();
    return true;
}

void ExternalTextEditor::onErrorOccurred(QProcess::ProcessError error)
{
    // QProcess sends no finished signal for a program that never started, so that case ends here.
    // After a crash the finished signal follows, and onProcessFinished() deals with it.
    if (error != QProcess::FailedToStart || !isRunning())
        return;
    m_errorText = m_process.errorString();
    removeFolder();
    m_result = Result::FailedToStart;
    emit finished();
}

void ExternalTextEditor::onProcessFinished(int, QProcess::ExitStatus status)
{
    // The result was already delivered by stopWaiting(); only the folder and this object remain.
    // deleteLater() is needed because the call comes from a signal of the member process.
    if (m_abandoned) {
        removeFolder();
        deleteLater();
        return;
    }
    if (!isRunning())
        return;
    readBack(status == QProcess::CrashExit);
    removeFolder();
    emit finished();
}

void ExternalTextEditor::readBack(bool crashed)
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = file.errorString();
        m_result = Result::CannotRead;
        return;
    }
    QByteArray bytes = file.readAll();
    // The array holds four bytes with its terminating zero, so three are cut. A mark added by the
    // program is thus no change by itself.
    if (bytes.startsWith(utf8ByteOrderMark))
        bytes.remove(0, int(sizeof utf8ByteOrderMark) - 1);
    // A change outranks a crash, so text saved before the crash is kept. With 1500 ms, an
    // unchanged file after 300 ms gives ReturnedAtOnce and after 5000 ms Unchanged.
    if (bytes != m_written) {
        m_editedText = QString::fromUtf8(bytes);
        m_result = Result::Changed;
    } else if (crashed) {
        m_result = Result::Crashed;
    } else if (!m_abandoned && m_clock.elapsed() < m_quickReturnTime) {
        m_result = Result::ReturnedAtOnce;
    } else {
        m_result = Result::Unchanged;
    }
}

void ExternalTextEditor::removeFolder()
{
    if (m_folder)
        m_folder->remove();
    m_folder.reset();
}
