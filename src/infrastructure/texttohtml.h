#pragma once

// Plain text as HTML, the one way the program turns text into HTML: the
// user's substitution table, then links for web and file addresses, then
// paragraphs. Also the HTML templates that the editors, the exports and the
// data-file writer share, and the base path of picture sources.

#include <QString>

class MainWindowHost;
class QColor;
class Settings;

// The shared templates; their exact text is part of stored and exported HTML.
inline constexpr char htmlImgSrcPrefix[] = "<img src=\"";
inline constexpr char htmlImgTag[] = "<img src=\"%1\">";                    // %1 the source
inline constexpr char htmlSizedImgTag[] = "<img src=\"%1\" width=\"%2\">";  // %2 the width in pixels
inline constexpr char htmlInDocumentLink[] = "<a href=\"#%1\">%2</a>";      // %1 the target name, %2 the label
inline constexpr char htmlParagraphStyle[] = "<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style>";
// The header that makes a plain or partial text a whole document: the
// caller adds "<body>", the text and "</body></html>".
QString htmlDocumentHeader();

// The substitution table of setting 50, then the links, then (with
// makeParagraphs) the paragraphs of textToParagraphs. Without settings the
// characters "<", ">", "&" and the double quote become entities instead.
QString textToHtml(const QString &text, const Settings *settings, int linesPerParagraph, bool makeParagraphs,
                   const QColor &background, int margin);
// At each position the first pair of the table whose source stands there,
// ignoring case, is replaced by its target; targets are not scanned again.
// Unchanged without settings or without pairs.
QString applyHtmlSubstitution(const QString &text, const Settings *settings);
// Links for "http://", "https://", "ftp://", "www." and "file://", in this order.
QString autoLinkUrls(const QString &text);
// A link for every word that starts with the prefix (case-sensitive) at the
// start of the text or after a tab, line feed, blank or no-break space, up
// to the next of them.
QString autoLinkPrefix(const QString &text, const QString &prefix);
// Paragraphs of at most linesPerParagraph + 1 lines; 0 gives a paragraph per
// line, a negative count one paragraph for the whole text. A margin below 0
// takes the default paragraph margin; a white background gives plain "<p >" tags.
// With keepBlanks the paragraphs show TABs and runs of blanks as they are.
QString textToParagraphs(const QString &text, int linesPerParagraph, const QColor &background, int margin,
                         bool keepBlanks = false);
// "#" and six lower-case hexadecimal digits of red, green and blue.
QString colorToHex(const QColor &color);

// "./" when not absolute; else the folder of the window's data file and "/".
QString documentBasePath(const MainWindowHost *window, bool absolute);
// "<img src=\"" followed by documentBasePath.
QString imgSrcPrefix(const MainWindowHost *window, bool absolute);
