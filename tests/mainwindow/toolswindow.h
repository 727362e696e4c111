/*
 * Host calls that read or change themes go to a real QuillData, while requests such as showing a
 * page or marking a change leave only a flag, a counter or a list entry for the test to read. The
 * public fields work both ways: a test sets current, folder, editorText or writtenInstead before
 * running a command, and reads the records after it. The current theme ties the parts together, as
 * the stored editor text goes into it and a written page starts from it. ThreeThemes supplies such
 * a window with a small tree and an empty undo history.
 */
#pragma once

// A main window as the print, export, whole-branch and tree-tool commands see
// it, over a real document: it records what the commands ask of it.

#include "applicationservices.h"
#include "branchpage.h"
#include "datafileformat.h"
#include "quilldata.h"
#include "treetools.h"
#include "undoredo.h"

#include <QDir>
#include <QProgressBar>
#include <QStringList>
#include <QTextStream>
#include <QWidget>

namespace ToolsTest {

class ToolsWindow : public QWidget,
                    public MainWindowHost,
                    public BranchPageSource,
                    public WholeBranchDisplay,
                    public TreeToolsHost
{
public:
    ToolsWindow() { doc.setUndoRedoEnabled(true); }
    // The document is emptied here, while the widget and the recording fields still exist; by the
    // time doc itself is destroyed, the fields declared after it are gone.
    ~ToolsWindow() override { doc.clearAll(); }

    // A theme as the last child, recorded.
    QuillItem *add(QuillItem *parent, const QString &name, const QString &text, int type = TextPlain)
    {
        QuillItem *theme = doc.insertBottomChild(parent, name, text);
        if (type != TextPlain)
            doc.setThemeType(theme, type);
        return theme;
    }

    // MainWindowHost
    QString dataFilePath() const override { return folder + QStringLiteral("/notes.qmr"); }

    // BranchPageSource
    QWidget *pageWindow() override { return this; }
    // Neither the page source nor doc has a settings object, so a command run on this window must
    // cope with null.
    const Settings *pageSettings() const override { return nullptr; }
    void storeEditedText() override
    {
        ++stores;
        // A null editorText stores nothing, but an empty string that is not null does replace the
        // theme's text. The call is counted in either case.
        if (!editorText.isNull() && current)
            doc.setDescription(current, editorText, false);
    }
    int writeDocument(QTextStream &stream, int flags, const QString &codecName) override
    {
        // Flags are recorded in hexadecimal without a prefix: flags 18 with codec "UTF-8" become
        // "12 UTF-8".
        writes.append(QStringLiteral("%1 %2").arg(flags, 0, 16).arg(codecName));
        // Sampled during the write, since the caller may have reset the flag by the time the test
        // looks.
        serialisingWhileWriting = serialising;
        if (!writtenInstead.isNull()) {
            stream << writtenInstead;
            return WriteDone;
        }
        QString codec = codecName;
        return doc.saveDataToStream(stream, current, nullptr, flags, nullptr, nullptr, QString(), nullptr, false,
                                    codec, false, false, false);
    }
    bool isSerialising() const override { return serialising; }
    void setSerialising(bool on) override { serialising = on; }

    // WholeBranchDisplay
    void setWholeBranchShown(bool shown) override { wholeBranchShown = shown; }
    void showBranchPage(const QString &html) override { shownPages.append(html); }
    int currentThemeScrollPosition() override { return doc.getScrollDescriptionPosition(current); }
    void setPageScrollPosition(int position) override { pageScroll = position; }

    // TreeToolsHost
    QWidget *toolsWindow() override { return this; }
    QuillItem *currentTheme() override { return current; }
    QString documentFolder() override { return folder; }
    void markModified() override { ++modifiedMarks; }
    QProgressBar *progressBar() const override { return &bar; }
    void showProgress() override { progressShown = true; }
    void hideProgress() override { progressShown = false; }
    void setBusy(bool on) override { busy = on; }
    void showStatusMessage(const QString &text) override { statusMessages.append(text); }
    void insertDirTree(const QDir &dir, QProgressBar *progress, QuillItem *theme) override
    {
        importedFolders.append(dir.absolutePath());
        // True only if the busy state, the visible progress and this window's own bar all coincide
        // at the moment of the import; a check after the command could not show that.
        busyWhileImporting = busy && progressShown && progress == &bar;
        // Sorting a copy by name makes the order of the entries independent of the file system,
        // and leaves the caller's folder object as it was.
        QDir sorted(dir);
        sorted.setSorting(QDir::Name);
        doc.insertDirTree(sorted, progress, theme);
    }
    // Turns the document's true for success into the host's 0, and false into 1.
    int generateTree(QuillItem *theme) override { return doc.generateTree(theme) ? 0 : 1; }
    void showCurrentRowExpanded() override { ++rowsExpanded; }
    void showDescription(QuillItem *theme) override { shownThemes.append(theme); }

    // Being declared first, doc is built before the fields below and destroyed after them, so
    // nothing it calls on this window at those times may touch them.
    QuillData doc{this, nullptr, nullptr};
    QuillItem *current = nullptr;
    QString folder = QDir::tempPath();
    // What the editor holds: stored into the current theme; null for nothing.
    QString editorText;
    // Written in place of the document when not null.
    QString writtenInstead;

    int stores = 0;
    QStringList writes;
    bool serialising = false;
    bool serialisingWhileWriting = false;
    bool wholeBranchShown = false;
    QStringList shownPages;
    int pageScroll = -1;
    int modifiedMarks = 0;
    // Mutable because the const progressBar() hands out a pointer through which the bar can be
    // changed.
    mutable QProgressBar bar;
    bool progressShown = false;
    bool busy = false;
    bool busyWhileImporting = false;
    QStringList statusMessages;
    QStringList importedFolders;
    int rowsExpanded = 0;
    QList<QuillItem *> shownThemes;
};

// Alpha (two lines, "##" and "#"), its child Beta (rich), and Gamma beside
// Alpha; Alpha is the current theme.
struct ThreeThemes
{
    ThreeThemes()
    {
        alpha = window.add(window.doc.root(), QStringLiteral("Alpha"),
                           QStringLiteral("first line\nsecond ## line # one"));
        beta = window.add(alpha, QStringLiteral("Beta"), QStringLiteral("<html><body><p><b>bold</b> fine</p></body></html>"),
                          TextRich);
        gamma = window.add(window.doc.root(), QStringLiteral("Gamma"), QStringLiteral("gamma text"));
        window.current = alpha;
        // Building the tree was itself recorded for undo; clearing last means that the history a
        // test finds holds only the steps of its command.
        window.doc.undoRedo()->clear();
    }

    ToolsWindow window;
    QuillItem *alpha;
    QuillItem *beta;
    QuillItem *gamma;
};

} // namespace ToolsTest
