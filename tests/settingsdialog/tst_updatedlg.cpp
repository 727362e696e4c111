/*
 * Tests the update dialog against HTTPS servers on the local machine. A test stores the address of
 * such a server in the settings, shows the dialog, which starts its check, waits until the check
 * has ended, and then compares the label text and the number of requests. The servers'
 * certificates come from one test authority, which init() makes the default SSL configuration
 * trust and cleanup() takes out again. The address has to be stored before the dialog is shown.
 */
#include "loopbackhttpsserver.h"
#include "qmrtest.h"

#include "filedownloader.h"
#include "myregistry.h"
#include "updatedlg.h"

#include <QLabel>
#include <QPushButton>

using namespace UpdateTest;

namespace {

// An upper limit, not a delay: the waiting macros go on as soon as their condition holds.
const int resultWaitMs = 20000;
// While this key is set, its value takes the place of the built-in address.
const QString checkAddressKey = QStringLiteral("UpdateCheckAddress");
const QString downloadPage = QStringLiteral("https://sourceforge.net/projects/quillmere/");
// These three texts repeat the dialog's own wording, so a change there has to be made here too. %1
// takes the download page, %2 the release.
const QString noUpdateText = QStringLiteral("<p><a href=\"%1\">Quillmere</a> does not need<br>to be updated");
const QString failureText = QStringLiteral("<p>Failed to get data about<br>the program <a href=\"%1\">Quillmere</a>");
const QString newerText =
    QStringLiteral("<p>The new version of <a href=\"%1\">Quillmere</a>: \"Quillmere %2\"<br>available for download");

// The button reads "Ok" once a check has ended, whether it succeeded or failed, so the end can be
// awaited without knowing the result.
bool finished(const UpdateDlg &dialog)
{
    return dialog.cancelButton()->text() == QLatin1String("Ok");
}

} // namespace

class TestUpdateDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void releaseNumbers_data();
    void releaseNumbers();
    void publishedRelease_data();
    void publishedRelease();
    void malformedHeader_data();
    void malformedHeader();
    void endlessBodyIsCut();
    void redirectElsewhereIsRefused();
    void untrustedServerFails();
    void reopenedDialogAbortsTheRunningCheck();
    void timedOutAttemptsEnd();
    void onlyAnHttpsAddressIsAsked_data();
    void onlyAnHttpsAddressIsAsked();
    void onlyTheDownloadPageOpens();
    void ownHeaderNeedsNoUpdate();

private:
    // Call it before the dialog is shown; the address reaches the dialog only through the stored
    // settings.
    void pointCheckAt(const QString &address);
    void runCheck(UpdateDlg &dialog);

    TestAuthority m_authority;
    // The configuration without the test authority, kept to start from in init() and to go back to
    // in cleanup().
    QSslConfiguration m_sslDefaults;
};

void TestUpdateDlg::initTestCase()
{
    // If this fails, QtTest runs none of the tests, which could not work without certificates.
    QVERIFY2(m_authority.create(), qPrintable(m_authority.errors));
    m_sslDefaults = QSslConfiguration::defaultConfiguration();
}

void TestUpdateDlg::init()
{
    QmrTest::env().resetSettings();
    QmrTest::env().clearRecords();
    // Starts from the saved configuration each time, so the authority is added once and does not
    // pile up from test to test.
    QSslConfiguration trusting = m_sslDefaults;
    trusting.addCaCertificate(m_authority.authority());
    QSslConfiguration::setDefaultConfiguration(trusting);
}

void TestUpdateDlg::cleanup()
{
    QSslConfiguration::setDefaultConfiguration(m_sslDefaults);
}

void TestUpdateDlg::pointCheckAt(const QString &address)
{
    MyRegistry().setValue(checkAddressKey, address);
}

// Showing the dialog starts the check; the wait lasts until it has ended or the limit is reached.
void TestUpdateDlg::runCheck(UpdateDlg &dialog)
{
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(finished(dialog), resultWaitMs);
}

