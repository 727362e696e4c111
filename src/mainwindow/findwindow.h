#pragma once

// What find and replace over the tree needs of a main window and of the
// editor that shows its current theme. The main window implements both; a
// test passes fakes.

#include <QString>

class FindDialog;
class QProgressBar;
class QuillData;
class QuillItem;
class QWidget;
class Settings;

// The shown page of the editor stack: the plain editor, the read-only HTML
// browser, the rich editor or the table. Positions are those of the theme's
// text as plain text (paragraph breaks and table rows as line feeds, table
// cells as tabs).
class FindTextPane
{
public:
    enum Page { PlainPage = 1, HtmlPage = 2, RichPage = 3, TablePage = 4 };

    virtual ~FindTextPane();
    virtual int page() const = 0;
    // The cursor of the plain or rich editor or of the browser; for the
    // table the position after the last text range selected in it.
    virtual int cursorPosition() const = 0;
    virtual void setCursorPosition(int position) = 0;
    // To the start of the text, or with end to its end.
    virtual void moveCursorToEdge(bool end) = 0;
    virtual int selectionStart() const = 0;
    // The selection as plain text, paragraph breaks as line feeds.
    virtual QString selectedText() const = 0;
    virtual void clearSelection() = 0;
    // An edit of the editor with its own undo; false when nothing is selected.
    virtual bool replaceSelection(const QString &text) = 0;
    // The plain editor and the table select length characters from position;
    // the rich editor and the browser find the text count times from their
    // cursor (findFlags: 1 backwards, 2 case-sensitive) and show it.
    virtual void selectFoundText(int position, int length, int count, int findFlags, const QString &text) = 0;
};

class FindWindow
{
public:
    virtual ~FindWindow();

    // The window itself: raised to show a match, the parent of the reports.
    virtual QWidget *findWindowWidget() = 0;
    virtual Settings *windowSettings() = 0;
    // The window's find dialog; null without create while none was made yet.
    virtual FindDialog *findDialog(bool create) = 0;

    // The document, locked for the window's tree view until unlockDocument.
    virtual QuillData *lockDocument() = 0;
    virtual void unlockDocument() = 0;
    // The theme of the tree's current row, or null.
    virtual QuillItem *currentTheme() = 0;
    // Makes the theme's row current (building it when needed), which shows
    // the theme's text.
    virtual void setCurrentTheme(QuillItem *theme) = 0;
    // Adds the theme's row to the tree's marked themes.
    virtual void markTheme(QuillItem *theme) = 0;
    // Finishes an open in-place rename, keeping its text.
    virtual void closeItemNameEditBox() = 0;
    // Opens the in-place name editor over the theme with length characters
    // from position selected once the events of the window get there; without
    // open the request is only kept.
    virtual void editThemeName(QuillItem *theme, int position, int length, bool open) = 0;
    virtual void focusTree() = 0;
    virtual void focusEditor() = 0;

    // The page that shows the current theme's text; null when none does.
    virtual FindTextPane *textPane() = 0;
    // Stores the shown editor's text into the current theme, as before every search.
    virtual void storeMainText() = 0;
    // Stores the shown editor's text into the current theme after it replaced a match.
    virtual void storeCurrentDescription() = 0;
    // Shows the current theme's text again.
    virtual void showDescription() = 0;
    // Marks the document as changed and refreshes the caption.
    virtual void treeDataModified() = 0;

    // While busy the window takes no input and runs no tree or file command,
    // so that nothing changes the tree under a running search. Only the
    // break command of the search still acts.
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;

    // The status-bar progress bar; null when the window has none.
    virtual QProgressBar *progressBar() const = 0;
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
};
