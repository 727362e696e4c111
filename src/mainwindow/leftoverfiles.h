#pragma once

// The files the program makes for a while and removes again: the temporary
// files of its saves and the side files of its open documents. A save or a
// run that the system ends (a kill, a power cut) cannot remove them itself, so
// each one is noted in a small journal in the user's data folder while it
// exists; a later run removes what a dead run left: every temporary file, and
// every side file that stayed empty. A side file that holds data stays, for
// the user to recover. Files of the user that merely look like ours are never
// touched, because only noted files are.

#include <QString>

namespace LeftoverFiles {

enum class Kind { Temporary, SideFile };

// Creates the file exclusively (open with O_CREAT | O_EXCL and the flags),
// noted before it exists, so that no moment leaves it unnoted: its
// descriptor, or -1 with errno set (EEXIST for a name that is taken).
int create(const QString &path, int flags, int mode, Kind kind);
// The file is gone or has become a file of the user's: no longer noted.
void drop(const QString &path);
// Removes what runs that have ended left behind.
void clean();

// The journal, in the user's data folder unless a test points it elsewhere.
QString journalPath();
void setJournalPath(const QString &path);

} // namespace LeftoverFiles
