/*
 * Decides which start of the program is the running one and passes the arguments of later starts
 * to it. claim() has to come first, since it settles the folder that holds both the lock and the
 * socket. The holder of the lock then calls listen(), and a secondary calls sendMessage(), which
 * blocks without an event loop. On the receiving side a connection passes from onNewConnection()
 * to readFrom(), which decodes what has arrived so far and answers a complete message with one
 * byte. That byte is what sendMessage() waits for.
 */
#include "singleinstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray messageMagic = QByteArrayLiteral("QMRI");
const quint16 messageVersion = 1;
// Magic, version and payload length.
const int headerSize = 4 + 2 + 4;
const QDataStream::Version streamVersion = QDataStream::Qt_5_15;
// Each argument takes at least its length word.
const int smallestArgumentBytes = 4;
const char ackByte = '\x06';

const char folderName[] = "quillmere";
// A primary that is still starting holds the lock but does not listen yet.
const int connectRetryMs = 50;
// A connection that has not sent its whole message by then is dropped.
const int connectionTimeoutMs = 10000;

// Everything but letters and digits becomes a dash, so an id cannot bring a slash into the path.
// "Single Quillmere 4" for user id 1000 gives "single-quillmere-4-1000"; ids that differ only in
// case or punctuation share one lock.
QString fileStem(const QString &id)
{
    QString stem;
    for (const QChar c : id)
        stem += c.isLetterOrNumber() ? c.toLower() : QLatin1Char('-');
    return stem + QLatin1Char('-') + QString::number(geteuid());
}

// The folder is this user's, so only the user (or root) can connect; the
// peer's credentials say so again for the socket itself.
bool peerIsThisUser(const QLocalSocket *socket)
{
    // The kernel records these for the connecting process, so the peer cannot state them itself.
    // If they cannot be read, the connection counts as foreign.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
}

} // namespace

QByteArray encodeInstanceMessage(const QStringList &arguments)
{
    // Built before the header, which carries its size. The single argument "a" takes 4 bytes for
    // the count, 4 for its length and 2 for its UTF-16 text: a payload of 10 and a message of 20
    // bytes.
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(streamVersion);
        stream << quint32(arguments.size());
        for (const QString &argument : arguments)
            stream << argument;
    }
    // Magic and payload are joined as raw bytes; streaming a QByteArray would put a length word
    // before it.
    QByteArray message = messageMagic;
    QDataStream stream(&message, QIODevice::Append);
    stream.setVersion(streamVersion);
    stream << messageVersion << quint32(payload.size());
    message += payload;
    return message;
}

InstanceMessageState decodeInstanceMessage(const QByteArray &buffer, QStringList *arguments)
{
    // An empty buffer or a beginning such as "QM" can still grow into a message, while "QX"
    // cannot.
    if (!buffer.startsWith(messageMagic))
        return messageMagic.startsWith(buffer) ? InstanceMessageState::Incomplete : InstanceMessageState::Invalid;
    if (buffer.size() < headerSize)
        return InstanceMessageState::Incomplete;
    QDataStream header(buffer.mid(messageMagic.size(), headerSize - messageMagic.size()));
    header.setVersion(streamVersion);
    quint16 version = 0;
    quint32 length = 0;
    header >> version >> length;
    // The limit is checked before length is cast to int, so the sums below stay at or under
    // 4194304 + 10 and cannot overflow.
    if (version != messageVersion || length > quint32(maxInstanceMessageBytes))
        return InstanceMessageState::Invalid;
    if (buffer.size() < headerSize + int(length))
        return InstanceMessageState::Incomplete;
    // A connection carries one message, so bytes behind it make the whole buffer invalid.
    if (buffer.size() > headerSize + int(length))
        return InstanceMessageState::Invalid;

    QDataStream payload(buffer.mid(headerSize));
    payload.setVersion(streamVersion);
    quint32 count = 0;
    payload >> count;
    // Counted before reading, so that a forged count cannot ask for a huge list.
    if (payload.status() != QDataStream::Ok || count > length / smallestArgumentBytes)
        return InstanceMessageState::Invalid;
    QStringList items;
    items.reserve(int(count));
    // The check above is only an upper bound: a 10-byte payload passes with a count of 2. Reading
    // past the end is caught here through the stream's status.
    for (quint32 i = 0; i < count; ++i) {
        QString item;
        payload >> item;
        if (payload.status() != QDataStream::Ok)
            return InstanceMessageState::Invalid;
        items.append(item);
    }
    // The caller's list is written only after this last check, so it stays untouched for an
    // incomplete or invalid message.
    if (!payload.atEnd())
        return InstanceMessageState::Invalid;
    *arguments = items;
    return InstanceMessageState::Complete;
}

