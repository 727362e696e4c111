#pragma once

// What the tree view needs of the main window it belongs to. The main window
// implements it; a view whose window does not goes without these services.

class QWidget;

class TreeViewHost
{
public:
    virtual ~TreeViewHost();
    // The keyboard focus goes to the shown text editor, unless it has it already.
    virtual void focusDescription() = 0;
};

// The services of the view's main window, or null.
TreeViewHost *treeViewHostOf(QWidget *mainWindow);
