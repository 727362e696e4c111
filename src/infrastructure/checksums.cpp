#include "checksums.h"
#include "checksumpaths.h"

#include <QtEndian>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QMR_CRC32_FOLDING 1
#include <immintrin.h>
#endif

namespace {

// The two tables of the Modbus reference implementation, one per byte of the
// register: crc16High feeds the byte sent first (the low byte of the plain
// CRC), crc16Low the byte sent second.
const quint8 crc16High[256] = {
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
};

const quint8 crc16Low[256] = {
    0x00, 0xC0, 0xC1, 0x01, 0xC3, 0x03, 0x02, 0xC2, 0xC6, 0x06, 0x07, 0xC7, 0x05, 0xC5, 0xC4, 0x04,
    0xCC, 0x0C, 0x0D, 0xCD, 0x0F, 0xCF, 0xCE, 0x0E, 0x0A, 0xCA, 0xCB, 0x0B, 0xC9, 0x09, 0x08, 0xC8,
    0xD8, 0x18, 0x19, 0xD9, 0x1B, 0xDB, 0xDA, 0x1A, 0x1E, 0xDE, 0xDF, 0x1F, 0xDD, 0x1D, 0x1C, 0xDC,
    0x14, 0xD4, 0xD5, 0x15, 0xD7, 0x17, 0x16, 0xD6, 0xD2, 0x12, 0x13, 0xD3, 0x11, 0xD1, 0xD0, 0x10,
    0xF0, 0x30, 0x31, 0xF1, 0x33, 0xF3, 0xF2, 0x32, 0x36, 0xF6, 0xF7, 0x37, 0xF5, 0x35, 0x34, 0xF4,
    0x3C, 0xFC, 0xFD, 0x3D, 0xFF, 0x3F, 0x3E, 0xFE, 0xFA, 0x3A, 0x3B, 0xFB, 0x39, 0xF9, 0xF8, 0x38,
    0x28, 0xE8, 0xE9, 0x29, 0xEB, 0x2B, 0x2A, 0xEA, 0xEE, 0x2E, 0x2F, 0xEF, 0x2D, 0xED, 0xEC, 0x2C,
    0xE4, 0x24, 0x25, 0xE5, 0x27, 0xE7, 0xE6, 0x26, 0x22, 0xE2, 0xE3, 0x23, 0xE1, 0x21, 0x20, 0xE0,
    0xA0, 0x60, 0x61, 0xA1, 0x63, 0xA3, 0xA2, 0x62, 0x66, 0xA6, 0xA7, 0x67, 0xA5, 0x65, 0x64, 0xA4,
    0x6C, 0xAC, 0xAD, 0x6D, 0xAF, 0x6F, 0x6E, 0xAE, 0xAA, 0x6A, 0x6B, 0xAB, 0x69, 0xA9, 0xA8, 0x68,
    0x78, 0xB8, 0xB9, 0x79, 0xBB, 0x7B, 0x7A, 0xBA, 0xBE, 0x7E, 0x7F, 0xBF, 0x7D, 0xBD, 0xBC, 0x7C,
    0xB4, 0x74, 0x75, 0xB5, 0x77, 0xB7, 0xB6, 0x76, 0x72, 0xB2, 0xB3, 0x73, 0xB1, 0x71, 0x70, 0xB0,
    0x50, 0x90, 0x91, 0x51, 0x93, 0x53, 0x52, 0x92, 0x96, 0x56, 0x57, 0x97, 0x55, 0x95, 0x94, 0x54,
    0x9C, 0x5C, 0x5D, 0x9D, 0x5F, 0x9F, 0x9E, 0x5E, 0x5A, 0x9A, 0x9B, 0x5B, 0x99, 0x59, 0x58, 0x98,
    0x88, 0x48, 0x49, 0x89, 0x4B, 0x8B, 0x8A, 0x4A, 0x4E, 0x8E, 0x8F, 0x4F, 0x8D, 0x4D, 0x4C, 0x8C,
    0x44, 0x84, 0x85, 0x45, 0x87, 0x47, 0x46, 0x86, 0x82, 0x42, 0x43, 0x83, 0x41, 0x81, 0x80, 0x40,
};

const quint32 crc32Polynomial = 0xEDB88320u;

// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes,
// so that eight bytes cost eight look-ups and no chain of shifts between them.
struct Crc32Tables
{
    quint32 entries[8][256] = {};
};

constexpr Crc32Tables makeCrc32Tables()
{
    Crc32Tables tables;
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ crc32Polynomial : c >> 1;
        tables.entries[0][i] = c;
    }
    for (int k = 1; k < 8; ++k) {
        for (int i = 0; i < 256; ++i) {
            const quint32 previous = tables.entries[k - 1][i];
            tables.entries[k][i] = (previous >> 8) ^ tables.entries[0][previous & 0xFFu];
        }
    }
    return tables;
}

