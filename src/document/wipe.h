#pragma once

// Overwriting secrets before they are let go: passwords, keys and the
// plaintext of encrypted branches should not linger in freed memory. A text
// shared with another copy is only released: overwriting would detach this
// copy and leave the shared characters as they are.

#include <QByteArray>
#include <QString>

#include <algorithm>

inline void wipeString(QString &text)
{
    if (text.isDetached())
        std::fill(text.begin(), text.end(), QChar(0));
    text = QString();
}

inline void wipeBytes(QByteArray &bytes)
{
    if (bytes.isDetached())
        std::fill(bytes.begin(), bytes.end(), '\0');
    bytes = QByteArray();
}

// Room for capacity bytes without leaving a copy behind: growing a buffer in
// place would free its old copy as it is.
inline void reserveWiped(QByteArray &bytes, int capacity)
{
    if (bytes.capacity() >= capacity && bytes.isDetached())
        return;
    QByteArray grown;
    grown.reserve(qMax(capacity, bytes.size()));
    grown.append(bytes.constData(), bytes.size());
    wipeBytes(bytes);
    bytes.swap(grown);
}
