/*
 * Checks the debug log by calling the logging functions and reading debug.log back as lines of
 * number and text. The logger takes the stored switch in at its first use after a reset, so a test
 * stores the switch before it logs. Numbers start at 2000000001, taken by the request for the
 * session line, and go on counting while nothing is written, so the expected lines also show which
 * calls were counted. Message boxes and system log entries are read from the shared test
 * environment.
 */
#include "qmrtest.h"

#include "applicationservices.h"
#include "debuglog.h"
#include "myregistry.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

const QRegularExpression lineFormat(
    QStringLiteral("^(\\d{10}) (\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d\\d\\d) - (.*)$"));

QString logPath()
{
    return QmrTest::env().applicationFolder() + QStringLiteral("/debug.log");
}

// An empty result also stands for a log that does not exist, which is what the rows with the
// switch off rely on.
QByteArray logBytes(qint64 from = 0)
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return QByteArray();
    return file.readAll();
}

// Each line as its number and text, without the time.
QStringList logLines(qint64 from = 0)
{
    QStringList lines;
    const QStringList raw = QString::fromUtf8(logBytes(from)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : raw) {
        // The time differs from run to run, so it is dropped here. A line that does not fit is
        // kept with a prefix, so that it spoils the comparison instead of vanishing.
        const QRegularExpressionMatch match = lineFormat.match(line);
        lines.append(match.hasMatch() ? match.captured(1) + QLatin1Char(' ') + match.captured(3)
                                      : QStringLiteral("malformed: ") + line);
    }
    return lines;
}

void storeSwitch(bool on)
{
    MyRegistry().setValue(QStringLiteral("Debug log"), on ? 1 : 0);
}

const QString sessionLine = QStringLiteral("2000000001 ____________NEW SESSION____________");

} // namespace

class TestDebugLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startLineOnlyWhenOnAtStart_data();
    void startLineOnlyWhenOnAtStart();
    void lineFormatIsExact();
    void checkLines_data();
    void checkLines();
    void passedChecksWriteNothing();
    void debugAssertBox_data();
    void debugAssertBox();
    void sizeLimit_data();
    void sizeLimit();
    void newFileIsPrivate();
    void toggleTakesEffectAtRefresh();
    void unopenableLogStaysSilent();
    void threadsNeverInterleave();
};

// Runs before each data row. Without the reset the line numbers would go on from the row before,
// and without the removal new lines would be appended to its file.
void TestDebugLog::init()
{
    QmrTest::env().resetSettings();
    QmrTest::env().clearRecords();
    resetDebugLogForTests();
    QFile::remove(logPath());
}

// Runs after a failed test too, so the file of 100 million bytes from sizeLimit does not stay
// behind.
void TestDebugLog::cleanup()
{
    resetDebugLogForTests();
    QFile::remove(logPath());
}

void TestDebugLog::startLineOnlyWhenOnAtStart_data()
{
    QTest::addColumn<bool>("onAtStart");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("on when the logger is made")
        << true << QStringList{sessionLine, "2000000002 a", "2000000003 b", "2000000004 c", "2000000005 d"};
    // The start line request, a, b and c were counted while nothing was written.
    QTest::newRow("switched on later") << false << QStringList{"2000000005 d"};
}

void TestDebugLog::startLineOnlyWhenOnAtStart()
{
    QFETCH(bool, onAtStart);
    QFETCH(QStringList, expected);

    storeSwitch(onAtStart);
    debugLog("a");
    debugLog("b");
    // In the row that starts switched off, c is still not written, as the logger has not been
    // refreshed. The start request took number 1 and a to c took 2 to 4, so d gets 5.
    storeSwitch(true);
    debugLog("c");
    refreshDebugLogEnabled();
    debugLog("d");
    QCOMPARE(logLines(), expected);
}

