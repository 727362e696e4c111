#include "usagehistory.h"

void UsageHistory::insert(QuillItem *theme)
{
    if (!theme || cursorTheme() == theme)
        return;
    if (m_cursor >= 0 && m_cursor < m_entries.size() - 1)
        m_entries.resize(m_cursor + 1);
    if (newestTheme() != theme)
        m_entries.append(theme);
    m_cursor = m_entries.size() - 1;
}

QuillItem *UsageHistory::back()
{
    if (m_cursor <= 0)
        return nullptr;
    return m_entries.at(--m_cursor);
}

QuillItem *UsageHistory::forward()
{
    if (m_cursor < 0 || m_cursor >= m_entries.size() - 1)
        return nullptr;
    return m_entries.at(++m_cursor);
}

QuillItem *UsageHistory::cursorTheme() const
{
    return m_cursor >= 0 ? m_entries.at(m_cursor) : nullptr;
}

QuillItem *UsageHistory::newestTheme() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last();
}

bool UsageHistory::contains(const QuillItem *theme) const
{
    for (const QuillItem *entry : m_entries) {
        if (entry == theme)
            return true;
    }
    return false;
}

void UsageHistory::remove(const QuillItem *theme)
{
    removeIf([theme](const QuillItem *entry) { return entry == theme; });
}

void UsageHistory::clear()
{
    m_entries.clear();
    m_cursor = -1;
}

void UsageHistory::dropEntries(const QVector<bool> &gone)
{
    // The cursor's entry goes: the nearest older entry that stays takes its
    // place, else the nearest newer one.
    int cursor = m_cursor;
    if (cursor >= 0 && gone.at(cursor)) {
        int older = cursor - 1;
        while (older >= 0 && gone.at(older))
            --older;
        int newer = cursor + 1;
        while (newer < m_entries.size() && gone.at(newer))
            ++newer;
        cursor = older >= 0 ? older : (newer < m_entries.size() ? newer : -1);
    }
    // The rest closes up; two entries of one theme that now meet become one,
    // so that every step of Back or Forward shows another theme.
    QVector<QuillItem *> kept;
    kept.reserve(m_entries.size());
    int keptCursor = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (gone.at(i))
            continue;
        if (kept.isEmpty() || kept.last() != m_entries.at(i))
            kept.append(m_entries.at(i));
        if (i == cursor)
            keptCursor = kept.size() - 1;
    }
    m_entries = kept;
    m_cursor = keptCursor;
}
