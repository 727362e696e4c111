#pragma once

// The program's entry: the command line, the single instance and start-up.

#include <QString>
#include <QStringList>

// The single-instance id of this major version.
extern const char singleInstanceId[];
// How long a later start waits for the running program to confirm its files.
constexpr int singleInstanceTimeoutMs = 5000;

// main: the usage text for "--help" or "/?" alone; a later start hands its
// arguments to the running program and ends (1 when it does not answer);
// the first start runs the program.
int runProgram(int argc, char **argv);

// The program's arguments, without the program itself, as file names are decoded.
QStringList commandLineArguments(int argc, char **argv);
bool isUsageRequest(const QStringList &arguments);
QString usageTitle();
QString usageText();
// What a later start sends: the arguments from the last to the first, file
// names made absolute against its own folder, proxy arguments as typed.
QStringList singleInstanceMessage(const QStringList &arguments);
// Whether a window can be shown: a platform is named, or a display is there.
bool hasDisplay();
// A folder only this user (or root) can change: it and every folder above it
// belong to the user or to root and no one else may write in them (a folder
// above with the sticky bit excepted).
bool isFolderOfThisUserOnly(const QString &path);
