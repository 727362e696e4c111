#include "plaintextcache.h"

#include "foreignhtml.h"

#include <QTextDocument>

PlainTextCache::PlainTextCache() = default;

PlainTextCache::~PlainTextCache() = default;

QString PlainTextCache::convert(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Pictures become blanks only through the editor; any other rich text
    // gives the editor's plain text from a bare document too, much faster.
    if (text.contains(QLatin1String("<img"), Qt::CaseInsensitive))
        return plainTextOf(text);
    if (!m_document)
        m_document = std::make_unique<QTextDocument>();
    m_document->setHtml(text);
    return m_document->toPlainText();
}

QString PlainTextCache::plainText(const QuillItem *theme, const QString &text)
{
    auto found = m_entries.find(theme);
    if (found != m_entries.end() && (found->source.isSharedWith(text) || found->source == text))
        return found->plain;
    const QString plain = convert(text);
    m_entries.insert(theme, Entry{text, plain});
    return plain;
}

void PlainTextCache::clear()
{
    m_entries.clear();
    m_document.reset();
}
