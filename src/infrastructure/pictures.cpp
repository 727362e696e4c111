/*
 * Converts pictures between files, QImage objects and the base64 data URIs that documents carry,
 * and finds or adjusts pictures in rich text. One table ties file extensions to MIME types and
 * serves both directions, so writing and reading a URI agree. Encoding an image without a given
 * format tries several and keeps the one with the smallest weighted size. Most functions report
 * failure by an empty or null result and show no message. The HTML part rewrites the src of local
 * SVG files so that the wanted size travels in the address.
 */
#include "pictures.h"

#include "editorservices.h"
#include "links.h"
#include "textutils.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

struct ImageMimeRow
{
    const char *extension;
    const char *mimeType;
};

// Data URIs already stored in documents carry these types, so the rows and
// their order are fixed: a lookup by type gives the first row ("pbm" for the
// wbmp type, "jpg" for JPEG).
const ImageMimeRow imageMimeTable[] = {
    {"gif", "image/gif"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"tiff", "image/tiff"},
    {"tif", "image/tiff"},
    {"ico", "image/vnd.microsoft.icon"},
    {"pbm", "image/vnd.wap.wbmp"},
    {"bmp", "image/vnd.wap.wbmp"},
    {"xbm", "image/vnd.wap.wbmp"},
    {"webp", "image/webp"},
    {"???", "application/x-qt-image"},
};

// The form Qt gives clipboard formats that have no MIME type.
const char clipboardFormatPattern[] = "application/x-qt-windows-mime;value=\"%1\"";

const char dataUriPattern[] = "data:%1;base64,";
const char base64Marker[] = "base64,";

// Tried in this order for a picture that has no format yet.
const char *const candidateEncodings[] = {"jpg", "png", "bmp", "xpm"};

// An empty array means that the image could not be written in this format, for example because Qt
// has no writer for it.
QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return QByteArray();
    return bytes;
}

// The value of a " height" or " width" attribute in the rest of a tag: the
// number of ="<digits>, blanks ignored; -1 when there is none.
int attributeNumber(const QString &rest, const QString &name)
{
    const int at = rest.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return -1;
    QString after = rest.mid(at + name.size());
    after.remove(QLatin1Char(' '));
    if (after.size() < 3 || !after.startsWith(QLatin1String("=\"")) || !after.at(2).isDigit())
        return -1;
    int number = -1;
    // Index 2 is the first character after the equals sign and the quote, which the check above
    // has found to be a digit.
    parseInt(after, &number, 2);
    return number;
}

// The position just after the opening quote of a double-quoted src value, or -1.
int srcValueStart(const QString &tag)
{
    const int src = tag.indexOf(QLatin1String("src"), 0, Qt::CaseInsensitive);
    if (src < 0)
        return -1;
    // Steps over "src" and allows blanks on both sides of the equals sign. A value in single
    // quotes or without quotes gives -1, and the tag then stays as it is.
    int i = src + 3;
    while (i < tag.size() && tag.at(i) == QLatin1Char(' '))
        ++i;
    if (i >= tag.size() || tag.at(i) != QLatin1Char('='))
        return -1;
    ++i;
    while (i < tag.size() && tag.at(i) == QLatin1Char(' '))
        ++i;
    if (i >= tag.size() || tag.at(i) != QLatin1Char('"'))
        return -1;
    return i + 1;
}

// Turns the path into a file URL and adds the size as a query: with height="10" and width="20"
// after the src value, the URL ends in "?height=10&width=20". With only one of them there is no
// "&", with neither no "?". Tags whose value is not an existing file ending in "svg" come back
// unchanged.
QString withSvgSize(const QString &tag)
{
    const int valueStart = srcValueStart(tag);
    if (valueStart < 0)
        return tag;
    const int valueEnd = tag.indexOf(QLatin1Char('"'), valueStart);
    if (valueEnd < 0)
        return tag;
    const QString value = tag.mid(valueStart, valueEnd - valueStart);
    if (!value.endsWith(QLatin1String("svg"), Qt::CaseInsensitive) || !QFileInfo(value).isFile())
        return tag;

    QString newValue = fileUrlText(value);
    // Begins with the closing quote of the value, so it can be appended unchanged; the attributes
    // stay in the tag.
    const QString rest = tag.mid(valueEnd);
    const int height = attributeNumber(rest, QStringLiteral(" height"));
    const int width = attributeNumber(rest, QStringLiteral(" width"));
    if (height >= 0 || width >= 0) {
        newValue += QLatin1Char('?');
        if (height >= 0)
            newValue += QStringLiteral("height=%1").arg(height);
        if (height >= 0 && width >= 0)
            newValue += QLatin1Char('&');
        if (width >= 0)
            newValue += QStringLiteral("width=%1").arg(width);
    }
    return tag.left(valueStart) + newValue + rest;
}

} // namespace

