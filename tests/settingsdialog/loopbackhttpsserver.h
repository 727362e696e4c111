/*
 * Has openssl make a throwaway CA and a server certificate, then serves TLS connections with them.
 * Each connection gathers bytes until the blank line that ends a request head, stores the head and
 * hands the socket to the handler, which can answer through the static helpers. create() has to
 * succeed before a server is built, because the server's constructor loads certificate and key
 * from the files it wrote. The server works in the thread's event loop, so a test has to keep that
 * running while a client talks to it.
 */
#pragma once

// An HTTPS server on 127.0.0.1 for the update check, with a certificate
// authority of its own made by openssl when the test starts. The test
// decides per request what the server does with the connection.

#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace UpdateTest {

// A CA and a server certificate for 127.0.0.1 and localhost signed by it.
class TestAuthority
{
public:
    // The && chain stops at the first openssl call that fails. The order matters, as each later
    // call reads what an earlier one wrote: the CA, then the server's key and request, then the
    // certificate signed by the CA, then the key rewritten by the ec command.
    bool create()
    {
        if (!m_dir.isValid())
            return false;
        const QString ext = path("server.ext");
        QFile extFile(ext);
        if (!extFile.open(QIODevice::WriteOnly))
            return false;
        // Clients match the host of the URL against subjectAltName, so both names url() may be
        // given here, the address and localhost, need an entry.
        extFile.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                      "extendedKeyUsage=serverAuth\nkeyUsage=digitalSignature\n");
        extFile.close();
        // -nodes leaves the keys unencrypted, so that neither openssl nor QSslKey needs a
        // passphrase.
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        return run(QStringList{"req", "-x509"} + ec
                   + QStringList{"-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2", "-subj",
                                 "/CN=Quillmere Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
               && run(QStringList{"req"} + ec
                      + QStringList{"-keyout", path("server.key"), "-out", path("server.csr"), "-subj",
                                    "/CN=127.0.0.1"})
               && run({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
                       "-CAcreateserial", "-out", path("server.pem"), "-days", "2", "-extfile", ext})
               && run({"ec", "-in", path("server.key"), "-out", path("server-ec.key")});
    }

    QSslCertificate authority() const { return certificate("ca.pem"); }
    QSslCertificate serverCertificate() const { return certificate("server.pem"); }
    QSslKey serverKey() const
    {
        QFile file(path("server-ec.key"));
        file.open(QIODevice::ReadOnly);
        return QSslKey(file.readAll(), QSsl::Ec);
    }
    QString errors;

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QSslCertificate certificate(const QString &name) const
    {
        QFile file(path(name));
        file.open(QIODevice::ReadOnly);
        return QSslCertificate(file.readAll());
    }
    // A program that does not start, runs longer than 30 seconds, crashes or returns nonzero
    // counts as failed. Its error output is added to errors, which stays empty if openssl never
    // started.
    bool run(const QStringList &arguments)
    {
        QProcess openssl;
        openssl.start("openssl", arguments);
        const bool ok = openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit
                        && openssl.exitCode() == 0;
        if (!ok)
            errors += QString::fromLocal8Bit(openssl.readAllStandardError());
        return ok;
    }

    QTemporaryDir m_dir;
};

class LoopbackHttpsServer : public QTcpServer
{
public:
    // Called with the connection and the number of the request, from 1.
    using Handler = std::function<void(QSslSocket *socket, int request)>;

    LoopbackHttpsServer(const TestAuthority &authority, Handler handler)
        : m_certificate(authority.serverCertificate())
        , m_key(authority.serverKey())
        , m_handler(std::move(handler))
    {
        // No port is given, so the system picks a free one and url() asks serverPort() for it.
        listen(QHostAddress::LocalHost);
    }

    ~LoopbackHttpsServer() override
    {
        // The connections go first, while the counters they update still exist.
        const QList<QSslSocket *> sockets = findChildren<QSslSocket *>();
        for (QSslSocket *socket : sockets) {
            // Cut off first, so that connections ended here do not count in closed or schedule a
            // second delete.
            socket->disconnect(this);
            delete socket;
        }
    }

    QString url(const QString &pathAndQuery, const QString &host = "127.0.0.1") const
    {
        return QStringLiteral("https://%1:%2%3").arg(host).arg(serverPort()).arg(pathAndQuery);
    }

    // Counts a connection once, however many requests it sends, and heads gets one entry with it:
    // request n is heads[n - 1].
    int requests = 0;
    int closed = 0;
    QList<QByteArray> heads;

    // The whole answer, and the connection closed.
    static void respond(QSslSocket *socket, const QByteArray &status, const QByteArray &headers,
                        const QByteArray &body)
    {
        // Each line in headers has to end with its own \r\n, because Content-Length follows
        // directly.
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written.
        socket->disconnectFromHost();
    }
    // A body without end, a chunk every few milliseconds.
    static void streamForever(QSslSocket *socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
        // A child of the socket, so the timer ends with it.
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write(QByteArray(8192, '#'));
        });
        timer->start(2);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // Shared by the calls of the lambda, since a head may arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (socket->property("seen").toBool() || !buffer->contains("\r\n\r\n"))
                return;
            // Set before the handler runs, so that data arriving meanwhile does not call it again.
            socket->setProperty("seen", true);
            heads.append(buffer->left(buffer->indexOf("\r\n\r\n")));
            m_handler(socket, ++requests);
        });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            ++closed;
            socket->deleteLater();
        });
        // Certificate and key must be in place before the handshake starts.
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    Handler m_handler;
};

// A release header as the repository publishes it.
inline QByteArray releaseHeader(const QByteArray &version, const QByteArray &beta, bool complete = true)
{
    QByteArray text = "#pragma once\n#ifndef QMR_RELEASE_H\n#define QMR_RELEASE_H\n#define RELEASE_VERSION \""
                      + version + "\"\n#define RELEASE_VER_BETA \"" + beta + "\"\n";
    // Without the closing line the text looks like a download cut short.
    if (complete)
        text += "#endif\n";
    return text;
}

} // namespace UpdateTest
