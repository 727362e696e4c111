#pragma once

// What one load of data-file text has found so far: the theme it reads as the
// Trash, the system themes, the themes it renamed, and which of its themes
// were destroyed on the way. The reader owns one for each load and installs it
// in the document, which tells it of Trash texts and destroyed themes.

#include <QSet>

class QuillItem;

class LoadSession
{
public:
    enum RenameBit { RenamedReminder = 1, RenamedSettings = 2, RenamedTrash = 4 };

    // A text that marks the Trash: true for the first of the load, which is
    // its Trash from now on; a later one is renamed away.
    bool takeTrash(QuillItem *theme);
    // A theme was destroyed: this session and the ones around it let go of it.
    void forget(const QuillItem *theme);
    // The themes destroyed since the watch began, and the start of a new watch.
    const QSet<const QuillItem *> &destroyed() const { return m_destroyed; }
    void watchDestroyed();

    QuillItem *trash() const { return m_trash; }
    QuillItem *foundSettings = nullptr;
    QuillItem *foundReminder = nullptr;
    int renameBits = 0;
    // The session of a load that runs around this one.
    LoadSession *outer = nullptr;

private:
    QuillItem *m_trash = nullptr;
    bool m_trashFound = false;
    QSet<const QuillItem *> m_destroyed;
};
