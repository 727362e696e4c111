/*
 * Checks how a later start of the program hands its arguments to the one already running, from the
 * bytes of the message up to the sockets. The message tests call the encoder and decoder directly,
 * with frames built by hand where they must be damaged. The socket tests put both sides in one
 * process: a first instance claims its role and listens, and a later one sends from a worker
 * thread while the main thread serves the socket. The last test covers the private folder that an
 * instance uses when it is given none.
 */
#include "qmrtest.h"

#include "singleinstance.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/stat.h>
#include <thread>

namespace {

// Instances meet when they share this id and the folder, so each test uses a temporary folder of
// its own to stay apart from other runs.
const QString id = QStringLiteral("Single Test 1");

// Builds a header of 10 bytes, made of 4 for the magic word, 2 for the version and 4 for the
// length, and puts the payload after it. The length is passed apart from the payload so that a
// test can make the two disagree.
QByteArray frame(quint16 version, const QByteArray &payload, quint32 length)
{
    QByteArray bytes = "QMRI";
    QDataStream stream(&bytes, QIODevice::Append);
    stream << version << length;
    return bytes + payload;
}

QByteArray frame(const QByteArray &payload)
{
    return frame(1, payload, quint32(payload.size()));
}

// Writes the items one after another in the stream format. A count of 1 and the string "/a.qmr"
// give 4 + 4 + 12 = 20 bytes: the count, the string's length in bytes and six characters of two
// bytes each.
template <typename... Items>
QByteArray payload(Items... items)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    (stream << ... << items);
    return bytes;
}

// lstat() looks at a link itself and not at its target. The mask drops the file type, and a path
// that cannot be read gives 0.
mode_t modeOf(const QString &path)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

} // namespace

// Lets the enum be used as a column of test data.
Q_DECLARE_METATYPE(InstanceMessageState)

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messageRoundTrip_data();
    void messageRoundTrip();
    void damagedMessage_data();
    void damagedMessage();
    void laterStartHandsOverArguments();
    void foreignMessageIsRejected();
    void silentProgramTimesOut();
    void privateRuntimeFolder_data();
    void privateRuntimeFolder();

private:
    bool sendFromThread(SingleInstance &sender, const QStringList &arguments, bool *sent);

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_runtime;
};

void TestSingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The variable belongs to the whole process and one test changes it, so it is kept here for
    // cleanup() to put back.
    m_runtime = qgetenv("XDG_RUNTIME_DIR");
}

void TestSingleInstance::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime);
    m_dir.reset();
}

void TestSingleInstance::messageRoundTrip_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no arguments") << QStringList();
    // One empty argument must not come back as no arguments.
    QTest::newRow("one empty argument") << QStringList{""};
    QTest::newRow("question marks") << QStringList{"/home/u/what?.qmr", "??", "?a?b?"};
    QTest::newRow("non-ASCII") << QStringList{"/home/u/заметки.qmr", "/tmp/日本.qmr"};
    QTest::newRow("proxy with a password") << QStringList{"proxy=user:p@ss@host:8080"};
    QTest::newRow("long name") << QStringList{"/" + QString(20000, QLatin1Char('n'))};
    QStringList many;
    for (int i = 0; i < 2000; ++i)
        many.append(QStringLiteral("/f%1.qmr").arg(i));
    QTest::newRow("many arguments") << many;
}

void TestSingleInstance::messageRoundTrip()
{
    QFETCH(QStringList, arguments);
    const QByteArray message = encodeInstanceMessage(arguments);
    // The marker shows whether the decoder wrote to the list: a complete message replaces it and
    // an incomplete one must leave it.
    QStringList decoded{"untouched"};
    QCOMPARE(decodeInstanceMessage(message, &decoded), InstanceMessageState::Complete);
    QCOMPARE(decoded, arguments);
    // Every cut short of the end waits for more.
    for (const int cut : {0, 1, 4, 9, 10, int(message.size()) - 1}) {
        QStringList partial{"untouched"};
        QCOMPARE(decodeInstanceMessage(message.left(cut), &partial), InstanceMessageState::Incomplete);
        QCOMPARE(partial, QStringList{"untouched"});
    }
}

