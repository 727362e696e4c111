/*
 * Downloads one URL into memory, with a progress dialog and repeated attempts unless it is silent.
 * startGet sends the request, the bytes collect in m_buffer as they arrive, and fileDownloaded
 * judges the finished reply and moves them to m_data on success. With a dialog, the outcome
 * travels through it: endTransfer emits isOk or isError, and progressOk or progressError then ends
 * the work or starts the next attempt. m_state, m_attemptsLeft and m_tooLarge are shared by these
 * steps and must be set before anything that can end a reply. Proxy, timeout and local copy folder
 * are process-wide settings.
 */
#include "filedownloader.h"

#include "qmr.h"
#include "qmyboxlayout.h"
#include "urlpaths.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>

#include <limits>

namespace {

const QByteArray userAgentHeader = QByteArrayLiteral("User-Agent");
const QByteArray userAgent = QByteArrayLiteral("Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko");

// Counts transfers, not repeats: the first request is one of the five.
const int nonSilentAttempts = 5;
const int defaultProxyPort = 80;
const int highestPort = 65535;
const QString passwordMask = QStringLiteral("***");
const QChar atSign = QLatin1Char('@');
const QChar colon = QLatin1Char(':');

// The progress bar; the value and maximum count kilobytes.
const int barMinimumWidth = 200;
const int barHeight = 20;
const int barInitialMaximum = 100;
const int bytesPerStep = 1000;
// One above 100 and well above the highest step of a cycle, 99, so that a bar of unknown size
// never looks complete.
const int unknownSizeMaximum = 101;
const int unknownSizeCycle = 100000;

// Process-wide, never stored: set from the command line or by the picture loader.
struct DownloadSettings
{
    QString proxyUser;
    QString proxyPassword;
    // Empty means that no proxy has been set; the other proxy fields are then not used.
    QString proxyHost;
    int proxyPort = 0;
    QString localCopyFolder;
    int transferTimeout = FileDownloader::defaultTransferTimeout;
};

// A function-local static is built on first use, so the setters work however early they are
// called. startGet reads the settings for each attempt, so a change reaches the next attempt and
// not the one in flight.
DownloadSettings &downloadSettings()
{
    static DownloadSettings settings;
    return settings;
}

// The parts of a proxy parameter; the credentials end at the last "@",
// because a password may hold one and a host cannot.
struct ProxyParts
{
    bool hasCredentials = false;
    QString user;
    QString password;
    bool hasPassword = false;
    QString host;
    QString portText;
    bool hasPort = false;
};

// "ann:p@ss@proxy:8080" splits at the last "@" into "ann:p@ss" and "proxy:8080". The credentials
// then split at their first colon, so a password may hold colons as well, but a user name may not.
// hasPassword and hasPort record that a colon was there, even with nothing after it, which lets
// the callers tell "proxy:" from "proxy".
ProxyParts splitProxyParameter(const QString &text)
{
    ProxyParts parts;
    QString rest = text;
    const int at = text.lastIndexOf(atSign);
    if (at >= 0) {
        parts.hasCredentials = true;
        const QString credentials = text.left(at);
        rest = text.mid(at + 1);
        const int split = credentials.indexOf(colon);
        parts.hasPassword = split >= 0;
        parts.user = parts.hasPassword ? credentials.left(split) : credentials;
        parts.password = parts.hasPassword ? credentials.mid(split + 1) : QString();
    }
    const int split = rest.indexOf(colon);
    parts.hasPort = split >= 0;
    parts.host = parts.hasPort ? rest.left(split) : rest;
    parts.portText = parts.hasPort ? rest.mid(split + 1) : QString();
    return parts;
}

// Qt may end a reply whose connection broke inside the body without an
// error, holding the bytes that came; the announced length tells.
bool bodyIsCutOff(const QNetworkReply &reply, qint64 received)
{
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid())
        return false;
    // Chunks end a body whatever length is announced; Qt drops the length of
    // a body it decompresses.
    if (reply.rawHeader(QByteArrayLiteral("Transfer-Encoding")).toLower().contains("chunked"))
        return false;
    // 600 bytes received of 1000 announced is a broken transfer. Without an announced length the
    // check cannot tell and lets the body pass.
    return received < announced.toLongLong();
}

} // namespace