void TestUpdateDlg::releaseNumbers_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("beta");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("comparedWithRunning");

    // The rows take the running release to be 4.0 Beta 1, so they have to follow when the
    // program's release number changes.
    QTest::newRow("the running one") << "4.0" << "1" << true << 0;
    QTest::newRow("a later beta") << "4.0" << "2" << true << 1;
    QTest::newRow("an earlier beta") << "4.0" << "0" << true << -1;
    QTest::newRow("a later version") << "4.1" << "0" << true << 1;
    // As texts "10.0" would sort before "4.0"; as numbers 10 is greater than 4, so the release is
    // newer.
    QTest::newRow("numbers, not texts") << "10.0" << "0" << true << 1;
    QTest::newRow("older") << "3.9" << "9" << true << -1;
    // A part that is not there counts as 0, so 4.0.0 equals 4.0 and the beta decides.
    QTest::newRow("a trailing zero part") << "4.0.0" << "1" << true << 0;
    // The version goes before the beta: 4.0.1 Beta 0 is newer than 4.0 Beta 1.
    QTest::newRow("a third part") << "4.0.1" << "0" << true << 1;
    QTest::newRow("markup") << "4.1<b>" << "1" << false << 0;
    QTest::newRow("empty") << "" << "1" << false << 0;
    QTest::newRow("letters in the beta") << "4.1" << "2a" << false << 0;
    QTest::newRow("a dot at the end") << "4." << "1" << false << 0;
    QTest::newRow("too many digits") << "4.12345678901" << "1" << false << 0;
}

void TestUpdateDlg::releaseNumbers()
{
    QFETCH(QString, version);
    QFETCH(QString, beta);
    QFETCH(bool, valid);
    QFETCH(int, comparedWithRunning);
    const ReleaseNumber release{version, beta};
    QCOMPARE(release.isValid(), valid);
    // An invalid release is not compared; the 0 in those rows is only a filler.
    if (valid) {
        QCOMPARE(release.compare(runningRelease()), comparedWithRunning);
        // Swapping the two sides must turn the sign around. The results are exactly -1, 0 and 1.
        QCOMPARE(runningRelease().compare(release), -comparedWithRunning);
    }
}

void TestUpdateDlg::publishedRelease_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("beta");
    QTest::addColumn<QString>("shown");

    // The last column is the release the dialog should offer; an empty one means that no update is
    // needed.
    QTest::newRow("newer") << QByteArray("4.1") << QByteArray("2") << "4.1 Beta 2";
    QTest::newRow("equal") << QByteArray("4.0") << QByteArray("1") << "";
    QTest::newRow("older") << QByteArray("3.9") << QByteArray("5") << "";
    QTest::newRow("newer by number") << QByteArray("10.0") << QByteArray("0") << "10.0 Beta 0";
}

void TestUpdateDlg::publishedRelease()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, beta);
    QFETCH(QString, shown);
    LoopbackHttpsServer server(m_authority, [&](QSslSocket *socket, int) {
        LoopbackHttpsServer::respond(socket, "200 OK", "Content-Type: text/plain\r\n", releaseHeader(version, beta));
    });
    pointCheckAt(server.url("/p/quillmere/quillmere/HEAD/tree/src/h/version.h?format=raw"));
    UpdateDlg dialog;
    runCheck(dialog);
    // A usable answer ends the check, so there is no second request.
    QCOMPARE(server.requests, 1);
    // The query must arrive unchanged. The space at the end shows that nothing was added behind
    // it.
    QVERIFY(server.heads.first().startsWith("GET /p/quillmere/quillmere/HEAD/tree/src/h/version.h?format=raw "));
    QCOMPARE(dialog.messageLabel()->text(),
             shown.isEmpty() ? noUpdateText.arg(downloadPage) : newerText.arg(downloadPage, shown));
    // Asks whether the button would show within the dialog, which does not depend on the dialog
    // itself being visible.
    QCOMPARE(dialog.siteButton()->isVisibleTo(&dialog), !shown.isEmpty());
    dialog.stop();
    QVERIFY(!dialog.isVisible());
}

