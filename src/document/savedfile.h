#pragma once

// What a save does around the file it replaces: the folder learns the new
// name on disk, and a copy that an interrupted save left beside the file goes.

#include <QDateTime>
#include <QString>

// Makes the rename of a file in the folder durable; false when the folder cannot be synced.
bool syncFolderOf(const QString &path);

// Removes the leftovers of earlier saves of the file: regular files of this
// user named by the save's temporary pattern (the file's name, "." and six
// letters), last written before the save started, and holding a complete data
// file whose CRC line checks out. Nothing else is touched. Returns how many went.
int removeSaveLeftovers(const QString &path, const QDateTime &saveStarted);
