/*
 * Loads pictures through the image dialog from a web server inside the test program, then checks
 * what is left on disk, which boxes were shown and what the path field holds. A test starts a
 * PictureServer, then a DownloadFixture, which builds the dialog and records the files already
 * present. load() runs the download, and addedFiles() gives the difference from that record. Files
 * a test writes itself must therefore exist before the fixture is made. The server answers from
 * signals, so it needs the event loop that runs during a load.
 */
#include "qmrtest.h"

#include "editortesthelpers.h"
#include "filedownloader.h"
#include "richtextimageurldialog.h"
#include "richtexturlpropertydialog.h"
#include "tempfolder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTcpServer>
#include <QTcpSocket>


namespace {

// A small web server on 127.0.0.1 with the answers the tests need.
class PictureServer : public QObject
{
public:
    PictureServer()
    {
        // With no port given, listen() takes a free one, so test programs running side by side do
        // not collide. url() reads the chosen port back.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }

    QString url(const QString &path) const
    {
        // The path goes in last, so an encoded slash such as %2F inside it is not taken for a
        // placeholder.
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // The paths asked for, repeats included, in order of arrival. The tests count them to see how
    // often a load tried again.
    QStringList requests;
    // The address sent for /redirect.png. It has to be set before the load starts.
    QString redirectTarget;

private:
    // Chooses the answer by the end of the path. A path that matches none of the special names
    // gets a red picture of 30 by 20 pixels, the size the copy test expects.
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // Without the blank line that ends a request header, nothing is answered or counted.
        if (!request.contains("\r\n\r\n"))
            return;
        // The second word of the request line: "GET /pics/red.png HTTP/1.1" gives "/pics/red.png".
        // It is still percent-encoded, and empty if there is no second word.
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        requests << path;
        if (path.endsWith("/endless.png")) {
            // No Content-Length is sent, so the client cannot refuse the body by its announced
            // size and has to count what arrives.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
            const QByteArray chunk(64 * 1024, 'x');
            // A new chunk is queued when less than one is still waiting, so the body has no end
            // while less than two chunks (128 KB) are held in memory. With the socket as context,
            // the connection goes away together with it.
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
                if (socket->bytesToWrite() < chunk.size())
                    socket->write(chunk);
            });
            // The first write starts the chain, since bytesWritten comes only after something was
            // sent.
            socket->write(chunk);
            return;
        }
        if (path.endsWith("/stall.png")) {
            // Promises 1000 bytes, sends two and keeps the connection open, so the client's own
            // timeout has to end the transfer.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000\r\n\r\nxx");
            return;
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
        QByteArray body = EditorTest::pngBytes(Qt::red, 30, 20);
        if (path.endsWith("/error.png")) {
            head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
            body = "<html><body>No such picture</body></html>";
        } else if (path.endsWith("/redirect.png")) {
            head = "HTTP/1.1 302 Found\r\nLocation: " + redirectTarget.toUtf8() + "\r\n";
            body.clear();
        } else if (path.endsWith("/typed-as-text.png")) {
            // The body stays the valid picture, so the content type is all that differs from a
            // good answer.
            head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
        }
        // The length is taken after the body is chosen; a redirect sends 0.
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                      + body);
        // Closes after the pending bytes are written, so the answer is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

// Accepts every file dialog that opens, with the name it proposes.
class FileDialogAnswerer : public QObject
{
public:
    FileDialogAnswerer()
    {
        // The file dialog blocks the test inside load(), but its event loop still runs this timer,
        // which makes polling possible.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                proposed << dialog->selectedFiles().value(0);
                // accept() is protected in QFileDialog, so it is reached by its slot name.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        m_timer.start(10);
    }

    QStringList proposed;

private:
    QTimer m_timer;
};

// Every file below the folder, but the settings the test program keeps.
QSet<QString> filesBelow(const QString &folder)
{
    QSet<QString> files;
    // Hidden files are listed too, so a leftover whose name begins with a dot would be noticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.contains("/config/") && !file.contains("/runtime") && !file.contains("/settings"))
            files.insert(file);
    }
    return files;
}

// A window showing "ab" and an image dialog made directly, not through the editor's command. The
// base fixture is complete before this constructor's body runs, so its editor and folder can be
// used there.
struct DownloadFixture : EditorTest::PictureFolderFixture
{
    DownloadFixture() : PictureFolderFixture(QStringLiteral("downloads"))
    {
        showText("<p>ab</p>");
        dialog = std::make_unique<RichTextImageURLDialog>(editor);
        dialog->setBaseFolder(folder);
        // Taken last, so files written while the window and dialog were set up do not count as
        // added.
        before = filesBelow(QDir::tempPath());
    }

