#pragma once

// What the tests of the tree commands share: the key commands registered as
// at start-up (with the main window's commands that the view's menus offer),
// a small fixture document, a one-line picture of its tree, and steps written
// as text ("Copy@a2", "undo", "type:new name") run against a view.

#include "qmrtest.h"
#include "treeviewtesthelpers.h"

#include "keyaction.h"
#include "nameeditor.h"
#include "qmraction.h"
#include "settingid.h"
#include "treekeyactions.h"
#include "undoredo.h"

#include <QAction>
#include <QFocusEvent>
#include <QStringList>

namespace TreeTest {

// The main window's commands of the context menu, with the keys it gives them.
inline void registerMainWindowMenuCommands()
{
    const struct
    {
        const char *name;
        const char *key;
    } commands[] = {
        {"ClearTrashTheme", "Ctrl+Shift+C"}, {"SetAsPlainText", "Ctrl+Alt+P"}, {"ThemeAsRichText", "Ctrl+Alt+R"},
        {"SetAsHTMLText", "Ctrl+Alt+H"},     {"ThemeAsTable", "Ctrl+Alt+T"},   {"SaveBranchOrdinar", "Ctrl+B"},
        {"SaveBranchForRelease", "Ctrl+Alt+B"}, {"SaveOnlyDescription", "Ctrl+Shift+B"},
        {"SaveBranchWithResolveLinks", nullptr}, {"ViewWholeBranch", "Ctrl+W"},
        {"CopyWholeBranchAsCppFunctionToClipboard", nullptr},
    };
    for (const auto &command : commands) {
        QList<QKeySequence> keys;
        if (command.key)
            keys.append(QKeySequence::fromString(QLatin1String(command.key), QKeySequence::PortableText));
        KeyAction::addKeyAction(QLatin1String(command.name), QLatin1String(command.name), keys, kacMainWindow,
                                kagTree, true);
    }
}

// Once per test program.
inline void registerTreeCommands()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    ComponentKeyActionRegistrations components;
    components.treeView = registerLinkListViewKeyActions;
    components.treeWidget = registerTreeWidgetKeyActions;
    setComponentKeyActionRegistrations(components);
    registerAllKeyActions();
    registerMainWindowMenuCommands();
}

// The tree as one line: "Trash,A(a1,a2),B"; an unnamed theme is "_".
inline QString shape(const QuillItem *theme)
{
    QStringList parts;
    for (const QuillItem *child = theme->firstChild(); child; child = child->nextSibling()) {
        QString part = DocTest::name(child);
        if (part.isEmpty())
            part = QStringLiteral("_");
        if (child->firstChild())
            part += QLatin1Char('(') + shape(child) + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QLatin1Char(','));
}

// Root: Trash, A (a1, a2, a3), B (b1; the mark of L), C (L), D.
struct CommandFixture : TreeFixture
{
    CommandFixture()
        : TreeFixture(false)
    {
        settings.setIValue(sidDescriptionWaitingTime, 0);
        QuillItem *a = add(doc.root(), QStringLiteral("A"), QStringLiteral("text of A"));
        add(a, QStringLiteral("a1"), QStringLiteral("one"));
        add(a, QStringLiteral("a2"), QStringLiteral("two"));
        add(a, QStringLiteral("a3"));
        QuillItem *b = add(doc.root(), QStringLiteral("B"), QStringLiteral("text of B"));
        add(b, QStringLiteral("b1"));
        QuillItem *c = add(doc.root(), QStringLiteral("C"));
        QuillItem *link = add(c, QStringLiteral("L"));
        add(doc.root(), QStringLiteral("D"));
        DocTest::registerAs(doc, b, 1);
        DocTest::registerAs(doc, link, -1);
        makeView();
        show();
    }

    // "<root>" names the root theme.
    QuillItem *find(const QString &themeName)
    {
        return themeName == QLatin1String("<root>") ? doc.root() : TreeFixture::find(themeName);
    }
    QString tree() { return shape(doc.root()); }
    QString registry() { return DocTest::dumpRegistry(doc.storage()); }
    QAction *action(const QString &command) { return view->commandAction(command); }
    // Makes the theme current; false when it has no row.
    bool select(const QString &themeName)
    {
        QuillItem *theme = find(themeName);
        return theme && view->setCurrentItem(view->validateItem(theme, LinkListView::MakeRow));
    }
    QString currentName() { return DocTest::name(view->currentTheme()); }
    QStringList boxTexts()
    {
        QStringList texts;
        for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
            texts.append(box.text);
        return texts;
    }

    // Steps separated by blanks:
    //   Command@theme  makes the theme current and triggers the view's action
    //   Command        triggers the action on the current theme
    //   yes, no        the answer to the next question
    //   type:text      replaces the rename box's text ("+" stands for a blank)
    //   return, focusOut   end the rename by the key or by losing the focus
    //   undo, redo, back, forward   the view's undo and redo and the history steps
    //   clearHistory   the undo history goes, freeing what undo took out
    //   docDelete@theme   the document deletes the theme for good on its own
    //   mark@theme     marks the theme
    //   go@theme       only makes the theme current
    //   docUndo        the document undoes a step by itself, as another view's undo does
    // Returns what went wrong, or "".
    QString run(const QString &script)
    {
        const QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &step : steps) {
            const int at = step.indexOf(QLatin1Char('@'));
            const QString verb = at < 0 ? step : step.left(at);
            const QString target = at < 0 ? QString() : step.mid(at + 1);
            if (!target.isEmpty() && verb != QLatin1String("docDelete") && !select(target))
                return QStringLiteral("%1: no row of %2").arg(step, target);
            if (verb == QLatin1String("yes") || verb == QLatin1String("no")) {
                QmrTest::env().presenter.yesNoAnswers.enqueue(verb == QLatin1String("yes"));
            } else if (verb.startsWith(QLatin1String("type:"))) {
                QString text = verb.mid(5);
                text.replace(QLatin1Char('+'), QLatin1Char(' '));
                view->nameEditor()->QLineEdit::setText(text);
            } else if (verb == QLatin1String("return")) {
                QTest::keyClick(view->nameEditor(), Qt::Key_Return);
            } else if (verb == QLatin1String("focusOut")) {
                QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
                QCoreApplication::sendEvent(view->nameEditor(), &out);
            } else if (verb == QLatin1String("undo")) {
                view->undo();
            } else if (verb == QLatin1String("redo")) {
                view->redo();
            } else if (verb == QLatin1String("back")) {
                view->prevThemeInTime();
            } else if (verb == QLatin1String("forward")) {
                view->nextThemeInTime();
            } else if (verb == QLatin1String("clearHistory")) {
                doc.undoRedo()->clear();
            } else if (verb == QLatin1String("docDelete")) {
                QuillItem *theme = find(target);
                if (!theme)
                    return QStringLiteral("%1: no theme %2").arg(step, target);
                MarkedTreeItemList gone{theme};
                doc.deleteItems(&gone, true);
            } else if (verb == QLatin1String("go")) {
                continue;
            } else if (verb == QLatin1String("docUndo")) {
                doc.undo();
            } else if (verb == QLatin1String("mark")) {
                view->selectItem(view->currentVisualItem());
            } else if (QAction *command = action(verb)) {
                command->trigger();
            } else {
                return QStringLiteral("%1: no such step").arg(step);
            }
        }
        return QString();
    }
};

} // namespace TreeTest
