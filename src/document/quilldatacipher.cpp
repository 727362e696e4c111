// The cipher of encrypted branches: TEA over 8-byte blocks with a key made
// from the password, and the upper-case hex lines of the ciphertext. Every
// encrypted file depends on these rules and on keyFillerByte: they never change.

#include "quilldata.h"

#include "diagnostics.h"
#include "wipe.h"

#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace {

// Pads a password whose UTF-8 form is not a multiple of 16 bytes long.
const uchar keyFillerByte = 0xA5;
const int keyLength = 16;
const int blockLength = 8;
const int teaCycles = 32;
const quint32 teaDelta = 0x9E3779B9u;
// teaDelta * teaCycles, modulo 2^32: where deciphering starts.
const quint32 teaDecipherSum = 0xC6EF3720u;
// Bytes per hex line of the body.
const int bytesPerLine = 32;
const char hexDigits[] = "0123456789ABCDEF";

struct TeaKey
{
    explicit TeaKey(const uchar *key)
    {
        for (int i = 0; i < 4; ++i)
            k[i] = qFromLittleEndian<quint32>(key + 4 * i);
    }
    ~TeaKey() { std::fill(std::begin(k), std::end(k), 0u); }
    TeaKey(const TeaKey &) = delete;
    TeaKey &operator=(const TeaKey &) = delete;

    quint32 k[4];
};

// The value of an upper-case hex digit; -1 for any other character.
int hexValue(QChar digit)
{
    const ushort c = digit.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QByteArray QuillData::keyFromPassword(const QString &password)
{
    QByteArray bytes = password.toUtf8();
    const int padded = (bytes.size() + keyLength - 1) / keyLength * keyLength;
    if (padded > bytes.size())
        bytes.append(padded - bytes.size(), char(keyFillerByte));
    for (int i = keyLength; i < bytes.size(); ++i)
        bytes[i % keyLength] = char(bytes.at(i % keyLength) ^ bytes.at(i));
    QByteArray key = bytes.left(keyLength);
    wipeBytes(bytes);
    return key;
}

void QuillData::teaEncipher(uchar *block, const uchar *key)
{
    const TeaKey k(key);
    quint32 y = qFromLittleEndian<quint32>(block);
    quint32 z = qFromLittleEndian<quint32>(block + 4);
    quint32 sum = 0;
    for (int cycle = 0; cycle < teaCycles; ++cycle) {
        sum += teaDelta;
        y += ((z << 4) + k.k[0]) ^ (z + sum) ^ ((z >> 5) + k.k[1]);
        z += ((y << 4) + k.k[2]) ^ (y + sum) ^ ((y >> 5) + k.k[3]);
    }
    qToLittleEndian(y, block);
    qToLittleEndian(z, block + 4);
}

void QuillData::teaDecipher(uchar *block, const uchar *key)
{
    const TeaKey k(key);
    quint32 y = qFromLittleEndian<quint32>(block);
    quint32 z = qFromLittleEndian<quint32>(block + 4);
    quint32 sum = teaDecipherSum;
    for (int cycle = 0; cycle < teaCycles; ++cycle) {
        z -= ((y << 4) + k.k[2]) ^ (y + sum) ^ ((y >> 5) + k.k[3]);
        y -= ((z << 4) + k.k[0]) ^ (z + sum) ^ ((z >> 5) + k.k[1]);
        sum -= teaDelta;
    }
    qToLittleEndian(y, block);
    qToLittleEndian(z, block + 4);
}

QChar QuillData::bit4ToSym(int value)
{
    if (value < 0 || value > 15) {
        assertReport(false, 18062, QStringLiteral("bit4ToSym"));
        return QLatin1Char('0');
    }
    return QLatin1Char(hexDigits[value]);
}

int QuillData::symToBit4(QChar digit)
{
    const int value = hexValue(digit);
    if (value < 0) {
        assertReport(false, 18061, QStringLiteral("symToBit4"));
        return 0;
    }
    return value;
}

int QuillData::paddedCipherSize(int size)
{
    return (size + blockLength - 1) / blockLength * blockLength;
}

QString QuillData::encodeBranchString(const QString &text, const QString &password)
{
    // An empty password gives no key to encipher with.
    if (password.isEmpty())
        return QString();
    QByteArray bytes = text.toUtf8();
    return encodeBranchBytes(bytes, password);
}

QString QuillData::encodeBranchBytes(QByteArray &bytes, const QString &password)
{
    if (password.isEmpty()) {
        wipeBytes(bytes);
        return QString();
    }
    const int padded = paddedCipherSize(bytes.size());
    reserveWiped(bytes, padded);
    bytes.append(padded - bytes.size(), '\0');
    QByteArray key = keyFromPassword(password);
    auto *data = reinterpret_cast<uchar *>(bytes.data());
    const auto *keyBytes = reinterpret_cast<const uchar *>(key.constData());
    for (int at = 0; at < bytes.size(); at += blockLength)
        teaEncipher(data + at, keyBytes);
    wipeBytes(key);

    QString body;
    body.reserve(bytes.size() * 2 + bytes.size() / bytesPerLine);
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar byte = data[i];
        body += bit4ToSym(byte >> 4);
        body += bit4ToSym(byte & 0x0F);
        if ((i + 1) % bytesPerLine == 0)
            body += QLatin1Char('\n');
    }
    return body;
}

int QuillData::tryDecodeBranchString(const QString &body, QByteArray &out, const QString &password)
{
    if (password.isEmpty())
        return 1;
    if (body.isEmpty()) {
        out.clear();
        return 0;
    }
    // Only a damaged block is odd: its lone last digit is left out.
    assertReport(body.size() % 2 == 0, 18063, QStringLiteral("tryDecodeBranchString"));
    QByteArray bytes(body.size() / 2, '\0');
    bool damaged = false;
    for (int i = 0; i < bytes.size(); ++i) {
        const int high = hexValue(body.at(2 * i));
        const int low = hexValue(body.at(2 * i + 1));
        damaged = damaged || high < 0 || low < 0;
        bytes[i] = char((qMax(high, 0) << 4) | qMax(low, 0));
    }
    // One report for the whole block, not one box per digit.
    if (damaged)
        assertReport(false, 18061, QStringLiteral("symToBit4"));
    QByteArray key = keyFromPassword(password);
    auto *data = reinterpret_cast<uchar *>(bytes.data());
    const auto *keyBytes = reinterpret_cast<const uchar *>(key.constData());
    // A last partial block (a damaged block) stays as it is: the CRC test refuses it.
    for (int at = 0; at + blockLength <= bytes.size(); at += blockLength)
        teaDecipher(data + at, keyBytes);
    wipeBytes(key);
    const int end = bytes.indexOf('\0');
    if (end >= 0) {
        std::fill(bytes.begin() + end, bytes.end(), '\0');
        bytes.truncate(end);
    }
    wipeBytes(out);
    out = bytes;
    return 0;
}
