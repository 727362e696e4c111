#include "branchinstring.h"

#include <QTextStream>

#include <algorithm>

BranchInString::BranchInString() = default;

BranchInString::~BranchInString()
{
    clear();
}

QTextStream *BranchInString::writeStream()
{
    if (m_text.isNull())
        m_text = QLatin1String("");
    // The old stream flushes what it still holds before the new one appends.
    m_stream.reset();
    m_stream = std::make_unique<QTextStream>(&m_text, QIODevice::WriteOnly | QIODevice::Text);
    return m_stream.get();
}

void BranchInString::clear()
{
    m_stream.reset();
    // A copy held elsewhere shares the characters; overwriting would only detach this one.
    if (m_text.isDetached())
        std::fill(m_text.begin(), m_text.end(), QChar(0));
    m_text = QString();
}