void TestSingleInstance::damagedMessage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<InstanceMessageState>("state");

    const QByteArray one = payload(quint32(1), QStringLiteral("/a.qmr"));
    QTest::newRow("another magic word") << QByteArray("GET / HTTP/1.0\r\n\r\n") << InstanceMessageState::Invalid;
    QTest::newRow("magic word cut") << QByteArray("QM") << InstanceMessageState::Incomplete;
    QTest::newRow("another version") << frame(2, one, quint32(one.size())) << InstanceMessageState::Invalid;
    // No payload follows, yet the answer is Invalid and not Incomplete: the length is judged from
    // the header alone, before any waiting for that many bytes.
    QTest::newRow("payload above the limit")
        << frame(1, QByteArray(), quint32(maxInstanceMessageBytes) + 1) << InstanceMessageState::Invalid;
    QTest::newRow("byte after the message") << frame(one) + 'x' << InstanceMessageState::Invalid;
    // The payload ends after the count, so a count this large must be refused by the bytes at hand
    // and not be used to reserve room.
    QTest::newRow("count larger than the payload allows")
        << frame(payload(quint32(0x7fffffff))) << InstanceMessageState::Invalid;
    QTest::newRow("argument longer than the payload")
        << frame(payload(quint32(1), quint32(1000))) << InstanceMessageState::Invalid;
    // Characters take two bytes each, so a length of 3 cannot be a whole string although all three
    // bytes are there.
    QTest::newRow("argument of an odd byte count")
        << frame(payload(quint32(1), quint32(3), quint8(0), quint8(65), quint8(0)))
        << InstanceMessageState::Invalid;
    QTest::newRow("bytes after the arguments")
        << frame(payload(quint32(0), quint32(7))) << InstanceMessageState::Invalid;
}

void TestSingleInstance::damagedMessage()
{
    QFETCH(QByteArray, bytes);
    QStringList arguments{"untouched"};
    QTEST(decodeInstanceMessage(bytes, &arguments), "state");
    QCOMPARE(arguments, QStringList{"untouched"});
}

// Returns whether the worker came to an end in time; what sendMessage() answered goes to *sent.
// The send gives up after 20 seconds, before the 30 of the wait. The thread is joined in either
// case, because it uses references to this function's variables.
bool TestSingleInstance::sendFromThread(SingleInstance &sender, const QStringList &arguments, bool *sent)
{
    // The sender waits on its socket; the running side needs this thread's event loop meanwhile.
    bool done = false;
    std::thread worker([&] {
        *sent = sender.sendMessage(arguments, 20000);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done; }, 30000);
    worker.join();
    return finished;
}

void TestSingleInstance::laterStartHandsOverArguments()
{
    SingleInstance first(id, m_dir->path());
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QVERIFY(first.listen());
    QWidget window;
    // The window starts minimized so that the arriving message has a visible effect: it must bring
    // the activation window back.
    window.showMinimized();
    first.setActivationWindow(&window);
    QList<QStringList> received;
    connect(&first, &SingleInstance::messageReceived, this,
            [&received](const QStringList &arguments) { received.append(arguments); });

    SingleInstance later(id, m_dir->path());
    QCOMPARE(later.claim(), SingleInstance::Role::Secondary);
    const QStringList arguments{"/home/u/b?.qmr", "proxy=h:1", "/home/u/a.qmr"};
    bool sent = false;
    QVERIFY(sendFromThread(later, arguments, &sent));
    QVERIFY(sent);
    QTRY_COMPARE(received, QList<QStringList>{arguments});
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
}

