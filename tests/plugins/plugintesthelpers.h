#pragma once

// What the plug-in tests share: a document with the kinds of theme a run
// meets (plain, rich, HTML and table texts, a mark with a link, a closed
// encrypted branch and the Trash), the main window and the editor as a run
// sees them, and the records of a branch in the saved data file.

#include "branchtesthelpers.h"
#include "datafiletesthelpers.h"

#include "plugin.h"
#include "pluginrun.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QStringList>
#include <QWidget>

namespace PluginTest {

// A character beyond the first plane: two UTF-16 units.
inline QString emoji()
{
    return QString::fromUcs4(U"\U0001F600");
}

// The paragraphs of a rich text, each as its plain text.
inline QStringList paragraphs(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    return texts;
}

// The plug-in of the registry with that object name.
inline Plugin *plugin(const char *objectName)
{
    createPlugins();
    for (int i = 0; i < pluginTableSize(); ++i) {
        if (pluginAt(i)->objectName() == QLatin1String(objectName))
            return pluginAt(i);
    }
    qFatal("no plug-in %s", objectName);
    return nullptr;
}

inline int indexOf(const char *objectName)
{
    for (int i = 0; i < pluginTableSize(); ++i) {
        if (pluginAt(i) == plugin(objectName))
            return i;
    }
    return -1;
}

// A plain editor as a run sees it: a text, a selection from anchor to cursor.
class FakeEditor : public PluginEditor
{
public:
    explicit FakeEditor(const QString &initial = QString())
        : content(initial)
        , anchor(initial.size())
        , cursor(initial.size())
    {
    }
    QString text() const override { return content; }
    QString selectedHtml() const override { return content.mid(selectionStart(), selectionEnd() - selectionStart()); }
    void selectAll() override
    {
        anchor = 0;
        cursor = content.size();
    }
    bool replaceSelectionHtml(const QString &replacement) override
    {
        if (anchor == cursor)
            return false;
        const int start = selectionStart();
        content.replace(start, selectionEnd() - start, replacement);
        anchor = cursor = start + replacement.size();
        ++edits;
        return true;
    }
    int cursorPosition() const override { return cursor; }
    int selectionStart() const override { return qMin(anchor, cursor); }
    int selectionEnd() const { return qMax(anchor, cursor); }
    void setCursorPosition(int position) override { anchor = cursor = position; }
    void select(int from, int to)
    {
        anchor = from;
        cursor = to;
    }

    QString content;
    int anchor;
    int cursor;
    int edits = 0;
};

// The main window as a run sees it, with a log of what the run asked of it.
class FakeRunWindow : public PluginRunWindow
{
public:
    explicit FakeRunWindow(QuillData *document)
        : doc(document)
    {
    }
    QWidget *pluginWindow() override { return &widget; }
    QuillData *lockDocument() override
    {
        ++lockDepth;
        return doc;
    }
    void unlockDocument() override { --lockDepth; }
    QuillItem *currentTheme() override { return current; }
    PluginEditor *currentEditor() override { return editor; }
    void storeMainText() override
    {
        calls.append(QStringLiteral("store"));
        if (editor && current)
            doc->setDescription(current, editor->text(), true);
    }
    void showDescription() override { calls.append(QStringLiteral("show")); }
    void treeDataModified() override { calls.append(QStringLiteral("modified")); }
    void setCurrentTheme(QuillItem *theme) override
    {
        calls.append(QStringLiteral("current"));
        current = theme;
    }
    void closeItemNameEditBox() override { calls.append(QStringLiteral("closeName")); }