SingleInstance::SingleInstance(const QString &id, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_folder(folder)
{
}

// Defined here because the header only declares QLockFile, and unique_ptr needs the full type to
// delete it. Deleting the lock object releases the lock.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return m_folder + QLatin1Char('/') + fileStem(m_id) + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
    return m_folder + QLatin1Char('/') + fileStem(m_id) + QStringLiteral(".socket");
}

QString SingleInstance::privateRuntimeFolder(QString *error)
{
    // Qt checks that the runtime folder is the user's own with mode 0700.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) {
        *error = tr("The user has no private runtime folder");
        return QString();
    }
    const QString path = base + QLatin1Char('/') + QLatin1String(folderName);
    const QByteArray name = QFile::encodeName(path);
    // An existing entry is no error, so two starts at the same moment both get past this; what
    // stands at the path is examined next.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        *error = tr("Cannot make the folder %1").arg(path);
        return QString();
    }
    // lstat does not follow links, so a symbolic link is refused even when it leads to a folder of
    // the user.
    struct stat status{};
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
        *error = tr("%1 is not a folder of this user").arg(path);
        return QString();
    }
    // A folder that was there before may be wider: 0755 has group and other bits set and is
    // narrowed to 0700.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(name.constData(), S_IRWXU) != 0) {
        *error = tr("Cannot make the folder %1 private").arg(path);
        return QString();
    }
    return path;
}

SingleInstance::Role SingleInstance::claim()
{
    if (m_folder.isEmpty())
        m_folder = privateRuntimeFolder(&m_error);
    if (m_folder.isEmpty())
        return Role::Unavailable;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // The program holds the lock for hours: only a lock whose program is gone is stale.
    m_lock->setStaleLockTime(0);
    // Does not wait: a lock that is held makes this start a secondary at once.
    if (m_lock->tryLock(0))
        return Role::Primary;
    // This error means that another process has the lock. Others, such as a missing permission,
    // say nothing about a running program and give Unavailable.
    if (m_lock->error() == QLockFile::LockFailedError)
        return Role::Secondary;
    m_error = tr("Cannot use the lock file %1").arg(lockPath());
    return Role::Unavailable;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket there is one a killed program left.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        m_error = m_server->errorString();
        return false;
    }
    // Connecting after listen() loses nothing, as connections are accepted only once the event
    // loop runs.
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::stopListening()
{
    // Sockets the server handed out are its children and go with it. Without an earlier listen()
    // the pointer is null and nothing happens.
    delete m_server;
    m_server = nullptr;
}

bool SingleInstance::sendMessage(const QStringList &arguments, int timeoutMs)
{
    // One deadline covers connecting, writing and waiting for the answer, so the stages share
    // timeoutMs instead of getting it each.
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] { return int(qMax<qint64>(0, deadline.remainingTime())); };
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(remaining()))
            break;
        // Puts the socket back into its unconnected state, so that the next round can connect
        // again.
        socket.abort();
        if (deadline.hasExpired()) {
            m_error = tr("The running program does not answer");
            return false;
        }
        QThread::msleep(ulong(qMin(connectRetryMs, remaining())));
    }
    socket.write(encodeInstanceMessage(arguments));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining())) {
            m_error = tr("The running program does not answer");
            return false;
        }
    }
    while (socket.bytesAvailable() < 1) {
        // Also fails when the other side closes without answering, as readFrom() does for an
        // invalid message.
        if (!socket.waitForReadyRead(remaining())) {
            m_error = tr("The running program does not answer");
            return false;
        }
    }
    char answer = 0;
    socket.getChar(&answer);
    socket.disconnectFromServer();
    if (answer != ackByte) {
        m_error = tr("The running program refused the message");
        return false;
    }
    return true;
}

void SingleInstance::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    m_activationWindow = window;
    m_activateOnMessage = activateOnMessage;
}

QWidget *SingleInstance::activationWindow() const
{
    return m_activationWindow;
}

void SingleInstance::activateWindow()
{
    if (!m_activationWindow)
        return;
    // Clears only the minimized flag, so a maximized window comes back maximized.
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->raise();
    m_activationWindow->activateWindow();
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            emit messageRejected(tr("A connection of another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // With the socket as context, the timer lapses if the socket is deleted first.
        QTimer::singleShot(connectionTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Data may have arrived before readyRead was connected, and no signal would follow for it.
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    QStringList arguments;
    // peek leaves the bytes in the socket, so after an incomplete message the next call sees it
    // again from its start.
    const InstanceMessageState state = decodeInstanceMessage(socket->peek(socket->bytesAvailable()), &arguments);
    if (state == InstanceMessageState::Incomplete)
        return;
    socket->readAll();
    if (state == InstanceMessageState::Invalid) {
        emit messageRejected(tr("A message that is not one of this program"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Sent before the signal because the sender's deadline keeps running while the receivers of
    // messageReceived work. The byte confirms the arrival of the arguments, not that they were
    // dealt with.
    socket->putChar(ackByte);
    socket->flush();
    emit messageReceived(arguments);
    if (m_activateOnMessage)
        activateWindow();
}