// A modal window with a bar and a Cancel button. It decides nothing about the transfer:
// FileDownloader connects to its signals and tells it when to close.
FileDownloaderProgress::FileDownloaderProgress(QWidget *parent)
    : Dialog(parent, nullptr, true)
{
    setWindowTitle(tr("Downloading progress"));

    m_bar = new QProgressBar(this);
    m_bar->setMinimumWidth(barMinimumWidth);
    m_bar->setFixedHeight(barHeight);
    m_bar->setMaximum(barInitialMaximum);
    m_bar->setValue(0);

    m_cancel = new QPushButton(tr("Cancel"), this);
    assertReport(bool(connect(m_cancel, &QPushButton::clicked, this, &FileDownloaderProgress::onCancel)), 10001,
                 QStringLiteral("FileDownloaderProgress"));

    auto *buttons = new QMyHBoxLayout(true);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *layout = new QMyVBoxLayout(false);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    setLayout(layout);
}

FileDownloaderProgress::~FileDownloaderProgress() = default;

// isOk goes out before the dialog closes, so the downloader has finished its bookkeeping when
// exec() returns. After isError the dialog stays open, because the downloader may start another
// attempt in it; if none is left, it calls fail().
void FileDownloaderProgress::endTransfer(bool ok)
{
    if (ok) {
        emit isOk();
        QDialog::accept();
    } else {
        emit isError();
    }
}

void FileDownloaderProgress::fail()
{
    QDialog::reject();
}

// A total of 2500 bytes gives a maximum of 3, and the bar stands at 2 when all have come. The
// added 1 keeps the maximum above 0, which QProgressBar would show as a busy indicator. Both
// values are capped to fit an int.
void FileDownloaderProgress::changeProgress(qint64 received, qint64 total)
{
    if (total < 0) {
        // The size is not known: the bar starts again every cycle.
        m_bar->setMaximum(unknownSizeMaximum);
        // 250000 bytes leave 50000 in the current cycle, so the bar stands at 50.
        m_bar->setValue(int((received % unknownSizeCycle) / bytesPerStep));
    } else {
        m_bar->setMaximum(int(qMin<qint64>(total / bytesPerStep + 1, std::numeric_limits<int>::max())));
        m_bar->setValue(int(qMin<qint64>(received / bytesPerStep, m_bar->maximum())));
    }
}

// Empty on purpose, as is accept(): Escape or the window's close button must not end the dialog
// while the transfer runs. The code that does close it therefore names QDialog::accept or
// QDialog::reject explicitly; an unqualified call would do nothing.
void FileDownloaderProgress::reject()
{
}

void FileDownloaderProgress::accept()
{
}

// The signal comes first, so that the downloader is already in its cancelled state when exec()
// returns.
void FileDownloaderProgress::onCancel()
{
    emit canceled();
    QDialog::reject();
}

// The request is sent from here, so a caller should connect to downloaded() right after
// construction, before events run. A silent download has no dialog and gets no second attempt.
FileDownloader::FileDownloader(const QUrl &url, QObject *parent, bool silent)
    : QObject(parent)
    , m_url(url)
    , m_silent(silent)
    , m_attemptsLeft(silent ? 0 : nonSilentAttempts)
{
    startGet(true);
}

FileDownloader::~FileDownloader()
{
    // A reply still in flight goes with the manager and must not call back.
    if (m_reply)
        m_reply->disconnect(this);
    // The manager emits finished for replies it ends, so it is cut off as well before it is
    // destroyed and takes its replies along.
    if (m_manager)
        m_manager->disconnect(this);
    m_progress.reset();
    m_manager.reset();
    m_proxy.reset();
}

