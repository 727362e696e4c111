/*
 * Drives FileDownloader against small scripted HTTP and HTTPS servers and checks results, retries,
 * limits, redirects, proxies and the progress dialog. Downloads start when the downloader is
 * constructed; silent ones are then followed through the downloaded signal, the others through the
 * modal execProgress(), with a Watchdog to end a hang. Servers and downloader share one thread, so
 * nothing moves unless the test runs an event loop. Proxy, local copy folder and SSL defaults are
 * process-wide and are put back after every test.
 */
#include "qmrtest.h"

#include "filedownloader.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <sys/socket.h>

namespace {

const QByteArray expectedUserAgent = "Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko";
// These messages are compared whole with what errors() returns, so a change of wording in the
// downloader has to be repeated here.
const QString notFoundText = QStringLiteral("The remote content was not found at the server (similar to HTTP error 404)");
const QString closedText = QStringLiteral(
    "The remote server closed the connection prematurely, before the entire reply was received and processed");
const QString canceledText =
    QStringLiteral("The operation was canceled via calls to abort() or close() before it was finished.");
const QString handshakeText = QStringLiteral("The SSL/TLS handshake failed and the encrypted channel could not be "
                                             "established. The sslErrors() signal should have been emitted.");
const QString unknownText = QStringLiteral("An unknown error");
// An upper bound, not a delay: a download that ends earlier does not wait for it.
const int watchdogMs = 15000;

// The length is taken from the body as it is sent, so for a compressed body it counts the
// compressed bytes. Without a length, the close of the connection marks the end of the body. The
// extra headers are inserted as they are, and each has to bring its own line break.
QByteArray httpResponse(int status, const QByteArray &reason, const QByteArray &body, bool withLength = true,
                        const QByteArray &extraHeaders = QByteArray())
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + extraHeaders;
    if (withLength)
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return response + "Connection: close\r\n\r\n" + body;
}

QByteArray requestLine(const QByteArray &head)
{
    return head.left(head.indexOf("\r\n"));
}

QByteArray requestPath(const QByteArray &head)
{
    // For "GET /start HTTP/1.1" this is "/start". A line without a second word gives an empty
    // path, because value() tolerates an index that is out of range.
    return requestLine(head).split(' ').value(1);
}

// Names are compared without regard to case, as HTTP requires, and the first match wins. A missing
// header and an empty one both give an empty result.
QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        // Only the first colon separates, so a value may contain colons itself. Trimming also
        // removes the carriage return that splitting at the line feed leaves behind.
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

// What the server does with one request.
struct ServerReply
{
    // Respond closes the connection in the normal way after the bytes, Reset breaks it off, and
    // Stream keeps it open until the client leaves.
    enum Kind { Respond, Reset, Stream };
    Kind kind = Respond;
    QByteArray bytes;    // written at once
    int chunkSize = 0;   // Stream: bytes written per tick, for ever
    int intervalMs = 0;  // Stream: between ticks
};

ServerReply respond(const QByteArray &bytes)
{
    ServerReply reply;
    reply.bytes = bytes;
    return reply;
}

// For a connection that breaks while the client is still reading the body.
ServerReply respondAndReset(const QByteArray &bytes)
{
    ServerReply reply;
    reply.kind = ServerReply::Reset;
    reply.bytes = bytes;
    return reply;
}

// The head goes out at once and the body follows in chunks without end, so a transfer stays in
// progress for as long as a test needs it.
ServerReply stream(const QByteArray &head, int chunkSize, int intervalMs)
{
    ServerReply reply;
    reply.kind = ServerReply::Stream;
    reply.bytes = head;
    reply.chunkSize = chunkSize;
    reply.intervalMs = intervalMs;
    return reply;
}

// Starts encryption on every connection before the HTTP side sees it. The socket then delivers
// decrypted bytes through the usual QTcpSocket interface, so ScriptedHttpServer needs no special
// case for HTTPS.
class TlsTcpServer : public QTcpServer
{
public:
    TlsTcpServer()
    {
        QFile certFile(QStringLiteral(QMR_TEST_DATA_DIR "/downloader/localhost-cert.pem"));
        QFile keyFile(QStringLiteral(QMR_TEST_DATA_DIR "/downloader/localhost-key.pem"));
        if (certFile.open(QIODevice::ReadOnly))
            m_certificate = QSslCertificate(certFile.readAll());
        if (keyFile.open(QIODevice::ReadOnly))
            m_key = QSslKey(keyFile.readAll(), QSsl::Rsa);
    }

    // Reads the same file as the constructor, so adding this certificate to the accepted
    // authorities makes clients accept this server.
    static QSslCertificate testCertificate()
    {
        QFile certFile(QStringLiteral(QMR_TEST_DATA_DIR "/downloader/localhost-cert.pem"));
        certFile.open(QIODevice::ReadOnly);
        return QSslCertificate(certFile.readAll());
    }

protected:
    // Replaces the plain socket that QTcpServer would create. Certificate and key have to be set
    // before encryption starts.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // Makes the socket available to nextPendingConnection(). The handshake has not finished by
        // then, so connections that fail in it are counted as well.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// An HTTP server on 127.0.0.1 that answers each request as its handler says
// and records what it saw. Every answer closes the connection.
class ScriptedHttpServer : public QObject
{
public:
    using Handler = std::function<ServerReply(const QByteArray &head)>;

