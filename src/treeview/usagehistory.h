#pragma once

// The themes a tree view showed, in the order the user came to them, with a
// cursor on the one shown now: Back and Forward walk it, choosing another
// theme after going back drops the newer part. The themes are not owned; a
// theme about to leave the tree is removed, and the cursor then moves to a
// remaining entry before its own goes.

#include <QVector>

class QuillItem;

class UsageHistory
{
public:
    // Nothing for null or for the theme under the cursor. Entries newer than
    // the cursor go; the theme becomes the newest entry unless it is that already.
    void insert(QuillItem *theme);
    // The cursor moves one entry older or newer: that entry's theme, or null at the end.
    QuillItem *back();
    QuillItem *forward();

    QuillItem *cursorTheme() const;
    QuillItem *newestTheme() const;
    bool contains(const QuillItem *theme) const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Oldest first.
    const QVector<QuillItem *> &entries() const { return m_entries; }
    int cursor() const { return m_cursor; }

    // Every entry of the theme goes; only compared, so a theme may be gone already.
    void remove(const QuillItem *theme);
    // Every entry whose theme the test picks goes.
    template <typename Test>
    void removeIf(Test test)
    {
        QVector<bool> gone(m_entries.size());
        bool any = false;
        for (int i = 0; i < m_entries.size(); ++i) {
            gone[i] = test(m_entries.at(i));
            any = any || gone.at(i);
        }
        if (any)
            dropEntries(gone);
    }
    void clear();

private:
    void dropEntries(const QVector<bool> &gone);

    QVector<QuillItem *> m_entries;
    int m_cursor = -1;
};
