#include "shortcuts.h"

#include "keyaction.h"
#include "myregistry.h"
#include "qmr.h"

#include <QVariant>

namespace {

const QLatin1String unknownKeysText("?");
const QLatin1String shortcutsGroup("Shortcuts");
const QLatin1Char keySeparator(',');
const QLatin1Char contextSeparator('_');

QString storageKey(const KeyAction *command)
{
    return keyActionContextName(command->context) + contextSeparator + command->name;
}

// The modifiers as the portable text writes them before a key name.
const char *const modifierPrefixes[] = {"Ctrl+", "Shift+", "Alt+", "Meta+", "Num+"};

// Where a key name may start: at the start of a part, after the ", " between
// two chords, or after a modifier's "+" (not after the plus key, as in "Ctrl++").
bool keyNameStartsAt(const QString &text, int i, int partStart)
{
    if (i == partStart)
        return true;
    if (i - 2 >= partStart && text.at(i - 1) == QLatin1Char(' ') && text.at(i - 2) == keySeparator)
        return true;
    const QStringRef before = text.midRef(partStart, i - partStart);
    for (const char *prefix : modifierPrefixes) {
        if (before.endsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// The parts of a stored key list. Portable texts are joined with "," and no
// blank, while Qt writes the chords of one sequence with ", "; a comma where a
// key name starts, followed by the end or by a comma, is the comma key.
QStringList splitStoredKeys(const QString &text)
{
    QStringList parts;
    const int n = text.size();
    int partStart = 0;
    int i = 0;
    while (i < n) {
        if (text.at(i) != keySeparator) {
            ++i;
            continue;
        }
        const bool followedByEndOrComma = i + 1 == n || text.at(i + 1) == keySeparator;
        if (followedByEndOrComma && keyNameStartsAt(text, i, partStart)) {
            ++i;
        } else if (i + 1 < n && text.at(i + 1) == QLatin1Char(' ')) {
            i += 2;
        } else {
            parts.append(text.mid(partStart, i - partStart));
            partStart = ++i;
        }
    }
    parts.append(text.mid(partStart));
    return parts;
}

// The keys without the empty and the unreadable ones, which bind nothing.
QList<QKeySequence> readableKeys(const QList<QKeySequence> &keys)
{
    const QKeySequence unknown = unknownKeySequence();
    QList<QKeySequence> readable;
    for (const QKeySequence &key : keys) {
        if (!key.isEmpty() && key != unknown)
            readable.append(key);
    }
    return readable;
}

// Stored text as loading applies it: an unreadable part is dropped, so that the
// readable keys stay; when nothing readable is left the keys stay unknown and
// the defaults come back. "" stays the one empty sequence, which means no key.
QList<QKeySequence> readableStoredKeys(const QString &text)
{
    if (text.isEmpty())
        return keysFromString(text);
    QList<QKeySequence> readable = readableKeys(keysFromString(text));
    if (readable.isEmpty())
        readable.append(unknownKeySequence());
    return readable;
}

// A value written by hand without quotes comes back from an INI file as a list.
QString storedText(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList)
        return joinWithCommas(value.toStringList());
    return value.toString();
}

bool startsUnknown(const KeyAction *command)
{
    return !command->currentKeys.isEmpty() && command->currentKeys.first() == unknownKeySequence();
}

} // namespace

QKeySequence unknownKeySequence()
{
    return QKeySequence(Qt::Key_unknown);
}

QString keysToString(const QList<QKeySequence> &keys)
{
    const QKeySequence unknown = unknownKeySequence();
    QStringList texts;
    texts.reserve(keys.size());
    for (const QKeySequence &key : keys) {
        if (key == unknown)
            return unknownKeysText;
        texts.append(key.toString(QKeySequence::PortableText));
    }
    return joinWithCommas(texts);
}

QString joinWithCommas(const QStringList &list)
{
    return list.join(keySeparator);
}

QList<QKeySequence> keysFromString(const QString &text)
{
    QList<QKeySequence> keys;
    const QStringList parts = splitStoredKeys(text);
    keys.reserve(parts.size());
    for (const QString &part : parts)
        keys.append(QKeySequence::fromString(part, QKeySequence::PortableText));
    return keys;
}

QKeySequence makeKeySequence(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers kept = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return QKeySequence(key | int(kept));
}

int contextByName(const QString &name)
{
    for (int context = 0; context < keyActionContextCount; ++context) {
        if (keyActionContextName(context) == name)
            return context;
    }
    assertReport(false, 98003, QStringLiteral("contextByName"));
    return kacNone;
}

int splitSettingsItemName(QString &key)
{
    const int separator = key.indexOf(contextSeparator);
    if (separator < 0) {
        assertReport(false, 98002, QStringLiteral("splitSettingsItemName"));
        return kacNone;
    }
    const QString contextName = key.left(separator);
    key.remove(0, separator + 1);
    return contextByName(contextName);
}

void saveShortcuts()
{
    MyRegistry registry;
    // Commands that no longer exist leave no value behind.
    registry.remove(shortcutsGroup);
    registry.beginGroup(shortcutsGroup);
    const QList<KeyAction *> commands = allKeyActions();
    for (const KeyAction *command : commands) {
        QString text = keysToString(command->currentKeys);
        // An unreadable key (given on the keys page) must not take the
        // readable ones with it.
        if (text == unknownKeysText)
            text = keysToString(readableKeys(command->currentKeys));
        registry.setValue(storageKey(command), text);
    }
    registry.endGroup();
}

void loadShortcuts()
{
    markAllKeysUnknown();
    MyRegistry registry;
    registry.beginGroup(shortcutsGroup);
    const QList<KeyAction *> commands = allKeyActions();
    for (KeyAction *command : commands) {
        const QString current = keysToString(command->currentKeys);
        const QString value = storedText(registry.value(storageKey(command), current));
        if (value == current)
            continue;
        command->currentKeys = readableStoredKeys(value);
        command->updateActions();
    }
    registry.endGroup();
    restoreUnknownKeysToDefaults();
}

void markAllKeysUnknown()
{
    const QList<KeyAction *> commands = allKeyActions();
    for (KeyAction *command : commands) {
        command->currentKeys = QList<QKeySequence>{unknownKeySequence()};
        command->updateActions();
    }
}

void restoreUnknownKeysToDefaults()
{
    const QList<KeyAction *> commands = allKeyActions();
    for (KeyAction *command : commands) {
        if (startsUnknown(command)) {
            command->currentKeys = command->defaultKeys;
            command->updateActions();
        }
    }
}
