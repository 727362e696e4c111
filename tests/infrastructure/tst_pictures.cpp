/*
 * Checks the picture helpers: the table between file extensions and MIME types, the conversion of
 * bytes, images and files to data URIs and back, scaled loading, character images and the size
 * query added to SVG sources in HTML. Qt Test runs each private slot as a test, and a slot with a
 * matching _data function runs once per row of that function. The tests share no members; what
 * they need on disk they write themselves into the temporary folder of the test environment. Small
 * generated pictures with known colours serve as input, so results can be compared pixel by pixel
 * or at the corners.
 */
#include "qmrtest.h"

#include "links.h"
#include "pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void mimeTable_data();
    void mimeTable();
    void mimeTableByType_data();
    void mimeTableByType();

    void bytesToDataUriForm();
    void dataUriDecoding_data();
    void dataUriDecoding();
    void bytesRoundTrip_data();
    void bytesRoundTrip();
    void imageRoundTrip_data();
    void imageRoundTrip();
    void imageToDataUriChoosesSmallest_data();
    void imageToDataUriChoosesSmallest();
    void imageToDataUriEdgeCases();
    void fileDataUri();

    void scaledImage_data();
    void scaledImage();
    void characterImage();

    void svgSizeInImgSrc_data();
    void svgSizeInImgSrc();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    QString writeImage(const QString &name, const QImage &image, const char *format);
    static QImage twoColourImage();
    static QImage noiseImage();
};

// Returns the full path, or a null string when the file can't be opened. The QFile closes on
// return, so the content is flushed before the caller passes the path on.
QString TestPictures::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = QmrTest::env().tempPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// The format is given apart from the name, so a test can store PNG data under a .jpg or .gif name.
// A failed save gives a null string.
QString TestPictures::writeImage(const QString &name, const QImage &image, const char *format)
{
    const QString path = QmrTest::env().tempPath(name);
    return image.save(path, format) ? path : QString();
}

// 4 x 2: the left half red, the right half blue.
QImage TestPictures::twoColourImage()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 2; ++y) {
        image.setPixel(2, y, qRgb(0, 0, 255));
        image.setPixel(3, y, qRgb(0, 0, 255));
    }
    return image;
}

// The seed is fixed, so the generator yields the same sequence on each run. Neighbouring pixels
// are unrelated, which leaves a lossless encoder almost nothing to compress.
QImage TestPictures::noiseImage()
{
    QRandomGenerator random(20240601);
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    }
    return image;
}

// Several extensions may share one type, and the lookup ignores case. An extension that isn't in
// the table, or that still has its dot, must give an empty type; QCOMPARE treats null and empty
// strings as equal, so either passes.
void TestPictures::mimeTable_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("type");

    QTest::newRow("gif") << "gif" << "image/gif";
    QTest::newRow("jpg") << "jpg" << "image/jpeg";
    QTest::newRow("jpeg") << "jpeg" << "image/jpeg";
    QTest::newRow("png") << "png" << "image/png";
    QTest::newRow("svg") << "svg" << "image/svg+xml";
    QTest::newRow("tiff") << "tiff" << "image/tiff";
    QTest::newRow("tif") << "tif" << "image/tiff";
    QTest::newRow("ico") << "ico" << "image/vnd.microsoft.icon";
    QTest::newRow("pbm") << "pbm" << "image/vnd.wap.wbmp";
    QTest::newRow("bmp") << "bmp" << "image/vnd.wap.wbmp";
    QTest::newRow("xbm") << "xbm" << "image/vnd.wap.wbmp";
    QTest::newRow("webp") << "webp" << "image/webp";
    QTest::newRow("clipboard placeholder") << "???" << "application/x-qt-image";
    QTest::newRow("upper case") << "JPG" << "image/jpeg";
    QTest::newRow("mixed case") << "SvG" << "image/svg+xml";
    QTest::newRow("not in the table") << "xpm" << "";
    QTest::newRow("with a dot") << ".png" << "";
    QTest::newRow("empty") << "" << "";
}

void TestPictures::mimeTable()
{
    QFETCH(QString, extension);
    QFETCH(QString, type);
    QCOMPARE(mimeTypeForExtension(extension), type);
}