    QWidget widget;
    QuillData *doc;
    QuillItem *current = nullptr;
    FakeEditor *editor = nullptr;
    QStringList calls;
    int lockDepth = 0;
};

using DataFileTest::appendTextTheme;

// A document of a main window:
//   Notes "wORD one\ntwo" (Zeta, alpha(Grand), Rich, Link to mark, Beta)
//   Mark "mark text" (Under mark)
//   Secret, closed with the password "pw" (Hidden(Deep))
//   Trash (Deleted a, Deleted b)
// with nothing in the undo history.
struct Fixture
{
    Fixture()
    {
        QuillData &d = *doc;
        notes = appendTextTheme(d, d.root(), QStringLiteral("Notes"), QStringLiteral("wORD one\ntwo"));
        zeta = appendTextTheme(d, notes, QStringLiteral("Zeta"), QStringLiteral("zZ"));
        alpha = appendTextTheme(d, notes, QStringLiteral("alpha"), QStringLiteral("aBc"));
        grand = appendTextTheme(d, alpha, QStringLiteral("Grand"), QStringLiteral("gRAND"));
        rich = appendTextTheme(d, notes, QStringLiteral("Rich"), QStringLiteral("<p>Hello  <b>World</b></p>"), TextRich);
        link = appendTextTheme(d, notes, QStringLiteral("Link to mark"), QString());
        beta = appendTextTheme(d, notes, QStringLiteral("Beta"), QStringLiteral("bEtA"));
        mark = appendTextTheme(d, d.root(), QStringLiteral("Mark"), QStringLiteral("mark text"));
        underMark = appendTextTheme(d, mark, QStringLiteral("Under mark"), QStringLiteral("uNDER"));
        DocTest::registerAs(d, mark, 1);
        DocTest::registerAs(d, link, -1);
        secret = appendTextTheme(d, d.root(), QStringLiteral("Secret"), QStringLiteral("SECRET root"));
        QuillItem *hidden = appendTextTheme(d, secret, QStringLiteral("Hidden"), QStringLiteral("hidden TEXT"));
        appendTextTheme(d, hidden, QStringLiteral("Deep"), QStringLiteral("deep"));
        d.createTrash();
        trash = d.trashItem();
        appendTextTheme(d, trash, QStringLiteral("Deleted a"), QStringLiteral("dELETED"));
        appendTextTheme(d, trash, QStringLiteral("Deleted b"), QStringLiteral("dELETED"));
        DataFileTest::closeWithPassword(d, secret, QStringLiteral("pw"));
        d.setUndoRedoEnabled(true);
        d.undoRedo()->clear();
    }

    QuillData &operator*() const { return *doc; }
    QuillData *operator->() const { return doc.operator->(); }

    DataFileTest::Document doc{DataFileTest::Kind::OfWindow};
    QuillItem *notes = nullptr;
    QuillItem *zeta = nullptr;
    QuillItem *alpha = nullptr;
    QuillItem *grand = nullptr;
    QuillItem *rich = nullptr;
    QuillItem *link = nullptr;
    QuillItem *beta = nullptr;
    QuillItem *mark = nullptr;
    QuillItem *underMark = nullptr;
    QuillItem *secret = nullptr;
    QuillItem *trash = nullptr;
};

// The records of the branch of the theme with that name in saved data-file
// bytes: its tag line, its text and the records of all its descendants.
inline QByteArray branchRecords(const QByteArray &saved, const QString &name)
{
    static const QRegularExpression tagLine(QStringLiteral("^<!--(\\d+)[^\\n]*-->(.*)$"));
    const QList<QByteArray> lines = saved.split('\n');
    QByteArray result;
    int level = -1;
    for (const QByteArray &line : lines) {
        // The header lines and the CRC line belong to no theme.
        if (line.startsWith("<!--|")) {
            if (level >= 0)
                break;
            continue;
        }
        const QRegularExpressionMatch match = tagLine.match(QString::fromUtf8(line));
        if (match.hasMatch() && level >= 0 && match.captured(1).toInt() <= level)
            break;
        if (match.hasMatch() && level < 0 && match.captured(2) == name)
            level = match.captured(1).toInt();
        if (level >= 0)
            result += line + '\n';
    }
    return result;
}

} // namespace PluginTest