    explicit ScriptedHttpServer(Handler handler, bool tls = false)
        : m_handler(std::move(handler))
        , m_tls(tls)
    {
        m_server.reset(tls ? new TlsTcpServer : new QTcpServer);
        // No port is given, so the system picks a free one and several servers can run side by
        // side. Tests get it through port() or url().
        m_server->listen(QHostAddress::LocalHost);
        connect(m_server.get(), &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
    }

    quint16 port() const { return m_server->serverPort(); }
    // The path has to start with a slash, since it follows the port directly.
    QString url(const QString &path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_tls ? "https" : "http").arg(port()).arg(path);
    }

    // The head of each request in order of arrival, without the blank line that ends it.
    QList<QByteArray> requests;
    // Counts TCP connections, including those whose TLS handshake fails and that never bring a
    // request.
    int connections = 0;
    int disconnections = 0;

private:
    void onNewConnection()
    {
        // One signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++connections;
            // One buffer per connection. The lambda shares ownership of it, so it outlives this
            // function and can collect a request that arrives in pieces.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] { onReadyRead(socket, *buffer); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                ++disconnections;
                // The socket is just emitting this signal, so it must not be deleted on the spot.
                socket->deleteLater();
            });
        }
    }

    void onReadyRead(QTcpSocket *socket, QByteArray &buffer)
    {
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        // Waits until the blank line after the head has arrived, and ignores whatever comes after
        // the one answer.
        if (end < 0 || socket->property("answered").toBool())
            return;
        // Set before the answer is produced, so that further data on this socket cannot call the
        // handler a second time.
        socket->setProperty("answered", true);
        const QByteArray head = buffer.left(end);
        // Recorded before the client gets its answer, so a test that looks at the count when a
        // result arrives already finds this request in it.
        requests.append(head);
        const ServerReply reply = m_handler(head);
        socket->write(reply.bytes);
        switch (reply.kind) {
        case ServerReply::Respond:
            // Qt first sends what is still waiting to be written and closes after that, so the
            // response is not cut.
            socket->disconnectFromHost();
            break;
        case ServerReply::Reset:
            // At once: the reset reaches the client together with the bytes.
            // A reset that comes later, while the client waits for the rest
            // of the body, sometimes makes Qt send the request again by
            // itself and end the reply without an error.
            resetConnection(socket);
            break;
        case ServerReply::Stream: {
            // Owned by the socket, so the ticking ends when the socket is deleted.
            auto *timer = new QTimer(socket);
            const QByteArray chunk(reply.chunkSize, 'x');
            connect(timer, &QTimer::timeout, socket, [socket, chunk] {
                // After the client has left, the timer can still fire until the deferred deletion
                // of the socket takes place.
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(chunk);
            });
            timer->start(reply.intervalMs);
            break;
        }
        }
    }

    static void resetConnection(QTcpSocket *socket)
    {
        // Hands the bytes to the system first, because abort() throws away what Qt still holds.
        socket->flush();
        // Lingering switched on with a time of zero makes the close send a reset instead of the
        // normal end of the connection.
        const linger hard = {1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket->abort();
    }

    Handler m_handler;
    bool m_tls = false;
    std::unique_ptr<QTcpServer> m_server;
};

// Presses Cancel when a modal download hangs, so that a broken test fails instead of blocking.
class Watchdog
{
public:
    // Keeps a reference to the downloader, so it has to be declared after it and is then destroyed
    // first. The time runs from here and covers all attempts of the download together.
    explicit Watchdog(FileDownloader &downloader)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &downloader] {
            // Lets a test tell a download that had to be stopped from one that failed by itself,
            // since execProgress() gives false for both.
            fired = true;
            // A silent downloader has no dialog.
            if (FileDownloaderProgress *dialog = downloader.progressDialog())
                dialog->onCancel();
        });
        m_timer.start(watchdogMs);
    }

    bool fired = false;

private:
    QTimer m_timer;
};

void waitForEnd(QSignalSpy &downloadedSpy)
{
    // The signal may have come already, and wait() would then sit out its full time for another
    // one. A timeout is not reported here; it shows in the checks that follow.
    if (downloadedSpy.isEmpty())
        downloadedSpy.wait(watchdogMs);
}

} // namespace

class TestFileDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void successIsRequestedOnce_data();
    void successIsRequestedOnce();
    void failureIsRetried_data();
    void failureIsRetried();
    void cutOffBodyIsAFailure_data();
    void cutOffBodyIsAFailure();
    void silentFailureSignalsTwice_data();
    void silentFailureSignalsTwice();
    void hostNotFound();
    void cancelStopsTheTransfer();
    void sizeLimit_data();
    void sizeLimit();
    void redirects_data();
    void redirects();
    void certificateErrorsFail();
    void trustedHttps();
    void proxyGetsAbsoluteUriAndCredentials();
    void proxyRefusingCredentials();
    void noProxyWithoutHost();
    void destroyedDuringTransfer();
    void loadLocalCopy();

    void applyProxyParameter_data();
    void applyProxyParameter();
    void maskProxyParameter_data();
    void maskProxyParameter();
    void networkErrorText_data();
    void networkErrorText();
    void changeProgress_data();
    void changeProgress();
    void progressDialogKeepsOpen();

private:
    void trustTestCertificate();

    // The SSL configuration as it was before the first test, which cleanup() puts back after every
    // test.
    QSslConfiguration m_sslDefaults;
};

void TestFileDownloader::initTestCase()
{
    // Has to be taken before a test adds the test certificate, or that certificate would stay
    // accepted for the whole run.
    m_sslDefaults = QSslConfiguration::defaultConfiguration();
}

