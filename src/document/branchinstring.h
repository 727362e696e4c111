#pragma once

#include <QString>

#include <memory>

class QTextStream;

// A branch written as data-file text in memory: the tree view's copy buffer
// and the plaintext of an encrypted branch. The text is wiped when it is let
// go, so that a decrypted branch does not linger in freed memory.
class BranchInString
{
public:
    BranchInString();
    virtual ~BranchInString();
    BranchInString(const BranchInString &) = delete;
    BranchInString &operator=(const BranchInString &) = delete;

    // A new stream that writes into the text (made empty on first use); a
    // stream handed out before is destroyed, so it must not be used any more.
    QTextStream *writeStream();
    QTextStream *stream() const { return m_stream.get(); }
    // What the streams wrote so far; null before the first writeStream.
    // Call flush on the stream before reading it.
    const QString &text() const { return m_text; }
    void clear();

private:
    QString m_text;
    std::unique_ptr<QTextStream> m_stream;
};