// Starts one attempt and resets what belongs to the previous one. m_errors is kept, so the
// messages of failed attempts add up until one succeeds. connectFinished is true for the first
// attempt only: the manager and the dialog live on through the repeats, and connecting them again
// would run their slots twice. The reply is new each time and is always connected.
void FileDownloader::startGet(bool connectFinished)
{
    if (m_reply)
        m_reply->disconnect(this);
    m_reply = nullptr;
    m_buffer.clear();
    m_replyFailed = false;
    m_tooLarge = false;
    m_state = State::Running;

    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    if (!m_proxy)
        m_proxy = std::make_unique<QNetworkProxy>();

    if (!m_silent) {
        if (!m_progress)
            m_progress = std::make_unique<FileDownloaderProgress>();
        // A repeated attempt reuses the open dialog and starts its bar from the beginning.
        m_progress->progressBar()->setValue(0);
    }

    const DownloadSettings &settings = downloadSettings();
    // With no host set, the manager keeps its default proxy behaviour.
    if (!settings.proxyHost.isEmpty()) {
        m_proxy->setType(QNetworkProxy::HttpProxy);
        m_proxy->setHostName(settings.proxyHost);
        m_proxy->setPort(quint16(settings.proxyPort));
        m_proxy->setUser(settings.proxyUser);
        m_proxy->setPassword(settings.proxyPassword);
        m_manager->setProxy(*m_proxy);
    }

    if (connectFinished) {
        assertReport(bool(connect(m_manager.get(), &QNetworkAccessManager::finished, this,
                                  &FileDownloader::fileDownloaded)),
                     10002, QStringLiteral("FileDownloader1"));
    }

    QNetworkRequest request(m_url);
    request.setRawHeader(userAgentHeader, userAgent);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(settings.transferTimeout);
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;

    assertReport(bool(connect(reply, &QNetworkReply::errorOccurred, this, &FileDownloader::slotError)), 10003,
                 QStringLiteral("FileDownloader2"));
    assertReport(bool(connect(reply, &QNetworkReply::sslErrors, this, &FileDownloader::slotSslErrors)), 10004,
                 QStringLiteral("FileDownloader3"));
    // The lambda remembers its own reply and compares it with m_reply, so that a late signal from
    // an earlier attempt cannot touch the new attempt's buffer.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (reply == m_reply)
            guardSize(received, total);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply)
            takeAvailableBytes(reply);
    });

    if (!m_silent) {
        assertReport(bool(connect(reply, &QNetworkReply::downloadProgress, m_progress.get(),
                                  &FileDownloaderProgress::changeProgress)),
                     10005, QStringLiteral("FileDownloader4"));
        if (connectFinished) {
            assertReport(bool(connect(m_progress.get(), &FileDownloaderProgress::isError, this,
                                      &FileDownloader::progressError)),
                         10006, QStringLiteral("FileDownloader5"));
            assertReport(bool(connect(m_progress.get(), &FileDownloaderProgress::isOk, this,
                                      &FileDownloader::progressOk)),
                         10007, QStringLiteral("FileDownloader5"));
            assertReport(bool(connect(m_progress.get(), &FileDownloaderProgress::canceled, this,
                                      &FileDownloader::onCancel)),
                         10008, QStringLiteral("FileDownloader6"));
        }
    }
}

// Blocks in the dialog until endTransfer, fail or Cancel closes it, over all attempts. A silent
// download has no dialog and gets false at once, which says nothing about its outcome.
bool FileDownloader::execProgress()
{
    if (!m_progress)
        return false;
    // The download may have ended while the caller let events run.
    if (m_state != State::Running)
        return m_state == State::Succeeded;
    m_progress->exec();
    return m_state == State::Succeeded;
}

// While a reply is in flight its own address is given, afterwards the one saved by fileDownloaded.
// After redirects this is the final address, not the requested one.
QString FileDownloader::replyUrl() const
{
    if (m_reply)
        return m_reply->url().toString();
    return m_lastReplyUrl;
}