constexpr Crc32Tables crc32Tables = makeCrc32Tables();

// Works on the register as it stands between bytes, before the final inversion.
quint32 crc32Slices(const uchar *bytes, qint64 length, quint32 crc)
{
    const auto &t = crc32Tables.entries;
    for (; length >= 8; length -= 8, bytes += 8) {
        const quint32 low = qFromLittleEndian<quint32>(bytes) ^ crc;
        const quint32 high = qFromLittleEndian<quint32>(bytes + 4);
        crc = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24]
              ^ t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
    }
    for (; length > 0; --length)
        crc = t[0][(crc ^ *bytes++) & 0xFFu] ^ (crc >> 8);
    return crc;
}

#ifdef QMR_CRC32_FOLDING

// Folding with carry-less multiplication. A stretch of message that ends n bits
// before the end weighs x^n in the CRC, so a 128-bit block A can be moved n bits
// on by multiplying it by x^n mod P instead, and added to the block there: only
// its congruence mod P matters. In a register, as in the table code, bit k of a
// w-bit value stands for x^(w-1-k): the first bit of the message is the highest.
//
// The constants below are derived from the table code's polynomial here, none
// is taken on trust. lane(p, e) puts polynomial p (bit d is x^d) into a 64-bit
// lane whose bit j stands for x^(e-j). Multiplying a lane of exponent e by one
// of f gives bit m for x^(e+f-m), so a data half (63) times a constant (64)
// yields a 128-bit value (127) in the register's own order. A constant of
// exponent 64 cannot hold x^0, so x^n mod P is replaced by the congruent
// x * (x^(n-1) mod P): the lane of exponent 63 of x^(n-1) mod P.

// P with its x^32 term, bit d standing for x^d.
constexpr quint64 crc32PolynomialFull()
{
    quint64 full = quint64(1) << 32;
    for (int bit = 0; bit < 32; ++bit) {
        if (crc32Polynomial & (1u << bit))
            full |= quint64(1) << (31 - bit);
    }
    return full;
}

constexpr quint64 xPowerModP(int n)
{
    quint64 remainder = 1;
    for (int i = 0; i < n; ++i) {
        remainder <<= 1;
        if (remainder & (quint64(1) << 32))
            remainder ^= crc32PolynomialFull();
    }
    return remainder;
}

// floor(x^64 / P), of degree 32.
constexpr quint64 barrettQuotient()
{
    quint64 quotient = quint64(1) << 32;
    quint64 remainder = (crc32PolynomialFull() ^ (quint64(1) << 32)) << 32; // x^64 - x^32 P
    for (int k = 31; k >= 0; --k) {
        if (remainder & (quint64(1) << (k + 32))) {
            quotient |= quint64(1) << k;
            remainder ^= crc32PolynomialFull() << k;
        }
    }
    return quotient;
}

constexpr quint64 lane(quint64 polynomial, int exponent)
{
    quint64 result = 0;
    for (int d = 0; d <= exponent && d < 64; ++d) {
        if (polynomial & (quint64(1) << d))
            result |= quint64(1) << (exponent - d);
    }
    return result;
}

// What moves a 128-bit block `distance` bits on: its first half, which weighs
// x^(distance+64) there, and its second, which weighs x^distance.
struct FoldConstants
{
    quint64 firstHalf;
    quint64 secondHalf;
};

constexpr FoldConstants foldBy(int distance)
{
    return {lane(xPowerModP(distance + 64 - 1), 63), lane(xPowerModP(distance - 1), 63)};
}

constexpr FoldConstants foldBy512 = foldBy(512);
constexpr FoldConstants foldBy128 = foldBy(128);
// The reduction of the last block A to A x^32 mod P: its first half is folded
// onto the second (x^96), the 32 highest bits of what is left onto the rest
// (x^64), then Barrett's quotient and P finish it.
constexpr quint64 reduceBy96 = lane(xPowerModP(96), 32);
constexpr quint64 reduceBy64 = lane(xPowerModP(64 - 1), 63);
constexpr quint64 barrettMu = lane(barrettQuotient(), 32);
constexpr quint64 barrettP = lane(crc32PolynomialFull(), 32);

static_assert(xPowerModP(32) == (crc32PolynomialFull() ^ (quint64(1) << 32)), "x^32 mod P is P without x^32");
static_assert(barrettP == (quint64(crc32Polynomial) << 1 | 1u), "P in a lane of exponent 32 is the table polynomial, shifted");

