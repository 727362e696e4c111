#pragma once

#include <QString>

// The choices of the folder-tree import, as the main window's dialog gives them.
struct DirTreeOptions
{
    // Every listing line gets one more column holding columnValue.
    bool addColumn = false;
    QString columnValue;
    // A subtheme that already has the folder's name takes its lines, instead of a new subtheme.
    bool append = true;
    // A folder whose name holds "." is also listed like a file.
    bool dottedFoldersAsFiles = true;
};
