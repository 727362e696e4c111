/*
 * Translates between URLs, local paths and bare file names by looking at the text alone, without
 * touching the disk.
 */
#include "urlpaths.h"

#include <QDir>
#include <QGuiApplication>
#include <QUrl>

namespace {
const QString fileScheme = QStringLiteral("file");
const QString windowsPlatform = QStringLiteral("windows");
const QChar dot = QLatin1Char('.');
const QChar slash = QLatin1Char('/');
const QChar backslash = QLatin1Char('\\');
}

QString urlToLocalPath(const QUrl &url)
{
    if (url.scheme() != fileScheme)
        return url.toString();
    QString path = url.path(QUrl::FullyDecoded);
    // The path of a drive URL reads "/C:/dir", and the leading slash would spoil it as a Windows
    // path.
    if (QGuiApplication::platformName() == windowsPlatform && path.startsWith(slash))
        path.remove(0, 1);
    return path;
}

QString fileNameFromUrlPath(const QString &text)
{
    const int lastDot = text.lastIndexOf(dot);
    if (lastDot < 0)
        return QString();
    // Stopping at the first other character cuts off a query: "dir/photo.jpg?x=1" gives
    // "photo.jpg".
    int extensionEnd = lastDot + 1;
    while (extensionEnd < text.size() && text.at(extensionEnd).isLetterOrNumber())
        ++extensionEnd;
    const int nameStart = qMax(text.lastIndexOf(slash, lastDot), text.lastIndexOf(backslash, lastDot)) + 1;
    return text.mid(nameStart, extensionEnd - nameStart);
}

QUrl urlFromText(const QString &text)
{
    if (text.isEmpty())
        return QUrl();
    const QUrl url(text, QUrl::TolerantMode);
    // A drive letter parses as a one-letter scheme, hence the test for more than one.
    if (url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QDir::cleanPath(text));
}
