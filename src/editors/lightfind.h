#pragma once

// The search of the light find dialog in an editor's text.

class QString;
class QTextCursor;

// Selects the next occurrence of wanted after the cursor's position, the
// cursor ending behind it: text is the plain text of the cursor's document,
// the search case-sensitive and without a wrap to the start. False, with the
// cursor unchanged, when there is none.
bool selectNextOccurrence(QTextCursor &cursor, const QString &text, const QString &wanted);
