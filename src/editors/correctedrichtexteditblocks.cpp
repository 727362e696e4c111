// The rich editor's paragraph commands: indenting by one tab stop, the gaps
// between paragraphs, and turning the lines of a selection into paragraphs
// or into one paragraph with line breaks. They work on every block the
// selection touches or, without one, on the cursor's block or line.

#include "correctedrichtextedit.h"

#include "diagnostics.h"
#include "editorservices.h"
#include "htmloptimizer.h"

#include <QTextBlock>
#include <QTextDocumentFragment>

namespace {

// The style property is Qt's own mark for a paragraph without text. It stands for an empty line,
// and next to inserted lines it keeps the text before or after them in a separate paragraph.
const QLatin1String emptyParagraph("<p style=\"-qt-paragraph-type:empty;\">");
const QLatin1String lineBreak("<br>");

// MarginZero has no case of its own in adjustBlockMargin; it goes through the default branch,
// which gives 0.
enum MarginMode { MarginSmaller = 0, MarginBigger = 1, MarginStandard = 2, MarginZero = 3 };

} // namespace

// The lines a line command works on: visual lines, which are the lines
// between line breaks as long as the editor does not wrap.
struct CorrectedRichTextEdit::LineRange
{
    // Document positions, -1 until selectionLineRange fills them. The start is moved to the start
    // of its line, and the end to the end of its line unless the selection ended at a line start.
    int start = -1;
    int end = -1;
    // The cursor stood at the end of the selection.
    bool forward = true;
    // What keeps the text after the range in a paragraph of its own.
    QString suffix;
    // A line separator stands right before start, or right at end. selectReplacedRange then takes
    // it into the replaced text.
    bool separatorBefore = false;
    bool separatorAfter = false;
};

// Keeps the selection as plain numbers in members that selectedBlockStarts and restoreSelection
// read, so a second call overwrites the first. They stay right only while the text keeps its
// length, as with format changes. Without a selection both ends become 0, which the other two take
// as nothing saved.
bool CorrectedRichTextEdit::saveSelection(const QTextCursor &cursor)
{
    if (!cursor.hasSelection()) {
        m_savedStart = m_savedEnd = 0;
        return false;
    }
    m_savedPosition = cursor.position();
    m_savedStart = m_savedScan = cursor.selectionStart();
    m_savedEnd = cursor.selectionEnd();
    return m_savedStart != m_savedEnd;
}

