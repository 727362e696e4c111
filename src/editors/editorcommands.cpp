/*
 * Makes actions of registered commands for an editor widget and connects each to a slot of that
 * editor. addBaseEditCommands() runs addEditorCommand() over a fixed table and can leave out the
 * find rows.
 */
#include "editorcommands.h"

#include "keyaction.h"
#include "qmr.h"
#include "qmraction.h"

#include <QWidget>

namespace {

struct BaseEditCommand
{
    const char *name;
    const char *slot;
    bool find;
};

// The order of the rows matters: with numbered checks, a row inserted in the middle shifts the
// codes of those after it.
const BaseEditCommand baseEditCommands[] = {
    {"SelectAll", SLOT(selectAll()), false},
    {"Find", SLOT(lightFind()), true},
    {"Replace", SLOT(lightReplace()), true},
    {"FindNext", SLOT(lightFindNext()), true},
    {"ReplaceCurrent", SLOT(lightReplaceCurrent()), true},
    {"Copy", SLOT(copy()), false},
    {"Paste", SLOT(paste()), false},
    {"PasteWithReplaceTabToReturn", SLOT(pasteTabToEnterCTE()), false},
    {"PasteAsNoUnicodeText", SLOT(paste1ByteTextCTE()), false},
    {"Undo", SLOT(undoCTE()), false},
    {"Cut", SLOT(cutCTE()), false},
};

} // namespace

QmrAction *addEditorCommand(QWidget *editor, const char *name, int context, const char *slot, int checkCode)
{
    QmrAction *action = createAction(editor, QLatin1String(name), context);
    // An unregistered name was reported already; the shared inert action is
    // not ours to connect.
    if (action == dummyAction())
        return nullptr;
    editor->addAction(action);
    // Slots given as SLOT() strings are resolved at run time, so a misspelt one compiles and is
    // noticed only by this check.
    connectAssert(action->connectTriggered(editor, slot), checkCode, name);
    return action;
}

void addBaseEditCommands(QWidget *editor, bool withFind, int firstCheckCode, bool numbered)
{
    int place = 0;
    for (const BaseEditCommand &command : baseEditCommands) {
        // Skipped rows are counted too, so a code does not depend on withFind: from 100 on, "Copy"
        // gets 105 either way.
        const int code = numbered ? firstCheckCode + place : firstCheckCode;
        ++place;
        if (command.find && !withFind)
            continue;
        addEditorCommand(editor, command.name, kacBaseEdit, command.slot, code);
    }
}
