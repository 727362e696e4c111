#include "qmrtest.h"

#include "checksums.h"

#include <QRandomGenerator>

#include <sys/mman.h>

namespace {

// Bit by bit, straight from the definitions, to check the table code against.
quint32 referenceCrc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The plain Modbus CRC, byte-swapped as the program returns it.
quint16 referenceCrc16(const QByteArray &data)
{
    quint16 crc = 0xFFFF;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? quint16((crc >> 1) ^ 0xA001u) : quint16(crc >> 1);
    }
    return quint16((crc << 8) | (crc >> 8));
}

QByteArray randomBytes(QRandomGenerator &random, int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(random.bounded(256));
    return data;
}

} // namespace

class TestChecksums : public QObject
{
    Q_OBJECT

private slots:
    void checkValues_data();
    void checkValues();
    void nullBufferCountsAsEmpty();
    void matchesBitwiseReference_data();
    void matchesBitwiseReference();
    void crc16HighByteIsSentFirst();
    void crc32AppendedLittleEndianGivesResidue();
    void crc32CountsBeyondFourGiB();
};

void TestChecksums::checkValues_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("expected32");
    QTest::addColumn<quint16>("expected16");

    QTest::newRow("empty") << QByteArray() << quint32(0) << quint16(0xFFFF);
    QTest::newRow("check digits 1 to 9") << QByteArray("123456789") << quint32(0xCBF43926) << quint16(0x374B);
    QTest::newRow("one letter") << QByteArray("a") << quint32(0xE8B7BE43) << quint16(0x7EA8);
    QTest::newRow("one NUL byte") << QByteArray(1, '\0') << quint32(0xD202EF8D) << quint16(0xBF40);
    QTest::newRow("all bits set") << QByteArray(4, '\xFF') << quint32(0xFFFFFFFF) << quint16(0x01B0);
    QTest::newRow("sentence") << QByteArray("The quick brown fox jumps over the lazy dog")
                              << quint32(0x414FA339) << quint16(0x9CA8);
}

void TestChecksums::checkValues()
{
    QFETCH(QByteArray, data);
    QFETCH(quint32, expected32);
    QFETCH(quint16, expected16);

    QCOMPARE(crc32(data.constData(), data.size()), expected32);
    QCOMPARE(crc16(data.constData(), data.size()), expected16);
}

void TestChecksums::nullBufferCountsAsEmpty()
{
    QCOMPARE(crc32(nullptr, 10), quint32(0));
    QCOMPARE(crc16(nullptr, 10), quint16(0xFFFF));
    const char byte = 'x';
    QCOMPARE(crc32(&byte, -1), quint32(0));
    QCOMPARE(crc16(&byte, -1), quint16(0xFFFF));
}

void TestChecksums::matchesBitwiseReference_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 2u, 3u, 42u, 1234567u, 0xDEADBEEFu})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestChecksums::matchesBitwiseReference()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 40; ++round) {
        const int size = round < 8 ? round : random.bounded(1, 5000);
        const QByteArray data = randomBytes(random, size);
        const QString where = QStringLiteral("seed %1, round %2, %3 bytes").arg(seed).arg(round).arg(size);
        QVERIFY2(crc32(data.constData(), data.size()) == referenceCrc32(data), qPrintable(where));
        QVERIFY2(crc16(data.constData(), data.size()) == referenceCrc16(data), qPrintable(where));
        // The same bytes in two pieces, the CRC of the first carried into the second.
        const int cut = random.bounded(size + 1);
        const quint32 first = crc32(data.constData(), cut);
        QVERIFY2(crc32(data.constData() + cut, size - cut, first) == referenceCrc32(data),
                 qPrintable(where + QStringLiteral(", cut at %1").arg(cut)));
    }
}

// A Modbus receiver that runs the CRC over a frame with its CRC bytes in
// transmit order gets 0; that only works when the byte order is right.
void TestChecksums::crc16HighByteIsSentFirst()
{
    QByteArray frame("\x01\x03\x00\x00\x00\x0A", 6);
    const quint16 crc = crc16(frame.constData(), frame.size());
    QCOMPARE(crc, quint16(0xC5CD));
    frame.append(char(crc >> 8));
    frame.append(char(crc & 0xFF));
    QCOMPARE(crc16(frame.constData(), frame.size()), quint16(0));
}

void TestChecksums::crc32AppendedLittleEndianGivesResidue()
{
    QByteArray data("123456789");
    quint32 crc = crc32(data.constData(), data.size());
    for (int i = 0; i < 4; ++i, crc >>= 8)
        data.append(char(crc & 0xFF));
    QCOMPARE(crc32(data.constData(), data.size()), quint32(0x2144DF1C));
}

// A length cut to 32 bits would checksum only the bytes past 4 GiB. The
// zeros are never written, so the pages stay the system's shared zero page.
void TestChecksums::crc32CountsBeyondFourGiB()
{
    const qint64 tail = 3;
    const qint64 length = (qint64(1) << 32) + tail;
    void *zeros = ::mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (zeros == MAP_FAILED)
        QSKIP("no room for a 4 GiB mapping");
    const quint32 whole = crc32(zeros, length);
    const quint32 cut = crc32(zeros, tail);
    ::munmap(zeros, size_t(length));
    QVERIFY(whole != cut);
}

QMR_TEST_MAIN(TestChecksums)
#include "tst_checksums.moc"
