// The plain editor's column mode: rectangular blocks of the same columns on
// consecutive lines are selected, copied, cut, deleted and pasted. A TAB
// shows as one replacement character, so that every character is one
// column, and lines are padded with blanks where a block needs them. Both
// are marked in the characters' formats, so that leaving the mode, and the
// text read meanwhile, give back exactly the TABs replaced and drop only the
// padding the mode added.

#include "correctedtextedit.h"

#include "qmraction.h"
#include "textutils.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// A block is a rectangle between two corners: a fixed anchor, kept in m_anchorPosition and
// m_anchorColumn, and the text cursor. Key and mouse events lead to columnKeyPress, which moves
// the cursor corner, pads lines that are too short and stores the rectangle as one extra selection
// per line. copyColumn and deleteColumn read their lines back from those extra selections, so
// clearing these also ends the block. Positions serve both the document and its toPlainText copy,
// since a line end counts as one character in each.
const QChar tabMarker(0xfffd);
const QChar lineFeed = QLatin1Char('\n');
const QChar blank = QLatin1Char(' ');
// Character format properties of the mode's own characters.
const int tabProperty = QTextFormat::UserProperty + 1;
// The mark tells the mode's blanks from the user's own. Typed characters can take on the format
// beside them, so columnModeEdits checks the character as well as the mark.
const int paddingProperty = QTextFormat::UserProperty + 2;

QTextCharFormat markedFormat(int property)
{
    QTextCharFormat format;
    format.setProperty(property, true);
    return format;
}

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// A position on a line feed belongs to the line it ends: in "ab\ncd" position 2 gives 0 and
// position 3 gives 3.
int lineStartOf(const QString &text, int position)
{
    // A negative start would search from the end.
    return position <= 0 ? 0 : text.lastIndexOf(lineFeed, position - 1) + 1;
}

// The last line has no line feed, so its end is the text's size; callers compare with that size to
// tell that no line follows.
int lineEndOf(const QString &text, int position)
{
    const int end = text.indexOf(lineFeed, position);
    return end < 0 ? text.size() : end;
}

} // namespace

// Padding counts only while it reaches the line's end. A first line "ab" with three padding blanks
// gives the pair (2, 5); once an "x" is typed after them the run is dropped and the blanks stay in
// the text, because they now hold the "x" in its column.
CorrectedTextEdit::ColumnModeEdits CorrectedTextEdit::columnModeEdits() const
{
    ColumnModeEdits edits;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        int paddingStart = -1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const bool tabs = format.boolProperty(tabProperty);
            const bool padding = format.boolProperty(paddingProperty);
            const QString text = fragment.text();
            for (int i = 0; i < text.size(); ++i) {
                const int position = fragment.position() + i;
                if (tabs && text.at(i) == tabMarker)
                    edits.tabs.append(position);
                if (padding && text.at(i) == blank) {
                    if (paddingStart < 0)
                        paddingStart = position;
                } else {
                    paddingStart = -1;
                }
            }
        }
        // A block's length includes its separator, so one less gives the position of the line's
        // end.
        if (paddingStart >= 0)
            edits.paddings.append({paddingStart, block.position() + block.length() - 1});
    }
    return edits;
}

// Does to a copy of the text what leaveColumnMode does to the document, in the same order: TABs
// first, then paddings from the last. A change to one needs the same change in the other.
QString CorrectedTextEdit::columnModeText() const
{
    QString text = toPlainText();
    const ColumnModeEdits edits = columnModeEdits();
    for (const int position : edits.tabs)
        text[position] = QLatin1Char('\t');
    for (int i = edits.paddings.size() - 1; i >= 0; --i)
        text.remove(edits.paddings.at(i).first, edits.paddings.at(i).second - edits.paddings.at(i).first);
    return text;
}

void CorrectedTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    PlainTextEditBase::mouseReleaseEvent(event);
    // The block runs from its fixed corner to where the button was let go.
    if (m_inColumnMode)
        columnKeyPress(Qt::Key_unknown);
}

void CorrectedTextEdit::columnMode()
{
    if (m_inColumnMode)
        leaveColumnMode();
    else
        enterColumnMode();
}

