/*
 * Keeps its items in one QStringList and converts between them and a single separated text. concat
 * writes the separator after the last item too, and split drops the empty piece this leaves at the
 * end.
 */
#include "stringlist.h"

StringList::StringList(const QString &text)
    : m_items(text)
{
}

int StringList::indexOf(const QString &text, int from, bool backward) const
{
    const int n = m_items.size();
    if (backward) {
        // A start beyond the end is pulled back to the last item; a negative one finds nothing.
        for (int i = qMin(from, n - 1); i >= 0; --i) {
            if (m_items.at(i) == text)
                return i;
        }
        return -1;
    }
    for (int i = qMax(from, 0); i < n; ++i) {
        if (m_items.at(i) == text)
            return i;
    }
    return -1;
}

int StringList::append(const QString &text)
{
    m_items.append(text);
    return m_items.size() - 1;
}

int StringList::prepend(const QString &text)
{
    m_items.prepend(text);
    return 0;
}

int StringList::insertAfter(const QString &text, int index)
{
    // An index of -1 inserts at the front and returns 0.
    m_items.insert(index + 1, text);
    return index + 1;
}

int StringList::removeAt(int index)
{
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
    return index - 1;
}

void StringList::setAt(const QString &text, int index)
{
    m_items[index] = text;
}

void StringList::moveToFront(const QString &text)
{
    m_items.removeAll(text);
    m_items.prepend(text);
}

void StringList::split(const QString &text, const QString &separator)
{
    m_items.clear();
    int start = 0;
    // An empty separator would match everywhere without moving on.
    if (!separator.isEmpty()) {
        // For "a,b," and "," the pieces are cut at 1 and 3; start is then 4, the size of the text,
        // so nothing more is added.
        for (int at = text.indexOf(separator, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(separator, start, Qt::CaseInsensitive)) {
            m_items.append(text.mid(start, at - start));
            start = at + separator.size();
        }
    }
    // With an empty separator the whole text becomes the one item.
    if (start < text.size())
        m_items.append(text.mid(start));
}

QString StringList::concat(const QString &separator) const
{
    int size = 0;
    for (const QString &item : m_items)
        size += item.size() + separator.size();
    QString result;
    result.reserve(size);
    for (const QString &item : m_items) {
        result += item;
        result += separator;
    }
    return result;
}
