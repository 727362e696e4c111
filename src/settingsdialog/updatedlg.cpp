/*
 * Runs the check for a newer release in a small dialog. Showing the dialog reads the address,
 * refills the attempt count and starts a transfer; the answer comes back to the same download()
 * that began it, which then parses it, tries again or gives up. An attempt that runs out of time
 * takes one from the same count. Only one downloader is current at a time, and dropDownloader()
 * lets it go together with its timer. A check that is not cut short by hiding the dialog ends in
 * resultVersion(), which sets the label and the buttons.
 */
#include "updatedlg.h"

#include "filedownloader.h"
#include "myregistry.h"
#include "qmr.h"
#include "qmyboxlayout.h"
#include "version.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVector>

namespace {

const char checkAddressKey[] = "UpdateCheckAddress";
const char programCheckAddress[] =
    "https://sourceforge.net/p/quillmere/quillmere/HEAD/tree/src/h/version.h?format=raw";
const char programDownloadPage[] = "https://sourceforge.net/projects/quillmere/";
const QLatin1String httpsScheme("https");
const QLatin1String versionMarker("RELEASE_VERSION");
const QLatin1String betaMarker("RELEASE_VER_BETA");
const QLatin1String completeMarker("#endif");
const int rowSpacing = 10;

// The text between the first two double quotes of the line that starts at
// position; "" when the line has no end or no pair of quotes.
QString quotedOnLine(const QString &text, int position)
{
    // Both quotes must lie before this line end, or a marker without a value would pick up the
    // string of a later line. A line holding RELEASE_VERSION "4.1" gives 4.1.
    const int end = text.indexOf(QLatin1Char('\n'), position);
    if (end < 0)
        return QString();
    const int open = text.indexOf(QLatin1Char('"'), position);
    if (open < 0 || open >= end)
        return QString();
    const int close = text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0 || close >= end)
        return QString();
    return text.mid(open + 1, close - open - 1);
}

// Splits "4.10" into 4 and 10. A part that is no number becomes 0, which is why
// parseVersionHeader() checks isValid() before it compares.
QVector<qulonglong> versionParts(const QString &version)
{
    QVector<qulonglong> parts;
    const QStringList texts = version.split(QLatin1Char('.'));
    for (const QString &text : texts)
        parts.append(text.toULongLong());
    return parts;
}

int compareNumbers(qulonglong a, qulonglong b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A URL without a port gets the default of its scheme, so an https address with 443 written out
// equals one without it.
int effectivePort(const QUrl &url)
{
    return url.port(url.scheme() == httpsScheme ? 443 : 80);
}

} // namespace

bool ReleaseNumber::isValid() const
{
    // Each part at most 9 digits, so that it compares as a number.
    static const QRegularExpression versionForm(QStringLiteral("^\\d{1,9}(\\.\\d{1,9})*$"));
    // Both patterns ask for at least one digit, so the "" that quotedOnLine() returns when it
    // finds nothing is invalid here.
    static const QRegularExpression betaForm(QStringLiteral("^\\d{1,9}$"));
    return versionForm.match(version).hasMatch() && betaForm.match(beta).hasMatch();
}

int ReleaseNumber::compare(const ReleaseNumber &other) const
{
    const QVector<qulonglong> mine = versionParts(version);
    const QVector<qulonglong> theirs = versionParts(other.version);
    // Runs to the end of the longer version, and value(i) gives 0 past the end of the shorter: 4.1
    // equals 4.1.0, while 4.10 is later than 4.9 because 10 > 9. The beta decides only between
    // equal versions.
    for (int i = 0; i < qMax(mine.size(), theirs.size()); ++i) {
        const int result = compareNumbers(mine.value(i), theirs.value(i));
        if (result != 0)
            return result;
    }
    return compareNumbers(beta.toULongLong(), other.beta.toULongLong());
}

ReleaseNumber runningRelease()
{
    // QStringLiteral needs both macros to be plain string literals.
    return {QStringLiteral(RELEASE_VERSION), QStringLiteral(RELEASE_VER_BETA)};
}