// The reverse direction is ambiguous where extensions share a type, and the first table row
// decides: image/tiff gives tiff, not tif.
void TestPictures::mimeTableByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("extension");

    QTest::newRow("first of two jpeg rows") << "image/jpeg" << "jpg";
    QTest::newRow("first of three wbmp rows") << "image/vnd.wap.wbmp" << "pbm";
    QTest::newRow("first of two tiff rows") << "image/tiff" << "tiff";
    QTest::newRow("upper case type") << "IMAGE/PNG" << "png";
    QTest::newRow("generic clipboard picture") << "application/x-qt-image" << "???";
    // In this form the quoted value picks the extension, not the type before it. So "bmp" gives
    // bmp here, although the type listed for bmp leads to pbm. A value that isn't a known
    // extension gives an empty result.
    QTest::newRow("clipboard form with PNG") << "application/x-qt-windows-mime;value=\"PNG\"" << "png";
    QTest::newRow("clipboard form with bmp") << "application/x-qt-windows-mime;value=\"bmp\"" << "bmp";
    QTest::newRow("clipboard form of an unknown value") << "application/x-qt-windows-mime;value=\"DIB\"" << "";
    QTest::newRow("not a picture") << "text/plain" << "";
    QTest::newRow("empty") << "" << "";
}

void TestPictures::mimeTableByType()
{
    QFETCH(QString, type);
    QFETCH(QString, extension);
    QCOMPARE(extensionForMimeType(type), extension);
}

// The three lengths cover each base64 padding case: three bytes need no padding, two end in one
// equals sign and one byte ends in two. An unknown extension only empties the type, and empty data
// still gives the complete header.
void TestPictures::bytesToDataUriForm()
{
    QCOMPARE(bytesToDataUri("abc", QStringLiteral("JPG")), QStringLiteral("data:image/jpeg;base64,YWJj"));
    QCOMPARE(bytesToDataUri("ab", QStringLiteral("png")), QStringLiteral("data:image/png;base64,YWI="));
    QCOMPARE(bytesToDataUri("a", QStringLiteral("xpm")), QStringLiteral("data:;base64,YQ=="));
    QCOMPARE(bytesToDataUri(QByteArray(), QStringLiteral("gif")), QStringLiteral("data:image/gif;base64,"));
}

void TestPictures::dataUriDecoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("data URI") << "data:image/png;base64,YWJj" << QByteArray("abc");
    // The payload ends at the closing quote, so the width attribute after it must not reach the
    // decoder.
    QTest::newRow("inside an img tag") << "<img src=\"data:image/gif;base64,YWJjZA==\" width=\"3\">"
                                       << QByteArray("abcd");
    QTest::newRow("no marker: the whole text") << "YWJj" << QByteArray("abc");
    // Decoding starts after the first marker and stops at the quote, which leaves YQ==, the letter
    // a. The Yg== after the second marker would be b and must not appear.
    QTest::newRow("first marker counts") << "data:x;base64,YQ==\"base64,Yg==" << QByteArray("a");
    // Without a lower-case marker the whole text is decoded. The expected bytes come from the same
    // Qt decoder, which skips characters outside the base64 alphabet such as the comma.
    QTest::newRow("marker in upper case is not one") << "BASE64,YWJj" << QByteArray::fromBase64("BASE64,YWJj");
    QTest::newRow("empty") << "" << QByteArray();
}

void TestPictures::dataUriDecoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(dataUriToBytes(text), bytes);
}

void TestPictures::bytesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Holds the values 0 to 255 once each, so a conversion that stops at a zero byte or mangles
    // values above 127 is noticed.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("\xff");
    QTest::newRow("every byte value") << all;
    // The raw bytes look like the end of an attribute and a new marker. Encoded they contain
    // neither a quote nor a comma, so the decoder can't mistake them.
    QTest::newRow("quote and markers") << QByteArray("\"base64,\"");
}

void TestPictures::bytesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    const QString uri = bytesToDataUri(bytes, QStringLiteral("png"));
    QCOMPARE(dataUriToBytes(uri), bytes);
    QCOMPARE(dataUriToBytes(QStringLiteral("<img src=\"%1\">").arg(uri)), bytes);
}

