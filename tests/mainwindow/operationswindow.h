/*
 * Lets a test drive FileOperations without a user: the test queues dialog answers and sets fields,
 * runs a command on operations, then reads what was recorded. The command calls back through the
 * host overrides; some work on the document, others just count or add a line to the journal, which
 * so shows the order of the steps it covers. Writing, loading and clearing share current and
 * marked. Dialogs reach the chooser through FileOperations and not through the window, so a
 * chooser has to exist before the command runs.
 */
#pragma once

// A main window as the file commands see it: the real document, reader and
// writer of the save tests' window, a current theme and marked themes that a
// test sets, and a journal of what the commands asked of the window. The
// file dialogs are answered from a queue.

#include "fileoperations.h"
#include "safetywindow.h"
#include "settingid.h"

#include <QDir>
#include <QQueue>

namespace OperationsTest {

// One file dialog as a command showed it.
struct ShownFileDialog
{
    bool save = false;
    QString caption;
    QString folder;
    QStringList filters;
};

// Answers the file dialogs at once: each answer a file name and the index of
// the chosen filter; no answer left is a cancelled dialog.
class ScriptedFileChooser : public FileChooser
{
public:
    // Registers itself for the whole program, and the destructor sets null rather than an earlier
    // chooser, so keep one alive at a time.
    ScriptedFileChooser() { FileOperations::setFileChooser(this); }
    ~ScriptedFileChooser() override { FileOperations::setFileChooser(nullptr); }

    QString openFileName(QWidget *, const QString &caption, const QString &folder, const QString &filters,
                         QString *selectedFilter) override
    {
        return answer(false, caption, folder, filters, selectedFilter);
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &folder, const QString &filters,
                         QString *selectedFilter) override
    {
        return answer(true, caption, folder, filters, selectedFilter);
    }

    // Open and save dialogs take from the same queue, in the order of these calls; filterIndex
    // counts from 0.
    void choose(const QString &path, int filterIndex = 0) { answers.enqueue({path, filterIndex}); }

    QList<ShownFileDialog> shown;
    QQueue<QPair<QString, int>> answers;

private:
    // With the filters "A (*.a);;B (*.b)" and a queued index 1, selectedFilter becomes "B (*.b)";
    // an index out of range makes it empty. It must point to a string whenever an answer is
    // queued.
    QString answer(bool save, const QString &caption, const QString &folder, const QString &filters,
                   QString *selectedFilter)
    {
        const QStringList filterList = filters.split(QStringLiteral(";;"));
        // Recorded before the queue is looked at, so cancelled dialogs are in the list too.
        shown.append({save, caption, folder, filterList});
        if (answers.isEmpty())
            return QString();
        const QPair<QString, int> chosen = answers.dequeue();
        *selectedFilter = filterList.value(chosen.second);
        return chosen.first;
    }
};

class OperationsWindow : public SafetyTest::SafetyWindow, public FileOperationsHost
{
public:
    OperationsWindow()
        : operations(*this, file)
    {
        current = doc->root();
    }

    using SafetyTest::SafetyWindow::flushLeafWindows;
    using SafetyTest::SafetyWindow::rememberRecentFile;

    // DocumentFileHost: the writer writes from the current theme, and the marked themes when there are any.
    int writeDocument(QTextStream &stream, int flags, const QString &fileName, QString *messages,
                      const QString &codecName, bool appendCrc) override
    {
        // Noted before the forced result is checked, so a write made to fail still leaves its name
        // here, with nothing put in the stream.
        writtenNames.append(fileName);
        if (writerResult != WriteDone)
            return writerResult;
        QString codec = codecName;
        // The list and its flag go together: no marks pass nullptr and false, two marks pass
        // &marked and true. The writeExportPages bit goes in inverted, so flags without it give
        // true.
        return doc->saveDataToStream(stream, current, marked.isEmpty() ? nullptr : &marked, flags, nullptr, messages,
                                     fileName, nullptr, !(flags & writeExportPages), codec, !marked.isEmpty(),
                                     appendCrc, false);
    }
    int loadDocument(const QString &path, int loadFlags) override
    {
        journal.append(QStringLiteral("load"));
        return SafetyWindow::loadDocument(path, loadFlags);
    }

