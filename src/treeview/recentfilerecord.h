#pragma once

// The window state remembered per data file in the recent-files list. The
// tree view fills and applies the current theme, the text positions and the
// line wrapping; the main window the rest.

#include <QDateTime>
#include <QString>

struct RecentFileRecord
{
    QString FilePath;
    // When the record was made; the list keeps it to the minute.
    QDateTime DateTime;
    bool WholeBranche = false;
    int width = -1;
    int height = -1;
    int x = -1;
    int y = -1;
    // The value of setting 5, the line wrapping of the main editor.
    int WrapMainText = 1;
    // The tree's width relative to the window's normal width.
    int treeWidth = 100;
    bool Maximized = false;
    // The position path of the current theme.
    QString CurrentThemePath;
    int ScrollDescriptionPosition = 0;
    int DescriptionPosition = 0;
};
