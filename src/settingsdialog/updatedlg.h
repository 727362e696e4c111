#pragma once

// The check for a newer release: fetches the release header of the
// program's repository over HTTPS, reads its version and beta number, and
// tells whether a newer release can be downloaded.

#include "dialog.h"

#include <QString>
#include <QTimer>
#include <QUrl>

class FileDownloader;
class QLabel;
class QPushButton;

// A release as the header names it: "4.1" and beta "2".
struct ReleaseNumber
{
    QString version;
    QString beta;

    // Digits separated by dots, and a beta of digits.
    bool isValid() const;
    // Compared part by part as numbers (missing parts count as 0), then the beta.
    int compare(const ReleaseNumber &other) const;
};

// The release this program is.
ReleaseNumber runningRelease();

class UpdateDlg : public Dialog
{
    Q_OBJECT
public:
    enum Result { NoUpdateNeeded = 0, Failure = 1, NewerRelease = 2 };

    // The answer is a small text file: anything longer is not one.
    static constexpr qint64 maxAnswerSize = 64 * 1024;
    static constexpr int attemptsPerCheck = 5;
    static constexpr int defaultAttemptTimeoutMs = 20000;

    explicit UpdateDlg(QWidget *parent = nullptr);
    ~UpdateDlg() override;

    // The release header's address: the stored "UpdateCheckAddress", or the
    // program's own. Only an https address counts; null otherwise.
    static QUrl checkAddress();
    static QString defaultCheckAddress();
    static QString downloadPage();

    void parseVersionHeader(const QString &text);
    void resultVersion(int kind, const QString &version);
    void setAttemptTimeout(int milliseconds) { m_attemptTimeoutMs = milliseconds; }

    QLabel *messageLabel() const { return m_label; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *siteButton() const { return m_site; }
    FileDownloader *currentDownloader() const { return m_downloader; }
    int attemptsLeft() const { return m_attemptsLeft; }

public slots:
    void download();
    void stop();
    void openSite();
    void openUrl(const QString &link);
    // An attempt that got no whole answer in time counts as failed.
    void attemptTimedOut();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startAttempt();
    // Stops the transfer of the current downloader, if any, and lets it go.
    void dropDownloader();
    bool isFromCheckAddress(const QString &replyUrl) const;

    QLabel *m_label;
    QPushButton *m_cancel;
    QPushButton *m_site;
    FileDownloader *m_downloader = nullptr;
    int m_attemptsLeft = 0;
    QUrl m_address;
    QTimer m_attemptTimer;
    int m_attemptTimeoutMs = defaultAttemptTimeoutMs;
};
