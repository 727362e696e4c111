#pragma once

// Where the cursor and the view of a text editor go: the placement of the
// cursor, and the positions given while a text waits to be shown, which
// apply once it is shown. For QTextEdit and QPlainTextEdit alike; the type
// is named as the base class, so that a subclass's own textCursor, which
// shows a waiting text first, is not called.

#include <QScrollBar>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

class QObject;

// Whether a text put into an editor waits to be shown: the editor has a
// waiting time, the text is not to be put in at once, and it is longer than
// the limit the editor's window answers for it, or (with picturesWait) it
// holds a picture.
bool textWaitsToBeShown(QObject *editor, int waitingTime, bool internal, const QString &text, bool picturesWait);

struct PendingPositions
{
    static constexpr int noCursor = -1;
    static constexpr int noScroll = -1000;

    void clear()
    {
        cursor = noCursor;
        scroll = noScroll;
    }

    int cursor = noCursor;
    int scroll = noScroll;
};

// To a position kept inside the document, without a selection.
template <typename Edit>
void placeTextCursor(Edit *edit, int position)
{
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(qBound(0, position, edit->document()->characterCount() - 1));
    edit->setTextCursor(cursor);
}

// The selection replaced by the text as the user's edit, the cursor put
// back into the editor; false, and nothing changes, without a selection.
template <typename Edit>
bool replaceSelectedText(Edit *edit, QTextCursor cursor, const QString &text)
{
    if (!cursor.hasSelection())
        return false;
    cursor.insertText(text);
    edit->setTextCursor(cursor);
    return true;
}

// A negative value leaves the view where it is.
template <typename Edit>
void setScrollValue(Edit *edit, int value)
{
    if (value >= 0)
        edit->verticalScrollBar()->setValue(value);
}

// While a text waits, the cursor position and the scroll value are only
// remembered for when it is shown; else they apply now. True when they applied.
template <typename Edit>
bool setCursorOrRemember(Edit *edit, PendingPositions &pending, bool waiting, int position)
{
    if (waiting) {
        pending.cursor = position;
        return false;
    }
    placeTextCursor(edit, position);
    pending.cursor = PendingPositions::noCursor;
    return true;
}

template <typename Edit>
bool setScrollOrRemember(Edit *edit, PendingPositions &pending, bool waiting, int value)
{
    if (waiting) {
        pending.scroll = value;
        return false;
    }
    setScrollValue(edit, value);
    pending.scroll = PendingPositions::noScroll;
    return true;
}

// The text that waited is shown now: its cursor and view go where they were
// asked to, or to the start and the top.
template <typename Edit>
void applyPendingPositions(Edit *edit, PendingPositions &pending)
{
    placeTextCursor(edit, pending.cursor < 0 ? 0 : pending.cursor);
    setScrollValue(edit, pending.scroll == PendingPositions::noScroll ? 0 : pending.scroll);
    pending.cursor = PendingPositions::noCursor;
    pending.scroll = PendingPositions::noScroll;
}
