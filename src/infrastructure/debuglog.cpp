#include "debuglog.h"

#include "applicationservices.h"
#include "localclock.h"
#include "myregistry.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char debugLogFileName[] = "debug.log";
const char debugLogKey[] = "Debug log";
const qint64 firstLineNumber = 2000000001;
// A larger file is emptied when the log is opened.
const qint64 maxLogFileSize = 100000000;

QAtomicInt lineCounter;

struct LogStream
{
    QTextStream stream;
    QMutex mutex;
    QFile *file = nullptr;
    bool opened = false;
};

class DebugLog
{
public:
    DebugLog()
    {
        file.setFileName(QFileInfo(QDir(applicationFolder()), QLatin1String(debugLogFileName)).filePath());
        log.file = &file;
        log.stream.setDevice(&file);
        // The log must read the same on every machine, whatever the locale.
        log.stream.setCodec("UTF-8");
    }

    void start()
    {
        enabled = isDebugLogEnabled();
        write(QStringLiteral("____________NEW SESSION____________"));
    }

    // The prefix is joined to the text only for a line that is written: with
    // the log off a trace costs its line number and nothing else.
    void write(const QString &text, const QString &prefix = QString())
    {
        const int taken = lineCounter.fetchAndAddRelaxed(1);
        if (!enabled)
            return;
        const QString line = QStringLiteral("%1 %2 %3%4\n")
                                 .arg(QString::number(firstLineNumber + taken),
                                      localLogTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss:zzz -")),
                                      prefix, text);
        QMutexLocker locker(&log.mutex);
        if (!log.opened) {
            log.opened = true;
            open();
        }
        // A log that cannot be opened stays silent.
        if (!file.isOpen())
            return;
        log.stream << line;
        log.stream.flush();
        file.flush();
    }

    std::atomic<bool> enabled{false};

private:
    void open()
    {
        const QFileInfo info(file.fileName());
        const bool tooLarge = info.exists() && info.size() > maxLogFileSize;
        // The log may show what the user works on: readable by its owner only.
        const int fd = ::open(QFile::encodeName(file.fileName()).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC | (tooLarge ? O_TRUNC : O_APPEND), 0600);
        if (fd < 0)
            return;
        const QIODevice::OpenMode mode = QIODevice::WriteOnly | (tooLarge ? QIODevice::Truncate : QIODevice::Append);
        if (!file.open(fd, mode, QFileDevice::AutoCloseHandle))
            ::close(fd);
    }

    // The file outlives the stream, which flushes into it when it goes.
    QFile file;
    LogStream log;
};

// Kept until the process ends: lines may still come while static objects go.
DebugLog *logger = nullptr;

DebugLog &debugLogger()
{
    if (!logger) {
        // Published before it reads its setting: the first read may choose
        // the settings storage, which asks the logger to refresh itself.
        logger = new DebugLog;
        logger->start();
    }
    return *logger;
}

} // namespace

void debugLog(const QString &text)
{
    debugLogger().write(text);
}

bool isDebugLogEnabled()
{
    return MyRegistry().value(QLatin1String(debugLogKey), 0).toInt() != 0;
}

void refreshDebugLogEnabled()
{
    DebugLog &log = debugLogger();
    log.enabled = isDebugLogEnabled();
}

void setDebugLogActive(bool on)
{
    debugLogger().enabled = on;
}

bool debugLogActive()
{
    return debugLogger().enabled;
}

void toggleDebugLog()
{
    MyRegistry().setValue(QLatin1String(debugLogKey), isDebugLogEnabled() ? 0 : 1);
}

void debugTrace(const QString &text)
{
    debugLogger().write(text, QStringLiteral("Трассировка: "));
}

void debugAssert(const QString &what, bool ok, const QString &where, bool showBox)
{
    if (ok)
        return;
    debugLog(QStringLiteral("ASSERT#%1 - %2").arg(what, where));
    if (showBox && debugLogger().enabled)
        assertReport(false, 0, QStringLiteral("DEBUG_ASSERT#%1 - %2").arg(what, where));
}

void logError(const QString &text)
{
    debugLogger().write(text, QStringLiteral("*****Ошибка!!***** )"));
}

void logWarning(const QString &text)
{
    debugLogger().write(text, QStringLiteral("*****Warning!!***** )"));
}

void logOracle(const QString &text)
{
    debugLogger().write(text, QStringLiteral("*****Oracle***** )"));
}

void logOracleError(const QString &text)
{
    logError(QStringLiteral("*****Oracle***** )") + text);
}

void logMyAssert(bool ok, const char *fileName)
{
    if (!ok)
        debugLog(QStringLiteral("MY_ASSERT in ") + QString::fromUtf8(fileName ? fileName : ""));
}

bool logConnectFailed(bool ok, const char *where)
{
    if (!ok) {
        if (where && *where)
            debugLog(QStringLiteral("Connect failed in ") + QString::fromUtf8(where));
        else
            debugLog(QStringLiteral("Connect failed"));
    }
    return ok;
}

bool logNullPointer(const void *pointer, const char *)
{
    if (!pointer)
        debugLog(QStringLiteral("Pointer is NULL"));
    return pointer != nullptr;
}

void resetDebugLogForTests()
{
    delete logger;
    logger = nullptr;
    lineCounter.storeRelaxed(0);
}
