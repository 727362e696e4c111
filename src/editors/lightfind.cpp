/*
 * Searches plain text from the cursor's position and selects the hit; since the cursor ends behind
 * it, a repeated call finds the next one.
 */
#include "lightfind.h"

#include <QString>
#include <QTextCursor>

bool selectNextOccurrence(QTextCursor &cursor, const QString &text, const QString &wanted)
{
    const int found = text.indexOf(wanted, cursor.position());
    if (wanted.isEmpty() || found < 0)
        return false;
    cursor.setPosition(found);
    cursor.setPosition(found + wanted.size(), QTextCursor::KeepAnchor);
    return true;
}