    // FileOperationsHost
    QWidget *operationsWindow() override { return this; }
    // Counted only; no text moves into the document here.
    void storeEditedText() override { ++stores; }
    void flushLeafWindows() override { ++leafFlushes; }
    int modifiedState() const override { return state; }
    // The call names the base class because an unqualified one would call itself without end.
    void setModifiedState(int modified) override { SafetyWindow::setModifiedState(modified); }
    bool isBusy() const override { return busy; }
    void setBusy(bool on) override { busy = on; }
    void showProgress(bool shown) override { journal.append(shown ? "progress shown" : "progress hidden"); }
    QuillItem *currentTheme() override { return current; }
    QuillItem *rootTheme() override { return doc->root(); }
    bool hasMarkedThemes() const override { return !marked.isEmpty(); }
    QString documentFolder() const override { return documentFolderPath; }
    void setDocumentFolder(const QString &folder) override { documentFolderPath = folder; }
    QString dialogFolder() const override { return dialogFolderPath; }
    void setDialogFolder(const QString &folder) override { dialogFolderPath = folder; }
    QString releaseFolder() const override { return releaseFolderPath; }
    void setReleaseFolder(const QString &folder) override { releaseFolderPath = folder; }
    QString dataLocale() const override { return settings.sValue(sidmnDataLocale); }
    void rememberRecentFile(const QString &path) override { recents.append(path); }
    void openWindow(const QString &path, int loadFlags, const char *objectName) override
    {
        // No window opens; name "main", path "/tmp/a" and flags 2 are kept as "main /tmp/a 2".
        opened.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(objectName), path).arg(loadFlags));
    }
    bool releaseDocument() override
    {
        journal.append(QStringLiteral("release"));
        // A test sets releases to false to play a refused release; the journal has the line either
        // way.
        return releases;
    }
    void clearDocument() override
    {
        journal.append(QStringLiteral("clear"));
        // The marks are pointers to themes, so they go before the document is cleared, and current
        // is taken afresh from the root afterwards; otherwise both could point to themes that are
        // gone.
        marked.clear();
        doc->clear();
        current = doc->root();
    }
    // The path is read at the moment of the call, so the journal tells which file was the current
    // one by then.
    void openSideFiles() override { journal.append(QStringLiteral("side files ") + file.path()); }
    void resetSettings() override { journal.append(QStringLiteral("settings reset")); }
    void applyRecentFileRecord(bool beforeLoad) override
    {
        journal.append(beforeLoad ? QStringLiteral("record before") : QStringLiteral("record after"));
    }
    void applySettings() override { journal.append(QStringLiteral("settings applied")); }
    QuillItem *newDetachedRoot() override
    {
        // Kept so that a test can look at it after the command; a further call replaces the
        // pointer.
        detachedRoot = doc->newItem();
        return detachedRoot;
    }
    int loadIntoTheme(const QString &path, int loadFlags, QuillItem *mergeRoot) override
    {
        journal.append(QStringLiteral("load into %1").arg(loadFlags));
        // The target is current, so a test picks it before the command runs.
        return doc->loadData(path, current, loadFlags, nullptr, mergeRoot, false);
    }
    void deleteForever(QuillItem *theme) override
    {
        journal.append(QStringLiteral("delete forever"));
        doc->deleteForever(theme, true);
    }
    void mergeBranch(QuillItem *target, QuillItem *root) override
    {
        // Written before the merge, with the name the target has at that point.
        journal.append(QStringLiteral("merge into ") + target->getText(QuillItem::colName));
        doc->mergeBranch(target, root);
    }
    void loadFinished() override { journal.append(QStringLiteral("load finished")); }
    void refreshStatusBar() override { journal.append(QStringLiteral("status bar")); }

    // Declared first, so it is built before the members below and destroyed after them; its
    // constructor and destructor must not need host calls that use those.
    FileOperations operations;
    QuillItem *current = nullptr;
    MarkedTreeItemList marked;
    QString documentFolderPath;
    QString dialogFolderPath;
    QString releaseFolderPath;
    QStringList opened;
    QStringList journal;
    QuillItem *detachedRoot = nullptr;
    bool releases = true;
};

// The names of the themes of a branch, depth first, children indented by a blank.
inline QString outline(QuillItem *branch, int depth = 0)
{
    QString text;
    for (QuillItem *theme = branch->firstChild(); theme; theme = theme->nextSibling()) {
        text += QString(depth, QLatin1Char(' ')) + theme->getText(QuillItem::colName) + QLatin1Char('\n');
        text += outline(theme, depth + 1);
    }
    return text;
}

} // namespace OperationsTest
