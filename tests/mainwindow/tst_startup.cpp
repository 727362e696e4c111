// The program started as a user starts it, with a home and a runtime folder
// of its own, with or without a display.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int processTimeoutMs = 60000;
const QByteArray usage = "quillmere [<datafile[.qmr]>] [proxy=[<user>[:<password>]@]<host>[:<port>|80]]\n";
const QByteArray noWindow = "Quillmere cannot be opened yet: its main window is not built.\n";

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void finishedStartLeavesNoLock();

private:
    int run(const QStringList &arguments, bool display, QByteArray *output);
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
    QFile data(path(QStringLiteral("notes.qmr")));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write("<!--|FormatVersion=15|-->\n");
}

void TestStartup::cleanup()
{
    m_dir.reset();
}

int TestStartup::run(const QStringList &arguments, bool display, QByteArray *output)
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

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(m_dir->path());
    program.start(QStringLiteral(QMR_PROGRAM), arguments);
    if (!program.waitForFinished(processTimeoutMs) || program.exitStatus() != QProcess::NormalExit)
        return -1;
    *output = program.readAllStandardOutput();
    return program.exitCode();
}

void TestStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("--help without a display") << QStringList{"--help"} << false << usage;
    QTest::newRow("/? without a display") << QStringList{"/?"} << false << usage;
    QTest::newRow("--help with a file is a file") << QStringList{"--help", "notes.qmr"} << false << noWindow;
    QTest::newRow("--HELP is a file") << QStringList{"--HELP"} << false << noWindow;
    QTest::newRow("a data file") << QStringList{"notes.qmr"} << true << noWindow;
    QTest::newRow("a missing file") << QStringList{"missing.qmr"} << true << noWindow;
    QTest::newRow("a data file without a display") << QStringList{"notes.qmr"} << false << noWindow;
    QTest::newRow("no arguments") << QStringList() << true << noWindow;
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(QByteArray, output);

    QByteArray printed;
    QCOMPARE(run(arguments, display, &printed), 0);
    QVERIFY2(printed.startsWith(output), printed.constData());
    if (output == usage)
        QCOMPARE(printed, usage);
}

void TestStartup::finishedStartLeavesNoLock()
{
    // Each start holds the lock while it runs; one that ended gives the next
    // the first start, where it would otherwise try to hand over its file.
    for (int start = 0; start < 2; ++start) {
        QByteArray printed;
        QCOMPARE(run({QStringLiteral("notes.qmr")}, true, &printed), 0);
        QVERIFY2(printed.startsWith(noWindow), printed.constData());
    }
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