void CorrectedTextEdit::enterColumnMode()
{
    if (m_inColumnMode)
        return;
    // A text that still waits is not in the document yet, and its TABs would be missed.
    ensurePendingTextShown();
    // Replacing the TABs is the program's change, so an unmodified text stays unmodified and a
    // modified one stays modified. The policy must go back to CountAsEdit at the end, or later
    // typing would not count as an edit.
    m_changePolicy = m_modified ? LeaveModified : ClearModified;
    m_anchorSet = false;
    m_savedFont = font();
    m_wrapWasOn = lineWrapMode() != QPlainTextEdit::NoWrap;
    {
        // The search runs on a copy taken before the edits. Its positions hold because one
        // character replaces one.
        const QString text = toPlainText();
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        for (int position = text.indexOf(QLatin1Char('\t')); position >= 0;
             position = text.indexOf(QLatin1Char('\t'), position + 1)) {
            cursor.setPosition(position);
            cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
            cursor.insertText(tabMarker, markedFormat(tabProperty));
        }
        cursor.endEditBlock();
    }
    // The cursor's place on entry is the first fixed corner. Until Shift or Alt is released, a
    // navigation key extends the block from it instead of setting a new one.
    m_anchorSet = true;
    setAnchor();
    // Every character one column wide; a platform without a fixed font of
    // its own gets the one fontconfig gives for monospace.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(fixed).fixedPitch()) {
        fixed = QFont(QStringLiteral("Monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
        fixed.setFixedPitch(true);
    }
    // A font sized in pixels reports a point size of -1, which must not be passed on.
    if (m_savedFont.pointSizeF() > 0)
        fixed.setPointSizeF(m_savedFont.pointSizeF());
    // The base class is called directly, because the editor's own setFont leaves column mode
    // first.
    QPlainTextEdit::setFont(fixed);
    // With wrapping on, one line could take several rows and equal columns would no longer stand
    // under each other.
    if (m_wrapWasOn)
        PlainTextEditBase::setLineWrap(false);
    m_inColumnMode = true;
    if (m_columnModeAction)
        m_columnModeAction->setIcon(QStringLiteral(":/LeaveColumnMode"));
    m_changePolicy = CountAsEdit;
}

void CorrectedTextEdit::leaveColumnMode()
{
    if (!m_inColumnMode)
        return;
    m_changePolicy = m_modified ? LeaveModified : ClearModified;
    m_inColumnMode = false;
    if (m_columnModeAction)
        m_columnModeAction->setIcon(QStringLiteral(":/EnterToColumnMode"));
    m_anchorSet = false;
    // Gathered before the first change, since the last step of the edit block wipes the marks.
    const ColumnModeEdits edits = columnModeEdits();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // The TABs first, one character for one, so that every position found
    // still holds; then the paddings from the last, since each shifts the
    // text after it.
    for (const int position : edits.tabs) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("\t"), QTextCharFormat());
    }
    for (int i = edits.paddings.size() - 1; i >= 0; --i) {
        cursor.setPosition(edits.paddings.at(i).first);
        cursor.setPosition(edits.paddings.at(i).second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // No mark of the mode stays on the characters typed after its own.
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(QTextCharFormat());
    cursor.endEditBlock();
    clearColumnBlock();
    QPlainTextEdit::setFont(m_savedFont);
    if (m_wrapWasOn)
        PlainTextEditBase::setLineWrap(true);
    m_changePolicy = CountAsEdit;
}

// Position and column are kept apart: columnKeyPress moves the position on when padding goes in
// before it, while the column stays as one side of the rectangle.
void CorrectedTextEdit::setAnchor()
{
    const QTextCursor cursor = QPlainTextEdit::textCursor();
    m_anchorPosition = cursor.position();
    clearColumnBlock();
    m_anchorColumn = cursor.positionInBlock();
}

void CorrectedTextEdit::clearColumnBlock()
{
    setExtraSelections({});
}

int CorrectedTextEdit::insertPadding(int position, int count)
{
    if (count <= 0)
        return 0;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.insertText(QString(count, blank), markedFormat(paddingProperty));
    return count;
}

// Arrow moves are worked out here because the corner may go past a line's end, where blanks have
// to be put in first. Painting is off meanwhile, so the steps in between are not seen.
bool CorrectedTextEdit::columnKeyPress(int key)
{
    setUpdatesEnabledRecursive(this, false);
    clearColumnBlock();
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The editor itself moves the cursor for these keys, so the block can be drawn only
        // afterwards. Painting stays off until columnKeyReleaseEvent finds this flag and calls
        // again with Qt::Key_unknown, which draws the block and turns painting on.
        m_navigationKeyPending = true;
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_unknown:
        break;
    default:
        setUpdatesEnabledRecursive(this, true);
        return false;
    }
    int anchorPosition = m_anchorPosition;
    const int anchorColumn = m_anchorColumn;
    const QTextCursor current = QPlainTextEdit::textCursor();
    int position = current.position();
    int column = current.positionInBlock();
    // Read once and kept level with the document, so that padding many
    // lines copies the text no more.
    QString text = toPlainText();
    // Blanks put in before a position move it on.
    const auto padAt = [&](int at, int count) {
        const int added = insertPadding(at, count);
        if (added > 0) {
            // The document's character count includes the last block's separator, hence the one
            // added in the comparison below.
            text.insert(at, QString(added, blank));
            // A read-only text undoes them at once: then it is read again.
            if (document()->characterCount() != text.size() + 1)
                text = toPlainText();
        }
        // Strictly before: blanks put in right at the anchor go after it, so its position and
        // column still agree.
        if (at < anchorPosition)
            anchorPosition += added;
        return added;
    };
    switch (key) {
    case Qt::Key_Left:
        if (column > 0) {
            --column;
            --position;
        }
        break;
    // At a line's end there is no character to step over, so one blank is put in first.
    case Qt::Key_Right:
        if (position >= text.size() || text.at(position) == lineFeed)
            padAt(position, 1);
        ++position;
        ++column;
        break;
    // In "ab\nabcd" with the cursor at 7, column 4, the line above starts at 0 and is 2 long, so
    // two blanks go in at 2 and the corner lands at 4. On the first line the corner stays.
    case Qt::Key_Up: {
        const int start = lineStartOf(text, position);
        if (start == 0)
            break;
        const int previousStart = lineStartOf(text, start - 1);
        const int length = start - 1 - previousStart;
        if (length < column)
            padAt(start - 1, column - length);
        position = previousStart + column;
        break;
    }
    // In "abcd\nx" with the cursor at 3, the next line starts at 5 and is 1 long, so two blanks go
    // in at 6 and the corner lands at 8. On the last line the corner stays and no line is added.
    case Qt::Key_Down: {
        const int end = lineEndOf(text, position);
        if (end >= text.size())
            break;
        const int nextStart = end + 1;
        const int length = lineEndOf(text, nextStart) - nextStart;
        if (length < column)
            padAt(nextStart + length, column - length);
        position = nextStart + column;
        break;
    }
    default:
        break;
    }

    // The corners may lie in either order. With the anchor in column 6 and the cursor in column 2,
    // the block covers columns 2 to 5, from the line of the earlier corner to that of the later
    // one.
    const int left = qMin(anchorColumn, column);
    const int right = qMax(anchorColumn, column);
    int lineStart = lineStartOf(text, qMin(anchorPosition, position));
    int bottom = qMax(anchorPosition, position);
    QList<QTextEdit::ExtraSelection> block;
    while (true) {
        const int length = lineEndOf(text, lineStart) - lineStart;
        // Without padding up to the right side, the selection would run into the next line. The
        // cursor corner and the bottom are shifted here when they lie behind the blanks; padAt
        // sees to the anchor.
        if (length < right) {
            const int at = lineStart + length;
            const int added = padAt(at, right - length);
            if (at < position)
                position += added;
            if (at < bottom)
                bottom += added;
        }
        QTextEdit::ExtraSelection line;
        line.cursor = QTextCursor(document());
        line.cursor.setPosition(lineStart + left);
        line.cursor.setPosition(lineStart + right, QTextCursor::KeepAnchor);
        line.format.setBackground(QBrush(Qt::yellow, Qt::SolidPattern));
        block.append(line);
        const int end = lineEndOf(text, lineStart);
        // The bottom lies within the last line of the block, so the first line whose end reaches
        // it is the last one drawn.
        if (end >= bottom || end >= text.size())
            break;
        lineStart = end + 1;
    }
    setExtraSelections(block);
    QTextCursor cursor = QPlainTextEdit::textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
    setUpdatesEnabledRecursive(this, true);
    m_anchorPosition = anchorPosition;
    return false;
}