void TestDebugLog::lineFormatIsExact()
{
    storeSwitch(true);
    const QDateTime before = QDateTime::currentDateTime();
    // The percent signs show that the text is written as it stands and not filled in as a format.
    debugLog("50% of %1 done");
    const QDateTime after = QDateTime::currentDateTime();

    const QByteArray bytes = logBytes();
    QVERIFY(bytes.endsWith('\n'));
    QVERIFY(!bytes.contains('\r'));
    const QStringList lines = QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QRegularExpressionMatch match = lineFormat.match(lines.at(1));
    QVERIFY2(match.hasMatch(), qPrintable(lines.at(1)));
    QCOMPARE(match.captured(1), QString("2000000002"));
    QCOMPARE(match.captured(3), QString("50% of %1 done"));
    const QDateTime stamp = QDateTime::fromString(match.captured(2), "yyyy.MM.dd hh:mm:ss:zzz");
    QVERIFY(stamp.isValid());
    QVERIFY(stamp >= before && stamp <= after);
}

void TestDebugLog::checkLines_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");

    QTest::newRow("trace") << 0 << QString::fromUtf8("Трассировка: x") << -1;
    QTest::newRow("error") << 1 << QString::fromUtf8("*****Ошибка!!***** )x") << -1;
    QTest::newRow("warning") << 2 << "*****Warning!!***** )x" << -1;
    QTest::newRow("oracle") << 3 << "*****Oracle***** )x" << -1;
    QTest::newRow("oracle error") << 4 << QString::fromUtf8("*****Ошибка!!***** )*****Oracle***** )x") << -1;
    QTest::newRow("my assert") << 5 << "MY_ASSERT in tree.cpp" << -1;
    QTest::newRow("connect failed, empty where") << 6 << "Connect failed" << 0;
    QTest::newRow("connect failed, no where") << 7 << "Connect failed" << 0;
    QTest::newRow("connect failed in a place") << 8 << "Connect failed in Quillhall::init" << 0;
    QTest::newRow("null pointer") << 9 << "Pointer is NULL" << 0;
    QTest::newRow("debug assert") << 10 << "ASSERT# - UndoRedo::endSeries" << -1;
    QTest::newRow("trace holding placeholders") << 11 << QString::fromUtf8("Трассировка: 50% of %1 %2") << -1;
}

void TestDebugLog::checkLines()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    QFETCH(int, result);

    storeSwitch(true);
    // Stays -1 where the row's call gives no result to check; a failed check that returns one has
    // to give 0.
    int returned = -1;
    switch (which) {
    case 0: debugTrace("x"); break;
    case 1: logError("x"); break;
    case 2: logWarning("x"); break;
    case 3: logOracle("x"); break;
    case 4: logOracleError("x"); break;
    case 5: logMyAssert(false, "tree.cpp"); break;
    case 6: returned = logConnectFailed(false, ""); break;
    case 7: returned = logConnectFailed(false, nullptr); break;
    case 8: returned = logConnectFailed(false, "Quillhall::init"); break;
    case 9: returned = logNullPointer(nullptr, "Quillhall::init"); break;
    case 10: debugAssert(QString(), false, "UndoRedo::endSeries", false); break;
    case 11: debugTrace("50% of %1 %2"); break;
    }

    QCOMPARE(returned, result);
    QCOMPARE(logLines(), QStringList({sessionLine, "2000000002 " + text}));
    // Written as UTF-8 whatever the locale.
    QVERIFY(logBytes().endsWith(text.toUtf8() + '\n'));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestDebugLog::passedChecksWriteNothing()
{
    storeSwitch(true);
    const int object = 0;
    logMyAssert(true, "tree.cpp");
    QCOMPARE(logConnectFailed(true, "x"), true);
    QCOMPARE(logNullPointer(&object, "x"), true);
    debugAssert("w", true, "x", true);
    // Number 2 for this line shows that passed checks take no number, unlike messages logged while
    // the log is off.
    debugLog("after");
    QCOMPARE(logLines(), QStringList({sessionLine, "2000000002 after"}));
}

void TestDebugLog::debugAssertBox_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("showBox");
    QTest::addColumn<bool>("box");

    // The box depends on the log as well: with the switch off a failed check shows none, even when
    // it is asked for.
    QTest::newRow("off, box asked for") << false << true << false;
    QTest::newRow("on, box asked for") << true << true << true;
    QTest::newRow("on, no box") << true << false << false;
}