// Both formats are lossless. JPEG would change pixels and fail the exact comparison in the test.
void TestPictures::imageRoundTrip_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("type");
    QTest::newRow("png") << "png" << "image/png";
    QTest::newRow("bmp") << "bmp" << "image/vnd.wap.wbmp";
}

void TestPictures::imageRoundTrip()
{
    QFETCH(QString, format);
    QFETCH(QString, type);
    // The format argument is passed by reference and works both ways: an empty one is filled with
    // the choice, a given one must be used and left as it is.
    QString chosen = format;
    const QString uri = imageToDataUri(twoColourImage(), chosen);
    QCOMPARE(chosen, format);
    QVERIFY(uri.startsWith(QStringLiteral("data:") + type + QStringLiteral(";base64,")));
    QImage back;
    QVERIFY(back.loadFromData(dataUriToBytes(uri)));
    // A decoder may return another pixel format than the one saved, so the image is brought back
    // to RGB32 before the comparison.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), twoColourImage());
}

void TestPictures::imageToDataUriChoosesSmallest_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("winner");
    // Large areas of one colour compress very well without loss, while the noise in the next row
    // favours JPEG.
    QTest::newRow("flat picture") << QImage(twoColourImage().scaled(200, 100)) << "png";
    QTest::newRow("noise") << noiseImage() << "jpg";
    QImage gradient(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y) {
        // Red rises and blue falls with x, and green wraps at 256, so the picture is smooth in
        // places but has sharp jumps as well.
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x, (x * y) % 256, 255 - x));
    }
    QTest::newRow("gradient") << gradient << "png";
}

// A JPEG has to be at most half the size of every other encoding to win.
void TestPictures::imageToDataUriChoosesSmallest()
{
    QFETCH(QImage, image);
    QFETCH(QString, winner);
    // The order matters for ties: only a strictly smaller weight replaces the best one, so an
    // earlier candidate keeps its place.
    const char *const candidates[] = {"jpg", "png", "bmp", "xpm"};
    QString expected;
    // Minus one means that nothing has been weighed yet, so the first candidate is always taken.
    qint64 best = -1;
    for (const char *candidate : candidates) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, candidate));
        // Doubling the JPEG size expresses the half-size rule. A JPEG of 300 bytes weighs 600 and
        // loses to a PNG of 500; one of 250 bytes weighs 500 and wins the tie because it was
        // weighed first.
        const qint64 weight = bytes.size() * (qstrcmp(candidate, "jpg") == 0 ? 2 : 1);
        if (best < 0 || weight < best) {
            best = weight;
            expected = QLatin1String(candidate);
        }
    }
    // An empty format asks imageToDataUri to choose by itself and to report its choice here.
    QString format;
    const QString uri = imageToDataUri(image, format);
    QCOMPARE(format, expected);
    // The comparison above checks the rule against sizes measured with the encoders in use. This
    // one checks that each sample picture really leads to the intended format, so that both
    // outcomes stay covered.
    QCOMPARE(format, winner);
    QVERIFY(uri.startsWith(QStringLiteral("data:") + mimeTypeForExtension(expected) + QStringLiteral(";base64,")));
    QImage back;
    QVERIFY(back.loadFromData(dataUriToBytes(uri)));
    // Only the size is compared, since a JPEG winner doesn't keep the exact pixels.
    QCOMPARE(back.size(), image.size());
}

void TestPictures::imageToDataUriEdgeCases()
{
    QString format;
    // A null image gives a null URI, and no format may be reported as chosen.
    QVERIFY(imageToDataUri(QImage(), format).isNull());
    QVERIFY(format.isEmpty());
    format = QStringLiteral("nope");
    // A format that can't be written or found in the table still yields the header, with neither
    // type nor data. The caller therefore gets a text that isn't null, unlike for a null image.
    QCOMPARE(imageToDataUri(twoColourImage(), format), QStringLiteral("data:;base64,"));
    QCOMPARE(format, QStringLiteral("nope"));
}

