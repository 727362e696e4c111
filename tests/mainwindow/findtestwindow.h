#pragma once

// A main window and the editor of its current theme as find and replace over
// the tree sees them, over real text widgets; the find tests and the find
// benchmark use them.

#include "finddialog.h"
#include "findreplace.h"
#include "findwindow.h"
#include "quilldata.h"
#include "quillitem.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QWidget>

#include <functional>

namespace FindTest {

// The path of names below the root; "" for the root.
inline QString pathOf(const QuillItem *theme)
{
    QStringList names;
    for (; theme && theme->parent(); theme = theme->parent())
        names.prepend(theme->getText(QuillItem::colName));
    return names.join(QLatin1Char('/'));
}

// The plain, HTML, rich and table pages of the editor stack as the search
// drives them: the plain page selects by position, the rich and HTML pages
// find the text from their cursor, the table selects a range of its text.
class FakePane : public FindTextPane
{
public:
    int page() const override { return shownPage; }
    int cursorPosition() const override
    {
        switch (shownPage) {
        case PlainPage:
            return plain.textCursor().position();
        case TablePage:
            return tableCursor;
        default:
            return rich.textCursor().position();
        }
    }
    void setCursorPosition(int position) override
    {
        if (shownPage == TablePage) {
            tableAnchor = tableCursor = position;
            return;
        }
        QTextCursor cursor = textCursor();
        cursor.setPosition(qBound(0, position, cursor.document()->characterCount() - 1));
        setTextCursor(cursor);
    }
    void moveCursorToEdge(bool end) override
    {
        QTextCursor cursor = textCursor();
        cursor.movePosition(end ? QTextCursor::End : QTextCursor::Start);
        setTextCursor(cursor);
    }
    int selectionStart() const override
    {
        return shownPage == TablePage ? qMin(tableAnchor, tableCursor) : textCursor().selectionStart();
    }
    QString selectedText() const override
    {
        if (shownPage == TablePage)
            return table.mid(selectionStart(), qAbs(tableCursor - tableAnchor));
        return textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    void clearSelection() override
    {
        if (shownPage == TablePage) {
            tableAnchor = tableCursor;
            return;
        }
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    bool replaceSelection(const QString &text) override
    {
        if (shownPage == TablePage || shownPage == HtmlPage)
            return false;
        QTextCursor cursor = textCursor();
        if (!cursor.hasSelection())
            return false;
        cursor.insertText(text);
        setTextCursor(cursor);
        return true;
    }
    void selectFoundText(int position, int length, int count, int findFlags, const QString &text) override
    {
        if (shownPage == TablePage) {
            tableAnchor = position;
            tableCursor = position + length;
            return;
        }
        if (shownPage == PlainPage) {
            QTextCursor cursor = plain.textCursor();
            cursor.setPosition(position);
            cursor.setPosition(position + length, QTextCursor::KeepAnchor);
            plain.setTextCursor(cursor);
            return;
        }
        for (int i = 0; i < count; ++i)
            rich.find(text, QTextDocument::FindFlags(findFlags));
    }

    QTextCursor textCursor() const { return shownPage == PlainPage ? plain.textCursor() : rich.textCursor(); }
    void setTextCursor(const QTextCursor &cursor)
    {
        if (shownPage == PlainPage)
            plain.setTextCursor(cursor);
        else
            rich.setTextCursor(cursor);
    }
    // The text as the editor would store it; null when it was not changed.
    QString changedText() const
    {
        switch (shownPage) {
        case PlainPage:
            return plain.document()->isModified() ? plain.toPlainText() : QString();
        case RichPage:
            return rich.document()->isModified() ? rich.toHtml() : QString();
        default:
            return QString();
        }
    }
    void show(int kind, const QString &text)
    {
        switch (kind) {
        case TextRich:
            shownPage = RichPage;
            rich.setReadOnly(false);
            rich.setHtml(text);
            break;
        case TextHtml:
            shownPage = HtmlPage;
            rich.setReadOnly(true);
            rich.setHtml(text);
            break;
        case TextTable:
            shownPage = TablePage;
            table = text;
            tableAnchor = tableCursor = 0;
            break;
        default:
            shownPage = PlainPage;
            plain.setPlainText(text);
            break;
        }
        plain.document()->setModified(false);
        rich.document()->setModified(false);
    }

    int shownPage = PlainPage;
    QPlainTextEdit plain;
    QTextEdit rich;
    QString table;
    int tableAnchor = 0;
    int tableCursor = 0;
};

// The window: its current theme shown in the page of its kind and stored
// back when changed, a find dialog of its own, and a record of what the
// search asked of it.
class FakeFindWindow : public QWidget, public FindWindow
{
public:
    explicit FakeFindWindow(QuillData *document)
        : doc(document)
        , search(*this)
    {
        search.setDocument(document);
        search.setEventInterval(0);
    }

    // Connects the dialog to the window's slots, where it has them.
    virtual void connectDialog(FindDialog *) {}

    QWidget *findWindowWidget() override { return this; }
    Settings *windowSettings() override { return nullptr; }
    FindDialog *findDialog(bool create) override
    {
        if (!dialog && create) {
            dialog = new FindDialog(nullptr, false, this);
            connectDialog(dialog);
        }
        return dialog;
    }
    QuillData *lockDocument() override
    {
        ++lockDepth;
        return doc;
    }
    void unlockDocument() override { --lockDepth; }
    QuillItem *currentTheme() override { return current; }
    void setCurrentTheme(QuillItem *theme) override
    {
        storeMainText();
        current = theme;
        showDescription();
    }
    void markTheme(QuillItem *theme) override { marked.append(theme); }
    void closeItemNameEditBox() override
    {
        ++eventRounds;
        if (duringEvents)
            duringEvents(eventRounds);
    }
    void editThemeName(QuillItem *theme, int position, int length, bool open) override
    {
        nameEdit = QStringLiteral("%1 %2 %3 %4")
                       .arg(pathOf(theme))
                       .arg(position)
                       .arg(length)
                       .arg(open ? QStringLiteral("open") : QStringLiteral("kept"));
    }
    void focusTree() override { focus = QStringLiteral("tree"); }
    void focusEditor() override { focus = QStringLiteral("editor"); }
    FindTextPane *textPane() override { return current ? &pane : nullptr; }
    void storeMainText() override
    {
        const QString text = current ? pane.changedText() : QString();
        if (!text.isNull())
            doc->setDescription(current, text, true);
    }
    void storeCurrentDescription() override { storeMainText(); }
    void showDescription() override
    {
        if (current)
            pane.show(doc->getThemeType(current), doc->getDescription(current, false));
    }
    void treeDataModified() override { ++modifiedCalls; }
    bool isBusy() const override { return busy; }
    void setBusy(bool on) override { busy = on; }
    QProgressBar *progressBar() const override { return const_cast<QProgressBar *>(&progress); }
    void showProgress() override { progressShown = true; }
    void hideProgress() override { progressShown = false; }

    // A tree command as the window runs it: refused while busy.
    bool deleteForeverCommand(QuillItem *theme)
    {
        if (busy)
            return false;
        return doc->deleteForever(theme, true);
    }

    QuillData *doc;
    FindReplace search;
    FakePane pane;
    QPointer<FindDialog> dialog;
    QuillItem *current = nullptr;
    QList<QuillItem *> marked;
    QString nameEdit;
    QString focus;
    QProgressBar progress;
    bool progressShown = false;
    bool busy = false;
    int lockDepth = 0;
    int modifiedCalls = 0;
    int eventRounds = 0;
    // Runs after each round of events the search lets the window handle.
    std::function<void(int round)> duringEvents;
};

} // namespace FindTest
