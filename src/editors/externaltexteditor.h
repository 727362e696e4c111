#pragma once

// One editing of a text in a program the user chose. The text goes into a
// file of its own (mode 0600) in a private temporary folder (mode 0700), the
// program is started on that file directly, never through a shell, and the
// file is read back when the program ends. The folder goes on every path.
// Nothing blocks: the result comes with finished().

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

class ExternalTextEditor : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        None,
        Running,
        Changed,
        Unchanged,
        // Ended so soon with the file unchanged that it most likely handed
        // the file to a window already open and did not wait for it.
        ReturnedAtOnce,
        Crashed,
        NotExecutable,
        CannotWrite,
        FailedToStart,
        CannotRead,
    };

    explicit ExternalTextEditor(QObject *parent = nullptr);
    // A program still running is ended; the folder goes with it.
    ~ExternalTextEditor() override;

    // "QmrTemporaryText", with ".htm" for a text that looks like HTML.
    static QString fileNameFor(const QString &text);

    // command: the path of the program, or a program name found on the
    // search path, optionally followed by its arguments, where "%f" stands
    // for the file (else the file comes last). False when nothing started;
    // result() and errorText() say why, and finished() is not emitted.
    bool start(const QString &command, const QString &text);
    // Takes what the program has saved so far as the result, and ends the
    // editing; the program is left open, and its later saves are not taken.
    void stopWaiting();

    bool isRunning() const { return m_result == Result::Running; }
    Result result() const { return m_result; }
    // The text read back, when the result is Changed.
    QString editedText() const { return m_editedText; }
    QString errorText() const { return m_errorText; }
    // The program as it was started, for messages.
    QString program() const { return m_program; }
    // The file while the program runs; "" before and after.
    QString filePath() const;
    QString folderPath() const;

    // After stopWaiting: the program runs on, and this object goes when it ends.
    bool isAbandoned() const { return m_abandoned; }

    // An unchanged file this soon after the start counts as ReturnedAtOnce;
    // 1500 ms unless set. Taken by every editing started after the call.
    static void setQuickReturnTime(int milliseconds);

signals:
    void finished();

private slots:
    void onErrorOccurred(QProcess::ProcessError error);
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);

private:
    bool resolveCommand(const QString &command, QStringList &arguments);
    bool writeFile(const QString &text);
    void readBack(bool crashed);
    void removeFolder();

    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess m_process;
    QString m_filePath;
    QString m_program;
    QByteArray m_written;
    QString m_editedText;
    QString m_errorText;
    Result m_result = Result::None;
    // Set by stopWaiting: the program runs on, but nobody waits for it.
    bool m_abandoned = false;
    QElapsedTimer m_clock;
    const int m_quickReturnTime;
};
