#include "branchinstring.h"

#include "wipe.h"

#include <QTextStream>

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
    wipeString(m_text);
}
