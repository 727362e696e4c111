/*
 * Checks a cache that turns a theme's text, rich or plain, into plain text and keeps the result by
 * theme. One test compares its output with plainTextOf() for several kinds of markup, the other
 * follows which results are reused and which are made anew.
 */
#include "qmrtest.h"

#include "foreignhtml.h"
#include "plaintextcache.h"
#include "quillitem.h"

#include <QBuffer>
#include <QImage>

namespace {

// A picture as the rich editor stores one inside its text.
QString pictureTag()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The picture is written into the tag itself as base64, so the sample needs no file.
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" />").arg(QLatin1String(bytes.toBase64()));
}

} // namespace

class TestPlainTextCache : public QObject
{
    Q_OBJECT

private slots:
    void sameAsThePlainTextOfTheEditor_data();
    void sameAsThePlainTextOfTheEditor();
    void followsTheThemesText();
};

void TestPlainTextCache::sameAsThePlainTextOfTheEditor_data()
{
    QTest::addColumn<QString>("text");

    // A "<" alone does not make a text rich: it must come back unchanged, line break included.
    QTest::newRow("plain text stays as it is") << "a <b text\nwith a line";
    QTest::newRow("paragraphs") << "<p>alpha one</p><p>two alpha</p>";
    QTest::newRow("a whole document with a style")
        << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<html><head><meta name=\"qrichtext\" "
           "content=\"1\" /></head><body style=\"font-size:10pt;\">\n<p style=\"margin:0px;\">a b</p></body></html>";
    QTest::newRow("entities, no-break spaces and breaks") << "<p>x&amp;y&nbsp;z<br />next &#38; &lt;tag&gt;</p>";
    QTest::newRow("a list and a table")
        << "<ul><li>one</li><li>two</li></ul><table><tr><td>c1</td><td>c2</td></tr></table><p>after</p>";
    QTest::newRow("a picture") << "<p>before " + pictureTag() + " after</p>";
}

void TestPlainTextCache::sameAsThePlainTextOfTheEditor()
{
    QFETCH(QString, text);
    PlainTextCache cache;
    // The theme serves as the key only; the text to convert is passed separately.
    QuillItem theme(nullptr);
    QCOMPARE(cache.plainText(&theme, text), plainTextOf(text));
}

void TestPlainTextCache::followsTheThemesText()
{
    PlainTextCache cache;
    QuillItem first(nullptr);
    QuillItem second(nullptr);
    const QString one = QStringLiteral("<p>one</p>");
    const QString two = QStringLiteral("<p>two</p>");

    const QString made = cache.plainText(&first, one);
    QCOMPARE(made, QStringLiteral("one"));
    // The same text again is served from the cache, also as an equal copy.
    QVERIFY(cache.plainText(&first, one).isSharedWith(made));
    // This QString has its own copy of the characters, so the cache must compare contents and not
    // addresses. Sharing data with the first result proves that nothing was converted again.
    QVERIFY(cache.plainText(&first, QString(one.constData(), one.size())).isSharedWith(made));
    // Another text of the theme, as after an edit, a replace or an undo, is made anew.
    QCOMPARE(cache.plainText(&first, two), QStringLiteral("two"));
    QCOMPARE(cache.plainText(&first, one), QStringLiteral("one"));
    QCOMPARE(cache.plainText(&second, two), QStringLiteral("two"));
    // Two themes make two entries, although the first was asked for two different texts: a new
    // text replaces the old entry.
    QCOMPARE(cache.size(), 2);
    cache.clear();
    QCOMPARE(cache.size(), 0);
}

QMR_TEST_MAIN(TestPlainTextCache)

#include "tst_plaintextcache.moc"
