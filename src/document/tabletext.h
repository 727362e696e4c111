#pragma once

// The text of a table theme: one row per line, one cell per tab-separated
// field. The document's exports and the table editor read it the same way.

#include <QList>
#include <QString>
#include <QStringList>

// Appends the rows of the text (lines at LF, cells at TAB; the part after the
// last LF is a row when it is not empty) to rows, and fills titles with
// nextHeaderTitle of the last title and widths with -1 (the default width)
// until both are as long as the longest row. titles may not be empty.
void tableTextToRows(const QString &text, QList<QStringList> &rows, QStringList &titles, QList<int> &widths);
// The title after the given one: its trailing number plus 1, or "2" appended.
QString nextHeaderTitle(const QString &title);