// Runs after every data row, including failed ones, so no proxy, folder or accepted certificate
// reaches the next test. certificateErrorsFail() depends on this.
void TestFileDownloader::cleanup()
{
    FileDownloader::setDownloadProxy(QString(), QString(), QString(), 0);
    FileDownloader::setLocalCopyFolder(QString());
    QSslConfiguration::setDefaultConfiguration(m_sslDefaults);
}

// Extends a copy of the current default and installs that copy. It affects connections set up
// afterwards, so it has to be called before the downloader is constructed.
void TestFileDownloader::trustTestCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(TlsTcpServer::testCertificate());
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TestFileDownloader::successIsRequestedOnce_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QByteArray>("body");
    // Marks the row whose body ends with the connection; the total number of requests is not
    // checked for it.
    QTest::addColumn<bool>("closeDelimited");

    QTest::newRow("with length") << httpResponse(200, "OK", "hello") << QByteArray("hello") << false;
    QTest::newRow("without length") << httpResponse(200, "OK", "close-delimited", false)
                                    << QByteArray("close-delimited") << true;
    QTest::newRow("empty answer") << httpResponse(204, "No Content", "") << QByteArray() << false;
    // The explicit length is needed because the data starts with a zero byte, where a plain C
    // string would end.
    QTest::newRow("binary body") << httpResponse(200, "OK", QByteArray("\0\1\2\xff", 4))
                                 << QByteArray("\0\1\2\xff", 4) << false;
    // The announced length counts the compressed bytes, more than "hello".
    const QByteArray gzippedHello("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\x07\x00\x86\xa6\x10\x36"
                                  "\x05\x00\x00\x00",
                                  25);
    QTest::newRow("compressed body")
        << httpResponse(200, "OK", gzippedHello, true, "Content-Encoding: gzip\r\n") << QByteArray("hello") << false;
    // The chunks decide where the body ends, whatever length is announced.
    QTest::newRow("chunked body with a length")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 100\r\n"
                      "Connection: close\r\n\r\n"
                      "3\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n")
        << QByteArray("hello") << false;
}

void TestFileDownloader::successIsRequestedOnce()
{
    QFETCH(QByteArray, response);
    QFETCH(QByteArray, body);
    QFETCH(bool, closeDelimited);

    for (const bool silent : {false, true}) {
        // The server is declared before the downloader, so it outlives it.
        ScriptedHttpServer server([&](const QByteArray &) { return respond(response); });
        FileDownloader downloader(QUrl(server.url("/pic.png")), nullptr, silent);
        QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
        // Notes how many requests the server had seen at each signal. A list of exactly one 1
        // means one signal after one request.
        QList<int> requestsAtResult;
        connect(&downloader, &FileDownloader::downloaded, this,
                [&] { requestsAtResult.append(server.requests.size()); });
        if (silent) {
            // A silent downloader shows no dialog and gives false here, although the download
            // succeeds later. The outcome has to be taken from the signal.
            QCOMPARE(downloader.execProgress(), false);
            waitForEnd(downloadedSpy);
        } else {
            Watchdog watchdog(downloader);
            QVERIFY(downloader.execProgress());
            QVERIFY(!watchdog.fired);
            QVERIFY(!downloader.progressDialog()->isVisible());
        }
        // Nothing is sent again once the answer is in: a second attempt would
        // bring a second result.
        QTest::qWait(200);
        QCOMPARE(requestsAtResult, QList<int>({1}));
        // When the end of the body is the end of the connection, Qt itself
        // sometimes sends the request again after the reply has finished.
        if (!closeDelimited)
            QCOMPARE(server.requests.size(), 1);
        QCOMPARE(downloader.downloadedData(), body);
        QVERIFY(downloader.errors().isEmpty());
        QCOMPARE(downloader.replyUrl(), server.url("/pic.png"));
        QCOMPARE(requestLine(server.requests.first()), QByteArray("GET /pic.png HTTP/1.1"));
        QCOMPARE(headerValue(server.requests.first(), "User-Agent"), expectedUserAgent);
    }
}

void TestFileDownloader::failureIsRetried_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("error");

    // Announces 1000 bytes and brings 7.
    const QByteArray cutOff = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial";
    QTest::newRow("not found with a body")
        << httpResponse(404, "Not Found", "<html>no such picture</html>") << false << notFoundText;
    QTest::newRow("server error") << httpResponse(500, "Internal Server Error", "broken") << false << unknownText;
    // Reported with a message that names the status itself.
    QTest::newRow("unfollowed status") << httpResponse(300, "Multiple Choices", "pick one") << false
                                       << "The server answered with the HTTP status 300";
    QTest::newRow("connection reset in the body") << cutOff << true << closedText;
    QTest::newRow("connection closed in the body") << cutOff << false << closedText;
}

