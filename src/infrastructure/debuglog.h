#pragma once

// The optional trace file "debug.log" in the application folder, switched on
// by the stored value "Debug log". With the log off a call only takes a line number.

#include "qmr.h"

void debugLog(const QString &text);
bool isDebugLogEnabled();
void refreshDebugLogEnabled();
void setDebugLogActive(bool on);
bool debugLogActive();
void toggleDebugLog();
void debugAssert(const QString &what, bool ok, const QString &where, bool showBox);

void logError(const QString &text);
void logWarning(const QString &text);
void logOracle(const QString &text);
void logOracleError(const QString &text);
void logMyAssert(bool ok, const char *fileName);
bool logConnectFailed(bool ok, const char *where);
bool logNullPointer(const void *pointer, const char *where);

// Drops the process-wide logger so that a test can start a new run.
void resetDebugLogForTests();
