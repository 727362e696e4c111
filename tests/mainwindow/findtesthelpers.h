#pragma once

// What the find and replace tests share: the window and the editor as the
// search sees them, the lines of the find log, and a small document with
// every kind of theme a search meets.

#include "../document/datafiletesthelpers.h"

#include "findtestwindow.h"

#include "finddialog.h"
#include "logdialog.h"
#include "richtexteditbase.h"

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
        rich = appendTextTheme(d, root, QStringLiteral("Rich"), QStringLiteral("<p>alpha one</p><p>two alpha</p>"),
                               TextRich);
        page = appendTextTheme(d, root, QStringLiteral("Page"),
                               QStringLiteral("<html><body><p>alpha page</p></body></html>"), TextHtml);
        table = appendTextTheme(d, root, QStringLiteral("Table"), QStringLiteral("alpha\tx\ny\talpha"), TextTable);
        table->setTableColumnsWidth({-1, -1});
        mark = appendTextTheme(d, root, QStringLiteral("Mark"), QStringLiteral("mark alpha"));
        links = appendTextTheme(d, root, QStringLiteral("Links"), QString());
        linkOne = appendTextTheme(d, links, QStringLiteral("Link alpha"), QString());
        linkTwo = appendTextTheme(d, links, QStringLiteral("Link two"), QString());
        DocTest::registerAs(d, mark, 1);
        DocTest::registerAs(d, linkOne, -1);
        DocTest::registerAs(d, linkTwo, -1);
        apfel = appendTextTheme(d, root, QString::fromUtf8("\xc3\x84pfel"),
                                QString::fromUtf8("\xc3\xa4pfel und \xc3\x84pfel"));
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
