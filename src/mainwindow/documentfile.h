#pragma once

// The file a main window's document belongs to: its name, the load that
// binds the document to it, "Save file", the write of "Save file as" and of
// the branch saves and exports, and the save question before the document is
// replaced or closed. Every write goes through a temporary file beside the
// target that replaces the target only once it is complete and on the disk.

#include <QString>

#include <functional>

class QByteArray;
class QTextStream;
class QWidget;

// What the file operations need of their main window.
class DocumentFileHost
{
public:
    virtual ~DocumentFileHost();
    // The parent of the reports and questions.
    virtual QWidget *fileWindow() = 0;
    // The window's one writer path (stream, WriteFlags, the name the
    // writer's reports give, where its warnings go instead of boxes, the
    // codec name, empty for the document's own, and the CRC line): a WriteResult.
    virtual int writeDocument(QTextStream &stream, int flags, const QString &fileName, QString *messages,
                              const QString &codecName, bool appendCrc) = 0;
    // The tree view's load of the file with the LoadFlags: a LoadResult.
    virtual int loadDocument(const QString &path, int loadFlags) = 0;
    // The format version the last load found.
    virtual int documentFormatVersion() const = 0;
    // Whether the file the last load read ended in a matching CRC line: 1, 0,
    // or -1 when the load cannot tell and the file is read again to see.
    virtual int documentFileCrc() const { return -1; }
    // Stores the shown editor's text into the current theme.
    virtual void storeEditedText() = 0;
    // Lets every Leaf window ask whether to save its text, and store it.
    virtual void flushLeafWindows() = 0;
    virtual void rememberRecentFile(const QString &path) = 0;
    // The backup copy of the document file before it is overwritten.
    virtual void makeBackup() = 0;
    // 0 saved, 1 modified, 2 autosaved; setting it sets the caption too.
    virtual int modifiedState() const = 0;
    virtual void setModifiedState(int state) = 0;
    // "Save file as": the save dialog, and the save it leads to.
    virtual void saveAs() = 0;
    // The window's busy flag: true only while this window holds it.
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;
    // A save of the whole document in the data-file format ended: the bytes
    // the writer gave (empty when it failed), and whether the document is now
    // in its file.
    virtual void documentWritten(const QByteArray &bytes, bool saved) = 0;
};

class DocumentFile
{
public:
    enum class Outcome { Saved, Failed, Cancelled, Refused };

    // One write into a file: what the writer writes, and what runs once the
    // temporary file exists, before the write (false ends the command,
    // nothing written).
    struct WriteRequest
    {
        int flags = 0;
        QString codecName;
        bool appendCrc = true;
        std::function<bool()> beforeWrite;
    };

    explicit DocumentFile(DocumentFileHost &host);

    // The absolute path that "Save file" writes and the recent files are
    // keyed by; empty for an unnamed document.
    QString path() const { return m_path; }
    // The document's own data file: empty for an unnamed document, and for a
    // file that is not a data file of its own (a DIR listing, any text).
    QString fileName() const { return m_fileName; }
    // The name the caption shows.
    QString displayName() const;
    // Binds the document to the file (or to none for an empty name); a
    // relative name is taken in the current folder, once.
    void setFile(const QString &path, bool ownDataFile);
    // The document came from a text that is no data file: "Save file" asks for a name.
    bool isForeignText() const { return m_foreignText; }
    void setForeignText(bool foreign) { m_foreignText = foreign; }
    // The document's file did not load completely: overwriting it asks first.
    bool loadedWithErrors() const { return m_loadedWithErrors; }

    // Loads the file into the document and binds it as the result says: a
    // file that could not be read leaves an unnamed document. A LoadResult.
    int load(const QString &path, int loadFlags, bool ownDataFile);
    // "Save file".
    Outcome save();
    // Writes the document or a part of it into the file: "Save file as",
    // the branch saves and the exports. The window's names do not change.
    Outcome writeTo(const QString &target, const WriteRequest &request);
    // "Save file as" took the file: the window's document now belongs to it.
    void adoptSavedFile(const QString &path);
    // A changed document is about to be replaced or closed: asks whether to
    // save it. True when that may go on: saved, or the user chose not to.
    bool settleChanges();

    // A write runs, or the window is busy: file commands and closes wait.
    bool isBusy() const;

private:
    Outcome write(const QString &target, const WriteRequest &request, const QString &renameFailureText,
                  QByteArray *written);
    void reportWriteFailure(int step, const QString &temporaryName, const QString &target,
                            const QString &renameFailureText);
    bool isDamagedDataFile(const QString &path) const;

    DocumentFileHost &m_host;
    QString m_path;
    QString m_fileName;
    bool m_foreignText = false;
    bool m_loadedWithErrors = false;
    // A load or a write of the document runs.
    bool m_running = false;
};

// The question before a changed document is replaced or closed.
enum class SaveChangesAnswer { Save, Discard, Cancel };
SaveChangesAnswer askToSaveChanges(const QString &fileName, QWidget *parent);
