#pragma once

// A main window as the file operations see it, over a real document and its
// real writer and reader: it records what the units ask of it, and a test
// can make its writer fail or run something while the writer works (as the
// events do that a long write lets through).

#include "qmrtest.h"

#include "backupcopies.h"
#include "closecheck.h"
#include "datafileformat.h"
#include "documentfile.h"
#include "documentwindow.h"
#include "filetesthelpers.h"
#include "quilldata.h"
#include "settings.h"
#include "sidefiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTextStream>
#include <QWidget>

#include <functional>
#include <memory>

namespace SafetyTest {

class SafetyWindow : public QWidget,
                     public DocumentWindow,
                     public DocumentFileHost,
                     public SideFilesHost,
                     public CloseCheckHost
{
public:
    SafetyWindow()
        : doc(std::make_unique<QuillData>(this, nullptr, &settings))
        , file(*this)
        , sideFiles(*this)
        , backupCopies(settings, this)
        , closeCheck(*this, sideFiles)
    {
        doc->setUndoRedoEnabled(true);
    }
    ~SafetyWindow() override { doc->clearAll(); }

    QuillItem *add(const QString &name, const QString &text, QuillItem *parent = nullptr)
    {
        return doc->insertBottomChild(parent ? parent : doc->root(), name, text);
    }
    // An edit as the window sees one: the text changes and the document is modified.
    void edit(QuillItem *theme, const QString &text)
    {
        doc->setDescription(theme, text, false);
        setModifiedState(1);
    }
    // The document as it is now becomes the file's, and the file the document's.
    void bindToSavedFile(const QString &path)
    {
        writeFile(path, dataFileBytes());
        file.setFile(path, true);
    }
    // The document as a data file holds it.
    QByteArray dataFileBytes()
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QTextStream stream(&buffer);
        writeTree(stream, 0, QStringLiteral("test"), nullptr, QString(), true);
        stream.flush();
        return buffer.data();
    }
    // What runs while the writer works, once: it may write again.
    void runMeanwhile()
    {
        if (!whileWriting)
            return;
        const std::function<void()> meanwhile = std::move(whileWriting);
        whileWriting = nullptr;
        meanwhile();
    }
    // The real writer, nothing recorded.
    int writeTree(QTextStream &stream, int flags, const QString &fileName, QString *messages, QString codecName,
                  bool appendCrc)
    {
        return doc->saveDataToStream(stream, doc->root(), nullptr, flags, nullptr, messages, fileName, nullptr,
                                     !(flags & writeExportPages), codecName, false, appendCrc, false);
    }

    // DocumentWindow
    QString flushLeafWindows(QuillItem *, int) override { return QString(); }
    bool isReminderLocked() const override { return false; }
    void setWindowUpdatesEnabled(QWidget *, bool) override {}

    // DocumentFileHost
    QWidget *fileWindow() override { return this; }
    int writeDocument(QTextStream &stream, int flags, const QString &fileName, QString *messages,
                      const QString &codecName, bool appendCrc) override
    {
        writtenNames.append(fileName);
        runMeanwhile();
        if (writerResult != WriteDone)
            return writerResult;
        return writeTree(stream, flags, fileName, messages, codecName, appendCrc);
    }
    int loadDocument(const QString &path, int loadFlags) override
    {
        loadedWhileBusy = isBusy();
        return doc->loadData(path, doc->root(), loadFlags, nullptr, nullptr, false);
    }
    int documentFormatVersion() const override { return doc->formatVersion(); }
    // As the main window does: the load's own finding, not a second read of the file.
    int documentFileCrc() const override { return crcFromLoad ? doc->lastFileCrc() : -1; }
    bool crcFromLoad = false;
    void flushLeafWindows() override { ++leafFlushes; }
    void rememberRecentFile(const QString &path) override { recents.append(path); }
    void makeBackup() override
    {
        ++backups;
        backupCopies.backup(file.path());
    }
    int modifiedState() const override { return state; }
    void setModifiedState(int modified) override
    {
        state = modified;
        states.append(modified);
    }
    void saveAs() override
    {
        ++saveAsRuns;
        if (saveAsTarget.isEmpty())
            return;
        DocumentFile::WriteRequest request;
        if (file.writeTo(saveAsTarget, request) == DocumentFile::Outcome::Saved)
            file.adoptSavedFile(saveAsTarget);
    }
    bool isBusy() const override { return busy; }
    void setBusy(bool on) override { busy = on; }
    void documentWritten(const QByteArray &bytes, bool saved) override
    {
        writes.append(saved ? QStringLiteral("saved") : QStringLiteral("failed"));
        lastWrittenBytes = bytes;
        sideFiles.documentWritten(bytes, saved);
    }

