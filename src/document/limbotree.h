#pragma once

// The limboTree: one hidden document for the whole process in which themes
// taken out of a tree wait while an undo action may put them back. A theme
// that no action points at any more is released and deleted by the next sweep.
// Sweeps wait while any undo series is open, so that no theme disappears in
// the middle of an operation.

class QuillData;
class QuillItem;

// The tree, made when missing.
QuillData *getLimboTree();
void initLimboTree();
// The tree when it exists; null otherwise. Nothing is made.
QuillData *existingLimboTree();
// Deletes the released top-level themes with their branches, at once or, while
// a series is open, when the last open series closes.
void sweepLimboTree();
// True when the theme stands at the top of the limboTree.
bool isInLimboTree(const QuillItem *item);

// The undo units tell when their outermost series opens and closes.
void noteSeriesOpened();
void noteSeriesClosed();
int openSeriesCount();

// Called when the last action pointing at a theme goes away.
void releaseTheme(QuillItem *item);
// Called when the last action of the process goes away: the tree goes too.
void dropLimboTree();
