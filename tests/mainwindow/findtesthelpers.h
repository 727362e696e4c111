#pragma once

// What the find and replace tests share: the editor of the current theme as
// the search sees it, over real text widgets, and a small document with every
// kind of theme a search meets.

#include "../document/datafiletesthelpers.h"

#include "finddialog.h"
#include "findwindow.h"
#include "logdialog.h"
#include "richtexteditbase.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>

namespace FindTest {

// The lines of the find log window, shown or still waiting, as the window
// shows them: a run of blanks and tabs as one blank.
inline QStringList logLines(FindDialog *dialog)
{
    LogDialog *log = dialog->logDialog();
    QString text = log->editBox()->toPlainText();
    if (log->pendingCount() > 0) {
        QTextDocument pending;
        pending.setHtml(log->pendingText());
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += pending.toPlainText();
    }
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.simplified();
    return lines;
}

inline QStringList simplified(QStringList lines)
{
    for (QString &line : lines)
        line = line.simplified();
    return lines;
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
        ++selections;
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
    int selections = 0;
};

// The themes a search meets, below the root in this order:
//   Trash (Deleted alpha "alpha deleted")
//   Notes "Alpha beta\nalpha gamma" (Sub note "no match, banana")
//   Rich (rich) "alpha one" / "two alpha" in two paragraphs
//   Page (HTML) "alpha page"
//   Table (table) "alpha\tx\ny\talpha"
//   Mark "mark alpha", a mark with two links
//   Links "" (Link alpha, Link two: links to Mark)
//   Äpfel "äpfel und Äpfel"
//   Secret, closed with the password "pw" (Hidden "alpha hidden")
// with nothing in the undo history.
struct Fixture
{
    Fixture()
    {
        using DataFileTest::appendTextTheme;
        QuillData &d = *doc;
        QuillItem *root = d.root();
        notes = appendTextTheme(d, root, QStringLiteral("Notes"), QStringLiteral("Alpha beta\nalpha gamma"));
        subNote = appendTextTheme(d, notes, QStringLiteral("Sub note"), QStringLiteral("no match, banana"));
        rich = appendTextTheme(d, root, QStringLiteral("Rich"), QStringLiteral("<p>alpha one</p><p>two alpha</p>"), TextRich);
        page = appendTextTheme(d, root, QStringLiteral("Page"), QStringLiteral("<html><body><p>alpha page</p></body></html>"),
                   TextHtml);
        table = appendTextTheme(d, root, QStringLiteral("Table"), QStringLiteral("alpha\tx\ny\talpha"), TextTable);
        table->setTableColumnsWidth({-1, -1});
        mark = appendTextTheme(d, root, QStringLiteral("Mark"), QStringLiteral("mark alpha"));
        links = appendTextTheme(d, root, QStringLiteral("Links"), QString());
        linkOne = appendTextTheme(d, links, QStringLiteral("Link alpha"), QString());
        linkTwo = appendTextTheme(d, links, QStringLiteral("Link two"), QString());
        DocTest::registerAs(d, mark, 1);
        DocTest::registerAs(d, linkOne, -1);
        DocTest::registerAs(d, linkTwo, -1);
        apfel = appendTextTheme(d, root, QString::fromUtf8("\xc3\x84pfel"), QString::fromUtf8("\xc3\xa4pfel und \xc3\x84pfel"));
        secret = appendTextTheme(d, root, QStringLiteral("Secret"), QString());
        appendTextTheme(d, secret, QStringLiteral("Hidden"), QStringLiteral("alpha hidden"));
        d.createTrash();
        trash = d.trashItem();
        deleted = appendTextTheme(d, trash, QStringLiteral("Deleted alpha"), QStringLiteral("alpha deleted"));
        DataFileTest::closeWithPassword(d, secret, QStringLiteral("pw"));
        d.setUndoRedoEnabled(true);
        d.undoRedo()->clear();
    }

    QuillData &operator*() const { return *doc; }
    QuillData *operator->() const { return doc.operator->(); }

    // The theme at the path of names below the root, "Links/Link two".
    QuillItem *theme(const QString &path) const
    {
        QuillItem *found = doc->root();
        for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            QuillItem *child = found->firstChild();
            while (child && child->getText(QuillItem::colName) != name)
                child = child->nextSibling();
            if (!child)
                return nullptr;
            found = child;
        }
        return found;
    }
    // The path of names below the root; "" for the root.
    static QString pathOf(const QuillItem *theme)
    {
        QStringList names;
        for (; theme && theme->parent(); theme = theme->parent())
            names.prepend(theme->getText(QuillItem::colName));
        return names.join(QLatin1Char('/'));
    }

    DataFileTest::Document doc{DataFileTest::Kind::OfWindow};
    QuillItem *notes = nullptr;
    QuillItem *subNote = nullptr;
    QuillItem *rich = nullptr;
    QuillItem *page = nullptr;
    QuillItem *table = nullptr;
    QuillItem *mark = nullptr;
    QuillItem *links = nullptr;
    QuillItem *linkOne = nullptr;
    QuillItem *linkTwo = nullptr;
    QuillItem *apfel = nullptr;
    QuillItem *secret = nullptr;
    QuillItem *trash = nullptr;
    QuillItem *deleted = nullptr;
};

} // namespace FindTest
