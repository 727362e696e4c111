#pragma once

// One interface over the program's text editors, so that the editor stack,
// the main window, the Leaf windows and the spelling window can work on "the
// editor" without knowing its kind. A wrapper creates its editor, shows it
// under the editor's toolbar on a page of its own, and deletes the editor
// with itself. What an editor does not support gives a neutral value and
// changes nothing.

#include "correctedrichtextedit.h"
#include "correctedtextedit.h"
#include "links.h"
#include "qmrtoolbar.h"
#include "widgetandtoolbar.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

class Settings;

class TextEditWrapper : public QObject
{
    Q_OBJECT
public:
    // With both an editor and a toolbar the page holds them; else there is none.
    explicit TextEditWrapper(QWidget *parent = nullptr, QWidget *editor = nullptr, QWidget *toolbar = nullptr);
    ~TextEditWrapper() override;

    // The editor widget.
    virtual QWidget *textEdit() const;
    // What a stack shows: the page when there is one, else the editor.
    virtual QWidget *widget() const;
    // Both are remembered while a text waits to be shown.
    virtual void setScrollPosition(int value);
    virtual void setCursorPosition(int position);
    // The plain text of the plain editor, the stored HTML of the rich one;
    // the waiting text while one waits.
    virtual QString text() const;
    // 0 never defers a long text.
    virtual void setWaitingTime(int milliseconds);
    virtual bool isModified() const;
    // 0 while a text waits.
    virtual int cursorBlockNumber() const;
    virtual int cursorPositionInBlock() const;
    virtual bool isCursorMoved() const;
    virtual bool isTouched() const;
    virtual bool isTextModified() const;
    virtual bool isWaitingText() const;
    // Shows a waiting text first.
    virtual QTextCursor textCursor();
    virtual void setTextCursor(const QTextCursor &cursor);
    virtual void setModified(bool modified);
    virtual QRect editorGeometry() const;
    virtual void replaceTextCursor(const QTextCursor &cursor);
    // The selection as plain text, paragraphs separated by line feeds.
    virtual QString selectedText();
    // The selection as HTML; the plain editor's plain selection.
    virtual QString selectedHtml();
    virtual void ensureCursorVisible();
    // The selection replaced as the user's edit; false, and nothing changes,
    // without one. The HTML form inserts rich text into the rich editor.
    virtual bool replaceSelection(const QString &text);
    virtual bool replaceSelectionHtml(const QString &text);
    virtual int scrollPosition() const;

    // A page for the editor under the toolbar, replacing an earlier one;
    // nothing unless both are given. A null parent is the editor's own.
    void setToolbar(QWidget *editor, QWidget *toolbar, QWidget *parent);
    WidgetAndToolbar *page() const { return m_page; }

public slots:
    virtual void setReadOnly(bool readOnly);
    virtual void setOldStyleReadOnly(bool readOnly);
    virtual void clear();
    virtual void append(const QString &text);
    virtual void insert(const QString &text);
    // internal: put the text in at once, never after the wait.
    virtual void setText(const QString &text, bool internal);
    // setText(text, false); the spelling window's editor shows it at once.
    virtual void setText(const QString &text);
    virtual void toggleLineWrap();
    virtual void setLineWrap(bool wrap);
    virtual void ensureTextVisible();
    virtual void selectAll();
    virtual void copy();
    virtual void cut();
    virtual void paste();
    void needTextChanged();

signals:
    // The user changed the text; texts put in by the program never emit it.
    void textChanged();

private:
    QPointer<WidgetAndToolbar> m_page;
};

// What the plain and the rich wrapper share: every operation goes to the
// editor of the same name.
template <typename Editor>
class EditorWrapper : public TextEditWrapper
{
public:
    ~EditorWrapper() override { delete m_editor.data(); }

    Editor *editor() const { return m_editor; }

