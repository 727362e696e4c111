#pragma once

// Pictures in rich text: the image MIME table, pictures embedded as data
// URIs and read back, loading a picture (SVG or raster) at a given size, and
// the displayed size of SVG pictures in HTML. None of these reports errors;
// each gives an empty or null value when it cannot do its work.

#include <QString>
#include <QVector>

class QByteArray;
class QChar;
class QImage;
class QTextDocument;

// The type of the first table row whose extension matches ignoring case; "" when none.
QString mimeTypeForExtension(const QString &extension);
// The extension of the first row whose type, or else whose clipboard form
// ("application/x-qt-windows-mime;value=\"png\""), matches ignoring case; "" when none.
QString extensionForMimeType(const QString &mimeType);

// "data:<type>;base64,<Base64 of the bytes>"; an extension without a row gives an empty type.
QString bytesToDataUri(const QByteArray &bytes, const QString &extension);
// The bytes of the Base64 text after the first "base64," (the whole text when
// there is none), up to the first double quote.
QByteArray dataUriToBytes(const QString &text);
// With an empty format the smallest of the candidate encodings is chosen (a
// JPEG counts twice its size) and handed back in format. A null string for a
// null image or when nothing encodes.
QString imageToDataUri(const QImage &image, QString &format);
// The file's bytes as they are; null when its picture format has no type or it cannot be read.
QString fileToDataUri(const QString &path);

// An image of exactly width x height: an SVG file rendered at that size, any
// other picture stretched to it; null when the file cannot be read.
QImage scaledImageFromFile(int width, int height, const QString &path);
// A transparent image with the character drawn centred in the default font.
QImage charImage(int width, int height, QChar character);

// Sources of <img> tags that are existing SVG files become file URLs that
// carry the tag's height and width as query items, so that the HTML browser
// renders them at their displayed size.
QString addSvgSizeToImgSrc(const QString &html);

// The positions of the picture characters of the document from start up to end.
QVector<int> imagePositions(const QTextDocument *document, int start, int end);
