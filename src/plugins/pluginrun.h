#pragma once

// Running a plug-in from a main window: on the current theme's text, on the
// selection of the shown editor, or over the names and texts of a range of
// themes, optionally into new themes. A run is one undo series of the
// document. The main window implements the two interfaces below.

#include <QString>

class MultipleSelection;
class PluginsDialog;
class QuillData;
class QuillItem;
class QWidget;

// The plain or rich editor that shows the current theme's text.
class PluginEditor
{
public:
    virtual ~PluginEditor();
    // Plain text in the plain editor, HTML in the rich one.
    virtual QString text() const = 0;
    // The selection as an HTML fragment; the plain editor gives its plain selection.
    virtual QString selectedHtml() const = 0;
    virtual void selectAll() = 0;
    // An edit of the editor, undone there; false when nothing is selected.
    virtual bool replaceSelectionHtml(const QString &text) = 0;
    virtual int cursorPosition() const = 0;
    virtual int selectionStart() const = 0;
    virtual void setCursorPosition(int position) = 0;
};

// What a run needs of the main window.
class PluginRunWindow
{
public:
    virtual ~PluginRunWindow();
    // The window handed to the plug-ins; it holds the status-bar busy indicator.
    virtual QWidget *pluginWindow() = 0;
    // The shown document, locked for the window's tree view until unlockDocument; null without one.
    virtual QuillData *lockDocument() = 0;
    virtual void unlockDocument() = 0;
    virtual QuillItem *currentTheme() = 0;
    // The editor whose page is shown; null while the HTML or the table page is.
    virtual PluginEditor *currentEditor() = 0;
    // Stores the shown editor's text into its theme.
    virtual void storeMainText() = 0;
    // Shows the current theme's text again.
    virtual void showDescription() = 0;
    // Marks the document as changed.
    virtual void treeDataModified() = 0;
    // Makes the theme the tree's current theme.
    virtual void setCurrentTheme(QuillItem *theme) = 0;
    // Finishes an open in-place rename, keeping its text.
    virtual void closeItemNameEditBox() = 0;
};

// Prepares the plug-in at the index, runs it in the mode and lets it finish;
// a refusal is shown as a warning, a result of finish in a "Result" box.
void runPlugin(PluginRunWindow &window, int index, int mode, const MultipleSelection &selection, bool inNewTheme);
// The choices of an accepted plug-ins dialog, run.
void plParseAndDo(PluginRunWindow &window, const PluginsDialog &dialog);

// A theme that no plug-in run and no replace over the tree touches: the
// Trash, and every theme whose text is still enciphered (a closed encrypted
// branch and what it holds).
bool isProtectedFromBulkEdits(QuillData *doc, QuillItem *theme);
