// The program started as a user starts it, with a home and a runtime folder
// of its own, with or without a display.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

const int processTimeoutMs = 60000;
const QByteArray usage = "quillmere [<datafile[.qmr]>] [proxy=[<user>[:<password>]@]<host>[:<port>|80]]\n";
const QByteArray needsDisplay = "Quillmere needs a display";

} // namespace

// Lines of a note kept in a plain text file, not in a data file.
static const QByteArray foreignText = "Shopping\n- bread\n- milk\n";

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void windowStart_data();
    void windowStart();
    void finishedStartLeavesNoLock();

private:
    QProcessEnvironment environment(bool display) const;
    int run(const QStringList &arguments, bool display, QByteArray *output, QByteArray *errors);
    // Starts the program with a window and makes sure it answers a later
    // start, which it does only from an event loop once its start window is
    // made. With endIt it is then ended as the session end does: the exit
    // code, -1 when it did not end normally; without, it waits for the user
    // (a box of the load) and is killed: 0 while it was running.
    int startAndEnd(const QStringList &arguments, bool endIt);
    QString path(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("run"))));
    QVERIFY(QFile::setPermissions(path(QStringLiteral("run")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // A whole data file: one that loads without a question.
    QVERIFY(QFile::copy(QStringLiteral(QMR_SOURCE_DIR "/samples/welcome.qmr"), path(QStringLiteral("notes.qmr"))));
    QFile damaged(path(QStringLiteral("damaged.qmr")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("<!--|FormatVersion=15|-->\n");
    QFile foreign(path(QStringLiteral("foreign.txt")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write(foreignText);
    // Settings that exist already: the first-start question of where to keep them stays away.
    QVERIFY(QDir().mkpath(path(QStringLiteral("home/config/Quillmere"))));
    QFile settings(path(QStringLiteral("home/config/Quillmere/Quillmere4.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nLanguage=0\n");
}

void TestStartup::cleanup()
{
    m_dir.reset();
}

QProcessEnvironment TestStartup::environment(bool display) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = path(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
    env.insert(QStringLiteral("TMPDIR"), home);
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

int TestStartup::run(const QStringList &arguments, bool display, QByteArray *output, QByteArray *errors)
{
    QProcess program;
    program.setProcessEnvironment(environment(display));
    program.setWorkingDirectory(m_dir->path());
    program.start(QStringLiteral(QMR_PROGRAM), arguments);
    if (!program.waitForFinished(processTimeoutMs) || program.exitStatus() != QProcess::NormalExit)
        return -1;
    *output = program.readAllStandardOutput();
    *errors = program.readAllStandardError();
    return program.exitCode();
}

int TestStartup::startAndEnd(const QStringList &arguments, bool endIt)
{
    QProcess first;
    first.setProcessEnvironment(environment(true));
    first.setWorkingDirectory(m_dir->path());
    first.start(QStringLiteral(QMR_PROGRAM), arguments);
    if (!first.waitForStarted(processTimeoutMs))
        return -1;
    // A later start made before the first one holds the lock would take the
    // first start itself.
    QElapsedTimer claiming;
    claiming.start();
    auto claimed = [this] {
        QDirIterator locks(path(QStringLiteral("run")), {QStringLiteral("*.lock")}, QDir::Files,
                           QDirIterator::Subdirectories);
        return locks.hasNext();
    };
    while (!claimed() && first.state() == QProcess::Running && claiming.elapsed() < processTimeoutMs)
        first.waitForFinished(20);
    // A later start is answered only from the first one's event loop, after
    // its start windows are open; until the first one listens, the later
    // start would become the first itself and keep running.
    bool answered = false;
    for (int attempt = 0; attempt < 100 && !answered && first.state() == QProcess::Running; ++attempt) {
        QProcess later;
        later.setProcessEnvironment(environment(true));
        later.setWorkingDirectory(m_dir->path());
        later.start(QStringLiteral(QMR_PROGRAM), QStringList());
        if (!later.waitForFinished(2000)) {
            later.kill();
            later.waitForFinished();
            continue;
        }
        answered = later.exitStatus() == QProcess::NormalExit && later.exitCode() == 0;
    }
    if (!answered || !endIt) {
        const bool running = first.state() == QProcess::Running;
        first.kill();
        first.waitForFinished();
        return answered && running ? 0 : -1;
    }
    ::kill(pid_t(first.processId()), SIGTERM);
    if (!first.waitForFinished(processTimeoutMs) || first.exitStatus() != QProcess::NormalExit) {
        first.kill();
        first.waitForFinished();
        return -1;
    }
    return first.exitCode();
}

void TestStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errors");

    QTest::newRow("--help without a display") << QStringList{"--help"} << 0 << usage << QByteArray();
    QTest::newRow("/? without a display") << QStringList{"/?"} << 0 << usage << QByteArray();
    QTest::newRow("--help with a file is a file") << QStringList{"--help", "notes.qmr"} << 1 << QByteArray()
                                                  << needsDisplay;
    QTest::newRow("--HELP is a file") << QStringList{"--HELP"} << 1 << QByteArray() << needsDisplay;
    QTest::newRow("a data file without a display") << QStringList{"notes.qmr"} << 1 << QByteArray() << needsDisplay;
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);

    QByteArray printed;
    QByteArray complained;
    QCOMPARE(run(arguments, false, &printed, &complained), exitCode);
    QCOMPARE(printed, output);
    QVERIFY2(complained.startsWith(errors), complained.constData());
}

void TestStartup::windowStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The load of a file that is missing or damaged tells the user in a box
    // and waits; the end of the session waits for the load.
    QTest::addColumn<bool>("endsOnSignal");

    QTest::newRow("a data file") << QStringList{"notes.qmr"} << true;
    QTest::newRow("no arguments") << QStringList() << true;
    QTest::newRow("a missing file") << QStringList{"missing.qmr"} << false;
    QTest::newRow("a damaged data file") << QStringList{"damaged.qmr"} << false;
    // A text that is no data file: its load asks how to read it.
    QTest::newRow("a foreign text file") << QStringList{"foreign.txt"} << false;
}

void TestStartup::windowStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, endsOnSignal);

    QCOMPARE(startAndEnd(arguments, endsOnSignal), 0);
    // A start that only looked at the documents leaves them as they were.
    QFile data(path(QStringLiteral("notes.qmr")));
    QVERIFY(data.open(QIODevice::ReadOnly));
    QFile sample(QStringLiteral(QMR_SOURCE_DIR "/samples/welcome.qmr"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    QCOMPARE(data.readAll(), sample.readAll());
    QCOMPARE(QFileInfo(path(QStringLiteral("damaged.qmr"))).size(), qint64(26));
    QFile foreign(path(QStringLiteral("foreign.txt")));
    QVERIFY(foreign.open(QIODevice::ReadOnly));
    QCOMPARE(foreign.readAll(), foreignText);
    QVERIFY(!QFile::exists(path(QStringLiteral("missing.qmr"))));
}

void TestStartup::finishedStartLeavesNoLock()
{
    // Each start holds the lock while it runs; one that ended gives the next
    // the first start, where it would otherwise try to hand over its file.
    for (int start = 0; start < 2; ++start) {
        QCOMPARE(startAndEnd({QStringLiteral("notes.qmr")}, true), 0);
    }
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
