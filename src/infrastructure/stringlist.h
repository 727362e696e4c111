#pragma once

#include <QString>
#include <QStringList>

// A list of texts whose editing operations return indexes, so that a caller
// walking a history with a current position keeps that position in step.
// Index arguments are not checked unless stated.
class StringList
{
public:
    StringList() = default;
    explicit StringList(const QString &text);

    int count() const { return m_items.size(); }
    QString at(int index) const { return m_items.at(index); }

    // The first item equal to text (case-sensitive) from `from` towards the
    // end, or with backward from `from` down to 0; -1 when there is none.
    int indexOf(const QString &text, int from = 0, bool backward = false) const;

    int append(const QString &text);
    int prepend(const QString &text);
    int insertAfter(const QString &text, int index);
    // Removes nothing for an invalid index; returns index - 1 in any case so
    // that a caller walking backwards lands on the item before.
    int removeAt(int index);
    void setAt(const QString &text, int index);
    // Every copy of text goes; text is then the first item.
    void moveToFront(const QString &text);

    // The pieces of text between separators (found ignoring case); an empty
    // last piece is dropped.
    void split(const QString &text, const QString &separator);
    // Every item followed by the separator, the last one included.
    QString concat(const QString &separator) const;

private:
    QStringList m_items;
};
