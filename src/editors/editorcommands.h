#pragma once

// The registered commands that a text editor makes actions of for itself.

class QmrAction;
class QWidget;

// The command's action, added to the editor, its triggered() connected to the
// editor's slot (a SLOT() signature) and the connection checked with the
// code; null, and nothing added, when the command is not registered.
QmrAction *addEditorCommand(QWidget *editor, const char *name, int context, const char *slot, int checkCode);

// The clipboard, undo and (withFind) light find commands of context
// "BaseEdit", for an editor outside the window that gives them. The editor
// has the slots selectAll(), lightFind(), lightReplace(), lightFindNext(),
// lightReplaceCurrent(), copy(), paste(), pasteTabToEnterCTE(),
// paste1ByteTextCTE(), undoCTE() and cutCTE(). Every connection is checked
// with firstCheckCode, or with it plus the command's place in that list when
// numbered.
void addBaseEditCommands(QWidget *editor, bool withFind, int firstCheckCode, bool numbered);