void TestPictures::fileDataUri()
{
    const QString png = writeImage(QStringLiteral("picture.png"), twoColourImage(), "PNG");
    QFile file(png);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The payload must be the bytes of the file itself, not a picture decoded and encoded again.
    QCOMPARE(fileToDataUri(png), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()));

    // The file holds PNG data, yet the URI has to say GIF: the type follows the extension, here in
    // upper case, and not the content.
    const QString upper = writeImage(QStringLiteral("PICTURE.GIF"), twoColourImage(), "PNG");
    QVERIFY(!upper.isEmpty());
    QVERIFY(fileToDataUri(upper).startsWith(QStringLiteral("data:image/gif;base64,")));

    // Three ways to get a null result: content that isn't a picture, a valid picture whose
    // extension isn't in the table, and a file that doesn't exist.
    QVERIFY(fileToDataUri(writeFile(QStringLiteral("text.png"), "no picture")).isNull());
    QVERIFY(fileToDataUri(writeImage(QStringLiteral("picture.xpm"), twoColourImage(), "XPM")).isNull());
    QVERIFY(fileToDataUri(QmrTest::env().tempPath(QStringLiteral("missing.png"))).isNull());
}

// The sizes are partly out of proportion to the 2:1 sources, because the result must fill the
// requested size exactly. Rows that don't load expect a null image, including the one whose width
// is 0.
void TestPictures::scaledImage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("loads");

    QTest::newRow("png stretched") << "stretch.png" << QSize(8, 8) << true;
    QTest::newRow("png squeezed") << "stretch.png" << QSize(2, 1) << true;
    QTest::newRow("format from the content") << "stretch.jpg" << QSize(8, 8) << true;
    QTest::newRow("svg rendered") << "halves.svg" << QSize(40, 10) << true;
    QTest::newRow("svg without extension") << "halves" << QSize(10, 40) << true;
    QTest::newRow("broken svg") << "broken.svg" << QSize(8, 8) << false;
    QTest::newRow("not a picture") << "text.png" << QSize(8, 8) << false;
    QTest::newRow("missing file") << "missing.png" << QSize(8, 8) << false;
    QTest::newRow("empty size") << "stretch.png" << QSize(0, 8) << false;
}

void TestPictures::scaledImage()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(bool, loads);
    // One red and one blue unit square side by side, the same layout as twoColourImage, so raster
    // and SVG rows can share the checks at the end.
    const QByteArray halves = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2 1\">"
                              "<rect width=\"1\" height=\"1\" fill=\"#ff0000\"/>"
                              "<rect x=\"1\" width=\"1\" height=\"1\" fill=\"#0000ff\"/></svg>";
    writeImage(QStringLiteral("stretch.png"), twoColourImage(), "PNG");
    // PNG data under a .jpg name: loading succeeds only if the format is found from the content.
    writeImage(QStringLiteral("stretch.jpg"), twoColourImage(), "PNG");
    writeFile(QStringLiteral("halves.svg"), halves);
    // The same SVG without an extension, which has to be recognised by its content as well.
    writeFile(QStringLiteral("halves"), halves);
    writeFile(QStringLiteral("broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    writeFile(QStringLiteral("text.png"), "no picture");

    const QImage image = scaledImageFromFile(size.width(), size.height(), QmrTest::env().tempPath(file));
    QCOMPARE(!image.isNull(), loads);
    if (!loads)
        return;
    QCOMPARE(image.size(), size);
    // Opposite corners lie far from the colour border in the middle, where scaling may blend red
    // and blue. In the 2 x 1 case they are the only two pixels.
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(size.width() - 1, size.height() - 1)), QColor(Qt::blue));
}

// The exact shape of the letter depends on the font, so only general properties are checked: size,
// transparent background, some ink and a horizontally centred glyph.
void TestPictures::characterImage()
{
    const QImage image = charImage(20, 24, QLatin1Char('W'));
    QCOMPARE(image.size(), QSize(20, 24));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    int inked = 0;
    // Both limits start outside the image, so the first inked pixel sets left and right at once.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                ++inked;
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    QVERIFY(inked > 0);
    // Compares the empty columns on both sides. With a width of 20 and ink from column 3 to 15 the
    // margins are 3 and 4, a difference of 1; up to 2 is accepted for rounding and glyph shape.
    QVERIFY(qAbs(left - (image.width() - 1 - right)) <= 2);
}

