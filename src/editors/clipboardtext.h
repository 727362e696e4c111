#pragma once

// The clipboard's text as the editors' paste variants take it.

#include <QString>

// The text of the clipboard, not of the selection.
QString clipboardText();
// Every TAB becomes a line feed.
QString tabsToLineFeeds(QString text);
// The text as a program of 8-bit characters would take it: characters
// outside Latin-1 become "?", and it ends at the first zero character. The
// bytes are read back as Latin-1: the 8-bit code page of the system is UTF-8
// here, which cannot read single bytes.
QString eightBitText(const QString &text);
