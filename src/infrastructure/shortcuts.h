#pragma once

// The text form of key lists and the storage of every command's keys in the
// settings group "Shortcuts", one value per command under "<Context>_<Name>".

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

// The marker of keys not known yet: the one-chord Qt::Key_unknown, written "?".
QKeySequence unknownKeySequence();

// The portable texts joined with ","; "?" as soon as the unknown marker is met.
QString keysToString(const QList<QKeySequence> &keys);
QString joinWithCommas(const QStringList &list);
// The reverse of keysToString: "" gives one empty sequence, an unreadable
// part the unknown key. A comma that is itself the key ("Ctrl+,") and the
// ", " between the chords of a sequence do not split.
QList<QKeySequence> keysFromString(const QString &text);
// A one-chord sequence of the key with only its Shift, Control and Alt.
QKeySequence makeKeySequence(int key, Qt::KeyboardModifiers modifiers);

// The context of that name; a failed check and kacNone otherwise.
int contextByName(const QString &name);
// Splits a storage key at its first "_": key keeps the command name, the
// result is the context.
int splitSettingsItemName(QString &key);

void saveShortcuts();
void loadShortcuts();
void markAllKeysUnknown();
void restoreUnknownKeysToDefaults();
