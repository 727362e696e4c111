// The rich editor's character commands: bold, italic, underline, clearing,
// colours, the style memory, the inline tags and the paragraph alignment.
// Each works on the selection or, without one, on the word at the cursor.

#include "correctedrichtextedit.h"

#include "htmloptimizer.h"
#include "links.h"
#include "pictures.h"
#include "qmr.h"
#include "qmraction.h"
#include "richtextfontpropertydialog.h"
#include "richtextformatpropertydialog.h"
#include "selectionwrapper.h"

#include <QColorDialog>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVector>

namespace {

// Qt's alignment values with the absolute flag, as stored texts carry them.
const int alignLeft = 0x11;
const int alignRight = 0x12;
// 0x94 is the absolute flag 0x10 plus Qt's centre value 0x84, which itself joins vertical centring
// 0x80 and horizontal centring 0x04.
const int alignCenter = 0x94;

// No closing bracket here, so that a paragraph tag with attributes is found as well as a bare one.
const QLatin1String paragraphOpen("<p");
// The optimiser turns bold, italic and underline spans into these tags.
const char *const simpleStyleTags[] = {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"};
const QLatin1String paragraphClose("</p");

// The cursor's range gets the format, each picture in it keeps what makes it
// a picture: a format without them would leave an empty object in its place.
void setCharFormatKeepingPictures(QTextCursor &cursor, const QTextCharFormat &format)
{
    // The positions stay valid through the loop, since setting a format changes no text length and
    // the work is done on a second cursor.
    const int end = cursor.selectionEnd();
    QVector<int> pictures = imagePositions(cursor.document(), cursor.selectionStart(), end);
    QTextCursor part(cursor.document());
    int runStart = cursor.selectionStart();
    // The end of the range serves as a last stop, so the text behind the last picture gets its
    // format too. With a range of 5 to 12 and a picture at 8 the runs are 5 to 8 and 9 to 12.
    pictures.append(end);
    for (const int picture : qAsConst(pictures)) {
        // A picture at the start of the range, or right behind another one, leaves an empty run,
        // which is skipped.
        if (picture > runStart) {
            part.setPosition(runStart);
            part.setPosition(picture, QTextCursor::KeepAnchor);
            part.setCharFormat(format);
        }
        runStart = picture + 1;
    }
}

// "<tag>" after every paragraph's opening tag and "</tag>" before every closing one.
QString wrapParagraphContents(QString html, const QString &tag)
{
    const QString open = QStringLiteral("<%1>").arg(tag);
    const QString close = QStringLiteral("</%1>").arg(tag);
    // Opening tags first, closing tags in a second pass: with "tt", "<p>a</p>" becomes
    // "<p><tt>a</p>" and then "<p><tt>a</tt></p>".
    for (int from = html.indexOf(paragraphOpen); from >= 0; from = html.indexOf(paragraphOpen, from)) {
        const int tagEnd = html.indexOf(QLatin1Char('>'), from);
        if (tagEnd < 0)
            break;
        html.insert(tagEnd + 1, open);
        from = tagEnd + 1 + open.size();
    }
    for (int from = html.indexOf(paragraphClose); from >= 0; from = html.indexOf(paragraphClose, from)) {
        html.insert(from, close);
        // The insertion pushed the closing tag to the right, so the search must resume behind
        // both. In "<p><tt>a</p>" the match is at 8, "</p" moves to 13 and the search goes on at
        // 16; from 8 it would find the same tag for ever.
        from += close.size() + paragraphClose.size();
    }
    return html;
}

} // namespace

// In a mixed selection the first selected character speaks for the whole: for a selection from 4
// to 9 the cursor goes to 5 and reads the character at 4. The toggles and the style memory rely on
// this.
QTextCharFormat CorrectedRichTextEdit::formatAtSelectionStart()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return wordCharFormat(cursor);
    // The format of a position is that of the character before it.
    cursor.setPosition(cursor.selectionStart() + 1);
    return cursor.charFormat();
}

