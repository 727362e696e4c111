#pragma once

// A part of the document as one HTML page without the tree part, written
// through the main window's one writer path: what printing, the PDF export
// and the whole-branch commands show.

#include <QString>

class QTextStream;
class QWidget;
class Settings;

// What the page commands need of their main window.
class BranchPageSource
{
public:
    virtual ~BranchPageSource();
    // The parent of the dialogs and questions of the commands.
    virtual QWidget *pageWindow() = 0;
    virtual const Settings *pageSettings() const = 0;
    // Stores the shown editor's text into the current theme.
    virtual void storeEditedText() = 0;
    // The window's writer path with no file name, no message string and no
    // CRC line; the writer's result.
    virtual int writeDocument(QTextStream &stream, int flags, const QString &codecName) = 0;
    // The document's flag that a write of the tree runs.
    virtual bool isSerialising() const = 0;
    virtual void setSerialising(bool on) = 0;
};

// What the writer gives for the WriteFlags, written into memory while the
// serialising flag is set (and then put back as it was). An empty codec name
// means the document's own.
QString writtenPage(BranchPageSource &source, int flags, const QString &codecName);
// The current branch (or the marked themes) as one HTML page without the
// tree; extraFlags are added WriteFlags.
QString wholeBranchText(BranchPageSource &source, const QString &codecName, int extraFlags);

// Where the whole branch is shown: the main window's editor stack.
class WholeBranchDisplay
{
public:
    virtual ~WholeBranchDisplay();
    // The window's flag that its editors show a whole branch and no theme's
    // own text, so that nothing shown is stored into a theme.
    virtual void setWholeBranchShown(bool shown) = 0;
    // The page in the stack's HTML browser, shown.
    virtual void showBranchPage(const QString &html) = 0;
    // The scroll value stored for the current theme, and the browser's scroll.
    virtual int currentThemeScrollPosition() = 0;
    virtual void setPageScrollPosition(int position) = 0;
};

// The current branch in the browser page, at the scroll value stored for the current theme.
void showWholeBranch(BranchPageSource &source, WholeBranchDisplay &display);
// The same after the editor's text is stored: the command "Whole Branch".
void viewWholeBranch(BranchPageSource &source, WholeBranchDisplay &display);