void TestUpdateDlg::malformedHeader_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("requests");

    // A header with #endif counts as complete, so a fault in it is final after one request.
    // Without #endif it counts as cut short and is asked for five times.
    QTest::newRow("no beta line") << QByteArray("#define RELEASE_VERSION \"4.1\"\n#endif\n") << 1;
    QTest::newRow("no quotes") << QByteArray("#define RELEASE_VERSION 4.1\n#define RELEASE_VER_BETA \"1\"\n#endif\n")
                               << 1;
    // Here #endif stands first, so the header is complete, but the version line has no line end
    // and is not accepted.
    QTest::newRow("no line end after the version") << QByteArray("#endif\n#define RELEASE_VER_BETA \"1\"\n"
                                                                 "#define RELEASE_VERSION \"4.1\"")
                                                   << 1;
    QTest::newRow("markup in the version") << releaseHeader("9.0<a href=\"file:///etc\">x</a>", "1") << 1;
    QTest::newRow("markup in the beta") << releaseHeader("9.0", "1<img src=\"https://tracker.example/\">") << 1;
    QTest::newRow("empty version") << releaseHeader("", "1") << 1;
    QTest::newRow("cut before #endif") << releaseHeader("9.0", "1", false) << 5;
    QTest::newRow("empty answer") << QByteArray() << 5;
    // The length 7 is given because the bytes begin with a zero, where a plain C string would end.
    // The header counts as cut at that byte although #endif follows it.
    QTest::newRow("zero byte before #endif") << releaseHeader("9.0", "1").replace("#endif", QByteArray("\0#endif", 7))
                                             << 5;
}

// Whatever the server sends, the dialog shows one of its own texts; a
// header cut short is asked for again, up to five times.
void TestUpdateDlg::malformedHeader()
{
    QFETCH(QByteArray, body);
    QFETCH(int, requests);
    LoopbackHttpsServer server(m_authority, [&](QSslSocket *socket, int) {
        LoopbackHttpsServer::respond(socket, "200 OK", QByteArray(), body);
    });
    pointCheckAt(server.url("/version.h"));
    UpdateDlg dialog;
    runCheck(dialog);
    QCOMPARE(dialog.messageLabel()->text(), failureText.arg(downloadPage));
    QCOMPARE(server.requests, requests);
    QVERIFY(!dialog.siteButton()->isVisibleTo(&dialog));
}

// A body without an end never completes by itself, so the check can finish only if the dialog
// stops reading. Each stopped attempt counts as failed and the next one follows.
void TestUpdateDlg::endlessBodyIsCut()
{
    LoopbackHttpsServer server(m_authority, [](QSslSocket *socket, int) { LoopbackHttpsServer::streamForever(socket); });
    pointCheckAt(server.url("/version.h"));
    UpdateDlg dialog;
    runCheck(dialog);
    QCOMPARE(dialog.messageLabel()->text(), failureText.arg(downloadPage));
    QCOMPARE(server.requests, UpdateDlg::attemptsPerCheck);
    // Every attempt was stopped, none is left running.
    QTRY_COMPARE(server.closed, UpdateDlg::attemptsPerCheck);
}

void TestUpdateDlg::redirectElsewhereIsRefused()
{
    // This server has a certificate of the same authority and offers a newer release, so a
    // redirect that was followed would show in the label.
    LoopbackHttpsServer elsewhere(m_authority, [](QSslSocket *socket, int) {
        LoopbackHttpsServer::respond(socket, "200 OK", QByteArray(), releaseHeader("99.0", "0"));
    });
    LoopbackHttpsServer server(m_authority, [&](QSslSocket *socket, int) {
        LoopbackHttpsServer::respond(socket, "302 Found", "Location: " + elsewhere.url("/version.h").toUtf8() + "\r\n",
                                     QByteArray());
    });
    pointCheckAt(server.url("/version.h"));
    UpdateDlg dialog;
    runCheck(dialog);
    QCOMPARE(dialog.messageLabel()->text(), failureText.arg(downloadPage));
    QVERIFY(!dialog.siteButton()->isVisibleTo(&dialog));
    // A refused redirect is final and not tried again.
    QCOMPARE(server.requests, 1);
}

