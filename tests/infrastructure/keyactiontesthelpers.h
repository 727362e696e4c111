#pragma once

// What the key-action tests share: short key lists, a clean registry and the
// codes of the failed checks that were reported.

#include "keyaction.h"
#include "qmrtest.h"

#include <QKeySequence>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace KeyTest {

// Portable key texts separated by "|", so that a comma can be a key; "" is no key.
inline QList<QKeySequence> keys(const QString &texts)
{
    QList<QKeySequence> result;
    const QStringList parts = texts.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        result.append(QKeySequence::fromString(part, QKeySequence::PortableText));
    return result;
}

inline QStringList names(const QList<KeyAction *> &commands)
{
    QStringList result;
    for (const KeyAction *command : commands)
        result.append(command->name);
    return result;
}

inline void clearRegistry()
{
    qDeleteAll(allKeyActions());
    KeyAction::silentLookups = false;
}

// "code tag" of every failed check shown since the last clearRecords.
inline QStringList failedChecks()
{
    static const QRegularExpression pattern(QStringLiteral("^Assert 'A(\\d+)' in \"([^\"]*)\""));
    QStringList result;
    for (const QmrTest::ShownBox &box : qAsConst(QmrTest::env().presenter.boxes)) {
        const QRegularExpressionMatch match = pattern.match(box.text);
        if (box.title == QLatin1String("Assert") && match.hasMatch())
            result.append(match.captured(1) + QLatin1Char(' ') + match.captured(2));
        else
            result.append(box.title + QLatin1Char(' ') + box.text);
    }
    return result;
}

} // namespace KeyTest
