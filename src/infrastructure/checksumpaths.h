#pragma once

#include <QtGlobal>

// The ways crc32() can take, open to its tests and benchmark so that each can
// be checked against the other; the program calls crc32() alone.

// Slicing by eight over any length; what crc32() falls back on.
quint32 crc32Table(const void *data, qint64 length, quint32 previous = 0);

// Whether this processor lets crc32() fold with carry-less multiplication.
bool crc32FoldingAvailable();
