// Later starts of the program hand their files to the running one: the first
// start is the test host (the real start-up with windows that log what they
// were opened on), the later ones the program itself, each test with a home
// and a runtime folder of its own.

#include "singleinstance.h"
#include "startup.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An upper limit for each single wait. The waits end as soon as their condition holds, so a large
// value costs time only when a test fails.
const int processTimeoutMs = 60000;

// Builds the line a host is expected to log for one window: windowLine("/w/a.qmr", 1024) gives
// "window Main flags=1024 file=/w/a.qmr proxy=none". File and proxy go in with one arg() call, so
// that a place marker such as %3 inside a file name is not filled with the proxy.
QString windowLine(const QString &file, int flags = 0, const QString &proxy = QStringLiteral("none"))
{
    return QStringLiteral("window Main flags=%1 file=%2 proxy=%3").arg(flags).arg(file, proxy);
}

} // namespace

// The tests share no state but the two members, which init() and cleanup() renew around each data
// row. Hosts run as processes of their own, and what they did is known from their log files alone.
class TestSecondStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondStartOpensItsFiles_data();
    void secondStartOpensItsFiles();
    void firstStartWithProxiesOnlyOpensOneWindow_data();
    void firstStartWithProxiesOnlyOpensOneWindow();
    void quickSecondStartsAreAllOpened();
    void killedFirstStartIsReplacedByTheNext();
    void lockAndSocketArePrivate();
    void secondStartWithoutAnswerFails();