void TestFileDownloader::failureIsRetried()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, reset);
    QFETCH(QString, error);

    ScriptedHttpServer server([&](const QByteArray &) {
        // The same bytes end either with a reset or with a normal close, and both have to count as
        // a connection closed too early.
        return reset ? respondAndReset(response) : respond(response);
    });
    FileDownloader downloader(QUrl(server.url("/pic.png")));
    QList<int> requestsAtSignal;
    connect(&downloader, &FileDownloader::downloaded, this,
            [&] { requestsAtSignal.append(server.requests.size()); });
    Watchdog watchdog(downloader);

    // Returns after the last attempt has failed. The attempts in between happen inside this one
    // call.
    QCOMPARE(downloader.execProgress(), false);
    QVERIFY(!watchdog.fired);
    QVERIFY(!downloader.wasCancelled());
    QVERIFY(!downloader.progressDialog()->isVisible());
    // Leaves time for a sixth request, which the next check would then catch.
    QTest::qWait(200);
    QCOMPARE(server.requests.size(), 5);
    QVERIFY(downloader.downloadedData().isEmpty());
    // One entry per attempt: errors are collected over the retries, not replaced by the latest.
    QCOMPARE(downloader.errors(), QStringList() << error << error << error << error << error);
    // The result is announced once the last attempt has failed, not before.
    QVERIFY(!requestsAtSignal.isEmpty());
    // The emptiness check above is needed, as this loop would pass without a single signal. How
    // many signals come is left open.
    for (const int seen : requestsAtSignal)
        QCOMPARE(seen, 5);
}

void TestFileDownloader::cutOffBodyIsAFailure_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("silent") << true;
    QTest::newRow("with progress") << false;
}