void TestDebugLog::debugAssertBox()
{
    QFETCH(bool, on);
    QFETCH(bool, showBox);
    QFETCH(bool, box);

    storeSwitch(on);
    debugAssert("undo", false, "UndoRedo::beginSeries", showBox);

    QCOMPARE(logLines(), on ? QStringList({sessionLine, "2000000002 ASSERT#undo - UndoRedo::beginSeries"})
                            : QStringList());
    const auto &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), box ? 1 : 0);
    if (box) {
        QCOMPARE(boxes.at(0).title, QString("Assert"));
        QVERIFY(boxes.at(0).text.startsWith("Assert 'A0' in \"DEBUG_ASSERT#undo - UndoRedo::beginSeries\"\n"));
    }
}

void TestDebugLog::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("emptied");

    QTest::newRow("at the limit, appended") << qint64(100000000) << false;
    QTest::newRow("one byte more, emptied") << qint64(100000001) << true;
}

void TestDebugLog::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, emptied);

    {
        QFile big(logPath());
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The new bytes are zeros with no line break among them. The file is closed at the end of
        // this block, before the logger opens it.
        QVERIFY(big.resize(size));
    }
    storeSwitch(true);
    debugLog("x");

    const QStringList expected{sessionLine, "2000000002 x"};
    if (emptied) {
        QVERIFY(QFileInfo(logPath()).size() < 1000);
        QCOMPARE(logLines(), expected);
    } else {
        QVERIFY(QFileInfo(logPath()).size() > size);
        // Reading starts after the old content; from the beginning, the zeros would run into the
        // session line and make it malformed.
        QCOMPARE(logLines(size), expected);
    }
}

void TestDebugLog::newFileIsPrivate()
{
    // With an empty mask the mode 0600 has to come from the logger; a mask of 077 would give the
    // same result for a file created with 0666. The mask belongs to the whole process, so the
    // guard restores it even when a check ends the test early.
    const mode_t oldMask = ::umask(0);
    const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
    storeSwitch(true);
    debugLog("x");

    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(logPath()).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
}

void TestDebugLog::toggleTakesEffectAtRefresh()
{
    storeSwitch(false);
    QVERIFY(!debugLogActive());
    toggleDebugLog();
    QCOMPARE(MyRegistry().value("Debug log").toInt(), 1);
    // isDebugLogEnabled follows the stored value at once, while debugLogActive tells whether the
    // logger writes and changes at the refresh.
    QVERIFY(isDebugLogEnabled());
    QVERIFY(!debugLogActive());
    refreshDebugLogEnabled();
    QVERIFY(debugLogActive());
    toggleDebugLog();
    QCOMPARE(MyRegistry().value("Debug log").toInt(), 0);

    setDebugLogActive(true);
    debugLog("forced on");
    // The stored switch is 0 here, so the line is written on the logger's own state. The start
    // request was counted as 1, and toggling or refreshing counts nothing, which leaves 2.
    QCOMPARE(logLines(), QStringList({"2000000002 forced on"}));
}

void TestDebugLog::unopenableLogStaysSilent()
{
    storeSwitch(true);
    const QString missing = QmrTest::env().tempPath("no such folder");
    setApplicationFolder(missing);
    // Later tests use the usual folder, so it is put back when a check returns early as well.
    const auto restoreFolder = qScopeGuard([] { setApplicationFolder(QmrTest::env().applicationFolder()); });

    debugLog("x");
    debugLog("y");
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QVERIFY(QmrTest::env().services.syslog.isEmpty());
}

void TestDebugLog::threadsNeverInterleave()
{
    storeSwitch(true);
    // Brings the logger up before the threads start, so the session line and this one take numbers
    // 1 and 2.
    debugLog("main");
    const int threadCount = 4;
    const int linesPerThread = 250;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is copied because the loop changes it while the threads run; linesPerThread is a
        // constant and needs no capture.
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < linesPerThread; ++i)
                debugLog(QStringLiteral("thread %1 line %2").arg(t).arg(i));
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(30000));

    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 2 + threadCount * linesPerThread);
    QSet<qint64> numbers;
    for (const QString &line : lines) {
        QVERIFY2(!line.startsWith("malformed"), qPrintable(line));
        numbers.insert(line.left(10).toLongLong());
    }
    QCOMPARE(numbers.size(), lines.size());
    // 4 threads of 250 lines and the first two make 1002 lines, so the highest number is
    // 2000001002. As counting starts at 2000000001, this and the distinct numbers leave no gap.
    QCOMPARE(*std::max_element(numbers.cbegin(), numbers.cend()), 2000000000 + qint64(lines.size()));
}

QMR_TEST_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