private:
    QProcessEnvironment environment(const QString &log) const;
    QProcess *startHost(const QStringList &arguments, const QString &log);
    int runProgram(const QStringList &arguments);
    QStringList logLines(const QString &log) const;
    QString path(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }
    // Has to be the folder in which the program itself keeps its lock and socket below
    // XDG_RUNTIME_DIR, which environment() sets to "run". Otherwise the tests that look at these
    // files would look in the wrong place.
    QString instanceFolder() const { return path(QStringLiteral("run/quillmere")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Owned here: cleanup() stops and deletes them, also those whose start timed out.
    QList<QProcess *> m_hosts;
};

void TestSecondStart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const char *folder : {"home", "run", "work/docs"})
        QVERIFY(QDir().mkpath(path(QLatin1String(folder))));
    // Mode 0700, which the XDG base directory rules demand of a runtime folder.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("run")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Settings that exist already: no first-use question.
    QVERIFY(QDir().mkpath(path(QStringLiteral("home/config/Quillmere"))));
    // The file is closed when the function returns, so the settings are on disk before a test
    // starts its first process.
    QFile settings(path(QStringLiteral("home/config/Quillmere/Quillmere4.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nFaceVersion=3\n");
}

// Qt Test runs this after failed tests as well. The hosts must have ended before the folder is
// removed, since they keep their log, settings, lock and socket in it.
void TestSecondStart::cleanup()
{
    for (QProcess *host : qAsConst(m_hosts)) {
        if (host->state() != QProcess::NotRunning) {
            host->kill();
            host->waitForFinished(processTimeoutMs);
        }
        delete host;
    }
    m_hosts.clear();
    m_dir.reset();
}

// Host and later starts must get the same folders, or they would not find each other; only the log
// differs. The home and runtime folders replace those of the user running the tests, so neither
// the user's settings nor a Quillmere already running there takes part.
QProcessEnvironment TestSecondStart::environment(const QString &log) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = path(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
    env.insert(QStringLiteral("TMPDIR"), home);
    // The processes open real windows; this platform plugin lets them do so without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QMR_HOST_LOG"), path(log));
    return env;
}

// Starts a first instance and returns it once it can answer, or null after the time limit. The
// process is listed before it is started, so that cleanup() also ends one that never became ready.
QProcess *TestSecondStart::startHost(const QStringList &arguments, const QString &log)
{
    auto *host = new QProcess;
    m_hosts.append(host);
    host->setProcessEnvironment(environment(log));
    host->setWorkingDirectory(path(QStringLiteral("work")));
    host->setProcessChannelMode(QProcess::ForwardedChannels);
    host->start(QStringLiteral(QMR_INSTANCE_HOST), arguments);
    // Its first window shows once it listens; it answers once its event loop runs.
    if (!QTest::qWaitFor([&] { return !logLines(log).isEmpty() && QFile::exists(path(log) + QStringLiteral(".ready")); },
                         processTimeoutMs))
        return nullptr;
    return host;
}

// Runs a later start to its end and returns its exit code, or -1 if it could not be started,
// crashed or ran out of time. It gets a log name of its own, so that a host's log holds only what
// that host did.
int TestSecondStart::runProgram(const QStringList &arguments)
{
    QProcess program;
    program.setProcessEnvironment(environment(QStringLiteral("program.log")));
    program.setWorkingDirectory(path(QStringLiteral("work")));
    program.start(QStringLiteral(QMR_PROGRAM), arguments);
    if (!program.waitForFinished(processTimeoutMs) || program.exitStatus() != QProcess::NormalExit)
        return -1;
    return program.exitCode();
}

// A log that does not exist yet gives an empty list, just like an empty one; startHost() relies on
// this while it polls. Skipping empty parts drops the one after the last newline.
QStringList TestSecondStart::logLines(const QString &log) const
{
    QFile file(path(log));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Each row lists the arguments of the later start and the lines the running host must add to its
// log, in order. Files are expected from last to first. Names ending in .qmr, in small letters or
// capitals, expect flags 0; the others, such as "?" or "notes.txt", expect 1024.
void TestSecondStart::secondStartOpensItsFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    // %w stands for the folder the later start runs in.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no arguments: one empty window") << QStringList() << QStringList{windowLine(QString())};
    QTest::newRow("two files: the last one first")
        << QStringList{"a.qmr", "b.qmr"} << QStringList{windowLine("%w/b.qmr"), windowLine("%w/a.qmr")};
    QTest::newRow("question marks in names")
        << QStringList{"what?.qmr", "?"} << QStringList{windowLine("%w/?", 1024), windowLine("%w/what?.qmr")};
    QTest::newRow("blanks in a name") << QStringList{" my notes .qmr"} << QStringList{windowLine("%w/ my notes .qmr")};
    QTest::newRow("non-ASCII name") << QStringList{"заметки.qmr"} << QStringList{windowLine("%w/заметки.qmr")};
    QTest::newRow("name like an option") << QStringList{"-style"} << QStringList{windowLine("%w/-style", 1024)};
    // The path is expected cleaned as well as absolute: docs/../docs/notes.qmr becomes
    // docs/notes.qmr below the work folder.
    QTest::newRow("relative path with a folder part")
        << QStringList{"docs/../docs/notes.qmr"} << QStringList{windowLine("%w/docs/notes.qmr")};
    QTest::newRow("absolute path") << QStringList{"/nowhere/x.qmr"} << QStringList{windowLine("/nowhere/x.qmr")};
    QTest::newRow("foreign text file") << QStringList{"notes.txt"} << QStringList{windowLine("%w/notes.txt", 1024)};
    QTest::newRow("data file suffix in capitals")
        << QStringList{"NOTES.QMR"} << QStringList{windowLine("%w/NOTES.QMR")};
    QTest::newRow("proxy and a file")
        << QStringList{"a.qmr", "proxy=127.0.0.1:3128"}
        << QStringList{windowLine("%w/a.qmr", 0, "127.0.0.1:3128 user= password=none")};
    QTest::newRow("proxy only: as no arguments")
        << QStringList{"proxy=user:secret@127.0.0.1:3128"}
        << QStringList{windowLine(QString(), 0, "127.0.0.1:3128 user=user password=given")};
    // The parameter's name counts in any case, and of two proxies the first is used.
    QTest::newRow("two proxies only: as no arguments")
        << QStringList{"Proxy=127.0.0.2:8080", "PROXY=127.0.0.1:3128"}
        << QStringList{windowLine(QString(), 0, "127.0.0.2:8080 user= password=none")};
    // Two lines for one argument: the message, with the password masked, and then an empty window
    // as if nothing had been given.
    QTest::newRow("malformed proxy: reported without its password")
        << QStringList{"proxy=user:secret@"}
        << QStringList{"box Error: Error in proxy parameter proxy=user:***@", windowLine(QString())};
}

void TestSecondStart::secondStartOpensItsFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    // Qt Test builds the rows before init() has made the folder, and each row gets a new one, so
    // the path can only be filled in here.
    expected.replaceInStrings(QStringLiteral("%w"), path(QStringLiteral("work")));

    QVERIFY(startHost(QStringList(), QStringLiteral("host.log")));
    QCOMPARE(logLines(QStringLiteral("host.log")), QStringList{windowLine(QString())});
    QCOMPARE(runProgram(arguments), 0);
    // The later start may end before the host has opened the windows, so the test waits for the
    // count: the host's own first window plus the expected lines, three for the row with two
    // files. The contents are compared afterwards, so that a wrong line is shown at once instead
    // of after the time limit.
    QTRY_COMPARE_WITH_TIMEOUT(logLines(QStringLiteral("host.log")).size(), 1 + expected.size(), processTimeoutMs);
    QCOMPARE(logLines(QStringLiteral("host.log")).mid(1), expected);
    QVERIFY(!logLines(QStringLiteral("host.log")).join(QLatin1Char('\n')).contains(QLatin1String("secret")));
}

void TestSecondStart::firstStartWithProxiesOnlyOpensOneWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("proxy");

    QTest::newRow("one proxy") << QStringList{"proxy=127.0.0.1:3128"} << "127.0.0.1:3128 user= password=none";
    QTest::newRow("two proxies: the first one counts")
        << QStringList{"proxy=u:secret@127.0.0.2:8080", "PROXY=127.0.0.1:3128"}
        << "127.0.0.2:8080 user=u password=given";
}

// The log can be compared without waiting, because startHost() returns only after the host has
// reported itself ready. Comparing the whole list also rules out a second window for the second
// proxy.
void TestSecondStart::firstStartWithProxiesOnlyOpensOneWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, proxy);

    QVERIFY(startHost(arguments, QStringLiteral("host.log")));
    QCOMPARE(logLines(QStringLiteral("host.log")), QStringList{windowLine(QString(), 0, proxy)});
}

