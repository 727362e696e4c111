#pragma once

// The header every source file of the program includes: the consistency
// checks and the debug trace. They are implemented by the infrastructure
// library (diagnostics.cpp, debuglog.cpp).

#include <QString>

// A failed check is reported and the program goes on with a neutral result.
void assertReport(bool ok, int code, const QString &where);
bool connectAssert(bool ok, int code, const char *label);
void pointerAssert(const void *pointer, int code, const char *where);

void debugTrace(const QString &text);