// A null string means an unknown extension; fileToDataUri uses this to turn away files that are
// not in the table.
QString mimeTypeForExtension(const QString &extension)
{
    for (const ImageMimeRow &row : imageMimeTable) {
        if (extension.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
            return QLatin1String(row.mimeType);
    }
    return QString();
}

QString extensionForMimeType(const QString &mimeType)
{
    for (const ImageMimeRow &row : imageMimeTable) {
        if (mimeType.compare(QLatin1String(row.mimeType), Qt::CaseInsensitive) == 0)
            return QLatin1String(row.extension);
    }
    // A second pass, so that a real MIME type in any row goes before the clipboard form. Here the
    // value part is compared with the extension: value="PNG" gives "png".
    for (const ImageMimeRow &row : imageMimeTable) {
        const QString clipboardForm = QLatin1String(clipboardFormatPattern).arg(QLatin1String(row.extension));
        if (mimeType.compare(clipboardForm, Qt::CaseInsensitive) == 0)
            return QLatin1String(row.extension);
    }
    return QString();
}

QString bytesToDataUri(const QByteArray &bytes, const QString &extension)
{
    return QLatin1String(dataUriPattern).arg(mimeTypeForExtension(extension.toLower()))
           + QString::fromLatin1(bytes.toBase64());
}

QByteArray dataUriToBytes(const QString &text)
{
    const int marker = text.indexOf(QLatin1String(base64Marker));
    // sizeof counts the closing zero byte, hence the minus one. In "data:image/png;base64," the
    // marker is at 15, and 15 + 8 - 1 = 22 is the first character of the payload. Text without a
    // marker is taken as payload from its start.
    QStringRef payload = marker < 0 ? QStringRef(&text) : text.midRef(marker + int(sizeof base64Marker) - 1);
    // The text may be cut from an HTML attribute with more behind it; the payload ends at the
    // quote.
    const int quote = payload.indexOf(QLatin1Char('"'));
    if (quote >= 0)
        payload = payload.left(quote);
    return QByteArray::fromBase64(payload.toLatin1());
}

// The format goes both ways: a given one is used, an empty one is filled in with the encoding that
// was picked.
QString imageToDataUri(const QImage &image, QString &format)
{
    if (image.isNull())
        return QString();
    QByteArray bytes;
    if (format.isEmpty()) {
        qint64 bestWeight = -1;
        const char *best = nullptr;
        for (const char *candidate : candidateEncodings) {
            QByteArray encoded = encodedImage(image, candidate);
            if (encoded.isEmpty())
                continue;
            // A JPEG loses detail, so it has to be at least twice as small to win.
            const qint64 weight = qint64(encoded.size()) * (qstrcmp(candidate, "jpg") == 0 ? 2 : 1);
            // On equal weight the earlier candidate stays. Against a PNG of 70 KB, a JPEG of 40 KB
            // weighs 80 and loses, while one of 35 KB weighs 70 and wins as the first in the list.
            if (bestWeight < 0 || weight < bestWeight) {
                bestWeight = weight;
                best = candidate;
                bytes = encoded;
            }
        }
        if (!best)
            return QString();
        format = QLatin1String(best);
    } else {
        bytes = encodedImage(image, format.toLatin1().constData());
    }
    return bytesToDataUri(bytes, format);
}

// The file's bytes go into the URI as they are, without decoding, so nothing is lost by a new
// compression.
QString fileToDataUri(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QString();
    const QString extension = editorServices()->imageFormatOfFile(path).toLower();
    if (mimeTypeForExtension(extension).isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return bytesToDataUri(file.readAll(), extension);
}

QImage scaledImageFromFile(int width, int height, const QString &path)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // An SVG is drawn at the target size instead of being scaled from pixels, which keeps its
    // edges sharp. If the renderer cannot load it, the general reader below gets its turn.
    if (QImageReader(path).format().toLower().startsWith("svg")) {
        QSvgRenderer renderer;
        if (renderer.load(path)) {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            renderer.render(&painter);
            return image;
        }
    }
    QImageReader reader(path);
    // Goes by the content, so a picture with the wrong extension can still be read.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return QImage();
    // The result has exactly the asked size, even if that distorts it: 100 x 50 into 32 x 32 is
    // squeezed in width.
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage charImage(int width, int height, QChar character)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The image starts out transparent, so only the strokes of the character cover what lies
    // behind it.
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(QFont());
    painter.drawText(image.rect(), Qt::AlignCenter, QString(character));
    return image;
}

QString addSvgSizeToImgSrc(const QString &html)
{
    QString result = html;
    int from = 0;
    for (;;) {
        const int start = result.indexOf(QLatin1String("<img"), from, Qt::CaseInsensitive);
        if (start < 0)
            break;
        const int end = result.indexOf(QLatin1Char('>'), start);
        if (end < 0)
            break;
        const QString tag = result.mid(start, end + 1 - start);
        const QString changed = withSvgSize(tag);
        if (changed != tag)
            result.replace(start, tag.size(), changed);
        // Goes on behind the tag in its new length; with the old length the search could start
        // inside the text just inserted.
        from = start + changed.size();
    }
    return result;
}

// Gives the positions from start up to but not including end, in ascending order.
QVector<int> imagePositions(const QTextDocument *document, int start, int end)
{
    QVector<int> positions;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            // Neighbouring pictures with the same format share one fragment, one character for
            // each, so every character counts. The range cuts the fragment: at position 10 with
            // length 3, and start 11 and end 20, it gives 11 and 12.
            const int first = qMax(fragment.position(), start);
            const int last = qMin(fragment.position() + fragment.length(), end);
            for (int position = first; position < last; ++position)
                positions.append(position);
        }
    }
    return positions;
}