void TestSecondStart::quickSecondStartsAreAllOpened()
{
    QVERIFY(startHost(QStringList(), QStringLiteral("host.log")));
    // All three are started before the first is waited for, so that their messages can reach the
    // host at nearly the same time.
    QList<QProcess *> starts;
    for (const char *name : {"x1.qmr", "x2.qmr", "x3.qmr"}) {
        // The parent deletes the processes that are left when a check below ends the test early.
        auto *start = new QProcess(this);
        start->setProcessEnvironment(environment(QStringLiteral("program.log")));
        start->setWorkingDirectory(path(QStringLiteral("work")));
        start->start(QStringLiteral(QMR_PROGRAM), {QString::fromUtf8(name)});
        starts.append(start);
    }
    for (QProcess *start : qAsConst(starts)) {
        QVERIFY(start->waitForFinished(processTimeoutMs));
        QCOMPARE(start->exitCode(), 0);
        delete start;
    }
    QTRY_COMPARE_WITH_TIMEOUT(logLines(QStringLiteral("host.log")).size(), 4, processTimeoutMs);
    QStringList opened = logLines(QStringLiteral("host.log")).mid(1);
    // Which start gets through first is not fixed. Sorting leaves only the question whether each
    // file was opened exactly once.
    opened.sort();
    const QString work = path(QStringLiteral("work"));
    QCOMPARE(opened, QStringList({windowLine(work + "/x1.qmr"), windowLine(work + "/x2.qmr"),
                                  windowLine(work + "/x3.qmr")}));
}

void TestSecondStart::killedFirstStartIsReplacedByTheNext()
{
    QProcess *first = startHost(QStringList(), QStringLiteral("first.log"));
    QVERIFY(first);
    // SIGKILL cannot be caught, so the host has no chance to remove its lock and socket. The
    // checks below make sure that both are really left over before the next host starts.
    QVERIFY(::kill(pid_t(first->processId()), SIGKILL) == 0);
    QVERIFY(first->waitForFinished(processTimeoutMs));
    // Used for its paths only. Without claim() it does not take the role that the second host is
    // to get.
    SingleInstance names(QString::fromLatin1(singleInstanceId), instanceFolder());
    QVERIFY(QFile::exists(names.lockPath()));
    QVERIFY(QFileInfo::exists(names.socketPath()));

    QVERIFY(startHost({QStringLiteral("b.qmr")}, QStringLiteral("second.log")));
    const QString work = path(QStringLiteral("work"));
    QCOMPARE(logLines(QStringLiteral("second.log")), QStringList{windowLine(work + "/b.qmr")});
    QCOMPARE(runProgram({QStringLiteral("c.qmr")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(logLines(QStringLiteral("second.log")),
                              QStringList({windowLine(work + "/b.qmr"), windowLine(work + "/c.qmr")}),
                              processTimeoutMs);
    QCOMPARE(logLines(QStringLiteral("first.log")), QStringList{windowLine(QString())});
}

void TestSecondStart::lockAndSocketArePrivate()
{
    QVERIFY(startHost(QStringList(), QStringLiteral("host.log")));
    struct stat folder{};
    QCOMPARE(::stat(QFile::encodeName(instanceFolder()).constData(), &folder), 0);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the mode has
    // to be exactly 0700.
    QCOMPARE(folder.st_mode & 07777, mode_t(0700));
    QCOMPARE(folder.st_uid, geteuid());

    SingleInstance names(QString::fromLatin1(singleInstanceId), instanceFolder());
    struct stat socket{};
    QCOMPARE(::stat(QFile::encodeName(names.socketPath()).constData(), &socket), 0);
    QVERIFY(S_ISSOCK(socket.st_mode));
    QCOMPARE(socket.st_mode & (S_IRWXG | S_IRWXO), mode_t(0));
}

void TestSecondStart::secondStartWithoutAnswerFails()
{
    // A running program that takes the message and hangs up without confirming it.
    QVERIFY(QDir().mkpath(instanceFolder()));
    SingleInstance holder(QString::fromLatin1(singleInstanceId), instanceFolder());
    // The test process takes the first role itself, so the program started below finds a running
    // instance and turns to this server.
    QCOMPARE(holder.claim(), SingleInstance::Role::Primary);
    QLocalServer server;
    QVERIFY(server.listen(holder.socketPath()));
    connect(&server, &QLocalServer::newConnection, &server, [&server] {
        while (QLocalSocket *socket = server.nextPendingConnection())
            socket->abort();
    });

    QProcess program;
    program.setProcessEnvironment(environment(QStringLiteral("program.log")));
    program.setWorkingDirectory(path(QStringLiteral("work")));
    program.start(QStringLiteral(QMR_PROGRAM), {QStringLiteral("a.qmr")});
    // The server lives in this process and needs its event loop to accept the connection.
    // QProcess::waitForFinished() would block that loop, and the program would not be hung up on;
    // this wait keeps it running.
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, processTimeoutMs);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
}

// No GUI application is needed here: windows exist only in the started processes.
QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
