#pragma once

// The current branch as the source text of a C++ function that returns the
// branch's page as one string of translated pieces, so that a branch of notes
// can be compiled into a program as its help text.

#include <QString>

class BranchPageSource;

// The longest line of the function when the stored value is below 1.
inline constexpr int defaultCodeLineMaxSize = 500;

// The page's lines (split at line feeds, and before every "<br"), each as
// Tr("...") with the characters a string literal cannot hold escaped, and
// cut into pieces of at most maxLineSize characters. A cut never parts an
// escape or a surrogate pair, so a piece can be one escape longer than that
// when the size is 1. maxLineSize below 1 means defaultCodeLineMaxSize.
QString branchAsCodeFunction(const QString &text, const QString &functionName, int maxLineSize);

// The command "Whole Branch as Cpp": stores the editor's text, puts the
// function "Help" of the current branch on the clipboard and says so.
void copyBranchAsCodeToClipboard(BranchPageSource &source, int maxLineSize);