// Only paths and texts are built here. The files themselves are written by the test function
// before it calls addSvgSizeToImgSrc.
void TestPictures::svgSizeInImgSrc_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    const QString svg = QmrTest::env().tempPath(QStringLiteral("shape.svg"));
    const QString upperSvg = QmrTest::env().tempPath(QStringLiteral("SHAPE.SVG"));
    const QString png = QmrTest::env().tempPath(QStringLiteral("shape.png"));
    const QString url = fileUrlText(svg);
    const QString upperUrl = fileUrlText(upperSvg);

    QTest::newRow("height and width") << QStringLiteral("<p><img src=\"%1\" height=\"20\" width=\"30\"></p>").arg(svg)
                                      << QStringLiteral("<p><img src=\"%1?height=20&width=30\" height=\"20\" width=\"30\"></p>")
                                             .arg(url);
    QTest::newRow("width only") << QStringLiteral("<img src=\"%1\" width=\"7\">").arg(svg)
                                << QStringLiteral("<img src=\"%1?width=7\" width=\"7\">").arg(url);
    QTest::newRow("blanks around the value") << QStringLiteral("<img src = \"%1\" height = \"12\" />").arg(svg)
                                             << QStringLiteral("<img src = \"%1?height=12\" height = \"12\" />").arg(url);
    // Even without a size the path is replaced by its file URL; only the query is left out.
    QTest::newRow("no size") << QStringLiteral("<img src=\"%1\">").arg(svg) << QStringLiteral("<img src=\"%1\">").arg(url);
    // Only attributes after the source count, so this width stays out of the query.
    QTest::newRow("size before the source is not read")
        << QStringLiteral("<img width=\"5\" src=\"%1\">").arg(svg) << QStringLiteral("<img width=\"5\" src=\"%1\">").arg(url);
    QTest::newRow("size that is not a number") << QStringLiteral("<img src=\"%1\" height=\"auto\">").arg(svg)
                                               << QStringLiteral("<img src=\"%1\" height=\"auto\">").arg(url);
    QTest::newRow("tag and extension in upper case") << QStringLiteral("<IMG SRC=\"%1\" HEIGHT=\"4\">").arg(upperSvg)
                                                     << QStringLiteral("<IMG SRC=\"%1?height=4\" HEIGHT=\"4\">").arg(upperUrl);
    // Each tag must get its own size. arg replaces every %1 in the text, so both tags name the
    // same file.
    QTest::newRow("two tags") << QStringLiteral("<img src=\"%1\" width=\"1\"><img src=\"%1\" width=\"2\">").arg(svg)
                              << QStringLiteral("<img src=\"%1?width=1\" width=\"1\"><img src=\"%1?width=2\" width=\"2\">")
                                     .arg(url);
    // These texts must come back unchanged, path included, so each one serves as input and as
    // expected result.
    const QString untouched[] = {
        QStringLiteral("<img src='%1' width=\"3\">").arg(svg),
        QStringLiteral("<img src=\"%1\" width=\"3\">").arg(png),
        QStringLiteral("<img src=\"%1\" width=\"3\">").arg(QmrTest::env().tempPath(QStringLiteral("missing.svg"))),
        QStringLiteral("<img src=\"%1\" width=\"3\"").arg(svg),
        QStringLiteral("<p>no pictures</p>"),
    };
    const char *const names[] = {"single quotes", "not an svg file", "missing file", "tag not closed", "no tag"};
    // The bound has to match the length of both arrays above when a case is added.
    for (int i = 0; i < 5; ++i)
        QTest::newRow(names[i]) << untouched[i] << untouched[i];
}

void TestPictures::svgSizeInImgSrc()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"/>";
    writeFile(QStringLiteral("shape.svg"), svg);
    // Where the file system ignores case, this overwrites the file above; the content is the same,
    // so both names stay valid.
    writeFile(QStringLiteral("SHAPE.SVG"), svg);
    // The PNG really exists, so its row is left alone because of its kind and not because the file
    // is missing.
    writeImage(QStringLiteral("shape.png"), twoColourImage(), "PNG");
    QCOMPARE(addSvgSizeToImgSrc(html), expected);
}

QMR_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
