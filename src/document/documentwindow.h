#pragma once

#include <QString>

class QuillItem;
class QWidget;

// What a document needs of the main window it belongs to. The main window
// implements it; a document whose window does not goes without these services.
class DocumentWindow
{
public:
    // What flushLeafWindows does with the Leaf windows it finds.
    enum LeafFlushMode { LeafClose = 0, LeafList = 1, LeafAskAndSave = 2, LeafCloseWithoutSaving = 3 };

    virtual ~DocumentWindow();
    // For the theme and its descendants: handles their Leaf windows by the
    // mode and returns their window numbers, each written "%i, ".
    virtual QString flushLeafWindows(QuillItem *theme, int mode) = 0;
    // The state of the checkable command "LockReminder".
    virtual bool isReminderLocked() const = 0;
    // Switches the screen updates of the widget's window and its children;
    // nothing when they are already in that state.
    virtual void setWindowUpdatesEnabled(QWidget *widget, bool on) = 0;
    // The window's busy flag, which a write of the document holds while it runs;
    // isBusy is true only while this window set it.
    virtual bool isBusy() const { return false; }
    virtual void setBusy(bool) {}
};

// The services of a document's main window, or null.
DocumentWindow *documentWindowOf(QWidget *mainWindow);