void CorrectedRichTextEdit::offerInButton(Command command)
{
    QToolButton *button = groupButton(command);
    QmrAction *action = commandAction(command);
    if (button && action)
        button->setDefaultAction(action);
}

// Merging changes only the properties that the format carries and leaves the others as they are;
// setFormatOnWordOrSelection replaces them all.
void CorrectedRichTextEdit::mergeFormatOnWordOrSelection(const QTextCharFormat &format, bool reselect, int mode)
{
    m_touched = true;
    debugTrace(QStringLiteral("mergeFormatOnWordOrSelection: Enter"));
    SelectionWrapper selection(this);
    QTextCursor *cursor = selection.begin();
    debugTrace(QStringLiteral("mergeFormatOnWordOrSelection: cursorPos = %1").arg(cursor->position()));
    // One step for undo.
    cursor->beginEditBlock();
    cursor->mergeCharFormat(format);
    // This goes to the editor's own cursor, while the line before went to the wrapper's. Both
    // belong to the same edit block, so one undo takes back the two.
    mergeCurrentCharFormat(format);
    cursor->endEditBlock();
    selection.end(cursor, mode, reselect);
    // Without a word the format is for what is typed next.
    if (!cursor->hasSelection() && selection.anchor == selection.position)
        mergeCurrentCharFormat(format);
}

void CorrectedRichTextEdit::setFormatOnWordOrSelection(const QTextCharFormat &format)
{
    m_touched = true;
    SelectionWrapper selection(this);
    QTextCursor *cursor = selection.begin();
    cursor->beginEditBlock();
    // Without a selection or a word the document stays untouched, and the format is set further
    // down for the text typed next.
    if (cursor->hasSelection())
        setCharFormatKeepingPictures(*cursor, format);
    cursor->endEditBlock();
    selection.end(cursor, 2, true);
    if (!cursor->hasSelection())
        setCurrentCharFormat(format);
}

void CorrectedRichTextEdit::menuBold()
{
    if (m_commandsLocked)
        return;
    const QTextCharFormat current = formatAtSelectionStart();
    QTextCharFormat format;
    // Any weight set to something other than normal counts as bold, so demi-bold text first
    // becomes normal and only the next call makes it bold.
    const bool bold = current.hasProperty(QTextFormat::FontWeight) && current.fontWeight() != QFont::Normal;
    // Switching off needs an explicit normal weight: a merge with a format that lacks the property
    // would change nothing.
    format.setFontWeight(bold ? QFont::Normal : QFont::Bold);
    // Reselection is asked for only when the user had a selection, not when the word at the cursor
    // was taken. This has to be read before the change.
    mergeFormatOnWordOrSelection(format, textCursor().hasSelection(), 3);
}

void CorrectedRichTextEdit::menuItalic()
{
    if (m_commandsLocked)
        return;
    QTextCharFormat format;
    format.setFontItalic(!formatAtSelectionStart().fontItalic());
    mergeFormatOnWordOrSelection(format, textCursor().hasSelection(), 3);
}

void CorrectedRichTextEdit::menuUnderline()
{
    if (m_commandsLocked)
        return;
    const QTextCharFormat current = formatAtSelectionStart();
    // Any underline counts, the wave of the spelling too.
    const bool underlined = current.underlineStyle() != QTextCharFormat::NoUnderline || current.fontUnderline();
    QTextCharFormat format;
    format.setUnderlineStyle(underlined ? QTextCharFormat::NoUnderline : QTextCharFormat::SingleUnderline);
    format.setUnderlineColor(QColor(Qt::color1));
    mergeFormatOnWordOrSelection(format, textCursor().hasSelection(), 3);
}

