#pragma once

// The program's HTTP client: one URL fetched into memory with a GET, through
// the proxy given on the command line when there is one, with a modal
// progress dialog and repeated attempts unless it is silent.

#include "dialog.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>
#include <QStringList>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QProgressBar;
class QPushButton;

// A progress bar and a Cancel button. Escape and the window's close button
// leave it open: only Cancel and the end of the download close it.
class FileDownloaderProgress : public Dialog
{
    Q_OBJECT
public:
    explicit FileDownloaderProgress(QWidget *parent = nullptr);
    ~FileDownloaderProgress() override;

    QProgressBar *progressBar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The end of a transfer: isOk() and closed as accepted, or isError() and
    // left open, because the downloader may try again.
    void endTransfer(bool ok);
    // Closes the dialog as failed.
    void fail();

signals:
    void isError();
    void isOk();
    // The user pressed Cancel; the dialog is already closed.
    void canceled();

public slots:
    void changeProgress(qint64 received, qint64 total);
    void reject() override;
    void accept() override;
    void onCancel();

private:
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};

class FileDownloader : public QObject
{
    Q_OBJECT
public:
    // Downloads larger than this are stopped unless the caller sets another limit.
    static constexpr qint64 defaultMaxSize = 20 * 1024 * 1024;
    // A transfer that stalls this long fails; redirects beyond this many fail.
    static constexpr int defaultTransferTimeout = 30000;
    static constexpr int maxRedirects = 10;

    // Starts the request at once.
    FileDownloader(const QUrl &url, QObject *parent = nullptr, bool silent = false);
    ~FileDownloader() override;

    // Sends the GET; also for a caller that wants to try again.
    void startGet(bool connectFinished);
    // Runs the progress dialog modally while the download goes on. True when
    // the download succeeded; false when it failed, was cancelled, or the
    // downloader is silent.
    bool execProgress();

    QByteArray downloadedData() const { return m_data; }
    QStringList errors() const { return m_errors; }
    // The URL of the most recent reply, after redirects; "" before the first request.
    QString replyUrl() const;
    // The Content-Type the server gave the most recent reply; "" without one.
    QString contentType() const { return m_contentType; }
    // True when the file was read from the local-copy folder and is not empty.
    bool loadLocalCopy();

    void setMaxSize(qint64 bytes) { m_maxSize = bytes; }
    qint64 maxSize() const { return m_maxSize; }
    bool wasCancelled() const { return m_state == State::Cancelled; }
    FileDownloaderProgress *progressDialog() const { return m_progress.get(); }

    // For every later request; a proxy is used exactly when the host is not empty.
    static void setDownloadProxy(const QString &user, const QString &password, const QString &host, int port);
    static QNetworkProxy downloadProxy();
    // For every later request, in milliseconds.
    static void setTransferTimeout(int milliseconds);
    // A folder where copies of files that cannot be downloaded may lie.
    static void setLocalCopyFolder(const QString &folder);
    static QString localCopyFolder();

signals:
    // A result is there: the data, or the errors.
    void downloaded();

public slots:
    void fileDownloaded(QNetworkReply *reply);
    void slotError(QNetworkReply::NetworkError code);
    void slotSslErrors(const QList<QSslError> &errors);
    void progressError();
    void progressOk();

private:
    enum class State { Running, Succeeded, Failed, Cancelled };

    bool isCurrentReply() const;
    // Whether the failure of the reply in flight will be followed by another attempt.
    bool willRetry() const;
    void stopTransfer(const QString &why);
    void onCancel();
    void guardSize(qint64 received, qint64 total);
    void takeAvailableBytes(QNetworkReply *reply);
    void stopTooLarge();
    QString statusFailureText(int status) const;

    QStringList m_errors;
    QUrl m_url;
    bool m_silent = false;
    int m_attemptsLeft = 0;
    std::unique_ptr<FileDownloaderProgress> m_progress;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_data;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<QNetworkProxy> m_proxy;

    QByteArray m_buffer;
    QString m_lastReplyUrl;
    QString m_contentType;
    qint64 m_maxSize = defaultMaxSize;
    State m_state = State::Running;
    bool m_replyFailed = false;
    bool m_tooLarge = false;
};

// Reads the text after "proxy=": [user[:password]@]host[:port], the port 80
// when missing. True when the text is malformed; then nothing is stored.
bool applyProxyParameter(const QString &text);
// The same text with the password replaced by "***", for messages and logs.
QString maskProxyParameter(const QString &text);
QString networkErrorText(int code);
