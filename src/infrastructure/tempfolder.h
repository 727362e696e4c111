#pragma once

// The program's temporary folder: the external editor's text and downloaded
// pictures pass through it, so it is private to the user.

class QDir;

// Made on first use with mode 0700 under the system temporary path (under the
// user's data folder when that fails), the same folder for the whole run, and
// removed with everything in it when the program ends.
QDir programTempDir();