void TestSingleInstance::foreignMessageIsRejected()
{
    SingleInstance first(id, m_dir->path());
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QVERIFY(first.listen());
    QStringList rejected;
    QList<QStringList> received;
    connect(&first, &SingleInstance::messageRejected, this,
            [&rejected](const QString &reason) { rejected.append(reason); });
    connect(&first, &SingleInstance::messageReceived, this,
            [&received](const QStringList &arguments) { received.append(arguments); });

    QLocalSocket stranger;
    stranger.connectToServer(first.socketPath());
    QVERIFY(stranger.waitForConnected(5000));
    stranger.write("GET / HTTP/1.0\r\n\r\n");
    QTRY_COMPARE(rejected.size(), 1);
    // The stranger is cut off without a single byte in answer.
    QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(stranger.bytesAvailable(), qint64(0));

    // The program still takes the messages of its own later starts.
    SingleInstance later(id, m_dir->path());
    bool sent = false;
    QVERIFY(sendFromThread(later, {"/x.qmr"}, &sent));
    QVERIFY(sent);
    QTRY_COMPARE(received, QList<QStringList>{{"/x.qmr"}});
}

void TestSingleInstance::silentProgramTimesOut()
{
    // It listens but never takes a connection, let alone answers.
    SingleInstance later(id, m_dir->path());
    // The server stands at the path the later start will connect to, so the attempt fails by its
    // time limit of 200 ms and not for want of a socket.
    QLocalServer silent;
    QVERIFY(silent.listen(later.socketPath()));
    QVERIFY(!later.sendMessage({"/a.qmr"}, 200));
    QVERIFY(!later.errorString().isEmpty());
}

void TestSingleInstance::privateRuntimeFolder_data()
{
    QTest::addColumn<QString>("existing");  // what stands at the folder's place
    QTest::addColumn<bool>("accepted");

    QTest::newRow("missing: made") << "" << true;
    QTest::newRow("open to others: closed") << "folder 0755" << true;
    QTest::newRow("private already") << "folder 0700" << true;
    QTest::newRow("a link to another folder: refused") << "link" << false;
    QTest::newRow("a file: refused") << "file" << false;
}

void TestSingleInstance::privateRuntimeFolder()
{
    QFETCH(QString, existing);
    QFETCH(bool, accepted);

    const QString runtime = m_dir->path() + QStringLiteral("/run");
    QVERIFY(QDir().mkdir(runtime));
    // The parent folder is closed to others in every row, so the outcome depends only on what
    // stands at the place of the inner folder.
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString folder = runtime + QStringLiteral("/quillmere");
    if (existing.startsWith(QLatin1String("folder"))) {
        QVERIFY(QDir().mkdir(folder));
        // The mode is set by chmod() because the one mkdir() gives depends on the process's umask.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), existing.endsWith(QLatin1String("755")) ? 0755 : 0700)
                == 0);
    } else if (existing == QLatin1String("link")) {
        QVERIFY(QDir().mkdir(m_dir->path() + QStringLiteral("/elsewhere")));
        // The target is a proper folder of the same user, so it is being a link that gets it
        // refused.
        QVERIFY(QFile::link(m_dir->path() + QStringLiteral("/elsewhere"), folder));
    } else if (existing == QLatin1String("file")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QString error;
    const QString made = SingleInstance::privateRuntimeFolder(&error);
    // A refusal gives an empty path together with an error text, and success gives the path and no
    // error.
    QCOMPARE(made, accepted ? folder : QString());
    QCOMPARE(error.isEmpty(), accepted);
    if (accepted)
        QCOMPARE(modeOf(folder), mode_t(0700));

    // Without a folder argument the instance depends on the private one. If that is refused, the
    // claim ends as Unavailable and not as Primary.
    SingleInstance instance(id);
    QCOMPARE(instance.claim(), accepted ? SingleInstance::Role::Primary : SingleInstance::Role::Unavailable);
}

QMR_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
