#pragma once

// The key commands of the tree view (context Tree) and of its tree widget
// (context BaseTree), registered once at start-up before any view exists.

void registerLinkListViewKeyActions();
void registerTreeWidgetKeyActions();
