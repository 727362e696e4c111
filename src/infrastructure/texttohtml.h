#pragma once

// Plain text as HTML paragraphs, the one way the program turns text into HTML.

#include <QString>

class QColor;
class Settings;

// The text as HTML: escaped, then (with makeParagraphs) as paragraphs.
QString textToHtml(const QString &text, const Settings *settings, int linesPerParagraph, bool makeParagraphs,
                   const QColor &background, int margin);
// Paragraphs of at most linesPerParagraph + 1 lines; 0 gives a paragraph per
// line, a negative count one paragraph for the whole text. A margin below 0
// takes the default paragraph margin; a white background gives plain "<p >" tags.
QString textToParagraphs(const QString &text, int linesPerParagraph, const QColor &background, int margin);
// The tag that opens every paragraph without a background, "<p >".
QString plainParagraphTag();
// "#" and six lower-case hexadecimal digits of red, green and blue.
QString colorToHex(const QColor &color);
