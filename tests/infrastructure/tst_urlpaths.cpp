/*
 * Checks three free functions: one gives the path or text of a URL, one picks a file name out of a
 * path or URL text, and one makes a URL from text. A test slot runs once per row of the slot with
 * the same name plus _data, which Qt Test calls first, and it reads the row's columns by name.
 */
#include "qmrtest.h"

#include "urlpaths.h"

#include <QUrl>

class TestUrlPaths : public QObject
{
    Q_OBJECT

private slots:
    void urlToLocalPath_data();
    void urlToLocalPath();
    void fileNameFromUrlPath_data();
    void fileNameFromUrlPath();
    void urlFromText_data();
    void urlFromText();
};

void TestUrlPaths::urlToLocalPath_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");

    QTest::newRow("file URL, decoded, leading slash kept")
        << QUrl(QStringLiteral("file:///home/me/My%20Pictures/a%23b.png")) << "/home/me/My Pictures/a#b.png";
    QTest::newRow("web URL as its text") << QUrl(QStringLiteral("http://host/dir/pic.png?size=2"))
                                         << "http://host/dir/pic.png?size=2";
    // Decoding %2F would turn one path segment into several, with a .. among them, so the text
    // must come back unchanged.
    QTest::newRow("encoded slash of a web URL stays encoded")
        << QUrl(QStringLiteral("https://host/a%2F..%2Fb.png")) << "https://host/a%2F..%2Fb.png";
    QTest::newRow("empty URL") << QUrl() << "";
}

void TestUrlPaths::urlToLocalPath()
{
    QFETCH(QUrl, url);
    QTEST(::urlToLocalPath(url), "path");
}

void TestUrlPaths::fileNameFromUrlPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");

    QTest::newRow("last name of a URL") << "http://host/some/path/pic.png" << "pic.png";
    QTest::newRow("extension ends at the query") << "http://host/pic.png?size=2" << "pic.png";
    QTest::newRow("backslashes") << "C:\\pictures\\old\\photo.jpg" << "photo.jpg";
    QTest::newRow("mixed separators") << "dir\\sub/name.gif" << "name.gif";
    QTest::newRow("only the last extension") << "/tmp/archive.tar.gz" << "archive.tar.gz";
    QTest::newRow("no separator") << "file.txt" << "file.txt";
    // The last dot of the text lies in the folder name, so the expected name is that folder: not
    // readme, and not empty as in the row without a dot.
    QTest::newRow("dot in a folder name only") << "/data/v1.2/readme" << "v1.2";
    QTest::newRow("dot at the end") << "/tmp/name." << "name.";
    QTest::newRow("no dot") << "/tmp/readme" << "";
    QTest::newRow("empty") << "" << "";
}

void TestUrlPaths::fileNameFromUrlPath()
{
    QFETCH(QString, text);
    QTEST(::fileNameFromUrlPath(text), "name");
}

void TestUrlPaths::urlFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("url");

    QTest::newRow("empty text: no URL") << "" << QUrl();
    QTest::newRow("web address") << "https://host/a b.png?x=1" << QUrl("https://host/a%20b.png?x=1");
    QTest::newRow("mail address") << "mailto:me@host" << QUrl("mailto:me@host");
    QTest::newRow("absolute path") << "/home/me/pic.png" << QUrl::fromLocalFile("/home/me/pic.png");
    QTest::newRow("path is cleaned") << "/home/me/../you//pic.png" << QUrl::fromLocalFile("/home/you/pic.png");
    // fromLocalFile doesn't add the current directory, so the expected URL stays relative.
    QTest::newRow("relative path") << "pics/a.png" << QUrl::fromLocalFile("pics/a.png");
    QTest::newRow("hash and question mark stay in the name")
        << "/tmp/a#b?.png" << QUrl::fromLocalFile("/tmp/a#b?.png");
    // Parsed as URL text, this would get the scheme c.
    QTest::newRow("drive letter is no scheme") << "C:/pictures/a.png" << QUrl::fromLocalFile("C:/pictures/a.png");
}

void TestUrlPaths::urlFromText()
{
    QFETCH(QString, text);
    QFETCH(QUrl, url);
    const QUrl made = ::urlFromText(text);
    QCOMPARE(made, url);
    // The empty row must give an invalid URL, every other row a valid one.
    QCOMPARE(made.isValid(), !text.isEmpty());
}

QMR_TEST_MAIN(TestUrlPaths)
#include "tst_urlpaths.moc"
