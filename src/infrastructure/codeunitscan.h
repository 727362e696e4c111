#pragma once

#include <QtGlobal>

// Scans over UTF-16 code units a block at a time, with no branch per unit
// inside a block, so that the compiler can test a whole block with vector
// instructions: the long texts of a data file are scanned several times.
inline constexpr int codeUnitScanBlock = 32;

// The first position from `from` on whose unit passes the test, or `size`.
template <typename Test>
int findCodeUnit(const ushort *units, int from, int size, Test test)
{
    int i = from;
    for (; size - i >= codeUnitScanBlock; i += codeUnitScanBlock) {
        // An unsigned mask, not a bool: GCC vectorises only the former.
        unsigned found = 0;
        for (int k = 0; k < codeUnitScanBlock; ++k)
            found |= test(units[i + k]) ? 1u : 0u;
        if (found != 0)
            break;
    }
    for (; i < size; ++i) {
        if (test(units[i]))
            return i;
    }
    return size;
}

// How many of the units pass the test.
template <typename Test>
int countCodeUnits(const ushort *units, int size, Test test)
{
    int count = 0;
    int i = 0;
    for (; size - i >= codeUnitScanBlock; i += codeUnitScanBlock) {
        int inBlock = 0;
        for (int k = 0; k < codeUnitScanBlock; ++k)
            inBlock += test(units[i + k]) ? 1 : 0;
        count += inBlock;
    }
    for (; i < size; ++i)
        count += test(units[i]) ? 1 : 0;
    return count;
}
