/*
 * Gives a command a range to work on and afterwards restores the cursor or the range. begin must
 * run before end, because end takes its targets from the three positions that begin stores. They
 * are plain numbers, which do not follow edits of the text, so end limits them to the document's
 * present length.
 */
#include "selectionwrapper.h"

#include "correctedrichtextedit.h"
#include "qmr.h"

#include <QTextDocument>

namespace {

// A document holding "abc" counts 4 characters with its closing separator, so 3 is the last valid
// position; an empty one allows only 0.
int boundedPosition(const QTextCursor &cursor, int position)
{
    return qBound(0, position, qMax(cursor.document()->characterCount() - 1, 0));
}

} // namespace

SelectionWrapper::SelectionWrapper(CorrectedRichTextEdit *editor)
    : m_editor(editor)
{
}

QTextCursor *SelectionWrapper::begin()
{
    m_cursor = m_editor->textCursor();
    // Stored before the word is selected, since selecting moves the cursor to the word's end.
    initialPosition = m_cursor.position();
    if (!m_cursor.hasSelection()) {
        m_cursor.select(QTextCursor::WordUnderCursor);
        m_editor->setTextCursor(m_cursor);
    }
    anchor = m_cursor.anchor();
    position = m_cursor.position();
    debugTrace(QStringLiteral("SelectionWrapper::begin(): a=%1, p=%2, b=%3").arg(anchor).arg(position).arg(initialPosition));
    // The pointer leads to a member, so it is valid only as long as the wrapper lives.
    return &m_cursor;
}

void SelectionWrapper::end(QTextCursor *cursor, int mode, bool reselect)
{
    QTextCursor fresh;
    if (!cursor) {
        fresh = m_editor->textCursor();
        cursor = &fresh;
    }
    if (!reselect) {
        const int target = (mode == 0 || mode == 3) ? initialPosition : mode == 1 ? anchor : position;
        cursor->setPosition(boundedPosition(*cursor, target));
        debugTrace(QStringLiteral("SelectionWrapper::end: MoveAnchor to %1").arg(target));
    } else {
        // With anchor 3 and position 8, mode 1 selects from 8 back to 3, which leaves the cursor
        // at 3.
        const int from = mode == 1 ? position : anchor;
        const int to = mode == 1 ? anchor : position;
        cursor->setPosition(boundedPosition(*cursor, from));
        debugTrace(QStringLiteral("SelectionWrapper::end: MoveAnchor to %1").arg(from));
        cursor->setPosition(boundedPosition(*cursor, to), QTextCursor::KeepAnchor);
        debugTrace(QStringLiteral("SelectionWrapper::end: KeepAnchor to %1").arg(to));
    }
    m_editor->setTextCursor(*cursor);
}
