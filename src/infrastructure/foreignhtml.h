#pragma once

// HTML that comes from outside (pasted from another program, or a read-only
// HTML theme) rewritten before the rich text engine reads it, and a few
// helpers on HTML and on the blanks of names and texts. They work on HTML as
// text: substring searches that ignore the case of tag and attribute names.

#include <QString>

class MainWindowHost;
class QTextCursor;

// Preformatted blocks become paragraphs in <tt>, strike becomes s, line
// breaks lose their attributes, rules start a paragraph, line heights are
// dropped and, unless bit 0 of keepRelativeImages is set, relative picture
// sources are made absolute against the window's document folder.
QString convertForeignHtml(const QString &html, const MainWindowHost *window, int keepRelativeImages);
// The same as on the platform Qt calls platformName; only "windows" differs.
QString convertForeignHtmlOn(const QString &platformName, const QString &html, const MainWindowHost *window,
                             int keepRelativeImages);
// The inside of the body of a whole document, without fragment markers; a
// text without an html tag only loses its fragment markers.
QString extractHtmlFragment(const QString &html);
// The selected text with every paragraph separator turned into "\n".
QString selectedPlainText(const QTextCursor &cursor);
// No-break spaces and NULs become blanks, soft hyphens are removed.
QString &normalizeSpaces(QString &text);
// True when the text contains "<html", ignoring case.
bool hasHtmlTag(const QString &text);
// The plain text of a text that may be rich text, without picture characters.
QString plainTextOf(const QString &text);
