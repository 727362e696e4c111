/*
 * Finds the TreeViewHost side of a main window by a run-time cast, so a window that doesn't
 * implement it yields null.
 */
#include "treeviewhost.h"

#include <QWidget>

TreeViewHost::~TreeViewHost() = default;

TreeViewHost *treeViewHostOf(QWidget *mainWindow)
{
    return dynamic_cast<TreeViewHost *>(mainWindow);
}
