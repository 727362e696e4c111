#pragma once

// File names taken from URLs and paths.

#include <QString>

class QUrl;

// For a "file:" URL its fully decoded path (without the leading "/" on
// Windows); for any other URL its text.
QString urlToLocalPath(const QUrl &url);
// The last name and extension in a path or URL text: the extension is the run
// of letters and digits after the last dot, the name what stands between the
// last slash or backslash before that dot and the dot; "" without a dot.
QString fileNameFromUrlPath(const QString &text);
// An invalid URL for ""; a text with a scheme of two letters or more is taken
// as a URL; anything else, a Windows drive path too, becomes the local-file
// URL of the cleaned path.
QUrl urlFromText(const QString &text);