    QWidget *textEdit() const override { return m_editor; }
    void setScrollPosition(int value) override { m_editor->setScrollPosition(value); }
    void setCursorPosition(int position) override { m_editor->setCursorPosition(position); }
    QString text() const override { return m_editor->text(); }
    void setWaitingTime(int milliseconds) override { m_editor->setWaitingTime(milliseconds); }
    bool isModified() const override { return m_editor->isModified(); }
    int cursorBlockNumber() const override { return m_editor->cursorBlockNumber(); }
    int cursorPositionInBlock() const override { return m_editor->cursorPositionInBlock(); }
    bool isCursorMoved() const override { return m_editor->isCursorMoved(); }
    bool isTouched() const override { return m_editor->isTouched(); }
    bool isTextModified() const override { return isModified(); }
    bool isWaitingText() const override { return m_editor->isWaitingText(); }
    QTextCursor textCursor() override { return m_editor->textCursor(); }
    void setTextCursor(const QTextCursor &cursor) override { m_editor->setTextCursor(cursor); }
    void setModified(bool modified) override { m_editor->setModified(modified); }
    QRect editorGeometry() const override { return m_editor->geometry(); }
    void replaceTextCursor(const QTextCursor &cursor) override { setTextCursor(cursor); }
    QString selectedText() override { return m_editor->selectedText(); }
    QString selectedHtml() override { return m_editor->selectedText(); }
    bool replaceSelection(const QString &text) override { return m_editor->replaceSelection(text); }
    bool replaceSelectionHtml(const QString &text) override { return m_editor->replaceSelection(text); }
    int scrollPosition() const override { return m_editor->scrollPosition(); }

    void setReadOnly(bool readOnly) override { m_editor->setReadOnly(readOnly); }
    void setOldStyleReadOnly(bool readOnly) override { m_editor->setOldStyleReadOnly(readOnly); }
    void clear() override { m_editor->clear(); }
    void append(const QString &text) override { m_editor->append(text); }
    void insert(const QString &text) override { m_editor->insert(text); }
    using TextEditWrapper::setText;
    void setText(const QString &text, bool internal) override { m_editor->setText(text, internal); }
    void toggleLineWrap() override { m_editor->toggleLineWrap(); }
    void setLineWrap(bool wrap) override { m_editor->setLineWrap(wrap); }
    // The editor shows a waiting text at once.
    void ensureTextVisible() override { m_editor->ensureTextVisible(); }
    void selectAll() override { m_editor->selectAll(); }
    void copy() override { m_editor->copy(); }
    void cut() override { m_editor->cut(); }
    void paste() override { m_editor->paste(); }

    // Only while the editor has the keyboard focus.
    void undo()
    {
        if (m_editor->hasFocus())
            m_editor->undo();
    }
    void redo()
    {
        if (m_editor->hasFocus())
            m_editor->redo();
    }
    void setSettings(Settings *settings) { m_editor->setSettings(settings); }
    void setFont(const QFont &font) { m_editor->setFont(font); }
    // In tenths of the line height.
    void setTabStopWidth(int tenths) { setEditorTabStop(m_editor, tenths); }

protected:
    // The wrapper takes the editor: it shows it on a page under its toolbar
    // when it has one, and deletes it with itself.
    void takeEditor(Editor *editor)
    {
        m_editor = editor;
        setToolbar(editor, editor->toolBar(), nullptr);
    }

    QPointer<Editor> m_editor;
};

class PlainTextEditWrapper : public EditorWrapper<CorrectedTextEdit>
{
    Q_OBJECT
public:
    PlainTextEditWrapper(QWidget *parent, const char *name, QObject *owner);

    // Selects length characters from the position and shows them; the
    // result is whether the whole length could be selected.
    bool selectRange(int position, int length);
};

class RichTextEditWrapper : public EditorWrapper<CorrectedRichTextEdit>
{
    Q_OBJECT
public:
    // waitingTime: the editor's first waiting time. The editor's commands are unlocked.
    RichTextEditWrapper(QWidget *parent, const char *name, int waitingTime, QObject *owner);

    QString selectedHtml() override;
    void ensureCursorVisible() override;
    bool replaceSelectionHtml(const QString &text) override;

    // The count-th occurrence from the cursor on, shown; false for count 0.
    bool findText(const QString &text, int count, int findFlags);
    // Plain text as HTML paragraphs, as the rich editor converts it.
    QString plainTextToHtml(const QString &text) const;

public slots:
    void pastePlain();
    void pastePlainAsHtml();
};

// The rich editor of the spelling window: it shows texts and takes nothing
// else; its commands stay locked.
class SpellTextEditWrapper : public TextEditWrapper
{
    Q_OBJECT
public:
    SpellTextEditWrapper(QWidget *parent, const char *name);
    ~SpellTextEditWrapper() override;

    CorrectedRichTextEdit *editor() const { return m_editor; }
    // Marks the words of the text the dictionaries of its combo do not know.
    void spellAllWords();

    QString text() const override;
    QTextCursor textCursor() override;
    QRect editorGeometry() const override;

    using TextEditWrapper::setText;
    void setText(const QString &text, bool internal) override;
    void setText(const QString &text) override;
    void toggleLineWrap() override;
    void setLineWrap(bool wrap) override;

private:
    QPointer<CorrectedRichTextEdit> m_editor;
};
