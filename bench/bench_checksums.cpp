// The CRC-32 of 64 MB of random bytes, as the data file's closing line and the
// scan of a big file take it: crc32() as the program calls it and the table
// code alone, in MB/s, best of a few runs so that a busy machine shows less.

#include "checksumpaths.h"
#include "checksums.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {

const qint64 megabyte = 1024 * 1024;
const qint64 size = 64 * megabyte;
const int runs = 5;

using Crc32 = quint32 (*)(const void *, qint64, quint32);

double megabytesPerSecond(Crc32 crc, const QByteArray &data, quint32 &result)
{
    qint64 best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        result = crc(data.constData(), data.size(), 0);
        const qint64 elapsed = timer.nsecsElapsed();
        if (best < 0 || elapsed < best)
            best = elapsed;
    }
    return double(size) / megabyte / (double(std::max<qint64>(best, 1)) / 1e9);
}

} // namespace

int main()
{
    QByteArray data(int(size), Qt::Uninitialized);
    QRandomGenerator random(20261228);
    random.fillRange(reinterpret_cast<quint32 *>(data.data()), int(size / 4));

    quint32 program = 0;
    quint32 table = 0;
    const double programSpeed = megabytesPerSecond(crc32, data, program);
    const double tableSpeed = megabytesPerSecond(crc32Table, data, table);
    std::printf("crc32 over %lld MB, best of %d runs\n", size / megabyte, runs);
    std::printf("  crc32():      %9.0f MB/s  (%.1f x the table code)\n", programSpeed, programSpeed / tableSpeed);
    std::printf("  table code:   %9.0f MB/s\n", tableSpeed);
    if (program != table) {
        std::printf("  the two paths disagree: %08x and %08x\n", program, table);
        return 1;
    }
    return 0;
}