// Goes through HTML instead of a merge, so that colours survive; menuClearFormat drops them with
// everything else.
void CorrectedRichTextEdit::menu_clear_BUI()
{
    m_touched = true;
    SelectionWrapper selection(this);
    QTextCursor *cursor = selection.begin();
    if (cursor->hasSelection()) {
        // The strong optimiser keeps only colours on the spans, but what was
        // bold, italic or underlined comes out as tags of its own.
        QString html = simplifyHtml(cursor->selection().toHtml(), OptimizeStrong, true);
        // The tags are matched with their closing bracket, so "<b>" goes while "<br>" and "<body>"
        // stay.
        for (const char *tag : simpleStyleTags)
            html.remove(QLatin1String(tag), Qt::CaseInsensitive);
        // The insertion replaces the selected text, it does not add to it.
        cursor->insertHtml(html);
    }
    selection.end(cursor, 2, true);
}

void CorrectedRichTextEdit::menuClearFormat()
{
    if (m_commandsLocked)
        return;
    // An empty format that is set, not merged, removes every character property; pictures in the
    // range keep theirs.
    setFormatOnWordOrSelection(QTextCharFormat());
}

void CorrectedRichTextEdit::menuMemoryTo()
{
    m_styleMemory = formatAtSelectionStart();
    // The button offers the opposite command, so that its next click applies what was just
    // remembered.
    offerInButton(Command::StyleFromMemory);
    updateMemoryIcons();
}

void CorrectedRichTextEdit::menuMemoryFrom()
{
    offerInButton(Command::StyleFromMemory);
    // Properties that the remembered format lacks are cleared as well: a plain style put on bold
    // text takes the bold away.
    setFormatOnWordOrSelection(m_styleMemory);
}

void CorrectedRichTextEdit::updateMemoryIcons()
{
    QmrAction *to = commandAction(Command::StyleToMemory);
    QmrAction *from = commandAction(Command::StyleFromMemory);
    if (!to || !from || m_memoryIconNames[0].isEmpty())
        return;
    // The names lie in pairs, "to" before "from": 0 and 1 for an empty memory, 2 and 3 for a
    // filled one.
    const int first = m_styleMemory == m_emptyStyle ? 0 : 2;
    to->setIcon(m_memoryIconNames[first]);
    from->setIcon(m_memoryIconNames[first + 1]);
}

void CorrectedRichTextEdit::menuColor()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::Color);
    // A cancelled dialog gives an invalid colour, and the text then stays as it is.
    const QColor color = QColorDialog::getColor(Qt::black, this, QString());
    if (color.isValid())
        applyTextColor(color);
}

void CorrectedRichTextEdit::menuBackColor()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::BackColor);
    const QColor color = QColorDialog::getColor(Qt::white, this, QString());
    if (color.isValid())
        applyBackColor(color);
}

void CorrectedRichTextEdit::applyBackColor(const QColor &color)
{
    QTextCharFormat format;
    // White stands for no background. The empty brush is still a property that is set, so the
    // merge overwrites an earlier colour with it.
    format.setBackground(color == QColor(Qt::white) ? QBrush() : QBrush(color));
    mergeFormatOnWordOrSelection(format, textCursor().hasSelection(), 3);
}

void CorrectedRichTextEdit::applyTextColor(const QColor &color)
{
    // Qt writes no colour for an empty brush, so the stored text loses the
    // colour at once; no reload is needed, and the undo history stays.
    QTextCharFormat format;
    format.setForeground(color == QColor(Qt::black) ? QBrush() : QBrush(color));
    mergeFormatOnWordOrSelection(format, textCursor().hasSelection(), 3);
}

