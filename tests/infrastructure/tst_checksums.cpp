#include "qmrtest.h"

#include "checksumpaths.h"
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

// Room for `size` bytes at every offset 0..15 from a 16-byte boundary, so that
// each start the folding loads can meet is tried.
class OffsetBuffer
{
public:
    explicit OffsetBuffer(qint64 size) : m_storage(int(size + 32), '\0') {}
    uchar *at(int offset)
    {
        const quintptr start = reinterpret_cast<quintptr>(m_storage.data());
        return reinterpret_cast<uchar *>((start + 15) / 16 * 16 + quintptr(offset));
    }

private:
    QByteArray m_storage;
};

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
    void crc32MatchesTableCode_data();
    void crc32MatchesTableCode();
    void crc32ChainsAcrossPieces_data();
    void crc32ChainsAcrossPieces();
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

// Lengths around each place where the folding changes its step: below it, one
// block, the four blocks it starts with, a tail of 1..15 bytes, the main loop.
void TestChecksums::crc32MatchesTableCode_data()
{
    QTest::addColumn<qint64>("length");
    for (const qint64 length : {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 191, 1000, 4096 + 7,
                                1024 * 1024 + 3})
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(length))) << length;
}

void TestChecksums::crc32MatchesTableCode()
{
    QFETCH(qint64, length);
    if (!crc32FoldingAvailable())
        qInfo("no carry-less multiplication here: crc32() is the table code");
    const quint32 seed = 7;
    QRandomGenerator random(seed);
    OffsetBuffer buffer(length);
    for (int offset = 0; offset < 16; ++offset) {
        uchar *data = buffer.at(offset);
        for (qint64 i = 0; i < length; ++i)
            data[i] = uchar(random.bounded(256));
        // The register carried in is folded into the first block with the data.
        for (const quint32 previous : {0u, 0xFFFFFFFFu, random.generate()}) {
            const QString where = QStringLiteral("seed %1, offset %2, previous %3")
                                      .arg(seed)
                                      .arg(offset)
                                      .arg(previous, 8, 16, QLatin1Char('0'));
            QVERIFY2(crc32(data, length, previous) == crc32Table(data, length, previous), qPrintable(where));
        }
    }
}

void TestChecksums::crc32ChainsAcrossPieces_data()
{
    QTest::addColumn<QList<int>>("pieces");
    QTest::newRow("short head, long rest") << QList<int>{1, 4999};
    QTest::newRow("a block short of folding") << QList<int>{63, 64, 65};
    QTest::newRow("odd tails between folds") << QList<int>{64 + 15, 128 + 1, 17, 4096 + 7};
    QTest::newRow("long, then bytes, then long") << QList<int>{100000, 1, 1, 1, 70001};
    QTest::newRow("empty pieces between") << QList<int>{0, 200, 0, 0, 333};
}

void TestChecksums::crc32ChainsAcrossPieces()
{
    QFETCH(QList<int>, pieces);
    const quint32 seed = 11;
    QRandomGenerator random(seed);
    int total = 0;
    for (const int piece : pieces)
        total += piece;
    const QByteArray data = randomBytes(random, total);
    quint32 chained = 0;
    int from = 0;
    for (const int piece : pieces) {
        chained = crc32(data.constData() + from, piece, chained);
        from += piece;
    }
    QCOMPARE(chained, crc32(data.constData(), data.size()));
    QCOMPARE(chained, crc32Table(data.constData(), data.size()));
    QCOMPARE(chained, referenceCrc32(data));
}

QMR_TEST_MAIN(TestChecksums)
#include "tst_checksums.moc"
