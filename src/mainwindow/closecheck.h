#pragma once

// Whether a main window may close: it stores the editor's text, closes its
// Leaf windows, stops a running timing and asks to save a changed document,
// and once all of that allowed it, records the window in the recent files
// and removes its side files. A window never closes while it is busy (a
// load, a save, a search runs) or an autosave writes: what runs would go on
// over a closed window. A session that a signal ends closes the window
// without asking anything, keeping its changes in the emergency file.

class QWidget;
class SideFiles;

// What the close check needs of its main window.
class CloseCheckHost
{
public:
    virtual ~CloseCheckHost();
    // The parent of the questions.
    virtual QWidget *closeWindow() = 0;
    // A load, a save, a search or a plug-in run is under way.
    virtual bool isBusyForClose() const = 0;
    virtual void saveToolBars() = 0;
    // Records the window in the recent files; nothing for an unnamed document.
    virtual void rememberRecentFile() = 0;
    // Ends an open rename of a theme; false when it refuses.
    virtual bool finishRename() = 0;
    // Stores the shown editor's text into the current theme.
    virtual void storeEditedText() = 0;
    // Closes the Leaf windows; false when one refuses.
    virtual bool closeLeafWindows() = 0;
    // Closes them without asking anything (their texts are in the document
    // or in the emergency file by then).
    virtual void dropLeafWindows() = 0;
    virtual bool isTimingRunning() const = 0;
    virtual void stopTiming() = 0;
    // 0 saved, 1 modified, 2 autosaved.
    virtual int modifiedState() const = 0;
    // The save question for a changed document: true when the close may go on.
    virtual bool settleChanges() = 0;
    // Hides the window's find dialog and its log.
    virtual void hideFindDialog() = 0;
};

class CloseCheck
{
public:
    CloseCheck(CloseCheckHost &host, SideFiles &sideFiles);

    // The window may close now; a refusal leaves it as usable as before.
    bool canCloseDocument();
    // The session ends: the window closes without a question; a changed
    // document goes to its emergency file, never over the document.
    void closeForSessionEnd();

private:
    bool refuse();

    CloseCheckHost &m_host;
    SideFiles &m_sideFiles;
};
