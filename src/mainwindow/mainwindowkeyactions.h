#pragma once

// The key commands of the main window and of the find dialog, registered
// once at start-up before any window exists.

void registerMainWindowKeyActions();
void registerFindDialogKeyActions();