void TestUpdateDlg::untrustedServerFails()
{
    // Takes back the trust that init() set up, so the server's certificate has an unknown issuer.
    QSslConfiguration::setDefaultConfiguration(m_sslDefaults);
    LoopbackHttpsServer server(m_authority, [](QSslSocket *socket, int) {
        LoopbackHttpsServer::respond(socket, "200 OK", QByteArray(), releaseHeader("99.0", "0"));
    });
    pointCheckAt(server.url("/version.h"));
    UpdateDlg dialog;
    runCheck(dialog);
    QCOMPARE(dialog.messageLabel()->text(), failureText.arg(downloadPage));
    // The TLS handshake fails before any HTTP request is sent, so the server counts none.
    QCOMPARE(server.requests, 0);
}

// Closing the dialog ends its check; a late answer of that check must not
// take the place of the next check's answer.
void TestUpdateDlg::reopenedDialogAbortsTheRunningCheck()
{
    // The first request waits; when the second comes, the first is answered
    // with a newer release, and the second only once the first is closed.
    // A later request would be told of yet another release.
    QPointer<QSslSocket> first;
    // The releases tell the answers apart: 4.0 Beta 1 from the second request needs no update,
    // while 9.0 from the first or 8.0 from a later one would be shown as new.
    LoopbackHttpsServer server(m_authority, [&](QSslSocket *socket, int request) {
        if (request == 1) {
            first = socket;
        } else if (request == 2) {
            const auto answer = [socket] {
                LoopbackHttpsServer::respond(socket, "200 OK", QByteArray(), releaseHeader("4.0", "1"));
            };
            if (first && first->state() == QAbstractSocket::ConnectedState) {
                // Connected before the first request is answered, so the disconnect cannot be
                // missed. With the second socket as context, the answer is dropped if that socket
                // is gone.
                connect(first, &QSslSocket::disconnected, socket, answer);
                LoopbackHttpsServer::respond(first, "200 OK", QByteArray(), releaseHeader("9.0", "0"));
            } else {
                answer();
            }
        } else {
            LoopbackHttpsServer::respond(socket, "200 OK", QByteArray(), releaseHeader("8.0", "0"));
        }
    });
    pointCheckAt(server.url("/version.h"));
    UpdateDlg dialog;
    dialog.show();
    // Waits until the request has reached the server, so that Cancel meets a check that is really
    // running.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests, 1, resultWaitMs);
    dialog.cancelButton()->click();
    QVERIFY(!dialog.isVisible());

    runCheck(dialog);
    // The label is compared only after both connections are closed and no download is left, when a
    // late answer would already have done its harm.
    QTRY_VERIFY_WITH_TIMEOUT(server.closed >= 2 && !dialog.currentDownloader(), resultWaitMs);
    // A third request would mean that the cancelled check had gone on to its next attempt.
    QCOMPARE(server.requests, 2);
    QCOMPARE(dialog.messageLabel()->text(), noUpdateText.arg(downloadPage));
}

