/*
 * Fetches the clipboard's plain text and reshapes pasted text; the functions keep no state, so
 * their results can be chained freely.
 */
#include "clipboardtext.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>

QString clipboardText()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

QString tabsToLineFeeds(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char('\n'));
}

QString eightBitText(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return QString::fromLatin1(bytes.constData());
}
