/*
 * Extends QTextEdit with a hook, showPendingText, which is empty here and runs before toPlainText,
 * textCursor and appendBlocks look at the document. HTML reaches an empty document through
 * setText, while appendBlocks adds to a filled one by inserting blocks at its end. Changes to a
 * modified document are announced by textChangedTRUE, and the mouse handlers add signals for the
 * middle button and the double click.
 */
#include "richtexteditbase.h"

#include "applicationservices.h"
#include "links.h"

#include <QColor>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

RichTextEditBase::RichTextEditBase(QWidget *parent, const char *objectName)
    : QTextEdit(parent)
{
    if (objectName)
        setObjectName(QString::fromLatin1(objectName));
    connect(this, &QTextEdit::textChanged, this, [this] { onDocumentTextChanged(); });
}

void RichTextEditBase::onDocumentTextChanged()
{
    // textChanged alone does not count: a change that comes while the modified flag is off passes
    // silently.
    if (document()->isModified())
        emit textChangedTRUE();
}

RichTextEditBase::~RichTextEditBase() = default;

QString RichTextEditBase::text() const
{
    return toHtml();
}

QString RichTextEditBase::toPlainText()
{
    showPendingText();
    return QTextEdit::toPlainText();
}

QTextCursor RichTextEditBase::textCursor()
{
    showPendingText();
    return QTextEdit::textCursor();
}

void RichTextEditBase::applyBackColor(const QColor &color)
{
    // QTextEdit's own cursor is asked for, as this class's textCursor would show pending text
    // first. It is a copy, so selecting the word below leaves the visible selection alone.
    QTextCursor cursor = QTextEdit::textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    QTextCharFormat format;
    // White means no background: merging an empty brush overrides a colour that the text already
    // has.
    if (color == QColor(Qt::white))
        format.setBackground(QBrush(Qt::NoBrush));
    else
        format.setBackground(color);
    cursor.mergeCharFormat(format);
    // Lets the text typed next take the colour as well.
    mergeCurrentCharFormat(format);
}

void RichTextEditBase::setCursorPosition(int position)
{
    QTextCursor cursor = QTextEdit::textCursor();
    // The count includes the closing paragraph separator: for "abc" it is 4, so positions 0 to 3
    // are valid and 10 becomes 3.
    const int last = document()->characterCount() - 1;
    cursor.setPosition(qBound(0, position, qMax(last, 0)));
    setTextCursor(cursor);
}

bool RichTextEditBase::isLineWrapped() const
{
    return lineWrapMode() != QTextEdit::NoWrap;
}

void RichTextEditBase::setLineWrap(bool on)
{
    setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    // Emitted on each call, even when the mode was already the requested one.
    emit wordWrapToggled(on);
}

void RichTextEditBase::toggleLineWrap()
{
    setLineWrap(!isLineWrapped());
}

void RichTextEditBase::setText(const QString &text, bool)
{
    QTextEdit::setHtml(text);
}

void RichTextEditBase::setReadOnly(bool on)
{
    m_readOnlyRequested = on;
    QTextEdit::setReadOnly(on);
}

void RichTextEditBase::setPlainText(const QString &text)
{
    QTextEdit::setPlainText(text);
}

void RichTextEditBase::setHtml(const QString &html)
{
    setText(html, false);
}

void RichTextEditBase::clear()
{
    QTextEdit::clear();
}

void RichTextEditBase::showPendingText()
{
}

void RichTextEditBase::appendBlocks(const QString &html)
{
    if (html.isEmpty())
        return;
    // Must come before the isEmpty test: with text still pending the document could look empty,
    // and the new HTML would replace that text instead of following it.
    showPendingText();
    if (document()->isEmpty())
        setText(html, false);
    else
        insertBlocksAtEnd(html);
}

void RichTextEditBase::insertBlocksAtEnd(const QString &html)
{
    // Parsed in a document of its own, so that the formats of its first block can be read before
    // anything is inserted.
    QTextDocument blocks;
    blocks.setHtml(html);
    const QTextBlock first = blocks.firstBlock();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    // The first of the blocks goes into a block of its own, not into the last
    // line, and one made with its formats: an inserted first block keeps the
    // format of the block it goes into.
    cursor.insertBlock(first.blockFormat(), first.charFormat());
    cursor.insertFragment(QTextDocumentFragment(&blocks));
    cursor.endEditBlock();
    // The append cannot be undone, and the undo steps from before it are dropped with it.
    document()->clearUndoRedoStacks();
}

bool RichTextEditBase::isPlainMiddleButton(const QMouseEvent *event)
{
    return event->button() == Qt::MiddleButton && event->modifiers() == Qt::NoModifier;
}

void RichTextEditBase::mousePressEvent(QMouseEvent *event)
{
    if (isPlainMiddleButton(event)) {
        // Places the cursor like a left press, without pasting the selection.
        setTextCursor(cursorForPosition(event->pos()));
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void RichTextEditBase::mouseReleaseEvent(QMouseEvent *event)
{
    // Where the platform has a mouse selection, QTextEdit pastes it on this release; taking the
    // event prevents that. With a modifier held the event goes to QTextEdit as usual.
    if (isPlainMiddleButton(event)) {
        event->accept();
        emit midButtonReleased(Qt::NoModifier);
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
}

void RichTextEditBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    // QTextEdit goes first because it selects the word, so openUrlAt gets the cursor as the double
    // click left it. doubleClicked follows whether or not links are tried.
    QTextEdit::mouseDoubleClickEvent(event);
    if (!m_noLinkOnDoubleClick)
        openUrlAt(parentQuillhall(this), QTextEdit::textCursor());
    emit doubleClicked();
}