bool CorrectedTextEdit::columnKeyPressEvent(int modifiers, int key)
{
    if (!m_inColumnMode)
        return false;
    // Shift draws a block, with or without Alt. The keypad flag is let through because it only
    // tells where the key sits; with Ctrl held as well, the key is not taken as a block move.
    const int shiftAlt = Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier;
    if ((modifiers & Qt::ShiftModifier) && !(modifiers & ~shiftAlt)) {
        m_navigationKeyPending = false;
        if (isNavigationKey(key)) {
            // The first navigation key after Shift or Alt was released fixes a new corner at the
            // cursor; the following ones keep it and extend the block.
            if (!m_anchorSet) {
                m_anchorSet = true;
                setAnchor();
            }
            if (columnKeyPress(key)) {
                // Sent without Shift, so that the editor moves the cursor without making a
                // selection of its own, and straight to the base class, past this class's event
                // override.
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QPlainTextEdit::event(&press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QPlainTextEdit::event(&release);
            }
            return true;
        }
    }
    const int plain = modifiers & ~Qt::KeypadModifier;
    const bool ctrl = plain == Qt::ControlModifier;
    const bool shift = plain == Qt::ShiftModifier;
    if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert)) {
        copyColumn();
        clearColumnBlock();
        return true;
    }
    if ((ctrl && key == Qt::Key_V) || (shift && key == Qt::Key_Insert)) {
        pasteColumn();
        return true;
    }
    if ((ctrl && key == Qt::Key_X) || (shift && key == Qt::Key_Delete)) {
        copyColumn();
        deleteColumn();
        return true;
    }
    // Without a block, Delete is left to the editor and works as usual.
    if (plain == Qt::NoModifier && key == Qt::Key_Delete) {
        if (extraSelections().isEmpty())
            return false;
        deleteColumn();
        return true;
    }
    // Only taken here; columnKeyReleaseEvent leaves the mode when the key comes up.
    if (plain == Qt::NoModifier && key == Qt::Key_Escape)
        return true;
    // Other keys end the block, but a modifier on its own may be the start of Ctrl+C or Ctrl+X,
    // which still need it.
    if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_AltGr)
        clearColumnBlock();
    if (plain == Qt::NoModifier && key == Qt::Key_Tab) {
        // The counter is raised for this one insertion and restored when the scope ends.
        QScopedValueRollback<int> change(m_programmaticChanges, m_programmaticChanges + 1);
        QPlainTextEdit::textCursor().insertText(tabMarker, markedFormat(tabProperty));
        return true;
    }
    return false;
}

