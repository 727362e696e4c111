#pragma once

#include <QtAlgorithms>
#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first position from `from` on that holds one of the units (up to
// three; repeat one to ask for fewer), or `size`. A hit is placed within its
// block by a bit mask: texts with many hits (the "#"s of a data file) would
// otherwise pay a search unit by unit after each.
inline int findCodeUnitOf(const ushort *units, int from, int size, ushort first, ushort second, ushort third)
{
    int i = from;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi16(short(first));
    const __m128i b = _mm_set1_epi16(short(second));
    const __m128i c = _mm_set1_epi16(short(third));
    const auto maskAt = [&](int at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, a), _mm_cmpeq_epi16(block, b)),
                                          _mm_cmpeq_epi16(block, c));
        return unsigned(_mm_movemask_epi8(hits));
    };
    for (; size - i >= 16; i += 16) {
        const unsigned low = maskAt(i);
        const unsigned high = maskAt(i + 8);
        if ((low | high) != 0)
            return i + int(qCountTrailingZeroBits(low | (high << 16))) / 2;
    }
    if (size - i >= 8) {
        if (const unsigned mask = maskAt(i))
            return i + int(qCountTrailingZeroBits(mask)) / 2;
        i += 8;
    }
#endif
    for (; i < size; ++i) {
        const ushort unit = units[i];
        if (unit == first || unit == second || unit == third)
            return i;
    }
    return size;
}

inline int findCodeUnitEqual(const ushort *units, int from, int size, ushort unit)
{
    return findCodeUnitOf(units, from, size, unit, unit, unit);
}