__attribute__((target("pclmul,sse4.1"))) inline __m128i constants(FoldConstants fold)
{
    return _mm_set_epi64x(qint64(fold.secondHalf), qint64(fold.firstHalf));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i block, __m128i constants, __m128i onto)
{
    const __m128i first = _mm_clmulepi64_si128(block, constants, 0x00);
    const __m128i second = _mm_clmulepi64_si128(block, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(first, second), onto);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const uchar *bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
}

// Takes a whole number of 16-byte blocks, at least four, and the register as
// it stands before them; returns it as it stands after them.
__attribute__((target("pclmul,sse4.1"))) quint32 crc32Folded(const uchar *bytes, qint64 length, quint32 crc)
{
    __m128i x0 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(int(crc)));
    __m128i x1 = load(bytes + 16);
    __m128i x2 = load(bytes + 32);
    __m128i x3 = load(bytes + 48);
    bytes += 64;
    length -= 64;

    // Four blocks in flight, each moved on to the one four places later, so
    // that the multiplications of one overlap the latency of the others.
    const __m128i by512 = constants(foldBy512);
    for (; length >= 64; length -= 64, bytes += 64) {
        x0 = fold(x0, by512, load(bytes));
        x1 = fold(x1, by512, load(bytes + 16));
        x2 = fold(x2, by512, load(bytes + 32));
        x3 = fold(x3, by512, load(bytes + 48));
    }

    const __m128i by128 = constants(foldBy128);
    __m128i x = fold(x0, by128, x1);
    x = fold(x, by128, x2);
    x = fold(x, by128, x3);
    for (; length >= 16; length -= 16, bytes += 16)
        x = fold(x, by128, load(bytes));

    // x: 128 bits whose CRC register is x x^32 mod P. After the first step,
    // bits 0..95 hold a polynomial of degree < 96, bit m for x^(95-m).
    const __m128i reduction = _mm_set_epi64x(qint64(reduceBy64), qint64(reduceBy96));
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, reduction, 0x00), _mm_srli_si128(x, 8));
    // Its 32 highest bits (0..31) onto the rest, which keeps bits 32..95.
    const __m128i highest = _mm_and_si128(x, _mm_set_epi32(0, 0, 0, -1));
    x = _mm_xor_si128(_mm_xor_si128(x, highest), _mm_clmulepi64_si128(highest, reduction, 0x10));
    // Barrett: the quotient, the x^32 and higher terms of (bits 32..63) times
    // mu, lands in bits 32..63 with nothing below; its product with P leaves the
    // remainder in bits 64..95.
    const __m128i barrett = _mm_set_epi64x(qint64(barrettP), qint64(barrettMu));
    const __m128i high = _mm_and_si128(x, _mm_set_epi32(0, 0, -1, 0));
    const __m128i quotient = _mm_clmulepi64_si128(high, barrett, 0x00);
    x = _mm_xor_si128(x, _mm_clmulepi64_si128(quotient, barrett, 0x10));
    return quint32(_mm_extract_epi32(x, 2));
}

bool detectFolding()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

// Set before main(); a call from an earlier static initialiser still sees
// false and takes the table code, which gives the same CRC.
const bool foldingAvailable = detectFolding();

// Below this the set-up and reduction cost more than folding saves.
const qint64 foldingThreshold = 64;

#else

const bool foldingAvailable = false;

#endif

} // namespace

quint32 crc32Table(const void *data, qint64 length, quint32 previous)
{
    if (!data || length <= 0)
        return previous;
    return ~crc32Slices(static_cast<const uchar *>(data), length, ~previous);
}

bool crc32FoldingAvailable()
{
    return foldingAvailable;
}

quint32 crc32(const void *data, qint64 length, quint32 previous)
{
    if (!data || length <= 0)
        return previous;
    const uchar *bytes = static_cast<const uchar *>(data);
    quint32 crc = ~previous;
#ifdef QMR_CRC32_FOLDING
    if (foldingAvailable && length >= foldingThreshold) {
        const qint64 blocks = length & ~qint64(15);
        crc = crc32Folded(bytes, blocks, crc);
        bytes += blocks;
        length -= blocks;
    }
#endif
    return ~crc32Slices(bytes, length, crc);
}

quint16 crc16(const void *data, qint64 length)
{
    quint8 first = 0xFF;
    quint8 second = 0xFF;
    if (data && length > 0) {
        const quint8 *bytes = static_cast<const quint8 *>(data);
        for (qint64 left = length; left > 0; --left) {
            const quint8 index = first ^ *bytes++;
            first = second ^ crc16High[index];
            second = crc16Low[index];
        }
    }
    return quint16((first << 8) | second);
}
