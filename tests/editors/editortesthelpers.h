#pragma once

// What the editor tests share: the key commands registered as at start-up,
// the editor's actions by command name, and the boxes shown.

#include "editorkeyactions.h"
#include "keyaction.h"
#include "qmraction.h"
#include "qmrtest.h"

#include <QAction>
#include <QStringList>
#include <QWidget>

namespace EditorTest {

// The common commands and the editors', and "ExternalEditor" as the main
// window registers it; once per test program, however often it is called.
inline void registerKeyActions()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    ComponentKeyActionRegistrations components;
    components.plainEdit = registerPlainEditKeyActions;
    components.richEdit = registerRichEditKeyActions;
    setComponentKeyActionRegistrations(components);
    registerAllKeyActions();
    KeyAction::addKeyAction(QStringLiteral("ExternalEditor"), QStringLiteral("Show text on external editor"),
                            {QKeySequence(QStringLiteral("Alt+E"))}, kacPlainEdit, kagTextEditor, true);
}

// The widget's action of the command; null when it has none.
inline QAction *action(const QWidget *widget, const QString &command)
{
    const QList<QAction *> actions = widget->actions();
    for (QAction *candidate : actions) {
        const auto *qmr = dynamic_cast<QmrAction *>(candidate);
        if (qmr && qmr->keyAction && qmr->keyAction->name == command)
            return candidate;
    }
    return nullptr;
}

inline QStringList commandNames(const QWidget *widget)
{
    QStringList names;
    const QList<QAction *> actions = widget->actions();
    for (QAction *candidate : actions) {
        const auto *qmr = dynamic_cast<QmrAction *>(candidate);
        if (qmr && qmr->keyAction)
            names << qmr->keyAction->name;
    }
    return names;
}

// "title: text" of every box shown since the last clearRecords.
inline QStringList shownBoxes()
{
    QStringList boxes;
    for (const QmrTest::ShownBox &box : qAsConst(QmrTest::env().presenter.boxes))
        boxes << box.title + QStringLiteral(": ") + box.text;
    return boxes;
}

} // namespace EditorTest
