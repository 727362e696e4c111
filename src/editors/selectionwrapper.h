#pragma once

// The range a rich text command works on, for the length of one command:
// the selection, or without one the word at the cursor, and how the cursor
// is left afterwards.

#include <QTextCursor>

class CorrectedRichTextEdit;

class SelectionWrapper
{
public:
    explicit SelectionWrapper(CorrectedRichTextEdit *editor);

    // The cursor the command works with: the editor's selection, or the word
    // under its cursor, which shows selected while the command runs.
    QTextCursor *begin();
    // Puts the editor's cursor back. reselect false: without a selection at
    // the first position (modes 0 and 3), the anchor (mode 1) or the end
    // (other modes); reselect true: the range again, reversed in mode 1.
    // A null cursor means a fresh one of the editor.
    void end(QTextCursor *cursor, int mode, bool reselect);

    int anchor = 0;
    int position = 0;
    int initialPosition = 0;

private:
    CorrectedRichTextEdit *m_editor;
    QTextCursor m_cursor;
};