    // SideFilesHost
    QWidget *sideFilesWindow() override { return this; }
    QString sideFilesTitle() override { return QStringLiteral("window of ") + file.displayName(); }
    const Settings &sideFilesSettings() const override { return settings; }
    QuillData *sideFilesDocument() override { return doc.get(); }
    int writeSideFile(QTextStream &stream, int flags, const QString &specialName, QString *messages) override
    {
        sideWrites.append(specialName);
        runMeanwhile();
        if (writerResult != WriteDone)
            return writerResult;
        const bool recording = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        const int result = writeTree(stream, flags, specialName, messages, QString(), true);
        doc->setUndoRedoEnabled(recording);
        return result;
    }
    bool isAutosavePending() override { return state == 1; }
    void showAutosaveNotice(bool shown) override { notices.append(shown); }
    QList<LeafText> leafTexts() override { return leaves; }

    // CloseCheckHost
    QWidget *closeWindow() override { return this; }
    bool isBusyForClose() const override { return busy || file.isBusy(); }
    void saveToolBars() override { closeSteps.append(QStringLiteral("toolbars")); }
    void rememberRecentFile() override
    {
        if (!file.path().isEmpty())
            recents.append(file.path());
    }
    bool finishRename() override
    {
        closeSteps.append(QStringLiteral("rename"));
        return renameFinishes;
    }
    void storeEditedText() override { ++stores; }
    bool closeLeafWindows() override
    {
        closeSteps.append(QStringLiteral("leaves"));
        if (leavesClose)
            leaves.clear();
        return leavesClose;
    }
    void dropLeafWindows() override
    {
        closeSteps.append(QStringLiteral("leaves dropped"));
        leaves.clear();
    }
    bool isTimingRunning() const override { return timingRuns; }
    void stopTiming() override
    {
        closeSteps.append(QStringLiteral("timing stopped"));
        timingRuns = false;
    }
    bool settleChanges() override { return file.settleChanges(); }
    void hideFindDialog() override { closeSteps.append(QStringLiteral("find dialog")); }

    Settings settings;
    std::unique_ptr<QuillData> doc;
    DocumentFile file;
    SideFiles sideFiles;
    BackupCopies backupCopies;
    CloseCheck closeCheck;

    int state = 0;
    QList<int> states;
    bool busy = false;
    bool loadedWhileBusy = false;
    int stores = 0;
    int leafFlushes = 0;
    int backups = 0;
    int saveAsRuns = 0;
    QStringList recents;
    QStringList writtenNames;
    QStringList writes;
    QByteArray lastWrittenBytes;
    QStringList sideWrites;
    QList<bool> notices;
    QList<LeafText> leaves;
    QStringList closeSteps;
    bool renameFinishes = true;
    bool leavesClose = true;
    bool timingRuns = false;
    // "Save file as" writes the whole document there and adopts it; empty: cancelled.
    QString saveAsTarget;
    // Not WriteDone: what the writer returns instead of writing.
    int writerResult = WriteDone;
    std::function<void()> whileWriting;
};

// The top-level theme of that name, or null.
inline QuillItem *topLevelTheme(QuillData &doc, const QString &name)
{
    for (QuillItem *theme = doc.root()->firstChild(); theme; theme = theme->nextSibling()) {
        if (theme->getText(QuillItem::colName) == name)
            return theme;
    }
    return nullptr;
}

// A window whose document, one theme "Theme" with the text, is saved in the
// file and bound to it; the boxes and log lines so far are forgotten.
inline std::unique_ptr<SafetyWindow> windowOnFile(const QString &path, const QString &text, QuillItem **theme)
{
    QmrTest::env().clearRecords();
    auto window = std::make_unique<SafetyWindow>();
    *theme = window->add(QStringLiteral("Theme"), text);
    window->bindToSavedFile(path);
    return window;
}

} // namespace SafetyTest