void TestUpdateDlg::timedOutAttemptsEnd()
{
    // Takes requests and never answers, so an attempt can end only by its timeout.
    LoopbackHttpsServer server(m_authority, [](QSslSocket *, int) {});
    pointCheckAt(server.url("/version.h"));
    UpdateDlg dialog;
    dialog.show();
    for (int attempt = 1; attempt <= UpdateDlg::attemptsPerCheck; ++attempt) {
        // Each timeout has to wait for its own request, or an attempt would be ended before the
        // server had counted it.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests, attempt, resultWaitMs);
        QVERIFY(!finished(dialog));
        // Called directly, so the test need not wait for the real time limit. After the first four
        // calls the next attempt starts, after the fifth the check is over.
        dialog.attemptTimedOut();
    }
    QVERIFY(finished(dialog));
    QCOMPARE(dialog.messageLabel()->text(), failureText.arg(downloadPage));
    QTRY_COMPARE_WITH_TIMEOUT(server.closed, UpdateDlg::attemptsPerCheck, resultWaitMs);
}

void TestUpdateDlg::onlyAnHttpsAddressIsAsked_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("asked");

    // No server is needed, as the test looks only at whether a download was started and then stops
    // it.
    QTest::newRow("https") << "https://127.0.0.1:1/version.h" << true;
    QTest::newRow("plain http") << "http://127.0.0.1:1/version.h" << false;
    QTest::newRow("a local file") << "file:///etc/passwd" << false;
    QTest::newRow("no host") << "https:///version.h" << false;
    QTest::newRow("not an address") << "just text" << false;
}

void TestUpdateDlg::onlyAnHttpsAddressIsAsked()
{
    QFETCH(QString, address);
    QFETCH(bool, asked);
    pointCheckAt(address);
    QCOMPARE(UpdateDlg::checkAddress().isEmpty(), !asked);
    if (asked)
        QCOMPARE(UpdateDlg::checkAddress().toString(), address);
    UpdateDlg dialog;
    dialog.show();
    // Read straight after show(), before the event loop runs and a failed connection could be
    // reported.
    QCOMPARE(dialog.currentDownloader() != nullptr, asked);
    // A refused address ends the check at once, without any request.
    QCOMPARE(finished(dialog), !asked);
    dialog.stop();

    // Without the key the built-in address applies again.
    MyRegistry().remove(checkAddressKey);
    QCOMPARE(UpdateDlg::checkAddress().toString(),
             QString("https://sourceforge.net/p/quillmere/quillmere/HEAD/tree/src/h/version.h?format=raw"));
}

void TestUpdateDlg::onlyTheDownloadPageOpens()
{
    QmrTest::UrlCatcher catcher;
    UpdateDlg dialog;
    // Hands the dialog a result directly, so no check and no server are involved.
    dialog.resultVersion(UpdateDlg::NewerRelease, "4.1 Beta 2");
    emit dialog.messageLabel()->linkActivated(downloadPage);
    dialog.openUrl("https://elsewhere.example/");
    dialog.openUrl("file:///etc/passwd");
    // Begins with the allowed address but leads to another page, so comparing only the beginning
    // would let it through.
    dialog.openUrl(downloadPage + "../other");
    dialog.siteButton()->click();
    // Two of the five tries open something: the link in the label and the button. The three other
    // addresses are dropped.
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(downloadPage), QUrl(downloadPage)}));

    // A version that reached the label anyhow is shown as text.
    dialog.resultVersion(UpdateDlg::NewerRelease, "<a href=\"x\">");
    QVERIFY(dialog.messageLabel()->text().contains("&lt;a href=&quot;x&quot;&gt;"));
}

// The header this program is built with is its own release.
void TestUpdateDlg::ownHeaderNeedsNoUpdate()
{
    QFile header(QStringLiteral(QMR_TEST_DATA_DIR "/../../src/h/version.h"));
    QVERIFY(header.open(QIODevice::ReadOnly));
    UpdateDlg dialog;
    // Parses the real header without a download, so a change to its layout that the parser cannot
    // read fails here.
    dialog.parseVersionHeader(QString::fromUtf8(header.readAll()));
    QCOMPARE(dialog.messageLabel()->text(), noUpdateText.arg(downloadPage));
}

QMR_TEST_MAIN(TestUpdateDlg)
#include "tst_updatedlg.moc"