void CorrectedRichTextEdit::insertInlineTag(const QString &tag)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    const QString html = simplifyHtml(cursor.selection().toHtml(), OptimizeNone, true);
    if (html.isEmpty())
        return;
    // Read before the insertion moves the cursor. Selecting again by these numbers relies on the
    // inserted text being as long as the old one.
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const QTextBlockFormat paragraph = cursor.blockFormat();
    cursor.beginEditBlock();
    cursor.insertHtml(wrapParagraphContents(html, tag));
    // The inserted HTML can bring its own paragraph format, so the former one is put back where
    // the cursor now stands, within the same undo step.
    cursor.setBlockFormat(paragraph);
    cursor.endEditBlock();
    if (anchor != position) {
        // A selection made backwards returns as a forward one: anchor 9 and position 4 become
        // anchor 4 and position 9.
        cursor.setPosition(qMin(anchor, position));
        cursor.setPosition(qMax(anchor, position), QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
    m_touched = true;
}

// The shared path of the tag commands: it adds the tag and does not take one off.
void CorrectedRichTextEdit::toggleInlineTag(Command command, const QString &tag)
{
    if (m_commandsLocked)
        return;
    offerInButton(command);
    insertInlineTag(tag);
}

void CorrectedRichTextEdit::menuInsertTagTT()
{
    toggleInlineTag(Command::Mono, QStringLiteral("tt"));
}

void CorrectedRichTextEdit::menuInsertTagS()
{
    toggleInlineTag(Command::Strike, QStringLiteral("s"));
}

void CorrectedRichTextEdit::menuInsertTagSmall()
{
    toggleInlineTag(Command::Small, QStringLiteral("small"));
}

void CorrectedRichTextEdit::menuInsertTagBig()
{
    toggleInlineTag(Command::Big, QStringLiteral("big"));
}

void CorrectedRichTextEdit::menuInsertTagSup()
{
    toggleInlineTag(Command::Sup, QStringLiteral("sup"));
}

void CorrectedRichTextEdit::menuInsertTagSub()
{
    toggleInlineTag(Command::Sub, QStringLiteral("sub"));
}

void CorrectedRichTextEdit::align(Command command, int alignment)
{
    if (m_commandsLocked)
        return;
    offerInButton(command);
    // A long text may still be waiting behind an empty document; the alignment has to reach that
    // text, so it is shown first.
    ensurePendingTextShown();
    // Qt applies this to every paragraph the selection touches, or to the cursor's own; the word
    // at the cursor plays no part.
    setAlignment(Qt::Alignment(alignment));
    m_touched = true;
}

void CorrectedRichTextEdit::menuAlignLeft()
{
    align(Command::Left, alignLeft);
}

void CorrectedRichTextEdit::menuAlignRight()
{
    align(Command::Right, alignRight);
}

void CorrectedRichTextEdit::menuAlignCenter()
{
    align(Command::Center, alignCenter);
}

void CorrectedRichTextEdit::menuFont()
{
    if (m_commandsLocked)
        return;
    offerInButton(Command::Font);
    if (!m_fontDialog)
        m_fontDialog = std::make_unique<RichTextFontPropertyDialog>(this);
    // The dialog is kept between calls, so it must be filled from the current text before each
    // showing.
    m_fontDialog->loadFromEditor();
    if (m_fontDialog->exec() == QDialog::Accepted)
        m_fontDialog->correctEdit(this);
}

void CorrectedRichTextEdit::menuProperties()
{
    if (m_commandsLocked)
        return;
    // Created on first use. The editor is Qt parent and owner at once, which deletes the dialog
    // only once: members are destroyed before the QObject base, and the dialog then leaves its
    // parent's list.
    if (!m_formatDialog)
        m_formatDialog = std::make_unique<RichTextFormatPropertyDialog>(this);
    m_formatDialog->loadFromEditor();
    if (m_formatDialog->exec() == QDialog::Accepted)
        m_formatDialog->applyToEdit(this, true);
}

// Null until the dialog has been created; the editor keeps the ownership, so callers must not
// delete it.
RichTextFontPropertyDialog *CorrectedRichTextEdit::fontDialog() const
{
    return m_fontDialog.get();
}

RichTextFormatPropertyDialog *CorrectedRichTextEdit::formatDialog() const
{
    return m_formatDialog.get();
}
