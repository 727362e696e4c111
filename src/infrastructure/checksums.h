#pragma once

#include <QtGlobal>

// CRC-32 of ISO-HDLC, IEEE 802.3 and zlib; 0 for an empty buffer. The data
// file's closing CRC line and the undo engine's registry fingerprint use it.
// previous is the CRC of the bytes before these, so that a long text can be
// checked piece by piece: crc32(b, n, crc32(a, m)) is the CRC of a then b.
quint32 crc32(const void *data, qint64 length, quint32 previous = 0);

// CRC-16 of Modbus with its two bytes swapped, as the Modbus reference code
// returns it: the high byte of the result is the byte sent first. 0xFFFF for
// an empty buffer.
quint16 crc16(const void *data, qint64 length);
