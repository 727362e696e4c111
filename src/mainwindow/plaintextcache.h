#pragma once

// The plain text of theme texts as the search compares them. Making the
// plain text of a rich or HTML text is slow, so each theme's is kept: an
// entry remembers the text it was made from and serves only while the theme
// still has exactly that text, whichever way the text changed meanwhile (an
// edit, a replace, an undo). The themes are only looked up, never followed,
// so entries of themes that went are harmless until clear.

#include <QHash>
#include <QString>

#include <memory>

class QTextDocument;
class QuillItem;

class PlainTextCache
{
public:
    PlainTextCache();
    ~PlainTextCache();
    PlainTextCache(const PlainTextCache &) = delete;
    PlainTextCache &operator=(const PlainTextCache &) = delete;

    // The plain text of the theme's text (as plainTextOf makes it).
    QString plainText(const QuillItem *theme, const QString &text);
    void clear();
    int size() const { return m_entries.size(); }

private:
    QString convert(const QString &text);

    struct Entry
    {
        QString source;
        QString plain;
    };
    QHash<const QuillItem *, Entry> m_entries;
    // Reused for the texts without pictures, which need no editor.
    std::unique_ptr<QTextDocument> m_document;
};