bool CorrectedTextEdit::columnKeyReleaseEvent(int modifiers, int key)
{
    if (!m_inColumnMode)
        return false;
    if (isNavigationKey(key) && m_navigationKeyPending) {
        columnKeyPress(Qt::Key_unknown);
        m_navigationKeyPending = false;
    }
    if (key == Qt::Key_Shift || key == Qt::Key_Alt)
        m_anchorSet = false;
    const int plain = modifiers & ~Qt::KeypadModifier;
    if (plain == (Qt::ShiftModifier | Qt::AltModifier))
        return true;
    const bool ctrl = plain == Qt::ControlModifier;
    const bool shift = plain == Qt::ShiftModifier;
    // These combinations were taken on the press, so their release is kept from the editor too.
    if ((ctrl && (key == Qt::Key_C || key == Qt::Key_Insert || key == Qt::Key_V || key == Qt::Key_X))
        || (shift && (key == Qt::Key_Insert || key == Qt::Key_Delete)))
        return true;
    if (plain == Qt::NoModifier && key == Qt::Key_Escape) {
        leaveColumnMode();
        return true;
    }
    return false;
}

QString CorrectedTextEdit::columnSelectionText(const QTextCursor &range) const
{
    QString text = range.selectedText();
    text.replace(QChar::ParagraphSeparator, lineFeed);
    const int start = range.selectionStart();
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != tabMarker)
            continue;
        QTextCursor probe(document());
        // charFormat gives the format of the character before the cursor, so the probe goes one
        // past the marker: with a selection from 4 and the marker at index 2, the character stands
        // at 6 and the probe at 7.
        probe.setPosition(start + i + 1);
        if (probe.charFormat().boolProperty(tabProperty))
            text[i] = QLatin1Char('\t');
    }
    return text;
}