UpdateDlg::UpdateDlg(QWidget *parent)
    : Dialog(parent, "UpdateDlg", true)
    , m_label(new QLabel(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
    , m_site(new QPushButton(tr("Go to download page"), this))
{
    m_label->setTextFormat(Qt::RichText);
    m_label->setAlignment(Qt::AlignCenter);
    // With this off, a clicked link arrives as linkActivated and has to pass the comparison in
    // openUrl().
    m_label->setOpenExternalLinks(false);
    // Stays hidden until resultVersion() has a newer release to offer.
    m_site->hide();
    m_attemptTimer.setSingleShot(true);
    connect(&m_attemptTimer, &QTimer::timeout, this, &UpdateDlg::attemptTimedOut);

    auto *message = new QMyHBoxLayout(true);
    message->addStretch();
    message->addWidget(m_label);
    message->addStretch();
    auto *buttons = new QMyHBoxLayout(true);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_site);
    buttons->addStretch();
    auto *layout = new QMyVBoxLayout;
    layout->addLayout(message);
    layout->addSpacing(rowSpacing);
    layout->addLayout(buttons);
    setLayout(layout);
    resize(minimumSizeHint());

    connectAssert(bool(connect(m_cancel, &QPushButton::released, this, &UpdateDlg::stop)), 25001, "UpdateDlg");
    connectAssert(bool(connect(m_site, &QPushButton::released, this, &UpdateDlg::openSite)), 25002, "UpdateDlg2");
    connectAssert(bool(connect(m_label, &QLabel::linkActivated, this, &UpdateDlg::openUrl)), 25005, "UpdateDlg3");
}

UpdateDlg::~UpdateDlg() = default;

QString UpdateDlg::defaultCheckAddress()
{
    return QLatin1String(programCheckAddress);
}

QString UpdateDlg::downloadPage()
{
    return QLatin1String(programDownloadPage);
}

QUrl UpdateDlg::checkAddress()
{
    const QString stored =
        MyRegistry().value(QLatin1String(checkAddressKey), defaultCheckAddress()).toString().trimmed();
    // StrictMode refuses a malformed address where the tolerant mode would try to repair it. The
    // null URL returned below makes showEvent() report Failure without starting a transfer.
    const QUrl address(stored, QUrl::StrictMode);
    // The release is trusted for what the certificate of its host vouches for: https only.
    if (!address.isValid() || address.scheme() != httpsScheme || address.host().isEmpty())
        return QUrl();
    return address;
}

void UpdateDlg::showEvent(QShowEvent *event)
{
    dropDownloader();
    m_address = checkAddress();
    // Set before the check starts: a Failure reported at once below replaces this text, and in the
    // other order it would be overwritten.
    m_label->setText(tr("<p>Ask for information about<br>the latest version of the <a href=\"%1\">Quillmere</a>...")
                         .arg(downloadPage()));
    m_attemptsLeft = attemptsPerCheck;
    if (m_address.isEmpty())
        resultVersion(Failure, QString());
    else
        download();
    Dialog::showEvent(event);
}

void UpdateDlg::hideEvent(QHideEvent *event)
{
    // A check still running ends with the dialog: a late answer has nobody to tell.
    dropDownloader();
    Dialog::hideEvent(event);
}

void UpdateDlg::dropDownloader()
{
    m_attemptTimer.stop();
    if (!m_downloader)
        return;
    // Cuts the connection first, so that a downloader waiting for its deletion can no longer call
    // download().
    m_downloader->disconnect(this);
    // It may be inside its own signal: deleted once that has returned; its
    // destructor stops a transfer still running.
    m_downloader->deleteLater();
    m_downloader = nullptr;
}

// Compares scheme, host and port but not the path, so an answer redirected within the same server
// still counts.
bool UpdateDlg::isFromCheckAddress(const QString &replyUrl) const
{
    if (replyUrl.isEmpty())
        return true;
    const QUrl reply(replyUrl);
    return reply.scheme() == m_address.scheme() && reply.host() == m_address.host()
           && effectivePort(reply) == effectivePort(m_address);
}

void UpdateDlg::download()
{
    // Only the downloader of the running check may answer.
    if (sender() && sender() != m_downloader)
        return;
    if (m_downloader) {
        // Data and reply address are read before dropDownloader(), which sets the pointer to null.
        QByteArray data = m_downloader->downloadedData();
        const int zero = data.indexOf('\0');
        if (zero >= 0)
            data.truncate(zero);
        const QString text = QString::fromUtf8(data);
        const bool fromCheckAddress = isFromCheckAddress(m_downloader->replyUrl());
        dropDownloader();
        // An empty answer passes by this test and the next and costs one attempt, whereas text
        // from elsewhere ends the check without another try.
        if (!text.isEmpty() && !fromCheckAddress) {
            // Sent on to another server: not the program's release header.
            resultVersion(Failure, QString());
            return;
        }
        // The marker is the sign that the end of the header has arrived; text without it is
        // fetched again.
        if (!text.isEmpty() && text.contains(completeMarker)) {
            parseVersionHeader(text);
            return;
        }
        --m_attemptsLeft;
    }
    // The first call from showEvent() comes straight here, with no downloader and a full count.
    // Five incomplete answers take the count from 5 to 0, and the check then ends as Failure.
    if (m_attemptsLeft < 1) {
        resultVersion(Failure, QString());
        return;
    }
    startAttempt();
}

// Must be called without a current downloader, since the pointer is overwritten here: both callers
// get here only after dropDownloader() or with none set.
void UpdateDlg::startAttempt()
{
    m_downloader = new FileDownloader(m_address, this, true);
    m_downloader->setMaxSize(maxAnswerSize);
    connectAssert(bool(connect(m_downloader, &FileDownloader::downloaded, this, &UpdateDlg::download)), 25003,
                  "UpdateDlg::download");
    m_attemptTimer.start(m_attemptTimeoutMs);
}

// Calls startAttempt() itself instead of download(): the sender is the timer here, and download()
// turns away every sender but the current downloader.
void UpdateDlg::attemptTimedOut()
{
    if (!m_downloader)
        return;
    dropDownloader();
    if (--m_attemptsLeft < 1)
        resultVersion(Failure, QString());
    else
        startAttempt();
}

void UpdateDlg::parseVersionHeader(const QString &text)
{
    const int versionAt = text.indexOf(versionMarker);
    const int betaAt = text.indexOf(betaMarker);
    if (versionAt < 0 || betaAt < 0) {
        resultVersion(Failure, QString());
        return;
    }
    const ReleaseNumber published{quotedOnLine(text, versionAt), quotedOnLine(text, betaAt)};
    if (!published.isValid()) {
        resultVersion(Failure, QString());
        return;
    }
    // Only a later release is news; an older one published is no reason to "update".
    if (published.compare(runningRelease()) <= 0)
        resultVersion(NoUpdateNeeded, QString());
    else
        resultVersion(NewerRelease, tr("%1 Beta %2").arg(published.version, published.beta));
}

void UpdateDlg::resultVersion(int kind, const QString &version)
{
    m_cancel->setText(tr("Ok"));
    const QString page = downloadPage().toHtmlEscaped();
    switch (kind) {
    case Failure:
        m_label->setText(tr("<p>Failed to get data about<br>the program <a href=\"%1\">Quillmere</a>").arg(page));
        break;
    case NoUpdateNeeded:
        m_label->setText(tr("<p><a href=\"%1\">Quillmere</a> does not need<br>to be updated").arg(page));
        break;
    // Passing both values to one arg() call fills the places in a single pass, so a percent sign
    // inside the address is not taken for another place.
    case NewerRelease:
        m_label->setText(tr("<p>The new version of <a href=\"%1\">Quillmere</a>: \"Quillmere %2\"<br>available for "
                            "download")
                             .arg(page, version.toHtmlEscaped()));
        m_site->show();
        break;
    default:
        assertReport(false, 25004, QStringLiteral("UpdateDlg::resultVersion"));
        break;
    }
    // The new text and the site button may need another size than the first message did.
    resize(minimumSizeHint());
}

void UpdateDlg::stop()
{
    // The same button reads "Ok" once there is a result, so the dialog ends as rejected in either
    // case.
    reject();
}

void UpdateDlg::openSite()
{
    openUrl(downloadPage());
}

void UpdateDlg::openUrl(const QString &link)
{
    // The texts link only to the download page; nothing else is opened from here.
    if (link != downloadPage()) {
        debugTrace(QStringLiteral("UpdateDlg: link not opened: ") + link);
        return;
    }
    QDesktopServices::openUrl(QUrl(link));
}
