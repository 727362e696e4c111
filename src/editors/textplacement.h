#pragma once

// Where the cursor and the view of a text editor go: the placement of the
// cursor, and the positions given while a text waits to be shown, which
// apply once it is shown. For QTextEdit and QPlainTextEdit alike; the type
// is named as the base class, so that a subclass's own textCursor, which
// shows a waiting text first, is not called.

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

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

// A negative value leaves the view where it is.
template <typename Edit>
void setScrollValue(Edit *edit, int value)
{
    if (value >= 0)
        edit->verticalScrollBar()->setValue(value);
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