void CorrectedTextEdit::copyColumn()
{
    QString text;
    // The selections are stored from the top line down.
    for (const QTextEdit::ExtraSelection &line : extraSelections())
        text += columnSelectionText(line.cursor) + lineFeed;
    QGuiApplication::clipboard()->setText(text);
}

void CorrectedTextEdit::deleteColumn()
{
    const QList<QTextEdit::ExtraSelection> lines = extraSelections();
    if (lines.isEmpty())
        return;
    QTextCursor cursor(document());
    // One edit block, so that one undo brings the whole rectangle back.
    cursor.beginEditBlock();
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QTextCursor &line = lines.at(i).cursor;
        cursor.setPosition(line.selectionStart());
        cursor.setPosition(line.selectionEnd(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    // The selection's cursor belongs to the document and has followed the removals, so it still
    // marks the block's top left corner.
    cursor.setPosition(lines.first().cursor.selectionStart());
    setTextCursor(cursor);
}

void CorrectedTextEdit::insertColumnLine(QTextCursor &cursor, const QString &line)
{
    // A TAB of the clipboard shows as one column too.
    const QStringList parts = line.split(QLatin1Char('\t'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            cursor.insertText(tabMarker, markedFormat(tabProperty));
        // The plain format is given explicitly, or the text would take on the mark of the TAB
        // before it. "a\tb" becomes "a", one marked character and "b"; an empty part puts in
        // nothing.
        if (!parts.at(i).isEmpty())
            cursor.insertText(parts.at(i), QTextCharFormat());
    }
}

// Each clipboard line goes in at the starting column, one line further down each time. With
// "ab\ncd\n" two lines go in: after "cd" nothing is left, so the closing line feed that copyColumn
// writes adds no third.
void CorrectedTextEdit::pasteColumn()
{
    clearColumnBlock();
    QString text = QGuiApplication::clipboard()->text();
    QTextCursor cursor = QPlainTextEdit::textCursor();
    const int column = cursor.positionInBlock();
    const int start = cursor.position();
    cursor.beginEditBlock();
    while (!text.isEmpty()) {
        const int end = text.indexOf(lineFeed);
        const QString line = end < 0 ? text : text.left(end);
        text = end < 0 ? QString() : text.mid(end + 1);
        insertColumnLine(cursor, line);
        if (text.isEmpty())
            break;
        // This fails on the document's last line. A new line is then added and padded, which
        // leaves the cursor at the right column for the next round.
        if (!cursor.movePosition(QTextCursor::NextBlock)) {
            cursor.movePosition(QTextCursor::EndOfBlock);
            cursor.insertText(QString(lineFeed), QTextCharFormat());
            cursor.insertText(QString(column, blank), markedFormat(paddingProperty));
            continue;
        }
        // The length without the separator. At column 4 a line of 2 characters gets 2 blanks,
        // while a longer one is entered 4 characters from its start, where NextBlock has put the
        // cursor.
        const int length = cursor.block().length() - 1;
        if (length < column) {
            cursor.movePosition(QTextCursor::EndOfBlock);
            cursor.insertText(QString(column - length, blank), markedFormat(paddingProperty));
        } else {
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, column);
        }
    }
    cursor.endEditBlock();
    cursor.setPosition(start);
    setTextCursor(cursor);
}
