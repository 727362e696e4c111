/*
 * Gives find and replace and the plug-ins one view of whichever page the editor stack shows. Each
 * call asks the stack again, so the same object stays usable when the page changes. Text pages go
 * through cursor() and setCursor(): a copy of the text cursor is fetched, changed and put back.
 * Where there is no text cursor, the position comes from the table object and the selection is
 * empty.
 */
#pragma once

// The shown text of a main window's editor stack as find and replace and the
// plug-ins see it.

#include "descriptionstackedwidget.h"
#include "findwindow.h"
#include "pluginrun.h"
#include "quillhall.h"
#include "tabletableobject.h"
#include "textbrowser.h"
#include "texteditwrapper.h"

#include <QTextCursor>

// The selection as plain text, paragraph breaks as line feeds.
inline QString plainSelection(const QTextCursor &cursor)
{
    QString text = cursor.selectedText();
    // QTextCursor marks breaks with U+2029 and U+2028. Each becomes exactly one line feed, so the
    // text keeps its length and offsets into it still match the document.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

class Quillhall::StackTextPane : public FindTextPane, public PluginEditor
{
public:
    explicit StackTextPane(DescriptionStackedWidget *stack)
        : m_stack(stack)
    {
    }

    // The cursor of the shown plain or rich editor or of the browser; none for the table.
    bool cursor(QTextCursor &out) const
    {
        if (TextEditWrapper *wrapper = m_stack->currentTextEditWrapper()) {
            out = wrapper->textCursor();
            return true;
        }
        if (m_stack->isTextBrowserShown()) {
            out = m_stack->textBrowser()->textCursor();
            return true;
        }
        // The out argument is left untouched here, so callers must test the result before they use
        // the cursor.
        return false;
    }
    // QTextCursor is handed out as a copy: a change to it shows only after it is set again here.
    void setCursor(const QTextCursor &cursor)
    {
        if (TextEditWrapper *wrapper = m_stack->currentTextEditWrapper())
            wrapper->setTextCursor(cursor);
        else if (m_stack->isTextBrowserShown())
            m_stack->textBrowser()->setTextCursor(cursor);
    }

    // FindTextPane
    int page() const override { return m_stack->currentDescriptionBox(); }
    int cursorPosition() const override
    {
        QTextCursor c;
        if (cursor(c))
            return c.position();
        return m_stack->isTableAsRowShown() ? m_stack->tableObject()->cursorPosition() : 0;
    }
    void setCursorPosition(int position) override { m_stack->setCursorPosition(position); }
    void moveCursorToEdge(bool end) override
    {
        QTextCursor c;
        if (cursor(c)) {
            // The default move mode takes the anchor along, so a selection is dropped as well.
            c.movePosition(end ? QTextCursor::End : QTextCursor::Start);
            setCursor(c);
        } else if (!end) {
            // Without a text cursor only the start can be reached, as position 0.
            m_stack->setCursorPosition(0);
        }
    }
    int selectionStart() const override
    {
        QTextCursor c;
        return cursor(c) ? c.selectionStart() : cursorPosition();
    }
    QString selectedText() const override
    {
        QTextCursor c;
        return cursor(c) ? plainSelection(c) : QString();
    }
    void clearSelection() override
    {
        QTextCursor c;
        if (cursor(c)) {
            // The position stays where it was; only the anchor is moved to it.
            c.clearSelection();
            setCursor(c);
        }
    }
    bool replaceSelection(const QString &text) override
    {
        TextEditWrapper *wrapper = m_stack->currentTextEditWrapper();
        // No wrapper means no editable text, and the caller gets false.
        return wrapper && wrapper->replaceSelection(text);
    }
    void selectFoundText(int position, int length, int count, int findFlags, const QString &text) override
    {
        m_stack->selectFoundText(position, length, count, findFlags, text);
    }

    // PluginEditor: only over the plain and the rich editor.
    QString text() const override { return wrapper()->text(); }
    QString selectedHtml() const override { return wrapper()->selectedHtml(); }
    void selectAll() override { wrapper()->selectAll(); }
    bool replaceSelectionHtml(const QString &text) override { return wrapper()->replaceSelectionHtml(text); }
    // cursorPosition, selectionStart and setCursorPosition serve both.

    TextEditWrapper *wrapper() const { return m_stack->currentTextEditWrapper(); }

private:
    // Not owned; the stack must outlive this object.
    DescriptionStackedWidget *m_stack;
};

