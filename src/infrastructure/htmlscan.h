#pragma once

// Reading HTML as plain text, without a parser: anchors with their links, and
// a rough plain text with paragraph and line breaks. They accept any text,
// well formed or not, and compare tag and attribute names ignoring case.

#include <QString>

// One anchor as written in the HTML.
struct HtmlAnchor
{
    QString text;   // the anchor from the position the caller gave (only the opening tag in tag-only mode)
    QString label;  // between the opening tag and the closing anchor (empty in tag-only mode)
    QString href;   // the quoted value of the href attribute, without the quotes
};

// The index of the first "<a" at or after from, or -1.
int findAnchorTag(const QString &html, int from);
// Parses the anchor at the first "<" at or after pos. On success pos moves
// past the anchor; on failure the record is empty and pos stays.
HtmlAnchor parseAnchor(const QString &html, int &pos, bool tagOnly);
// The href of every anchor that parses, each followed by "\n", in text order.
QString anchorHrefList(const QString &html);
// The text without tags; paragraphs and line breaks become line feeds and
// the text's own line breaks blanks. Entities are left as they stand.
QString htmlToPlainText(const QString &html);