// Looks in the local copy folder for a file named like the last part of the address and loads it
// as the download's data. It returns false if no folder is set, the address has no file name, or
// the file cannot be opened or is empty. m_state and m_errors stay as they are.
bool FileDownloader::loadLocalCopy()
{
    QString folder = downloadSettings().localCopyFolder;
    if (folder.isEmpty())
        return false;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    // Before any reply exists, the requested address has to supply the name.
    const QString source = m_lastReplyUrl.isEmpty() && !m_reply ? m_url.toString() : replyUrl();
    const QString name = fileNameFromUrlPath(urlToLocalPath(QUrl(source)));
    if (name.isEmpty())
        return false;
    QFile file(folder + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_data = file.readAll();
    return !m_data.isEmpty();
}

void FileDownloader::setDownloadProxy(const QString &user, const QString &password, const QString &host, int port)
{
    DownloadSettings &settings = downloadSettings();
    settings.proxyUser = user;
    settings.proxyPassword = password;
    settings.proxyHost = host;
    settings.proxyPort = port;
}

// An empty host yields an explicit NoProxy, so the result can be handed to another manager as it
// is.
QNetworkProxy FileDownloader::downloadProxy()
{
    const DownloadSettings &settings = downloadSettings();
    if (settings.proxyHost.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, settings.proxyHost, quint16(settings.proxyPort),
                         settings.proxyUser, settings.proxyPassword);
}

void FileDownloader::setTransferTimeout(int milliseconds)
{
    downloadSettings().transferTimeout = milliseconds;
}

void FileDownloader::setLocalCopyFolder(const QString &folder)
{
    downloadSettings().localCopyFolder = folder;
}

QString FileDownloader::localCopyFolder()
{
    return downloadSettings().localCopyFolder;
}

// A direct call has no sender and counts as current; a signal counts only if it comes from the
// reply in m_reply.
bool FileDownloader::isCurrentReply() const
{
    const QObject *from = sender();
    return !from || from == m_reply;
}

// Asked before progressError has counted the failed attempt, hence "more than 1" here where
// progressError, after its decrement, tests "more than 0". The two conditions must be changed
// together.
bool FileDownloader::willRetry() const
{
    return !m_silent && m_state == State::Running && !m_tooLarge && m_attemptsLeft > 1;
}

void FileDownloader::fileDownloaded(QNetworkReply *reply)
{
    if (!reply)
        return;
    // The reply is still delivering its signal, so it may only be deleted later. This comes before
    // the check below so that outdated replies are freed too.
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_lastReplyUrl = reply->url().toString();
    m_contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // Cleared before the last bytes are read: if they exceed the limit, stopTransfer then finds no
    // running reply to abort. The address was saved above because replyUrl can no longer ask the
    // reply.
    m_reply = nullptr;
    if (!m_replyFailed && !m_tooLarge)
        takeAvailableBytes(reply);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    // Schemes other than HTTP deliver no status, and a missing one counts as success.
    const bool statusOk = !status.isValid() || (code >= 200 && code < 300);
    // Evaluated after the last read, which may have set m_tooLarge. It is true if no failure has
    // been recorded yet, so a status message is added only where slotError has not already given
    // one.
    const bool unreported = !m_replyFailed && !m_tooLarge;
    bool ok = unreported && reply->error() == QNetworkReply::NoError && statusOk;
    if (unreported && !statusOk)
        m_errors.append(statusFailureText(code));
    if (ok && bodyIsCutOff(*reply, m_buffer.size())) {
        m_errors.append(networkErrorText(QNetworkReply::RemoteHostClosedError));
        ok = false;
    }

    if (ok) {
        // m_data receives the body only once it is complete. The state is set before endTransfer,
        // because execProgress reads it as soon as the dialog closes.
        m_data = m_buffer;
        m_buffer.clear();
        m_state = State::Succeeded;
        if (m_progress)
            m_progress->endTransfer(true);
        else
            progressOk();
        emit downloaded();
        return;
    }

    m_buffer.clear();
    m_data.clear();
    // With a dialog, endTransfer(false) runs progressError before it returns. That call has either
    // started the next attempt, leaving the state at Running, or set it to Failed. A cancelled
    // download keeps its state.
    if (m_progress) {
        m_progress->endTransfer(false);
    } else if (m_state == State::Running) {
        m_state = State::Failed;
    }
    // Still Running means that another attempt is under way, so the end is not announced yet.
    if (m_state != State::Running)
        emit downloaded();
}

void FileDownloader::slotError(QNetworkReply::NetworkError code)
{
    if (!isCurrentReply())
        return;
    // Stopping a download that grew too large has already said why.
    if (!(m_tooLarge && code == QNetworkReply::OperationCanceledError))
        m_errors.append(networkErrorText(code));
    // Tells fileDownloaded, which follows for the same reply, to skip the remaining bytes and to
    // add no second message. A 404 is thus reported once, with the text for ContentNotFoundError.
    m_replyFailed = true;
    m_data.clear();
    if (!willRetry())
        emit downloaded();
}

void FileDownloader::slotSslErrors(const QList<QSslError> &errors)
{
    if (!isCurrentReply())
        return;
    // The handshake fails on these; the error that follows ends the attempt.
    for (const QSslError &error : errors)
        m_errors.append(error.errorString());
    m_replyFailed = true;
    m_data.clear();
}

// Counts the failed attempt and starts the next or closes the dialog. From 5, four failures
// restart (4, 3, 2 and 1 left) and the fifth reaches 0 and ends in Failed. Cancelling and the size
// limit have set the count to 0 already, so neither is followed by a restart.
void FileDownloader::progressError()
{
    --m_attemptsLeft;
    if (m_state == State::Running && !m_tooLarge && m_attemptsLeft > 0) {
        startGet(false);
        return;
    }
    if (m_state == State::Running)
        m_state = State::Failed;
    if (m_progress)
        m_progress->fail();
}

// Drops the messages of earlier failed attempts, so that a download that succeeded in the end
// reports no errors.
void FileDownloader::progressOk()
{
    m_errors.clear();
    m_attemptsLeft = 0;
}

// The attempts are used up before abort() is called, because abort() can run slotError and
// fileDownloaded before it returns, and these must not see an attempt left. An empty reason adds
// no message.
void FileDownloader::stopTransfer(const QString &why)
{
    if (!why.isEmpty())
        m_errors.append(why);
    m_attemptsLeft = 0;
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void FileDownloader::onCancel()
{
    if (m_state != State::Running)
        return;
    // Set before the transfer is stopped, so that the failure handling it triggers neither repeats
    // the download nor marks it as Failed.
    m_state = State::Cancelled;
    stopTransfer(QString());
}

// An announced total above the limit stops the download before the body has come. An unknown total
// is -1 and never triggers this; the received count does then. Once stopped, later signals add no
// second message.
void FileDownloader::guardSize(qint64 received, qint64 total)
{
    if (!m_tooLarge && (received > m_maxSize || total > m_maxSize))
        stopTooLarge();
}

// Asks for one byte more than the limit allows, which is enough to notice the excess. With a limit
// of 10 and 4 bytes held, up to 7 are read; 11 in the buffer then stop the transfer, while exactly
// 10 are accepted.
void FileDownloader::takeAvailableBytes(QNetworkReply *reply)
{
    if (m_tooLarge)
        return;
    // Read as the bytes come, so that the limit bounds the memory too.
    m_buffer += reply->read(m_maxSize + 1 - m_buffer.size());
    if (m_buffer.size() > m_maxSize)
        stopTooLarge();
}

void FileDownloader::stopTooLarge()
{
    m_buffer.clear();
    // Must be set before stopTransfer: slotError looks at it to leave out the message about the
    // cancelled operation.
    m_tooLarge = true;
    stopTransfer(tr("The download was stopped because it is larger than %1 bytes").arg(m_maxSize));
}

QString FileDownloader::statusFailureText(int status) const
{
    return tr("The server answered with the HTTP status %1").arg(status);
}

// Returns true if the text is rejected and false if it was applied; a rejected text leaves the
// earlier proxy in force. "proxy" gets port 80, while "proxy:" fails because its empty port is not
// a number. Ports 1 to 65535 are accepted.
bool applyProxyParameter(const QString &text)
{
    const ProxyParts parts = splitProxyParameter(text);
    int port = defaultProxyPort;
    if (parts.hasPort) {
        bool ok = false;
        port = parts.portText.toInt(&ok);
        if (!ok)
            return true;
    }
    if (port < 1 || port > highestPort || parts.host.isEmpty())
        return true;
    FileDownloader::setDownloadProxy(parts.user, parts.password, parts.host, port);
    return false;
}

// Makes a proxy parameter fit for display: "ann:pw@proxy:8080" becomes "ann:***@proxy:8080". The
// mask has a fixed length, so it does not reveal the password's. A text without a password comes
// back unchanged, and the port is kept as typed, valid or not.
QString maskProxyParameter(const QString &text)
{
    const ProxyParts parts = splitProxyParameter(text);
    if (!parts.hasPassword)
        return text;
    QString masked = parts.user + colon + passwordMask + atSign + parts.host;
    if (parts.hasPort)
        masked += colon + parts.portText;
    return masked;
}

// Besides the codes that slotError passes on, fileDownloaded uses RemoteHostClosedError for a body
// that ended too early. The texts are looked up through FileDownloader::tr, because a free
// function has no translation context of its own.
QString networkErrorText(int code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return FileDownloader::tr("The remote server refused the connection (the server is not accepting requests");
    case QNetworkReply::RemoteHostClosedError:
        return FileDownloader::tr("The remote server closed the connection prematurely, before the entire reply "
                                  "was received and processed");
    case QNetworkReply::HostNotFoundError:
        return FileDownloader::tr("The remote host name was not found (invalid hostname)");
    case QNetworkReply::TimeoutError:
        return FileDownloader::tr("The connection to the remote server timed out");
    case QNetworkReply::OperationCanceledError:
        return FileDownloader::tr("The operation was canceled via calls to abort() or close() before it was "
                                  "finished.");
    case QNetworkReply::SslHandshakeFailedError:
        return FileDownloader::tr("The SSL/TLS handshake failed and the encrypted channel could not be "
                                  "established. The sslErrors() signal should have been emitted.");
    case QNetworkReply::TemporaryNetworkFailureError:
        return FileDownloader::tr("The connection was broken due to disconnection from the network, however the "
                                  "system has initiated roaming to another access point. The request should be "
                                  "resubmitted and will be processed as soon as the connection is "
                                  "re-established.");
    case QNetworkReply::NetworkSessionFailedError:
        return FileDownloader::tr("The connection was broken due to disconnection from the network or failure to "
                                  "start the network.");
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return FileDownloader::tr("The background request is not currently allowed due to platform policy.");
    case QNetworkReply::UnknownNetworkError:
        return FileDownloader::tr("An unknown network-related error was detected");
    case QNetworkReply::ProxyConnectionRefusedError:
        return FileDownloader::tr("The connection to the proxy server was refused (the proxy server is not "
                                  "accepting requests)");
    case QNetworkReply::ProxyConnectionClosedError:
        return FileDownloader::tr("The proxy server closed the connection prematurely, before the entire reply "
                                  "was received and processed");
    case QNetworkReply::ProxyNotFoundError:
        return FileDownloader::tr("The proxy host name was not found (invalid proxy hostname)");
    case QNetworkReply::ProxyTimeoutError:
        return FileDownloader::tr("The connection to the proxy timed out or the proxy did not reply in time to "
                                  "the request sent");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return FileDownloader::tr("The proxy requires authentication in order to honour the request but did not "
                                  "accept any credentials offered (if any)");
    case QNetworkReply::UnknownProxyError:
        return FileDownloader::tr("An unknown proxy-related error was detected");
    case QNetworkReply::ContentAccessDenied:
        return FileDownloader::tr("The access to the remote content was denied (similar to HTTP error 401)");
    case QNetworkReply::ContentOperationNotPermittedError:
        return FileDownloader::tr("The operation requested on the remote content is not permitted");
    case QNetworkReply::ContentNotFoundError:
        return FileDownloader::tr("The remote content was not found at the server (similar to HTTP error 404)");
    case QNetworkReply::AuthenticationRequiredError:
        return FileDownloader::tr("The remote server requires authentication to serve the content but the "
                                  "credentials provided were not accepted (if any)");
    case QNetworkReply::ContentReSendError:
        return FileDownloader::tr("The request needed to be sent again, but this failed for example because the "
                                  "upload data could not be read a second time.");
    case QNetworkReply::UnknownContentError:
        return FileDownloader::tr("An unknown error related to the remote content was detected");
    case QNetworkReply::ProtocolUnknownError:
        return FileDownloader::tr("The Network Access API cannot honor the request because the protocol is not "
                                  "known");
    case QNetworkReply::ProtocolInvalidOperationError:
        return FileDownloader::tr("The requested operation is invalid for this protocol");
    case QNetworkReply::ProtocolFailure:
        return FileDownloader::tr("A breakdown in protocol was detected (parsing error, invalid or unexpected "
                                  "responses, etc.)");
    // Codes without a text of their own, such as those for failed redirects, end here.
    default:
        return FileDownloader::tr("An unknown error");
    }
}
