#pragma once

// The side files of a main window's document: the emergency file, created
// empty and held open while the document is open, which gets the document
// when the program dies or is ended by a signal, and the autosave file,
// which gets the document every few minutes while it has unsaved changes.
// Both lie beside the document, for the user alone; an unnamed document's
// lie in the program's data folder.

#include "crashsave.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

class QBuffer;
class QByteArray;
class QTextStream;
class QuillData;
class QuillItem;
class QWidget;
class Settings;

// The text of one Leaf window and the theme it shows.
struct LeafText
{
    QuillItem *theme = nullptr;
    QString text;
};

// What the side files need of their main window.
class SideFilesHost
{
public:
    virtual ~SideFilesHost();
    // The parent of the reports.
    virtual QWidget *sideFilesWindow() = 0;
    // The title the crash report names the window by.
    virtual QString sideFilesTitle() = 0;
    // mnAutosave and mnAutosaveTime.
    virtual const Settings &sideFilesSettings() const = 0;
    virtual QuillData *sideFilesDocument() = 0;
    // The whole document for a side file, with its CRC line, through the
    // window's writer path, with undo recording off, the serialising flag set
    // and the table page blocked while it runs. A WriteResult.
    virtual int writeSideFile(QTextStream &stream, int flags, const QString &specialName, QString *messages) = 0;
    // Changes that are neither saved nor autosaved.
    virtual bool isAutosavePending() = 0;
    // 0 saved, 1 modified, 2 autosaved; setting it sets the caption too.
    virtual int modifiedState() const = 0;
    virtual void setModifiedState(int state) = 0;
    // A load or a save runs: the autosave waits.
    virtual bool isBusy() const = 0;
    // The "Autosaving" notice over the active window, and away again.
    virtual void showAutosaveNotice(bool shown) = 0;
    // The texts of the window's Leaf windows, in their order.
    virtual QList<LeafText> leafTexts() = 0;
};

// The autosave and the close of the window exclude each other.
class AutosaveGate
{
public:
    // False while the window closes or an autosave runs.
    bool beginAutosave();
    void endAutosave();
    // False while an autosave runs; otherwise the window is closing from now on.
    bool beginClosing();
    void cancelClosing();
    bool isAutosaveRunning() const;
    bool isClosing() const;

private:
    mutable QMutex m_mutex;
    bool m_autosaveRunning = false;
    bool m_closing = false;
};

class SideFiles
{
public:
    explicit SideFiles(SideFilesHost &host);
    // Closes the emergency file; the files stay as the window left them.
    ~SideFiles();
    SideFiles(const SideFiles &) = delete;
    SideFiles &operator=(const SideFiles &) = delete;

    // Chooses and creates the side files of the document (an empty path for
    // an unnamed document), then removes the previous ones.
    void choose(const QString &documentPath);
    QString emergencyPath() const { return m_emergencyPath; }
    QString autosavePath() const { return m_autosavePath; }
    bool hasEmergencyFile() const { return m_emergencyFd >= 0; }
    AutosaveGate &gate() { return m_gate; }
    const AutosaveGate &gate() const { return m_gate; }

    // The countdown starts when the window is first shown.
    void startCountdown() { m_counter = 0; }
    int secondCounter() const { return m_counter; }
    // The one-second tick of the countdown: at its end an autosave (or, with
    // the autosave off, a fresh crash copy in memory), unless a load or a
    // save runs; it then waits.
    void nextSecond();
    // True when the document is in the autosave file now.
    bool autosave();

    // A save of the whole document ended: the bytes written, and whether the
    // document is now in its file. After a failed save the autosave file is
    // kept when the window closes.
    void documentWritten(const QByteArray &bytes, bool saved);
    bool lastSaveFailed() const { return m_lastSaveFailed; }
    // Prepares the crash copy from the document as it is now.
    void prepareCrashSave();
    bool hasCrashCopy() const { return m_crashSlot.hasSnapshot(); }

    // The window closes: both files go, but an autosave file that holds the
    // last copy after a failed save stays, and the user is told its name
    // (tellUser), or the report of the next start names it.
    void removeAtClose(bool tellUser = true);
    // The program is ended by a signal: the document goes into the emergency
    // file, never over the document, and the next start names that file.
    bool saveForSessionEnd();

    // The emergency file's content for the document's data-file text: the
    // Leaf windows' texts follow as top-level themes "Leaf" (none of a theme
    // of an encrypted branch), and one CRC line covers it all.
    QByteArray emergencyContent(const QByteArray &dataFileText);

    // Where an unnamed document's side files lie.
    static QString unnamedFolder();

private:
    bool writeAutosave();
    // The whole document into the buffer, or into memory; a WriteResult.
    int serialise(QBuffer &buffer, int flags, const QString &specialName, QString *messages);
    int serialise(int flags, const QString &specialName, QByteArray *bytes);
    void closeEmergencyFile(bool remove);
    void removeFile(QString &path);
    void keepAutosaveFile(bool tellUser);
    void failed(const std::function<void(bool silent)> &report);
    void takeCrashCopy(const QByteArray &dataFileText);

    SideFilesHost &m_host;
    AutosaveGate m_gate;
    CrashSaveSlot m_crashSlot;
    QString m_documentPath;
    QString m_emergencyPath;
    int m_emergencyFd = -1;
    QString m_autosavePath;
    int m_counter = -1;
    bool m_lastSaveFailed = false;
    // Reports of a streak of failed autosaves after the first are only logged.
    bool m_failing = false;
};