void TestFileDownloader::cutOffBodyIsAFailure()
{
    // A reply that announces more bytes than it brings and ends without an
    // error, as Qt's HTTP replies sometimes do when the connection breaks in
    // the body: here a file that is cut after the reply has opened it.
    QFETCH(bool, silent);
    const QString path = QmrTest::env().tempPath(QStringLiteral("cut.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();

    FileDownloader downloader(QUrl::fromLocalFile(path), nullptr, silent);
    QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
    // Has to stand between the construction, which opens the file at 1000 bytes, and the first run
    // of the event loop, which would read it whole. The reply has then announced 1000 bytes and
    // finds 7.
    QVERIFY(file.resize(7));
    // A silent download makes a single attempt, so the short body is its final result.
    if (silent) {
        waitForEnd(downloadedSpy);
        QCOMPARE(downloadedSpy.count(), 1);
        QVERIFY(downloader.downloadedData().isEmpty());
        QCOMPARE(downloader.errors(), QStringList(closedText));
        return;
    }
    // The next attempt finds the file whole at its new length.
    QSignalSpy failedAttempts(downloader.progressDialog(), &FileDownloaderProgress::isError);
    Watchdog watchdog(downloader);
    QVERIFY(downloader.execProgress());
    QVERIFY(!watchdog.fired);
    // The failed first attempt shows up in the dialog's isError signal, while downloaded is
    // emitted just once, for the final success.
    QCOMPARE(failedAttempts.count(), 1);
    QCOMPARE(downloadedSpy.count(), 1);
    QCOMPARE(downloader.downloadedData(), QByteArray(7, 'x'));
    // A success after a retry drops the errors of the attempts before it.
    QVERIFY(downloader.errors().isEmpty());
}

void TestFileDownloader::silentFailureSignalsTwice_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("error");

    QTest::newRow("not found") << httpResponse(404, "Not Found", "<html>no</html>") << notFoundText;
    QTest::newRow("server error") << httpResponse(503, "Service Unavailable", "later") << unknownText;
}

// A silent download that fails makes one request but emits downloaded twice, so its receivers have
// to cope with a second call.
void TestFileDownloader::silentFailureSignalsTwice()
{
    QFETCH(QByteArray, response);
    QFETCH(QString, error);

    ScriptedHttpServer server([&](const QByteArray &) { return respond(response); });
    FileDownloader downloader(QUrl(server.url("/release.txt")), nullptr, true);
    QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
    QTRY_COMPARE(downloadedSpy.count(), 2);
    // Leaves time for a third signal or a second request before the counts are checked again.
    QTest::qWait(200);
    QCOMPARE(downloadedSpy.count(), 2);
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(downloader.downloadedData().isEmpty());
    QCOMPARE(downloader.errors(), QStringList(error));
    QVERIFY(downloader.progressDialog() == nullptr);
}

void TestFileDownloader::hostNotFound()
{
    // The top-level domain .invalid is reserved and never resolves.
    FileDownloader downloader(QUrl(QStringLiteral("http://quillmere-test.invalid/pic.png")), nullptr, true);
    // Starts with a text so that the check for empty data fails if the signal never arrives.
    QByteArray dataAtFirstSignal("unset");
    QStringList errorsAtFirstSignal;
    QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
    connect(&downloader, &FileDownloader::downloaded, this, [&] {
        // The spy was connected before this lambda and has therefore counted the current signal
        // already. Data and errors have to be final at the first of the two signals, because a
        // receiver may act on that one.
        if (downloadedSpy.count() == 1) {
            dataAtFirstSignal = downloader.downloadedData();
            errorsAtFirstSignal = downloader.errors();
        }
    });
    // Given more time than usual, since a name lookup can be slow to fail.
    QTRY_COMPARE_WITH_TIMEOUT(downloadedSpy.count(), 2, watchdogMs);
    QVERIFY(dataAtFirstSignal.isEmpty());
    QCOMPARE(errorsAtFirstSignal, QStringList("The remote host name was not found (invalid hostname)"));
}

void TestFileDownloader::cancelStopsTheTransfer()
{
    ScriptedHttpServer server([](const QByteArray &) {
        return stream("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 100, 20);
    });
    FileDownloader downloader(QUrl(server.url("/endless")));
    QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
    bool stayedOpen = false;
    // Runs inside the modal loop of execProgress(), once the transfer is under way. Escape and
    // closing the window must leave the dialog open; the click on Cancel then ends it.
    QTimer::singleShot(300, [&] {
        FileDownloaderProgress *dialog = downloader.progressDialog();
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        // Has to be noted here, because the dialog is hidden by the time execProgress() returns.
        stayedOpen = dialog->isVisible();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    Watchdog watchdog(downloader);

    QCOMPARE(downloader.execProgress(), false);
    QVERIFY(!watchdog.fired);
    QVERIFY(stayedOpen);
    QVERIFY(downloader.wasCancelled());
    // The connection itself has to end; hiding the dialog while the data keeps flowing would not
    // be enough.
    QTRY_COMPARE(server.disconnections, 1);
    // No attempt is sent in the background after the user cancelled.
    QTest::qWait(300);
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(downloader.downloadedData().isEmpty());
    QCOMPARE(downloader.errors(), QStringList(canceledText));
    QVERIFY(downloadedSpy.count() >= 1);
    // A cancelled downloader stays that way: another call gives false again.
    QCOMPARE(downloader.execProgress(), false);
}

void TestFileDownloader::sizeLimit_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("ok");

    // The length alone is already over the limit of 1000, although the body comes in small pieces.
    QTest::newRow("announced length above the limit")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n") << 100 << 20 << 1000
        << false;
    // Without a length, the received bytes have to be counted: 12 chunks of 4096 make 49152, and
    // the 13th brings 53248 and passes 50000.
    QTest::newRow("endless body without length")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") << 4096 << 1 << 50000 << false;
    // The limit itself is still allowed. The chunk size of 0 selects a plain response instead of a
    // stream.
    QTest::newRow("body exactly at the limit") << httpResponse(200, "OK", "hello") << 0 << 0 << 5 << true;
}

void TestFileDownloader::sizeLimit()
{
    QFETCH(QByteArray, head);
    QFETCH(int, chunkSize);
    QFETCH(int, intervalMs);
    QFETCH(int, limit);
    QFETCH(bool, ok);

    ScriptedHttpServer server([&](const QByteArray &) {
        return chunkSize > 0 ? stream(head, chunkSize, intervalMs) : respond(head);
    });
    FileDownloader downloader(QUrl(server.url("/big")));
    // Set after the construction but before an event loop runs, so no data has been received yet.
    downloader.setMaxSize(limit);
    Watchdog watchdog(downloader);

    QCOMPARE(downloader.execProgress(), ok);
    QVERIFY(!watchdog.fired);
    // Stopping at the limit is a failure, not a cancellation by the user, and the two are kept
    // apart.
    QVERIFY(!downloader.wasCancelled());
    QTest::qWait(200);
    // No further attempt follows, unlike after other failures, since the content would be too
    // large again.
    QCOMPARE(server.requests.size(), 1);
    if (ok) {
        QCOMPARE(downloader.downloadedData(), QByteArray("hello"));
        return;
    }
    QTRY_COMPARE(server.disconnections, 1);
    QVERIFY(downloader.downloadedData().isEmpty());
    QCOMPARE(downloader.errors(),
             QStringList(QStringLiteral("The download was stopped because it is larger than %1 bytes").arg(limit)));
}

void TestFileDownloader::redirects_data()
{
    // Applies to the first server only. The target is plain HTTP throughout, so an encrypted start
    // with another server means a step down to HTTP.
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("sameServer");
    QTest::addColumn<bool>("ok");

    QTest::newRow("to the same server") << false << true << true;
    QTest::newRow("to another port") << false << false << true;
    QTest::newRow("https to https") << true << true << true;
    QTest::newRow("https to http refused") << true << false << false;
}

void TestFileDownloader::redirects()
{
    QFETCH(bool, tls);
    QFETCH(bool, sameServer);
    QFETCH(bool, ok);
    // Needed for the encrypted rows, which would otherwise fail in the handshake before any
    // redirect.
    trustTestCertificate();

    ScriptedHttpServer target([](const QByteArray &) { return respond(httpResponse(200, "OK", "moved")); });
    // A relative location stays on the first server, while an absolute one names the scheme and
    // port of the other.
    const QByteArray location = sameServer ? QByteArray("/target") : target.url("/target").toLatin1();
    ScriptedHttpServer first(
        [&](const QByteArray &head) {
            // Only the start path redirects; other paths get the content, so a redirect to the
            // same server cannot run in a circle.
            if (requestPath(head) == "/start")
                return respond(httpResponse(302, "Found", "go there", true, "Location: " + location + "\r\n"));
            return respond(httpResponse(200, "OK", "moved"));
        },
        tls);
    FileDownloader downloader(QUrl(first.url("/start")), nullptr, true);
    QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
    waitForEnd(downloadedSpy);
    QTest::qWait(100);

    if (ok) {
        QCOMPARE(downloader.downloadedData(), QByteArray("moved"));
        QVERIFY(downloader.errors().isEmpty());
        // Gives the address that the content came from, not the one asked for.
        QCOMPARE(downloader.replyUrl(), sameServer ? first.url("/target") : target.url("/target"));
        // On the same server both /start and /target arrive, which makes 2 requests there and none
        // at the target. Otherwise each server sees 1.
        QCOMPARE(first.requests.size(), sameServer ? 2 : 1);
        QCOMPARE(target.requests.size(), sameServer ? 0 : 1);
    } else {
        QVERIFY(downloader.downloadedData().isEmpty());
        // The refused redirect has no message of its own and falls back to the general one. The
        // checks below show that the target was never asked.
        QCOMPARE(downloader.errors(), QStringList(unknownText));
        QCOMPARE(first.requests.size(), 1);
        QCOMPARE(target.requests.size(), 0);
    }
}

void TestFileDownloader::certificateErrorsFail()
{
    ScriptedHttpServer server([](const QByteArray &) { return respond(httpResponse(200, "OK", "secret")); }, true);

    FileDownloader silent(QUrl(server.url("/pic.png")), nullptr, true);
    QSignalSpy downloadedSpy(&silent, &FileDownloader::downloaded);
    waitForEnd(downloadedSpy);
    QVERIFY(silent.downloadedData().isEmpty());
    // The certificate problems are listed first and the failed handshake comes last, so one
    // attempt leaves at least two entries.
    QVERIFY(silent.errors().size() >= 2);
    QCOMPARE(silent.errors().last(), handshakeText);
    // The handshake fails before any HTTP is sent, so the server sees a connection but no request.
    QVERIFY(server.requests.isEmpty());

    // One refused handshake uses one attempt.
    server.connections = 0;
    FileDownloader downloader(QUrl(server.url("/pic.png")));
    Watchdog watchdog(downloader);
    QCOMPARE(downloader.execProgress(), false);
    QVERIFY(!watchdog.fired);
    QCOMPARE(server.connections, 5);
    QVERIFY(server.requests.isEmpty());
    // Counts one message and not the whole list, because each attempt also adds its certificate
    // problems.
    QCOMPARE(downloader.errors().count(handshakeText), 5);
}

void TestFileDownloader::trustedHttps()
{
    // Has to come before the downloader is constructed, since that starts the connection.
    trustTestCertificate();
    ScriptedHttpServer server([](const QByteArray &) { return respond(httpResponse(200, "OK", "secure")); }, true);
    FileDownloader downloader(QUrl(server.url("/pic.png")));
    Watchdog watchdog(downloader);
    QVERIFY(downloader.execProgress());
    QCOMPARE(downloader.downloadedData(), QByteArray("secure"));
    QCOMPARE(server.requests.size(), 1);
}

void TestFileDownloader::proxyGetsAbsoluteUriAndCredentials()
{
    // The recorded log lines and message boxes are shared by all tests, and the checks at the end
    // expect to find none.
    QmrTest::env().clearRecords();
    const QByteArray expectedAuthorization = "Basic " + QByteArray("user:p@ss:w").toBase64();
    ScriptedHttpServer proxy([&](const QByteArray &head) {
        // The client may first ask without credentials, so such a request gets the challenge that
        // makes it repeat the request with them.
        if (headerValue(head, "Proxy-Authorization") != expectedAuthorization)
            return respond(httpResponse(407, "Proxy Authentication Required", "", true,
                                        "Proxy-Authenticate: Basic realm=\"test\"\r\n"));
        return respond(httpResponse(200, "OK", "picture"));
    });
    // The function returns true for malformed text, hence the negation. The last at sign ends the
    // credentials and their first colon ends the user, which leaves "p@ss:w" as the password. The
    // leading colons are needed because a test slot of the same name hides the function.
    QVERIFY(!::applyProxyParameter(QStringLiteral("user:p@ss:w@127.0.0.1:%1").arg(proxy.port())));

    // This host cannot be resolved, so a picture can only have come through the proxy.
    FileDownloader downloader(QUrl(QStringLiteral("http://quillmere-test.invalid/pic.png")), nullptr, true);
    QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
    waitForEnd(downloadedSpy);

    QCOMPARE(downloader.downloadedData(), QByteArray("picture"));
    QVERIFY(!proxy.requests.isEmpty());
    // A request through an HTTP proxy names the full address, where a direct one has only the
    // path.
    for (const QByteArray &head : proxy.requests)
        QCOMPARE(requestLine(head), QByteArray("GET http://quillmere-test.invalid/pic.png HTTP/1.1"));
    // Looks at the last request, because earlier ones may have gone out without credentials.
    QCOMPARE(headerValue(proxy.requests.last(), "Proxy-Authorization"), expectedAuthorization);
    QCOMPARE(headerValue(proxy.requests.last(), "User-Agent"), expectedUserAgent);
    QVERIFY(QmrTest::env().services.syslog.isEmpty());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestFileDownloader::proxyRefusingCredentials()
{
    QmrTest::env().clearRecords();
    // Refuses each request, whatever credentials it brings.
    ScriptedHttpServer proxy([](const QByteArray &) {
        return respond(httpResponse(407, "Proxy Authentication Required", "", true,
                                    "Proxy-Authenticate: Basic realm=\"test\"\r\n"));
    });
    FileDownloader::setDownloadProxy(QStringLiteral("user"), QStringLiteral("hidden-pass"),
                                     QStringLiteral("127.0.0.1"), proxy.port());
    FileDownloader downloader(QUrl(QStringLiteral("http://quillmere-test.invalid/pic.png")), nullptr, true);
    QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
    waitForEnd(downloadedSpy);

    QVERIFY(downloader.downloadedData().isEmpty());
    QCOMPARE(downloader.errors(),
             QStringList("The proxy requires authentication in order to honour the request but did not accept any "
                         "credentials offered (if any)"));
    // The password must not turn up in the errors, the log or a message box. Its unusual text
    // makes a match by chance unlikely.
    QVERIFY(!downloader.errors().join(QString()).contains(QLatin1String("hidden-pass")));
    for (const QString &line : QmrTest::env().services.syslog)
        QVERIFY(!line.contains(QLatin1String("hidden-pass")));
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        QVERIFY(!box.text.contains(QLatin1String("hidden-pass")));
}

void TestFileDownloader::noProxyWithoutHost()
{
    // A user, a password and a port do not make a proxy: without a host the download has to go
    // directly to the server.
    FileDownloader::setDownloadProxy(QStringLiteral("u"), QStringLiteral("p"), QString(), 8080);
    ScriptedHttpServer server([](const QByteArray &) { return respond(httpResponse(200, "OK", "direct")); });
    FileDownloader downloader(QUrl(server.url("/direct")), nullptr, true);
    QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
    waitForEnd(downloadedSpy);
    QCOMPARE(downloader.downloadedData(), QByteArray("direct"));
    // The bare path in the request line shows that the client did not treat this server as a
    // proxy. value(0) gives an empty request if none arrived, so the check fails instead of
    // reading past the list.
    QCOMPARE(requestLine(server.requests.value(0)), QByteArray("GET /direct HTTP/1.1"));
    QVERIFY(headerValue(server.requests.value(0), "Proxy-Authorization").isEmpty());
}

void TestFileDownloader::destroyedDuringTransfer()
{
    ScriptedHttpServer server([](const QByteArray &) {
        return stream("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 100, 10);
    });
    auto *downloader = new FileDownloader(QUrl(server.url("/endless")), nullptr, true);
    // Waits until the transfer has really started, and the pause after it lets some of the body
    // arrive, so the deletion falls in the middle of the body.
    QTRY_COMPARE(server.requests.size(), 1);
    QTest::qWait(50);
    delete downloader;
    // Deleting the downloader has to end its connection too, or the server would stream on.
    QTRY_COMPARE(server.disconnections, 1);
}

void TestFileDownloader::loadLocalCopy()
{
    const QString folder = QmrTest::env().tempPath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    QFile copy(folder + QStringLiteral("/pic.png"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write("local bytes");
    copy.close();

    ScriptedHttpServer server([](const QByteArray &) { return respond(httpResponse(404, "Not Found", "")); });
    // The copy is looked up by the last part of the path: folders and query are dropped, which
    // leaves pic.png. The download itself fails, so the data checked below can only come from the
    // copy.
    FileDownloader downloader(QUrl(server.url("/some/path/pic.png?size=2")), nullptr, true);
    QSignalSpy downloadedSpy(&downloader, &FileDownloader::downloaded);
    waitForEnd(downloadedSpy);

    // Without a folder there is nothing to look in, and the call reports that with false.
    QVERIFY(!downloader.loadLocalCopy());
    FileDownloader::setLocalCopyFolder(folder);
    QVERIFY(downloader.loadLocalCopy());
    QCOMPARE(downloader.downloadedData(), QByteArray("local bytes"));

    FileDownloader::setLocalCopyFolder(QmrTest::env().tempPath(QStringLiteral("no-such-folder")));
    QVERIFY(!downloader.loadLocalCopy());
    // A failed load leaves the data of the earlier one in place.
    QCOMPARE(downloader.downloadedData(), QByteArray("local bytes"));
}

void TestFileDownloader::applyProxyParameter_data()
{
    QTest::addColumn<QString>("text");
    // Also the expected return value. For malformed rows the remaining columns are not looked at.
    QTest::addColumn<bool>("malformed");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    // Port 80 is used when the text names none.
    QTest::newRow("host alone") << "proxy.lan" << false << "" << "" << "proxy.lan" << 80;
    QTest::newRow("host and port") << "proxy.lan:3128" << false << "" << "" << "proxy.lan" << 3128;
    QTest::newRow("user and password") << "me:pw@proxy.lan:8080" << false << "me" << "pw" << "proxy.lan" << 8080;
    QTest::newRow("user without password") << "me@proxy.lan" << false << "me" << "" << "proxy.lan" << 80;
    // The last at sign separates the host, so earlier ones belong to the password.
    QTest::newRow("password with at sign") << "me:p@ss@proxy.lan:1" << false << "me" << "p@ss" << "proxy.lan" << 1;
    // The first colon ends the user name, so later ones belong to the password.
    QTest::newRow("password with colon") << "me:a:b@proxy.lan" << false << "me" << "a:b" << "proxy.lan" << 80;
    // Ports from 1 to 65535 are accepted; the rows below try both sides of that range.
    QTest::newRow("highest port") << "proxy.lan:65535" << false << "" << "" << "proxy.lan" << 65535;
    QTest::newRow("nothing after the at sign") << "me@" << true << "" << "" << "" << 0;
    QTest::newRow("port 0") << "proxy.lan:0" << true << "" << "" << "" << 0;
    QTest::newRow("port above 65535") << "proxy.lan:70000" << true << "" << "" << "" << 0;
    QTest::newRow("negative port") << "proxy.lan:-1" << true << "" << "" << "" << 0;
    QTest::newRow("port not a number") << "proxy.lan:http" << true << "" << "" << "" << 0;
    QTest::newRow("empty port") << "proxy.lan:" << true << "" << "" << "" << 0;
    QTest::newRow("empty host") << ":8080" << true << "" << "" << "" << 0;
    QTest::newRow("empty") << "" << true << "" << "" << "" << 0;
}

void TestFileDownloader::applyProxyParameter()
{
    QFETCH(QString, text);
    QFETCH(bool, malformed);

    // A complete old proxy makes both outcomes visible: malformed text must leave all of it alone,
    // and valid text must replace all of it, including the user and password it does not mention.
    FileDownloader::setDownloadProxy(QStringLiteral("old"), QStringLiteral("oldpw"), QStringLiteral("old.lan"), 1);
    QCOMPARE(::applyProxyParameter(text), malformed);
    const QNetworkProxy proxy = FileDownloader::downloadProxy();
    if (malformed) {
        QCOMPARE(proxy.hostName(), QStringLiteral("old.lan"));
        QCOMPARE(proxy.user(), QStringLiteral("old"));
        QCOMPARE(proxy.password(), QStringLiteral("oldpw"));
        QCOMPARE(int(proxy.port()), 1);
        return;
    }
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QTEST(proxy.user(), "user");
    QTEST(proxy.password(), "password");
    QTEST(proxy.hostName(), "host");
    QTEST(int(proxy.port()), "port");
}

void TestFileDownloader::maskProxyParameter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");

    // Three asterisks stand for any password, so its length does not show either. User, host and
    // port stay readable.
    QTest::newRow("password") << "me:secret@proxy.lan:8080" << "me:***@proxy.lan:8080";
    // Masking up to the first at sign would leave "ss" of this password in view.
    QTest::newRow("password with at sign") << "me:p@ss@proxy.lan" << "me:***@proxy.lan";
    QTest::newRow("password with colon") << "me:a:b@proxy.lan:1" << "me:***@proxy.lan:1";
    QTest::newRow("no password") << "me@proxy.lan:8080" << "me@proxy.lan:8080";
    QTest::newRow("host alone") << "proxy.lan" << "proxy.lan";
}

void TestFileDownloader::maskProxyParameter()
{
    QFETCH(QString, text);
    QTEST(::maskProxyParameter(text), "masked");
}

void TestFileDownloader::networkErrorText_data()
{
    // The numbers are those of QNetworkReply::NetworkError.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("refused, without its closing parenthesis")
        << 1 << "The remote server refused the connection (the server is not accepting requests";
    QTest::newRow("host not found") << 3 << "The remote host name was not found (invalid hostname)";
    QTest::newRow("unknown network") << 99 << "An unknown network-related error was detected";
    QTest::newRow("proxy timeout")
        << 104 << "The connection to the proxy timed out or the proxy did not reply in time to the request sent";
    QTest::newRow("content not found") << 203 << notFoundText;
    QTest::newRow("protocol failure")
        << 399 << "A breakdown in protocol was detected (parsing error, invalid or unexpected responses, etc.)";
    // A code without an entry gets the general text, and so does 0, although it stands for no
    // error.
    QTest::newRow("code outside the table") << 206 << unknownText;
    QTest::newRow("no error") << 0 << unknownText;
}

void TestFileDownloader::networkErrorText()
{
    QFETCH(int, code);
    QTEST(::networkErrorText(code), "text");
}

void TestFileDownloader::changeProgress_data()
{
    // Counts in bytes, while the bar counts in units of 1000 bytes.
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");

    // A total of -1 is how Qt reports an unknown size. The bar then runs in cycles of 100 units.
    QTest::newRow("unknown size, start") << qint64(0) << qint64(-1) << 101 << 0;
    QTest::newRow("unknown size, end of a cycle") << qint64(99999) << qint64(-1) << 101 << 99;
    // 150000 bytes are 150 units, which is 50 in the second cycle.
    QTest::newRow("unknown size, next cycle") << qint64(150000) << qint64(-1) << 101 << 50;
    // The maximum is the whole units of the total plus one: 10000 bytes give 10 + 1 = 11, and 5000
    // received give 5.
    QTest::newRow("known size, half") << qint64(5000) << qint64(10000) << 11 << 5;
    // Both divisions drop the remainder: 1500 gives 1 + 1 = 2 and 999 gives 0.
    QTest::newRow("known size, small") << qint64(999) << qint64(1500) << 2 << 0;
    // Even a complete transfer stops one short of the maximum, at 10 of 11.
    QTest::newRow("known size, complete") << qint64(10000) << qint64(10000) << 11 << 10;
}

void TestFileDownloader::changeProgress()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    FileDownloaderProgress dialog;
    QSignalSpy okSpy(&dialog, &FileDownloaderProgress::isOk);
    QSignalSpy errorSpy(&dialog, &FileDownloaderProgress::isError);
    dialog.changeProgress(received, total);
    QTEST(dialog.progressBar()->maximum(), "maximum");
    QTEST(dialog.progressBar()->value(), "value");
    // Progress alone never ends the transfer: the answer decides that.
    QVERIFY(okSpy.isEmpty());
    QVERIFY(errorSpy.isEmpty());
}

void TestFileDownloader::progressDialogKeepsOpen()
{
    FileDownloaderProgress dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Downloading progress"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.progressBar()->height(), 20);
    QVERIFY(dialog.progressBar()->minimumWidth() >= 200);
    QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));

    QSignalSpy canceledSpy(&dialog, &FileDownloaderProgress::canceled);
    dialog.show();
    // The key press and the click below need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    dialog.close();
    QVERIFY(dialog.isVisible());
    // Code that calls reject() or accept() cannot close the dialog either; Escape and closing the
    // window have been tried above.
    dialog.reject();
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Exactly one signal, from the click: the attempts to close the dialog before it must not have
    // emitted any.
    QCOMPARE(canceledSpy.count(), 1);
}

QMR_TEST_MAIN(TestFileDownloader)
#include "tst_filedownloader.moc"