    // What the download added below the temporary path, which holds the
    // test's home, its data file and the program's temporary folder.
    QStringList addedFiles() const
    {
        // Compares names: a file that was overwritten or removed does not show up here. The set
        // has no fixed order, hence the sort.
        QStringList added = (filesBelow(QDir::tempPath()) - before).values();
        added.sort();
        return added;
    }

    // As "Open image" loads it: the source chooser, shown the current
    // source, is closed with OK.
    void load(const QString &url)
    {
        dialog->pathEdit()->setText(url);
        // Must be armed before setImage(), which does not return until the chooser is closed.
        EditorTest::answerNextDialog<RichTextURLPropertyDialog>([](RichTextURLPropertyDialog *chooser) {
            chooser->accept();
        });
        dialog->setImage();
    }

    // As a member of the derived struct it is destroyed before the base fixture that supplied its
    // editor.
    std::unique_ptr<RichTextImageURLDialog> dialog;
    QSet<QString> before;
};

} // namespace

class TestPictureDownloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aPictureIsCopiedIntoThePictureFolder_data();
    void aPictureIsCopiedIntoThePictureFolder();
    void answersThatAreNoPicture_data();
    void answersThatAreNoPicture();
    void aPictureKeptOutOfThePictureFolderIsEmbedded();
    void onlyTheWeb_data();
    void onlyTheWeb();
};

void TestPictureDownloads::initTestCase()
{
    EditorTest::registerKeyActions();
}

void TestPictureDownloads::init()
{
    // The records belong to the shared environment; without this a test would also read the boxes
    // of the one before it.
    QmrTest::env().clearRecords();
}

void TestPictureDownloads::cleanup()
{
    // The timeout is a static setting that answersThatAreNoPicture() shortens. Cleanup also runs
    // after a failed test, so the short value does not reach the next one.
    FileDownloader::setTransferTimeout(FileDownloader::defaultTransferTimeout);
}

void TestPictureDownloads::aPictureIsCopiedIntoThePictureFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("a picture") << "/pics/red.png" << "red.png";
    // Decoded, the name is "a/../../evil.png". Just its last part may be used, or the copy would
    // land outside the picture folder.
    QTest::newRow("an encoded slash in the name") << "/pics/a%2F..%2F..%2Fevil.png" << "evil.png";
    // The empty name tells the test to expect eight digits and ".png" instead.
    QTest::newRow("a name of only a suffix") << "/pics/..png" << "";
    QTest::newRow("a hidden name") << "/pics/.hidden.png" << "hidden.png";
}