void CorrectedRichTextEdit::restoreSelection(QTextCursor &cursor)
{
    if (m_savedStart == m_savedEnd)
        return;
    // characterCount() includes the final paragraph separator, so the last valid position is one
    // less: "abc" counts 4 and ends at 3.
    const int last = document()->characterCount() - 1;
    const int start = qBound(0, m_savedStart, last);
    const int end = qBound(0, m_savedEnd, last);
    // In the direction it had: the cursor ends where it was.
    if (m_savedStart == m_savedPosition) {
        cursor.setPosition(end);
        cursor.setPosition(start, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
}

// The first entry is the start of the selection itself, perhaps inside a block; the others are
// block starts. A block that begins exactly at the selection's end is left out: with blocks at 0,
// 10 and 20, the selection 3 to 20 gives 3 and 10.
QList<int> CorrectedRichTextEdit::selectedBlockStarts()
{
    QList<int> starts;
    if (m_savedStart == m_savedEnd)
        return starts;
    starts << m_savedStart;
    QTextCursor scan(document());
    scan.setPosition(m_savedStart);
    while (scan.movePosition(QTextCursor::NextBlock) && scan.position() < m_savedEnd) {
        m_savedScan = scan.position();
        starts << m_savedScan;
    }
    return starts;
}

// The edit block makes the change of all blocks one undo step. The list of starts stays valid
// through the loop because block formats do not move text.
void CorrectedRichTextEdit::indentBlocks(bool back)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    if (saveSelection(cursor)) {
        const QList<int> starts = selectedBlockStarts();
        for (const int start : starts) {
            cursor.setPosition(start);
            indentBlock(cursor, back);
        }
        restoreSelection(cursor);
    } else {
        indentBlock(cursor, back);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

// The cursor's place decides what moves: at the block's start only the first line's text indent,
// elsewhere the indent level of the whole block.
void CorrectedRichTextEdit::indentBlock(QTextCursor &cursor, bool back)
{
    QTextBlockFormat format = cursor.blockFormat();
    if (cursor.atBlockStart()) {
        // With a tab stop of 40, indent 1 and text indent 0, going back gives max(-40, -40) = -40;
        // once more gives max(-80, -40), so it stays at -40.
        const qreal width = tabStopDistance();
        // A hanging first line goes no further left than the block's own indent.
        const qreal indent = back ? qMax(format.textIndent() - width, -format.indent() * width)
                                  : format.textIndent() + width;
        format.setTextIndent(indent);
    } else {
        format.setIndent(back ? qMax(format.indent() - 1, 0) : format.indent() + 1);
    }
    cursor.setBlockFormat(format);
}

void CorrectedRichTextEdit::adjustBlockMargin(QTextCursor &cursor, int mode, bool top)
{
    const QTextBlockFormat current = cursor.blockFormat();
    const qreal margin = top ? current.topMargin() : current.bottomMargin();
    qreal value = 0;
    switch (mode) {
    case MarginSmaller:
        // A margin already at zero stays there, and the block's format is not touched.
        if (margin <= 0)
            return;
        value = margin - 1;
        break;
    case MarginBigger:
        // From zero the margin jumps to the default at once and then grows by 1. If the default
        // were 12, two calls would give 12 and 13.
        value = margin == 0 ? defaultParagraphMargin() : margin + 1;
        break;
    case MarginStandard:
        value = defaultParagraphMargin();
        break;
    default:
        value = 0;
        break;
    }
    // The merged format holds just the one margin, so the block's other properties survive.
    QTextBlockFormat change;
    if (top)
        change.setTopMargin(value);
    else
        change.setBottomMargin(value);
    cursor.mergeBlockFormat(change);
}

// Standard sets both margins of each block. The other modes change the block's top margin and the
// bottom margin of the block before: for B and C selected after A, these are B top, A bottom, C
// top and B bottom. The document's first block has no predecessor, so just its top changes.
void CorrectedRichTextEdit::moveMargins(int mode)
{
    QTextCursor cursor = textCursor();
    const bool selected = saveSelection(cursor);
    const QList<int> positions = selected ? selectedBlockStarts() : QList<int>{cursor.position()};
    cursor.beginEditBlock();
    for (const int position : positions) {
        cursor.setPosition(position);
        adjustBlockMargin(cursor, mode, true);
        if (mode == MarginStandard) {
            adjustBlockMargin(cursor, MarginStandard, false);
        } else if (cursor.movePosition(QTextCursor::PreviousBlock)) {
            // The gap above the block is also the bottom margin of the one before.
            adjustBlockMargin(cursor, mode, false);
            // Without a selection restoreSelection is not called, so the cursor has to return here
            // or it would end up in the previous block.
            cursor.setPosition(position);
        }
    }
    cursor.endEditBlock();
    if (selected)
        restoreSelection(cursor);
    setTextCursor(cursor);
}

void CorrectedRichTextEdit::tabBlocks()
{
    indentBlocks(false);
}

void CorrectedRichTextEdit::backtabBlocks()
{
    indentBlocks(true);
}

void CorrectedRichTextEdit::moveMarginsUp()
{
    moveMargins(MarginSmaller);
}

void CorrectedRichTextEdit::moveMarginsDown()
{
    moveMargins(MarginBigger);
}

void CorrectedRichTextEdit::moveMarginsStandart()
{
    moveMargins(MarginStandard);
}

// Leaves the cursor selecting the whole range. With lines at 0 to 5 and 6 to 10, the selection 2
// to 8 becomes 0 to 10, 2 to 6 becomes 0 to 6, and a bare cursor at 6 gives 6 to 10.
CorrectedRichTextEdit::LineRange CorrectedRichTextEdit::selectionLineRange(QTextCursor &cursor)
{
    LineRange range;
    if (cursor.hasSelection()) {
        range.forward = cursor.position() > cursor.selectionStart();
        range.start = cursor.selectionStart();
        range.end = cursor.selectionEnd();
    } else {
        range.start = range.end = cursor.position();
    }
    QTextCursor probe(document());
    probe.setPosition(range.start);
    probe.movePosition(QTextCursor::StartOfLine);
    range.start = probe.position();
    probe.setPosition(range.end);
    probe.movePosition(QTextCursor::StartOfLine);
    // A selection that ends at the start of a line leaves that line out.
    if (probe.position() != range.end || range.end == range.start) {
        probe.setPosition(range.end);
        probe.movePosition(QTextCursor::EndOfLine);
        range.end = probe.position();
    }
    probe.setPosition(range.end);
    range.suffix = probe.atBlockEnd() ? QString() : QString(emptyParagraph);
    cursor.setPosition(range.end);
    cursor.setPosition(range.start, QTextCursor::KeepAnchor);
    const QTextDocument *text = document();
    range.separatorBefore = range.start > 0 && text->characterAt(range.start - 1) == QChar::LineSeparator;
    range.separatorAfter = text->characterAt(range.end) == QChar::LineSeparator;
    return range;
}

// Gives one piece of HTML for each line, in order. An empty line with start equal to end gives an
// empty list, which callers must allow for. NextCharacter steps over the separator and fails at
// the document's end, which stops the loop.
QStringList CorrectedRichTextEdit::lineHtmls(const LineRange &range)
{
    QStringList lines;
    QTextCursor line(document());
    line.setPosition(range.start);
    for (;;) {
        line.movePosition(QTextCursor::StartOfLine);
        if (line.position() >= range.end)
            break;
        line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        lines << (line.selectedText().isEmpty() ? QString(emptyParagraph)
                                                : simplifyHtml(line.selection().toHtml(), OptimizeNone, false));
        line.clearSelection();
        if (line.position() >= range.end || !line.movePosition(QTextCursor::NextCharacter))
            break;
    }
    return lines;
}

// Without the extra character on either side, the old line break would remain beside the new
// paragraphs.
void CorrectedRichTextEdit::selectReplacedRange(QTextCursor &cursor, const LineRange &range)
{
    cursor.setPosition(range.separatorBefore ? range.start - 1 : range.start);
    cursor.setPosition(range.separatorAfter ? range.end + 1 : range.end, QTextCursor::KeepAnchor);
}

// Needs the cursor where insertHtml left it, at the end of the new text; range.end no longer fits,
// as the length may have changed.
void CorrectedRichTextEdit::selectNewRange(QTextCursor &cursor, const LineRange &range)
{
    const int after = cursor.position();
    if (range.forward) {
        cursor.setPosition(range.start);
        cursor.setPosition(after, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(after);
        cursor.setPosition(range.start, QTextCursor::KeepAnchor);
    }
}

bool CorrectedRichTextEdit::refuseWhenWrapped()
{
    if (!isLineWrapped())
        return false;
    showWarning(tr("Please, unwrap text"), this);
    return true;
}

void CorrectedRichTextEdit::linesToBlocks()
{
    if (refuseWhenWrapped())
        return;
    QTextCursor cursor = textCursor();
    const LineRange range = selectionLineRange(cursor);
    QTextCursor probe(document());
    probe.setPosition(range.start);
    // A range that starts inside a block needs the empty paragraph in front, to part it from the
    // text before.
    QString html = probe.atBlockStart() ? QString() : QString(emptyParagraph);
    html += lineHtmls(range).join(QString());
    html += range.suffix;
    // moveMargins opens a nested edit block, so the new text and its margins are undone together.
    // It reads the editor's own cursor, hence setTextCursor comes first.
    cursor.beginEditBlock();
    selectReplacedRange(cursor, range);
    cursor.insertHtml(documentHtml(html));
    selectNewRange(cursor, range);
    setTextCursor(cursor);
    moveMargins(MarginStandard);
    cursor.endEditBlock();
}

// Lines A, B and C go in as A, break, B, break, C with the suffix. Each line is held back for one
// round so that the suffix can join the last one. The first insertion replaces the selected range.
// The caller opens the edit block and hands the cursor to the editor.
void CorrectedRichTextEdit::joinLines(QTextCursor &cursor)
{
    const LineRange range = selectionLineRange(cursor);
    const QStringList lines = lineHtmls(range);
    QTextCursor probe(document());
    probe.setPosition(range.start);
    QString held = probe.atBlockStart() ? QString() : QString(emptyParagraph);
    if (!lines.isEmpty())
        held += lines.first();
    selectReplacedRange(cursor, range);
    for (int i = 1; i < lines.size(); ++i) {
        cursor.insertHtml(documentHtml(held));
        cursor.insertHtml(documentHtml(lineBreak));
        held = lines.at(i);
    }
    cursor.insertHtml(documentHtml(held + range.suffix));
    selectNewRange(cursor, range);
}

void CorrectedRichTextEdit::linesTo1Block()
{
    if (refuseWhenWrapped())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    joinLines(cursor);
    setTextCursor(cursor);
    moveMargins(MarginStandard);
    cursor.endEditBlock();
}

void CorrectedRichTextEdit::menuLinesToBlocks()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::LinesToBlocks);
    linesToBlocks();
    m_touched = true;
}

void CorrectedRichTextEdit::menuLinesTo1Block()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::LinesTo1Block);
    linesTo1Block();
    m_touched = true;
}
