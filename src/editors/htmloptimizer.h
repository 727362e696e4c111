#pragma once

// The HTML optimiser: makes the HTML that Qt's text document writes shorter
// and more readable before it is stored. It removes the properties Qt repeats
// for default paragraphs, turns heading-like paragraphs into headings and
// bold, italic and underline spans into <b>, <i> and <u>. It edits only the
// inside of tags: the text between them is never changed. Every step is one
// pass over the text, so the time grows linearly with its size.

#include <QString>

// The optimiser's modes, as the callers pass them.
enum OptimizeMode : int {
    OptimizeNone = 0,
    OptimizeStandard = 1,
    // Standard, then every style except colours and background colours goes.
    OptimizeStrong = 2,
};

// Optimises the HTML in place and returns it; mode OptimizeNone leaves it as it is.
QString &optimizeHtml(QString &html, int mode);

// Removes the clipboard's fragment markers, keeps only the inside of the body
// unless wholeText is set, optimises, and drops one leading line feed.
QString simplifyHtml(QString html, int mode, bool wholeText);