// The picture reaches the picture folder and nothing else is left anywhere.
void TestPictureDownloads::aPictureIsCopiedIntoThePictureFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    PictureServer server;
    DownloadFixture f;
    FileDialogAnswerer files;
    // Agrees to the copy into the picture folder. Without it the picture is embedded, as
    // aPictureKeptOutOfThePictureFolderIsEmbedded() shows.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    f.load(server.url(path));
    QCOMPARE(server.requests.size(), 1);
    const QStringList added = f.addedFiles();
    QCOMPARE(added.size(), 1);
    const QString copy = added.first();
    QVERIFY2(copy.startsWith(f.picturesFolder + "/"), qPrintable(copy));
    if (!name.isEmpty())
        QCOMPARE(QFileInfo(copy).fileName(), name);
    else
        QVERIFY(QFileInfo(copy).fileName().contains(QRegularExpression("^\\d{8}\\.png$")));
    // A single entry equal to the copy proves that one file dialog opened and that its proposed
    // name was used unchanged.
    QCOMPARE(files.proposed, QStringList{copy});
    QCOMPARE(QImage(copy).size(), QSize(30, 20));
    QCOMPARE(f.dialog->pathEdit()->text(), QDir(f.folder).relativeFilePath(copy));
    QVERIFY(QDir(programTempDir().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QCOMPARE(f.dialog->autoButton()->text(), QString("Load all"));
}

void TestPictureDownloads::answersThatAreNoPicture_data()
{
    QTest::addColumn<QString>("path");
    // How many requests the load makes before it gives up: 2 means one repeat, 5 means four.
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("error");
    QTest::newRow("an HTML error page") << "/pics/error.png" << 2
                                        << "Question: Incorrect picture file. May be network error. Try again?"
                                        << "Incorrect picture file";
    QTest::newRow("a picture the server calls text") << "/pics/typed-as-text.png" << 2
                                                     << "Question: Incorrect picture file. May be network error. "
                                                        "Try again?"
                                                     << "Incorrect picture file";
    QTest::newRow("an endless body") << "/pics/endless.png" << 1
                                     << "Question: Do you want to select folder with local copy of picture(s)?"
                                     << "larger than";
    QTest::newRow("a redirect to a local file") << "/pics/redirect.png" << 5
                                                << "Question: Do you want to select folder with local copy of "
                                                   "picture(s)?"
                                                << "protocol is not known";
    QTest::newRow("a stalled transfer") << "/pics/stall.png" << 5
                                        << "Question: Do you want to select folder with local copy of picture(s)?"
                                        << "canceled";
}

// Nothing is written anywhere, and the user is told.
void TestPictureDownloads::answersThatAreNoPicture()
{
    QFETCH(QString, path);
    QFETCH(int, requests);
    QFETCH(QString, question);
    QFETCH(QString, error);
    PictureServer server;
    // A picture that could be loaded, so a followed redirect would show in the preview. It is
    // written before the fixture's record of files and so does not count as added.
    const QString secret = QmrTest::env().tempPath("secret.png");
    EditorTest::writeFile(secret, EditorTest::pngBytes(Qt::black, 5, 5));
    server.redirectTarget = QUrl::fromLocalFile(secret).toString();
    // Kept short because the stalled row waits for this timeout in each of its five requests.
    FileDownloader::setTransferTimeout(100);
    DownloadFixture f;
    f.load(server.url(path));
    QCOMPARE(server.requests.size(), requests);
    QCOMPARE(f.addedFiles(), QStringList());
    const QStringList boxes = EditorTest::shownBoxes();
    QVERIFY2(boxes.contains(question), qPrintable(boxes.join("\n")));
    QVERIFY2(boxes.last().startsWith("Error: Error(s) while loading image:"), qPrintable(boxes.last()));
    QVERIFY2(boxes.last().contains(error, Qt::CaseInsensitive), qPrintable(boxes.last()));
    QVERIFY(f.dialog->preview()->toPlainText().trimmed().isEmpty());
    QVERIFY(!f.dialog->isAutoMode());
}

// Refused a copy, a downloaded picture goes into the text itself: its file
// goes with the temporary folder.
void TestPictureDownloads::aPictureKeptOutOfThePictureFolderIsEmbedded()
{
    PictureServer server;
    DownloadFixture f;
    f.load(server.url("/pics/red.png"));
    QCOMPARE(f.addedFiles(), QStringList());
    // The field shows just this short form; editorSource() turns it back into the full data
    // address.
    QCOMPARE(f.dialog->pathEdit()->text(), QString("data:image"));
    QVERIFY(f.dialog->editorSource(f.dialog->pathEdit()->text()).startsWith("data:image/png;base64,"));
    QVERIFY(EditorTest::shownBoxes().first().startsWith("Help: Current picture path is"));
}

void TestPictureDownloads::onlyTheWeb_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("ftp") << "ftp://127.0.0.1/a.png";
    QTest::newRow("a resource") << "qrc:/Image.png";
    QTest::newRow("a data address") << "data:text/plain,abc";
}

void TestPictureDownloads::onlyTheWeb()
{
    QFETCH(QString, url);
    DownloadFixture f;
    f.load(url);
    QCOMPARE(f.addedFiles(), QStringList());
    const QStringList boxes = EditorTest::shownBoxes();
    // One box means the address was refused outright, with no question about trying again.
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().contains("only from http and https"));
}

QMR_TEST_MAIN(TestPictureDownloads)
#include "tst_picturedownloads.moc"
