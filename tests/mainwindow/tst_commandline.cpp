/*
 * Checks the decisions made from the command line and the environment at program start: whether
 * the usage text is wanted, what a later start passes on, whether a display is there, and whether
 * a folder can be changed only by this user. Each test takes its rows from a _data method and
 * compares one result with the expected column. The display test changes the environment of the
 * whole process and the folder test sets real file modes, so both depend on actual system state.
 */
#include "qmrtest.h"

#include "startup.h"

#include <QTemporaryDir>

#include <sys/stat.h>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void usageRequest_data();
    void usageRequest();
    void messageOfALaterStart_data();
    void messageOfALaterStart();
    void display_data();
    void display();
    void folderOfThisUserOnly_data();
    void folderOfThisUserOnly();
};

void TestCommandLine::usageRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("usage");

    QTest::newRow("--help") << QStringList{"--help"} << true;
    QTest::newRow("/?") << QStringList{"/?"} << true;
    // The request counts only as the sole argument and in exact spelling. Next to a file name, or
    // as --Help, it is not a usage request.
    QTest::newRow("--help with a file") << QStringList{"--help", "a.qmr"} << false;
    QTest::newRow("a file and /?") << QStringList{"a.qmr", "/?"} << false;
    QTest::newRow("-h") << QStringList{"-h"} << false;
    QTest::newRow("--Help") << QStringList{"--Help"} << false;
    QTest::newRow("nothing") << QStringList() << false;
}

void TestCommandLine::usageRequest()
{
    QFETCH(QStringList, arguments);
    QTEST(isUsageRequest(arguments), "usage");
}

void TestCommandLine::messageOfALaterStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    // %w stands for the current folder.
    QTest::addColumn<QStringList>("message");

    QTest::newRow("nothing") << QStringList() << QStringList();
    // The order is reversed and relative names are joined to the current folder and cleaned:
    // sub/../b.qmr becomes %w/b.qmr. The absolute path stays as it is.
    QTest::newRow("last argument first, files made absolute")
        << QStringList{"a.qmr", "sub/../b.qmr", "/abs/c.qmr"} << QStringList{"/abs/c.qmr", "%w/b.qmr", "%w/a.qmr"};
    // The PROXY= argument must not get a folder in front. The question mark does not keep the
    // other argument from being treated as a file.
    QTest::newRow("proxy arguments as typed")
        << QStringList{"PROXY=u:p@host:80", "a?.qmr"} << QStringList{"%w/a?.qmr", "PROXY=u:p@host:80"};
    QTest::newRow("a name that only starts like a proxy is a file")
        << QStringList{"proxy.qmr"} << QStringList{"%w/proxy.qmr"};
}

void TestCommandLine::messageOfALaterStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, message);
    // The current folder is known only when the test runs, so the rows hold a placeholder that is
    // replaced here.
    message.replaceInStrings(QStringLiteral("%w"), QDir::currentPath());
    QCOMPARE(singleInstanceMessage(arguments), message);
}

void TestCommandLine::display_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("display");

    QTest::newRow("nothing set") << "" << "" << "" << false;
    QTest::newRow("an X display") << "" << ":0" << "" << true;
    QTest::newRow("a Wayland display") << "" << "" << "wayland-0" << true;
    QTest::newRow("offscreen") << "offscreen" << "" << "" << true;
    // A named platform needs its own display: the Wayland display that is set does not help xcb.
    // The next row is the reverse case.
    QTest::newRow("xcb without an X display") << "xcb" << "" << "wayland-0" << false;
    QTest::newRow("wayland without a Wayland display") << "wayland" << ":0" << "" << false;
    // One entry of the list is enough. Wayland has no display here, but xcb finds :0.
    QTest::newRow("a list with one that can start") << "wayland;xcb" << ":0" << "" << true;
}

void TestCommandLine::display()
{
    QFETCH(QString, platform);
    QFETCH(QString, x11);
    QFETCH(QString, wayland);
    // The environment belongs to the whole process, so the old values are kept for the time after
    // the call.
    const QByteArray kept[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    const char *names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    const QString values[] = {platform, x11, wayland};
    for (int i = 0; i < 3; ++i) {
        // An empty cell stands for a variable that is not set at all, rather than one set to an
        // empty text.
        if (values[i].isEmpty())
            qunsetenv(names[i]);
        else
            qputenv(names[i], values[i].toLocal8Bit());
    }
    // The result is kept and compared only after the old values are back, because QTEST leaves the
    // function when it fails.
    const bool display = hasDisplay();
    for (int i = 0; i < 3; ++i)
        qputenv(names[i], kept[i]);
    QTEST(display, "display");
}

void TestCommandLine::folderOfThisUserOnly_data()
{
    QTest::addColumn<int>("parentMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("trusted");

    QTest::newRow("private folder") << 0700 << 0700 << true;
    QTest::newRow("readable by all") << 0755 << 0755 << true;
    QTest::newRow("group may write") << 0755 << 0775 << false;
    QTest::newRow("others may write") << 0755 << 0757 << false;
    // Whoever may write the parent can rename the folder and put another in its place, so its own
    // mode of 0755 is not enough.
    QTest::newRow("others may write the folder above") << 0777 << 0755 << false;
    // In a sticky folder, users cannot rename or remove entries owned by others, so a parent like
    // /tmp is accepted. On the folder itself the bit does not help, since others could still add
    // files.
    QTest::newRow("a sticky folder above") << 01777 << 0755 << true;
    QTest::newRow("a sticky folder itself") << 0755 << 01777 << false;
}

void TestCommandLine::folderOfThisUserOnly()
{
    QFETCH(int, parentMode);
    QFETCH(int, folderMode);
    QTemporaryDir dir;
    const QString parent = dir.path() + QStringLiteral("/parent");
    const QString folder = parent + QStringLiteral("/plugins");
    QVERIFY(QDir().mkpath(folder));
    // The modes are set with chmod because the result of mkpath depends on the umask of the
    // process.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    QCOMPARE(::chmod(QFile::encodeName(parent).constData(), mode_t(parentMode)), 0);
    QTEST(isFolderOfThisUserOnly(folder), "trusted");
    // Through a link the folder it leads to counts.
    const QString link = dir.path() + QStringLiteral("/link");
    QVERIFY(QFile::link(folder, link));
    QTEST(isFolderOfThisUserOnly(link), "trusted");
    // A folder that does not exist is refused in every row, whatever the modes above it.
    QVERIFY(!isFolderOfThisUserOnly(folder + QStringLiteral("/missing")));
    ::chmod(QFile::encodeName(parent).constData(), 0700);
}

QMR_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
